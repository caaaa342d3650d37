/*
 * Checks how stored communication settings become the values of an options window and how they
 * return to the file. Most tests fill an in-memory ini file, let SetData read it into the model,
 * change the model where needed and compare what GetDataAndWrite leaves behind. Port kinds and
 * fast flags reach the model through two callbacks, which have to be in place before SetData
 * because they decide which rates a port row offers. The conversion functions behind the lists are
 * tested by themselves first. Later tests go through FinishCommParams, where the model's Changed
 * flag decides whether the user is asked before anything is written.
 */
#include "editors/logger/CommParamsModel.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame/FrameWidgets.h"
#include "frame/SettingsHelpers.h"
#include "frame/StatusWindow.h"
#include "platform/UiService.h"
#include "settings/MyMemIniFile.h"

namespace CommParamsModelTestFile {

using commparams::Control;

// A model whose ports have the kinds and fast flags given (other ports: none).
struct Ports {
  // Port number to kind. A port without an entry reports kind 0, for which the window shows "n/a".
  std::map<int, int> kinds;
  std::map<int, bool> fast;
  // The callbacks hold copies of both maps. A later edit of kinds or fast therefore reaches the
  // model only after another call of Into.
  void Into(TCommParamsModel& m) const {
    m.PortKind = [k = kinds](int p) { return k.count(p) ? k.at(p) : 0; };
    m.FtdiFast = [f = fast](int p) { return f.count(p) ? f.at(p) : false; };
  }
};

// Settings are read from ini and normally written to out, so a key found in out was put there by
// the model and not by the test's own setup.
class CommParams : public ::testing::Test {
 protected:
  void SetUp() override { ports.Into(model); }
  // Installs the callbacks again before reading, because a test usually fills in its ports after
  // SetUp has already copied the empty maps.
  void Read() {
    ports.Into(model);
    model.SetData(ini);
  }
  std::string Key(const std::string& s, const std::string& k) { return out.ReadString(s, k, "<none>"); }
  Ports ports;
  TMyMemIniFile ini{"", true};
  TMyMemIniFile out{"", true};
  TCommParamsModel model;
};

// The three highest rates are stored under other numbers: 576000 or "0.5 M" as 460800, 1152000 or
// "1 M" as 921600, and 1500000 or "1.5 M" as 19200. The lower rates are stored as they are shown.
TEST(CommParamsTables, BaudTextsAndStoredValues) {
  struct Row {
    bool download;
    const char* text;
    int value;
  };
  const Row rows[] = {{false, "38400", 38400},  {false, "115200", 115200},   {false, "230400", 230400},
                      {false, "576000", 460800}, {false, "1152000", 921600}, {false, "1500000", 19200},
                      {true, "38400", 38400},   {true, "115200", 115200},    {true, "230400", 230400},
                      {true, "0.5 M", 460800},  {true, "1 M", 921600},       {true, "1.5 M", 19200}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(r.download ? commparams::DtxBaudValue(r.text) : commparams::CommBaudValue(r.text), r.value);
  }
  // Back: a stored fast alias selects its text when the list offers it.
  const std::vector<std::string> fast{"38400", "115200", "230400", "0.5 M", "1 M", "1.5 M"};
  // The way back depends on the list: 460800 finds "0.5 M" at index 3 here, but finds nothing in
  // the three-item list below.
  EXPECT_EQ(commparams::DtxBaudIndex(fast, 460800), 3);
  EXPECT_EQ(commparams::DtxBaudIndex(fast, 921600), 4);
  EXPECT_EQ(commparams::DtxBaudIndex(fast, 19200), 5);
  EXPECT_EQ(commparams::CommBaudIndex({"38400", "115200"}, 115200), 1);
  // No match: communication first item; download none (the rate stays as
  // stored), or the one rate of a list that has only one.
  EXPECT_EQ(commparams::CommBaudIndex({"38400", "115200"}, 57600), 0);
  EXPECT_EQ(commparams::DtxBaudIndex({"38400", "115200", "230400"}, 460800), -1);
  EXPECT_EQ(commparams::DtxBaudIndex({"38400"}, 115200), 0);
}

// The fast flag widens only the download list, from three rates to six; the communication list is
// the same with and without it. Kind 1 stops at 115200 for both lists, and kinds 4 and 5 offer the
// single rate 38400.
TEST(CommParamsTables, ListsByPortKind) {
  using V = std::vector<std::string>;
  struct Row {
    int kind;
    bool fast;
    V comm, dtx;
    const char* label;
  };
  const V three{"38400", "115200", "230400"};
  const V six{"38400", "115200", "230400", "0.5 M", "1 M", "1.5 M"};
  const Row rows[] = {{0, false, {"38400", "115200"}, three, "n/a"},
                      {0, true, {"38400", "115200"}, six, "n/a"},
                      {1, false, {"38400", "115200"}, {"38400", "115200"}, "SIO"},
                      {2, false, {"38400", "115200"}, three, "USB F"},
                      {2, true, {"38400", "115200"}, six, "USB F"},
                      {3, false, {"38400", "115200"}, three, "USB S"},
                      {4, false, {"38400"}, {"38400"}, "USB A"},
                      {5, false, {"38400"}, {"38400"}, "BT"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.kind);
    EXPECT_EQ(commparams::CommBaudItems(r.kind), r.comm);
    EXPECT_EQ(commparams::DtxBaudItems(r.kind, r.fast), r.dtx);
    EXPECT_EQ(commparams::PortTypeText(r.kind), r.label);
  }
}

TEST(CommParamsTables, AddressFieldLosesLeadingZerosAndOtherCharacters) {
  const std::pair<const char*, const char*> rows[] = {{"010.000.0.07", "10.0.0.7"},
                                                      {"192.168.001.010", "192.168.1.10"},
                                                      {"10..0.0.1", "10.0.0.1"},
                                                      {"1a0.0x2.b3.4 ", "10.2.3.4"},
                                                      {"000", "0"},
                                                      {"", ""}};
  // Foreign characters have to go before leading zeros do: "0x2" becomes "02" and then "2". An
  // empty group between two dots disappears, while a group of zeros keeps one, so "000" gives "0".
  for (const auto& [in, want] : rows) EXPECT_EQ(commparams::CleanIpAddress(in), want) << in;
}

TEST(CommParamsTables, OnlyCommunicationControlsMarkAChange) {
  const std::pair<Control, bool> rows[] = {
      {Control::ComPort, true},       {Control::CommBaud, true},        {Control::DiffBaud, true},
      {Control::PortWatcher, true},   {Control::UsbTerminate, true},    {Control::Serial, true},
      {Control::Tcp, true},           {Control::TcpAddress, true},      {Control::TcpPort, true},
      {Control::TcpUse, true},        {Control::SearchAddress, true},   {Control::Timing, true},
      {Control::UserInterface, true}, {Control::FilterActive, true},    {Control::FilterDepth, true},
      {Control::DtxBaud, false},      {Control::DownloadAddress, false}, {Control::AutoAnalyzer, false},
      {Control::AutoQuickInfo, false}, {Control::LocalDownload, false}, {Control::Telemetry, false},
      {Control::Decompressor, false}, {Control::SearchLoops, false},    {Control::Backup, false},
      {Control::AutoSearch, false}};
  for (const auto& [c, want] : rows) {
    // A new model for each control, so that a Changed set by one row cannot make the next row
    // pass.
    TCommParamsModel m;
    m.UserChanged(c);
    EXPECT_EQ(m.Changed, want) << static_cast<int>(c);
  }
}

TEST_F(CommParams, AnEmptyFileWritesTheDefaults) {
  Read();
  // Filling the model from a file is not a user's change, so OK right after opening has nothing to
  // ask about.
  EXPECT_FALSE(model.Changed);
  model.GetDataAndWrite(out);
  // The TCP lists hold eight rows with a comma after each one, so eight empty addresses are
  // written as eight commas. In the usage list only the first address is switched on.
  const std::map<std::pair<std::string, std::string>, std::string> want = {
      {{"Special", "AutoQuickInfo"}, "0"},
      {{"Special", "UserGraphic"}, ""},
      {{"COM", "LocalDownload"}, "No"},
      {{"Special", "AutoAnalyzer"}, "0"},
      // As the program reads it: the download mode does not return by
      // itself, so OK on an untouched window keeps that.
      {{"Special", "AutoDLReturn"}, "0"},
      {{"Special", "Terminate"}, "1"},
      {{"Special", "ShowTimer"}, "1"},
      {{"Special", "FullLogIn"}, "1"},
      {{"Special", "ReadFromAnalyzer"}, "0"},
      {{"Special", "WriteToAnanlyzer"}, "0"},
      {{"COM", "Serial Communication"}, "1"},
      {{"COM", "TCP Communication"}, "0"},
      {{"Special", "BackupFileCount"}, "9"},
      {{"User Interface", "ActAsKitSystem"}, "0"},
      {{"Appearance", "FilterActive"}, "0"},
      {{"Appearance", "FilterDepth"}, "5"},
      {{"COM", "WINCOM_PORT"}, ""},
      {{"COM", "CheckDiffBaud"}, "0"},
      {{"COM", "SearchLoops"}, "2"},
      {{"Special", "PortChecker"}, "0"},
      {{"Special", "TerminateOnUSBRemoval"}, "0"},
      {{"COM", "SearchOnNativeSIO"}, "0"},
      {{"COM", "SearchOnBlueTooth"}, "0"},
      {{"COM", "AutoScanPortsWanted"}, "0"},
      {{"COM", "ReplacePortsOnScan"}, "1"},
      {{"Special", "AutoExchangeUsbPorts"}, "1"},
      {{"COM", "TCP IP Adresses"}, ",,,,,,,,"},
      {{"COM", "TCP Port"}, "5890,5890,5890,5890,5890,5890,5890,5890,"},
      {{"COM", "TCP Usage"}, "1,0,0,0,0,0,0,0,"},
      {{"COM", "TCP PingTimeout"}, "100"},
      {{"COM", "SearchAdress"}, "0"},
      // The addresses the download mode searches with none stored.
      {{"COM", "DownloadAdress"}, "0"},
      {{"Decompressor", "DivideByStartStopTable"}, "0"},
      {{"Decompressor", "DivideByOnOffTable"}, "0"},
      {{"Decompressor", "Minimum Run Length"}, "10"},
      // The data wait time the program uses with no value stored: OK on
      // an untouched window keeps it.
      {{"COM", "MaxWaitTime"}, "500"},
      {{"COM", "DefaultAckTimeout"}, "500"},
      {{"COM", "CHARSENDDELAY"}, "10"},
      {{"COM", "CHARREADDELAY"}, "1"},
      {{"Telemetry", "SettingPort"}, "20001"},
      {{"Telemetry", "DataPort"}, "20000"},
      {{"Telemetry", "SwitchToCOM"}, "1"},
      {{"Telemetry", "COM"}, "1"},
      {{"Telemetry", "COM Baudrate"}, "115200"},
      {{"Telemetry", "Setting"}, ""},
      {{"Telemetry", "Show speed buttons"}, "0"},
      {{"Telemetry", "ServerReceiveIncrement"}, "16"},
      {{"Telemetry", "ServerOKBorder"}, "80"},
      {{"Telemetry", "UseTeleServerRingBuffer"}, "0"},
      {{"Telemetry", "WriteErrorsToProtocol"}, "1"}};
  for (const auto& [k, v] : want) EXPECT_EQ(Key(k.first, k.second), v) << k.first << "/" << k.second;
  // The rate keys carry the port number in their name, so without a port there is no such key to
  // write.
  EXPECT_EQ(Key("COM", "WINCOMBAUD1"), "<none>") << "no port, no rates";
}

TEST_F(CommParams, EveryOtherSettingReadsBackAsStored) {
  // Apart from AutoDLReturn and DivideByOnOffTable, the values differ from the defaults in the
  // test above, so a key the model failed to read would come back wrong. DivideByOnOffTable has to
  // be 0 here because the two dividing switches exclude each other.
  const std::map<std::pair<std::string, std::string>, std::string> stored = {
      {{"Special", "AutoQuickInfo"}, "1"},
      {{"Special", "UserGraphic"}, "/pics/me.bmp"},
      {{"COM", "LocalDownload"}, "Keep"},
      {{"Special", "AutoAnalyzer"}, "1"},
      {{"Special", "AutoDLReturn"}, "0"},
      {{"Special", "Terminate"}, "0"},
      {{"Special", "ShowTimer"}, "0"},
      {{"Special", "FullLogIn"}, "0"},
      {{"Special", "ReadFromAnalyzer"}, "1"},
      {{"Special", "WriteToAnanlyzer"}, "1"},
      {{"COM", "Serial Communication"}, "0"},
      {{"COM", "TCP Communication"}, "1"},
      {{"Special", "BackupFileCount"}, "42"},
      {{"User Interface", "ActAsKitSystem"}, "1"},
      {{"Appearance", "FilterActive"}, "1"},
      {{"Appearance", "FilterDepth"}, "77"},
      {{"COM", "CheckDiffBaud"}, "1"},
      {{"COM", "SearchLoops"}, "7"},
      {{"Special", "PortChecker"}, "2"},
      {{"Special", "TerminateOnUSBRemoval"}, "1"},
      {{"COM", "SearchOnNativeSIO"}, "1"},
      {{"COM", "SearchOnBlueTooth"}, "1"},
      {{"COM", "AutoScanPortsWanted"}, "1"},
      {{"COM", "ReplacePortsOnScan"}, "0"},
      {{"Special", "AutoExchangeUsbPorts"}, "0"},
      {{"COM", "TCP IP Adresses"}, "10.0.0.1,,10.0.0.3,,,,,10.0.0.8,"},
      {{"COM", "TCP Port"}, "1,2,3,4,5,6,7,8,"},
      {{"COM", "TCP Usage"}, "0,1,1,0,0,0,0,1,"},
      {{"COM", "TCP PingTimeout"}, "2500"},
      {{"COM", "SearchAdress"}, "0,17,18,47,241,255"},
      {{"COM", "DownloadAdress"}, "17,34"},
      {{"Decompressor", "DivideByStartStopTable"}, "1"},
      {{"Decompressor", "DivideByOnOffTable"}, "0"},
      {{"Decompressor", "Minimum Run Length"}, "5999"},
      {{"COM", "MaxWaitTime"}, "321"},
      {{"COM", "DefaultAckTimeout"}, "654"},
      {{"COM", "CHARSENDDELAY"}, "3"},
      {{"COM", "CHARREADDELAY"}, "4"},
      {{"Telemetry", "SettingPort"}, "30001"},
      {{"Telemetry", "DataPort"}, "30000"},
      {{"Telemetry", "COM"}, "255"},
      {{"Telemetry", "COM Baudrate"}, "57600"},
      {{"Telemetry", "Setting"}, "/data/x.LDD"},
      {{"Telemetry", "Show speed buttons"}, "1"},
      {{"Telemetry", "ServerReceiveIncrement"}, "4"},
      {{"Telemetry", "ServerOKBorder"}, "100"},
      {{"Telemetry", "UseTeleServerRingBuffer"}, "1"},
      {{"Telemetry", "WriteErrorsToProtocol"}, "0"}};
  for (const auto& [k, v] : stored) ini.WriteString(k.first, k.second, v);
  Read();
  // 5999 seconds are 99 minutes and 59 seconds, since 99 times 60 is 5940. Both number fields are
  // filled from the one stored value and joined again on writing.
  EXPECT_EQ(model.RunMinutes, 99);
  EXPECT_EQ(model.RunSeconds, 59);
  // The telemetry rates are 19200, 38400, 57600 and 115200, so 57600 is index 2. The increments
  // are 1, 2, 4, 8 and 16, which puts the stored 4 at index 2 as well.
  EXPECT_EQ(model.TeleBaudIndex, 2);
  EXPECT_EQ(model.TeleIncrementIndex, 2);
  EXPECT_EQ(model.LocalDownload, 1);
  model.GetDataAndWrite(out);
  for (const auto& [k, v] : stored) EXPECT_EQ(Key(k.first, k.second), v) << k.first << "/" << k.second;
}

TEST_F(CommParams, ConversionsOfSingleKeys) {
  // Raw-data destination: read in upper case, written in three forms.
  const std::pair<const char*, int> local[] = {{"temp", 0}, {"TEMP", 0}, {"no", 2}, {"Keep", 1}, {"x", 1}};
  // Text that is neither "temp" nor "no" in any case reads as 1, so the unknown "x" counts the
  // same as "Keep".
  for (const auto& [text, index] : local) {
    ini.WriteString("COM", "LocalDownload", text);
    Read();
    EXPECT_EQ(model.LocalDownload, index) << text;
  }
  // Writing uses one fixed spelling for each index, whatever spelling was stored before.
  const std::pair<int, const char*> written[] = {{0, "Temp"}, {1, "Keep"}, {2, "No"}};
  for (const auto& [index, text] : written) {
    model.LocalDownload = index;
    model.GetDataAndWrite(out);
    EXPECT_EQ(Key("COM", "LocalDownload"), text);
  }
  // Telemetry rate and increment: unknown values take the last item.
  const std::pair<int, int> bauds[] = {{19200, 19200}, {38400, 38400}, {57600, 57600}, {9600, 115200}, {230400, 115200}};
  // 9600 lies below the list and 230400 above it, yet both become 115200: a rate that is not in
  // the list takes the last item, not the nearest.
  for (const auto& [in, want] : bauds) {
    ini.WriteInteger("Telemetry", "COM Baudrate", in);
    Read();
    model.GetDataAndWrite(out);
    EXPECT_EQ(out.ReadInteger("Telemetry", "COM Baudrate", 0), want) << in;
  }
  const std::pair<int, int> incs[] = {{1, 1}, {2, 2}, {4, 4}, {8, 8}, {16, 16}, {3, 16}, {32, 16}};
  // The same rule holds for the increment: 3 is written as 16, although 2 and 4 are closer.
  for (const auto& [in, want] : incs) {
    ini.WriteInteger("Telemetry", "ServerReceiveIncrement", in);
    Read();
    model.GetDataAndWrite(out);
    EXPECT_EQ(out.ReadInteger("Telemetry", "ServerReceiveIncrement", 0), want) << in;
  }
  // No telemetry rate selected: the key is left alone.
  out.WriteString("Telemetry", "COM Baudrate", "keep");
  // An index of -1 stands for no selection. The text put into out beforehand shows that the key is
  // not touched, neither overwritten nor deleted.
  model.TeleBaudIndex = -1;
  model.GetDataAndWrite(out);
  EXPECT_EQ(Key("Telemetry", "COM Baudrate"), "keep");
}

TEST_F(CommParams, LimitsWhenReading) {
  struct Row {
    const char* section;
    const char* key;
    int stored, shown;
  };
  // One value out of range for each row, with the nearest limit expected back: a ping timeout of
  // 50 becomes 100 and one of 70000 becomes 60000.
  const Row rows[] = {{"Special", "BackupFileCount", 0, 1},    {"COM", "TCP PingTimeout", 50, 100},
                      {"COM", "TCP PingTimeout", 70000, 60000}, {"COM", "SearchLoops", 12, 10},
                      {"Telemetry", "ServerOKBorder", 150, 100}, {"Telemetry", "COM", 300, 255},
                      {"Appearance", "FilterDepth", 150, 99}};
  for (const auto& r : rows) {
    TMyMemIniFile in{"", true}, written{"", true};
    in.WriteInteger(r.section, r.key, r.stored);
    TCommParamsModel m;
    ports.Into(m);
    m.SetData(in);
    // Written without the model as first shown, so the limited value does reach the file.
    // OkWritesOnlyWhatDiffersFromWhatWasShown covers the other form of the call, where the stored
    // value stays.
    m.GetDataAndWrite(written);
    EXPECT_EQ(written.ReadInteger(r.section, r.key, -1), r.shown) << r.key << " " << r.stored;
  }
}

TEST_F(CommParams, PortsAreStoredAscendingAndComeBackInOrder) {
  ports.kinds = {{5, 1}, {2, 1}};
  ports.Into(model);
  model.SetData(ini);
  // The ports are chosen in descending order, 5 in the first row and 2 in the second. The file
  // lists them as "2,5", so after the next read port 2 stands in the first row.
  EXPECT_TRUE(model.ChoosePort(0, 5));
  EXPECT_TRUE(model.ChoosePort(1, 2));
  // Written to ini instead of out, so that the Read below takes in what the model has just stored.
  model.GetDataAndWrite(ini);
  EXPECT_EQ(ini.ReadString("COM", "WINCOM_PORT", ""), "2,5");
  EXPECT_EQ(ini.ReadString("COM", "WINCOMBAUD5", ""), "38400") << "a new port takes the default rates";
  // The download of a port without a stored rate runs at 921600, which a
  // serial port's list does not offer: nothing is selected, nothing written.
  EXPECT_EQ(ini.ReadString("COM", "WINDTXBAUD2", "<none>"), "<none>");
  Read();
  EXPECT_EQ(model.Ports[0].Port, 2);
  EXPECT_EQ(model.Ports[1].Port, 5);
  EXPECT_EQ(model.Ports[2].Port, 0);
  // A row without a port has no rate selected in either list, which is different from index 0, the
  // first rate.
  EXPECT_EQ(model.Ports[2].CommIndex, -1);
  EXPECT_EQ(model.Ports[2].DtxIndex, -1);
}

TEST_F(CommParams, MalformedPortAndAddressFieldsCountAsZero) {
  // Each piece keeps its place: the x and the empty piece become 0 in rows 1 and 3, while 7 and 9
  // stay in rows 2 and 4.
  ini.WriteString("COM", "WINCOM_PORT", "3,x,7,,9");
  ini.WriteString("COM", "SearchAdress", "17,abc,300,241,18");
  Read();
  const int want[] = {3, 0, 7, 0, 9, 0, 0, 0, 0};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(model.Ports[i].Port, want[i]) << i;
  // The 0 in this set comes from "abc", which counts as zero in an address list too.
  EXPECT_EQ(model.SearchAdresses, (std::set<int>{0, 17, 18, 241})) << "300 has no box";
  model.GetDataAndWrite(out);
  // Rows without a port are left out on writing, so the gaps in the stored list are closed.
  EXPECT_EQ(Key("COM", "WINCOM_PORT"), "3,7,9");
  EXPECT_EQ(Key("COM", "SearchAdress"), "0,17,18,241");
}

// The address lists read as the search reads them: the piece after a
// last comma (the program writes "0,") is no address, and an address
// without a box (0x21, the second master) is asked all the same, so OK
// writes it back.
TEST_F(CommParams, AddressListsKeepWhatTheSearchAsks) {
  const struct {
    const char* stored;
    std::set<int> ticked;
    const char* written;
  } rows[] = {{"17,33,243,", {17, 243}, "17,33,243"},
              {"0,", {0}, "0"},
              {"33", {}, "33"},
              {"17,,18", {17, 18}, "17,18"},
              {"17,x", {0, 17}, "0,17"}};
  // 33 is 0x21. It appears in no box, so the ticked set lacks it, but the model carries it along
  // and writes it back. In the last row the x counts as address 0 and is ticked and written as
  // such.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.stored);
    // Both address lists get the same text because they have to follow the same reading and
    // writing rules.
    ini.WriteString("COM", "SearchAdress", r.stored);
    ini.WriteString("COM", "DownloadAdress", r.stored);
    Read();
    EXPECT_EQ(model.SearchAdresses, r.ticked);
    EXPECT_EQ(model.DownloadAdresses, r.ticked);
    TMyMemIniFile written{"", true};
    model.GetDataAndWrite(written);
    EXPECT_EQ(written.ReadString("COM", "SearchAdress", "<none>"), r.written);
    EXPECT_EQ(written.ReadString("COM", "DownloadAdress", "<none>"), r.written);
  }
}

