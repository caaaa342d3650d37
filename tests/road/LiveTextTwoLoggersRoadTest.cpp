// View > Text values on a system of two loggers on one bus: the user ticks
// a channel of the first logger, then one of the second. Only the logger
// ticked last streams (the records on the line do not say whose they are),
// and its values reach its own channel, never the first logger's.
#include <gtest/gtest.h>

#include <QTreeWidget>

#include <string>

#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "settings/Channels.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace LiveTextTwoLoggersRoadTestFile {

using testsupport::SimLink;

// The fixture logger with a name, an address and a serial number of its
// own, "Speed" switched on (Mode bit 7).
std::string Logger(const std::string& name, std::uint32_t address, std::uint32_t serial) {
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLogger());
  s.SetField("200", "1", 0, name);
  s.SetHexField("200", "5", 0, address);
  s.SetHexField("200", "4", 3, serial);
  s.SetField("300", "1", 2, "80");
  return s.PartText(0);
}

// Each logger sends its own constant in "Speed" (position 0).
constexpr std::uint32_t kFirst = 1111, kSecond = 2222;

class LiveTextTwoLoggers : public ::testing::TestWithParam<SimLink> {};

TEST_P(LiveTextTwoLoggers, OnlyTheLastTickedLoggerStreamsIntoItsOwnChannels) {
  testsupport::ProgramWindowOptions options;
  options.Link = GetParam();
  options.Loggers = {Logger("Simkart", 0x11, 0x1A2B), Logger("Dashkart", 0x12, 0x1A2C)};
  options.SearchAddresses = "17,18,";
  testsupport::ProgramWindow program(options);
  QTreeWidget* mainTree = program.Main().LoggerTree();
  ASSERT_TRUE(testsupport::ProcessEventsUntil(
      [&] { return program.Item("Dashkart") && program.Item("Simkart") && !InSearch; }, 60000));
  program.Sim().Logger(0).SetSignal([](int position, std::uint64_t) { return position == 0 ? kFirst : 7u; });
  program.Sim().Logger(1).SetSignal([](int position, std::uint64_t) { return position == 0 ? kSecond : 9u; });
  road::ClickItem(mainTree, program.Item("Simkart"));

  TLoggerSystemCollection* systems = program.Start().Comm.Systems();
  // The raw value of "Speed" of the logger of this name in the program.
  const auto speedOf = [&](const std::string& name) -> std::int64_t {
    auto lock = systems->Lock();
    for (int s = 1; s <= systems->Count(); ++s) {
      TLoggerSystem* system = systems->GetLoggerSystem(s);
      for (int i = 1; system && i <= system->LoggerAnzahl(); ++i) {
        TBasicLogger* l = system->GetLogger(i);
        if (l && l->LoggerName() == name && l->Channels() && l->Channels()->Count() > 0)
          return (*l->Channels())[0]->Value();
      }
    }
    return -1;
  };

  bool shown = false;
  std::int64_t firstAfterFirstTick = -1, secondAfterSecondTick = -1;
  bool firstGotSecondsValue = false, firstStreamsAfterSecondTick = true, secondStreams = false;
  road::WhenShown view(road::Named("frmGraphicText"), [&](QWidget* w) {
    shown = true;
    struct Closer {
      QWidget* w;
      ~Closer() { w->close(); }
    } closer{w};
    auto* tree = w->findChild<QTreeWidget*>("tvwLogger");
    ASSERT_NE(tree, nullptr);
    const auto speedNode = [&](const char* logger) -> QTreeWidgetItem* {
      for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == logger)
          for (int c = 0; c < tree->topLevelItem(i)->childCount(); ++c)
            if (tree->topLevelItem(i)->child(c)->text(0) == "01 Speed") return tree->topLevelItem(i)->child(c);
      return nullptr;
    };
    ASSERT_NE(speedNode("Simkart"), nullptr);
    ASSERT_NE(speedNode("Dashkart"), nullptr);
    road::ClickItem(tree, speedNode("Simkart"));
    testsupport::ProcessEventsUntil([&] { return speedOf("Simkart") == kFirst; }, 10000);
    firstAfterFirstTick = speedOf("Simkart");
    road::ClickItem(tree, speedNode("Dashkart"));
    // The second logger's values come in; the first's channel never takes them.
    testsupport::ProcessEventsUntil(
        [&] {
          firstGotSecondsValue = firstGotSecondsValue || speedOf("Simkart") == kSecond;
          return speedOf("Dashkart") == kSecond;
        },
        10000);
    secondAfterSecondTick = speedOf("Dashkart");
    program.Sim().Logger(0).ResetCounters();
    program.Sim().Logger(1).ResetCounters();
    testsupport::ProcessEventsUntil(
        [&] {
          firstGotSecondsValue = firstGotSecondsValue || speedOf("Simkart") == kSecond;
          return program.Sim().Logger(1).Counters().LiveRecords > 20;
        },
        10000);
    secondStreams = program.Sim().Logger(1).Streaming();
    firstStreamsAfterSecondTick = program.Sim().Logger(0).Streaming() || program.Sim().Logger(0).Counters().LiveRecords > 0;
  });
  road::ClickMenuBar(&program.Main(), {"&View", "&Text values", "&Physical"});
  ASSERT_TRUE(shown);
  EXPECT_EQ(firstAfterFirstTick, kFirst);
  EXPECT_EQ(secondAfterSecondTick, kSecond) << "the second logger's channel shows nothing of its values";
  EXPECT_FALSE(firstGotSecondsValue) << "the first logger's channel took the second logger's values";
  EXPECT_TRUE(secondStreams);
  EXPECT_FALSE(firstStreamsAfterSecondTick) << "both loggers stream on one line";
  EXPECT_EQ(program.Unexpected(), "");
}

INSTANTIATE_TEST_SUITE_P(Roads, LiveTextTwoLoggers, ::testing::Values(SimLink::Tcp, SimLink::Pty),
                         [](const auto& info) { return std::string(info.param == SimLink::Tcp ? "Tcp" : "Pty"); });

}  // namespace LiveTextTwoLoggersRoadTestFile
