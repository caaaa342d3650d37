/*
 * Calibrates a channel by two points and derives a new fix formula from them. FixpointCalibration
 * fills a model with start points, lets the installed window edit it, and turns both points back
 * into fixpoint digits for the calculation. A rejected formula is explained and may be kept or
 * corrected in another round. The model converts points between fixpoint digits, raw digits and
 * volts, with raw digits as the middle step, and remembers which digits an offered point stood
 * for. Cancel puts the whole channel record back.
 */
#include "editors/channel/FixCalDlg.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "editors/channel/ChannelEvents.h"
#include "editors/channel/ChannelGraphData.h"
#include "frame/FrameWidgets.h"
#include "frame/MessageBoxes.h"
#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"
#include "settings/ChannelValues.h"
#include "settings/SettingsServices.h"
#include "settings/TextTrim.h"

namespace {

TFixCalDlgWindow& FixCalDlgWindow() {
  static TFixCalDlgWindow window;
  return window;
}

// Rounds with nearbyint, in the default mode half to even: 2.5 gives 2 and 3.5 gives 4. NaN gives
// 0, and values beyond about 9.2e18 are clamped, because casting them to a 64-bit integer would be
// undefined.
std::int64_t FixCalDlgRoundEven(double v) {
  const double r = std::nearbyint(v);
  if (r != r) return 0;
  if (r < -9.2e18) return INT64_MIN;
  if (r > 9.2e18) return INT64_MAX;
  return static_cast<std::int64_t>(r);
}

std::string FixCalText(int number) { return SettingsServices().TranslatorText(number); }

std::string PointCaptionOf(int unit) {
  static const char* const fallback[] = {"Fixpoint digits", "Digits", "Volt"};
  // A unit outside 0 to 2 is captioned as volts, matching the fallback in SelectUnit.
  if (unit < 0 || unit > 2) unit = 2;
  if (!Translator) return fallback[unit];
  return Translator->GetFormString("fFixCalDlg", 9001 + unit);
}

// Puts the formula in force back when the rejected one has been shown.
class TFixFormulaRestore {
 public:
  // Takes its copy on construction, so it must be created before the formula is overwritten. The
  // record is held by reference and must outlive this object.
  explicit TFixFormulaRestore(TLoggerChannel& rec) : rec_(rec), kept_(rec.FixFormula) {}
  // Runs on an exception too, so the rejected numbers cannot stay in the record.
  ~TFixFormulaRestore() { rec_.FixFormula = kept_; }
  TFixFormulaRestore(const TFixFormulaRestore&) = delete;
  TFixFormulaRestore& operator=(const TFixFormulaRestore&) = delete;

 private:
  TLoggerChannel& rec_;
  TFixFormula kept_;
};

}  // namespace

std::int64_t TFixCalDlgModel::DigitsToFixDigits(std::int64_t digits) const {
  return ApplyFixFormula(DialogChannel.Data, static_cast<std::uint32_t>(digits));
}

std::int64_t TFixCalDlgModel::FixDigitsToDigits(std::int64_t fixDigits) const {
  return static_cast<std::int64_t>(InvertFixFormula(DialogChannel.Data, fixDigits));
}

// Linear scale on which 0 digits is MinVolt. With limits 0 and 65535 and a range of -10 to 10 V, 0
// gives -10 and 65535 gives 10. Equal digit limits return 0 instead of dividing by zero.
float TFixCalDlgModel::DigitsToVolt(std::int64_t digits) {
  Range.Update();
  if (MaxDigits == MinDigits) return 0;
  return static_cast<float>((Range.MaxVolt - Range.MinVolt) * static_cast<double>(digits) /
                                static_cast<double>(MaxDigits - MinDigits) +
                            Range.MinVolt);
}

float TFixCalDlgModel::FixDigitsToVolt(std::int64_t fixDigits) {
  if (MaxDigits == MinDigits) return 0;
  return DigitsToVolt(FixDigitsToDigits(fixDigits));
}