TEST_F(CommParams, AnAtmelPortOffersOnly38400) {
  ports.kinds = {{4, 4}};
  ini.WriteString("COM", "WINCOM_PORT", "4");
  // Neither stored rate is in this port's lists. The communication rate falls back to the first
  // item, and the download rate is selected because its list has only one entry. Written without
  // the model as first shown, both become 38400.
  ini.WriteString("COM", "WINCOMBAUD4", "115200");
  ini.WriteString("COM", "WINDTXBAUD4", "230400");
  Read();
  const auto& r = model.Ports[0];
  EXPECT_EQ(r.CommItems, (std::vector<std::string>{"38400"}));
  EXPECT_EQ(r.DtxItems, (std::vector<std::string>{"38400"}));
  EXPECT_EQ(r.CommIndex, 0);
  EXPECT_EQ(r.DtxIndex, 0);
  model.GetDataAndWrite(out);
  EXPECT_EQ(Key("COM", "WINCOMBAUD4"), "38400");
  EXPECT_EQ(Key("COM", "WINDTXBAUD4"), "38400");
}

TEST_F(CommParams, AFastFtdiAdapterShowsTheAliasedRates) {
  ports.kinds = {{3, 2}, {6, 2}};
  // Two adapters of the same kind, of which only port 3 is fast. The same stored 19200 therefore
  // selects "1.5 M" for port 3 and nothing for port 6.
  ports.fast = {{3, true}};
  ini.WriteString("COM", "WINCOM_PORT", "3,6");
  ini.WriteString("COM", "WINDTXBAUD3", "19200");
  ini.WriteString("COM", "WINDTXBAUD6", "19200");
  // 1152000 is a text from the rate table, not a stored value; that rate would be stored as
  // 921600. It is therefore unknown when read.
  ini.WriteString("COM", "WINCOMBAUD3", "1152000");
  Read();
  const auto& fast = model.Ports[0];
  ASSERT_EQ(fast.DtxItems.size(), 6u);
  EXPECT_EQ(fast.DtxItems[fast.DtxIndex], "1.5 M");
  EXPECT_EQ(fast.CommIndex, 0) << "an unknown communication rate selects the first item";
  const auto& plain = model.Ports[1];
  EXPECT_EQ(plain.DtxItems.size(), 3u);
  EXPECT_EQ(plain.DtxIndex, -1) << "no match: nothing selected";
  // Index 4 of the six-item list is "1 M", which is stored as 921600.
  model.ChooseDtxBaud(0, 4);
  EXPECT_FALSE(model.Changed) << "download rates do not restart communication";
  model.GetDataAndWrite(out);
  EXPECT_EQ(Key("COM", "WINDTXBAUD3"), "921600");
  EXPECT_EQ(Key("COM", "WINCOMBAUD3"), "38400");
  EXPECT_EQ(Key("COM", "WINDTXBAUD6"), "<none>") << "a rate the list does not show is kept";
}

