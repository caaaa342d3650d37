/*
 * Carries out the zeroing and calibration of one channel behind two choice dialogs. ShowFixZeroSet
 * and ShowFixCalibration build a logic object and hand it to a window function installed
 * beforehand; the window calls the logic's actions, and a true result means the dialog may close.
 * An action changes the channel record, marks the logger's setting as changed, and then lets the
 * channel-setting window apply it or posts a channel event. The hooks and window functions are
 * shared by the whole process.
 */
#include "editors/channel/ZeroAndCalibration.h"

#include <bit>
#include <utility>

#include "comm/BasicLogger.h"
#include "comm/LoggerDataSource.h"
#include "comm/SuspendStack.h"
#include "editors/channel/CalDlg.h"
#include "editors/channel/ChannelEvents.h"
#include "editors/channel/FixCalDlg.h"
#include "editors/channel/MinMaxSampling.h"
#include "frame/FrameWidgets.h"
#include "frame/MessageBoxes.h"
#include "frame/StatusWindow.h"
#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"
#include "settings/ChannelValues.h"
#include "settings/LogClient.h"
#include "settings/SettingsServices.h"

namespace {

// The function-local static is created on first use, so a setter may run before other globals are
// ready. The two window holders below work the same way.
TChannelSettingWindowHooks& Hooks() {
  static TChannelSettingWindowHooks hooks;
  return hooks;
}
TZeroWindow& ZeroWindow() {
  static TZeroWindow w;
  return w;
}
TCalibrationWindow& CalibrationWindow() {
  static TCalibrationWindow w;
  return w;
}

std::string Text(int n) { return SettingsServices().TranslatorText(n); }

// Without an installed Shown hook the window counts as not shown.
bool SettingWindowShown() { return Hooks().Shown && Hooks().Shown(); }

QWidget* ZeroAndCalibrationMainForm() { return FrameWidgets() ? FrameWidgets()->MainForm() : nullptr; }

void MarkChange(TBasicLogger* logger) {
  if (logger) logger->Setting.SettingChanged = true;
}

// Presses the channel-setting window's Apply when it is shown, else tells
// the main window of the change (and, for fixpoint channels, to send the
// setting). True when the window's Apply was pressed.
bool ApplyOrNotify(T_Channel& channel) {
  if (SettingWindowShown() && Hooks().Apply) {
    Hooks().Apply();
    return true;
  }
  PostChannelEvent(1000, &channel);
  if (channel.HasToBeCalibratedOverFixpoint()) SettingsServices().PostMainWindowMessage(WM_ChannelEvent, 4, 0);
  return false;
}

// For these addresses LoggerHoldsData reads the memory pointer anew; for others, such as 16 or 97,
// it uses the stored values.
bool IsRecordingAddress(int address) {
  return address == 17 || address == 33 || address == 49 || address == 65 || address == 81;
}

// The x at which the channel's own conversion finds its present value.
double PresentX(const T_Channel& channel) {
  std::uint32_t d = 0;
  CurrentChannelDigits(&channel, d);
  const TLoggerChannel& rec = channel.Data;
  // The float test comes first because the 32 bits are then a pattern, not a count: 0x3F800000 has
  // to become 1.0, not 1065353216.
  if ((rec.Calc.DataType & 2) && rec.Status.Resolution == 32) return std::bit_cast<float>(d);
  if (rec.Calc.DataType & 1) return static_cast<double>(SignedChannelDigits(d, channel));
  return static_cast<double>(d);
}

}  // namespace

void SetChannelSettingWindowHooks(TChannelSettingWindowHooks hooks) { Hooks() = std::move(hooks); }
TChannelSettingWindowHooks CurrentChannelSettingWindowHooks() { return Hooks(); }

// The carriage return is added after the point and the rest is kept, so "A. B" becomes "A.\r B".
// Points inside numbers break as well.
std::string BreakAtPoints(const std::string& text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '.') out += '\r';
  }
  return out;
}

TFixZeroSetLogic::TFixZeroSetLogic(TBasicLogger* aLogger, T_Channel& aChannel) : Logger(aLogger), Channel(aChannel) {
  Caption = "Set Channel Value To Zero: " + Channel.Data.Name.Name.str();
}