// The reverse of DigitsToVolt, rounded to whole digits: 0 V in a range of -10 to 10 V over 65535
// digits is 32767.5 and becomes 32768. A range without width returns 0.
std::int64_t TFixCalDlgModel::VoltToDigits(float volt) {
  Range.Update();
  if (Range.MaxVolt == Range.MinVolt) return 0;
  return FixCalDlgRoundEven((volt - Range.MinVolt) * static_cast<double>(MaxDigits - MinDigits) /
                   (Range.MaxVolt - Range.MinVolt));
}

std::int64_t TFixCalDlgModel::VoltToFixDigits(float volt) {
  return DigitsToFixDigits(VoltToDigits(volt));
}

std::int64_t TFixCalDlgModel::PointToFix(double value, const std::optional<TOfferedPoint>& offered) {
  // The exact comparison is meant: an untouched entry returns its own digits without a trip
  // through rounded volts.
  if (offered && offered->Shown == value) return offered->FixDigits;
  switch (UnitSelection) {
    case FixDigits: return FixCalDlgRoundEven(value);
    case Digits: return DigitsToFixDigits(FixCalDlgRoundEven(value));
    default: return VoltToFixDigits(static_cast<float>(value));
  }
}

std::int64_t TFixCalDlgModel::LowerFixDigits() { return PointToFix(LowerPoint, LowerOffered); }
std::int64_t TFixCalDlgModel::UpperFixDigits() { return PointToFix(UpperPoint, UpperOffered); }

// Converts one point from UnitSelection, the unit it is in now, to the given unit. An unchanged
// unit returns the number as it is, so nothing is lost to rounding.
double TFixCalDlgModel::ConvertPoint(double v, int unit, std::optional<TOfferedPoint>& offered) {
  if (unit == UnitSelection) return v;
  if (offered && offered->Shown == v) {
    // An offered point is converted from its own digits, not from the
    // rounded number it showed.
    const std::int64_t fix = offered->FixDigits;
    const double shown = unit == FixDigits ? static_cast<double>(fix)
                         : unit == Digits  ? static_cast<double>(FixDigitsToDigits(fix))
                                           : FixDigitsToVolt(fix);
    // Shown follows the new unit while FixDigits stays, so an untouched point survives repeated
    // unit changes without drift.
    offered->Shown = shown;
    return shown;
  }
  // The user typed another number, so the point no longer stands for the offered digits and is
  // converted by value from here on.
  offered.reset();
  switch (UnitSelection) {
    case FixDigits:
      return unit == Digits ? static_cast<double>(FixDigitsToDigits(FixCalDlgRoundEven(v))) : FixDigitsToVolt(FixCalDlgRoundEven(v));
    case Digits:
      return unit == FixDigits ? static_cast<double>(DigitsToFixDigits(FixCalDlgRoundEven(v))) : DigitsToVolt(FixCalDlgRoundEven(v));
    // The source is volts here; as the target differs from it, only the two digit units remain.
    default:
      return unit == FixDigits ? static_cast<double>(VoltToFixDigits(static_cast<float>(v)))
                               : static_cast<double>(VoltToDigits(static_cast<float>(v)));
  }
}

void TFixCalDlgModel::SelectUnit(int unit) {
  if (unit < FixDigits || unit > Volts) unit = Volts;
  Range.Update();
  LowerPoint = ConvertPoint(LowerPoint, unit, LowerOffered);
  UpperPoint = ConvertPoint(UpperPoint, unit, UpperOffered);
  PointCaption = PointCaptionOf(unit);
  // Set last, because ConvertPoint reads UnitSelection as the unit both points are still in.
  UnitSelection = unit;
}

void TFixCalDlgModel::SelectRange(int index) {
  // The offered digits belong to the old range. Kept, an offered 10 V would match the end of a new
  // range that also reaches 10 V and bring back the old digits.
  LowerOffered.reset();
  UpperOffered.reset();
  Range.RangeIndex = index;
  Range.Update();
  // The points become volts, so this expects UnitSelection to be Volts; the window enables the
  // range controls only then.
  LowerPoint = Range.MinVolt;
  UpperPoint = Range.MaxVolt;
}

void TFixCalDlgModel::SetBipolar(bool bipolar) {
  Range.Bipolar = bipolar;
  SelectRange(0);
}

void TFixCalDlgModel::Shown() { SelectUnit(GetCalibrationType(DialogChannel.Data.Name.Name.str())); }

