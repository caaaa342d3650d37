// Commands of the main window that were wired to a neighbour's handler or
// to nothing, each driven as a user reaches it: the COM-port scan after a
// scan at the start (and the serial search button), the TCP search from its menu item and from "Nothing
// found", the CAN statistics reset of the interface editor, the remote
// desktop item, the automatic-send notice at the start, and the group
// membership boxes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/AutoSendWindow.h"
#include "comm/ComPortScan.h"
#include "editors/channel/ChannelGridFrame.h"
#include "editors/channel/ChannelSettFrame.h"
#include "editors/interface/InterfaceEdit.h"
#include "editors/interface/InterfaceEditModel.h"
#include "editors/logger/ReSearch.h"
#include "frame/ParamHandler.h"
#include "settings/SettingsServices.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "comm/BasicLogger.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace WiredCommandsRoadTestFile {

using testsupport::SimLink;

// The program settings file of the private home the window is about to
// start in (its own settings are read from there).
std::string SettingsFileBeforeStart() { return std::string(std::getenv("XDG_DATA_HOME")) + "/Telvano/telvano.Ini"; }

void ReplaceInFile(const std::string& path, const std::string& from, const std::string& to) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  const auto at = s.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  s.replace(at, from.size(), to);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << s;
}

// The TCP port list of the window's settings with the device port for the
// further addresses a search may add.
void AddDevicePorts() {
  const std::string path = SettingsFileBeforeStart();
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  const auto at = s.find("TCP Port=");
  ASSERT_NE(at, std::string::npos);
  const auto end = s.find("\r\n", at);
  ReplaceInFile(path, s.substr(at, end - at), s.substr(at, end - at) + ",5890,5890,5890,5890,5890,5890,5890,");
}

std::string ComSetting(const char* key) {
  return ParamHandler && ParamHandler->IniFile ? ParamHandler->IniFile->ReadString("COM", key, "<none>") : "";
}

// A second logger, "Netkart", served on a loopback address of its own at
// the device port the TCP search asks (each run picks another address, so
// that runs side by side do not meet). The search range reaches the next
// address too; a socket bound there without listening keeps another run's
// logger off it, so that the search finds this logger alone.
class NetworkLogger {
 public:
  explicit NetworkLogger(int busAddress) {
    loggersim::SettingStore s;
    s.Load(testsupport::SimkartLogger());
    s.SetField("200", "1", 0, "Netkart");
    s.SetHexField("200", "5", 0, static_cast<std::uint32_t>(busAddress));
    s.SetField("200", "4", 3, "1A2C");
    sim.AddLogger(s.PartText(0));
    for (int attempt = 0; attempt < 40 && address.empty(); ++attempt) {
      const int last = 2 + static_cast<int>((::getpid() + attempt * 7) % 250);
      if (!HoldNext(last + 1)) continue;
      try {
        sim.StartTcp(5890, "127.0.0." + std::to_string(last));
        address = "127.0.0." + std::to_string(last);
        lastOctet = last;
      } catch (const std::runtime_error&) {
      }
    }
  }
  ~NetworkLogger() {
    sim.Stop();
    if (next >= 0) ::close(next);
  }
  loggersim::LoggerSim sim;
  std::string address;
  int lastOctet = 0;

