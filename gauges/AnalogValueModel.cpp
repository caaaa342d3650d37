/*
 * Turns a value or a raw digit into what a one-signal instrument shows and reports. SetValue and
 * SetDigit each derive the other quantity, then run ValueChange, or ParamChange in design state.
 * ValueChange works in a fixed order: texts, position, sectors, alarm sound, limits, overflow,
 * extremes, hint. ParamChange and SetLogScale renew the derived factors before they recompute the
 * digit, because the conversion reads them. Copy-data messages are decoded here and go through the
 * same setters.
 */
#include "gauges/AnalogValueModel.h"

#include <cmath>
#include <cstring>

#include "gauges/GaugeClock.h"
#include "gauges/GaugeMath.h"
#include "settings/TextHelpers.h"

TAnalogValueModel::TAnalogValueModel() {
  FFont.SetName("Arial");
  FFont.SetSize(8);
  // Both limit flags start as true. The initial value 50 lies between 10 and 90, so this call
  // clears them.
  CheckLimits();
  const TControlBounds b = Bounds();
  pPosLeftTop = TPoint{b.Left, b.Top};
  OnWMCopyData = [this](TAbObject* Sender, TWMCopyData& Message) { DoWMCopyData(Sender, Message); };
  FMinMax.Reset();
}

// On a log scale from 0.1 to 100 with TotalDigit 900 and DigitalFrom 0, LogFactor1 is 900 / 3 =
// 300, so the value 1 gives log10(1 / 0.1) * 300 = 300. The linear rule needs only DigitPerValue:
// with 10 digits per unit and both starts at 0, 50 becomes 500.
std::int32_t TAnalogValueModel::DigitOfValue(double v, std::int32_t fallback) const {
  const double from = FSignalSettings.ValueFrom();
  if (FLogScale) return RoundOr(std::log10(v / from) * LogFactor1 + FSignalSettings.DigitalFrom(), fallback);
  return RoundOr(FSignalSettings.DigitalFrom() + (v - from) * FSignalSettings.DigitPerValue, fallback);
}

void TAnalogValueModel::SetValue(float v) {
  // Written as a negation so that NaN is refused as well.
  if (FLogScale && !(v > 0)) return;
  FValue = v;
  FDigit = DigitOfValue(v, FDigit);
  if (DesignState()) ParamChange(this);
  else ValueChange();
}

void TAnalogValueModel::SetDigit(std::int32_t d) {
  FDigit = d;
  const double rel = static_cast<double>(d) - FSignalSettings.DigitalFrom();
  if (!FLogScale) {
    FValue = static_cast<float>(rel * FSignalSettings.ValuePerDigit + FSignalSettings.ValueFrom());
  } else if (LogFactor1 - LogFactor2 != 0 && LogFactor1 != 0) {
    // Inverse of the log rule in DigitOfValue. With LogFactor1 = 300 and LogFactor2 = 1, a rel of
    // 300 gives 10^(1 - 1) = 1. If the result is not finite, the digit is kept and the value stays
    // as it was.
    const double v = std::pow(10.0, rel / LogFactor1 - LogFactor2);
    if (std::isfinite(v)) FValue = static_cast<float>(v);
  }
  if (DesignState()) ParamChange(this);
  else ValueChange();
}

// LogFactor1 is the number of digits per decade and LogFactor2 the negated logarithm of the range
// start. A range from 0.1 to 100 spans three decades, so 900 digits give 300 and 1.
void TAnalogValueModel::ComputeLogFactors() {
  const double from = FSignalSettings.ValueFrom();
  const double to = FSignalSettings.ValueTo();
  if (!(from > 0) || !(to > 0)) return;  // no logarithm to take; the factors stay
  // Both ends in the same decade: no span to divide by.
  LogFactor1 = to != from ? FSignalSettings.TotalDigit / std::log10(to / from) : FSignalSettings.TotalDigit;
  LogFactor2 = std::log10(1.0 / from);
}

void TAnalogValueModel::SetLogScale(bool b) {
  FLogScale = b;
  FSignalSettings.LogScale = b;
  FSectorSettings.LogScale = b;
  // The steps build on each other: the factors are taken from the rounded range, and DigitOfValue
  // below uses the factors. The value is raised above 0 first because it has no logarithm
  // otherwise.
  if (b) {
    if (FValue <= 0) FValue = 0.001f;
    const float from = FSignalSettings.ValueFrom();
    const float to = FSignalSettings.ValueTo();
    FSignalSettings.StoreValueRange(from <= 0 ? 0.001f : static_cast<float>(RoundToDecade(from)),
                                    static_cast<float>(RoundToDecade(to)));
    FSignalSettings.Recompute();
    ComputeLogFactors();
  }
  FDigit = DigitOfValue(FValue, FDigit);
  LogScaleChange();
}

