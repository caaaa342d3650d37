// Every window wholly on the screen, its frame and title bar included: the
// rule over screens, stored places and frames worked by hand, and real
// windows as the program shows them (a stored geometry restored by the base
// form, a window that grows when it is laid out, a dialog centred over its
// owner or on the screen).
#include "frame/FormGeometry.h"
#include "frame/widgets/FormCentring.h"
#include "frame/widgets/UniForm.h"
#include "frame/widgets/WindowPlacement.h"
#include "platform/RegistryStore.h"

#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace WindowPlacementTestFile {

std::string Text(const TScreenRect& r) {
  return "{" + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
         std::to_string(r.Bottom) + "}";
}
bool Same(const TScreenRect& a, const TScreenRect& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

// A 1920 x 1000 work area; a frame of 1 pixel with a title bar of 29
// (margins 1, 30, 1, 1), so a frame is 2 wider and 31 higher than its client.
TEST(WindowPlacementRule, TheFrameLiesWhollyInTheWorkArea) {
  const TScreenRect screen{0, 0, 1920, 1000};
  const TFrameMargins frame{1, 30, 1, 1};
  const struct Row {
    const char* what;
    TScreenRect area;
    TFrameMargins frame;
    TScreenRect client;
    int minWidth, minHeight;
    TScreenRect expected;
  } rows[] = {
      // Frame at (-1, -30): moved right by 1 and down by 30.
      {"stored 0/0", screen, frame, {0, 0, 400, 300}, 0, 0, {1, 30, 401, 330}},
      {"inside stays", screen, frame, {100, 100, 500, 400}, 0, 0, {100, 100, 500, 400}},
      // Frame top 435, bottom 466 + 564 + 1 = 1031: up by 31 to end at 1000.
      {"bottom below the screen", screen, frame, {568, 466, 1352, 1030}, 0, 0, {568, 435, 1352, 999}},
      // Frame right 1700 + 400 + 1 = 2101: left by 181.
      {"right beyond the screen", screen, frame, {1700, 200, 2100, 500}, 0, 0, {1519, 200, 1919, 500}},
      // 1200 high, room for 1000 - 31 = 969: shrunk, then its frame top at 0.
      {"taller than the screen", screen, frame, {100, 0, 500, 1200}, 0, 100, {100, 30, 500, 999}},
      // Frame 1015 high that cannot shrink below 984: the title bar stays,
      // the bottom 15 pixels stay below.
      {"taller even at its minimum", screen, frame, {568, 30, 1352, 1014}, 0, 984, {568, 30, 1352, 1014}},
      // 2000 wide, no narrower: the left edge stays on the screen.
      {"wider even at its minimum", screen, frame, {-50, 100, 1950, 400}, 2000, 0, {1, 100, 2001, 400}},
      // A panel over the top 40 pixels: the frame starts below it.
      {"below a top panel", {0, 40, 1920, 1000}, frame, {10, 10, 410, 310}, 0, 0, {10, 70, 410, 370}},
      {"at the corner of the right screen", {1920, 0, 3840, 1040}, frame, {1920, 0, 2320, 300}, 0, 0,
       {1921, 30, 2321, 330}},
      {"on a screen left of the primary", {-1280, 0, 0, 1024}, frame, {-1300, 500, -900, 700}, 0, 0,
       {-1279, 500, -879, 700}},
      {"without a frame", screen, {0, 0, 0, 0}, {0, 0, 400, 300}, 0, 0, {0, 0, 400, 300}},
  };
  for (const Row& r : rows) {
    const TScreenRect placed = PlaceWhollyInside(r.client, r.frame, r.area, r.minWidth, r.minHeight);
    EXPECT_TRUE(Same(placed, r.expected)) << r.what << ": " << Text(placed) << " instead of " << Text(r.expected);
  }
}

TEST(WindowPlacementRule, TheScreenAWindowIsMostlyOn) {
  const std::vector<TScreenRect> areas = {{0, 0, 1920, 1040}, {1920, 0, 3840, 1040}};
  const struct Row {
    TScreenRect frame;
    std::size_t expected;
  } rows[] = {
      {{1800, 100, 2200, 400}, 1},  // 120 x 300 on the first, 280 x 300 on the second
      {{1900, 0, 1960, 100}, 1},    // 20 against 40 columns
      {{-10, -40, 400, 300}, 0},
      {{5000, 0, 5400, 300}, 0},  // on none: the primary screen
  };
  for (const Row& r : rows) EXPECT_EQ(WorkAreaOfWindow(r.frame, areas), r.expected) << Text(r.frame);
}

// The watch over the windows, for this test only when it was not there.
class WindowPlacement : public testing::Test {
 protected:
  void SetUp() override {
    if (!WindowPlacementInstalled()) {
      InstallWindowPlacement();
      installed_ = true;
    }
  }
  void TearDown() override {
    if (installed_) RemoveWindowPlacement();
  }
  static QRect WorkArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }
  static void ShowAndWait(QWidget& w) {
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QApplication::processEvents();
  }
  static void ExpectWhollyOnScreen(const QWidget& w, const std::string& what) {
    const QRect frame = w.frameGeometry();
    EXPECT_TRUE(WorkArea().contains(frame)) << what << ": frame " << frame.x() << "," << frame.y() << " "
                                            << frame.width() << "x" << frame.height();
    EXPECT_NE(frame, w.geometry()) << what << ": the window has a frame";
  }
  testsupport::TempHome home;

 private:
  bool installed_ = false;
};

