// Open and OK changes nothing: every editor page and every dialog of the
// program that has OK or Apply, opened through the main window on a rich
// setting (channels of every kind with five decimals, a fixpoint channel
// with its own formula, CAN inputs and outputs on two buses, a kit system
// of a logger, a module and a display), left as it opened and closed with
// OK, then Apply: what the devices hold and what the program keeps are the
// same, byte for byte, as before. A row that changes anything fails with
// its window's name.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "comm/BasicLogger.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "editors/channel/ChannelGridFrame.h"
#include "editors/channel/ChannelSettFrame.h"
#include "editors/interface/InterfaceEdit.h"
#include "editors/logger/KitFrame.h"
#include "editors/logger/LoggerSettingFrame.h"
#include "editors/logger/TableFrame.h"
#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "gauges/AbGraphicControl.h"
#include "live/forms/InstrumentBoard.h"
#include "live/forms/ObInsMeter.h"
#include "settings/SettingTextWriter.h"
#include "tests/road/GridInput.h"
#include "tests/road/HeldSettings.h"
#include "tests/road/ProgramDialogs.h"
#include "tests/road/RichBusRoad.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace OpenAndOkRoadTestFile {

using testsupport::ProgramWindow;
using namespace richbus;

// Every tab of every tab widget under `root`, one after the other, as a
// user looks at each page (pages on pages too); nothing is typed.
void LookAtEveryTab(QWidget* root, int depth = 0) {
  if (depth > 3) return;
  for (QTabWidget* tabs : root->findChildren<QTabWidget*>()) {
    if (!road::Usable(tabs)) continue;
    // Only the tab widgets of this level: a nested one is looked at from
    // its page.
    bool nested = false;
    for (QWidget* up = tabs->parentWidget(); up && up != root; up = up->parentWidget())
      if (qobject_cast<QTabWidget*>(up)) nested = true;
    if (nested) continue;
    QTabBar* bar = tabs->tabBar();
    const int start = tabs->currentIndex();
    for (int i = 0; i < bar->count(); ++i) {
      if (!bar->isTabVisible(i) || !bar->isTabEnabled(i)) continue;
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
      road::Settle();
      if (QWidget* page = tabs->widget(i)) LookAtEveryTab(page, depth + 1);
    }
    if (start >= 0 && bar->isTabVisible(start) && bar->isTabEnabled(start)) {
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(start).center());
      road::Settle();
    }
  }
}

// The channel grids of the rich logger and of the module as shown: each
// row's multiplicator and offset cells, and where its value stands in its
// cell (the blanks before it and its length; the value itself moves).
std::string GridShown(ProgramWindow& p) {
  std::string out;
  for (const char* logger : {"Rich Logger", "Modkart"}) {
    QTreeWidgetItem* channels = p.FindItem([&](QTreeWidgetItem* i) {
      return i->text(0) == "Channels" && i->parent() && i->parent()->text(0) == logger;
    });
    EXPECT_NE(channels, nullptr) << logger << TreeShown(p);
    if (!channels) continue;
    ClickNode(p, "Display");
    road::ClickItem(p.Main().LoggerTree(), channels);
    road::Settle();
    TChannelGridFrame* grid = p.Main().ChannelGridFrame();
    QAbstractItemModel* model = grid->Grid()->model();
    const auto cell = [&](int row, int kind) { return model->index(row, grid->ColOf(kind)).data().toString(); };
    // Live values come a moment after the grid: where a value stands is
    // looked at once every row of the logger shows one. The module's
    // values come or not as its polls fall: only its other cells count.
    const bool values = std::string(logger) == "Rich Logger";
    if (values) {
      EXPECT_TRUE(testsupport::ProcessEventsUntil(
        [&] {
          for (int row = 0; row < grid->Count(); ++row)
            if (cell(row, ValueCol).trimmed().isEmpty()) return false;
          return true;
        },
        20000))
        << logger << ": not every row shows a live value";
    }
    for (int row = 0; row < grid->Count(); ++row) {
      const QString value = cell(row, ValueCol);
      int blanks = 0;
      while (blanks < value.size() && value[blanks] == ' ') ++blanks;
      out += std::string(logger) + " row " + std::to_string(row) + " [" + cell(row, MultiCol).toStdString() + "] [" +
             cell(row, OffsetCol).toStdString() + "]";
      if (values)
        out += " value: " + std::to_string(blanks) + " blanks, " + std::to_string(value.size()) + " characters";
      out += "\n";
    }
  }
  return out;
}


