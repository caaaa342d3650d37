#pragma once
// Fixpoint calibration of one channel: the device computes such a channel
// in integer arithmetic (raw digits · FixMulti div FixDivi + FixOffset), the
// program calibrates the resulting fixpoint digits. Two points (fixpoint
// digits, raw digits or volts, each with its physical value) give a new
// pending fix formula; the calibration itself stays. The model holds every
// decision, the window binds it and is installed, as for the rule of three.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "editors/channel/CalDlg.h"

class T_Channel;
struct TFixpointResult;

class TFixCalDlgModel : public TCalEntries {
 public:
  enum TUnit { FixDigits = 0, Digits = 1, Volts = 2 };

  explicit TFixCalDlgModel(T_Channel& channel) : DialogChannel(channel) {}

  // A point as the dialog offered it: the fixpoint digits it stands for and
  // the number its entry shows for them (start volts are rounded to whole
  // volts, volts of a wide channel are singles). While the entry holds that
  // number the point is those digits.
  struct TOfferedPoint {
    std::int64_t FixDigits = 0;
    double Shown = 0;
  };

  T_Channel& DialogChannel;
  std::string Caption;
  std::string Dimension;
  std::string PointCaption;  // form string 9001..9003 of the unit shown
  // The point entries hold numbers in the unit UnitSelection names.
  bool DigitsFixed = false;
  int UnitSelection = Volts;
  std::optional<TOfferedPoint> LowerOffered, UpperOffered;
  TVoltRange Range;
  std::int64_t MinDigits = 0, MaxDigits = 1;

  std::int64_t DigitsToFixDigits(std::int64_t digits) const;
  std::int64_t FixDigitsToDigits(std::int64_t fixDigits) const;
  float DigitsToVolt(std::int64_t digits);
  float FixDigitsToVolt(std::int64_t fixDigits);
  std::int64_t VoltToDigits(float volt);
  std::int64_t VoltToFixDigits(float volt);

  // Both points as fixpoint digits, whatever unit they are shown in.
  std::int64_t LowerFixDigits();
  std::int64_t UpperFixDigits();
  bool VoltControlsEnabled() const { return UnitSelection == Volts; }

  // Unit radio group: both points converted from the unit shown to the new
  // one through raw digits.
  void SelectUnit(int unit);
  void SelectRange(int index);
  void SetBipolar(bool bipolar);
  // Showing: the unit stored for the channel's name; closing: store it.
  void Shown();
  void Closed();
  // OK button: false with text 3020200 for equal points.
  bool TryOk();

 protected:
  bool PointsWhole() const override { return UnitSelection != Volts; }

 private:
  std::int64_t PointToFix(double value, const std::optional<TOfferedPoint>& offered);
  double ConvertPoint(double value, int unit, std::optional<TOfferedPoint>& offered);
};

using TFixCalDlgWindow = std::function<bool(TFixCalDlgModel&)>;
void SetFixCalDlgWindow(TFixCalDlgWindow window);
TFixCalDlgWindow CurrentFixCalDlgWindow();

bool FixpointCalibration(T_Channel& Channel, std::int32_t LowerFixDigits, std::int32_t UpperFixDigits,
                         bool DigitsFixed);
// The message explaining a formula the calculation rejected (code 1, 2 or 3).
std::string FixCalibrationErrorText(T_Channel& Channel, const TFixpointResult& Result);
// Shows that message and the channel graph under the rejected formula; the
// formula in force is back afterwards on every path.
void ShowFixCalibrationError(T_Channel& Channel, const TFixpointResult& Result);
