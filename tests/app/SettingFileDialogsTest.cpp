// The setting-file dialogs of the program's main window, answered through
// the UI service: the name a setting is saved under and what the open and
// save dialogs offer next.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/LoggerTree.h"
#include "app/MainCommands.h"
#include "tests/support/ProgramWindow.h"

namespace SettingFileDialogsTestFile {


class SettingFileDialogs : public ::testing::Test {
 protected:
  static testsupport::ProgramWindowOptions Options() {
    testsupport::ProgramWindowOptions options;
    options.Link = testsupport::SimLink::None;
    return options;
  }
  void SetUp() override {
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Start().Initialized; }));
    std::filesystem::create_directories(folder);
    testsupport::WriteFile(folder + "/Kart.LDD", simfix::Ldd("basic.LDD"));
    // The setting file opened as a file logger and selected.
    ui.ExpectPrompt(platform::PromptKind::OpenFile, folder + "/Kart.LDD", "Open");
    Menu(1001);
    QTreeWidgetItem* logger = nullptr;
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] {
      logger = program.FindItem(
          [](QTreeWidgetItem* i) { return i->data(0, Qt::UserRole + 1).toInt() == nodekind::FileLogger; });
      return logger != nullptr;
    }));
    program.Main().LoggerTree()->setCurrentItem(logger);
  }
  void TearDown() override { EXPECT_EQ(program.Unexpected(), ""); }
  void Menu(int tag) { program.Main().Commands().Menu.MenuCommand(tag); }
  // Where the last prompt started: its folder, "|", its file name.
  std::string LastPromptStart() const {
    const auto history = ui.History();
    return history.empty() ? std::string() : history.back().start;
  }

  testsupport::ProgramWindow program{Options()};
  platform::ScriptedUi& ui = program.Ui();
  const std::string folder = program.Home().Path("settings");
};

// A name typed without extension was saved without ".LDD", so the open
// dialog's filter hid it; the open dialog did not offer the saved file.
TEST_F(SettingFileDialogs, ANameTypedWithoutExtensionIsSavedAsLddAndOfferedByTheOpenDialog) {
  const struct {
    const char* typed;
    const char* saved;
  } rows[] = {
      {"MySetting", "MySetting.LDD"},
      {"Second.LDD", "Second.LDD"},
      {"Copy.ldd", "Copy.ldd"},
      {"Track.day", "Track.day"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.typed);
    const std::string saved = folder + "/" + r.saved;
    ui.ExpectPrompt(platform::PromptKind::SaveFile, folder + "/" + r.typed, "Save");
    Menu(1002);
    EXPECT_TRUE(std::filesystem::is_regular_file(saved));
    EXPECT_FALSE(std::filesystem::exists(folder + "/" + r.typed) && std::string(r.typed) != r.saved);
    EXPECT_EQ(program.Main().Commands().Files.FileHistoryList.front(), saved);
    // The open dialog offers the saved file, the save dialog as well.
    ui.ExpectPrompt(platform::PromptKind::OpenFile, std::nullopt, "Open");
    Menu(1001);
    EXPECT_EQ(LastPromptStart().substr(LastPromptStart().find('|') + 1), saved);
  }
  // Cancelled, the open dialog forgets its name; the save dialog still
  // offers the last saved file.
  ui.ExpectPrompt(platform::PromptKind::OpenFile, std::nullopt, "Open");
  Menu(1001);
  EXPECT_EQ(LastPromptStart().substr(LastPromptStart().find('|') + 1), "");
  ui.ExpectPrompt(platform::PromptKind::SaveFile, std::nullopt, "Save");
  Menu(1002);
  EXPECT_EQ(LastPromptStart().substr(LastPromptStart().find('|') + 1), folder + "/Track.day");
  EXPECT_EQ(ui.Pending(), 0u);
}

// The file opened is what the save dialog offers next.
TEST_F(SettingFileDialogs, TheSaveDialogOffersTheOpenedFile) {
  ui.ExpectPrompt(platform::PromptKind::SaveFile, std::nullopt, "Save");
  Menu(1002);
  EXPECT_EQ(LastPromptStart().substr(LastPromptStart().find('|') + 1), folder + "/Kart.LDD");
  EXPECT_EQ(ui.Pending(), 0u);
}

}  // namespace SettingFileDialogsTestFile
