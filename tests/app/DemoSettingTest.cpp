// The demo logger that scripts/run starts (tests/fixtures/loggersim/demo.LDD
// with a recorded memory), in the program's main window: what the README
// tells a new user to try is there to try.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/MainCommands.h"
#include "comm/LoggerSystemCollection.h"
#include "editors/interface/DbcSlots.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "tests/support/ProgramWindow.h"
#include "tools/loggersim/BankEncoder.h"

namespace DemoSettingTestFile {

namespace fs = std::filesystem;

// The basic fixture logger had no channel switched on, no memory and no
// free CAN input: no live values, no download, nowhere to import a DBC.
TEST(DemoSetting, TheDemoLoggerShowsLiveValuesHasAMemoryToDownloadAndFreeCanInputs) {
  testsupport::ProgramWindowOptions options;
  options.Loggers = {simfix::Ldd("demo.LDD")};
  testsupport::ProgramWindow program(options);
  // As scripts/run records it (--memory 3000).
  loggersim::RecordLoggerMemory(program.Sim().Logger(0), 3000);
  ASSERT_TRUE(program.WaitForLogger());
  {
    TLoggerSystemCollection* systems = program.Start().Comm.Systems();
    auto lock = systems->Lock();
    TBasicLogger* logger = systems->GetLoggerSystem(1)->GetLogger(1);
    ASSERT_NE(logger, nullptr);
    EXPECT_EQ(logger->LoggerName(), "Demo Logger");
    std::vector<std::string> on, free;
    for (int i = 0; i < logger->Channels()->Count(); ++i)
      if ((*logger->Channels())[i]->SwitchedOn()) on.push_back((*logger->Channels())[i]->Data.Name.Name.str());
    for (T_Channel* c : FreeCanInputChannels(*logger->Channels())) free.push_back(c->Data.Name.Name.str());
    EXPECT_EQ(on, (std::vector<std::string>{"Speed", "Rpm", "Temp", "Flag"}));
    EXPECT_EQ(free, (std::vector<std::string>{"CAN#0", "CAN#1", "CAN#2", "CAN#3"}));
  }

  // Live values: the channels' group on show asks for them.
  QTreeWidget* tree = program.Main().LoggerTree();
  program.Sim().Logger(0).ResetCounters();
  tree->setCurrentItem(program.Item("01 ")->parent());
  EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Sim().Logger(0).Counters().LiveRecords > 10; }));

  // The download: a measurement folder with a file of 3000 values per
  // switched-on channel (2 bytes for 16 and 12 bits, 1 byte for 1 bit).
  tree->setCurrentItem(program.Item("Demo Logger"));
  // The first download asks for the name template of the measurements.
  program.Ui().ExpectPrompt(platform::PromptKind::Text, "DEMO##", "Name of the measurement");
  program.Main().Commands().Device.DownloadButtonClick();
  const std::string folder = program.DataFolder() + "DEMO01.MES/";
  const std::vector<std::pair<std::string, std::uintmax_t>> files = {
      {"DEMO01.A01", 6000}, {"DEMO01.A02", 6000}, {"DEMO01.A03", 6000}, {"DEMO01.A04", 3000}};
  EXPECT_TRUE(testsupport::ProcessEventsUntil([&] {
    std::error_code ec;
    for (const auto& [name, size] : files)
      if (fs::file_size(folder + name, ec) != size || ec) return false;
    return true;
  }, 60000)) << folder;
  EXPECT_EQ(program.Unexpected(), "");
}

}  // namespace DemoSettingTestFile
