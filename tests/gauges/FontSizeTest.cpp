// The font-size controller: fonts found at any depth, scaled with the control.
#include <gtest/gtest.h>

#include <memory>

#include "gauges/FontSizeController.h"

namespace FontSizeTestFile {


// Checks that the controller collects a control's fonts at every depth and resizes them with the
// control. Control, Middle and Inner form a chain in which each adds its own font and Descend
// leads to the next. The controller takes the control's size and the font sizes as its base when
// it is built, so tests set the starting sizes before that, change w and h afterwards and then
// call ResizeFonts.
struct Inner : TFontSource {
  TGaugeFont font{"Arial", 7};
  void ListFonts(TFontRegistry& r) override { r.Add("InnerFont", font); }
};

struct Middle : TFontSource {
  TGaugeFont font{"Arial", 9};
  Inner inner;
  void ListFonts(TFontRegistry& r) override {
    r.Add("MiddleFont", font);
    r.Descend(inner);
  }
};

struct Control : TFontSizeTarget {
  int w = 100, h = 50;
  TGaugeFont own{"Arial", 10};
  Middle settings;
  // Declared last and so destroyed first, while the fonts its entries point to still exist.
  std::unique_ptr<TFontSizeController> controller;
  void ListFonts(TFontRegistry& r) override {
    r.Add("Font", own);
    r.Descend(settings);
    if (controller) r.Descend(*controller);  // never searched
  }
  int ControlWidth() const override { return w; }
  int ControlHeight() const override { return h; }
};

TEST(FontSizeController, FindsNestedFontsButNotItself) {
  Control c;
  // The member is still null during this search; only the second controller below meets an
  // existing one through Descend.
  c.controller = std::make_unique<TFontSizeController>(&c);
  ASSERT_EQ(c.controller->FontList.size(), 3u);
  EXPECT_EQ(c.controller->FontList[0]->Font, &c.own);
  EXPECT_EQ(c.controller->FontList[1]->Font, &c.settings.font);
  EXPECT_EQ(c.controller->FontList[2]->Font, &c.settings.inner.font);
  EXPECT_EQ(c.controller->FontList[2]->FontPropertyName, "InnerFont");
  // A second controller over the same control finds the same three.
  TFontSizeController again(&c);
  EXPECT_EQ(again.FontList.size(), 3u);
  TFontSizeController empty(nullptr);
  EXPECT_TRUE(empty.FontList.empty());
  EXPECT_EQ(empty.AddFont(nullptr), -1);
}

TEST(FontSizeController, ScalesByTheSmallerFactor) {
  struct Row {
    int w, h;
    // Zero means no limit.
    int minSize, maxSize;
    int expected;
  };
  const Row rows[] = {
      {200, 200, 0, 0, 20},  // factors 2 and 4: 2
      {50, 50, 0, 0, 5},     // factors 0.5 and 1: 0.5
      {50, 50, 6, 0, 6},     // the controller's minimum
      {300, 100, 0, 18, 18}, // the controller's maximum
      {300, 60, 0, 0, 12},   // factors 3 and 1.2: the height's
      {100, 50, 0, 0, 10},
  };
  for (const Row& r : rows) {
    Control c;
    TFontSizeController fsc(&c);
    fsc.SetMinFontSize(r.minSize);
    fsc.SetMaxFontSize(r.maxSize);
    c.w = r.w;
    c.h = r.h;
    fsc.ResizeFonts();
    EXPECT_EQ(c.own.Size(), r.expected) << r.w << "x" << r.h;
  }
}

TEST(FontSizeController, PixelHeightsScaleAndAreNotCapped) {
  Control c;
  c.own.SetSize(-12);
  TFontSizeController fsc(&c);
  fsc.SetMaxFontSize(18);
  c.w = 200;
  c.h = 200;
  fsc.ResizeFonts();
  EXPECT_EQ(c.own.Size(), -24);
}

TEST(FontSizeController, PerFontLimitsDisabledFontsAndCorrection) {
  Control c;
  TFontSizeController fsc(&c);
  fsc.FontList[0]->MaxFontSize = 15;
  fsc.FontList[1]->Enabled = false;
  fsc.FontList[2]->CorrFactor = 0;  // taken as 1
  c.w = 200;
  c.h = 100;
  // Changed after the controller was built, so going back to 9 shows that a disabled font is
  // restored and not just left alone.
  c.settings.font.SetSize(30);
  fsc.ResizeFonts();
  EXPECT_EQ(c.own.Size(), 15);
  EXPECT_EQ(c.settings.font.Size(), 9);  // back to its first size
  EXPECT_EQ(c.settings.inner.font.Size(), 14);
  EXPECT_EQ(fsc.FontList[2]->CorrFactor, 1.0);
  fsc.FontList[2]->MinFontSize = 20;
  // Scaling starts from the first size again, 7 x 2 = 14, which the minimum raises to 20; starting
  // from the current 14 would give 28.
  fsc.ResizeFonts();
  EXPECT_EQ(c.settings.inner.font.Size(), 20);
}

TEST(FontSizeController, SizesRoundHalvesToEven) {
  Control c;
  c.own.SetSize(5);
  TFontSizeController fsc(&c);
  c.w = 150;
  c.h = 75;  // factor 1.5: 7.5 rounds to 8
  fsc.ResizeFonts();
  EXPECT_EQ(c.own.Size(), 8);
  c.w = 50;
  c.h = 25;  // factor 0.5: 2.5 rounds to 2
  // 2.5 comes from the original 5, not from the 8 set by the previous resize.
  fsc.ResizeFonts();
  EXPECT_EQ(c.own.Size(), 2);
}


}  // namespace FontSizeTestFile
