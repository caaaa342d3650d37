// The "Value" cells of the channel grid of a logger and of a module on its
// bus ("Modkart" at 0x21) as the main window shows them while the live
// values come: a channel whose format has no digits (0 before and after
// the point) has no value text, and its cell stays empty, before the first
// value as after it; a channel with a format shows its value right-aligned
// to the grid's width. The fault: the first live pass padded the empty
// value text with blanks, so the same cell showed "" or seven blanks as
// the module's polls fell.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QTableView>
#include <QTest>

#include <map>
#include <set>
#include <string>

#include "comm/BasicLogger.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "editors/channel/ChannelGridFrame.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace GridValueCellRoadTestFile {

// The basic logger at `address` named `name`; "02 Rpm" shows five digits,
// one of them after the point; the other channels have no digits.
std::string Logger(int address, const char* name) {
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLogger());
  s.SetHexField("200", "5", 0, static_cast<std::uint32_t>(address));
  s.SetHexField("200", "4", 3, static_cast<std::uint32_t>(0x1000 + address));
  s.SetField("200", "1", 0, name);
  s.SetField("301", "5", 1, "51");
  return s.PartText(0);
}

// The raw value the program holds for channel `index` of the logger named so.
std::uint32_t HeldValue(testsupport::ProgramWindow& program, const std::string& name, int index) {
  TLoggerSystemCollection* systems = program.Start().Comm.Systems();
  if (!systems) return 0;
  auto lock = systems->Lock();
  for (int s = 1; s <= systems->Count(); ++s) {
    TLoggerSystem* system = systems->GetLoggerSystem(s);
    for (int l = 1; system && l <= system->LoggerAnzahl(); ++l) {
      TBasicLogger* logger = system->GetLogger(l);
      if (logger && logger->Setting.LoggerSetting.Name == name && logger->Channels() &&
          logger->Channels()->Count() > index)
        return (*logger->Channels())[index]->Value();
    }
  }
  return 0;
}

TEST(GridValueCellRoad, AChannelWithoutValueTextShowsAnEmptyCellBeforeAndAfterItsValues) {
  testsupport::ProgramWindowOptions options;
  options.Loggers = {Logger(0x11, "Simkart"), Logger(0x21, "Modkart")};
  options.SearchAddresses = "17,33,";
  testsupport::ProgramWindow program(options);
  for (std::size_t i = 0; i < program.Sim().LoggerCount(); ++i)
    program.Sim().Logger(i).SetSignal(
        [](int position, std::uint64_t) { return 100u * static_cast<std::uint32_t>(position + 1); });
  program.Main().resize(1280, 960);
  ASSERT_TRUE(testsupport::ProcessEventsUntil(
      [&] { return program.Item("Simkart") && program.Item("Modkart") && !InSearch; }, 60000));
  road::Settle();

  for (const char* logger : {"Modkart", "Simkart", "Modkart"}) {
    QTreeWidgetItem* channels = program.FindItem([&](QTreeWidgetItem* i) {
      return i->text(0) == "Channels" && i->parent() && i->parent()->text(0) == logger;
    });
    ASSERT_NE(channels, nullptr) << logger;
    road::ClickItem(program.Main().LoggerTree(), channels);
    TChannelGridFrame* grid = program.Main().ChannelGridFrame();
    QAbstractItemModel* model = grid->Grid()->model();
    ASSERT_EQ(grid->Count(), 4);
    // Every cell as it shows while the values come, from the grid's first
    // paint until "02 Rpm" shows its value.
    std::map<int, std::set<std::string>> seen;
    const auto look = [&] {
      for (int row = 0; row < grid->Count(); ++row)
        seen[row].insert(model->index(row, grid->ColOf(ValueCol)).data().toString().toStdString());
      return seen[1].count("  200,0") > 0;
    };
    EXPECT_TRUE(testsupport::ProcessEventsUntil(look, 20000)) << logger << ": \"02 Rpm\" shows no value";
    EXPECT_EQ(HeldValue(program, logger, 0), 100u) << logger << ": \"01 Speed\" got no value";
    for (int row : {0, 2, 3})
      EXPECT_EQ(seen[row], std::set<std::string>{""}) << logger << " row " << row;
  }
  EXPECT_EQ(program.Unexpected(), "");
}

}  // namespace GridValueCellRoadTestFile
