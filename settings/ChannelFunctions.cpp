/*
 * Holds the arithmetic on channel records: defaults, calibration curves, the integer form
 * Multi/Divi/Offset, the fixpoint formula and its inverses, and helpers for selecting channels and
 * building display masks and file extensions. A calibration is the curve (M1·x + M2) / (D1·x +
 * D2); with D1 = 0 it can be turned into the integer form, and a change of offset does so at once.
 * The fixpoint functions keep two sets of numbers: CalcFixpointFormula reads and replaces the Temp
 * fields, while applying and inverting use the Fix fields. Messages go to a replaceable user
 * callback, or to the log if none is set.
 */
#include "settings/ChannelFunctions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "settings/LogClient.h"
#include "settings/TextHelpers.h"

namespace {

std::mutex userMessageMutex;
TUserMessageProc userMessageProc;

void TellUser(std::string_view text) {
  TUserMessageProc proc;
  {
    std::lock_guard<std::mutex> lock(userMessageMutex);
    // Copied under the lock but called outside it, so the callback may itself set or query the
    // message procedure without blocking.
    proc = userMessageProc;
  }
  if (proc) proc(text);
  else ProtWarning(text);
}

bool SignedDigits(const TLoggerChannel& ch) { return (ch.Calc.DataType & 1) != 0; }

// 2^Resolution - 1 limited to what a 32-bit digit value can hold.
std::uint32_t MaxDigits32(const TLoggerChannel& ch) {
  const std::int32_t res = ch.Status.Resolution;
  if (res <= 0) return 0;
  // Handled apart because shifting a 32-bit value by 32 is undefined.
  if (res >= 32) return 0xFFFFFFFFu;
  return (std::uint32_t{1} << res) - 1;
}

// The limit lies a little under 2^63 (about 9.22e18), so a conversion to int64 after rounding
// stays defined; infinity and NaN fail as well.
bool RoundsToInt64(double x) { return std::isfinite(x) && std::fabs(x) < 9.0e18; }

using u128 = unsigned __int128;

// Smallest x >= 0 with l <= (a·x mod m) <= r (0 <= l <= r < m), or -1. A
// Euclid-like descent: when no multiple of a lies in [l, r], the question
// becomes one about multiples of m modulo a.
std::int64_t FirstMultipleInRange(std::uint64_t a, std::uint64_t m, std::uint64_t l, std::uint64_t r) {
  a %= m;
  if (l == 0) return 0;
  if (a == 0) return -1;
  const std::uint64_t x = l / a + (l % a != 0 ? 1 : 0);
  // The product is formed in 128 bits, so a large a cannot wrap and look as if it were within r.
  if (static_cast<u128>(a) * x <= r) return static_cast<std::int64_t>(x);
  // No multiple of a lies in [l, r], so both bounds have the same quotient by a and remainders
  // other than 0, and l2 <= r2 holds. For a = 5, m = 12, range 3 to 4, the inner question is 2·y
  // mod 5 in 1 to 2 and gives y = 1. Then (3 + 12) / 5 rounded up is 3, and indeed 5·3 mod 12 = 3.
  const std::uint64_t l2 = (a - r % a) % a;
  const std::uint64_t r2 = (a - l % a) % a;
  const std::int64_t y = FirstMultipleInRange(m % a, a, l2, r2);
  if (y < 0) return -1;
  const u128 t = static_cast<u128>(l) + static_cast<u128>(m) * static_cast<std::uint64_t>(y);
  return static_cast<std::int64_t>((t + a - 1) / a);
}

}  // namespace

void SetUserMessageProc(TUserMessageProc proc) {
  std::lock_guard<std::mutex> lock(userMessageMutex);
  userMessageProc = std::move(proc);
}
TUserMessageProc CurrentUserMessageProc() {
  std::lock_guard<std::mutex> lock(userMessageMutex);
  return userMessageProc;
}

