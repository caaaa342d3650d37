/*
 * Turns two points, each a raw value and its physical value, into a channel's straight-line
 * calibration. RuleOfThreeCalibration fills a model from the channel, hands it to the installed
 * window, then writes the answer into the channel record or puts the old record back. The model's
 * points hold digits or volts depending on InDigits, and the conversions between them rest on the
 * channel's digit span and the selected voltage range. Offered texts are remembered per entry, so
 * Offer has to run before Take can tell an edit from an untouched field.
 */
#include "editors/channel/CalDlg.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "editors/channel/ChannelEvents.h"
#include "editors/channel/FixCalDlg.h"
#include "frame/MessageBoxes.h"
#include "frame/NumEditFormat.h"
#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"
#include "settings/ChannelValues.h"
#include "settings/SettingsServices.h"
#include "settings/TextTrim.h"

namespace {

// A function-local static is built on first use, so a window can be installed at any moment of
// program start. Until then the function object is empty and tests as false.
TCalDlgWindow& CalWindow() {
  static TCalDlgWindow window;
  return window;
}

// Nearest whole number, halves to the even neighbour; values beyond 64 bits
// are clamped (entries can hold any number).
std::int64_t RoundEven(double v) {
  // With the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
  const double r = std::nearbyint(v);
  // The negated comparison also catches NaN, which gives 0. Both limits lie just inside the 64-bit
  // range, so the cast below is defined.
  if (!(r > -9.2e18)) return r != r ? 0 : INT64_MIN;
  if (r > 9.2e18) return INT64_MAX;
  return static_cast<std::int64_t>(r);
}

}  // namespace

void TVoltRange::Update() {
  // Reset first, because an earlier bipolar state leaves -MaxVolt here.
  MinVolt = 0;
  switch (RangeIndex) {
    case 0: MaxVolt = 5.0; break;
    case 1: MaxVolt = 10.0; break;
    case 2: MaxVolt = 20.0; break;
    default: break;
  }
  if (Bipolar) MinVolt = -MaxVolt;
}

std::vector<std::string> TVoltRange::Texts() const {
  if (Bipolar) return {"-5 .. 5", "-10 .. 10", "-20 .. 20"};
  return {"0 .. 5", "0 .. 10", "0 .. 20"};
}

void ChannelDigitRange(const TLoggerChannel& channel, bool canWidth, std::int64_t& minDigits,
                       std::int64_t& maxDigits) {
  int width = channel.Status.Resolution;
  // P2 = 0x0C00 gives width 12, hence the span 0 .. 4095. Bit 15 is masked off.
  if (canWidth && (channel.Status.Typ & (ChTypCanIn | ChTypCanOut))) width = (channel.Params.P2 >> 8) & 0x7F;
  // A raw value has 32 bits; wider (or nonsense) widths must not overflow.
  if (width > 32) width = 32;
  if (width < 0) width = 0;
  minDigits = 0;
  // Shifted in 64 bits, since width 32 needs 4294967295.
  maxDigits = (std::int64_t{1} << width) - 1;
  if (maxDigits == 0) maxDigits = 1;
  if (channel.Calc.GotDataType && (channel.Calc.DataType & 1)) {
    // The minimum is taken before the maximum is halved: 4095 becomes -2048 .. 2047.
    minDigits = -(maxDigits / 2) - 1;
    maxDigits = maxDigits / 2;
  }
}

void PreselectVoltRange(const TLoggerChannel& channel, TVoltRange& range) {
  range.RangeIndex = 0;
  range.Bipolar = false;
  if (channel.Status.Typ & ChTypAnalog) {
    range.RangeIndex = channel.Params.P1 == 0 ? 0 : channel.Params.P1 == 16 ? 1 : 2;
    // Checking the box replaces the texts and selects the first range.
    if (channel.Status.Mode & 0x800) {
      range.Bipolar = true;
      range.RangeIndex = 0;
    }
  }
  range.Update();
}

// The points (0, 0) and (4095, 100) give slope 100/4095, about 0.0244. The offset 100 - 4095 ·
// slope may then leave a tiny rounding residue, which the last step clears to 0.
void LineFromTwoPoints(std::int64_t x1, std::int64_t x2, double& slope, double y1, double y2, double& offset) {
  const std::int64_t dx = x1 - x2;
  slope = dx == 0 ? 0.0 : (y1 - y2) / static_cast<double>(dx);
  offset = y2 - static_cast<double>(x2) * slope;
  if (std::fabs(offset) < 1e-10) offset = 0;
}