// Leaving an address field: the row holds the text cleaned, and a text the
// cleaning changed is the user's change (the search will use another
// address than the one typed); a clean text changes nothing.
TEST_F(CommParams, LeavingAnAddressHoldsItCleanedAndACleaningIsAChange) {
  Read();
  const struct {
    const char* left;
    const char* held;
    bool cleaned;
  } rows[] = {
      {"127.000.0.001", "127.0.0.1", true},
      {"192.168.001.010", "192.168.1.10", true},
      {"10.0.0.7", "10.0.0.7", false},
      {" 1.2.3.4", "1.2.3.4", true},
      {"", "", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.left);
    // Changed has to be cleared by hand because the same model runs through all rows, and a
    // cleaned address in one row would otherwise show up in the next.
    model.Changed = false;
    // The return value tells whether the cleaning altered the text. The row holds the cleaned form
    // either way.
    EXPECT_EQ(model.LeaveTcpAddress(2, r.left), r.cleaned);
    EXPECT_EQ(model.TcpRows[2].Address, r.held);
    EXPECT_EQ(model.Changed, r.cleaned);
  }
}

TEST_F(CommParams, ADuplicatePortIsRefused) {
  ini.WriteString("COM", "WINCOM_PORT", "7");
  Read();
  platform::ScriptedUi ui;
  // Exactly one message is expected. Pending and Unexpected at the end show that the refusal used
  // it up and that the second choice raised no other.
  ui.ExpectMessage("One COM number can be used only once!");
  platform::ScopedUi scoped(ui);
  EXPECT_FALSE(model.ChoosePort(2, 7));
  // A refused row goes back to having no port and no rate, and the row that already held port 7
  // keeps it. Changed is set even though the choice was refused.
  EXPECT_EQ(model.Ports[2].Port, 0);
  EXPECT_EQ(model.Ports[2].CommIndex, -1);
  EXPECT_EQ(model.Ports[0].Port, 7);
  EXPECT_TRUE(model.Changed);
  // Choosing the port a row already has is no duplicate, since the check leaves out the row
  // itself.
  EXPECT_TRUE(model.ChoosePort(0, 7)) << "its own row may keep it";
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_TRUE(ui.Unexpected().empty());
}

