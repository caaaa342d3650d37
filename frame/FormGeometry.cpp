#include "frame/FormGeometry.h"

#include <cmath>

TGeometry Geometries[3];

std::string UniFormKey(const std::string& program, const std::string& templateName, bool ignoreTemplate,
                       const std::string& formName) {
  const std::string part = ignoreTemplate || templateName.empty() ? "\\_NoTemplate" : "\\_T_" + templateName;
  return "Software\\Zorq Brevik\\Programm\\" + program + part + "\\" + formName;
}

int ToRelative(int value, int origin, int size, long long reference) {
  if (size == 0) return 0;
  return static_cast<int>(std::nearbyint(static_cast<double>(value - origin) * reference / size));
}

int FromRelative(int relative, int origin, int size, long long reference) {
  return static_cast<int>(std::nearbyint(static_cast<double>(relative) * size / reference)) + origin;
}

bool HorizontallyVisible(const TRect& w, const std::vector<TRect>& monitors) {
  for (const auto& m : monitors) {
    if (w.Left <= m.Right - 4 && w.Right >= m.Left + 24) return true;
  }
  return false;
}

bool VerticallyVisible(const TRect& w, const std::vector<TRect>& monitors) {
  for (const auto& m : monitors) {
    if (w.Top >= m.Top - 4 && w.Top <= m.Bottom - 4) return true;
  }
  return false;
}