// A board of the rich logger with one instrument of `type`, its dialog
// opened again and closed with OK: the board file is the same before and
// after.
void InstrumentDialog(ProgramWindow& p, int type, const QString& dialog, std::function<void(QWidget*)> fill) {
  const auto [kept, keptAfter] = InstrumentReopened(p, type, dialog, std::move(fill), PressOk);
  EXPECT_TRUE(keptAfter == kept) << dialog.toStdString() << " changed the instrument:" << Differences(kept, keptAfter);
}

// The program settings as the program uses them: each key read with the
// default of the code that acts on it (the search, the downloads, the
// telemetry server, the decompressor), and the ports' rates.
std::string SettingsInUse(ProgramWindow&) {
  TSharedProtIniDatei& ini = *ParamHandler->IniFile;
  const auto text = [&](const char* section, const std::string& key, const std::string& def) {
    return std::string(section) + "/" + key + "=" + ini.ReadString(section, key, def) + "\n";
  };
  const auto flag = [](const char* name, bool v) { return std::string(name) + "=" + (v ? "1" : "0") + "\n"; };
  const auto number = [](const char* name, long long v) { return std::string(name) + "=" + std::to_string(v) + "\n"; };
  // The words of a list as the search takes them: empty pieces are none.
  const auto words = [](const std::string& list) {
    std::vector<std::string> out;
    std::string w;
    for (char c : list + ",") {
      if (c != ',') {
        if (c != ' ') w += c;
        continue;
      }
      if (!w.empty()) out.push_back(w);
      w.clear();
    }
    return out;
  };
  // The addresses the search asks: a word that is no number is 0.
  const auto addresses = [&](const char* key) {
    std::set<int> set;
    for (const std::string& w : words(ini.ReadString("COM", key, "0")))
      set.insert(w.find_first_not_of("0123456789") == std::string::npos ? std::stoi(w) : 0);
    std::string out = std::string(key) + "=";
    for (int a : set) out += std::to_string(a) + " ";
    return out + "\n";
  };
  // The TCP addresses the search connects to, with their ports.
  std::string tcp = "TcpSearched=";
  {
    const auto ips = words(GetTCPIPAdresses()), use = words(GetTCPUsage()),
               ports = words(ini.ReadString("COM", "TCP Port", "5890,5890,5890,5890,5890,5890,5890,5890,"));
    for (std::size_t i = 0; i < ips.size(); ++i)
      if (i < use.size() && use[i] == "1") tcp += ips[i] + ":" + (i < ports.size() ? ports[i] : "none") + " ";
    tcp += "\n";
  }
  std::string out = flag("Serial", GetSerialCommunication()) + flag("Tcp", GetTCPCommunication()) + tcp +
                    addresses("SearchAdress") + addresses("DownloadAdress") +
                    number("MaxWaitTime", GetMaxWaitTime()) + number("PingTimeout", GetTCPPingTimeout()) +
                    flag("AutoDLReturn", GetAutoDLReturn()) + flag("Terminate", GetTerminate()) +
                    flag("ShowTimer", GetShowTimer()) + flag("FullLogIn", GetFullLogIn()) +
                    flag("ReadFromAnalyzer", GetReadFromAnalyzer()) + flag("WriteToAnalyzer", GetWriteToAnalyzer()) +
                    number("BackupFileCount", GetBackupFileCount()) + flag("Kit", GetActAsKitSystem()) +
                    flag("FilterActive", GetFilterActive()) + number("FilterDepth", GetFilterDepth()) +
                    flag("SearchOnNativeSIO", GetSearchOnNativeSIO()) + flag("SearchOnBlueTooth", GetSearchOnBlueTooth()) +
                    flag("AutoScanPortsWanted", GetAutoScanPortsWanted()) +
                    flag("ReplacePortsOnScan", GetReplacePortsOnScan()) +
                    flag("AutoExchangeUsbPorts", GetAutoExchangeUsbPorts()) +
                    flag("TerminateOnUSBRemoval", GetTerminateOnUSBRemoval()) +
                    number("MinimumRunLength", GetMinimumRunLength()) +
                    flag("DivideByOnOffTable", GetDivideByOnOffTable()) +
                    flag("DivideByStartStopTable", GetDivideByStartStopTable()) +
                    number("SettingPort", GetSettingPort()) + number("DataPort", GetDataPort()) +
                    number("TelemetryCOM", GetTelemetryCOM()) + number("TelemetryBaud", GetTelemetryCOMBaudrate()) +
                    "TelemetrySetting=" + GetTelemetrySetting() + "\n" + flag("SpeedButtons", GetShowSpeedButtons()) +
                    flag("RingBuffer", GetUseTeleServerRingBuffer()) +
                    flag("ErrorsToProtocol", GetWriteErrorsToProtocol());
  out += text("COM", "WINCOM_PORT", "") + text("COM", "CHARSENDDELAY", "10") + text("COM", "CHARREADDELAY", "1") +
         text("COM", "DefaultAckTimeout", "500") + text("COM", "SearchLoops", "2") +
         text("COM", "CheckDiffBaud", "0") + text("COM", "LocalDownload", "No") +
         text("Special", "AutoAnalyzer", "0") + text("Special", "AutoQuickInfo", "0") +
         text("Special", "UserGraphic", "") + text("Special", "PortChecker", "0") +
         text("Telemetry", "ServerReceiveIncrement", "16") + text("Telemetry", "ServerOKBorder", "80");
  for (int port = 1; port <= 9; ++port)
    out += text("COM", "WINCOMBAUD" + std::to_string(port), "38400") +
           text("COM", "WINDTXBAUD" + std::to_string(port), "921600");
  return out;
}