TEST_F(CommParams, CoupledBoxesAndTheRunLength) {
  // Writing to the analyzer depends on reading from it: switching reading on leaves the write flag
  // as it is, switching it off clears the flag.
  model.WriteToAnalyzer = true;
  model.SetReadFromAnalyzer(true);
  EXPECT_TRUE(model.WriteToAnalyzer);
  model.SetReadFromAnalyzer(false);
  EXPECT_FALSE(model.WriteToAnalyzer);

  // The two ways of dividing exclude each other, and the one switched on last wins. Switching on
  // start/stop clears on/off, and the reverse holds as well.
  model.SetDivideByOnOff(true);
  model.SetDivideByStartStop(true);
  EXPECT_TRUE(model.DivideByStartStop);
  EXPECT_FALSE(model.DivideByOnOff);
  model.SetDivideByOnOff(true);
  EXPECT_FALSE(model.DivideByStartStop);
  EXPECT_TRUE(model.DivideByOnOff);

  // 125 seconds are shown as 2 minutes and 5 seconds and are written as 125 again.
  ini.WriteInteger("Decompressor", "Minimum Run Length", 125);
  Read();
  EXPECT_EQ(model.RunMinutes, 2);
  EXPECT_EQ(model.RunSeconds, 5);
  model.GetDataAndWrite(out);
  EXPECT_EQ(out.ReadInteger("Decompressor", "Minimum Run Length", 0), 125);

  EXPECT_TRUE(model.LeaveTcpAddress(3, "010.000.0.07"));
  EXPECT_EQ(model.TcpRows[3].Address, "10.0.0.7");
}