void ClearLoggerChannel(TLoggerChannel& record, std::int32_t mainSampling) {
  // Copied from one made once: cheaper than building a record each time.
  static const TLoggerChannel cleared = [] {
    TLoggerChannel c{};
    c.Name.Name = "unknown ";
    c.Status.Resolution = 12;
    c.User.Storage = 2;
    c.User.StorageType = "U";
    c.User.DummyStr = "Zorq";
    c.Format.Format.Post = 1;
    c.Format.Format.Pre = 5;
    return c;
  }();
  // The assignment replaces the whole record, so the pointer to the value cell is put aside and
  // restored. Without that, a T_Channel's record would lose its link to the channel's own value.
  std::uint32_t* cell = record.Status.LastValue;
  record = cleared;
  record.Status.LastValue = cell;
  record.Status.MainSampling = mainSampling;
}

void ClearChannel(T_Channel& channel, std::int32_t mainSampling) { ClearLoggerChannel(channel.Data, mainSampling); }

std::string ChannelTypeText(std::int32_t typ) {
  static constexpr struct {
    std::int32_t bit;
    const char* name;
  } names[] = {{0x1, "Digital "}, {0x2, "Analog "},   {0x4, "CAN In "},  {0x8, "CAN Out "}, {0x10, "Counter "},
               {0x20, "Event "},  {0x80, "Time "},    {0x400, "Memory "}, {0x40, "Output "}, {0x100, "Calc "},
               {0x800, "Alarm "}, {0x1000, "PID"},    {0x2000, "PID_2"}};
  std::string text;
  // The text follows the order of the table, not of the bits: 0x440 gives "Memory Output". Bits
  // that are not in the table are ignored.
  for (const auto& n : names)
    if (typ & n.bit) text += n.name;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text.empty() ? "unknown type" : text;
}

double CalibratedValue(const TCalibration& c, double x) {
  const double den = c.D1 * x + c.D2;
  // Written as a negated comparison so that a NaN denominator also ends in 0.
  if (!(std::fabs(den) > 1e-10)) return 0;
  return (c.M1 * x + c.M2) / den;
}

float CalibratedValueSingle(const TCalibration& c, float x) {
  const float den = c.D1 * x + c.D2;
  if (!(std::fabs(den) > 1e-10f)) return 0;
  return (c.M1 * x + c.M2) / den;
}

// Solves y = (M1·x + M2) / (D1·x + D2) for x. With M1 = 2, M2 = 10, D1 = 0, D2 = 1 and y = 30 this
// is (10 - 30) / -2 = 10. A flat curve has no inverse and gives 0.
double UncalibratedValue(const TCalibration& c, double y) {
  const double den = y * c.D1 - c.M1;
  if (!(std::fabs(den) > 1e-10)) return 0;
  return (c.M2 - y * c.D2) / den;
}

// True when the numerator or the denominator is 0 for every x, so that the curve carries no
// information.
bool CalibrationIsEmpty(const TCalibration& c) { return (c.M1 == 0 && c.M2 == 0) || (c.D1 == 0 && c.D2 == 0); }

void MultiDiviToCalibration(TLoggerChannel& channel) {
  TCalc& calc = channel.Calc;
  calc.Calibration.M1 = static_cast<float>(calc.Multi);
  // The integer form means (x - Offset)·Multi / Divi, hence M2 = -Multi·Offset. Multi 5, Divi 2
  // and Offset 100 give M2 = -500. The product is taken in 64 bits because two 32-bit factors can
  // overflow.
  calc.Calibration.M2 = static_cast<float>(-(static_cast<std::int64_t>(calc.Multi) * calc.Offset));
  calc.Calibration.D1 = 0;
  calc.Calibration.D2 = static_cast<float>(calc.Divi);
}

