/*
 * Runs the sampling window's logic from opening to the stored calibration, while the window itself
 * is a callback installed through SetMinMaxWindow. RunMinMaxSampling builds one row per channel,
 * hands the object to that callback and tells whether OK closed it with changes. In between,
 * TimerTick moves the rows' ends, RefreshEnd freezes an end at an averaged sample, and Ok writes
 * the ends into the channels as a calibration or a new zero.
 */
#include "editors/channel/MinMaxSampling.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "editors/channel/BeepSampling.h"
#include "editors/channel/CalDlg.h"
#include "editors/channel/ChannelEvents.h"
#include "editors/channel/FixCalDlg.h"
#include "frame/MessageBoxes.h"
#include "frame/ParamHandler.h"
#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"
#include "settings/ChannelValues.h"
#include "settings/SettingsServices.h"
#include "settings/TextTrim.h"

namespace {

// Holds an empty function until SetMinMaxWindow is called; RunMinMaxSampling takes an empty one as
// closed without OK.
TMinMaxWindow& MinMaxSamplingWindow() {
  static TMinMaxWindow window;
  return window;
}

std::string MinMaxText(int n) { return SettingsServices().TranslatorText(n); }

// The comparison of r with itself is true only for NaN, which must not reach the cast because
// converting it to an integer is undefined. In the default rounding mode halves go to the even
// neighbour: 2.5 gives 2, 3.5 gives 4.
std::int64_t RoundMean(double v) {
  const double r = std::nearbyint(v);
  return r != r ? 0 : static_cast<std::int64_t>(r);
}

bool IsSampled(const T_Channel& ch) { return (ch.Data.Status.SubTyp & 0x2) != 0; }

// Raw values of a 32-bit float channel are bit patterns: tracking, averaging
// or calibrating them as numbers gives nonsense.
bool DeliversFloat(const T_Channel& ch) {
  return ch.Data.Calc.GotDataType && (ch.Data.Calc.DataType & 2) && ch.Data.Status.Resolution == 32;
}

}  // namespace

TMinMaxSampling::TMinMaxSampling(TMinMaxType type) : MinMaxType(type) {}

void TMinMaxSampling::AddChannel(T_Channel* Channel, bool CheckCheckBox) {
  TRow r;
  r.Row.SetData(Channel);
  char nr[16];
  std::snprintf(nr, sizeof nr, "%02d", static_cast<int>(Channel->Data.User.ChannelNr));
  r.Label = std::string(nr) + " " + Channel->Data.Name.Name.str();
  const std::string dim = Trim(Channel->Data.Name.Dimension.str());
  if (!dim.empty()) r.Label += " [" + dim + "]";
  r.UseEnabled = IsSampled(*Channel) && !(Channel->Data.Status.Typ & ChTypCalc) && !DeliversFloat(*Channel);
  r.Use = r.UseEnabled && CheckCheckBox;
  Rows.push_back(std::move(r));
}

void TMinMaxSampling::Showing() { AllBox = GetSimultaneousSampling(); }

void TMinMaxSampling::TimerTick() {
  if (FollowValues) FollowValues();
  for (TRow& r : Rows) r.Row.TakeSample();
}

bool TMinMaxSampling::RefreshMinimum() { return RefreshEnd(kMin); }
bool TMinMaxSampling::RefreshMaximum() { return RefreshEnd(kMax); }
bool TMinMaxSampling::RefreshZero() { return RefreshEnd(kZero); }

// Replaces one end of each chosen row by a timed mean and freezes it there. A true result means
// that some row was selected, not that a sample succeeded: a row whose sampling fails keeps its
// ends and goes on tracking.
bool TMinMaxSampling::RefreshEnd(TEnd end) {
  // These pointers refer into Rows, so no row may be added or removed until the samples are
  // stored.
  std::vector<TRow*> chosen;
  for (TRow& r : Rows)
    if (r.Use && r.UseEnabled && IsSampled(*r.Row.Channel)) chosen.push_back(&r);
  bool anySelected = false;
  for (const TRow& r : Rows) anySelected = anySelected || r.Use;
  if (!anySelected) {
    ShowInfoOverForm(nullptr, MinMaxText(4000050));
    return false;
  }
  const TBeepMsgType type = end == kMin ? bmtMinimum : end == kMax ? bmtMaximum : bmtZero;
  auto store = [end](TRow& r, double mean) {
    TMinMaxRow& row = r.Row;
    // A zero goes to the end that Ok reads back by the same test on M1. With M1 = 0.5 and a mean
    // of 99.6, Minimum becomes 100 and Ok takes 100 as the zero; with M1 = -0.5 both use Maximum.
    // Change the two tests together.
    const bool toMin = end == kMin || (end == kZero && row.Channel->Data.Calc.Calibration.M1 > 0);
    if (toMin) {
      row.Minimum = RoundMean(mean);
      // Without the freeze the next timer tick could overwrite the mean with a single raw value.
      row.MinActive = false;
    } else {
      row.Maximum = RoundMean(mean);
      row.MaxActive = false;
    }
  };
  if (AllBox) {
    std::vector<T_Channel*> channels;
    for (TRow* r : chosen) channels.push_back(r->Row.Channel);
    std::vector<double> values(channels.size(), 0.0);
    // values[i] belongs to chosen[i]. A failure here stores nothing for any row, whereas the
    // one-by-one branch loses only the row that failed.
    if (!channels.empty() && SampleMinMaxTimedArray(channels, type, values, FollowValues))
      for (std::size_t i = 0; i < chosen.size(); ++i) store(*chosen[i], values[i]);
  } else {
    for (TRow* r : chosen) {
      double value = 0;
      if (SampleMinMaxTimed(*r->Row.Channel, type, value, Rows.size() == 1, FollowValues)) store(*r, value);
    }
  }
  return true;
}

