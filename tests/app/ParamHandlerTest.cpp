#include "frame/ParamHandler.h"

#include "comm/PortDiscovery.h"

#include "platform/UiService.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class ParamHandlerTest : public ::testing::Test {
 protected:
  void Open(const std::string& text) {
    if (!text.empty()) testsupport::WriteFile(file, text);
    ParamHandler = new TParamHandler(file);
  }
  void TearDown() override {
    delete ParamHandler;
    ParamHandler = nullptr;
    SearchModeOverrideActive = false;
  }
  std::string Stored() { return testsupport::ReadFile(file); }

  testsupport::TempHome home;
  std::string file = home.Path("Telvano.Ini");
};

}  // namespace

TEST_F(ParamHandlerTest, DefaultsWithoutFileAndWithoutObject) {
  EXPECT_EQ(GetMemoryStreamSize(), 8388608) << "no settings object";
  EXPECT_FALSE(GetReadFromAnalyzer());
  Open("");
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(GetSerialCommunication());
  EXPECT_FALSE(GetTCPCommunication());
  EXPECT_EQ(GetMemoryStreamSize(), 67108864);
  EXPECT_EQ(GetTCPSearchStart(), "192.168.1.40");
  EXPECT_EQ(GetTCPIPAdresses(), ",,,,,,,,");
  EXPECT_EQ(GetSettingPort(), 20001);
  EXPECT_EQ(GetProtocolWidth(300), 300);
  TFontSetting tree = ReadFontSetting("LoggerTree");
  EXPECT_EQ(tree.Name, "MS Sans Serif");
  EXPECT_EQ(tree.Size, 8);
  EXPECT_EQ(ReadFontSetting("ChannelGrid").Name, "FixedSys");
  SetTerminate(false);
  EXPECT_TRUE(std::filesystem::exists(file)) << "the first write creates the file";
  EXPECT_FALSE(GetTerminate());
}

TEST_F(ParamHandlerTest, MinimumsAreRaisedOnReadAndNothingIsWrittenBack) {
  Open("[Special]\r\nMemoryStreamSize=1000\r\nDashBoardTimerInterval=3\r\nBackupFileCount=0\r\n"
       "UploadWaitTime=2\r\n[COM]\r\nTCP PingTimeout=5\r\n[Appearance]\r\nProtocolWidth=900\r\n");
  const std::string before = Stored();
  EXPECT_EQ(GetMemoryStreamSize(), 8388608);
  EXPECT_EQ(GetDashBoardTimerInterval(), 10);
  EXPECT_EQ(GetBackupFileCount(), 1);
  EXPECT_EQ(GetUploadWaitTime(), 10);
  EXPECT_EQ(GetTCPPingTimeout(), 100);
  EXPECT_EQ(GetProtocolWidth(300), 300);
  EXPECT_EQ(Stored(), before);
}

TEST_F(ParamHandlerTest, LegacyKeySpellingsAndConversions) {
  Open("[Decompressor]\r\nDevideByOnOffTable=1\r\n[Special]\r\nCalibSamplingTime=1234\r\n");
  EXPECT_TRUE(GetDivideByOnOffTable());
  EXPECT_FALSE(GetDivideByStartStopTable());
  SetDivideByOnOffTable(false);
  EXPECT_FALSE(GetDivideByOnOffTable());
  EXPECT_NE(Stored().find("DevideByOnOffTable=1"), std::string::npos) << "the old key stays";
  EXPECT_NE(Stored().find("DivideByOnOffTable=0"), std::string::npos);
  EXPECT_DOUBLE_EQ(GetCalibSamplingTime(), 1.234);
  SetCalibSamplingTime(0.5);
  EXPECT_EQ(ParamHandler->IniFile->ReadInteger("Special", "CalibSamplingTime", 0), 500);
  SetWriteToAnalyzer(true);
  EXPECT_NE(Stored().find("WriteToAnanlyzer=1"), std::string::npos) << "the key keeps its spelling";
}

TEST_F(ParamHandlerTest, PerLoggerHexKeysAndCompanions) {
  Open("");
  EXPECT_EQ(SerialKey(76476), "00012ABC");
  SetDownloadBreak(76476, 3);
  SetDownloadBreakPathDL(76476, "/data/dl");
  SetDownloadBreakPathMes(76476, "/data/mes");
  EXPECT_EQ(GetDownloadBreak(76476), 3);
  EXPECT_NE(Stored().find("00012ABC_Path_DL=/data/dl"), std::string::npos);
  SetDownloadBreak(76476, 0);
  EXPECT_EQ(Stored().find("00012ABC"), std::string::npos) << "0 deletes the key and its companions";
  EXPECT_EQ(GetDownloadBreakPathMes(76476), "X");

  EXPECT_FALSE(AnySendSettingAfterDownload());
  SetSendSettingAfterDownload(0xFFFFFFFF, "/s/a.LDD", "Race");
  std::string name;
  EXPECT_EQ(GetSendSettingAfterDownload(0xFFFFFFFF, &name), "/s/a.LDD");
  EXPECT_EQ(name, "Race");
  EXPECT_TRUE(AnySendSettingAfterDownload());
  SetSendSettingAfterDownload(0xFFFFFFFF, "", "");
  EXPECT_FALSE(HasSendSettingAfterDownload(0xFFFFFFFF));
  EXPECT_EQ(GetSendSettingNameOfKey("FFFFFFFF"), "unknown");

  EXPECT_FALSE(IsInQQTestList(5));
  SetQQTestList(5, false);
  EXPECT_TRUE(IsInQQTestList(5));
  EXPECT_EQ(GetCalibrationType("oil temp"), 2);
  SetCalibrationType("oil temp", 1);
  EXPECT_NE(Stored().find("OIL TEMP=1"), std::string::npos);
}

