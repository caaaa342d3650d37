// Device > Update Firmware > Browse for the selected logger, with a
// firmware file of the test's own, up to the question before Harnock would
// run: over a pseudo-terminal the setting is kept as a backup file logger,
// the file is asked for and the question names firmware, device and file;
// No ends the command before anything is flashed. Over TCP the command is
// refused. Harnock itself is outside the suite: the test's program folder
// holds one, whose version note says 3.0.1 (fewer fields than the minimum
// 3.0.1.6, which it is not below).
#include <gtest/gtest.h>

#include <QDialog>

#include <filesystem>
#include <string>
#include <vector>

#include "app/FirmwareUpdate.h"
#include "app/LoggerTree.h"
#include "app/MainCommands.h"
#include "settings/SettingsServices.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace FirmwareUpdateRoadTestFile {

using testsupport::SimLink;

class FirmwareUpdateRoad : public ::testing::TestWithParam<SimLink> {};

TEST_P(FirmwareUpdateRoad, BrowseGoesUpToTheQuestionAndNoFlashesNothing) {
  testsupport::ProgramWindowOptions options;
  options.Link = GetParam();
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(program.WaitForLogger());
  const std::string programs = program.Home().Path("programs");
  std::filesystem::create_directories(programs);
  testsupport::WriteFile(programs + "/Harnock.Exe", "not run");
  const std::string firmware = program.Home().Path("fw/Kart 2.1.hex");
  testsupport::WriteFile(firmware, ":00000001FF\r\n");
  std::vector<std::string> runs;
  TFirmwareUpdateHooks& h = program.Main().Commands().Firmware.Hooks();
  h.ProgramFolder = [&] { return programs + "/"; };
  h.ProgramVersion = [](const std::string&) { return std::optional<std::string>("3.0.1"); };
  h.Run = [&](const std::string& p, const std::vector<std::string>&) {
    runs.push_back(p);
    return platform::ProcessResult{};
  };

  road::ClickItem(program.Main().LoggerTree(), program.Item("Simkart"));
  platform::ScriptedUi& ui = program.Ui();
  const std::string backup = program.DataFolder() + "LDDFiles/11h00001A2B_RS.LDD";
  if (GetParam() == SimLink::Tcp) {
    ui.ExpectMessage(SettingsServices().TranslatorText(4000300) + "\r\r" + SettingsServices().TranslatorText(4000301));
  } else {
    ui.ExpectPrompt(platform::PromptKind::OpenFile, firmware, "Firmware update");
    // The fixture's version: no firmware name, date 01.01.24, time 12:00.
    ui.ExpectQuestion(platform::Answer::No,
                      "Current firmware:  [01.01.24 12:00]\r\rUpdate the firmware of the device Simkart (0x11)\r"
                      "with the file " + firmware + "  [");
  }
  // No window of the program's own comes up on this road (the update
  // notice of a Harnock taken for too old among them): one that does fails
  // the test and is closed.
  road::WhenShown stray([](QWidget* w) { return qobject_cast<QDialog*>(w) != nullptr; },
                        [](QWidget* w) {
                          ADD_FAILURE() << "the window " << w->objectName().toStdString() << " came up";
                          w->close();
                        },
                        road::WhenShown::Must::MayNotRun);
  road::ClickMenuBar(&program.Main(), {"&Device", "Update Firmware", "Browse"});
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_EQ(program.Unexpected(), "");
  EXPECT_TRUE(runs.empty());
  EXPECT_TRUE(program.Main().Commands().Files.UpdateFileHistoryList.empty());
  if (GetParam() == SimLink::Tcp) {
    EXPECT_FALSE(std::filesystem::exists(backup));
  } else {
    // The setting was kept first, and opened as a file logger.
    EXPECT_TRUE(std::filesystem::is_regular_file(backup)) << backup;
    EXPECT_TRUE(testsupport::ProcessEventsUntil([&] {
      return program.FindItem([](QTreeWidgetItem* i) {
               return i->data(0, Qt::UserRole + 1).toInt() == nodekind::FileLogger;
             }) != nullptr;
    }));
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, FirmwareUpdateRoad, ::testing::Values(SimLink::Tcp, SimLink::Pty),
                         [](const auto& info) { return std::string(info.param == SimLink::Tcp ? "Tcp" : "Pty"); });

}  // namespace FirmwareUpdateRoadTestFile