void TMinMaxSampling::Reset() {
  for (TRow& r : Rows) r.Row.Reset();
}

void TMinMaxSampling::InvertSelection() {
  for (TRow& r : Rows)
    if (r.UseEnabled) r.Use = !r.Use;
}

// Applies the ends to each row in use, then compares the channel with a copy taken beforehand, so
// that only real changes set Changes and are posted. Working copies (FollowValues set) are changed
// in the same way but nothing is posted for them.
void TMinMaxSampling::Ok() {
  bool apply = false;
  const bool report = !FollowValues;
  for (TRow& r : Rows) {
    if (!r.Use) continue;
    // OK right after "&Reset", before the first tick: the present value.
    r.Row.TakeSampleIfNone();
    T_Channel& ch = *r.Row.Channel;
    const bool fix = ch.HasToBeCalibratedOverFixpoint();
    // A calibration dialog closed with OK on what it offered, or a zero the
    // channel already has, leaves the channel as it was: nothing to report,
    // nothing to send.
    const TLoggerChannel before = ch.Data;
    bool refused = false;
    if (MinMaxType == mmCalibrate) {
      // The ends are 64 bits wide to hold the reset markers; the calibration calls take 32-bit
      // digits. TakeSampleIfNone above has to run first, or a marker could be cut down to a
      // meaningless number.
      const auto lower = static_cast<std::int32_t>(r.Row.Minimum);
      const auto upper = static_cast<std::int32_t>(r.Row.Maximum);
      if (fix) FixpointCalibration(ch, lower, upper, true);
      else CalibrateChannel(ch, lower, upper, false, true);
    } else {
      const std::int64_t zero = ch.Data.Calc.Calibration.M1 > 0 ? r.Row.Minimum : r.Row.Maximum;
      if (!fix) {
        CalibrateChannelOffsetAt(ch.Data, 0.0, zero);
      } else if (!AdjustFixOffset(ch, static_cast<std::int32_t>(zero), 0.0)) {
        ShowInfoOverForm(nullptr, MinMaxText(3020001));
        refused = true;  // told, and still reported, but nothing to send
      }
    }
    // A refused offset leaves the data equal, so it needs the extra flag to get past this test and
    // still be reported.
    if (ch.Data == before && !refused) continue;
    Changes = true;
    if (report) PostChannelEvent(1000, &ch);
    if (fix && !refused) apply = true;
  }
  // Posted once after the loop, however many fixpoint channels were changed.
  if (apply && report) SettingsServices().PostMainWindowMessage(WM_ChannelEvent, 4, 0);
}

void TMinMaxSampling::Closing() {
  // The box is offered only for more than one channel, so a run with a single channel leaves the
  // stored setting alone.
  if (AllBoxVisible) SetSimultaneousSampling(AllBox);
}

void SetMinMaxWindow(TMinMaxWindow window) { MinMaxSamplingWindow() = std::move(window); }
TMinMaxWindow CurrentMinMaxWindow() {
  return MinMaxSamplingWindow();
}

namespace {
bool RunMinMaxSampling(const std::vector<T_Channel*>& Channels, TMinMaxType type,
                       const std::function<void()>& FollowValues, bool* ClosedWithOk) {
  // Set before the early return, so the caller's flag is defined even for an empty channel list.
  if (ClosedWithOk) *ClosedWithOk = false;
  if (Channels.empty()) return false;
  TMinMaxSampling s(type);
  s.FollowValues = FollowValues;
  // The copies are brought up to date before AddChannel reads their names, status and data type
  // for the labels and the selection.
  if (FollowValues) FollowValues();
  s.Caption = MinMaxText(type == mmCalibrate ? 1000304 : 1000306);
  for (T_Channel* ch : Channels) s.AddChannel(ch, true);
  s.AllBoxVisible = Channels.size() > 1;
  if (type == mmZeroSett) s.Instruction = MinMaxText(1050001);
  s.Showing();
  const bool ok = MinMaxSamplingWindow() ? MinMaxSamplingWindow()(s) : false;
  s.Closing();
  if (ClosedWithOk) *ClosedWithOk = ok;
  // OK without any change gives false as well; ClosedWithOk is what tells that apart from a
  // cancel.
  return ok && s.Changes;
}
}  // namespace

bool MinMaxSampleCalibrate(const std::vector<T_Channel*>& Channels, const std::function<void()>& FollowValues,
                           bool* ClosedWithOk) {
  return RunMinMaxSampling(Channels, mmCalibrate, FollowValues, ClosedWithOk);
}
bool MinMaxSampleZeroSet(const std::vector<T_Channel*>& Channels, const std::function<void()>& FollowValues,
                         bool* ClosedWithOk) {
  return RunMinMaxSampling(Channels, mmZeroSett, FollowValues, ClosedWithOk);
}
