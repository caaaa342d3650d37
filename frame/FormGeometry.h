#pragma once
// The rules behind the stored window geometry of the long-lived windows:
// the registry key per program, layout template and form, the relative
// coordinates that keep a window's proportional place when the work area
// changes, and the visibility check over the monitors.
#include <string>
#include <vector>

// The layout template records; the first one's name is the current
// template (empty: none).
struct TGeometry {
  std::string geoName;
  std::string geoOrigTemplate;
};
extern TGeometry Geometries[3];

constexpr int kCurrentFormVersion = 2;
constexpr long long kReferenceWidth = 819200;
constexpr long long kReferenceHeight = 460800;

// "Software\Zorq Brevik\Programm\" + program + "\_NoTemplate" or
// "\_T_" + template, + "\" + form name.
std::string UniFormKey(const std::string& program, const std::string& templateName, bool ignoreTemplate,
                       const std::string& formName);

// Relative from absolute and back, rounded (halves to even); a reference
// size of 0 gives 0.
int ToRelative(int value, int origin, int size, long long reference);
int FromRelative(int relative, int origin, int size, long long reference);

struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Horizontally visible: left ≤ some monitor's right − 4 and right ≥ its
// left + 24; vertically: top between its top − 4 and bottom − 4.
bool HorizontallyVisible(const TRect& window, const std::vector<TRect>& monitors);
bool VerticallyVisible(const TRect& window, const std::vector<TRect>& monitors);