void TAnalogValueModel::ParamChange(TAbObject* Sender) {
  TAbGraphicState::ParamChange(Sender);
  FSignalSettings.Recompute();
  if (FLogScale) {
    ComputeLogFactors();
    if (FValue <= 0) FValue = 1;
  }
  // The value is kept and the digit follows it, so a changed range moves the digit and not the
  // measured value.
  FDigit = DigitOfValue(FValue, FDigit);
  if (OnSettingsChange) OnSettingsChange(this);
}

void TAnalogValueModel::LogScaleChange() { DoChange(); }

void TAnalogValueModel::ValueChange() {
  // 1. A moved or resized control only records its geometry.
  const TControlBounds b = Bounds();
  // The setters have stored value and digit before this point, so the early return loses neither;
  // texts, position and alarms follow with the next call. pWidth and pHeight start at 0, so the
  // first call for a control with a real size takes this path.
  if (b.Left != pPosLeftTop.X || b.Top != pPosLeftTop.Y || b.Width != pWidth || b.Height != pHeight) {
    pPosLeftTop = TPoint{b.Left, b.Top};
    pWidth = b.Width;
    pHeight = b.Height;
    if (OnPosChanged) OnPosChanged(this);
    MinMaxChange(this);
    return;
  }
  // 2. Texts.
  DigitStr = std::to_string(FDigit);
  ValueStr = FormatFloat(FSignalSettings.ValueFormat(), FValue);
  // 3. The unclamped position.
  const std::int64_t total = FSignalSettings.TotalDigit;
  // Per mille of the digit span: digit 1000 of 4000, counted from 0, gives 250. An empty span
  // gives 0 instead of a division by zero.
  PPT = total == 0 ? 0
                   : RoundOr(1000.0 / total * (static_cast<double>(FDigit) - FSignalSettings.DigitalFrom()), 0);
  // A local copy, because PPT is clamped further down while the overflow checks still need the
  // real position.
  const std::int32_t ppt = PPT;
  const std::uint32_t tick = GaugeTickCount();
  // 4. to 6. Sectors and their alarm states.
  const bool in1 = ppt < FSectorSettings.Sector1To();
  if (in1) ActSectorCol = FSectorSettings.Sector1Color();
  if (in1 != InSector1) {
    InSector1 = in1;
    if (OnSectorChange) OnSectorChange(this, true, false, false, InSector1);
    // Leaving sector 1 does not reset the state. A value that slips into a gap between sectors and
    // returns neither restarts the delay nor sounds again; entering sector 2 or sector 3 first
    // makes the low alarm ready again.
    if (in1 && AlarmState != TAlarmState::alsLow && AlarmState != TAlarmState::alsLowPlayed) {
      AlarmState = TAlarmState::alsLow;
      InAlarmRangeStartTime = tick;
    }
  }
  const bool in2 = FSectorSettings.Sector2From() <= ppt && ppt <= FSectorSettings.Sector2To();
  if (in2) ActSectorCol = FSectorSettings.Sector2Color();
  if (in2 != InSector2) {
    InSector2 = in2;
    if (OnSectorChange) OnSectorChange(this, false, true, false, InSector2);
    if (in2) AlarmState = TAlarmState::alsNone;
  }
  const bool in3 = ppt > FSectorSettings.Sector3From();
  if (in3) ActSectorCol = FSectorSettings.Sector3Color();
  if (in3 != InSector3) {
    InSector3 = in3;
    if (OnSectorChange) OnSectorChange(this, false, false, true, InSector3);
    if (in3 && AlarmState != TAlarmState::alsHigh && AlarmState != TAlarmState::alsHighPlayed) {
      AlarmState = TAlarmState::alsHigh;
      InAlarmRangeStartTime = tick;
    }
  }
  // 7. The alarm sound, once per stay in a range.
  const std::uint32_t elapsed = GaugeTickCount() - InAlarmRangeStartTime;
  const bool durationOver =
      MinAlarmDuration < 0 || elapsed > static_cast<std::uint32_t>(MinAlarmDuration);
  if (InSector1 && PlayAlarmCallBack && AlarmState == TAlarmState::alsLow && durationOver) {
    // Changed before the callback, so that a callback which sets a value cannot start the sound a
    // second time.
    AlarmState = TAlarmState::alsLowPlayed;
    PlayAlarmCallBack(LowAlarmFileName);
  }
  if (InSector3 && PlayAlarmCallBack && AlarmState == TAlarmState::alsHigh && durationOver) {
    AlarmState = TAlarmState::alsHighPlayed;
    PlayAlarmCallBack(HighAlarmFileName);
  }
  // 8. Limits.
  CheckLimits();
  // 9. Overflow; PPT holds the unclamped position while it is reported.
  if (ppt < 0) {
    if (!LOverflow) {
      LOverflow = true;
      UOverflow = false;
      OverflowChange(ppt);
      if (OnOverflow) OnOverflow(this, ppt);
    }
    PPT = 0;
  } else if (ppt > 1000) {
    // A jump from -20 straight to 1040 swaps the two flags and is reported once, with 1040.
    // Further calls above 1000 stay silent and only clamp PPT.
    if (!UOverflow) {
      UOverflow = true;
      LOverflow = false;
      OverflowChange(ppt);
      if (OnOverflow) OnOverflow(this, ppt);
    }
    PPT = 1000;
  } else if (LOverflow || UOverflow) {
    LOverflow = false;
    UOverflow = false;
    OverflowChange(ppt);
    if (OnOverflow) OnOverflow(this, ppt);
  }
  // 10. Minimum and maximum.
  if (DesignState()) {
    MinPPT = MaxPPT = PPT;
  } else {
    if (FMinMax.Min() > FValue) {
      FMinMax.SetMin(FValue);
      MinPPT = PPT;
    }
    if (!(FMinMax.Max() >= FValue)) {
      FMinMax.SetMax(FValue);
      MaxPPT = PPT;
    }
  }
  // 11.
  UpdateHint();
  if (OnValueChange) OnValueChange(this);
}

