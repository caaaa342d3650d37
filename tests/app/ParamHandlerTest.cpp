/*
 * Checks the program settings getters and setters against real INI files in a temporary home
 * folder. The accessors are free functions that work on the global ParamHandler, so a test first
 * creates that object, usually through Open, then calls them and compares either their results or
 * the text on disk. Single tests cover limits, old key spellings, per-logger keys, overrides,
 * threads and failing saves, while a table of rows runs each listed key once without a file and
 * once from a fixture holding all rows together. The handler, the search override, the port map
 * and the scripted message service are shared by the whole process, so their state has to be put
 * back before the next test.
 */
#include "frame/ParamHandler.h"

#include "comm/PortDiscovery.h"

#include "platform/UiService.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "frame/widgets/FontSetting.h"
#include <QColor>
#include <QFont>
#include <cstdio>
#include <functional>
#include <map>
#include "frame/Translator.h"
#include "tests/settings/LogCapture.h"
#include "tests/app/ProcessState.h"

namespace ParamHandlerTestFile {


// Owns the global handler for the length of one test. A test may also create the handler itself
// when it needs another path, and TearDown then deletes that one.
class ParamHandlerTest : public apptest::ProcessStateTest {
 protected:
  // Empty text writes no file, so the handler starts on a path where nothing exists unless the
  // test put a file there. Calling this while a handler is alive would lose the old pointer, so a
  // second Open in one test needs a delete first.
  void Open(const std::string& text) {
    if (!text.empty()) testsupport::WriteFile(file, text);
    ParamHandler = new TParamHandler(file);
  }
  // Runs after a failed assertion too. A test that deletes the handler itself must set the pointer
  // to nullptr or to a new object before it ends, or the delete here would hit freed memory.
  void TearDown() override {
    delete ParamHandler;
    ParamHandler = nullptr;
    // The override is a global outside the handler, so deleting the handler does not end it and
    // later tests would read the wrong search mode.
    SearchModeOverrideActive = false;
  }
  // Reads the file from disk again on each call, so checks on the result prove that a setter has
  // really saved and not just changed a value in memory.
  std::string Stored() { return testsupport::ReadFile(file); }