// The stream switches and the channels the decompressor adds to every
// stream (no list file: none).
std::string StreamOptionsInUse(ProgramWindow&) {
  std::string out = std::string("statistics=") + (GetCreateStatisticChannels() ? "1" : "0") +
                    " content=" + (GetShowStreamStatistics() ? "1" : "0") +
                    " options=" + (GetShowStreamOptions() ? "1" : "0") + "\n";
  // The window keeps its copies of the logger's own CAN channels in the
  // list, marked; the decompressor leaves them out.
  std::ifstream in(Translator->SystemPath() + "LddFiles/AdditionalStreamChannels.LDD", std::ios::binary);
  std::string section, added;
  bool own = false;
  const auto close = [&] {
    if (!section.empty() && !own) added += section;
    section.clear();
    own = false;
  };
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.front() == '[') close();
    section += line + "\n";
    own = own || line.find("\"OrgLoggerChannel\"") != std::string::npos;
  }
  close();
  return out + Steady(added);
}


struct Row {
  std::string Name;  // the window, as the failure names it
  // Opens the window through the main window, touches nothing and closes it
  // with OK (a page: looks at each of its tabs and leaves it).
  std::function<void(ProgramWindow&)> Open;
  // What else the row compares (what the window shows the program's
  // settings as, instruments...); empty: nothing else.
  std::function<std::string(ProgramWindow&)> Shown = {};
  bool Kit = false;       // the program acts as kit system
  std::string Ini = {};   // further program settings
  testsupport::SimLink Link = testsupport::SimLink::Tcp;
  // What the setting holds besides the devices' settings before the row
  // (files and keys of the program's own).
  std::function<void(ProgramWindow&)> Prepare = {};
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.Name; }


// The docked channel page of a channel: every sheet looked at, then left
// for another logger (which stores the page).
Row ChannelPage(const char* channel) {
  return {std::string("channel page ") + channel, [channel](ProgramWindow& p) {
            ClickNode(p, channel);
            ASSERT_EQ(p.Start().ActivePage, "EinzelKanalSeite");
            LookAtEveryTab(p.Main().ChannelSettFrame());
          }};
}