// The base form restores the stored place of its client area; shown, the
// window with its frame lies on the screen.
TEST_F(WindowPlacement, AStoredGeometryComesUpWhollyOnTheScreen) {
  const std::string key = "Software\\Zorq Brevik\\Programm\\Telvano\\_NoTemplate\\fPlaceTest";
  const QRect area = WorkArea();
  const struct Row {
    const char* what;
    int left, top, width, height;
    int growTo;  // the window's content needs this height (0: none)
    // Which edges of the frame end on the work area's edges.
    bool atLeft, atTop, atRight, atBottom;
  } rows[] = {
      {"0/0", 0, 0, 300, 200, 0, true, true, false, false},
      {"bottom below", 100, area.height() - 100, 300, 200, 0, false, false, false, true},
      {"right beyond", area.width() - 50, 100, 300, 200, 0, false, false, true, false},
      {"taller than the screen", 100, 0, 300, area.height() + 100, 0, false, true, false, true},
      // Stored 100 high; laid out, it needs more and grows beyond the bottom.
      {"grows when laid out", 100, area.height() / 2, 300, 100, area.height() / 2 + 50, false, false, false, true},
  };
  auto reg = platform::RegistryStore::CurrentUser();
  for (const Row& r : rows) {
    // Absolute values only: the window of the last row stored relative ones.
    reg.DeleteKey(key);
    reg.WriteValues(key, {{"frmVersion", "2"},
                          {"frmLeft", std::to_string(r.left)},
                          {"frmTop", std::to_string(r.top)},
                          {"frmWidth", std::to_string(r.width)},
                          {"frmHeight", std::to_string(r.height)}});
    TfUniForm w("TfPlaceTest", "fPlaceTest");
    if (r.growTo > 0) {
      auto* content = new QWidget(&w);
      content->setMinimumHeight(r.growTo);
      w.setCentralWidget(content);
    }
    ShowAndWait(w);
    ExpectWhollyOnScreen(w, r.what);
    const QRect frame = w.frameGeometry();
    if (r.atLeft) {
      EXPECT_EQ(frame.left(), area.left()) << r.what;
    }
    if (r.atTop) {
      EXPECT_EQ(frame.top(), area.top()) << r.what;
    }
    if (r.atRight) {
      EXPECT_EQ(frame.right(), area.right()) << r.what;
    }
    if (r.atBottom) {
      EXPECT_EQ(frame.bottom(), area.bottom()) << r.what;
    }
    if (!r.atLeft && !r.atRight) {
      EXPECT_EQ(w.geometry().left(), r.left) << r.what << ": not moved sideways";
    }
    if (r.growTo > 0) {
      EXPECT_GE(w.height(), r.growTo) << r.what;
    }
  }
}

// A dialog with a layout, sized only when it is shown.
std::unique_ptr<QDialog> LaidOutDialog(QWidget* owner) {
  auto d = std::make_unique<QDialog>(owner);
  auto* layout = new QVBoxLayout(d.get());
  layout->addWidget(new QLabel("A question that takes a line of its own", d.get()));
  layout->addWidget(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d.get()));
  return d;
}

// Centred, frame included, with the size the dialog is shown with.
TEST_F(WindowPlacement, ADialogIsCentredOverItsOwnerAndOnTheScreen) {
  const QRect area = WorkArea();
  QWidget owner;
  owner.setGeometry(area.left() + 30, area.top() + 40, area.width() / 2, area.height() / 2);
  ShowAndWait(owner);
  for (const bool overOwner : {true, false}) {
    auto d = LaidOutDialog(overOwner ? &owner : nullptr);
    Zentrieren(d.get());
    ShowAndWait(*d);
    EXPECT_EQ(d->size(), d->sizeHint()) << overOwner << ": the size it is laid out with";
    const QPoint centre = d->frameGeometry().center();
    const QPoint expected = overOwner ? owner.frameGeometry().center() : area.center();
    EXPECT_LE(std::abs(centre.x() - expected.x()), 1) << overOwner << ": " << centre.x() << " " << expected.x();
    EXPECT_LE(std::abs(centre.y() - expected.y()), 1) << overOwner << ": " << centre.y() << " " << expected.y();
    ExpectWhollyOnScreen(*d, overOwner ? "over its owner" : "on the screen");
  }
}

}  // namespace WindowPlacementTestFile
