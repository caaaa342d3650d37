// The options window's page "Software Dashboard": the hot key a user gives
// one board in the open window is written on OK, also when another board
// was deleted meanwhile (the delete refills the list from the folder). The
// fault: the refill read every key from the settings file again, so the
// key set but not yet written was gone from its row and from the file.
#include <gtest/gtest.h>

#include <QKeySequenceEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <string>

#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"
#include "tests/support/TestSupport.h"

namespace SoftDashKeysRoadTestFile {

// The centre of the name cell of the board's row.
QPoint RowOf(QTableWidget* grid, const QString& board) {
  for (int r = 0; r < grid->rowCount(); ++r)
    if (grid->item(r, 1) && grid->item(r, 1)->text() == board) return grid->visualItemRect(grid->item(r, 1)).center();
  ADD_FAILURE() << "no row " << board.toStdString();
  return {};
}

// Two boards "Lap" and "Race" without keys. "Lap" gets Ctrl+F5 in its
// hot-key dialog; "Race" is deleted (Yes); OK. A shortcut is the virtual
// key code plus 4000h for Ctrl: F5 is 74h, so Ctrl+F5 is 4074h = 16500.
TEST(SoftDashKeysRoad, AKeySetInTheWindowSurvivesTheDeleteOfAnotherBoard) {
  testsupport::ProgramWindow program;
  ASSERT_TRUE(program.WaitForLogger());
  const std::string folder = Translator->UserDataPath() + "SoftDash/";
  std::filesystem::create_directories(folder);
  for (const char* board : {"Lap.BRD", "Race.BRD"}) std::ofstream(folder + board) << "[Window]\n";
  program.Ui().ExpectQuestion(platform::Answer::Yes);  // delete "Race"?

  QString lapShown, lapBefore;
  int rowsLeft = -1;
  road::WhenShown options(road::Named("FEditCommParams"), [&](QWidget* w) {
    road::ClickTab(w->findChild<QTabWidget*>(), "Software Dashboard");
    auto* grid = w->findChild<QTableWidget*>("SoftDashGrid");
    ASSERT_TRUE(road::Usable(grid));
    ASSERT_EQ(grid->rowCount(), 2);
    road::WhenShown hotKey(road::Named("fHotKey"), [](QWidget* h) {
      auto* edit = h->findChild<QKeySequenceEdit*>("HotKeyEdit");
      ASSERT_TRUE(road::Usable(edit));
      QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
      QTest::keyClick(edit, Qt::Key_F5, Qt::ControlModifier);
      road::ClickButton(road::ButtonOf(h, "&OK"));
    });
    const QPoint lap = RowOf(grid, "Lap");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, lap);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, lap);
    ASSERT_TRUE(hotKey.Done());
    for (int r = 0; r < grid->rowCount(); ++r)
      if (grid->item(r, 1)->text() == "Lap") lapBefore = grid->item(r, 2)->text();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, RowOf(grid, "Race"));
    road::ClickButton(road::ButtonOf(w, "&Delete"));
    rowsLeft = grid->rowCount();
    if (rowsLeft == 1) lapShown = grid->item(0, 2)->text();
    road::ClickButton(road::ButtonOf(w, "&OK"));
  });
  road::ClickMenuBar(&program.Main(), {"&Device", "&Settings"});
  ASSERT_TRUE(options.Done());
  EXPECT_EQ(program.Ui().Pending(), 0u);

  EXPECT_FALSE(lapBefore.isEmpty()) << "the dialog's key did not reach the row";
  EXPECT_EQ(rowsLeft, 1);
  EXPECT_EQ(lapShown, lapBefore) << "the delete dropped the key the row showed";
  EXPECT_FALSE(std::filesystem::exists(folder + "Race.BRD"));
  EXPECT_EQ(ParamHandler->IniFile->ReadInteger("SoftDashKeys", "Lap", 0), 16500);
  EXPECT_EQ(ParamHandler->IniFile->ReadInteger("SoftDashKeys", "Race", 0), 0);
  // The settings file is written with each change.
  const std::string text = testsupport::ReadFile(program.ProgramSettingsFile());
  const auto from = text.find("[SoftDashKeys]");
  ASSERT_NE(from, std::string::npos) << text;
  const std::string section = text.substr(from, text.find("\n[", from) - from);
  EXPECT_NE(section.find("\nLap=16500\r"), std::string::npos) << section;
  EXPECT_EQ(program.Unexpected(), "");
}

}  // namespace SoftDashKeysRoadTestFile