// The Channel-Setting window of a channel, opened by a double click on its
// grid row; every sheet looked at, then `button`.
Row ChannelWindow(const char* channel, const char* button) {
  return {std::string("Channel-Setting window ") + channel + " " + button, [channel, button](ProgramWindow& p) {
            ClickRich(p, "Channels");
            TChannelGridFrame* grid = p.Main().ChannelGridFrame();
            const QPoint at = road::ClickGridChannel(grid, ChannelName(channel));
            ASSERT_FALSE(at.isNull());
            When("fChannelSetting",
                 [button](QWidget* w) {
                   road::Settle();
                   LookAtEveryTab(w);
                   road::ClickButton(road::ButtonOf(w, button));
                 },
                 [&] { QTest::mouseDClick(grid->Grid()->viewport(), Qt::LeftButton, {}, at); });
          }};
}

std::vector<Row> Rows() {
  std::vector<Row> rows;
  for (const char* c : kChannels) rows.push_back(ChannelPage(c));
  for (const char* c : kChannels) rows.push_back(ChannelWindow(c, "&OK"));
  rows.push_back(ChannelWindow(kChannels[0], "&Apply"));
  rows.push_back({"logger page", [](ProgramWindow& p) {
                    ClickNode(p, "Rich Logger");
                    ASSERT_EQ(p.Start().ActivePage, "LoggerSeite");
                    LookAtEveryTab(p.Main().LoggerSettingFrame());
                  }});
  rows.push_back({"logger page of the module", [](ProgramWindow& p) {
                    ClickNode(p, "Modkart");
                    ASSERT_EQ(p.Start().ActivePage, "LoggerSeite");
                    LookAtEveryTab(p.Main().LoggerSettingFrame());
                    ClickNode(p, "Rich Logger");
                  }});
  for (const char* bus : {"CAN1", "CAN2", "TCPIP", "Serial interface"})
    rows.push_back({std::string("interface editor ") + bus, [bus](ProgramWindow& p) {
                      ShowInterface(p, bus);
                      LookAtEveryTab(fInterfaceEdit);
                    }});
  rows.push_back({"table page", [](ProgramWindow& p) {
                    ClickRich(p, "1 Table0");
                    ASSERT_EQ(p.Start().ActivePage, "TabellenSeite");
                    LookAtEveryTab(p.Main().TableFrame());
                  }});
  rows.push_back({"kit page",
                  [](ProgramWindow& p) {
                    ClickNode(p, "Rich Logger");
                    ASSERT_EQ(p.Start().ActivePage, "KitSeite");
                    LookAtEveryTab(p.Main().KitFrame());
                  },
                  {},
                  true});
  rows.push_back({"properties (fUIProp)",
                  [](ProgramWindow& p) {
                    When("fUIProp", PressOk, [&] {
                      road::ClickPopupItem(p.Main().LoggerTree(), Exactly(p, "Rich Logger"), "&Properties");
                    });
                  },
                  GridShown});
  rows.push_back({"group membership (fChangeChannelGroups)", [](ProgramWindow& p) {
                    When("fChangeChannelGroups", PressOk, [&] { GridRowPopup(p, "Speed", "Change group membership"); });
                  }});
  // OK is enabled once a rate is chosen: the rate the channel has.
  rows.push_back({"sampling rate (fAskSampling)", [](ProgramWindow& p) {
                    When(
                        "fAskSampling",
                        [](QWidget* w) {
                          road::PickFromList(w->findChild<QComboBox*>("RateBox"), "100");
                          PressOk(w);
                        },
                        [&] { GridRowPopup(p, "Speed", "Change sampling rate"); });
                  }});
  rows.push_back({"send identifier (FGetHex)", [](ProgramWindow& p) {
                    ShowInterface(p, "CAN1");
                    road::ClickTab(fInterfaceEdit->Pages(), "CAN-IDs");
                    auto* grid = fInterfaceEdit->Pages()->currentWidget()->findChild<QTableWidget*>("Grid");
                    ASSERT_TRUE(road::Usable(grid));
                    ASSERT_GT(grid->rowCount(), 0);
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                      grid->visualItemRect(grid->item(0, 0)).center());
                    When("FGetHex", PressOk, [&] { QTest::keyClick(grid, Qt::Key_Return); });
                  }});
  rows.push_back({"single parameter (fGetSingleParameter)", [](ProgramWindow& p) {
                    ClickNode(p, "Rich Logger");
                    p.Ui().ExpectMessage("Parameter sent!");
                    When("fGetSingleParameter", PressOk, [&] {
                      p.Main().activateWindow();
                      ASSERT_TRUE(QTest::qWaitForWindowActive(&p.Main()));
                      QWidget* focus = QApplication::focusWidget();
                      QTest::keySequence(focus && focus->window() == &p.Main() ? focus : &p.Main(),
                                         QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F10));
                    });
                  }});
  // OK without an address chosen is refused with a word; the user leaves.
  rows.push_back({"fix logger addresses (FFixAdress)", [](ProgramWindow& p) {
                    ClickNode(p, "Rich Logger");
                    p.Ui().ExpectMessage("Select a logger-address!");
                    When(
                        "FFixAdress",
                        [&](QWidget* w) {
                          road::ClickButton(road::ButtonOf(w, "&OK"));
                          EXPECT_EQ(p.Ui().Pending(), 0u);
                          road::AnswerWatch watch(w, "Cancel");
                          road::ClickButton(road::ButtonOf(w, "&Cancel"));
                        },
                        [&] { road::ClickMenuBar(&p.Main(), {"&Device", "&Fix loggeradresses"}); });
                  }});
  // The value offered is the channel's own: OK sets it to what it shows.
  rows.push_back({"value setting (fGetRealValue)", [](ProgramWindow& p) {
                    When("fGetRealValue", PressOk, [&] {
                      road::ClickPopupItem(p.Main().LoggerTree(), Exactly(p, "01 Speed"), "&Value-setting");
                    });
                  }});
  rows.push_back({"additional value (FEditSingleAddValue)", [](ProgramWindow& p) {
                    ClickNode(p, "11 Calc");
                    TChannelSettFrame* frame = p.Main().ChannelSettFrame();
                    road::ClickTabOf(frame, "AdditionalSheet");
                    road::Settle();
                    auto* grid = qobject_cast<QTableWidget*>(frame->Control("AdditionalGrid"));
                    ASSERT_TRUE(road::Usable(grid));
                    ASSERT_GT(grid->rowCount(), 0);
                    const QPoint at = grid->visualItemRect(grid->item(0, 1)).center();
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
                    When("FEditSingleAddValue", PressOk,
                         [&] { QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at); });
                  }});
  rows.push_back({"stream options (fStreamOptions)",
                  [](ProgramWindow& p) {
                    ClickNode(p, "Rich Logger");
                    When("fStreamOptions", PressOk, [&] {
                      road::ClickMenuBar(&p.Main(), {"&Recorded data", "Stream logger options"});
                    });
                  },
                  StreamOptionsInUse});
  rows.push_back({"single-channel instrument (fObIns_Meter)", [](ProgramWindow& p) {
                    InstrumentDialog(p, 1, "fObIns_Meter", PickMeterChannel("Speed"));
                  }});
  rows.push_back({"two-channel instrument (fObIns_2Chann)", [](ProgramWindow& p) {
                    InstrumentDialog(p, 12, "fObIns_2Chann", [](QWidget* w) {
                      const auto boxes = w->findChildren<QComboBox*>();
                      ASSERT_GE(boxes.size(), 2);
                      road::PickFromList(boxes[0], "Speed");
                      road::PickFromList(boxes[1], "Pressure");
                      PressOk(w);
                    });
                  }});
  rows.push_back({"channel list of an instrument (fInstPropEdit)", [](ProgramWindow& p) {
                    // Made with one entry, added through the entry dialog.
                    InstrumentDialog(p, 17, "fInstPropEdit", [](QWidget* w) {
                      road::WhenShown entry(road::Named("fObIns_Meter"), PickMeterChannel("Speed"));
                      road::ClickButton(road::ButtonOf(w, "&Add"));
                      EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return entry.Done(); }, 10000));
                      PressOk(w);
                    });
                  }});
  // The calibration dialogs, reached from the channel page's rule button
  // through the choice of the manual rule of three.
  const struct {
    const char* name;
    const char* channel;
    const char* dialog;
  } calibrations[] = {{"rule-of-three calibration (fCalDlg)", "01 Speed", "fCalDlg"},
                      {"fixpoint calibration (fFixCalDlg)", "02 Pressure", "fFixCalDlg"}};
  for (const auto& c : calibrations) {
    rows.push_back({c.name, [c](ProgramWindow& p) {
            ClickNode(p, c.channel);
            TChannelSettFrame* frame = p.Main().ChannelSettFrame();
            road::ClickTabOf(frame, "AnalyseSeite");
            road::Settle();
            road::WhenShown dialog(road::Named(c.dialog), PressOk);
            When(
                "fFixCalibration",
                [](QWidget* w) { road::ClickButton(road::ButtonOf(w, "Rule of Three &manual")); },
                [&] { road::ClickButton(frame->findChild<QAbstractButton*>("RuleButton")); });
            EXPECT_TRUE(dialog.Done()) << c.dialog << " did not show";
          }});
  }
  // The channel initialisation wizard of the fixpoint channel, opened by
  // its rule button once there are predefined formulas: OK without a
  // formula chosen is refused with a word; the user leaves.
  rows.push_back({"channel initialization (fChannelDef)", [](ProgramWindow& p) {
                    ClickNode(p, "02 Pressure");
                    TChannelSettFrame* frame = p.Main().ChannelSettFrame();
                    road::ClickTabOf(frame, "AnalyseSeite");
                    road::Settle();
                    p.Ui().ExpectMessage("Choose a predefined formula first!");
                    When(
                        "fChannelDef",
                        [&](QWidget* w) {
                          road::ClickButton(road::ButtonOf(w, "&OK"));
                          EXPECT_EQ(p.Ui().Pending(), 0u);
                          road::AnswerWatch watch(w, "Cancel");
                          road::ClickButton(road::ButtonOf(w, "&Cancel"));
                        },
                        [&] { road::ClickButton(frame->findChild<QAbstractButton*>("RuleButton")); });
                  }});
  rows.back().Prepare = [](ProgramWindow&) {
    std::ofstream(Translator->SystemPath() + "FixDef.ini", std::ios::binary)
        << "[Definitions]\r\nThermo=1,1,1,0,1,1,0,degC,,6.2\r\nPressure=0,5,2,100,3,2,10,bar,,5.1\r\n";
  };
  // A board of the dashboard folder with the shortcut Ctrl+B (scCtrl
  // 4000h + "B"): its hot key dialog opened from the options and closed
  // with OK, then the options with OK.
  rows.push_back({"hot key of a dashboard (fHotKey)",
                  [](ProgramWindow& p) {
                    When(
                        "FEditCommParams",
                        [](QWidget* w) {
                          road::ClickTab(w->findChild<QTabWidget*>(), "Software Dashboard");
                          auto* grid = w->findChild<QTableWidget*>("SoftDashGrid");
                          ASSERT_TRUE(road::Usable(grid));
                          ASSERT_EQ(grid->rowCount(), 1);
                          const QPoint at = grid->visualItemRect(grid->item(0, 1)).center();
                          QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
                          When("fHotKey", PressOk,
                               [&] { QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at); });
                          PressOk(w);
                        },
                        [&] { road::ClickMenuBar(&p.Main(), {"&Device", "&Settings"}); });
                  },
                  [](ProgramWindow& p) {
                    return SettingsInUse(p) + "SoftDashKeys/Track=" +
                           std::to_string(ParamHandler->IniFile->ReadInteger("SoftDashKeys", "Track", 0)) + "\n";
                  }});
  rows.back().Prepare = [](ProgramWindow&) {
    const std::string folder = Translator->UserDataPath() + "SoftDash";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/Track.BRD") << "[Window]\n";
    ParamHandler->IniFile->WriteInteger("SoftDashKeys", "Track", 0x4042);
  };
  for (const testsupport::SimLink link : {testsupport::SimLink::Tcp, testsupport::SimLink::Pty}) {
    Row r{std::string("communication options (FEditCommParams) over ") + road::LinkName(link),
          [](ProgramWindow& p) {
            When("FEditCommParams", PressOk, [&] { road::ClickMenuBar(&p.Main(), {"&Device", "&Settings"}); });
          },
          SettingsInUse};
    r.Link = link;
    rows.push_back(r);
  }
  // Stored values the window cannot show as they are: a baud rate and an
  // increment its lists lack, numbers beyond its fields' ranges, a port
  // list that is not ascending. OK leaves each as it is stored.
  {
    Row r{"communication options (FEditCommParams) with values it cannot show",
          [](ProgramWindow& p) {
            When("FEditCommParams", PressOk, [&] { road::ClickMenuBar(&p.Main(), {"&Device", "&Settings"}); });
          },
          [](ProgramWindow& p) {
            TSharedProtIniDatei& ini = *ParamHandler->IniFile;
            std::string out = SettingsInUse(p);
            for (const auto& [section, key] : std::vector<std::pair<const char*, const char*>>{
                     {"COM", "SearchLoops"}, {"COM", "TCP PingTimeout"}, {"COM", "WINCOM_PORT"},
                     {"COM", "LocalDownload"}, {"COM", "TCP Port"}, {"Telemetry", "COM Baudrate"},
                     {"Telemetry", "ServerReceiveIncrement"}, {"Telemetry", "ServerOKBorder"},
                     {"Appearance", "FilterDepth"}, {"Special", "BackupFileCount"}})
              out += std::string(section) + "/" + key + "=" + ini.ReadString(section, key, "<none>") + "\n";
            return out;
          }};
    // Lines before the first section header belong to [COM].
    r.Ini = "SearchLoops=25\r\nTCP PingTimeout=50\r\nWINCOM_PORT=5,3\r\nLocalDownload=Sometimes\r\n"
            "[Telemetry]\r\nCOM Baudrate=9600\r\nServerReceiveIncrement=3\r\nServerOKBorder=150\r\n"
            "[Appearance]\r\nFilterDepth=150\r\n[Special]\r\nBackupFileCount=0\r\n";
    rows.push_back(r);
  }
  return rows;
}