// A shorter list keeps the ports it holds, which the search connects to
// (a program that wrote only its first address's port, as the start script
// does); only the rows it lacks take the default port.
TEST_F(CommParams, AShortTcpPortListKeepsItsPorts) {
  ini.WriteString("COM", "TCP Port", "1,2,3");
  Read();
  // The three stored ports stay in the first three rows; the five rows beyond the list get the
  // default.
  const char* const want[] = {"1", "2", "3", "5890", "5890", "5890", "5890", "5890"};
  for (std::size_t i = 0; i < model.TcpRows.size(); ++i) EXPECT_EQ(model.TcpRows[i].Port, want[i]) << i;
  // No usage list is stored here, so only the first address is in use, independent of how many
  // ports the list holds.
  EXPECT_TRUE(model.TcpRows[0].Use);
  EXPECT_FALSE(model.TcpRows[1].Use);
}

// The empty piece after the last comma is no port. What OK writes is the
// list shown: eight ports, each followed by ",".
TEST_F(CommParams, TcpPortListsAsStoredAndAsWrittenBack) {
  const char* const defaults = "5890,5890,5890,5890,5890,5890,5890,5890,";
  const struct {
    const char* stored;
    const char* first;    // the first row's port
    const char* written;  // on OK
  } rows[] = {
      {"1,2,3,4,5,6,7,", "1", "1,2,3,4,5,6,7,5890,"},
      {"1,2,3", "1", "1,2,3,5890,5890,5890,5890,5890,"},
      {"38661", "38661", "38661,5890,5890,5890,5890,5890,5890,5890,"},
      {"", "5890", defaults},
      {"1,2,3,4,5,6,7,8,", "1", "1,2,3,4,5,6,7,8,"},
      {"1,2,3,4,5,6,7,8", "1", "1,2,3,4,5,6,7,8,"},  // the last field without its comma
  };
  for (const auto& r : rows) {
    // In the first row the last comma leaves an empty piece in eighth place. It takes the default
    // 5890, just as a row beyond the end of the list does.
    SCOPED_TRACE(r.stored);
    // Loads the setting as raw file lines, so the text reaches the model exactly as a stored file
    // would hold it, with or without a last comma.
    ini.SetStrings({"[COM]", std::string("TCP Port=") + r.stored});
    Read();
    EXPECT_EQ(model.TcpRows[0].Port, r.first);
    TMyMemIniFile written{"", true};
    model.GetDataAndWrite(written);
    EXPECT_EQ(written.ReadString("COM", "TCP Port", "<none>"), r.written);
  }
}

