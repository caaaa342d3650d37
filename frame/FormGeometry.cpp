/*
 * Computes where a stored window goes, without touching any window itself. Positions are kept as
 * shares of the work area by ToRelative and turned back by FromRelative for the present area. The
 * visibility checks and WorkAreaOfWindow judge a rectangle against the screens, and
 * PlaceWhollyInside corrects it. Everything but the Geometries records is a pure function of its
 * arguments.
 */
#include "frame/FormGeometry.h"

#include <algorithm>
#include <cmath>

TGeometry Geometries[3];

std::string UniFormKey(const std::string& program, const std::string& templateName, bool ignoreTemplate,
                       const std::string& formName) {
  // Ignoring the template and having none lead to the same key part.
  const std::string part = ignoreTemplate || templateName.empty() ? "\\_NoTemplate" : "\\_T_" + templateName;
  return "Software\\Zorq Brevik\\Programm\\" + program + part + "\\" + formName;
}

int ToRelative(int value, int origin, int size, long long reference) {
  if (size == 0) return 0;
  // The product is formed in double, so the large reference can't overflow an int. On a 1920 wide
  // area, 100 becomes 42667 of 819200, and FromRelative gives 100 again.
  return static_cast<int>(std::nearbyint(static_cast<double>(value - origin) * reference / size));
}

int FromRelative(int relative, int origin, int size, long long reference) {
  return static_cast<int>(std::nearbyint(static_cast<double>(relative) * size / reference)) + origin;
}

bool HorizontallyVisible(const TScreenRect& w, const std::vector<TScreenRect>& monitors) {
  for (const auto& m : monitors) {
    // On a monitor from 0 to 1920 the left edge may be at most 1916 and the right edge must be at
    // least 24.
    if (w.Left <= m.Right - 4 && w.Right >= m.Left + 24) return true;
  }
  return false;
}

bool VerticallyVisible(const TScreenRect& w, const std::vector<TScreenRect>& monitors) {
  for (const auto& m : monitors) {
    if (w.Top >= m.Top - 4 && w.Top <= m.Bottom - 4) return true;
  }
  return false;
}

std::size_t WorkAreaOfWindow(const TScreenRect& frame, const std::vector<TScreenRect>& workAreas) {
  std::size_t best = 0;
  long long bestArea = 0;
  for (std::size_t i = 0; i < workAreas.size(); ++i) {
    const TScreenRect& a = workAreas[i];
    const long long w = std::min(frame.Right, a.Right) - std::max(frame.Left, a.Left);
    const long long h = std::min(frame.Bottom, a.Bottom) - std::max(frame.Top, a.Top);
    // Both sides must be positive, as two negative ones would multiply to a positive area. On a
    // tie the earlier screen stays.
    if (w > 0 && h > 0 && w * h > bestArea) {
      bestArea = w * h;
      best = i;
    }
  }
  return best;
}

TScreenRect PlaceWhollyInside(const TScreenRect& client, const TFrameMargins& frame, const TScreenRect& workArea, int minWidth,
                        int minHeight) {
  const int spareW = frame.Left + frame.Right;
  const int spareH = frame.Top + frame.Bottom;
  int width = client.Right - client.Left;
  int height = client.Bottom - client.Top;
  const int roomW = workArea.Right - workArea.Left - spareW;
  const int roomH = workArea.Bottom - workArea.Top - spareH;
  // With room for 792, a width of 1000 shrinks to 792 if the minimum is 600, but only to 900 if
  // the minimum is 900. The inner min keeps a window already below its minimum from growing.
  if (width > roomW) width = std::max(roomW, std::min(minWidth, width));
  if (height > roomH) height = std::max(roomH, std::min(minHeight, height));
  // From here on left and top mean the outer corner of the frame; the return adds the margins
  // again.
  int left = client.Left - frame.Left;
  int top = client.Top - frame.Top;
  if (left + width + spareW > workArea.Right) left = workArea.Right - width - spareW;
  if (top + height + spareH > workArea.Bottom) top = workArea.Bottom - height - spareH;
  if (left < workArea.Left) left = workArea.Left;
  if (top < workArea.Top) top = workArea.Top;
  return {left + frame.Left, top + frame.Top, left + frame.Left + width, top + frame.Top + height};
}