// The record must already hold the new calibration; the old one comes in separately because the
// thresholds are raw digits that had their meaning under it.
void RecalcThresholdsAfterCalibration(TLoggerChannel& rec, const TCalibration& oldCal) {
  const TCalibration& newCal = rec.Calc.Calibration;
  // An unchanged calibration leaves them as they are (converted there and
  // back they could move by the rounding).
  if (oldCal.M1 == newCal.M1 && oldCal.M2 == newCal.M2 && oldCal.D1 == newCal.D1 && oldCal.D2 == newCal.D2) return;
  rec.Params.MinWarn = RecalcDigitsAfterFormulaChange(rec.Params.MinWarn, oldCal, newCal);
  rec.Params.MaxWarn = RecalcDigitsAfterFormulaChange(rec.Params.MaxWarn, oldCal, newCal);
  rec.Params.MinAlarm = RecalcDigitsAfterFormulaChange(rec.Params.MinAlarm, oldCal, newCal);
  rec.Params.MaxAlarm = RecalcDigitsAfterFormulaChange(rec.Params.MaxAlarm, oldCal, newCal);
}

std::string CalibrationCaption(const TLoggerChannel& channel) {
  char nr[16];
  std::snprintf(nr, sizeof nr, "%02d", static_cast<int>(channel.User.ChannelNr));
  return SettingsServices().TranslatorText(1000501) + " " + nr + " " + channel.Name.Name.str();
}

std::string TCalEntries::ValueText(double value) const {
  return NumEditWriteSingle(static_cast<float>(value), SignificantDigits);
}

// Returns a reference, so Take can store the user's number straight into the entry.
double& TCalEntries::Number(TCalEntry entry) {
  switch (entry) {
    case TCalEntry::LowerPhys: return LowerPhys;
    case TCalEntry::UpperPhys: return UpperPhys;
    case TCalEntry::LowerPoint: return LowerPoint;
    default: return UpperPoint;
  }
}

std::string TCalEntries::Offer(TCalEntry entry) {
  const double v = Number(entry);
  std::string text;
  if (entry == TCalEntry::LowerPhys || entry == TCalEntry::UpperPhys)
    text = ValueText(v);
  else if (PointsWhole())
    text = NumEditWriteInteger(static_cast<std::int64_t>(v), false, 0);
  else
    text = NumEditWriteDouble(v, 15);  // volts in full
  // Take compares against this text, so what is returned here must reach the field unaltered.
  offered_[static_cast<int>(entry)] = text;
  return text;
}

bool TCalEntries::Take(TCalEntry entry, const std::string& text) {
  return NumEditTakeText(offered_[static_cast<int>(entry)], text, Number(entry));
}

// The digit span is mapped linearly onto the voltage range. With -2048 .. 2047 on -5 .. 5 V, digit
// 0 gives 10 · 2048 / 4095 - 5, about 0.0012 V, since the span has no exact middle digit.
double TCalDlgModel::DigitsToVolt(std::int64_t digits) {
  Range.Update();
  if (MaxDigits == MinDigits) return 0;
  return (Range.MaxVolt - Range.MinVolt) * static_cast<double>(digits - MinDigits) /
             static_cast<double>(MaxDigits - MinDigits) +
         Range.MinVolt;
}

// Inverse of DigitsToVolt, rounded to a whole digit: 5 V on 0 .. 10 V with 0 .. 4095 is 2047.5 and
// becomes 2048.
std::int64_t TCalDlgModel::VoltToDigits(double volt) {
  Range.Update();
  if (Range.MaxVolt == Range.MinVolt) return 0;
  return RoundEven((volt - Range.MinVolt) * static_cast<double>(MaxDigits - MinDigits) /
                   (Range.MaxVolt - Range.MinVolt)) +
         MinDigits;
}

std::int64_t TCalDlgModel::LowerDigits() { return InDigits ? RoundEven(LowerPoint) : VoltToDigits(LowerPoint); }
std::int64_t TCalDlgModel::UpperDigits() { return InDigits ? RoundEven(UpperPoint) : VoltToDigits(UpperPoint); }

// Works on digits even while the entries show volts, so the slope shown is per digit, as the
// stored calibration needs it.
void TCalDlgModel::LiveLine(double& slope, double& offset) {
  const std::int64_t lower = LowerDigits();
  const std::int64_t upper = UpperDigits();
  LineFromTwoPoints(lower, upper, slope, LowerPhys, UpperPhys, offset);
}

// A 12-bit unsigned channel on 0 .. 10 V shows "4095/10".
std::string TCalDlgModel::FactorText() const {
  if (InDigits) return "1";
  return std::to_string(MaxDigits - MinDigits) + "/" + std::to_string(RoundEven(Range.MaxVolt - Range.MinVolt));
}

// Converts only on a real change of unit; selecting the present unit again must not convert the
// points a second time.
void TCalDlgModel::SelectDigits(bool digits) {
  Range.Update();
  if (digits && !InDigits) {
    LowerPoint = static_cast<double>(VoltToDigits(LowerPoint));
    UpperPoint = static_cast<double>(VoltToDigits(UpperPoint));
  } else if (!digits && InDigits) {
    LowerPoint = DigitsToVolt(RoundEven(LowerPoint));
    UpperPoint = DigitsToVolt(RoundEven(UpperPoint));
  }
  InDigits = digits;
}

