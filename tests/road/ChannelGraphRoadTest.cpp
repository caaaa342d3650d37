// The channel graph opened from a channel's page ("Show &Graph") and
// closed with Escape changes nothing: the logger's setting as the program
// keeps it is the same text, and Apply stays dark.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>

#include <string>

#include "comm/BasicLogger.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "editors/channel/ChannelSettFrame.h"
#include "settings/SettingTextWriter.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace ChannelGraphRoadTestFile {

using testsupport::SimLink;

// The setting of every logger as the program writes it.
std::string Kept(testsupport::ProgramWindow& p) {
  TLoggerSystemCollection* systems = p.Start().Comm.Systems();
  if (!systems) return "<no systems>";
  std::string all;
  auto lock = systems->Lock();
  for (int s = 1; s <= systems->Count(); ++s)
    if (TLoggerSystem* system = systems->GetLoggerSystem(s))
      for (const auto& l : system->LoggerImSystem) {
        std::string text;
        WriteSettingText(l->Setting, text);
        all += "<" + l->LoggerName() + (l->Setting.SettingChanged ? " changed" : "") + ">\n" + text;
      }
  return all;
}

class ChannelGraphRoad : public ::testing::TestWithParam<SimLink> {};

TEST_P(ChannelGraphRoad, ShownAndClosedWithEscapeChangesNothing) {
  testsupport::ProgramWindowOptions options;
  options.Link = GetParam();
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(program.WaitForLogger());
  // Steady values: the setting text holds each channel's current value.
  program.Sim().Logger(0).SetSignal([](int, std::uint64_t) { return 100u; });
  road::ClickItem(program.Main().LoggerTree(), program.Item("01 Speed"));
  ASSERT_TRUE(testsupport::WaitFor("the live value of Speed", [&] { return road::FirstChannelValue(program) == 100u; },
                                   15000));
  road::Settle();
  TChannelSettFrame* frame = program.Main().ChannelSettFrame();
  ASSERT_NE(frame, nullptr);
  road::ClickTabOf(frame, "AnalyseSeite");
  road::Settle();
  auto* button = qobject_cast<QAbstractButton*>(frame->Control("GraphButton"));
  ASSERT_TRUE(road::Usable(button));
  const std::string before = Kept(program);
  bool shown = false;
  road::WhenShown graph(road::Named("FChannelGraph"), [&](QWidget* w) {
    shown = true;
    QTest::keyClick(w, Qt::Key_Escape);
  });
  road::ClickButton(button);
  ASSERT_TRUE(graph.Wait(15000));
  road::Settle();
  EXPECT_TRUE(shown);
  EXPECT_FALSE(program.Start().ApplyEnabled) << "Apply lit after the graph was only looked at";
  EXPECT_TRUE(Kept(program) == before) << "the graph changed the setting";
  EXPECT_EQ(program.Unexpected(), "");
}

INSTANTIATE_TEST_SUITE_P(Roads, ChannelGraphRoad, ::testing::Values(SimLink::Tcp),
                         [](const auto&) { return std::string("Tcp"); });

}  // namespace ChannelGraphRoadTestFile