// Values the window cannot show as stored (a list offers no such item, a
// field's range ends below it, a port list is short, the port order is not
// ascending): OK on the window as it showed them writes none of them; a
// value the user changed is written, and only that one.
TEST_F(CommParams, OkWritesOnlyWhatDiffersFromWhatWasShown) {
  const std::vector<std::pair<std::pair<const char*, const char*>, const char*>> stored = {
      {{"Telemetry", "COM Baudrate"}, "9600"},       // list: 19200 to 115200
      {{"Telemetry", "ServerReceiveIncrement"}, "3"},  // list: 1, 2, 4, 8, 16
      {{"Telemetry", "ServerOKBorder"}, "150"},       // at most 100
      {{"Telemetry", "COM"}, "300"},                  // at most 255
      {{"COM", "SearchLoops"}, "25"},                 // at most 10
      {{"COM", "TCP PingTimeout"}, "50"},             // at least 100
      {{"COM", "WINCOM_PORT"}, "5,3"},                // written ascending
      {{"COM", "LocalDownload"}, "Sometimes"},        // Temp, Keep or No
      {{"COM", "TCP Port"}, "1,2,3"},                 // eight ports written
      {{"COM", "SearchAdress"}, "17,0"},              // written ascending
      {{"Appearance", "FilterDepth"}, "150"},         // at most 99
      {{"Special", "BackupFileCount"}, "0"},          // at least 1
  };
  for (const auto& [key, value] : stored) ini.WriteString(key.first, key.second, value);
  Read();
  // The copy has to be taken after reading and before any change, because it is what a later write
  // compares against. It holds the values as the window shows them, for example 10 search loops
  // for the stored 25.
  const TCommParamsModel shown = model;
  // Written back into the same file, so each stored text can be checked for having survived.
  // Search loops are 10 in both the model and the copy, and the file therefore keeps 25.
  model.GetDataAndWrite(ini, &shown);
  for (const auto& [key, value] : stored)
    EXPECT_EQ(ini.ReadString(key.first, key.second, "<none>"), value) << key.first << "/" << key.second;
  EXPECT_EQ(ini.ReadString("COM", "MaxWaitTime", "<none>"), "<none>");  // not stored, not changed

  model.SearchLoops = 3;
  // Index 0 is the increment 1. The stored 3 was shown as 16, the last item, so this differs from
  // the copy and is written.
  model.TeleIncrementIndex = 0;
  model.GetDataAndWrite(ini, &shown);
  EXPECT_EQ(ini.ReadString("COM", "SearchLoops", ""), "3");
  EXPECT_EQ(ini.ReadString("Telemetry", "ServerReceiveIncrement", ""), "1");
  // The rate was shown as 115200 and not changed, so the stored 9600 stays although other keys are
  // written in the same call.
  EXPECT_EQ(ini.ReadString("Telemetry", "COM Baudrate", ""), "9600");
  EXPECT_EQ(ini.ReadString("COM", "MaxWaitTime", "<none>"), "<none>");
}

