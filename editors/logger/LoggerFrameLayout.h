#pragma once
// Where the group boxes of the logger setting frame's pages stand: every
// box keeps its designed size and is centred horizontally in the page; the
// boxes of a page are stacked with 10-pixel gaps. The General page centres
// its panel (name row, memory, starting conditions, replay) together with
// the wrap-around box beside it; the Version page puts the hardware and
// firmware boxes side by side with the boot, module-list and info-line
// boxes under the hardware box. Recomputed on every resize and whenever a
// box is shown or hidden; no widgets here.
#include <array>
#include <vector>

// A box's designed size and whether it is shown (a hidden box takes no room).
struct TBoxSize {
  int Width = 0, Height = 0;
  bool Visible = true;
};

struct TBoxPlace {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Visible = false;
  bool operator==(const TBoxPlace&) const = default;
};

// The places in the order of the boxes given, and the least page size that
// shows every box whole (the page scrolls below it).
struct TPagePlaces {
  std::vector<TBoxPlace> Boxes;
  int Width = 0, Height = 0;
};

constexpr int kBoxGap = 10;       // between boxes and above the first one
constexpr int kInfoLineGap = 5;   // between the module list and the info line

// Left edge of something Inner wide centred in Outer; never left of 0, so a
// page narrower than a box shows the box's left part and scrolls.
int CentredLeft(int Outer, int Inner);

// The boxes in order from the top, each centred in the page.
TPagePlaces StackedPage(int PageWidth, const std::vector<TBoxSize>& Boxes);

enum TGeneralBox { kNameRow, kMemoryBox, kStartCondBox, kReplayBox, kWrapAroundBox, kGeneralBoxCount };
TPagePlaces GeneralPage(int PageWidth, const std::array<TBoxSize, kGeneralBoxCount>& Boxes);

enum TVersionBox { kHardwareBox, kFirmwareBox, kBootBox, kModuleListBox, kInfoLineBox, kVersionBoxCount };
TPagePlaces VersionPage(int PageWidth, const std::array<TBoxSize, kVersionBoxCount>& Boxes);