void TFixCalDlgModel::Closed() { SetCalibrationType(DialogChannel.Data.Name.Name.str(), UnitSelection); }

bool TFixCalDlgModel::TryOk() {
  // Two equal points or two equal physical values do not fix a usable line.
  if (LowerPhys == UpperPhys || LowerPoint == UpperPoint) {
    ShowInfoOverForm(nullptr, FixCalText(3020200));
    return false;
  }
  return true;
}

void SetFixCalDlgWindow(TFixCalDlgWindow window) { FixCalDlgWindow() = std::move(window); }
TFixCalDlgWindow CurrentFixCalDlgWindow() {
  return FixCalDlgWindow();
}

std::string FixCalibrationErrorText(T_Channel& Channel, const TFixpointResult& r) {
  std::string msg;
  switch (r.ErrorCode) {
    case 1: {
      msg = FixCalText(3020000) + "\r\r";
      msg += "Multiplicator (-32768 to 32767):\t" + std::to_string(r.Multi);
      msg += "\rDivisor (0 to 65535):\t\t" + std::to_string(r.Divi);
      msg += "\rOffset (-32768 to 32767):\t" + std::to_string(r.Offset);
      msg += "\rFixed digits from (0 to 65535):\t" + std::to_string(r.FixFrom);
      msg += "\rFixed digits to (0 to 65535):\t" + std::to_string(r.FixTo);
      msg += "\rRange from (0 to 65535):\t" + std::to_string(r.RangeFrom);
      msg += "\rRange to (0 to 65535):\t\t" + std::to_string(r.RangeTo);
      msg += "\r\r\r\r";
      // The usable range is named only when the needed digits leave 0 to 65535. With RangeFrom
      // -200 and RangeTo 70000 the text gives the channel values at digits 0 and 65535.
      if (r.RangeFrom < 0 || r.RangeTo > 65535) {
        const std::string dim = Trim(Channel.Data.Name.Dimension.str());
        const std::string low =
            Trim(GetChannelValueOfDigitsAsString(&Channel, std::max<std::int64_t>(0, r.RangeFrom)) + " " + dim);
        const std::string high =
            Trim(GetChannelValueOfDigitsAsString(&Channel, std::min<std::int64_t>(65535, r.RangeTo)) + " " + dim);
        msg += "With this calibration the channel would not work correctly in the full voltage range!\r";
        msg += "The usable range would be from " + low + " to " + high + "\r\r";
      }
      break;
    }
    case 2: msg = FixCalText(3050010) + "\r\r" + FixCalText(3050011) + "\r" + FixCalText(3050012); break;
    case 3: msg = "An exception occured during formula calculation!"; break;
    default: break;
  }
  return Trim(msg);
}

void ShowFixCalibrationError(T_Channel& Channel, const TFixpointResult& Result) {
  TLoggerChannel& rec = Channel.Data;
  // The rejected numbers are in the record only while the message and the graph are shown.
  TFixFormulaRestore restore(rec);
  rec.FixFormula.FixMulti = Result.Multi;
  rec.FixFormula.FixDivi = Result.Divi;
  rec.FixFormula.FixOffset = Result.Offset;
  ShowMessageHidingStatus(FixCalibrationErrorText(Channel, Result));
  ShowChannelGraph(Channel);
}