// The way back from MultiDiviToCalibration, by searching for a fraction close to the slope M1 /
// D2. A curve with D1 other than 0 has no integer form and leaves Multi, Divi and Offset as they
// were. A D2 of practically 0 is replaced by 1 in the record itself.
void CalibrationToMultiDivi(TLoggerChannel& channel, bool showMessage) {
  TCalc& calc = channel.Calc;
  TCalibration& cal = calc.Calibration;
  if (cal.D1 != 0) return;
  if (std::fabs(cal.D2) < 1e-10f) cal.D2 = 1;
  const double r = static_cast<double>(cal.M1) / cal.D2;
  const double a = std::fabs(r);
  if (!std::isfinite(r)) {
    calc.Multi = 0;
    calc.Divi = 1;
    calc.Offset = 0;
    ProtWarning("Calibration of channel " + channel.Name.Name.str() + " has no finite slope; integer calculation cleared");
    return;
  }
  if (a < 1e-6) {
    calc.Multi = 0;
    calc.Divi = 1;
    calc.Offset = 0;
    return;
  }

  // Best fraction num/den for h = a (a <= 1) or 1/a (a > 1).
  const bool fraction = a <= 1;
  // Working with a value of at most 1 lets one loop serve both cases; the two parts are swapped
  // back below. Slope 2.5 becomes 0.4, the search finds 2/5, and the result is Multi 5, Divi 2.
  const double h = fraction ? a : 1 / a;
  const double inverse = 1 / h;
  // Smaller denominators than 1/h cannot do better, as the numerator would still be 1 at best. For
  // a very small h the start lies beyond the limit, the loop does not run and den stays 0.
  const std::int64_t start = inverse > 2147483647.0 ? 2147483647 : static_cast<std::int64_t>(inverse);
  // The denominator ends up in Divi for a fraction, which may use 16 unsigned bits, but in Multi
  // otherwise, where one bit goes to the sign.
  const std::int64_t limit = fraction ? 0xFFFF : 0x7FFF;
  double best = 1.0;
  std::int64_t num = 1, den = 0;
  for (std::int64_t g = start; g <= limit; ++g) {
    const double t = std::nearbyint(static_cast<double>(g) * h);
    const double error = std::fabs(h - t / static_cast<double>(g)) / h;
    if (error < best) {
      best = error;
      num = static_cast<std::int64_t>(t);
      den = g;
    }
    // Going upward and stopping at the first good match keeps the numbers small.
    if (best < 1e-5) break;
  }
  if (den == 0) {
    // The slope lies beyond what 16-bit Multi/Divi can express; the device
    // gets the nearest pair instead of a division by zero.
    num = 1;
    den = fraction ? 0xFFFF : 0x7FFF;
    ProtWarning("Calibration slope of channel " + channel.Name.Name.str() + " (" + RealToText(r, 8) +
                ") is outside the integer calculation; using " + (fraction ? "1/65535" : "32767/1"));
  }
  if (fraction) {
    calc.Multi = static_cast<std::int32_t>(num);
    calc.Divi = static_cast<std::int32_t>(den);
  } else {
    calc.Multi = static_cast<std::int32_t>(den);
    calc.Divi = static_cast<std::int32_t>(num);
  }
  if (r < 0) calc.Multi = -calc.Multi;

  const double d2Multi = static_cast<double>(cal.D2) * calc.Multi;
  calc.Offset = 0;
  if (d2Multi != 0) {
    // Solves -Multi·Offset / Divi = M2 / D2 for Offset. With Multi 5, Divi 2, D2 = 1 and M2 =
    // -250, q is -100 and Offset becomes 100.
    const double q = static_cast<double>(calc.Divi) * cal.M2 / d2Multi;
    if (std::fabs(q) < 2147483647.0) calc.Offset = -static_cast<std::int32_t>(std::nearbyint(q));
  }
  // An offset beyond 16 bits clears the integer form as a whole, because a slope without its
  // offset would give plausible but wrong values. The floating-point calibration stays.
  if (calc.Offset >= 0x8000 || calc.Offset <= -0x8000) {
    calc.Offset = 0;
    calc.Multi = 0;
    calc.Divi = 1;
    ProtWarning("Offset of channel " + channel.Name.Name.str() + " is too big for 16-bit calculation");
    if (showMessage) TellUser("The offset is too big for 16-bit calculation!\rUse a smaller offset.");
  }
}

bool CalibrateChannelOffset(T_Channel& channel, double y) {
  // With either of the two lowest Mode bits set, the offset is left alone and the caller gets
  // false.
  if (channel.Data.Status.Mode & 0x3) return false;
  CalibrateChannelOffsetAt(channel.Data, y, std::int64_t{channel.Value()});
  return true;
}