void TAnalogValueModel::OverflowChange(std::int32_t) {}

void TAnalogValueModel::LimitChange() {}

void TAnalogValueModel::MinMaxChange(TAbObject* Sender) {
  if (OnMinMaxChange) OnMinMaxChange(Sender);
}

// Events come only when a flag changes. A value equal to a limit is still within it.
void TAnalogValueModel::CheckLimits() {
  const bool upper = FValue > FLimitUpper;
  const bool lower = FValue < FLimitLower;
  if (upper == ULimit && lower == LLimit) return;
  ULimit = upper;
  LLimit = lower;
  LimitChange();
  if (OnLimit) OnLimit(this, lower, upper);
}

void TAnalogValueModel::SetLimitUpper(float x) {
  if (x == FLimitUpper) return;
  FLimitUpper = x;
  ULimitPPT = FSignalSettings.GetPPT(x);
  ValueChange();
}

void TAnalogValueModel::SetLimitLower(float x) {
  if (x == FLimitLower) return;
  FLimitLower = x == 0 ? 0.0001f : x;
  // Taken from the stored limit and not from x, so that position and limit agree when 0 was
  // replaced.
  LLimitPPT = FSignalSettings.GetPPT(FLimitLower);
  ValueChange();
}

void TAnalogValueModel::SetHintOptions(THintOptions v) {
  const bool switchedOn = (v & hoAutoHint) && !(FHintOptions & hoAutoHint);
  FHintOptions = v;
  if (switchedOn) ValueChange();
}

void TAnalogValueModel::ResetMinMax() {
  FMinMax.SetMin(FValue);
  MinPPT = PPT;
  FMinMax.SetMax(FMinMax.Min());
  MaxPPT = MinPPT;
  MinMaxChange(this);
  UpdateHint();
}

void TAnalogValueModel::UpdateHint() {
  if (!(FHintOptions & hoAutoHint) || DesignState()) return;
  const TSignalSettings& s = FSignalSettings;
  std::string hint;
  auto add = [&hint](const std::string& part) {
    // Empty captions are dropped here, so they leave no blank line between the '\r' separators.
    if (part.empty()) return;
    if (!hint.empty()) hint += '\r';
    hint += part;
  };
  auto stamped = [&](const char* label, float value, double when) {
    std::string t = std::string(label) + FormatFloat(s.ValueFormat(), value) + " " + s.ValueUnit();
    if (FHintOptions & hoMinMaxDate) t += " " + FormatDateTime("dd.mm.yyyy", when);
    if (FHintOptions & hoMinMaxTime) t += " " + FormatDateTime("hh:nn:ss", when);
    return t;
  };
  if (FHintOptions & hoValue) add("Value= " + ValueStr + " " + s.ValueUnit());
  if (FHintOptions & hoMin) add(stamped("MIN= ", FMinMax.Min(), FMinMax.MinDateTime()));
  if (FHintOptions & hoMax) add(stamped("MAX= ", FMinMax.Max(), FMinMax.MaxDateTime()));
  if (FHintOptions & hoName1) add(s.Name1());
  if (FHintOptions & hoName2) add(s.Name2());
  FHint = hint;
  HintChanged();
}

