// The main window's toolbars, buttons and side panel as widgets: a
// floating toolbar comes back where it was, the log button docks a
// registered log window, the help button undocks it, the menu states and
// the device-picture event reach the buttons.
#include <QAction>
#include <QPlainTextEdit>

#include <fstream>
#include <QApplication>
#include <QSplitter>
#include <QTextBrowser>
#include <QToolBar>

#include "app/ProtocolWindow.h"
#include "tests/support/ProgramWindow.h"

#include <gtest/gtest.h>

namespace MarvekMainPanelsTestFile {

// The program's window without a logger link, not shown until the test
// shows it.
testsupport::ProgramWindowOptions Options(const std::string& ini) {
  testsupport::ProgramWindowOptions options;
  options.Link = testsupport::SimLink::None;
  options.Show = false;
  options.ExtraIni = ini;
  return options;
}

TEST(MarvekMainFloating, AFloatingToolbarComesBackWhereItWas) {
  // The stored layout applies when the window shows. The toolbar fits on
  // the smallest screen a test meets (800 px): a window system may push a
  // window that does not fit back onto the screen.
  testsupport::ProgramWindowOptions options =
      Options("[Appearance]\r\nToolbarDocked=0\r\nToolbarTop=40\r\nToolbarLeft=30\r\nToolbarWidth=420\r\n");
  options.Show = true;
  testsupport::ProgramWindow program(options);
  TfMarvekMain& main = program.Main();
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !main.Start().First; }, 10000));
  EXPECT_TRUE(main.MainToolbar()->isFloating());
  EXPECT_FALSE(main.VarToolbar()->isFloating());
  const TWindowLayout now = main.CurrentLayout();
  EXPECT_FALSE(now.Main.Docked);
  EXPECT_EQ(now.Main.Top, 40);
  EXPECT_EQ(now.Main.Left, 30);
  EXPECT_EQ(now.Main.Width, 420);
  EXPECT_TRUE(now.Var.Docked);
  main.Start().SaveLayout(now, false);
  EXPECT_FALSE(ParamHandler->IniFile->ReadBool("Appearance", "ToolbarDocked", true));
  EXPECT_EQ(ParamHandler->IniFile->ReadInteger("Appearance", "ToolbarTop", 0), 40);
  EXPECT_EQ(ParamHandler->IniFile->ReadInteger("Appearance", "ToolbarLeft", 0), 30);
  EXPECT_EQ(ParamHandler->IniFile->ReadInteger("Appearance", "ToolbarWidth", 0), 420);
  EXPECT_TRUE(ParamHandler->IniFile->ReadBool("Appearance", "VarToolbarDocked", false));
  // Docked again.
  TWindowLayout docked = now;
  docked.Main.Docked = true;
  main.ApplyLayout(docked);
  EXPECT_FALSE(main.MainToolbar()->isFloating());
  EXPECT_TRUE(main.CurrentLayout().Main.Docked);
}

TEST(MarvekMainPanels, TheLogButtonDocksTheLogAndTheHelpButtonUndocksIt) {
  // A log window of another start is there already.
  std::vector<platform::WindowMessage> got;
  platform::MessageWindow log("TfProtZorqMain", [&](const platform::WindowMessage& m) {
    got.push_back(m);
    return 0;
  });
  testsupport::ProgramWindow program(Options("[Appearance]\r\nShowDeviceGraphic=1\r\n"));
  TfMarvekMain& main = program.Main();
  main.resize(1400, 700);
  main.show();
  QCoreApplication::processEvents();
  QAction* protocol = main.Action("ProtocolButton");
  ASSERT_NE(protocol, nullptr);
  protocol->trigger();
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return got.size() == 1; }, 5000));
  EXPECT_EQ(got[0].Msg, 2023u);
  EXPECT_EQ(got[0].LParam, main.SidePanelHandle());
  const int width = static_cast<int>(got[0].WParam % 65536);
  EXPECT_GT(width, 0);
  EXPECT_EQ(got[0].WParam / 65536, main.SidePanel()->height());
  EXPECT_TRUE(main.Start().ProtocolDocked);
  EXPECT_TRUE(ParamHandler->IniFile->ReadBool("Appearance", "ProtocolDocked", false));

  main.Action("HelpButton")->trigger();
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return got.size() == 2; }, 5000));
  EXPECT_EQ(got[1].Msg, 2024u);
  EXPECT_FALSE(protocol->isChecked());
  EXPECT_FALSE(main.Start().ProtocolDocked);
  EXPECT_TRUE(main.Start().HelpDocked);
  EXPECT_TRUE(main.HelpBrowser()->isVisible());
  main.Action("HelpButton")->trigger();
  EXPECT_FALSE(main.HelpBrowser()->isVisible());
  EXPECT_FALSE(main.Start().HelpDocked);
}