void CalibrateChannelOffsetAt(TLoggerChannel& channel, double y, std::int64_t x) {
  CalibrateChannelOffsetAt(channel, y, static_cast<double>(x));
}

void CalibrateChannelOffsetAt(TLoggerChannel& channel, double y, double dx) {
  TCalibration& c = channel.Calc.Calibration;
  // Chooses M2 so that the curve passes through (dx, y) and keeps its other coefficients. With M1
  // = 2, D1 = 0, D2 = 1, dx = 10 and y = 25, M2 becomes 5. The integer form is then brought in
  // line, without a message to the user.
  c.M2 = static_cast<float>((dx * c.D1 + c.D2) * y - dx * c.M1);
  CalibrationToMultiDivi(channel, false);
}

std::int64_t ApplyFixFormula(const TLoggerChannel& channel, std::uint32_t digits) {
  const TFixFormula& f = channel.FixFormula;
  if (f.FixDivi == 0) return 0;
  // Multiplies before dividing to keep precision, and the division truncates toward zero: 5 digits
  // with 3/2 and offset 10 give 7 + 10 = 17.
  return static_cast<std::int64_t>(digits) * f.FixMulti / f.FixDivi + f.FixOffset;
}

namespace {
std::int64_t FixFactor16(TLoggerChannel& channel) {
  TFixFormula& f = channel.FixFormula;
  // Repairs a zero divisor in the record itself, which is why the 16-bit functions need a channel
  // they can change.
  if (f.FixDivi == 0) f.FixDivi = 1;
  return static_cast<std::int64_t>(std::nearbyint(static_cast<double>(f.FixMulti) * 65536.0 / f.FixDivi));
}
}  // namespace

// Works with the factor scaled by 65536 and keeps the low 16 bits, so negative factors and offsets
// come out right through unsigned wrap-around. The shift rounds down where ApplyFixFormula
// truncates: factor -1/2 on 5 digits gives -3 here and -2 there, before the offset.
std::uint16_t ApplyFixFormula16(TLoggerChannel& channel, std::uint32_t digits) {
  const std::uint64_t k = static_cast<std::uint64_t>(FixFactor16(channel));
  const std::uint64_t p = static_cast<std::uint64_t>(digits) * k;
  return static_cast<std::uint16_t>((p >> 16) + static_cast<std::uint64_t>(std::int64_t{channel.FixFormula.FixOffset}));
}

std::uint32_t InvertFixFormula(const TLoggerChannel& channel, std::int64_t value) {
  const TFixFormula& f = channel.FixFormula;
  if (f.FixMulti == 0) return 0;
  // Truncates again, so the result may lie below the digits that produced the value: with 3/2 and
  // offset 10, 17 came from 5 but leads back to 4. The 128-bit product cannot overflow; only the
  // low 32 bits are returned.
  const __int128 v = (static_cast<__int128>(value) - f.FixOffset) * f.FixDivi / f.FixMulti;
  return static_cast<std::uint32_t>(static_cast<unsigned __int128>(v));
}

// For a negative factor this searches for the first digits that ApplyFixFormula16 maps to value,
// instead of dividing. If there are none within the resolution, useMax selects the largest digits
// as the answer, otherwise 0.
std::uint32_t InvertFixFormulaAny(TLoggerChannel& channel, std::int64_t value, bool useMax) {
  if (channel.FixFormula.FixMulti >= 0) return InvertFixFormula(channel, value);
  const std::int64_t maxDigits = ChannelMaxDigits(channel);
  const std::uint32_t none = useMax ? static_cast<std::uint32_t>(maxDigits) : 0;
  const std::int64_t k = FixFactor16(channel);
  if (!SignedDigits(channel) && (value < 0 || value > 0xFFFF)) return none;
  // ApplyFixFormula16(i) = bits 16..31 of i·k, plus the offset, in 16 bits:
  // look for the first i whose i·k mod 2^32 falls into the window of the
  // wanted upper half.
  const std::uint64_t wanted =
      (static_cast<std::uint64_t>(value) - static_cast<std::uint64_t>(std::int64_t{channel.FixFormula.FixOffset})) & 0xFFFF;
  const std::uint64_t lo = wanted << 16;
  // With factor -1, offset 100 and value 95 the wanted upper half is 0xFFFB, and the first i whose
  // product falls there is 5, matching 100 - 5.
  const std::int64_t i =
      FirstMultipleInRange(static_cast<std::uint64_t>(k) & 0xFFFFFFFFu, std::uint64_t{1} << 32, lo, lo + 0xFFFF);
  if (i < 0 || i > maxDigits) return none;
  return static_cast<std::uint32_t>(i) & 0xFFFF;
}

