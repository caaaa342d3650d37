// Where the logger frame's group boxes stand: centred in the page, stacked
// 10 pixels apart; the General page's panel centred together with the
// wrap-around box 10 pixels beside it; the Version page's hardware and
// firmware boxes side by side with the other boxes under the hardware box.
// Every expected rectangle is worked out by hand from the sizes given.
#include "editors/logger/LoggerFrameLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace LoggerFrameLayoutTestFile {

TBoxPlace At(int left, int top, int width, int height) { return TBoxPlace{left, top, width, height, true}; }
const TBoxPlace Hidden{};

TEST(LoggerFrameLayout, CentredLeftHalvesTheRestAndNeverGoesLeftOfTheEdge) {
  const struct Row {
    int outer, inner, left;
  } rows[] = {{600, 300, 150}, {601, 300, 150}, {602, 300, 151}, {300, 300, 0}, {250, 300, 0}, {0, 10, 0}};
  for (const Row& r : rows) EXPECT_EQ(CentredLeft(r.outer, r.inner), r.left) << r.outer << " " << r.inner;
}

TEST(LoggerFrameLayout, StackedBoxesAreCentredTenPixelsApart) {
  const TBoxSize a{300, 100}, b{200, 50}, c{400, 80};
  TBoxSize bHidden = b;
  bHidden.Visible = false;
  const struct Row {
    const char* what;
    int width;
    std::vector<TBoxSize> boxes;
    std::vector<TBoxPlace> places;
    int extentWidth, extentHeight;
  } rows[] = {
      {"three boxes", 600, {a, b, c}, {At(150, 10, 300, 100), At(200, 120, 200, 50), At(100, 180, 400, 80)}, 400, 270},
      {"the middle one hidden takes no room", 600, {a, bHidden, c},
       {At(150, 10, 300, 100), Hidden, At(100, 120, 400, 80)}, 400, 210},
      {"an odd rest is rounded down", 601, {a}, {At(150, 10, 300, 100)}, 300, 120},
      {"wider page", 1000, {a, b}, {At(350, 10, 300, 100), At(400, 120, 200, 50)}, 300, 180},
      {"a page narrower than a box", 250, {a, b}, {At(0, 10, 300, 100), At(25, 120, 200, 50)}, 300, 180},
      {"nothing shown", 600, {bHidden}, {Hidden}, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const TPagePlaces p = StackedPage(r.width, r.boxes);
    EXPECT_EQ(p.Boxes, r.places);
    EXPECT_EQ(p.Width, r.extentWidth);
    EXPECT_EQ(p.Height, r.extentHeight);
  }
}

TEST(LoggerFrameLayout, TheGeneralPanelAndTheWrapAroundBoxAreCentredTogether) {
  // Name row 500 x 30, memory 400 x 150, starting conditions 350 x 120,
  // replay 300 x 60, wrap-around 250 x 130.
  auto boxes = [](bool start, bool replay, bool wrap, int wrapHeight = 130) {
    return std::array<TBoxSize, kGeneralBoxCount>{TBoxSize{500, 30}, TBoxSize{400, 150}, TBoxSize{350, 120, start},
                                                  TBoxSize{300, 60, replay}, TBoxSize{250, wrapHeight, wrap}};
  };
  const struct Row {
    const char* what;
    int width;
    std::array<TBoxSize, kGeneralBoxCount> boxes;
    std::vector<TBoxPlace> places;  // name, memory, start, replay, wrap
    int extentWidth, extentHeight;
  } rows[] = {
      // Panel 500 wide at (900 - 500) / 2 = 200; each box centred in it.
      {"panel alone", 900, boxes(true, true, false),
       {At(200, 10, 500, 30), At(250, 50, 400, 150), At(275, 210, 350, 120), At(300, 340, 300, 60), Hidden}, 500, 410},
      // 500 + 10 + 250 = 760 at (900 - 760) / 2 = 70; the box at 70 + 510.
      {"panel and wrap-around box", 900, boxes(true, true, true),
       {At(70, 10, 500, 30), At(120, 50, 400, 150), At(145, 210, 350, 120), At(170, 340, 300, 60),
        At(580, 50, 250, 130)},
       760, 410},
      // (1301 - 760) / 2 = 270.
      {"a wider page", 1301, boxes(true, true, true),
       {At(270, 10, 500, 30), At(320, 50, 400, 150), At(345, 210, 350, 120), At(370, 340, 300, 60),
        At(780, 50, 250, 130)},
       760, 410},
      // No starting conditions, no replay: the memory box ends at 200.
      {"only name and memory beside the box", 900, boxes(false, false, true),
       {At(70, 10, 500, 30), At(120, 50, 400, 150), Hidden, Hidden, At(580, 50, 250, 130)}, 760, 210},
      // The wrap-around box ends lower (50 + 500) than the panel.
      {"a tall wrap-around box sets the height", 900, boxes(false, false, true, 500),
       {At(70, 10, 500, 30), At(120, 50, 400, 150), Hidden, Hidden, At(580, 50, 250, 500)}, 760, 560},
      // Replay shown, starting conditions hidden: replay right under memory.
      {"no starting conditions", 900, boxes(false, true, false),
       {At(200, 10, 500, 30), At(250, 50, 400, 150), Hidden, At(300, 210, 300, 60), Hidden}, 500, 280},
      {"a page narrower than the pair", 600, boxes(true, true, true),
       {At(0, 10, 500, 30), At(50, 50, 400, 150), At(75, 210, 350, 120), At(100, 340, 300, 60), At(510, 50, 250, 130)},
       760, 410},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const TPagePlaces p = GeneralPage(r.width, r.boxes);
    EXPECT_EQ(p.Boxes, r.places);
    EXPECT_EQ(p.Width, r.extentWidth);
    EXPECT_EQ(p.Height, r.extentHeight);
  }
}

TEST(LoggerFrameLayout, VersionBoxesSideBySideWithTheRestUnderTheHardwareBox) {
  // Hardware 250 x 120, firmware 300 x 260, boot 250 x 60, module list
  // 250 x 100, info line 400 x 50 (or as wide as given).
  auto boxes = [](bool boot, bool list, bool info, int infoWidth = 400) {
    return std::array<TBoxSize, kVersionBoxCount>{TBoxSize{250, 120}, TBoxSize{300, 260}, TBoxSize{250, 60, boot},
                                                  TBoxSize{250, 100, list}, TBoxSize{infoWidth, 50, info}};
  };
  const struct Row {
    const char* what;
    int width;
    std::array<TBoxSize, kVersionBoxCount> boxes;
    std::vector<TBoxPlace> places;  // hardware, firmware, boot, list, info
    int extentWidth, extentHeight;
  } rows[] = {
      // 250 + 10 + 300 = 560 at (800 - 560) / 2 = 120; firmware at 380.
      // Boot 10 below the hardware box (140), the list 10 below boot (210),
      // the info line 5 below the list (315).
      {"every box", 800, boxes(true, true, true),
       {At(120, 10, 250, 120), At(380, 10, 300, 260), At(120, 140, 250, 60), At(120, 210, 250, 100),
        At(120, 315, 400, 50)},
       560, 375},
      {"the info line in the list's place", 800, boxes(true, false, true),
       {At(120, 10, 250, 120), At(380, 10, 300, 260), At(120, 140, 250, 60), Hidden, At(120, 210, 400, 50)}, 560,
       280},
      {"no boot box", 800, boxes(false, true, true),
       {At(120, 10, 250, 120), At(380, 10, 300, 260), Hidden, At(120, 140, 250, 100), At(120, 245, 400, 50)}, 560,
       305},
      {"no info line", 1000, boxes(true, true, false),
       {At(220, 10, 250, 120), At(480, 10, 300, 260), At(220, 140, 250, 60), At(220, 210, 250, 100), Hidden}, 560,
       320},
      {"an info line wider than the pair", 800, boxes(true, false, true, 700),
       {At(120, 10, 250, 120), At(380, 10, 300, 260), At(120, 140, 250, 60), Hidden, At(120, 210, 700, 50)}, 700,
       280},
      {"a page narrower than the pair", 500, boxes(true, true, true),
       {At(0, 10, 250, 120), At(260, 10, 300, 260), At(0, 140, 250, 60), At(0, 210, 250, 100), At(0, 315, 400, 50)},
       560, 375},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const TPagePlaces p = VersionPage(r.width, r.boxes);
    EXPECT_EQ(p.Boxes, r.places);
    EXPECT_EQ(p.Width, r.extentWidth);
    EXPECT_EQ(p.Height, r.extentHeight);
  }
}

}  // namespace LoggerFrameLayoutTestFile