bool FixpointCalibration(T_Channel& Channel, std::int32_t LowerFixDigits, std::int32_t UpperFixDigits,
                         bool DigitsFixed) {
  TLoggerChannel& rec = Channel.Data;
  // A full copy, used to undo everything on Cancel and to tell whether OK changed anything.
  const TLoggerChannel kept = rec;

  TFixCalDlgModel m(Channel);
  m.DigitsFixed = DigitsFixed;
  ChannelDigitRange(rec, false, m.MinDigits, m.MaxDigits);
  PreselectVoltRange(rec, m.Range);
  // Has to follow PreselectVoltRange, whose choice it replaces, and precede Update, which works
  // out the volt limits.
  if ((rec.Status.Typ & ChTypAnalog) && (rec.Status.SubTyp & 0x100)) m.Range.RangeIndex = 0;
  m.Range.Update();

  const double span = m.Range.MaxVolt - m.Range.MinVolt;
  // Works like DigitsToVolt but keeps the fraction of the raw digits, then snaps to a whole volt
  // when the gap is below 0.0001 of the span. With a span of 20 V that is 0.002 V: 4.9985 becomes
  // 5, while 4.997 stays.
  auto startVolt = [&](std::int32_t fixDigits) -> double {
    const double raw = InvertFixFormula(rec, fixDigits);
    float v = static_cast<float>(span * raw / static_cast<double>(m.MaxDigits - m.MinDigits) + m.Range.MinVolt);
    const double whole = std::nearbyint(v);
    if (std::fabs(whole - v) / span < 0.0001) v = static_cast<float>(whole);
    return v;
  };
  // The start points are volts, so the model must say so; Shown then converts them to the unit
  // stored for the channel.
  m.UnitSelection = TFixCalDlgModel::Volts;
  m.PointCaption = PointCaptionOf(TFixCalDlgModel::Volts);
  m.SignificantDigits = rec.Format.Format.Post + 3;
  m.Caption = CalibrationCaption(rec);
  m.LowerPoint = startVolt(LowerFixDigits);
  m.UpperPoint = startVolt(UpperFixDigits);
  // Pairing the snapped volts with the digits passed in lets OK on an untouched entry give back
  // exactly those digits.
  m.LowerOffered = TFixCalDlgModel::TOfferedPoint{LowerFixDigits, m.LowerPoint};
  m.UpperOffered = TFixCalDlgModel::TOfferedPoint{UpperFixDigits, m.UpperPoint};
  m.Dimension = rec.Name.Dimension.str();
  const bool offeredFromCalibration = !CalibrationIsEmpty(rec.Calc.Calibration);
  // Without a calibration 0 and 100 are mere suggestions, so the shortcut for unchanged entries is
  // off and OK calculates a formula.
  if (!offeredFromCalibration) {
    m.LowerPhys = 0;
    m.UpperPhys = 100;
  } else {
    m.LowerPhys = CalibratedValue(rec.Calc.Calibration, LowerFixDigits);
    m.UpperPhys = CalibratedValue(rec.Calc.Calibration, UpperFixDigits);
  }
  // Kept as singles because the values read back are narrowed to singles too; otherwise an
  // untouched value could compare as changed.
  const float offeredLowerPhys = static_cast<float>(m.LowerPhys);
  const float offeredUpperPhys = static_cast<float>(m.UpperPhys);

  bool ok = false;
  for (;;) {
    m.Shown();
    ok = FixCalDlgWindow() ? FixCalDlgWindow()(m) : false;
    // The unit is stored after Cancel as well.
    m.Closed();
    const std::int64_t lower = m.LowerFixDigits();
    const std::int64_t upper = m.UpperFixDigits();
    const float upperPhys = static_cast<float>(m.UpperPhys);
    const float lowerPhys = static_cast<float>(m.LowerPhys);
    if (!ok) break;
    // The offered points lie on the formula in force: unless the user
    // changed a point or a value, the pending formula stays as it is.
    if (offeredFromCalibration && lower == LowerFixDigits && upper == UpperFixDigits &&
        lowerPhys == offeredLowerPhys && upperPhys == offeredUpperPhys)
      break;
    TFixpointResult result;
    if (CalcFixpointFormula(rec, lowerPhys, upperPhys, lower, upper, result)) break;
    ShowFixCalibrationError(Channel, result);
    QWidget* main = FrameWidgets() ? FrameWidgets()->MainForm() : nullptr;
    // On yes the rejected formula is taken over as the pending one; otherwise the loop shows the
    // window again with the user's entries still in the model.
    if (AskYesNoOverForm(main, FixCalText(3100200))) {
      rec.FixFormula.TempFixMulti = result.Multi;
      rec.FixFormula.TempFixDivi = result.Divi;
      rec.FixFormula.TempFixOffset = result.Offset;
      break;
    }
  }

  // Runs before the undo, so on Cancel its effect on the record is taken back with the rest.
  RecalcThresholdsAfterCalibration(rec, kept.Calc.Calibration);
  // OK on what was offered changes nothing, so nobody is told of a change.
  if (!ok) {
    rec = kept;
  } else if (!(rec == kept)) {
    PostChannelEvent(7000, &Channel);
  }
  return ok;
}