// Decides whether ZeroNow must ask before zeroing. No logger means no data.
bool TFixZeroSetLogic::LoggerHoldsData() {
  if (!Logger) return false;
  TSetting& setting = Logger->Setting;
  if (IsRecordingAddress(setting.LoggerSetting.Comm.Adresse)) {
    bool read = false;
    if (TLoggerDataSource* ds = Logger->LoggerDataSource()) {
      TSuspendGuard suspend;
      read = ds->ReadLoggerMemoryPointer(setting);
    }
    // Unknown memory state: the stored values may be stale, so it counts as
    // holding data (the zero clears the memory afterwards).
    if (!read) {
      ProtWarning("Memory pointer of " + Logger->LoggerName() + " could not be read before zeroing");
      return true;
    }
  }
  const auto& memory = setting.LoggerSetting.Memory;
  // The sum is formed in 64 bits so that bank and pointer cannot overflow it. Bank 0 with pointer
  // 0 is empty; bank 0 with pointer 12 holds data.
  return static_cast<std::int64_t>(memory.AktBank) + memory.Pointer > 0;
}

// Takes one of three ways: a fixpoint channel with mode bit 0x4 clear gets its offset adjusted
// here, one with the bit set is zeroed by a command to the logger, and other channels have their
// own calibration shifted. False comes only from a declined question or an offset that cannot
// move. Failures of the logger command are reported, yet the result is true.
bool TFixZeroSetLogic::ZeroNow() {
  TLoggerChannel& rec = Channel.Data;
  const bool fix = Channel.HasToBeCalibratedOverFixpoint();
  // The order matters: the logger is read only for fixpoint channels, and the question appears
  // only when there is data.
  if (fix && LoggerHoldsData() && !AskYesNoOverForm(ZeroAndCalibrationMainForm(), Text(3005000))) return false;

  const bool programAdjusted = fix && !(rec.Status.Mode & 0x4);
  if (programAdjusted) {
    // Known before anything happens: an offset that cannot move stops here.
    T_Channel trial(Channel);
    // The attempt runs on a copy, so a refusal leaves the real channel untouched. A missing last
    // value counts as 0, here and in the real adjustment below.
    const std::uint32_t present = rec.Status.LastValue ? *rec.Status.LastValue : 0;
    if (!AdjustFixOffset(trial, static_cast<std::int32_t>(present), 0.0)) {
      ShowInfoOverForm(nullptr, Text(3020001));
      return false;
    }
  }

  OpenStatusWindow(Text(1000003), 1);
  ShowStatusLine(1, Text(1000004));
  // The destructor closes the status window on every way out. It is declared outside the inner
  // block, so the suspension ends before the window closes.
  struct TStatusClose {
    ~TStatusClose() { CloseStatusWindow(); }
  } statusClose;
  {
    TSuspendGuard suspend;
    // Noted before the work, since applying the setting may change whether the window is shown.
    const bool windowShown = SettingWindowShown();
    bool applied = false;
    bool zeroed = false;
    if (programAdjusted) {
      MarkChange(Logger);
      const std::uint32_t present = rec.Status.LastValue ? *rec.Status.LastValue : 0;
      AdjustFixOffset(Channel, static_cast<std::int32_t>(present), 0.0);
      applied = ApplyOrNotify(Channel);
      zeroed = true;
    } else if (fix) {
      TLoggerDataSource* ds = Logger ? Logger->LoggerDataSource() : nullptr;
      if (ds) {
        const std::string name = rec.Name.Name.str();
        // Zeroing counts as done only when the command was sent and the channels were read back;
        // otherwise event 1001 is not posted.
        if (!ds->PleaseZeroByName(Logger->Setting, name, false)) {
          ProtWarning("Zero command for " + name + " could not be sent to " + Logger->LoggerName());
        } else if (!ds->ReadChannelsAfterAutoZero(Logger->Setting, name)) {
          ShowInfoOverForm(nullptr, "Could not read channels of " + Logger->LoggerName() + " after auto zero!");
        } else {
          zeroed = true;
        }
      }
    } else {
      MarkChange(Logger);
      if (ChannelUsesTable(&Channel)) {
        // With a table the present value is taken off M2: a value of 3.5 and M2 of 1.0 leave -2.5.
        rec.Calc.Calibration.M2 = static_cast<float>(rec.Calc.Calibration.M2 - GetChannelValue(&Channel));
      } else {
        // Without a table the offset is set so that the present x gives 0.0.
        CalibrateChannelOffsetAt(rec, 0.0, PresentX(Channel));
      }
      PostChannelEvent(1000, &Channel);
    }
    if (zeroed) PostChannelEvent(1001, &Channel);
    // A window that was open but whose Apply was not pressed is closed as cancelled.
    if (windowShown && !applied && Hooks().CloseCancelled) Hooks().CloseCancelled();
  }
  return true;
}

