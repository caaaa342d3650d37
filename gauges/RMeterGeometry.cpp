/*
 * Converts per-mille scale positions into angles, pies and marks for a round meter, and decides on
 * blinking and value text. The functions keep no state, so results depend on the arguments alone.
 */
#include "gauges/RMeterGeometry.h"

#include <algorithm>

#include "gauges/GaugeMath.h"
#include "settings/TextHelpers.h"

double RMeterPointerAngle(int startAngle, int rotAngle, int ppt) {
  // Positions outside 0 to 1000 are not held back: 225 + 270 / 1000 * 1100 gives 522 degrees.
  return startAngle + static_cast<double>(rotAngle) / 1000.0 * ppt;
}

std::vector<TSectorPie> RMeterSectorPies(const TSectorSettings& s, int startAngle, int rotAngle) {
  struct Sector {
    int from, to;
    TColor color;
  };
  const Sector sectors[] = {{s.Sector1From(), s.Sector1To(), s.Sector1Color()},
                            {s.Sector2From(), s.Sector2To(), s.Sector2Color()},
                            {s.Sector3From(), s.Sector3To(), s.Sector3Color()}};
  std::vector<TSectorPie> pies;
  for (int i = 0; i < 3; ++i) {
    const Sector& x = sectors[i];
    // Subtracting in 64 bits keeps extreme bounds from overflowing int.
    const long long span = static_cast<long long>(x.to) - x.from;
    if (!(span > 4 && x.to > 0 && x.from < 1000)) continue;
    const int to = std::min(1000, x.to);
    TSectorPie p;
    // Numbered by position in the table, so skipping a sector does not renumber the later ones.
    p.Sector = i + 1;
    p.Color = x.color;
    if (x.from < 0) {
      p.AlphaFrom = startAngle;
      p.Alpha = RoundOr(static_cast<double>(to) * rotAngle / 1000.0, 0);
    } else {
      p.AlphaFrom = startAngle + RoundOr(static_cast<double>(x.from) * rotAngle / 1000.0, 0);
      // With 270 degrees of rotation, a sector from 334 to 666 starts 90 degrees into the scale
      // and spans 90, both rounded to whole degrees.
      p.Alpha = RoundOr((static_cast<double>(to) - x.from) * rotAngle / 1000.0, 0);
    }
    pies.push_back(p);
  }
  return pies;
}

std::vector<TPoint> RMeterMarkTriangle(int px, int sl1, bool maxMark) {
  const int a = RoundOr(sl1 * 0.6, 0);
  return {{px, sl1 + a}, {px, 1}, {maxMark ? px + a : px - a, 1}};
}

bool RMeterFlashing(TRMeterOptions options, int ppt, bool lowerLimit, bool upperLimit) {
  return ((options & TRMeterOption::opOverflow) && (ppt > 1000 || ppt < 0)) ||
         ((options & TRMeterOption::opLimit) && (lowerLimit || upperLimit));
}

std::string RMeterValueText(const std::string& valueFormat, double value) {
  std::string mask = valueFormat;
  std::replace(mask.begin(), mask.end(), '0', '#');
  std::string text = FormatPicture(mask, value);
  const auto first = text.find_first_not_of(' ');
  // A blank result has no first character to trim from, so it becomes an empty string.
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}