void TAnalogValueModel::Loaded() {
  TAbGraphicState::Loaded();
  TNotifyEvent toParamChange = [this](TAbObject* Sender) { ParamChange(Sender); };
  FFont.OnChange = toParamChange;
  FSignalSettings.OnChange = toParamChange;
  FSectorSettings.OnChange = toParamChange;
  // Start values beyond the usual range, reversed on purpose: the first value between them becomes
  // both minimum and maximum.
  FMinMax.StoreValues(9999999.0f, -9999999.0f);
  FMinMax.OnChange = [this](TAbObject* Sender) { MinMaxChange(Sender); };
}

namespace {

// A Windows variant of 16 bytes as a real; false for a kind that holds no
// number by value.
bool VariantToReal(const std::uint8_t* v, double& out) {
  std::uint16_t vt = 0;
  std::memcpy(&vt, v, 2);
  const std::uint8_t* p = v + 8;
  auto read = [p](auto value) {
    std::memcpy(&value, p, sizeof value);
    return value;
  };
  switch (vt) {
    case 2: out = read(std::int16_t{}); return true;    // small integer
    case 3: out = read(std::int32_t{}); return true;    // integer
    case 4: out = read(float{}); return true;           // single
    case 5: out = read(double{}); return true;          // double
    // Currency is an integer scaled by 10000, so 125000 means 12.5.
    case 6: out = static_cast<double>(read(std::int64_t{})) / 10000.0; return true;  // currency
    case 7: out = read(double{}); return true;          // date
    case 11: out = read(std::int16_t{}) != 0 ? -1 : 0; return true;  // boolean
    case 16: out = read(std::int8_t{}); return true;
    case 17: out = read(std::uint8_t{}); return true;
    case 18: out = read(std::uint16_t{}); return true;
    case 19: out = read(std::uint32_t{}); return true;
    case 20: out = static_cast<double>(read(std::int64_t{})); return true;
    case 21: out = static_cast<double>(read(std::uint64_t{})); return true;
    case 22: out = read(std::int32_t{}); return true;
    case 23: out = read(std::uint32_t{}); return true;
    default: return false;
  }
}

std::string ShortString(const std::vector<std::uint8_t>& data, std::size_t at, std::size_t maxLength) {
  std::size_t n = data[at];
  // The length byte comes from the sender, so it is cut to the field: a unit that claims 200
  // characters yields 16. The caller's size check covers the rest, as the caption ends at 36 + 1 +
  // 255 = 292.
  if (n > maxLength) n = maxLength;
  return std::string(reinterpret_cast<const char*>(data.data() + at + 1), n);
}

}  // namespace

void TAnalogValueModel::DoWMCopyData(TAbObject*, TWMCopyData& Message) {
  using L = TGaugeValueRecordLayout;
  const std::vector<std::uint8_t>& d = Message.Data;
  // The record comes in the message's own bytes; a short one changes nothing.
  if (d.size() < L::Size) return;
  const std::uint8_t kind = d[L::Kind];
  double real = 0;
  switch (kind) {
    case 0:
      if (VariantToReal(d.data() + L::Variant, real) && std::isfinite(real)) SetValue(static_cast<float>(real));
      break;
    case 1:
      if (VariantToReal(d.data() + L::Variant, real)) {
        const double r = std::nearbyint(real);
        // Checked before the cast, since converting a double outside the int32 range is undefined
        // behaviour. NaN and infinity are dropped too.
        if (std::isfinite(r) && r >= -2147483648.0 && r <= 2147483647.0) SetDigit(static_cast<std::int32_t>(r));
      }
      break;
    case 2:
      FSignalSettings.SetValueUnit(ShortString(d, L::Unit, 16));
      FSignalSettings.SetName1(ShortString(d, L::Caption, 255));
      break;
    default:
      break;
  }
}
