/*
 * Scales four integer correction words into a linear temperature model and computes the points and
 * axis ranges for its charts. The charts are straight lines, so two end points each are enough.
 * The CCP functions read and write three of the same words as text.
 */
#include "editors/channel/TempCompModel.h"

#include <algorithm>
#include <cmath>

#include "settings/LoggerChannel.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

// The divisors are doubles, so no fraction is lost: M1 = 65536 gives MulM = 1/65536, and O1 =
// 65536 gives OffM = 1.0.
TTempCompModel::TTempCompModel(std::int32_t M1, std::int32_t O1, std::int32_t M2, std::int32_t O2)
    : MulM(M1 / (65536.0 * 65536.0)), OffM(O1 / 65536.0), MulO(M2 / 65536.0), OffO(O2) {}

std::string TTempCompModel::MulMText() const { return FormatPicture("####.########", MulM); }
std::string TTempCompModel::OffMText() const { return FormatPicture("####.########", OffM); }
std::string TTempCompModel::MulOText() const { return FormatPicture("####.########", MulO); }

TTempChartData TTempCompModel::Charts(int Resolution) const {
  TTempChartData c;
  const double m20 = m(-20), m70 = m(70), m30 = m(30);
  // The factors swap for a negative m to keep Min below Max: -2 gives -2.01 to -1.99.
  c.MAxis = m30 <= 0 ? TChartRange{1.005 * m30, 0.995 * m30} : TChartRange{0.995 * m30, 1.005 * m30};
  if (m20 == m70) c.M[1] = {{-20, m20 - 0.01}, {70, m70 + 0.01}};
  c.M[0] = {{-20, m20}, {70, m70}};
  const double o20 = o(-20), o70 = o(70);
  c.OAxis = {0.995 * std::min(o20, o70), 1.005 * std::max(o20, o70)};
  if (o20 == o70) c.O[1] = {{-20, o20 - 0.01}, {70, o70 + 0.01}};
  c.O[0] = {{-20, o20}, {70, o70}};
  const int res = std::clamp(Resolution, 0, 63);
  // A resolution of 12 gives 4095.
  c.MaxDigits = static_cast<double>((std::int64_t{1} << res) - 1);
  // The corrected value is linear in temperature and in digits, so its extremes lie at these four
  // corners.
  double lower = 1e50, upper = -1e50;
  for (double T : {-20.0, 70.0})
    for (double v : {o(T), m(T) * c.MaxDigits + o(T)}) lower = std::min(lower, v), upper = std::max(upper, v);
  if (lower < 0) lower = 0;
  if (upper > c.MaxDigits) upper = c.MaxDigits;
  c.TempAxis = {lower, upper};
  for (std::size_t i = 0; i < ChartTemps.size(); ++i) {
    const double T = ChartTemps[i];
    c.Temp[i] = {{0, o(T)}, {c.MaxDigits, m(T) * c.MaxDigits + o(T)}};
  }
  return c;
}

TCcpFields TCcpFields::Load(const TTempCorrection& t) {
  return {IntToHexText(t.M1, 8), std::to_string(t.O1), IntToHexText(t.O2, 8)};
}

// M2 is left as it was.
void TCcpFields::Store(TTempCorrection& t) const {
  t.M1 = HexTextToInt(Trim(MemAddress));
  t.O1 = TextToInt(Trim(DaqNumber));
  t.O2 = HexTextToInt(Trim(Mask));
}