TEST_F(ParamHandlerTest, SearchOverrideAndKitSystem) {
  Open("[COM]\r\nSerial Communication=1\r\nTCP Communication=0\r\n[User Interface]\r\nActAsKitSystem=1\r\n"
       "[Special]\r\nFullLogIn=1\r\nTerminateOnUSBRemoval=0\r\n");
  SearchModeOverrideActive = true;
  SearchModeOverride = 1;
  EXPECT_FALSE(GetSerialCommunication());
  EXPECT_TRUE(GetTCPCommunication());
  SearchModeOverrideActive = false;
  EXPECT_TRUE(GetSerialCommunication());
  EXPECT_FALSE(GetFullLogIn());
  EXPECT_TRUE(GetTerminateOnUSBRemoval());
  EXPECT_FALSE(GetWriteToAnalyzer());
}

TEST_F(ParamHandlerTest, ReadOnceValuesAndStream2Text) {
  Open("");
  EXPECT_EQ(GetStreamPacketSize(), 128);
  EXPECT_NE(Stored().find("StreamPacketSize=128"), std::string::npos) << "written when absent";
  ParamHandler->IniFile->WriteInteger("Special", "StreamPacketSize", 64);
  EXPECT_EQ(GetStreamPacketSize(), 128) << "kept for the run";
  SetSio2CANPairing("1-2");
  SetStream2TextDeviceName(0x1A, "Gateway");
  const std::string s2t = testsupport::ReadFile(home.Path("Stream2Text.Ini"));
  EXPECT_NE(s2t.find("Pairing=1-2"), std::string::npos);
  EXPECT_NE(s2t.find("1A=Gateway"), std::string::npos);
  SetLastDBCExportPath("/exports/can/a.dbc");
  EXPECT_EQ(GetLastDBCExportPath(), "/exports/can/");
}

TEST_F(ParamHandlerTest, ReadsFromAnotherThreadWhileTheGuiWrites) {
  Open("");
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop) (void)GetThreadPriority(), (void)GetTCPSearchStop();
  });
  for (int i = 0; i < 200; ++i) SetSendIDIncrement(i);
  stop = true;
  reader.join();
  EXPECT_EQ(GetSendIDIncrement(), 199);
}

#include "app/FontSetting.h"

#include <QColor>
#include <QFont>

TEST_F(ParamHandlerTest, FontSettingsOnWidgetFonts) {
  Open("[User Interface]\r\nChannelGrid FontName=Courier\r\nChannelGrid FontSize=11\r\n"
       "ChannelGrid FontStyle=5\r\nChannelGrid FontColor=255\r\n");
  QFont font;
  QColor color;
  ReadFontSetting("ChannelGrid", font, &color);
  EXPECT_EQ(font.family(), "Courier");
  EXPECT_EQ(font.pointSize(), 11);
  EXPECT_TRUE(font.bold());
  EXPECT_FALSE(font.italic());
  EXPECT_TRUE(font.underline());
  EXPECT_EQ(color, QColor(255, 0, 0));
  WriteFontSetting("Other", font, color);
  EXPECT_EQ(ReadFontSetting("Other").Style, 5);
  EXPECT_EQ(ReadFontSetting("Other").Color, 255);
}

TEST_F(ParamHandlerTest, FirstStartWithoutTheDataFolderCreatesItAndKeepsTheSettings) {
  // A fresh account: no "<data>/Telvano/" yet.
  const std::string fresh = home.Path("data/Telvano/telvano.Ini");
  ParamHandler = new TParamHandler(fresh);
  SetPortMap({{7, "/dev/ttyUSB3"}});
  SavePortMap(*ParamHandler->IniFile);
  delete ParamHandler;
  // The next run finds the port map.
  SetPortMap({});
  ParamHandler = new TParamHandler(fresh);
  LoadPortMap(*ParamHandler->IniFile);
  EXPECT_EQ(GetPortMap(), (std::map<int, std::string>{{7, "/dev/ttyUSB3"}}));
  SetPortMap({});
  EXPECT_EQ(std::filesystem::status(home.Path("data/Telvano")).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

TEST_F(ParamHandlerTest, AFailingSaveIsToldOncePerRunWithFileAndReason) {
  platform::ScriptedUi ui;
  platform::ScopedUi scoped(ui);
  ui.ExpectMessage("telvano.Ini");
  // The folder cannot be made: a plain file stands where it should be.
  testsupport::WriteFile(home.Path("blocked"), "x");
  const std::string file = home.Path("blocked/telvano.Ini");
  ParamHandler = new TParamHandler(file);
  ParamHandler->IniFile->WriteString("COM", "A", "1");
  ParamHandler->IniFile->WriteString("COM", "B", "2");
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  ASSERT_EQ(ui.History().size(), 1u) << "one message, not one per write";
  EXPECT_NE(ui.History()[0].text.find(home.Path("blocked/telvano.Ini")), std::string::npos);
  EXPECT_NE(ui.History()[0].text.find("Not a directory"), std::string::npos) << ui.History()[0].text;
  EXPECT_TRUE(ui.Unexpected().empty());
  EXPECT_EQ(ParamHandler->IniFile->ReadString("COM", "B", ""), "2") << "the value stays for this run";
}
