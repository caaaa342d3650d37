#pragma once
// The two small choice dialogs of a channel of a logger: "Set Channel Value
// To Zero" (zero now from the present value, or after a timed sampling) and
// "Channel Calibration" (rule of three typed in, or after sampling the
// minimum and maximum). Fixpoint channels get their fix formula changed and
// the setting sent to the device; other channels their calibration.
#include <functional>
#include <string>

class T_Channel;
class TBasicLogger;

// The channel-setting window as these dialogs see it (installed by the
// program; without it the window counts as not shown).
struct TChannelSettingWindowHooks {
  std::function<bool()> Shown;
  std::function<void()> Apply;           // its Apply button
  std::function<void()> CloseCancelled;  // ends it with Cancel
};
void SetChannelSettingWindowHooks(TChannelSettingWindowHooks hooks);
TChannelSettingWindowHooks CurrentChannelSettingWindowHooks();

class TFixZeroSetLogic {
 public:
  TFixZeroSetLogic(TBasicLogger* aLogger, T_Channel& aChannel);
  std::string Caption;  // form caption ": " channel name
  // "Zero manual"; true when the dialog closes afterwards.
  bool ZeroNow();
  // "Zero automatic"; true when the dialog closes afterwards.
  bool ZeroSampling();

 private:
  bool LoggerHoldsData();
  TBasicLogger* Logger;
  T_Channel& Channel;
};

class TFixCalibrationLogic {
 public:
  TFixCalibrationLogic(TBasicLogger* aLogger, T_Channel& aChannel);
  std::string Caption;
  // "Rule of Three manual"; true when the dialog ends with OK.
  bool Rule();
  // "Rule of Three after automatic"; true when the dialog ends with OK.
  bool Sampling();

 private:
  bool FormulaOverflows();
  TBasicLogger* Logger;
  T_Channel& Channel;
};

// The explanation texts of the two forms with a line end after every ".".
std::string BreakAtPoints(const std::string& text);

// The windows; each runs its logic modally. Returns what ShowFixCalibration
// returns (the zero window's result is not used).
using TZeroWindow = std::function<void(TFixZeroSetLogic&)>;
using TCalibrationWindow = std::function<bool(TFixCalibrationLogic&)>;
void SetFixZeroSetWindow(TZeroWindow window);
TZeroWindow CurrentFixZeroSetWindow();
void SetFixCalibrationWindow(TCalibrationWindow window);
TCalibrationWindow CurrentFixCalibrationWindow();

void ShowFixZeroSet(TBasicLogger* aLogger, T_Channel& aChannel);
bool ShowFixCalibration(TBasicLogger* aLogger, T_Channel& aChannel);
