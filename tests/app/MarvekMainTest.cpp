// The main window as far as the start needs it, in this program: its class
// and socket, the long-lived windows, and its messages.
#include "frame/HelperLibraries.h"
#include "frame/StatusWindow.h"
#include "frame/widgets/WidgetServices.h"
#include "settings/SettingsServices.h"
#include "app/MarvekMain.h"
#include "comm/ComPortScan.h"
#include "comm/PortDiscovery.h"
#include "editors/channel/ChannelSetting.h"
#include "editors/interface/InterfaceEdit.h"
#include "editors/logger/DeviceGrafic.h"
#include "platform/UiService.h"
#include "app/DeviceCommands.h"
#include "app/MainCommands.h"
#include "comm/BasicLogger.h"
#include "editors/logger/KitFrame.h"
#include "editors/logger/LoggerSettingFrame.h"
#include <QPushButton>

#include "tests/support/TestSupport.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>
#include "tests/app/ProcessState.h"

namespace MarvekMainTestFile {


class MarvekMainTest : public apptest::ProcessStateTest {
 protected:
  void SetUp() override {
    SetPortEnumerator([] { return std::vector<TFoundPort>{}; });
    GetAllComPorts(true);
    SetComPortScanWindow([](TComPortScan&) {});
  }
  void TearDown() override {
    SetComPortScanWindow({});
    SetPortEnumerator({});
  }
  testsupport::TempHome home;
};

TEST_F(MarvekMainTest, TheMainWindowCanBeFoundAndTheLongLivedWindowsFollow) {
  TfMarvekMain main({});
  ASSERT_TRUE(main.CreatedOk());
  EXPECT_EQ(fMarvekMain, &main);
  EXPECT_EQ(GetMainFormHandle(), main.Handle());
  // Other programs reach it on its socket.
  EXPECT_TRUE(std::filesystem::exists(platform::MessageSocketFolder() + "/TfMarvekMain." +
                                      std::to_string(main.Handle())));
  EXPECT_EQ(platform::FindWindowInProcess("TfMarvekMain"), main.Handle());
  EXPECT_EQ(main.windowTitle().left(8), "test_app");
  TfChannelSetting channel;
  TfInterfaceEdit interfaceEdit;
  TfDeviceGrafic picture;
  EXPECT_EQ(fChannelSetting, &channel);
  EXPECT_EQ(channel.ChannelSettFrame, nullptr);
  EXPECT_EQ(fInterfaceEdit, &interfaceEdit);
  EXPECT_EQ(fDeviceGrafic, &picture);
  EXPECT_NE(platform::FindWindowInProcess("TfDeviceGrafic"), 0);
}

TEST_F(MarvekMainTest, AFirstWindowOnAFreshFolderShowsItsContent) {
  TfMarvekMain main({});
  main.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(main.size(), QSize(640, 400)) << "not shrunk to its size hint";
  main.close();
}

TEST_F(MarvekMainTest, FirstShowStartsCommunicationAndCloseStopsIt) {
  TfMarvekMain main({});
  main.show();
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return main.Start().CommunicationStarted; }));
  EXPECT_TRUE(main.Start().Initialized);
  ASSERT_NE(main.Start().Comm.Systems(), nullptr);
  EXPECT_EQ(CurrentLoggerSystems(), main.Start().Comm.Systems());
  ASSERT_TRUE(testsupport::ProcessEventsUntil([] { return !InSearch; }));
  main.close();
  EXPECT_TRUE(main.IsClosed());
  EXPECT_FALSE(main.Start().CommunicationStarted);
  EXPECT_EQ(main.Start().Comm.Systems(), nullptr);
  EXPECT_EQ(CurrentLoggerSystems(), nullptr);
  // Closed while no loop ran: no exit stays pending for the next loop (a
  // modal box of whatever comes next would end at once).
  QEventLoop box;
  bool ticked = false;
  QTimer::singleShot(10, &box, [&] {
    ticked = true;
    box.exit(7);
  });
  EXPECT_EQ(box.exec(), 7);
  EXPECT_TRUE(ticked);
}

// A window that has gone names nothing any more: status windows and
// dialogs opened after it (at the program's end) would stand over a
// deleted form, and the main window's services would send to a handle a
// later window may get.
TEST_F(MarvekMainTest, AStatusWindowOpenedAfterTheMainWindowWentHasNoDeletedOwner) {
  TQtFrameWidgets widgets;
  InstallFrameWidgets(&widgets);
  TSettingsServices* services = &SettingsServices();
  std::int32_t handle = 0;
  {
    TfMarvekMain main({});
    ASSERT_TRUE(main.CreatedOk());
    handle = main.Handle();
    EXPECT_EQ(widgets.MainForm(), &main);
    EXPECT_NE(&SettingsServices(), services);
  }
  EXPECT_EQ(widgets.MainForm(), nullptr);
  EXPECT_EQ(&SettingsServices(), services);
  EXPECT_NE(GetMainFormHandle(), handle);
  OpenStatusWindow("After the window", 1);
  ShowStatusLine(1, "still here");
  QCoreApplication::processEvents();
  CloseStatusWindow();
}

TEST_F(MarvekMainTest, AFurtherStartRestoresAMinimisedWindowAndItsFilesAreListed) {
  testsupport::WriteFile(home.Path("a.LDD"), "[100]\r\n");
  TfMarvekMain main({});
  main.showMinimized();
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !main.Start().First; }));
  platform::SendWindowMessage(main.Handle(), 1211, 0, 0);
  EXPECT_FALSE(main.isMinimized());
  EXPECT_TRUE(platform::SendCopyData(main.Handle(), home.Path("a.LDD") + ";" + std::string(1, '\0')));
  // The names open from the event loop, after the sender got its answer.
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return main.Start().QueuedFileCount() == 0; }));
  EXPECT_EQ(main.Start().OpenedFiles, std::vector<std::string>{home.Path("a.LDD")});
}



TEST_F(MarvekMainTest, TheKitFramesDownloadButtonFollowsTheMemoryDumpSwitch) {
  TfMarvekMain main({});
  TKitFrame* kit = main.KitFrame();
  ASSERT_NE(kit, nullptr);
  EXPECT_EQ(kit->DownloadButton->text(), "&Download");
  main.Commands().Device.SwitchMemoryDump(false);
  EXPECT_EQ(kit->DownloadButton->text(), "Memory&dump");
  EXPECT_TRUE(kit->DownloadButton->isEnabled());
  EXPECT_EQ(main.LoggerSettingFrame()->DownloadButton->text(), "Memory&dump");
  main.Commands().Device.SwitchMemoryDump(false);
  EXPECT_EQ(kit->DownloadButton->text(), "&Download");
  EXPECT_FALSE(MemoryDumpMode);
}

}  // namespace MarvekMainTestFile