// The options window reads the dividing switches as the program does: the
// older spelling counts where the new key is absent, and OK keeps the switch.
TEST_F(CommParams, TheOlderDecompressorKeysAreHonoured) {
  // The new key decides whenever it is present: in the third row its 0 outweighs the 1 under the
  // older spelling, and in the fourth its 1 outweighs the older 0.
  const struct {
    std::vector<std::string> stored;
    bool startStop, onOff;
  } rows[] = {
      {{"[Decompressor]", "DevideByOnOffTable=1"}, false, true},
      {{"[Decompressor]", "DevideByStartStopTable=1"}, true, false},
      {{"[Decompressor]", "DivideByOnOffTable=0", "DevideByOnOffTable=1"}, false, false},
      {{"[Decompressor]", "DivideByStartStopTable=1", "DevideByStartStopTable=0"}, true, false},
      {{}, false, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.stored.empty() ? "" : r.stored[1]);
    ini.SetStrings(r.stored);
    Read();
    EXPECT_EQ(model.DivideByStartStop, r.startStop);
    EXPECT_EQ(model.DivideByOnOff, r.onOff);
    TMyMemIniFile written{"", true};
    model.GetDataAndWrite(written);
    // The default handed in is the opposite of the expected value, so a key that was not written
    // makes the check fail.
    EXPECT_EQ(written.ReadBool("Decompressor", "DivideByStartStopTable", !r.startStop), r.startStop);
    EXPECT_EQ(written.ReadBool("Decompressor", "DivideByOnOffTable", !r.onOff), r.onOff);
  }
}