bool FixFormulaOverflows(const TLoggerChannel& channel) {
  const TFixFormula& f = channel.FixFormula;
  const bool isSigned = SignedDigits(channel);
  // The neutral formula counts as fitting at any resolution, even above 16 bits, where the range
  // test below would reject it.
  if (f.FixMulti == 1 && f.FixDivi == 1 && f.FixOffset == (isSigned ? -0x8000 : 0)) return false;
  // The formula is monotone in the digits, so its extremes lie at 0 and at
  // the largest digits.
  const std::int64_t a = ApplyFixFormula(channel, 0);
  const std::int64_t b = ApplyFixFormula(channel, MaxDigits32(channel));
  const std::int64_t lo = std::min(a, b), hi = std::max(a, b);
  if (isSigned) return hi > 0x7FFF || lo < -0x8000;
  // Unsigned 12-bit digits reach 4095: a factor of 16 gives 65520 and fits, a factor of 17 gives
  // 69615 and does not.
  return hi > 0xFFFF || lo < 0;
}

void ResetFixFormula(TLoggerChannel& channel) {
  TFixFormula& f = channel.FixFormula;
  // For signed data the offset moves 0..65535 to -32768..32767. The Temp fields are reset as well,
  // since CalcFixpointFormula uses them to get back to the raw digits.
  const std::int32_t offset = (channel.Calc.GotDataType && (channel.Calc.DataType & 1)) ? -0x8000 : 0;
  f.FixMulti = f.TempFixMulti = 1;
  f.FixDivi = f.TempFixDivi = 1;
  f.FixOffset = f.TempFixOffset = offset;
}

