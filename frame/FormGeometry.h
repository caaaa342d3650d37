#pragma once
// The rules behind the stored window geometry of the long-lived windows:
// the registry key per program, layout template and form, the relative
// coordinates that keep a window's proportional place when the work area
// changes, the visibility check over the monitors, and the placement that
// keeps a window wholly on its screen, frame and title bar included.
#include <cstddef>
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

struct TScreenRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Horizontally visible: left ≤ some monitor's right − 4 and right ≥ its
// left + 24; vertically: top between its top − 4 and bottom − 4.
bool HorizontallyVisible(const TScreenRect& window, const std::vector<TScreenRect>& monitors);
bool VerticallyVisible(const TScreenRect& window, const std::vector<TScreenRect>& monitors);

// What the window system puts around a window's client area: the title bar
// (mostly at the top) and the border.
struct TFrameMargins {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};
// A usual desktop frame, taken until a window of the program has been
// framed and shows the real one.
constexpr TFrameMargins kFrameGuess{4, 30, 4, 4};

// Of the screens' work areas (the primary screen's first), the one the
// window's frame overlaps most; the first when it overlaps none.
std::size_t WorkAreaOfWindow(const TScreenRect& frame, const std::vector<TScreenRect>& workAreas);

// The client area of a window placed wholly inside the work area, its frame
// included: a window larger than the area is made smaller, down to its
// minimum size; then it is moved in from the right and the bottom, then
// from the left and the top, so that a window that is larger even so keeps
// its title bar and its left edge on the screen.
TScreenRect PlaceWhollyInside(const TScreenRect& client, const TFrameMargins& frame, const TScreenRect& workArea, int minWidth,
                        int minHeight);