void TCalDlgModel::SelectRange(int index) {
  Range.RangeIndex = index;
  Range.Update();
  LowerPoint = Range.MinVolt;
  UpperPoint = Range.MaxVolt;
}

// The flag has to be set before SelectRange, whose Update derives the lower end from it: switching
// on gives -5 and 5 V.
void TCalDlgModel::SetBipolar(bool bipolar) {
  Range.Bipolar = bipolar;
  SelectRange(0);
}

bool TCalDlgModel::TryOk() {
  // Equal physical values would give a flat line, equal points no line at all.
  if (LowerPhys == UpperPhys || LowerPoint == UpperPoint) {
    ShowInfoOverForm(nullptr, SettingsServices().TranslatorText(3020200));
    return false;
  }
  return true;
}

void SetCalDlgWindow(TCalDlgWindow window) { CalWindow() = std::move(window); }
TCalDlgWindow CurrentCalDlgWindow() {
  return CalWindow();
}

bool RuleOfThreeCalibration(T_Channel& Channel, std::int32_t LowerDigits, std::int32_t UpperDigits,
                            bool DigitsFixed) {
  TLoggerChannel& rec = Channel.Data;
  // Complete copy for undoing a cancel, for the old calibration and for detecting a change.
  const TLoggerChannel kept = rec;

  TCalDlgModel m;
  m.DigitsFixed = DigitsFixed;
  ChannelDigitRange(rec, true, m.MinDigits, m.MaxDigits);
  PreselectVoltRange(rec, m.Range);
  m.SignificantDigits = rec.Format.Format.Post + 3;
  m.Caption = CalibrationCaption(rec);
  m.Dimension = rec.Name.Dimension.str();
  m.Title = rec.Name.Name.str();
  m.LowerPoint = LowerDigits;
  m.UpperPoint = UpperDigits;
  const bool offeredFromCalibration = !CalibrationIsEmpty(rec.Calc.Calibration);
  if (!offeredFromCalibration) {
    m.LowerPhys = 0;
    m.UpperPhys = 100;
  } else {
    m.LowerPhys = CalibratedValue(rec.Calc.Calibration, LowerDigits);
    m.UpperPhys = CalibratedValue(rec.Calc.Calibration, UpperDigits);
  }
  // Narrowed to single like the results below; comparing a double with its single would report a
  // change nobody made.
  const float offeredLowerPhys = static_cast<float>(m.LowerPhys);
  const float offeredUpperPhys = static_cast<float>(m.UpperPhys);

  // Without an installed window there is nobody to answer: cancelled.
  const bool ok = CalWindow() ? CalWindow()(m) : false;

  // Asked from the model, as the entries may be in volts when the window closes.
  const std::int64_t lowerDigits = m.LowerDigits();
  const std::int64_t upperDigits = m.UpperDigits();
  // Written even on cancel; restoring the copy further down takes it back.
  rec.Name.Dimension = Trim(m.Dimension);
  rec.Name.Name = Trim(m.Title);
  const float upperPhys = static_cast<float>(m.UpperPhys);
  const float lowerPhys = static_cast<float>(m.LowerPhys);

  // The offered points lie on the calibration in force: unless the user
  // changed a point or a value, the calibration stays as it is (rebuilt from
  // the two singles it would move, and a rational one would become a line).
  const bool changed = !offeredFromCalibration || lowerDigits != LowerDigits || upperDigits != UpperDigits ||
                       lowerPhys != offeredLowerPhys || upperPhys != offeredUpperPhys;
  if (ok && changed) {
    TCalibration& c = rec.Calc.Calibration;
    // The denominator 0·x + 1 makes the formula a plain line. Digits 0 and 4095 with values 0 and
    // 100 give M1 = 100/4095 and M2 = 0.
    c.D1 = 0;
    c.D2 = 1.0f;
    // Two different voltages less than a digit apart can round to the same digit, so the division
    // is guarded here as well.
    c.M1 = upperDigits == lowerDigits
               ? 0.0f
               : (upperPhys - lowerPhys) / static_cast<float>(upperDigits - lowerDigits);
    c.M2 = lowerPhys - static_cast<float>(lowerDigits) * c.M1;
    CalibrationToMultiDivi(rec, false);
  }

  // Runs before the comparison with the copy, so moved thresholds count as a change too.
  RecalcThresholdsAfterCalibration(rec, kept.Calc.Calibration);

  // OK on what was offered changes nothing, so nobody is told of a change.
  if (!ok) {
    rec = kept;
  } else if (!(rec == kept)) {
    PostChannelEvent(7000, &Channel);
  }
  return ok;
}

bool CalibrateChannel(T_Channel& Channel, std::int32_t LowerDigits, std::int32_t UpperDigits, bool UseFixpoint,
                      bool DigitsFixed) {
  if (UseFixpoint) return FixpointCalibration(Channel, LowerDigits, UpperDigits, DigitsFixed);
  return RuleOfThreeCalibration(Channel, LowerDigits, UpperDigits, DigitsFixed);
}