TEST_F(CommParams, SetDefaultTimings) {
  Read();
  // The empty file has already given the model these timings. Changed is therefore set by the call
  // itself and not by a difference in the values.
  model.SetDefaultTimings();
  EXPECT_TRUE(model.Changed);
  model.GetDataAndWrite(out);
  EXPECT_EQ(Key("COM", "MaxWaitTime"), "500");
  EXPECT_EQ(Key("COM", "DefaultAckTimeout"), "500");
  EXPECT_EQ(Key("COM", "CHARSENDDELAY"), "10");
  EXPECT_EQ(Key("COM", "CHARREADDELAY"), "1");
}

TEST_F(CommParams, SoftDashKeysWrittenOrDeleted) {
  ini.WriteInteger("SoftDashKeys", "Race", 99);
  Read();
  // A value of 0 means no key for this name and deletes the stored entry; any other value here is
  // written. The stored 99 for Race has to disappear, while Track is new.
  model.SoftDash = {{"Race", 0}, {"Track", 0x4041}};
  // Written into the file that already holds Race, since a deletion could not be seen in an empty
  // one.
  model.GetDataAndWrite(ini);
  EXPECT_EQ(ini.ReadString("SoftDashKeys", "Race", "<none>"), "<none>");
  EXPECT_EQ(ini.ReadInteger("SoftDashKeys", "Track", 0), 0x4041);
}

TEST_F(CommParams, OkWithoutACommunicationChangeWritesWithoutAsking) {
  platform::ScriptedUi ui;  // no question expected
  platform::ScopedUi scoped(ui);
  Read();
  model.AutoAnalyzer = true;
  model.UserChanged(Control::AutoAnalyzer);
  // The third argument says that OK was pressed, the fourth that the communication type was
  // switched earlier. With neither a communication change nor an earlier switch the result is
  // false, although the settings have been written.
  EXPECT_FALSE(FinishCommParams(model, out, true, false));
  EXPECT_EQ(Key("Special", "AutoAnalyzer"), "1");
  EXPECT_TRUE(FinishCommParams(model, out, true, true)) << "the communication type was switched before";
  EXPECT_TRUE(ui.History().empty());
  EXPECT_TRUE(ui.Unexpected().empty());
}

TEST_F(CommParams, ACommunicationChangeIsWrittenOnlyAfterYes) {
  Read();
  model.Serial = false;
  model.UserChanged(Control::Serial);
  platform::ScriptedUi ui;
  // The answers are used up in this order. The cancelled call must not take one, so the first OK
  // meets No and the second meets Yes.
  ui.ExpectQuestion(platform::Answer::No).ExpectQuestion(platform::Answer::Yes);
  platform::ScopedUi scoped(ui);
  EXPECT_FALSE(FinishCommParams(model, out, false, true)) << "Cancel asks nothing, writes nothing";
  EXPECT_FALSE(FinishCommParams(model, out, true, false));
  EXPECT_EQ(Key("COM", "Serial Communication"), "<none>");
  // The refusal left the model as it was, with its change still marked, so pressing OK again asks
  // again and this time writes.
  EXPECT_TRUE(FinishCommParams(model, out, true, false));
  EXPECT_EQ(Key("COM", "Serial Communication"), "0");
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_TRUE(ui.Unexpected().empty());
}

// Answers the password prompt with the texts given, counting the prompts.
struct PasswordAnswers : TFrameWidgets {
  std::vector<std::string> answers;
  int asked = 0;
  std::unique_ptr<TStatusWindowView> CreateStatusWindow(QWidget*) override { return nullptr; }
  void SetWaitCursor(bool) override {}
  void SetDialogOwner(QWidget*) override {}
  QWidget* MainForm() override { return nullptr; }
  // Hands out the answers in order and counts each one given. Once they are used up it returns
  // false without counting, as if the prompt had been cancelled.
  bool AskPassword(const std::string&, const std::string&, std::string& text) override {
    if (asked >= static_cast<int>(answers.size())) return false;
    text = answers[asked++];
    return true;
  }
};

TEST_F(CommParams, TheTimingsPasswordIsAskedOncePerRun) {
  // The grant is kept outside the model and lasts beyond a single test. It is reset here so that
  // the prompt does appear, and again at the end so that later tests start without it.
  ResetPasswordGrants();
  PasswordAnswers widgets;
  widgets.answers = {"rain on grass"};
  InstallFrameWidgets(&widgets);
  EXPECT_TRUE(model.ActivateTimings());
  // A second model knows nothing of the first one's prompt. It still gets through with only one
  // answer available, so the grant must come from the state they share.
  TCommParamsModel again;  // the next opening of the window
  EXPECT_TRUE(again.ActivateTimings());
  EXPECT_EQ(widgets.asked, 1);
  // widgets is a local object, so it has to be uninstalled before it goes out of scope.
  InstallFrameWidgets(nullptr);
  ResetPasswordGrants();
}

}  // namespace CommParamsModelTestFile