 private:
  // Binds the device port of 127.0.0.<octet> (no reuse, no listen: a
  // connection there is refused, and nobody else can bind it).
  bool HoldNext(int octet) {
    if (next >= 0) ::close(next);
    next = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(5890);
    at.sin_addr.s_addr = htonl((127u << 24) | static_cast<std::uint32_t>(octet));
    if (next >= 0 && ::bind(next, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0) return true;
    if (next >= 0) ::close(next);
    next = -1;
    return false;
  }
  int next = -1;
};

// The user types the range of one address (and the next) into the TCP
// search dialog and starts the search; the dialog closes by itself.
std::function<void(QWidget*)> SearchRange(int lastOctet) {
  return [lastOctet](QWidget* w) {
    const char* first[] = {"127", "0", "0"};
    for (int i = 0; i < 3; ++i) {
      road::TypeInto(w->findChild<QLineEdit*>(QStringLiteral("Start%1").arg(i + 1)), first[i]);
      road::TypeInto(w->findChild<QLineEdit*>(QStringLiteral("Stop%1").arg(i + 1)), first[i]);
    }
    road::TypeInto(w->findChild<QLineEdit*>("Start4"), QString::number(lastOctet));
    road::TypeInto(w->findChild<QLineEdit*>("Stop4"), QString::number(lastOctet + 1));
    road::ClickButton(road::ButtonOf(w, "Start search"));
  };
}

// "&Scan COM-ports" after the scan of the start: question 3050003, then a
// scan runs (its window shows) and saves the port it found the logger on,
// and the logger is in the tree again. The fault: the menu item ran the
// serial search button's steps, whose start found the scan counted already,
// so no scan ran and the tree stayed empty.
TEST(WiredCommandsRoad, ScanComPortsAfterTheStartUpScanFindsTheLoggerAgainAndKeepsItsPort) {
  testsupport::ProgramWindowOptions options;
  options.Link = SimLink::Pty;
  options.ExtraIni = "SearchOnNativeSIO=1\r\n";
  // No port yet: the start scans; the program's window runs the scan by
  // itself.
  options.ScanWindow = true;
  options.BeforeStart = [] { ReplaceInFile(SettingsFileBeforeStart(), "WINCOM_PORT=7\r\n", "WINCOM_PORT=\r\n"); };
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(program.WaitForLogger());
  ASSERT_EQ(ComPortScanCount.load(), 1);
  const std::string port = ComSetting("WINCOM_PORT");
  ASSERT_NE(port.find('7'), std::string::npos) << port;

  program.Ui().ExpectQuestion(platform::Answer::Yes, SettingsServices().TranslatorText(3050003));
  road::WhenShown scan(road::Named("FScanAdd"), [](QWidget*) {});
  road::ClickMenuBar(&program.Main(), {"&Device", "&Scan COM-ports"});
  EXPECT_EQ(program.Ui().Pending(), 0u) << "question 3050003 was not asked";
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return scan.Done(); }, 30000)) << "no scan ran";
  ASSERT_TRUE(program.WaitForLogger());
  EXPECT_NE(program.Item("Simkart"), nullptr);
  EXPECT_EQ(ComPortScanCount.load(), 1);
  EXPECT_EQ(ComSetting("WINCOM_PORT"), port);

  // The serial search button scans as well, however many scans ran.
  ASSERT_TRUE(testsupport::ProcessEventsUntil([] { return !InSearch; }, 30000));
  road::WhenShown again(road::Named("FScanAdd"), [](QWidget*) {});
  road::ClickToolButton(&program.Main(), "SearchSerialButton");
  EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return again.Done(); }, 30000)) << "the serial search scanned nothing";
  EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Item("Simkart") != nullptr; }, 60000));
  EXPECT_EQ(ComSetting("WINCOM_PORT"), port);
  EXPECT_EQ(program.Unexpected(), "");
}

// "Search devices over &TCP": question 3050003, the TCP search dialog of
// the address range; the device found there becomes an address of the
// communication and its logger joins the tree. The fault: the item ran the
// TCP search button's steps; the dialog had no caller.
TEST(WiredCommandsRoad, SearchDevicesOverTcpTakesTheFoundAddressIntoTheSettingsAndTheTree) {
  NetworkLogger net(0x11);
  ASSERT_FALSE(net.address.empty()) << "no loopback address was free at the device port";
  testsupport::ProgramWindowOptions options;
  options.BeforeStart = [] { AddDevicePorts(); };
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(program.WaitForLogger());

  program.Ui()
      .ExpectQuestion(platform::Answer::Yes, SettingsServices().TranslatorText(3050003))
      .ExpectQuestion(platform::Answer::Yes, "Found:\r" + net.address + "\r\r\rUse for communication?");
  road::WhenShown search(road::Named("fTCPSearch"), SearchRange(net.lastOctet));
  road::ClickMenuBar(&program.Main(), {"&Device", "Search devices over &TCP"});
  EXPECT_TRUE(search.Done()) << "the TCP search dialog did not show";
  EXPECT_EQ(program.Ui().Pending(), 0u);
  EXPECT_NE(GetTCPIPAdresses().find(net.address), std::string::npos) << GetTCPIPAdresses();
  EXPECT_EQ(GetTCPSearchStart(), net.address);
  EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Item("Netkart") != nullptr; }, 60000));
  EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Item("Simkart") != nullptr; }, 60000));
  EXPECT_EQ(program.Unexpected(), "");
}

