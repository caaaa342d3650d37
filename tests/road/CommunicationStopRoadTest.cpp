// The windows that show live values of a logger (the dashboard, the bars,
// the text values, the trend and the raw values) run modal loops of their
// own; the main window's timers still fire there. A scan of the COM ports
// that the search's end asked for stops the communication and frees the
// logger collection: every such window closes first, none reads a logger
// that is gone (their read threads would crash the program on it).
#include <gtest/gtest.h>

#include <QString>
#include <QWidget>

#include <vector>

#include "app/MainWindowStart.h"
#include "tests/road/RoadSteps.h"

namespace CommunicationStopRoadTestFile {

using testsupport::ProgramWindow;

struct ViewRow {
  const char* Window;
  std::vector<const char*> Nodes;
  std::vector<QString> Menu;
};

TEST(CommunicationStopRoad, AScanOfTheComPortsClosesEveryWindowShowingALogger) {
  const ViewRow rows[] = {
      {"fInstrumentBoard", {"Simkart"}, {"&View", "Software-Dashboard", "Create &New"}},
      {"FGraphicMultiBar", {"Digital", "01 Speed"}, {"&View", "&Graphic"}},
      {"frmGraphicASCII", {"Simkart"}, {"&View", "&ASCII"}},
      {"frmGraphicText", {"Simkart"}, {"&View", "&Text values", "&Digits"}},
      {"FGraphicTrend", {"Simkart"}, {"&View", "Tren&d"}},
  };
  for (const ViewRow& r : rows) {
    SCOPED_TRACE(r.Window);
    ProgramWindow program;
    ASSERT_TRUE(program.WaitForLogger());
    for (const char* node : r.Nodes) {
      QTreeWidgetItem* item = program.Item(node);
      ASSERT_NE(item, nullptr) << node;
      road::ClickItem(program.Main().LoggerTree(), item);
      road::Settle();
    }
    bool shown = false, closedByTheScan = false;
    road::WhenShown view(road::Named(r.Window), [&](QWidget* w) {
      shown = true;
      road::Settle();
      // Every configured port failed and the user answered the search's
      // question with Yes: the scan runs at the timer's next tick.
      program.Start().ScanTimerEnabled = true;
      ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !program.Start().ScanTimerEnabled; }, 20000));
      closedByTheScan = !w->isVisible();
      if (!closedByTheScan) w->close();  // at once: its logger is gone
    });
    road::ClickMenuBar(&program.Main(), r.Menu);
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return view.Done(); }));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(closedByTheScan) << "the window stayed open on a logger collection the scan freed";
    // The scan finds the logger again.
    EXPECT_TRUE(program.WaitForLogger());
    EXPECT_EQ(program.Unexpected(), "");
  }
}

}  // namespace CommunicationStopRoadTestFile
