// A logger's setting saved to a file through the File menu, opened again as
// a file logger, listed under "Recent files"; then the program is closed and
// started again: the recent file and the tree width the user set are still
// there, and the recent entry opens the file.
#include <gtest/gtest.h>

#include <QSplitter>

#include <filesystem>
#include <string>

#include "app/LoggerTree.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace SettingFileRoadTestFile {

using testsupport::SimLink;

// The lines of the file as the logger holds them: its name in [200] key 1,
// the first channel's name and unit in [300] key 4.
bool HoldsTheLogger(const std::string& text) {
  return text.find("[200]\r\n1=Simkart,") != std::string::npos && text.find("[300]\r\n") != std::string::npos &&
         text.find("4=Speed,V,") != std::string::npos;
}

QTreeWidgetItem* FileLoggerItem(testsupport::ProgramWindow& program) {
  return program.FindItem(
      [](QTreeWidgetItem* i) { return i->data(0, Qt::UserRole + 1).toInt() == nodekind::FileLogger; });
}

class SettingFileRoad : public ::testing::TestWithParam<SimLink> {};

TEST_P(SettingFileRoad, SavedOpenedListedAndKeptOverARestart) {
  testsupport::ProgramWindowOptions options;
  options.Link = GetParam();
  testsupport::ProgramWindow program(options);
  platform::ScriptedUi& ui = program.Ui();
  ASSERT_TRUE(program.WaitForLogger());
  road::ClickItem(program.Main().LoggerTree(), program.Item("Simkart"));

  // Saved under a name typed without extension: the file gets ".LDD".
  const std::string folder = program.Home().Path("settings");
  std::filesystem::create_directories(folder);
  const std::string saved = folder + "/Road.LDD";
  ui.ExpectPrompt(platform::PromptKind::SaveFile, folder + "/Road", "Save");
  road::ClickMenuBar(&program.Main(), {"&File", "&Save logger to file"});
  ASSERT_TRUE(std::filesystem::is_regular_file(saved));
  EXPECT_TRUE(HoldsTheLogger(testsupport::ReadFile(saved)));

  // Opened: a file logger of that name joins the tree.
  ui.ExpectPrompt(platform::PromptKind::OpenFile, saved, "Open");
  road::ClickMenuBar(&program.Main(), {"&File", "&Load logger from file"});
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return FileLoggerItem(program) != nullptr; }));

  // "Recent files" lists it first.
  const QString entry = "&1 " + QString::fromStdString(saved);
  {
    QMenuBar* bar = program.Main().findChild<QMenuBar*>();
    QAction* file = road::ActionOf(bar, "&File");
    ASSERT_NE(file, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file).center());
    QAction* recent = road::ActionOf(file->menu(), "Recent &files");
    ASSERT_NE(recent, nullptr);
    QTest::mouseClick(file->menu(), Qt::LeftButton, {}, file->menu()->actionGeometry(recent).center());
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return road::Usable(recent->menu()); }));
    EXPECT_NE(road::ActionOf(recent->menu(), entry), nullptr);
    recent->menu()->close();
    file->menu()->close();
  }

  // The user makes the tree 180 wide in a window that fits on the smallest
  // screen a test meets (800 px; the pages keep their minimum width beside
  // the tree), and ends the program.
  program.Main().resize(780, 560);
  QCoreApplication::processEvents();
  auto* splitter = program.Main().findChild<QSplitter*>();
  ASSERT_NE(splitter, nullptr);
  QList<int> sizes = splitter->sizes();
  const int total = sizes[0] + sizes[1];
  sizes[0] = 180;
  sizes[1] = total - 180;
  splitter->setSizes(sizes);
  ASSERT_EQ(splitter->sizes().value(0), 180);
  // The opened file logger is unchanged: nothing to ask at the close.
  program.Restart();
  ASSERT_TRUE(program.WaitForLogger());
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !program.Start().First; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(program.Main().findChild<QSplitter*>()->sizes().value(0), 180);
  EXPECT_EQ(FileLoggerItem(program), nullptr);

  // The recent entry is still there and opens the file.
  road::ClickMenuBar(&program.Main(), {"&File", "Recent &files", entry});
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return FileLoggerItem(program) != nullptr; }));
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_EQ(program.Unexpected(), "");
}

INSTANTIATE_TEST_SUITE_P(Roads, SettingFileRoad, ::testing::Values(SimLink::Tcp, SimLink::Pty),
                         [](const auto& info) { return std::string(info.param == SimLink::Tcp ? "Tcp" : "Pty"); });

}  // namespace SettingFileRoadTestFile
