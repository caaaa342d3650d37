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

#include "app/MarvekMain.h"
#include "app/ProtocolWindow.h"
#include "comm/ComPortScan.h"
#include "comm/PortDiscovery.h"
#include "frame/ParamHandler.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include "tests/app/ProcessState.h"

namespace MarvekMainPanelsTestFile {


class MarvekMainPanels : public apptest::ProcessStateTest {
 protected:
  void SetUp() override {
    SetPortEnumerator([] { return std::vector<TFoundPort>{}; });
    GetAllComPorts(true);
    CommunicationHooks() = {};
    CommunicationHooks().Start = [](bool) {};
    CommunicationHooks().Stop = [] {};
    SetComPortScanWindow([](TComPortScan&) {});
    testsupport::WriteFile(home.Path("Telvano.Ini"), ini);
    ParamHandler = new TParamHandler(home.Path("Telvano.Ini"));
  }
  void TearDown() override {
    delete ParamHandler;
    ParamHandler = nullptr;
    SetComPortScanWindow({});
    CommunicationHooks() = {};
    SetPortEnumerator({});
  }
  testsupport::TempHome home;
  std::string ini = "[Appearance]\r\nShowDeviceGraphic=1\r\n";
};

class MarvekMainFloating : public MarvekMainPanels {
 public:
  MarvekMainFloating() {
    ini = "[Appearance]\r\nToolbarDocked=0\r\nToolbarTop=40\r\nToolbarLeft=30\r\nToolbarWidth=900\r\n";
  }
};

TEST_F(MarvekMainFloating, AFloatingToolbarComesBackWhereItWas) {
  TfMarvekMain main({});
  EXPECT_TRUE(main.MainToolbar()->isFloating());
  EXPECT_FALSE(main.VarToolbar()->isFloating());
  const TWindowLayout now = main.CurrentLayout();
  EXPECT_FALSE(now.Main.Docked);
  EXPECT_EQ(now.Main.Top, 40);
  EXPECT_EQ(now.Main.Left, 30);
  EXPECT_EQ(now.Main.Width, 900);
  EXPECT_TRUE(now.Var.Docked);
  main.Start().SaveLayout(now, false);
  EXPECT_FALSE(ParamHandler->IniFile->ReadBool("Appearance", "ToolbarDocked", true));
  EXPECT_EQ(ParamHandler->IniFile->ReadInteger("Appearance", "ToolbarTop", 0), 40);
  EXPECT_EQ(ParamHandler->IniFile->ReadInteger("Appearance", "ToolbarLeft", 0), 30);
  EXPECT_EQ(ParamHandler->IniFile->ReadInteger("Appearance", "ToolbarWidth", 0), 900);
  EXPECT_TRUE(ParamHandler->IniFile->ReadBool("Appearance", "VarToolbarDocked", false));
  // Docked again.
  TWindowLayout docked = now;
  docked.Main.Docked = true;
  main.ApplyLayout(docked);
  EXPECT_FALSE(main.MainToolbar()->isFloating());
  EXPECT_TRUE(main.CurrentLayout().Main.Docked);
}

TEST_F(MarvekMainPanels, TheLogButtonDocksTheLogAndTheHelpButtonUndocksIt) {
  std::vector<platform::WindowMessage> got;
  platform::MessageWindow log("TfProtZorqMain", [&](const platform::WindowMessage& m) {
    got.push_back(m);
    return 0;
  });
  TfMarvekMain main({});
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

TEST_F(MarvekMainPanels, TheProgramsOwnLogWindowDocksIntoTheSidePanel) {
  testsupport::WriteFile(ProgramLogWorkFile(), "first line\r\n");
  TfMarvekMain main({});
  ASSERT_NE(main.LogWindow(), nullptr);
  EXPECT_EQ(main.LogWindow()->Text()->toPlainText(), "first line");
  main.resize(1400, 700);
  main.show();
  QCoreApplication::processEvents();
  QAction* protocol = main.Action("ProtocolButton");
  protocol->trigger();
  EXPECT_TRUE(protocol->isChecked());
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return main.LogWindow()->Docked(); }, 5000));
  EXPECT_EQ(main.LogWindow()->parentWidget(), main.SidePanel());
  // The window follows the file.
  {
    std::ofstream out(ProgramLogWorkFile(), std::ios::app | std::ios::binary);
    out << "second line\r\n";
  }
  main.LogWindow()->Follow();
  EXPECT_EQ(main.LogWindow()->Text()->toPlainText(), "first line\nsecond line");
  protocol->trigger();
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !main.LogWindow()->Docked(); }, 5000));
  EXPECT_EQ(main.LogWindow()->parentWidget(), nullptr);
  // Docked again when the window ends: it leaves the panel with it.
  protocol->trigger();
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return main.LogWindow()->Docked(); }, 5000));
}

TEST_F(MarvekMainPanels, MenuStatesAndTheDevicePictureButton) {
  TfMarvekMain main({});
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

class MarvekMainDocked : public MarvekMainPanels {
 public:
  MarvekMainDocked() { ini = "[Appearance]\r\nProtocolDocked=1\r\n"; }
};

TEST_F(MarvekMainDocked, TheLogDocksAgainAtTheNextStart) {
  std::vector<platform::WindowMessage> got;
  platform::MessageWindow log("TfProtZorqMain", [&](const platform::WindowMessage& m) {
    got.push_back(m);
    return 0;
  });
  {
    TfMarvekMain main({});
    main.show();
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return got.size() == 1; }, 5000));
    EXPECT_EQ(got[0].Msg, 2023u);
    EXPECT_TRUE(main.Action("ProtocolButton")->isChecked());
  }
  // Undocked at the end, and marked to dock again.
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return got.size() == 2; }, 5000));
  EXPECT_EQ(got[1].Msg, 2024u);
  EXPECT_TRUE(ParamHandler->IniFile->ReadBool("Appearance", "ProtocolDocked", false));
}


}  // namespace MarvekMainPanelsTestFile