bool TFixZeroSetLogic::ZeroSampling() {
  // OK on a zero the channel has already closes the dialog, with nothing
  // to report.
  bool ok = false;
  // A false result has two meanings that ok tells apart: with ok false the dialog stays open, with
  // ok true it closes and the logger is not marked.
  if (!MinMaxSampleZeroSet({&Channel}, {}, &ok)) return ok;
  MarkChange(Logger);
  ApplyOrNotify(Channel);
  return true;
}

TFixCalibrationLogic::TFixCalibrationLogic(TBasicLogger* aLogger, T_Channel& aChannel)
    : Logger(aLogger), Channel(aChannel) {
  Caption = "Channel Calibration: " + Channel.Data.Name.Name.str();
}

// Tells the user about the overflow itself, so callers only have to return false.
bool TFixCalibrationLogic::FormulaOverflows() {
  if (!FixFormulaOverflows(Channel.Data)) return false;
  ShowInfoOverForm(nullptr, Text(4002000) + "\r\r" + Text(4002001));
  return true;
}

// Opens the rule of three over the channel's full digit range, from 0 to the largest value of its
// width. Fixpoint channels are calibrated on the output of their fix formula, the others on the
// digits.
bool TFixCalibrationLogic::Rule() {
  TLoggerChannel& rec = Channel.Data;
  int width = rec.Status.Resolution;
  // CAN channels keep their width in bits 8 to 14 of P2: 0x1000 gives 16, hence an upper value of
  // 65535.
  if (rec.Status.Typ & (ChTypCanIn | ChTypCanOut)) width = (rec.Params.P2 >> 8) & 0x7F;
  // The limits keep the shift within 32 bits: 24 gives 16777215, and 0 gives an upper value of 0.
  if (width > 24) width = 24;
  if (width < 0) width = 0;
  const std::int32_t upper = (std::int32_t{1} << width) - 1;
  // A dialog left as offered is no change: the logger is not marked.
  const TLoggerChannel before = rec;
  if (Channel.HasToBeCalibratedOverFixpoint()) {
    // Checked before the formula is applied, as its two results are narrowed to 32-bit integers
    // below.
    if (FormulaOverflows()) return false;
    const auto lowerFix = static_cast<std::int32_t>(ApplyFixFormula(rec, 0));
    const auto upperFix = static_cast<std::int32_t>(ApplyFixFormula(rec, static_cast<std::uint32_t>(upper)));
    if (!FixpointCalibration(Channel, lowerFix, upperFix, false)) return false;
    if (rec == before) return true;
    MarkChange(Logger);
    ApplyOrNotify(Channel);
    return true;
  }
  if (!CalibrateChannel(Channel, 0, upper, false, false)) return false;
  if (rec == before) return true;
  MarkChange(Logger);
  // This path only posts the channel event and does not press Apply in the setting window.
  PostChannelEvent(1000, &Channel);
  return true;
}

// Calibrates from sampled ends. The record is copied first, because a successful run that leaves
// it equal must not mark the logger. As in ZeroSampling, ok separates a cancel from nothing to do.
bool TFixCalibrationLogic::Sampling() {
  if (FormulaOverflows()) return false;
  const TLoggerChannel before = Channel.Data;
  bool ok = false;
  if (!MinMaxSampleCalibrate({&Channel}, {}, &ok)) return ok;
  if (Channel.Data == before) return true;
  MarkChange(Logger);
  ApplyOrNotify(Channel);
  return true;
}

void SetFixZeroSetWindow(TZeroWindow window) { ZeroWindow() = std::move(window); }
TZeroWindow CurrentFixZeroSetWindow() {
  return ZeroWindow();
}
void SetFixCalibrationWindow(TCalibrationWindow window) { CalibrationWindow() = std::move(window); }
TCalibrationWindow CurrentFixCalibrationWindow() {
  return CalibrationWindow();
}

// The logic lives only for this call, so the window function must not keep a reference to it.
// Without an installed window nothing happens.
void ShowFixZeroSet(TBasicLogger* aLogger, T_Channel& aChannel) {
  TFixZeroSetLogic logic(aLogger, aChannel);
  if (ZeroWindow()) ZeroWindow()(logic);
}

// Returns the window's answer, or false when no window is installed.
bool ShowFixCalibration(TBasicLogger* aLogger, T_Channel& aChannel) {
  TFixCalibrationLogic logic(aLogger, aChannel);
  return CalibrationWindow() ? CalibrationWindow()(logic) : false;
}
