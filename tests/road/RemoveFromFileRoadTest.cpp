// A channel removed from a setting file through the tree's popup menu: the
// file loses it, and the channels after it move up in the recorded vector
// by the bytes it took, as the CAN-IDs page, the grid's CAN columns and the
// exports read them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "comm/BasicLogger.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "settings/Channels.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace RemoveFromFileRoadTestFile {

// The logger of that name in the program's collection, or null.
TBasicLogger* ProgramLogger(testsupport::ProgramWindow& program, const std::string& name) {
  TLoggerSystemCollection* systems = program.Start().Comm.Systems();
  if (!systems) return nullptr;
  for (int s = 1; s <= systems->Count(); ++s)
    if (TLoggerSystem* system = systems->GetLoggerSystem(s))
      for (const auto& l : system->LoggerImSystem)
        if (l->LoggerName() == name) return l.get();
  return nullptr;
}

TEST(RemoveFromFileRoad, TheChannelsAfterTheRemovedOneMoveUp) {
  testsupport::ProgramWindowOptions options;
  options.Link = testsupport::SimLink::None;
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Start().Initialized; }, 10000));
  // Source.LDD: Speed 16 bits, Flag 1, Temp 12, Rpm 16, Gear 8, Lambda 16,
  // Oil 16, Wide 32, Last 16, ABCDEFGH 32.
  const std::string file = program.Home().Path("Source.LDD");
  std::filesystem::copy_file(std::string(TELVANO_FIXTURES) + "/positions/Source.LDD", file);
  program.Ui().ExpectPrompt(platform::PromptKind::OpenFile, file, "Open");
  road::ClickMenuBar(&program.Main(), {"&File", "&Load logger from file"});
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Item("02 ") != nullptr; }, 10000));

  QTreeWidgetItem* flag = program.Item("02 ");
  ASSERT_TRUE(flag->text(0).contains("Flag")) << flag->text(0).toStdString();
  road::ClickItem(program.Main().LoggerTree(), flag);
  road::ClickPopupItem(program.Main().LoggerTree(), flag, "Remove channel from file");

  TBasicLogger* logger = ProgramLogger(program, "Position Source");
  ASSERT_NE(logger, nullptr);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return logger->Channels()->Count() == 9; }, 10000));
  // Whole bytes per channel: 16 bits 2, 12 bits 2, 8 bits 1, 32 bits 4.
  // Flag's byte at 2 is gone: Temp starts at 2 where it started at 3.
  const struct {
    const char* name;
    int position;
  } rows[] = {{"Speed", 0}, {"Temp", 2}, {"Rpm", 4},   {"Gear", 6},     {"Lambda", 7},
              {"Oil", 9},   {"Wide", 11}, {"Last", 15}, {"ABCDEFGH", 17}};
  for (int i = 0; i < 9; ++i) {
    const TLoggerChannel& d = (*logger->Channels())[i]->Data;
    EXPECT_EQ(d.Name.Name.str(), rows[i].name);
    EXPECT_EQ(d.User.PosInRARecord, rows[i].position) << rows[i].name;
    EXPECT_EQ(d.User.ChannelNr, i + 1) << rows[i].name;
  }
  const std::string text = testsupport::ReadFile(file);
  EXPECT_EQ(text.find("4=Flag,"), std::string::npos);
  EXPECT_NE(text.find("4=Temp,"), std::string::npos);
  EXPECT_EQ(program.Unexpected(), "");
}

}  // namespace RemoveFromFileRoadTestFile
