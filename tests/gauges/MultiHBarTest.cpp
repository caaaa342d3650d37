// The multi-bar: pitch, columns, markers and hit test, strips drawn only for
// the changed bar or at the end of a value update, strips outside the
// control skipped, and the right-button bar selection.
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>

#include "gauges/MultiHBar.h"
#include "GaugeHarness.h"
#include "GaugeTestClock.h"

namespace MultiHBarTestFile {


// The bars share the height with one extra slot: 200 div (3 + 1) = 50 is the pitch, and taking off
// the gap of 4 leaves a bar height of 46. With 1000 the 250 is cut to 64. MinHeight is -1 in the
// resizing rows and carries a real height only when autoReSize is off.
TEST(MultiBarLogic, PitchHeldBetweenMinAndMax) {
  struct Row {
    int rectH, bars;
    bool autoReSize;
    int pitch, height, minHeight;
  } rows[] = {
      {200, 3, true, 50, 46, -1},    // 200 div 4
      {1000, 3, true, 64, 60, -1},   // upper bound first
      {40, 10, true, 16, 12, -1},    // 40 div 11 = 3: lower bound
      {200, 3, false, 16, 12, 96},   // default minHeight 2 → 16; (4 + 12) × 6
  };
  for (const Row& r : rows) {
    const TMultiBarPitch p = MultiBarPitch(r.rectH, r.bars, r.autoReSize, 2, 16, 64, 4);
    EXPECT_EQ(p.Pitch, r.pitch) << r.rectH;
    EXPECT_EQ(p.Height, r.height) << r.rectH;
    EXPECT_EQ(p.MinHeight, r.minHeight) << r.rectH;
  }
  // (100 − 16 × 4) div 2 below the top.
  EXPECT_EQ(MultiBarTop(TRect{0, 10, 400, 110}, 3, 4, 12), 28);
}

// Each column start builds on the one before, so a change to one width moves everything to its
// right.
TEST(MultiBarLogic, ColumnsMarkersAndHits) {
  const TMultiBarColumns c = MultiBarColumns(TRect{0, 0, 400, 100}, 40, 10, 30, 20, 50);
  EXPECT_EQ(c.TextArea, 140);
  EXPECT_EQ(c.ValueStart, 270);  // 400 − 140 + 10
  EXPECT_EQ(c.UnitStart, 305);   // + 5 + 30
  EXPECT_EQ(c.NameStart, 335);   // + 10 + 20
  // Bar 2 starts two pitches down: 20 + 2 × (4 + 12) = 52, and ends 12 lower at 64. Its right edge
  // is where the text area begins, 400 − 140 = 260.
  EXPECT_EQ(MultiBarRect(TRect{0, 0, 400, 100}, c, 20, 2, 4, 12), (TRect{0, 52, 260, 64}));
  EXPECT_EQ(MultiBarMarkerX(-10, 0, 100, 200), 0);
  EXPECT_EQ(MultiBarMarkerX(150, 0, 100, 200), 200);
  // Inside the range the position is proportional, 25 of 100 over 200 pixels = 50; the two values
  // outside it are held at 0 and 200.
  EXPECT_EQ(MultiBarMarkerX(25, 0, 100, 200), 50);
  EXPECT_EQ(MultiBarMarkerX(25, 100, 0, 200), -0 + 0);  // below a reversed range's start: left end
  // The rectangles end at 300, but hits count up to 400 − 8 = 392, so a click on the texts beside
  // a bar still finds that bar.
  const std::vector<TRect> outer{{8, 10, 300, 22}, {8, 26, 300, 38}};
  EXPECT_EQ(MultiBarHit(outer, 8, 26, 400), 1);    // edges inclusive
  EXPECT_EQ(MultiBarHit(outer, 392, 38, 400), 1);  // up to the width less the margin
  EXPECT_EQ(MultiBarHit(outer, 393, 30, 400), -1);
  EXPECT_EQ(MultiBarHit(outer, 50, 24, 400), -1);  // between the bars
  // Strips: origin below the top edge, end inside the rectangle.
  EXPECT_TRUE(MultiBarStripShown(TRect{0, 4, 10, 16}, 12, TRect{0, 0, 10, 20}));
  // The bar's 3 to 15 lies inside 0 to 20 and is still refused, because the test is on the strip,
  // which reaches further than the bar itself.
  EXPECT_FALSE(MultiBarStripShown(TRect{0, 3, 10, 15}, 12, TRect{0, 0, 10, 20}));
  EXPECT_FALSE(MultiBarStripShown(TRect{0, 9, 10, 21}, 12, TRect{0, 0, 10, 20}));  // ends at 22
}

// The start values are inverted, minimum far above and maximum far below, so that the first real
// value replaces both.
TEST(MultiBarLogic, BarTracksMinAndMax) {
  TBar b;
  EXPECT_EQ(b.MinVal, 1.0e8f);
  EXPECT_EQ(b.MaxVal, -1.0e8f);
  // Cleared by hand, so that only a later SetValue can raise it again.
  b.ValueChanged = false;
  b.SetValue(0);  // the same value: nothing
  EXPECT_FALSE(b.ValueChanged);
  b.SetValue(5);
  b.SetValue(-3);
  b.SetValue(2);
  EXPECT_EQ(b.MinVal, -3);
  EXPECT_EQ(b.MaxVal, 5);
  EXPECT_TRUE(b.ValueChanged);
}

// Adds n bars with the arguments 0 to n − 1 and draws nothing yet: the strip count stays 0 until
// the first RenderGauge.
std::unique_ptr<TMultiHBar> MakeBars(int n, int w = 400, int h = 200) {
  auto m = std::make_unique<TMultiHBar>();
  m->resize(w, h);
  for (int i = 0; i < n; ++i) m->Add(i);
  return m;
}

TEST(MultiHBar, WithoutBarsOnlyFramesAndCaptions) {
  auto m = MakeBars(0);
  m->SignalSettings().SetName1("Engine");
  const TRenderedGauge r = RenderGauge(*m);
  EXPECT_EQ(m->StripDrawCount(), 0);
  EXPECT_EQ(r.Layout.RectLists.count("Bars"), 0u);
  EXPECT_EQ(r.Layout.Rects.count("Scale"), 0u);
  const TRect inner = r.Layout.Rects.at("BarRect");
  EXPECT_EQ(PixelAt(r.Picture, Centre(inner)), ColorToRGB(m->BevelInner().Color()));
}

// StripDrawCount keeps adding up over the control's life, so the tests compare it with a base
// taken after the first drawing, here one strip for each of the three bars.
TEST(MultiHBar, SetValuesDrawsOnlyTheChangedBar) {
  auto m = MakeBars(3);
  RenderGauge(*m);
  const int base = m->StripDrawCount();
  EXPECT_EQ(base, 3);
  m->SetValues(3, 10);  // no such bar
  m->SetValues(-1, 10);
  m->SetValues(1, 0);   // the value it already shows
  EXPECT_EQ(m->StripDrawCount(), base);
  // SetValues draws the strip itself; the count rises before any further RenderGauge.
  m->SetValues(1, 50);
  EXPECT_EQ(m->StripDrawCount(), base + 1);
  const TRenderedGauge r = RenderGauge(*m);
  const TRect area = r.Layout.RectLists.at("BarAreas")[1];
  const int y = area.Top + area.Height() / 2;
  // A value of 50 fills half the bar, so a quarter along shows the bar colour and three quarters
  // along the background.
  EXPECT_EQ(PixelAt(r.Picture, {area.Left + area.Width() / 4, y}), m->Bars()[1]->BarSettings.Color());
  EXPECT_EQ(PixelAt(r.Picture, {area.Left + area.Width() * 3 / 4, y}), m->Bars()[1]->BarSettings.BkColor());
  AddToGallery(r.Picture, "multi-bar");
}

TEST(MultiHBar, ValueUpdateDrawsAllOnceAtTheLastEnd) {
  auto m = MakeBars(4);
  RenderGauge(*m);
  const int base = m->StripDrawCount();
  // Updates nest. The values are stored at once, but the strips wait until the count is back at 0,
  // so the first EndValueUpdate draws nothing and the second draws all four.
  m->BeginValueUpdate();
  m->BeginValueUpdate();
  for (int i = 0; i < 4; ++i) m->SetValues(i, 10.0f * (i + 1));
  EXPECT_EQ(m->StripDrawCount(), base);
  m->EndValueUpdate();
  EXPECT_EQ(m->StripDrawCount(), base);
  m->EndValueUpdate();
  EXPECT_EQ(m->StripDrawCount(), base + 4);
  m->EndValueUpdate();  // one too many
  EXPECT_EQ(m->ValueUpdateCount(), 0);
  m->SetValues(0, 99);  // drawn at once again
  // The surplus EndValueUpdate stops the count at 0 but draws all bars once more: 4 from the
  // proper end, 4 from the surplus one and 1 from SetValues make 9.
  EXPECT_EQ(m->StripDrawCount(), base + 8 + 1);
}

// 96 div 21 = 4 is below the minimum pitch, so the bars keep that minimum and run out of the
// control.
TEST(MultiHBar, ManyBarsInALowControlKeepTheMinimumPitch) {
  auto m = MakeBars(20, 400, 96);
  const TRenderedGauge r = RenderGauge(*m);
  EXPECT_EQ(m->BarTotalWidth, m->MinBarHeight);
  const std::vector<TRect>& bars = r.Layout.RectLists.at("Bars");
  int shown = 0;
  for (const TRect& b : bars) shown += MultiBarStripShown(b, m->BarWidth, m->BarRect()) ? 1 : 0;
  // Both bounds are needed: with all strips or none shown, the comparison with StripDrawCount
  // would not prove that the ones outside are skipped.
  EXPECT_LT(shown, 20);
  EXPECT_GT(shown, 0);
  EXPECT_EQ(m->StripDrawCount(), shown);
}

TEST(MultiHBar, MarkersAtTheBarEndsForValuesOutsideTheRange) {
  auto m = MakeBars(1, 600, 100);  // a bar wider than high gets markers
  // The two writes leave a minimum of -50 and a maximum of 150, both outside the scale, so the
  // markers must be held at the two ends of the bar area.
  m->SetValues(0, -50);
  m->SetValues(0, 150);
  const TRenderedGauge r = RenderGauge(*m);
  const TRect area = r.Layout.RectLists.at("BarAreas")[0];
  const TPoint mn = r.Layout.Points.at("MinMarker0"), mx = r.Layout.Points.at("MaxMarker0");
  EXPECT_EQ(mn.X, area.Left);
  EXPECT_EQ(mx.X, area.Right);
  EXPECT_EQ(PixelAt(r.Picture, mn), 0xD0D0D0u);
  EXPECT_EQ(PixelAt(r.Picture, mx), 0xD0D0D0u);
}

// Counts the context menu events that reach the parent. Accepting the event keeps it from
// travelling on to further parents.
struct MenuParent : QWidget {
  int menus = 0;
  void contextMenuEvent(QContextMenuEvent* e) override {
    ++menus;
    e->accept();
  }
};

// Sends only the release, with no press before it. The button list is empty because the released
// button is no longer down, and sendEvent returns after handling, so the callers can check results
// at once.
void RightRelease(QWidget* w, TPoint p, Qt::KeyboardModifiers mods) {
  QMouseEvent e(QEvent::MouseButtonRelease, QPointF(p.X, p.Y), w->mapToGlobal(QPointF(p.X, p.Y)), Qt::RightButton,
                Qt::NoButton, mods);
  QApplication::sendEvent(w, &e);
}

TEST(MultiHBar, RightClickSelectsTheBarUnderIt) {
  MenuParent parent;
  // The parent owns this control and deletes it, so it must not be held in a unique_ptr as in the
  // other tests.
  auto* m = new TMultiHBar(&parent);
  m->resize(400, 200);
  for (int i = 0; i < 3; ++i) m->Add(i);
  const TRenderedGauge r = RenderGauge(*m);
  std::vector<int> selected;
  m->OnSelectChannel = [&](TMultiHBar*, int i) { selected.push_back(i); };
  const TPoint bar2 = Centre(r.Layout.RectLists.at("Bars")[2]);
  // Shift suppresses the selection only.
  RightRelease(m, bar2, Qt::ShiftModifier);
  EXPECT_TRUE(selected.empty());
  EXPECT_EQ(parent.menus, 1);  // the parent's menu still opens
  RightRelease(m, bar2, Qt::NoModifier);
  EXPECT_EQ(selected, std::vector<int>{2});
  EXPECT_EQ(parent.menus, 2);
  // A handler that sets the result keeps the menu closed.
  m->OnWMRButtonUp = [](TMultiHBar*, TWMRButtonUp& msg) { msg.Result = 1; };
  // The handler's result stops the selection as well as the menu, so neither count moves.
  RightRelease(m, bar2, Qt::NoModifier);
  EXPECT_EQ(parent.menus, 2);
  EXPECT_EQ(selected.size(), 1u);
}

TEST(MultiHBar, DisabledShowsNothing) {
  auto m = MakeBars(2);
  m->SetEnabled(false);
  const TRenderedGauge r = RenderGauge(*m);
  const TColor face = PixelAt(r.Picture, {0, 0});
  // Every seventh pixel each way must match the corner, so a frame, caption or bar of some size
  // would be noticed.
  for (int y = 0; y < r.Picture.height(); y += 7)
    for (int x = 0; x < r.Picture.width(); x += 7) ASSERT_EQ(PixelAt(r.Picture, {x, y}), face) << x << "," << y;
  EXPECT_EQ(m->StripDrawCount(), 0);
}


}  // namespace MultiHBarTestFile