// A search that found nothing asks "Nothing found"; with the TCP range
// chosen there the TCP search dialog runs, and what it finds is searched.
// The fault: communication started again without the dialog.
TEST(WiredCommandsRoad, NothingFoundWithTheTcpRangeChosenOpensTheTcpSearch) {
  NetworkLogger net(0x12);
  ASSERT_FALSE(net.address.empty()) << "no loopback address was free at the device port";
  testsupport::ProgramWindowOptions options;
  // Nobody answers at 18 on the first address.
  options.SearchAddresses = "18,";
  options.BeforeStart = [] {
    AddDevicePorts();
    SetReSearchWindow(nullptr);  // the program's own "Nothing found"
  };
  road::WhenShown nothing(road::Named("FReSearch"), [](QWidget* w) {
    auto* tcp = w->findChild<QCheckBox*>("TCPScanBox");
    road::ClickIndicator(tcp);
    ASSERT_TRUE(tcp->isChecked());
    road::ClickButton(road::ButtonOf(w, "&OK"));
  });
  road::WhenShown search(road::Named("fTCPSearch"), SearchRange(net.lastOctet));
  auto program = std::make_unique<testsupport::ProgramWindow>(options);
  program->Ui().ExpectQuestion(platform::Answer::Yes, "Found:\r" + net.address + "\r");
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return nothing.Done(); }, 60000)) << "\"Nothing found\" was not asked";
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return search.Done(); }, 30000)) << "the TCP search dialog did not show";
  EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return program->Item("Netkart") != nullptr; }, 60000));
  EXPECT_NE(GetTCPIPAdresses().find(net.address), std::string::npos) << GetTCPIPAdresses();
  EXPECT_EQ(program->Ui().Pending(), 0u);
  EXPECT_EQ(program->Unexpected(), "");
  program.reset();
}

// The basic logger whose CAN1 reports bus statistics (40 %, one identifier).
std::string LoggerWithCanLoad() {
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLogger());
  const char* load[] = {"28", "32", "1", "100", "64", "1E"};
  for (int i = 0; i < 6; ++i) s.SetField("100", "9", i, load[i]);
  return s.PartText(0);
}

std::vector<std::string> CommandsTo(loggersim::LoggerSim& sim, int address) {
  std::vector<std::string> out;
  for (const auto& f : sim.ReceivedFrames())
    if (f.Address == address) out.push_back(f.Command);
  return out;
}

// "Reset statistics" on the CAN Load page: the logger stops recording and
// its memory is cleared ("AA", then "RP"), and the logger is read again.
// The fault: the main window's handler of the request was the view's empty
// default, so nothing but polling reached the device.
TEST(WiredCommandsRoad, ResetStatisticsStopsRecordingAndClearsTheMemory) {
  testsupport::ProgramWindowOptions options;
  options.Loggers = {LoggerWithCanLoad()};
  testsupport::ProgramWindow program(options);
  program.Main().resize(1280, 960);
  ASSERT_TRUE(program.WaitForLogger());
  road::ClickItem(program.Main().LoggerTree(), program.Item("CAN1"));
  road::Settle();
  ASSERT_NE(fInterfaceEdit, nullptr);
  ASSERT_TRUE(fInterfaceEdit->Displayed);
  road::ClickTab(fInterfaceEdit->Pages(), "CAN Load");
  program.Sim().ClearReceivedFrames();
  // The logger holds recorded data: the user is asked first.
  program.Ui().ExpectQuestion(platform::Answer::Yes, "This will delete the recorded data of the device Simkart");
  road::ClickButton(fInterfaceEdit->findChild<QAbstractButton*>("ResetButton"));
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] {
    const auto c = CommandsTo(program.Sim(), 0x11);
    return std::find(c.begin(), c.end(), "RP") != c.end();
  }, 20000)) << "the memory was not cleared";
  const auto c = CommandsTo(program.Sim(), 0x11);
  const auto stop = std::find(c.begin(), c.end(), "AA");
  ASSERT_NE(stop, c.end()) << "recording was not stopped";
  EXPECT_LT(stop - c.begin(), std::find(c.begin(), c.end(), "RP") - c.begin());
  road::Settle();
  EXPECT_EQ(program.Unexpected(), "");
}