// Lays a line through two points. The old Temp formula is undone on d1 and d2 to get raw digits r1
// and r2, and the calibration is inverted on p1 and p2 to get the wanted digits t1 and t2. With a
// neutral Temp formula, M1 = 1 and M2 = 0, the digits 100 and 1100 for the values 1000 and 3000
// give slope 2 and offset 3000 - 2·1100 = 800. Only a result without an error replaces the Temp
// formula.
bool CalcFixpointFormula(TLoggerChannel& channel, double p1, double p2, std::int64_t d1, std::int64_t d2,
                         TFixpointResult& result) {
  result = TFixpointResult{};
  TFixFormula& f = channel.FixFormula;
  TCalibration& cal = channel.Calc.Calibration;
  const auto fail = [&result]() {
    result.ErrorCode = 3;
    return false;
  };
  // Scales the curve to D2 = 1, because the inversion below uses M1 and M2 alone. This changes the
  // record even if the calculation fails later.
  if (cal.D2 != 1 && cal.D1 == 0) {
    if (cal.D2 == 0) return fail();
    cal.M1 = cal.M1 / cal.D2;
    cal.M2 = cal.M2 / cal.D2;
    cal.D2 = 1;
  }
  std::int64_t r1 = 0, r2 = 0;
  if (f.TempFixMulti != 0) {
    r1 = static_cast<std::int64_t>((static_cast<__int128>(d1) - f.TempFixOffset) * f.TempFixDivi / f.TempFixMulti);
    r2 = static_cast<std::int64_t>((static_cast<__int128>(d2) - f.TempFixOffset) * f.TempFixDivi / f.TempFixMulti);
  }
  std::int64_t t1 = 0, t2 = 0;
  if (std::fabs(cal.M1) > 1e-10) {
    const double x1 = (p1 - cal.M2) / cal.M1, x2 = (p2 - cal.M2) / cal.M1;
    if (!RoundsToInt64(x1) || !RoundsToInt64(x2)) return fail();
    t1 = static_cast<std::int64_t>(std::nearbyint(x1));
    t2 = static_cast<std::int64_t>(std::nearbyint(x2));
  }
  // Two points with the same raw digits define no line; slope 0 avoids the division and ends as
  // ErrorCode 2 below.
  const double s = r1 == r2 ? 0.0 : static_cast<double>(t1 - t2) / static_cast<double>(r1 - r2);
  const double oReal = static_cast<double>(t2) - s * static_cast<double>(r2);
  if (!RoundsToInt64(oReal)) return fail();
  const std::int64_t o = static_cast<std::int64_t>(std::nearbyint(oReal));

  std::int64_t multi = 0, divi = 0;
  const double as = std::fabs(s);
  if (as < 1e-6) {
    multi = 0;
    divi = 1;
  } else {
    const double v = as <= 1 ? as : 1 / as;
    const double inverse = 1 / v;
    const std::int64_t b = inverse > 2147483647.0 ? 2147483647 : static_cast<std::int64_t>(inverse);
    const std::int64_t upper = as <= 1 ? 0xFFFF : 0x7FFF;
    double best = 1.0;
    // Both stay 0 if the slope is too steep or too flat for the denominators allowed; the zero
    // divisor then leads to ErrorCode 1.
    std::int64_t num = 0, den = 0;
    // Descending, taking ties: on equal error the smaller denominator wins.
    for (std::int64_t g = upper; g >= b && g >= 1; --g) {
      const double n = std::nearbyint(v * static_cast<double>(g));
      const double error = std::fabs(v - n / static_cast<double>(g)) / v;
      if (error <= best) {
        best = error;
        num = static_cast<std::int64_t>(n);
        den = g;
      }
    }
    if (as <= 1) {
      multi = num;
      divi = den;
    } else {
      multi = den;
      divi = num;
    }
    if (s < 0) multi = -multi;
  }

  const std::int32_t res = channel.Status.Resolution;
  const double full = std::ldexp(1.0, std::clamp(res, 0, 64));
  result.FixFrom = t1;
  result.FixTo = t2;
  result.RangeFrom = o;
  if (divi != 0) {
    // The image of the largest digits; together with the offset, the image of 0, it bounds what
    // the formula can deliver.
    const double top = (full - 1) * static_cast<double>(multi) / static_cast<double>(divi);
    if (!RoundsToInt64(top)) return fail();
    result.RangeTo = static_cast<std::int64_t>(std::nearbyint(top)) + o;
  }
  result.Multi = static_cast<std::int32_t>(std::clamp<std::int64_t>(multi, INT32_MIN, INT32_MAX));
  result.Divi = static_cast<std::int32_t>(std::clamp<std::int64_t>(divi, INT32_MIN, INT32_MAX));
  result.Offset = static_cast<std::int32_t>(std::clamp<std::int64_t>(o, INT32_MIN, INT32_MAX));

  std::int64_t lo, hi;
  if (SignedDigits(channel)) {
    lo = res <= 16 ? -0x8000 : -0x7FFFFFFF;
    hi = res <= 16 ? 0x7FFF : 0x7FFFFFFF;
  } else {
    lo = 0;
    hi = res <= 16 ? 0xFFFF : 0xFFFFFFFFll;
  }
  const auto outside = [lo, hi](std::int64_t x) { return x < lo || x > hi; };
  // Both points and both ends of the range must fit the channel's 16- or 32-bit number range,
  // signed or unsigned.
  if (outside(t1) || outside(t2) || outside(result.RangeFrom) || outside(result.RangeTo)) result.ErrorCode = 1;
  if (multi < -0x8000 || multi > 0x7FFF || o < -0x8000 || o > 0x7FFF || divi < 0 || divi > 0xFFFF || divi == 0 ||
      multi == 0)
    result.ErrorCode = 1;
  // Rejects a formula that squeezes the full digit range into fewer than 64 steps, and overrides
  // ErrorCode 1. At 12 bits a factor of 1/64 still passes with exactly 64, while 1/65 gives about
  // 63.
  if (divi != 0 && std::fabs(full * static_cast<double>(multi) / static_cast<double>(divi)) < 64) result.ErrorCode = 2;
  if (result.ErrorCode != 0) return false;
  f.TempFixOffset = result.Offset;
  f.TempFixMulti = result.Multi;
  f.TempFixDivi = result.Divi;
  return true;
}