TEST(MarvekMainPanels, TheProgramsOwnLogWindowDocksIntoTheSidePanel) {
  testsupport::ProgramWindowOptions options = Options("[Appearance]\r\nShowDeviceGraphic=1\r\n");
  // The log of an earlier run.
  options.BeforeStart = [] { testsupport::WriteFile(ProgramLogWorkFile(), "first line\r\n"); };
  testsupport::ProgramWindow program(options);
  TfMarvekMain& main = program.Main();
  ASSERT_NE(main.LogWindow(), nullptr);
  const QString first = main.LogWindow()->Text()->toPlainText();
  EXPECT_TRUE(first.startsWith("first line")) << first.toStdString();
  main.resize(1400, 700);
  main.show();
  QCoreApplication::processEvents();
  QAction* protocol = main.Action("ProtocolButton");
  protocol->trigger();
  EXPECT_TRUE(protocol->isChecked());
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return main.LogWindow()->Docked(); }, 5000));
  EXPECT_EQ(main.LogWindow()->parentWidget(), main.SidePanel());
  // The window follows the file.
  main.LogWindow()->Follow();
  const QString before = main.LogWindow()->Text()->toPlainText();
  {
    std::ofstream out(ProgramLogWorkFile(), std::ios::app | std::ios::binary);
    out << "second line\r\n";
  }
  main.LogWindow()->Follow();
  EXPECT_EQ(main.LogWindow()->Text()->toPlainText(), before + "\nsecond line");
  protocol->trigger();
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !main.LogWindow()->Docked(); }, 5000));
  EXPECT_EQ(main.LogWindow()->parentWidget(), nullptr);
  // Docked again when the window ends: it leaves the panel with it.
  protocol->trigger();
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return main.LogWindow()->Docked(); }, 5000));
}

TEST(MarvekMainPanels, MenuStatesAndTheDevicePictureButton) {
  testsupport::ProgramWindow program(Options("[Appearance]\r\nShowDeviceGraphic=1\r\n"));
  TfMarvekMain& main = program.Main();
  EXPECT_TRUE(main.Action("DevicePictureButton")->isChecked());  // "ShowDeviceGraphic"
  platform::SendWindowMessage(main.Handle(), 1046, 8012, 0);
  EXPECT_FALSE(main.Action("DevicePictureButton")->isChecked());
  AutoDownloadMode = true;
  main.Start().UpdateMenus();
  EXPECT_FALSE(main.Action("ApplyButton")->isVisible());
  EXPECT_TRUE(main.Action("AutoDownloadButton")->isChecked());
  EXPECT_TRUE(main.Action("EmptySystemButton")->isVisible());
  AutoDownloadMode = false;
  main.Start().UpdateMenus();
  EXPECT_TRUE(main.Action("ApplyButton")->isVisible());
  EXPECT_FALSE(main.Action("AutoDownloadButton")->isChecked());
  EXPECT_FALSE(main.Action("Asap2Import")->isVisible());  // no converters beside the program
}

TEST(MarvekMainDocked, TheLogDocksAgainAtTheNextStart) {
  std::vector<platform::WindowMessage> got;
  platform::MessageWindow log("TfProtZorqMain", [&](const platform::WindowMessage& m) {
    got.push_back(m);
    return 0;
  });
  testsupport::ProgramWindowOptions options = Options("[Appearance]\r\nProtocolDocked=1\r\n");
  options.Show = true;
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return got.size() == 1; }, 5000));
  EXPECT_EQ(got[0].Msg, 2023u);
  EXPECT_TRUE(program.Main().Action("ProtocolButton")->isChecked());
  program.EndWindows();
  // Undocked at the end, and marked to dock again.
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return got.size() == 2; }, 5000));
  EXPECT_EQ(got[1].Msg, 2024u);
  EXPECT_TRUE(ParamHandler->IniFile->ReadBool("Appearance", "ProtocolDocked", false));
}

}  // namespace MarvekMainPanelsTestFile