// "01 Speed" calibrated over its fix formula and zeroed by the device
// itself (Mode bit 04h); the logger holds recorded data. On the channel's
// page "&Zero-position", then "Zero &manual", the question answered Yes:
// the device is asked to zero the channel ("PZ Speed"), and then the memory
// the zero made stale is cleared (recording stopped, "AA", then "RP").
// The fault: the main window's handler of that request cleared nothing.
TEST(WiredCommandsRoad, ADeviceZeroOfAFixpointChannelClearsTheMemory) {
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLoggerWithFixpointSpeed(0x04));
  s.SetHexField("200", "3", 1, 0x100);  // the memory pointer: recorded data
  testsupport::ProgramWindowOptions options;
  options.Loggers = {s.PartText(0)};
  testsupport::ProgramWindow program(options);
  program.Main().resize(1280, 960);
  ASSERT_TRUE(program.WaitForLogger());
  road::ClickItem(program.Main().LoggerTree(), program.Item("01 "));
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Start().ActivePage == "EinzelKanalSeite"; }));
  QWidget* editor = program.Main().ChannelSettFrame();
  road::ClickTabOf(editor, "AnalyseSeite");
  auto* zero = editor->findChild<QAbstractButton*>("ZeroButton");
  program.Ui().ExpectQuestion(platform::Answer::Yes, "");
  road::WhenShown hand(road::Named("fFixZeroSet"),
                       [](QWidget* w) { road::ClickButton(road::ButtonOf(w, "Zero &manual")); });
  program.Sim().ClearReceivedFrames();
  road::ClickButton(zero);
  ASSERT_TRUE(hand.Done());
  EXPECT_TRUE(testsupport::ProcessEventsUntil([&] {
    const auto c = CommandsTo(program.Sim(), 0x11);
    return std::find(c.begin(), c.end(), "RP") != c.end();
  }, 20000)) << "the memory was not cleared";
  std::vector<std::string> order;
  for (const auto& f : program.Sim().ReceivedFrames())
    if (f.Command == "PZ" || f.Command == "AA" || f.Command == "RP")
      order.push_back(f.Command + (f.Command == "PZ" ? " " + f.Param : std::string()));
  EXPECT_EQ(order, (std::vector<std::string>{"PZ Speed", "AA", "RP"}));
  road::Settle();
  EXPECT_EQ(program.Ui().Pending(), 0u);
  EXPECT_EQ(program.Unexpected(), "");
}

// Help's remote-desktop item without the remote-desktop program beside
// the program: its message. The fault: no item reached the command.
TEST(WiredCommandsRoad, TheRemoteDesktopItemSaysWhenTheProgramIsMissing) {
  testsupport::ProgramWindowOptions options;
  options.Link = SimLink::None;
  testsupport::ProgramWindow program(options);
  road::Settle();
  program.Ui().ExpectMessage("Sultrip.exe not found! Remote desktop not possible!");
  road::ClickMenuBar(&program.Main(), {"&Help", "Remote desktop for Zorq"});
  EXPECT_EQ(program.Ui().Pending(), 0u);
  EXPECT_EQ(program.Unexpected(), "");
}