std::int64_t ChannelMaxDigits(const TLoggerChannel& channel) {
  const std::int32_t res = channel.Status.Resolution;
  if (res <= 0) return 0;
  // From 63 bits on, the shift would reach the sign bit, so the largest int64 stands in.
  if (res >= 63) return std::numeric_limits<std::int64_t>::max();
  return (std::int64_t{1} << res) - 1;
}

// Extends from the top of the 8-, 16- or 32-bit storage width and not from the resolution: at 12
// bits 0xFFFF gives -1, but 0x0FFF stays 4095. TChannelFilter, by contrast, extends from the
// resolution's own top bit.
std::int64_t SignExtendDigits(const TLoggerChannel& channel, std::uint32_t digits) {
  if (!SignedDigits(channel)) return digits;
  const std::int32_t res = channel.Status.Resolution;
  if (res >= 1 && res <= 8) return static_cast<std::int8_t>(digits);
  if (res >= 9 && res <= 16) return static_cast<std::int16_t>(digits);
  if (res >= 17 && res <= 32) return static_cast<std::int32_t>(digits);
  return digits;
}

float AnalogInputRange(const TLoggerChannel& channel) {
  const std::int32_t p1 = channel.Params.P1;
  // Both bits must be set for 20; 0x20 alone falls through to 5.
  if ((p1 & 0x30) == 0x30) return 20.0f;
  if (p1 & 0x10) return 10.0f;
  return 5.0f;
}

bool IsEditableChannel(const TLoggerChannel& channel) { return channel.Status.Mode > 63 || channel.Status.SubTyp < 64; }

bool TempCorrectionIsUnset(const TLoggerChannel& channel) {
  const TTempCorrection& t = channel.TempCorrection;
  return t.GotTempCorrection && t.M1 == 0 && t.O1 == 0xFFFF && t.M2 == 0 && t.O2 == 0;
}

bool AccCompensationIsUnitAxis(const TLoggerChannel& channel) {
  const TAccCompensation& a = channel.AccCompensation;
  if (!a.GotAccCompensation) return false;
  const int units = (a.CompX == 0xFFFF) + (a.CompY == 0xFFFF) + (a.CompZ == 0xFFFF);
  const int zeros = (a.CompX == 0) + (a.CompY == 0) + (a.CompZ == 0);
  // True for exactly one axis at 0xFFFF and the other two at 0, such as (0, 0xFFFF, 0).
  return units == 1 && zeros == 2;
}

// Pairs the n-th channel of a type in one list with the n-th of that type in the other, for each
// of the twelve lowest type bits. Surplus channels, pairs without compensation data on both sides
// and pairs with a plain unit axis are passed over.
bool AccCompensationChanged(const T_Channels& a, const T_Channels& b) {
  for (int bit = 0; bit < 12; ++bit) {
    TChannelArray ka, kb;
    CollectChannelsByTyp(a, 1 << bit, ka);
    CollectChannelsByTyp(b, 1 << bit, kb);
    for (std::size_t i = 0; i < std::min(ka.size(), kb.size()); ++i) {
      const TLoggerChannel& x = ka[i]->Data;
      const TLoggerChannel& y = kb[i]->Data;
      if (!x.AccCompensation.GotAccCompensation || !y.AccCompensation.GotAccCompensation) continue;
      if (AccCompensationIsUnitAxis(x) || AccCompensationIsUnitAxis(y)) continue;
      if (x.AccCompensation.CompX != y.AccCompensation.CompX || x.AccCompensation.CompY != y.AccCompensation.CompY ||
          x.AccCompensation.CompZ != y.AccCompensation.CompZ)
        return true;
    }
  }
  return false;
}

