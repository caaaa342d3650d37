// View > Text values > Physical on the demo logger, the window at the size
// the program opens it with: "01 Speed" (0 to 255.996 km/h, 1/256 km/h a
// digit, shown with one place after the point) ticked, then "02 Rpm"
// (1/4 1/min a digit, no places) beside it. Each display shows its value
// in the channel's format in five digits that keep a digit's shape, in its
// own cell of the grid, never as slivers.
#include <gtest/gtest.h>

#include <QTreeWidget>

#include <string>

#include "gauges/Digital.h"
#include "live/forms/GraphicText.h"
#include "tests/comm/SimFixture.h"
#include "tests/live/ReadableDigits.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace LiveTextReadableRoadTestFile {

using testsupport::SimLink;

class LiveTextReadable : public ::testing::TestWithParam<SimLink> {};

TEST_P(LiveTextReadable, SpeedAndRpmShowInFiveDigitsOfADigitsShape) {
  testsupport::ProgramWindowOptions options;
  options.Link = GetParam();
  options.Loggers = {simfix::Ldd("demo.LDD")};
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(program.WaitForLogger());
  // 32000 digits of Speed are 125 km/h, 20000 of Rpm 5000 1/min.
  program.Sim().Logger(0).SetSignal([](int position, std::uint64_t) -> std::uint32_t {
    return position == 0 ? 32000u : position == 1 ? 20000u : 0u;
  });
  road::ClickItem(program.Main().LoggerTree(), program.Item("Demo Logger"));

  bool shown = false;
  road::WhenShown hand(road::Named("frmGraphicText"), [&](QWidget* w) {
    shown = true;
    struct Closer {
      QWidget* w;
      ~Closer() { w->close(); }
    } closer{w};
    auto* view = dynamic_cast<TfrmGraphicText*>(w);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->size(), QSize(640, 400)) << "not the size the window opens with";
    QTreeWidget* tree = view->Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* logger = tree->topLevelItem(0);
    ASSERT_GE(logger->childCount(), 2);
    const char* texts[] = {"125.0", "_5000"};
    for (int n = 1; n <= 2; ++n) {
      SCOPED_TRACE(std::to_string(n) + " shown");
      road::ClickItem(tree, logger->child(n - 1));
      ASSERT_TRUE(testsupport::ProcessEventsUntil(
          [&] {
            if (view->Displays().size() != static_cast<std::size_t>(n)) return false;
            for (int i = 0; i < n; ++i)
              if (view->Displays()[static_cast<std::size_t>(i)]->SLastOutput != texts[i]) return false;
            return true;
          },
          10000))
          << (view->Displays().empty() ? std::string("no display") : view->Displays()[0]->SLastOutput);
      for (int i = 0; i < n; ++i) {
        SCOPED_TRACE("display " + std::to_string(i));
        readabledigits::ExpectReadable(*view, static_cast<std::size_t>(i), 5);
      }
    }
  });
  road::ClickMenuBar(&program.Main(), {"&View", "&Text values", "&Physical"});
  EXPECT_TRUE(shown);
  EXPECT_EQ(program.Unexpected(), "");
}

INSTANTIATE_TEST_SUITE_P(Roads, LiveTextReadable, ::testing::Values(SimLink::Tcp, SimLink::Pty),
                         [](const auto& info) { return std::string(info.param == SimLink::Tcp ? "Tcp" : "Pty"); });

}  // namespace LiveTextReadableRoadTestFile