  // Has to stay above file, because members are initialised in declaration order and the path of
  // file is built from home.
  testsupport::TempHome home;
  std::string file = home.Path("Telvano.Ini");
};


// Goes through three stages in a fixed order: no handler, a handler without a file, and the file
// made by the first write. Creating the handler or reading from it must not create the file, which
// is why the existence check sits between Open and the first setter.
TEST_F(ParamHandlerTest, DefaultsWithoutFileAndWithoutObject) {
  // Without a handler the result is 8 MiB (8 * 1024 * 1024), the same value the getter uses as its
  // minimum. With a handler but no key it is 64 MiB, so the two fallbacks differ.
  EXPECT_EQ(GetMemoryStreamSize(), 8388608) << "no settings object";
  EXPECT_FALSE(GetReadFromAnalyzer());
  Open("");
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(GetSerialCommunication());
  EXPECT_FALSE(GetTCPCommunication());
  EXPECT_EQ(GetMemoryStreamSize(), 67108864);
  EXPECT_EQ(GetTCPSearchStart(), "192.168.1.40");
  // Eight commas separate nine empty fields; an empty list still keeps its separators.
  EXPECT_EQ(GetTCPIPAdresses(), ",,,,,,,,");
  EXPECT_EQ(GetSettingPort(), 20001);
  EXPECT_EQ(GetProtocolWidth(300), 300);
  TFontSetting tree = ReadFontSetting("LoggerTree");
  EXPECT_EQ(tree.Name, "MS Sans Serif");
  EXPECT_EQ(tree.Size, 8);
  EXPECT_EQ(ReadFontSetting("ChannelGrid").Name, "FixedSys");
  // Terminate reads as true when the key is absent, so reading false afterwards shows that the
  // written value is used and not the default.
  SetTerminate(false);
  EXPECT_TRUE(std::filesystem::exists(file)) << "the first write creates the file";
  EXPECT_FALSE(GetTerminate());
}

TEST_F(ParamHandlerTest, MinimumsAreRaisedOnReadAndNothingIsWrittenBack) {
  // Each number in the first two sections lies below its minimum, for example 1000 against 8388608
  // and 3 against 10. ProtocolWidth is the opposite case, a value that is too large.
  Open("[Special]\r\nMemoryStreamSize=1000\r\nDashBoardTimerInterval=3\r\nBackupFileCount=0\r\n"
       "UploadWaitTime=2\r\n[COM]\r\nTCP PingTimeout=5\r\n[Appearance]\r\nProtocolWidth=900\r\n");
  // Taken before the first getter runs, so a getter that wrote its corrected value back would make
  // the final comparison fail.
  const std::string before = Stored();
  EXPECT_EQ(GetMemoryStreamSize(), 8388608);
  EXPECT_EQ(GetDashBoardTimerInterval(), 10);
  EXPECT_EQ(GetBackupFileCount(), 1);
  EXPECT_EQ(GetUploadWaitTime(), 10);
  EXPECT_EQ(GetTCPPingTimeout(), 100);
  // The argument is the default and also caps the result: a stored 900 gives 300, while the stored
  // 200 in KeyRows gives 200.
  EXPECT_EQ(GetProtocolWidth(300), 300);
  EXPECT_EQ(Stored(), before);
}

TEST_F(ParamHandlerTest, LegacyKeySpellingsAndConversions) {
  // Only the old spelling is in the file, so the getter has to fall back to it. The start/stop key
  // is absent in both spellings and gives false.
  Open("[Decompressor]\r\nDevideByOnOffTable=1\r\n[Special]\r\nCalibSamplingTime=1234\r\n");
  EXPECT_TRUE(GetDivideByOnOffTable());
  EXPECT_FALSE(GetDivideByStartStopTable());
  // The setter writes the new spelling and leaves the old line at 1. The next read still gives
  // false because the new key is looked at first.
  SetDivideByOnOffTable(false);
  EXPECT_FALSE(GetDivideByOnOffTable());
  EXPECT_NE(Stored().find("DevideByOnOffTable=1"), std::string::npos) << "the old key stays";
  EXPECT_NE(Stored().find("DivideByOnOffTable=0"), std::string::npos);
  // The file holds whole thousandths while the accessors use a double: 1234 reads as 1.234, and
  // setting 0.5 stores 500.
  EXPECT_DOUBLE_EQ(GetCalibSamplingTime(), 1.234);
  SetCalibSamplingTime(0.5);
  EXPECT_EQ(ParamHandler->IniFile->ReadInteger("Special", "CalibSamplingTime", 0), 500);
  // The key on disk is misspelled and must remain so, since correcting it would make values in
  // existing files unreachable.
  SetWriteToAnalyzer(true);
  EXPECT_NE(Stored().find("WriteToAnanlyzer=1"), std::string::npos) << "the key keeps its spelling";
}

TEST_F(ParamHandlerTest, PerLoggerHexKeysAndCompanions) {
  Open("");
  // 76476 is 0x12ABC, padded with zeros to eight upper-case hex digits. Keys for one logger in
  // several sections are built this way.
  EXPECT_EQ(SerialKey(76476), "00012ABC");
  // Stores the break state under the plain hex key; the two path setters add keys with the same
  // hex prefix and a suffix.
  SetDownloadBreak(76476, 3);
  SetDownloadBreakPathDL(76476, "/data/dl");
  SetDownloadBreakPathMes(76476, "/data/mes");
  EXPECT_EQ(GetDownloadBreak(76476), 3);
  EXPECT_NE(Stored().find("00012ABC_Path_DL=/data/dl"), std::string::npos);
  SetDownloadBreak(76476, 0);
  // Searching for the bare prefix covers all three keys at once, because the companion keys begin
  // with it too.
  EXPECT_EQ(Stored().find("00012ABC"), std::string::npos) << "0 deletes the key and its companions";
  // A missing break path reads as "X" and not as an empty string.
  EXPECT_EQ(GetDownloadBreakPathMes(76476), "X");

  EXPECT_FALSE(AnySendSettingAfterDownload());
  // The largest 32-bit serial number checks that the key comes out as FFFFFFFF and is not handled
  // as a negative number.
  SetSendSettingAfterDownload(0xFFFFFFFF, "/s/a.LDD", "Race");
  std::string name;
  EXPECT_EQ(GetSendSettingAfterDownload(0xFFFFFFFF, &name), "/s/a.LDD");
  EXPECT_EQ(name, "Race");
  EXPECT_TRUE(AnySendSettingAfterDownload());
  // An empty path removes the entry. The name is gone with it, so the lookup by key falls back to
  // "unknown".
  SetSendSettingAfterDownload(0xFFFFFFFF, "", "");
  EXPECT_FALSE(HasSendSettingAfterDownload(0xFFFFFFFF));
  EXPECT_EQ(GetSendSettingNameOfKey("FFFFFFFF"), "unknown");

  EXPECT_FALSE(IsInQQTestList(5));
  // Being in the list depends on the key existing, not on its value: storing false still makes
  // IsInQQTestList true.
  SetQQTestList(5, false);
  EXPECT_TRUE(IsInQQTestList(5));
  // 2 is the result for a type that was never stored. The name is put in upper case to form the
  // key, so callers may pass it in lower case.
  EXPECT_EQ(GetCalibrationType("oil temp"), 2);
  SetCalibrationType("oil temp", 1);
  EXPECT_NE(Stored().find("OIL TEMP=1"), std::string::npos);
}

TEST_F(ParamHandlerTest, SearchOverrideAndKitSystem) {
  // The file asks for serial and not TCP, the reverse of what the override selects, so each check
  // shows which source was used.
  Open("[COM]\r\nSerial Communication=1\r\nTCP Communication=0\r\n[User Interface]\r\nActAsKitSystem=1\r\n"
       "[Special]\r\nFullLogIn=1\r\nTerminateOnUSBRemoval=0\r\n");
  SearchModeOverrideActive = true;
  SearchModeOverride = 1;
  EXPECT_FALSE(GetSerialCommunication());
  EXPECT_TRUE(GetTCPCommunication());
  // Switching the override off brings the file's value back at once.
  SearchModeOverrideActive = false;
  EXPECT_TRUE(GetSerialCommunication());
  // With ActAsKitSystem=1 the stored values no longer count: FullLogIn=1 reads as false and
  // TerminateOnUSBRemoval=0 reads as true.
  EXPECT_FALSE(GetFullLogIn());
  EXPECT_TRUE(GetTerminateOnUSBRemoval());
  EXPECT_FALSE(GetWriteToAnalyzer());
}

TEST_F(ParamHandlerTest, ReadOnceValuesAndStream2Text) {
  Open("");
  // The first read finds no key, returns 128 and also writes it to the file, unlike the getters
  // that leave a missing key missing.
  EXPECT_EQ(GetStreamPacketSize(), 128);
  EXPECT_NE(Stored().find("StreamPacketSize=128"), std::string::npos) << "written when absent";
  // Changes the value behind the getter's back. The getter keeps its first result as long as this
  // handler lives; a new handler reads the file again, which the second pass over KeyRows relies
  // on.
  ParamHandler->IniFile->WriteInteger("Special", "StreamPacketSize", 64);
  EXPECT_EQ(GetStreamPacketSize(), 128) << "kept for the run";
  // These two setters write to Stream2Text.Ini in the same folder, not to the main settings file.
  // The device key is plain hex without padding, so 0x1A becomes "1A" and not an eight-digit key.
  SetSio2CANPairing("1-2");
  SetStream2TextDeviceName(0x1A, "Gateway");
  const std::string s2t = testsupport::ReadFile(home.Path("Stream2Text.Ini"));
  EXPECT_NE(s2t.find("Pairing=1-2"), std::string::npos);
  EXPECT_NE(s2t.find("1A=Gateway"), std::string::npos);
  // The setter takes a full file name, but only the folder with its trailing slash can be read
  // back.
  SetLastDBCExportPath("/exports/can/a.dbc");
  EXPECT_EQ(GetLastDBCExportPath(), "/exports/can/");
}

// Has one thread read while another writes. The final value is a small part of the check; a crash
// or a hang is the main sign that locking has been broken.
TEST_F(ParamHandlerTest, ReadsFromAnotherThreadWhileTheGuiWrites) {
  Open("");
  std::atomic<bool> stop{false};
  // The lambda holds stop by reference, so the thread has to be joined before stop goes out of
  // scope.
  std::thread reader([&] {
    while (!stop) (void)GetThreadPriority(), (void)GetTCPSearchStop();
  });
  for (int i = 0; i < 200; ++i) SetSendIDIncrement(i);
  // Must come before join, because the reader loops until it sees the flag and join would
  // otherwise wait forever.
  stop = true;
  reader.join();
  EXPECT_EQ(GetSendIDIncrement(), 199);
}



TEST_F(ParamHandlerTest, FontSettingsOnWidgetFonts) {
  // Style 5 is 1 + 4, bold and underline, with the italic bit 2 left out. Colour 255 has its low
  // byte set, which is red here, so it must become QColor(255, 0, 0) and not blue.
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
  // Writes the same font under another name to check the way back: the flags must pack to 5 again
  // and the colour to 255.
  WriteFontSetting("Other", font, color);
  EXPECT_EQ(ReadFontSetting("Other").Style, 5);
  EXPECT_EQ(ReadFontSetting("Other").Color, 255);
}

// ---- every key of the program settings -----------------------------------




std::string B(bool v) { return v ? "1" : "0"; }
std::string I(int v) { return std::to_string(v); }
// %g drops trailing zeros and keeps six significant digits, so 2.5 gives "2.5" and 1.234 gives
// "1.234". An expected value with more digits would not match.
std::string D(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// One setting with its two expected results. The section is kept apart from the line so that rows
// of the same section can be gathered under one header.
struct KeyRow {
  const char* section;
  const char* stored;  // the key's line(s) in the fixture
  // Captures nothing and reaches the handler through the global at call time, so the same rows
  // work before and after the handler is replaced.
  std::function<std::string()> get;
  std::string byDefault;  // an empty file
  std::string fromFile;   // the fixture
};

// Defaults, spellings and limits as the program settings' table states
// them; each fixture value differs from its default.
std::vector<KeyRow> KeyRows() {
  // All rows end up in one file, so a new row must not change what another row reads.
  // ActAsKitSystem=1, for instance, would spoil the FullLogIn row. For MaxWaitTime the expected
  // text is "500" without the key and "750" with "MaxWaitTime=750".
  return {
      {"COM", "Serial Communication=0", [] { return B(GetSerialCommunication()); }, "1", "0"},
      {"COM", "TCP Communication=1", [] { return B(GetTCPCommunication()); }, "0", "1"},
      {"COM", "MaxWaitTime=750", [] { return I(GetMaxWaitTime()); }, "500", "750"},
      {"COM", "TCP PingTimeout=250", [] { return I(GetTCPPingTimeout()); }, "100", "250"},
      {"COM", "TCPDownloadTimeOut=3000", [] { return I(GetTCPDownloadTimeOut()); }, "2000", "3000"},
      {"COM", "UsbDownloadWithoutChecksum=1", [] { return B(GetUsbDownloadWithoutChecksum()); }, "0", "1"},
      {"COM", "SearchOnNativeSIO=1", [] { return B(GetSearchOnNativeSIO()); }, "0", "1"},
      {"COM", "ReplacePortsOnScan=0", [] { return B(GetReplacePortsOnScan()); }, "1", "0"},
      {"COM", "SearchOnBlueTooth=1", [] { return B(GetSearchOnBlueTooth()); }, "0", "1"},
      {"COM", "AutoScanPortsWanted=1", [] { return B(GetAutoScanPortsWanted()); }, "0", "1"},
      {"COM", "TCP IP Adresses=10.0.0.9,,,,,,,,", [] { return GetTCPIPAdresses(); }, ",,,,,,,,", "10.0.0.9,,,,,,,,"},
      {"COM", "TCP Usage=1,,,,,,,,", [] { return GetTCPUsage(); }, "1,0,0,0,0,0,0,0,", "1,,,,,,,,"},
      {"Special", "FullLogIn=0", [] { return B(GetFullLogIn()); }, "1", "0"},
      {"Special", "Terminate=0", [] { return B(GetTerminate()); }, "1", "0"},
      {"Special", "ThreadPriority=5", [] { return I(GetThreadPriority()); }, "3", "5"},
      {"Special", "ReadFromAnalyzer=1", [] { return B(GetReadFromAnalyzer()); }, "0", "1"},
      {"Special", "WriteToAnanlyzer=1", [] { return B(GetWriteToAnalyzer()); }, "0", "1"},
      {"Special", "EmptyLoggerAfterDownload=0", [] { return B(GetEmptyLoggerAfterDownload()); }, "1", "0"},
      {"Special", "UpdatePath=/upd/", [] { return GetUpdatePath(); }, "", "/upd/"},
      {"Special", "ShowTimer=0", [] { return B(GetShowTimer()); }, "1", "0"},
      {"Special", "SingleChannelRead=1", [] { return B(GetSingleChannelRead()); }, "0", "1"},
      {"Special", "CheckFirmwareVersions=0", [] { return B(GetCheckFirmwareVersions()); }, "1", "0"},
      {"Special", "MemoryStreamSize=16777216", [] { return I(GetMemoryStreamSize()); }, "67108864", "16777216"},
      {"Special", "DashBoardTimerInterval=40", [] { return I(GetDashBoardTimerInterval()); }, "25", "40"},
      {"Special", "BackupFileCount=4", [] { return I(GetBackupFileCount()); }, "9", "4"},
      {"Special", "TerminateOnUSBRemoval=1", [] { return B(GetTerminateOnUSBRemoval()); }, "0", "1"},
      {"Special", "SpeedChannelNumber=7", [] { return I(GetSpeedChannelNumber()); }, "0", "7"},
      {"Special", "BlockCheck=0", [] { return B(GetBlockCheck()); }, "1", "0"},
      {"Special", "ShadowSettingSubDir=Shadow", [] { return GetShadowSettingSubDir(); }, "", "Shadow"},
      {"Special", "CombineCanDBChannels=1", [] { return B(GetCombineCanDBChannels()); }, "0", "1"},
      {"Special", "CalibrationBeepWanted=0", [] { return B(GetCalibrationBeepWanted()); }, "1", "0"},
      {"Special", "TCPSearchStart=10.1.1.1", [] { return GetTCPSearchStart(); }, "192.168.1.40", "10.1.1.1"},
      {"Special", "TCPSearchStop=10.1.1.9", [] { return GetTCPSearchStop(); }, "192.168.1.71", "10.1.1.9"},
      {"Special", "StreamPacketSize=64", [] { return I(GetStreamPacketSize()); }, "128", "64"},
      {"Special", "ReadChannelValueCycleTime=50", [] { return I(GetReadChannelValueCycleTime()); }, "25", "50"},
      {"Special", "CalibSamplingTime=1234", [] { return D(GetCalibSamplingTime()); }, "2.5", "1.234"},
      {"Special", "SendIDIncrement=3", [] { return I(GetSendIDIncrement()); }, "1", "3"},
      {"Special", "UploadWaitTime=25", [] { return I(GetUploadWaitTime()); }, "10", "25"},
      {"Special", "AutoExchangeUsbPorts=0", [] { return B(GetAutoExchangeUsbPorts()); }, "1", "0"},
      {"Special", "QuickPartlyDownload=1", [] { return B(GetQuickPartlyDownload()); }, "0", "1"},
      {"Special", "LoadFileAndSendWanted=1", [] { return B(GetLoadFileAndSendWanted()); }, "0", "1"},
      {"Special", "FillSpecGroupAtDownload=1", [] { return B(GetFillSpecGroupAtDownload()); }, "0", "1"},
      {"Special", "SpecGroupAtDownloadHaveToBeFilled=0", [] { return B(GetSpecGroupAtDownloadHaveToBeFilled()); }, "1", "0"},
      {"Special", "AskNoPermanentFileQuestion=1", [] { return B(GetAskNoPermanentFileQuestion()); }, "0", "1"},
      {"Special", "FreqNotTwoPower=1", [] { return B(GetFreqNotTwoPower()); }, "0", "1"},
      {"Special", "CompleteProtocol=0", [] { return B(GetCompleteProtocol()); }, "1", "0"},
      {"Special", "CompareSentSetting=1", [] { return B(GetCompareSentSetting()); }, "0", "1"},
      {"Special", "AutoDLReturn=1", [] { return B(GetAutoDLReturn()); }, "0", "1"},
      {"User Interface", "LoggerTree FontName=Arial", [] { return ReadFontSetting("LoggerTree").Name; }, "MS Sans Serif", "Arial"},
      {"User Interface", "LoggerTree FontSize=12", [] { return I(ReadFontSetting("LoggerTree").Size); }, "8", "12"},
      {"User Interface", "Grid FontName=Courier", [] { return ReadFontSetting("Grid").Name; }, "FixedSys", "Courier"},
      {"User Interface", "Grid FontSize=10", [] { return I(ReadFontSetting("Grid").Size); }, "9", "10"},
      {"User Interface", "Grid FontStyle=3", [] { return I(ReadFontSetting("Grid").Style); }, "0", "3"},
      {"User Interface", "Grid FontColor=255", [] { return I(ReadFontSetting("Grid").Color); }, "0", "255"},
      {"User Interface", "GridCellHeight=24", [] { return I(GetGridCellHeight()); }, "20", "24"},
      {"User Interface", "RightAlignValues=0", [] { return B(GetRightAlignValues()); }, "1", "0"},
      {"User Interface", "SimultaneousSampling=1", [] { return B(GetSimultaneousSampling()); }, "0", "1"},
      {"User Interface", "BlockBackGroundColor=255", [] { return I(GetBlockBackGroundColor()); }, "16773375", "255"},
      {"Appearance", "FilterActive=1", [] { return B(GetFilterActive()); }, "0", "1"},
      {"Appearance", "FilterDepth=8", [] { return I(GetFilterDepth()); }, "5", "8"},
      {"Appearance", "ShowTable_Lap=0", [] { return B(GetShowTable("Lap")); }, "1", "0"},
      {"Appearance", "ShowDeviceGraphic=0", [] { return B(GetShowDeviceGraphic()); }, "1", "0"},
      {"Appearance", "ProtocolWidth=200", [] { return I(GetProtocolWidth(300)); }, "300", "200"},
      {"Appearance", "ProtocolDocked=1", [] { return B(GetProtocolDocked()); }, "0", "1"},
      {"Telemetry", "SettingPort=21001", [] { return I(GetSettingPort()); }, "20001", "21001"},
      {"Telemetry", "DataPort=21000", [] { return I(GetDataPort()); }, "20000", "21000"},
      {"Telemetry", "COM=3", [] { return I(GetTelemetryCOM()); }, "1", "3"},
      {"Telemetry", "COM Baudrate=57600", [] { return I(GetTelemetryCOMBaudrate()); }, "115200", "57600"},
      {"Telemetry", "MaxTimeWithoutData=8000", [] { return I(GetMaxTimeWithoutData()); }, "5000", "8000"},
      {"Telemetry", "Setting=race.LDD", [] { return GetTelemetrySetting(); }, "", "race.LDD"},
      {"Telemetry", "Show speed buttons=1", [] { return B(GetShowSpeedButtons()); }, "0", "1"},
      {"Telemetry", "UseTeleServerRingBuffer=1", [] { return B(GetUseTeleServerRingBuffer()); }, "0", "1"},
      {"Telemetry", "WriteErrorsToProtocol=0", [] { return B(GetWriteErrorsToProtocol()); }, "1", "0"},
      {"Decompressor", "Minimum Run Length=20", [] { return I(GetMinimumRunLength()); }, "10", "20"},
      // Only the older spellings are stored: they still count.
      {"Decompressor", "DevideByOnOffTable=1", [] { return B(GetDivideByOnOffTable()); }, "0", "1"},
      {"Decompressor", "DevideByStartStopTable=1", [] { return B(GetDivideByStartStopTable()); }, "0", "1"},
      {"CAN-Stream", "CreateStatisticChannels=1", [] { return B(GetCreateStatisticChannels()); }, "0", "1"},
      {"CAN-Stream", "ShowStreamStatistics=0", [] { return B(GetShowStreamStatistics()); }, "1", "0"},
      {"CAN-Stream", "ShowStreamOptions=0", [] { return B(GetShowStreamOptions()); }, "1", "0"},
      {"Sio2CAN", "AutoDetect=0", [] { return B(GetSio2CANAutoDetect()); }, "1", "0"},
      {"Recent", "LastDash=b.BRD", [] { return GetLastDash(); }, "", "b.BRD"},
      {"Recent", "LastDBCFile=c.dbc", [] { return GetLastDBCFile(); }, "", "c.dbc"},
      {"Recent", "LastA2LFile=e.a2l", [] { return GetLastA2LFile(); }, "", "e.a2l"},
      {"Recent", "LastCCPFile=f.ccp", [] { return GetLastCCPFile(); }, "", "f.ccp"},
      {"Recent", "LastDBCExportPath=/x/", [] { return GetLastDBCExportPath(); }, "", "/x/"},
      {"Recent", "LastSoundPath=/snd/", [] { return GetLastSoundPath(); }, "", "/snd/"},
      {"Recent", "Factory/Dealerpath=/fd/", [] { return GetFactoryDealerpath(); }, "", "/fd/"},
      {"Recent", "StreamDDDPath=/ddd/", [] { return GetStreamDDDPath(); }, "", "/ddd/"},
      {"Recent", "StreamLDDPath=/ldd/", [] { return GetStreamLDDPath(); }, "", "/ldd/"},
      {"Recent", "LoadSettingPath=/load/\r\nLoadSettingPathWasLddFiles=0", [] { return GetLoadSettingPath(); }, "", "/load/"},
      {"Recent", "SaveSettingPath=/save/\r\nSaveSettingPathWasLddFiles=0", [] { return GetSaveSettingPath(); }, "", "/save/"},
      {"VideoHandling", "AutomaticVideoToDataCombination=1", [] { return B(GetAutomaticVideoToDataCombination()); }, "0", "1"},
      {"TrendGrid", "HystereseCount=30", [] { return I(GetHystereseCount()); }, "20", "30"},
      {"TrendGrid", "HystereseTime=700", [] { return I(GetHystereseTime()); }, "500", "700"},
      {"CalibrationTypes", "OIL=1", [] { return I(GetCalibrationType("oil")); }, "2", "1"},
      {"LastDownload", "00012ABC=5", [] { return I(GetLastDownload(76476)); }, "0", "5"},
      {"DownloadBreak", "00012ABC=2", [] { return I(GetDownloadBreak(76476)); }, "0", "2"},
      {"DownloadBreak", "00012ABC_Path_DL=/dl/", [] { return GetDownloadBreakPathDL(76476); }, "X", "/dl/"},
      {"DownloadBreak", "00012ABC_Path_Mes=/mes/", [] { return GetDownloadBreakPathMes(76476); }, "X", "/mes/"},
      {"SendSettingAfterDownload", "00012ABC=/s.LDD", [] { return GetSendSettingAfterDownload(76476); }, "", "/s.LDD"},
      {"SendSettingAfterDownload", "00012ABC_Name=Race", [] { return GetSendSettingNameOfKey("00012ABC"); }, "unknown", "Race"},
      {"QQ_TestList", "00012ABC=1", [] { return B(GetQQTestList(76476)); }, "0", "1"},
  };
}


// Two passes over the same rows, each with its own handler. A failure names the row by its stored
// line, since the getter itself cannot be printed.
TEST_F(ParamHandlerTest, EveryKeyWithItsDefaultAndItsStoredValue) {
  ASSERT_EQ(Translator, nullptr);  // path defaults are then empty
  const auto rows = KeyRows();
  Open("");
  for (const auto& r : rows) EXPECT_EQ(r.get(), r.byDefault) << r.stored << " (default)";
  // The first handler must go before the second pass: Open overwrites the pointer, and a surviving
  // handler would still return its remembered packet size of 128 instead of 64.
  delete ParamHandler;
  ParamHandler = nullptr;

  std::map<std::string, std::string> sections;
  // Appends each line to its section's text, so a section has one header even when its rows are
  // not neighbours. A row holding two lines already has the break between them and gets just the
  // last one here.
  for (const auto& r : rows) sections[r.section] += std::string(r.stored) + "\r\n";
  std::string text;
  for (const auto& [name, lines] : sections) text += "[" + name + "]\r\n" + lines;
  Open(text);
  for (const auto& r : rows) EXPECT_EQ(r.get(), r.fromFile) << r.stored;
}

TEST_F(ParamHandlerTest, NewSpellingsWinOverOldOnes) {
  // Both spellings are present with opposite values. False can only come from the new key, and the
  // old line standing later in the file must not change that.
  Open("[Decompressor]\r\nDivideByOnOffTable=0\r\nDevideByOnOffTable=1\r\n"
       "DivideByStartStopTable=0\r\nDevideByStartStopTable=1\r\n");
  EXPECT_FALSE(GetDivideByOnOffTable());
  EXPECT_FALSE(GetDivideByStartStopTable());
}

TEST_F(ParamHandlerTest, AFileInAnotherLetterCaseIsReadAndNotReportedMissing) {
  testsupport::WriteFile(file, "[Special]\r\nThreadPriority=6\r\n");  // "Telvano.Ini"
  // Created before either handler, so that messages from their constructors can be captured.
  LogCapture log;
  // Built directly because the path differs from the fixture's in the first letter. Reading 6
  // instead of the default 3 proves that the existing file was found.
  ParamHandler = new TParamHandler(home.Path("telvano.Ini"));
  EXPECT_EQ(GetThreadPriority(), 6);
  delete ParamHandler;
  ParamHandler = new TParamHandler(home.Path("missing.Ini"));
  ProtClose();
  const auto lines = log.Lines();
  // Counts instead of setting a flag, so a message given twice for the same missing file fails as
  // well.
  int missing = 0;
  for (const auto& l : lines) {
    if (l.find("telvano.Ini not found") != std::string::npos) ADD_FAILURE() << l;
    if (l.find("missing.Ini not found! Working with default settings!") != std::string::npos) ++missing;
  }
  EXPECT_EQ(missing, 1);
}

TEST_F(ParamHandlerTest, FirstStartWithoutTheDataFolderCreatesItAndKeepsTheSettings) {
  // A fresh account: no "<data>/Telvano/" yet.
  const std::string fresh = home.Path("data/Telvano/telvano.Ini");
  // Two folder levels are missing below the temporary home, and both have to exist by the time the
  // port map is saved.
  ParamHandler = new TParamHandler(fresh);
  SetPortMap({{7, "/dev/ttyUSB3"}});
  SavePortMap(*ParamHandler->IniFile);
  delete ParamHandler;
  // The next run finds the port map.
  SetPortMap({});
  // The map was emptied and the old handler deleted before this, so the entry for port 7 can only
  // come back from the file.
  ParamHandler = new TParamHandler(fresh);
  LoadPortMap(*ParamHandler->IniFile);
  EXPECT_EQ(GetPortMap(), (std::map<int, std::string>{{7, "/dev/ttyUSB3"}}));
  // The port map is global and outlives the handler, so it is emptied for the tests that follow.
  SetPortMap({});
  // The mask keeps just the nine permission bits. Owner read, write and execute must be set and
  // every group and other bit clear, which is mode 0700.
  EXPECT_EQ(std::filesystem::status(home.Path("data/Telvano")).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

TEST_F(ParamHandlerTest, AFailingSaveIsToldOncePerRunWithFileAndReason) {
  platform::ScriptedUi ui;
  // Declared after ui and so destroyed before it, which keeps the service from being in use after
  // its object is gone.
  platform::ScopedUi scoped(ui);
  ui.ExpectMessage("telvano.Ini");
  // The folder cannot be made: a plain file stands where it should be.
  testsupport::WriteFile(home.Path("blocked"), "x");
  // Using a plain file as a folder makes the system report "Not a directory", the reason expected
  // in the message. This local name hides the fixture's file member.
  const std::string file = home.Path("blocked/telvano.Ini");
  ParamHandler = new TParamHandler(file);
  // Two writes fail in a row; the second must stay silent although it is for a different key.
  ParamHandler->IniFile->WriteString("COM", "A", "1");
  ParamHandler->IniFile->WriteString("COM", "B", "2");
  // The history is read after two rounds of event handling, so a message that was queued, even
  // during the first round, is still counted.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  ASSERT_EQ(ui.History().size(), 1u) << "one message, not one per write";
  EXPECT_NE(ui.History()[0].text.find(home.Path("blocked/telvano.Ini")), std::string::npos);
  EXPECT_NE(ui.History()[0].text.find("Not a directory"), std::string::npos) << ui.History()[0].text;
  EXPECT_TRUE(ui.Unexpected().empty());
  // A failed save must not undo the change in memory. The second key is checked because its
  // failure was not shown to the user.
  EXPECT_EQ(ParamHandler->IniFile->ReadString("COM", "B", ""), "2") << "the value stays for this run";
}

}  // namespace ParamHandlerTestFile