// Appends in list order without clearing the array, so a caller that wants only these channels
// must pass an empty one.
void CollectChannelsByTyp(const T_Channels& channels, std::int32_t mask, TChannelArray& array) {
  for (int i = 0; i < channels.Count(); ++i)
    if (channels.GetObject(i)->Data.Status.Typ & mask) array.push_back(channels.GetObject(i));
}

int SortChannelsWideFirst(TChannelArray& array, bool canBitLength) {
  const auto wide = [canBitLength](const T_Channel* c) {
    const TLoggerChannel& d = c->Data;
    if (d.Status.Resolution <= 16) return false;
    // For CAN channels bits 8 to 14 of P2 decide instead: 0x1800 there means 24 and counts as
    // wide, 0x1000 means 16 and does not.
    if (canBitLength && (d.Status.Typ & (ChTypCanIn | ChTypCanOut))) return ((d.Params.P2 >> 8) & 0x7F) > 16;
    return true;
  };
  // The stable partition keeps the order within both groups; the result is the number of wide
  // channels and thus the index of the first narrow one.
  const auto middle = std::stable_partition(array.begin(), array.end(), wide);
  return static_cast<int>(middle - array.begin());
}

namespace {
TFrmtRec MaskFormat(TFrmtRec f) {
  // Pre is the whole width including the point, so it must exceed Post by at least 2 to leave one
  // digit in front. Pre 3 with Post 2 is widened to 4 and gives "#.##".
  if (f.Post != 0 && f.Pre - 2 < f.Post) f.Pre = static_cast<std::uint8_t>(std::min(f.Post + 2, 255));
  return f;
}
std::size_t IntegerDigits(TFrmtRec f) { return f.Pre > f.Post + 1 ? static_cast<std::size_t>(f.Pre - f.Post - 1) : 0; }
}  // namespace

std::string FormatToHashMask(TFrmtRec format) {
  const TFrmtRec f = MaskFormat(format);
  if (f.Post == 0) return std::string(f.Pre, '#');
  return std::string(IntegerDigits(f), '#') + "." + std::string(f.Post, '#');
}

std::string FormatToZeroMask(TFrmtRec format) {
  const TFrmtRec f = MaskFormat(format);
  if (f.Post == 0) return PadLeftChar("0", f.Pre, '#');
  return PadLeftChar("0", IntegerDigits(f), '#') + "." + std::string(f.Post, '0');
}

// Only ever widens Pre until len digits fit before the point: Pre 5, Post 2 and len 4 lead to Pre
// 7. Post stays as it is.
void EnsureFormatDigits(TFrmtRec& format, int len) {
  if (format.Post != 0 && format.Pre - format.Post - 1 < len)
    format.Pre = static_cast<std::uint8_t>(std::clamp(len + format.Post + 1, 0, 255));
  else if (format.Post == 0 && format.Pre < len)
    format.Pre = static_cast<std::uint8_t>(std::clamp(len, 0, 255));
}

// Numbers the channels in base 36, with 1296 (36·36) numbers per device; the first character
// starts at A. Address 3 and channel 40 give 40 + 2·1296 = 2632 and so ".C14". Addresses whose low
// four bits are 0 or 1 share the letter A.
std::string ChannelFileExtension(std::int32_t address, std::int32_t channelNr) {
  const std::int64_t x = std::max<std::int64_t>((address & 0xF) - 1, 0);
  const std::int64_t c = static_cast<std::int64_t>(channelNr) + 1296 * x;
  const auto digit = [](std::int64_t d) -> char {
    if (d >= 0 && d <= 9) return static_cast<char>('0' + d);
    if (d >= 10 && d <= 35) return static_cast<char>('A' + d - 10);
    return '0';
  };
  std::string ext = ".";
  ext += digit(c / 1296 + 10);
  ext += digit((c % 1296) / 36);
  ext += digit(c % 36);
  return ext;
}