// A setting left queued by the last run to be sent after the next download
// is told by the red notice as soon as the program shows. The fault: the
// notice came only after a download.
TEST(WiredCommandsRoad, TheAutomaticSendNoticeShowsAtTheStartWhileASettingIsQueued) {
  testsupport::ProgramWindowOptions options;
  options.Link = SimLink::None;
  options.ExtraIni = "[SendSettingAfterDownload]\r\n00001A2B=/queued/Simkart.LDD\r\n00001A2B_Name=Simkart\r\n";
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([] { return AutoSendWindowVisible(); }, 5000));
  EXPECT_NE(AutoSendWindowText().find("/queued/Simkart.LDD"), std::string::npos) << AutoSendWindowText();
  EXPECT_NE(AutoSendWindowText().find("Simkart"), std::string::npos);
  EXPECT_EQ(program.Unexpected(), "");
}

// "Change group membership" on the grid's first channel: one click on an
// unchecked box checks it (the channel joins the group), two clicks make it
// grey (no change), three uncheck it again. The fault: Qt's order made the
// first click grey, so OK changed nothing while Apply was lit.
TEST(WiredCommandsRoad, OneClickOnAGroupBoxChecksItAndTheChannelJoins) {
  testsupport::ProgramWindowOptions options;
  testsupport::ProgramWindow program(options);
  program.Main().resize(1280, 960);
  ASSERT_TRUE(program.WaitForLogger());
  QTreeWidgetItem* channels = program.FindItem([](QTreeWidgetItem* i) {
    return i->text(0) == "Channels" && i->parent() && i->parent()->text(0).startsWith("Simkart");
  });
  road::ClickItem(program.Main().LoggerTree(), channels);
  road::Settle();
  ASSERT_EQ(program.Start().ActivePage, "KanalGruppenSeite");
  // The row is chosen on its name: a click on the recording or on/off
  // column would switch the channel itself and light Apply on its own.
  TChannelGridFrame* grid = program.Main().ChannelGridFrame();
  QTableView* view = grid->Grid();
  const QPoint first = view->visualRect(view->model()->index(0, grid->ColOf(NameCol))).center();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, first);
  struct {
    const char* box;
    int clicks;
    Qt::CheckState after;
  } const rows[] = {{"CheckBox1", 1, Qt::Checked}, {"CheckBox2", 2, Qt::PartiallyChecked}, {"CheckBox3", 3, Qt::Unchecked}};
  road::WhenShown dialog(road::Named("fChangeChannelGroups"), [&](QWidget* w) {
    for (const auto& r : rows) {
      auto* box = w->findChild<QCheckBox*>(r.box);
      ASSERT_NE(box, nullptr) << r.box;
      EXPECT_EQ(box->checkState(), Qt::Unchecked) << r.box;
      for (int n = 0; n < r.clicks; ++n) road::ClickIndicator(box);
      EXPECT_EQ(box->checkState(), r.after) << r.box << " after " << r.clicks << " clicks";
    }
    road::ClickButton(road::ButtonOf(w, "&OK"));
  });
  road::ClickPopupAt(view->viewport(), first, "Change group membership");
  ASSERT_TRUE(dialog.Done());
  // The groups are the program's own (kept beside the device's setting):
  // the first channel is in group 1, in no other, and Apply is offered.
  const auto groups = [&] {
    std::vector<int> all;
    TBasicLogger* l = program.Main().ChannelGridFrame()->LoggerOfGrid;
    for (int i = 0; l && i < l->Channels()->Count(); ++i) all.push_back(l->Channels()->GetObject(i)->Data.Diverse.InGruppen);
    return all;
  };
  EXPECT_EQ(groups(), (std::vector<int>{1, 0, 0, 0}));
  road::Apply(program);
  EXPECT_EQ(groups(), (std::vector<int>{1, 0, 0, 0})) << "the read-back after Apply lost the group";
  EXPECT_EQ(program.Unexpected(), "");
}

}  // namespace WiredCommandsRoadTestFile
