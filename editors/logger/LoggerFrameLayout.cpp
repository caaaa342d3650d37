/*
 * Computes box positions for the logger pages from box sizes and the page width alone. Each page
 * function first finds the width of the boxes that stand together, centres that width, then walks
 * down with a running top edge that hidden boxes do not move. Extent finally derives the least
 * page size from the places, so it has to run after the last box is placed.
 */
#include "editors/logger/LoggerFrameLayout.h"

#include <algorithm>

namespace {

TBoxPlace Place(int Left, int Top, const TBoxSize& b) { return TBoxPlace{Left, Top, b.Width, b.Height, true}; }

// The extent of the shown boxes measured from the group's left edge, with
// the gap below the lowest one.
void Extent(TPagePlaces& p, int GroupLeft) {
  int right = GroupLeft, bottom = 0;
  bool any = false;
  for (const TBoxPlace& b : p.Boxes) {
    if (!b.Visible) continue;
    any = true;
    right = std::max(right, b.Left + b.Width);
    bottom = std::max(bottom, b.Top + b.Height);
  }
  p.Width = right - GroupLeft;
  p.Height = any ? bottom + kBoxGap : 0;
}

}  // namespace

int CentredLeft(int Outer, int Inner) { return std::max(0, (Outer - Inner) / 2); }

TPagePlaces StackedPage(int PageWidth, const std::vector<TBoxSize>& Boxes) {
  TPagePlaces p;
  // Sized up front so that a place keeps the index of its box; a hidden box retains the default
  // place with Visible false.
  p.Boxes.resize(Boxes.size());
  int top = kBoxGap, widest = 0;
  for (std::size_t i = 0; i < Boxes.size(); ++i) {
    const TBoxSize& b = Boxes[i];
    if (!b.Visible) continue;
    p.Boxes[i] = Place(CentredLeft(PageWidth, b.Width), top, b);
    top += b.Height + kBoxGap;
    widest = std::max(widest, b.Width);
  }
  Extent(p, 0);
  // Extent measured from 0 and so counted the centring margin. A 300 wide box in a 400 wide page
  // ends at 350, but the page needs only 300.
  p.Width = widest;
  return p;
}

TPagePlaces GeneralPage(int PageWidth, const std::array<TBoxSize, kGeneralBoxCount>& Boxes) {
  TPagePlaces p;
  p.Boxes.resize(kGeneralBoxCount);
  // The panel is as wide as its widest shown box.
  int panel = 0;
  for (int i : {kNameRow, kMemoryBox, kStartCondBox, kReplayBox})
    if (Boxes[i].Visible) panel = std::max(panel, Boxes[i].Width);
  const TBoxSize& wrap = Boxes[kWrapAroundBox];
  const bool pair = wrap.Visible && panel > 0;
  // With a 300 wide panel and a 100 wide wrap-around box this is 410; a 500 wide page then puts
  // the panel at 45 and the box at 355.
  const int together = pair ? panel + kBoxGap + wrap.Width : wrap.Visible ? wrap.Width : panel;
  const int left = CentredLeft(PageWidth, together);
  int top = kBoxGap;
  for (int i : {kNameRow, kMemoryBox, kStartCondBox, kReplayBox}) {
    const TBoxSize& b = Boxes[i];
    if (!b.Visible) continue;
    p.Boxes[i] = Place(left + (panel - b.Width) / 2, top, b);
    top += b.Height + kBoxGap;
  }
  if (wrap.Visible) {
    // Beside the panel, level with the memory box it belongs to.
    const int wrapTop = Boxes[kMemoryBox].Visible ? p.Boxes[kMemoryBox].Top : kBoxGap;
    p.Boxes[kWrapAroundBox] = Place(pair ? left + panel + kBoxGap : left, wrapTop, wrap);
  }
  Extent(p, left);
  return p;
}

TPagePlaces VersionPage(int PageWidth, const std::array<TBoxSize, kVersionBoxCount>& Boxes) {
  TPagePlaces p;
  p.Boxes.resize(kVersionBoxCount);
  const TBoxSize& hw = Boxes[kHardwareBox];
  const TBoxSize& fw = Boxes[kFirmwareBox];
  const int together = hw.Visible && fw.Visible ? hw.Width + kBoxGap + fw.Width
                       : hw.Visible            ? hw.Width
                       : fw.Visible            ? fw.Width
                                               : 0;
  const int left = CentredLeft(PageWidth, together);
  if (hw.Visible) p.Boxes[kHardwareBox] = Place(left, kBoxGap, hw);
  if (fw.Visible) p.Boxes[kFirmwareBox] = Place(hw.Visible ? left + hw.Width + kBoxGap : left, kBoxGap, fw);
  // Under the hardware box, each 10 pixels below the one above; the info
  // line 5 pixels below the module list, or in its place.
  int top = hw.Visible ? kBoxGap + hw.Height + kBoxGap : kBoxGap;
  for (int i : {kBootBox, kModuleListBox, kInfoLineBox}) {
    const TBoxSize& b = Boxes[i];
    if (!b.Visible) continue;
    // The running top already includes the 10 pixel gap below the module list; adding 5 - 10
    // leaves 5.
    if (i == kInfoLineBox && Boxes[kModuleListBox].Visible) top += kInfoLineGap - kBoxGap;
    p.Boxes[i] = Place(left, top, b);
    top += b.Height + kBoxGap;
  }
  Extent(p, left);
  return p;
}