class OpenAndOk : public ::testing::TestWithParam<Row> {
 protected:
  void TearDown() override {
    if (program) {
      EXPECT_EQ(program->Unexpected(), "") << GetParam().Name;
    }
    program.reset();
  }
  std::unique_ptr<ProgramWindow> program;
};

TEST_P(OpenAndOk, ChangesNothing) {
  const Row& r = GetParam();
  testsupport::ProgramWindowOptions options;
  options.Link = r.Link;
  options.Loggers = KitBus();
  options.SearchAddresses = "17,33,243,";
  options.ExtraIni = r.Ini + (r.Kit ? "[User Interface]\r\nActAsKitSystem=1\r\n" : "");
  OpenOnBus(program, options, r.Kit, {"Rich Logger", "Modkart", "Display"});
  if (HasFatalFailure()) return;
  ProgramWindow& p = *program;

  if (r.Prepare) r.Prepare(p);
  const std::string shownBefore = r.Shown ? r.Shown(p) : std::string();
  const std::string deviceBefore = DeviceHolds(p);
  const std::string programBefore = ProgramHolds(p);

  r.Open(p);
  road::Settle();
  // Leaving the page stores it, as a click elsewhere does.
  ClickNode(p, "Modkart");
  const bool applyLit = p.Start().ApplyEnabled;
  if (applyLit) road::Apply(p);
  ASSERT_TRUE(road::DeviceSawAllSent(p));
  road::Settle();

  EXPECT_FALSE(applyLit) << r.Name << ": Apply was lit after OK on an untouched window";
  const std::string programAfter = ProgramHolds(p);
  const std::string deviceAfter = DeviceHolds(p);
  EXPECT_TRUE(programAfter == programBefore) << r.Name << " changed what the program keeps:"
                                             << Differences(programBefore, programAfter);
  EXPECT_TRUE(deviceAfter == deviceBefore) << r.Name << " changed what the device holds:"
                                           << Differences(deviceBefore, deviceAfter);
  if (r.Shown) {
    const std::string shownAfter = r.Shown(p);
    EXPECT_TRUE(shownAfter == shownBefore) << r.Name << " changed what the program shows:"
                                           << Differences(shownBefore, shownAfter);
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, OpenAndOk, ::testing::ValuesIn(Rows()), [](const auto& info) {
  std::string name;
  for (char c : info.param.Name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

}  // namespace OpenAndOkRoadTestFile
