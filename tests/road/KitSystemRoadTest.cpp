// The program acting as kit system against a simulated bus: the kit page
// after a search that removed a logger and found it again, the main logger
// of a system whose loggers were found in another order, a display's
// screen bar the user moves while live values come in, and every road that
// removes a logger while the kit page, an editor or a window of its own
// shows it.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/LoggerTree.h"
#include "app/MainCommands.h"
#include "app/TreeEditing.h"
#include "comm/BasicLogger.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/SuspendStack.h"
#include "editors/channel/ChannelGridFrame.h"
#include "editors/channel/ChannelSettFrame.h"
#include "editors/interface/InterfaceEdit.h"
#include "editors/logger/ChannelFrame.h"
#include "editors/logger/KitDisplaySheets.h"
#include "editors/logger/KitFrame.h"
#include "editors/logger/LoggerSettingFrame.h"
#include "editors/logger/TableFrame.h"
#include "frame/widgets/PictureEdit.h"
#include "frame/Translator.h"
#include "live/forms/InstrumentBoard.h"
#include "live/forms/ObInsMeter.h"
#include "comm/LinkHelpers.h"
#include "editors/channel/IniFieldSheet.h"
#include "editors/logger/KitTableSheets.h"
#include "settings/Channels.h"
#include "settings/FileHelpers.h"
#include "tests/road/ProgramDialogs.h"
#include "tests/road/RoadSteps.h"

namespace KitSystemRoadTestFile {

using testsupport::ProgramWindow;
using testsupport::ProgramWindowOptions;

// A logger of the simulated bus: the basic fixture logger at this address,
// with this name and serial number.
std::string BusLogger(int address, const std::string& name, std::uint32_t serial) {
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLogger());
  s.SetHexField("200", "5", 0, static_cast<std::uint32_t>(address));
  s.SetHexField("200", "4", 3, serial);
  s.SetField("200", "1", 0, name);
  return s.PartText(0);
}

// The main logger "Simkart" (0x11) and the module "Modkart" (0x21), both on
// recording start addresses; `more` further loggers of the bus.
ProgramWindowOptions KitBus(std::vector<std::string> more = {}) {
  ProgramWindowOptions o;
  o.Loggers = {BusLogger(0x11, "Simkart", 0x1111), BusLogger(0x21, "Modkart", 0x2121)};
  for (auto& l : more) o.Loggers.push_back(std::move(l));
  o.ExtraIni = "[User Interface]\r\nActAsKitSystem=1\r\n";
  return o;
}

// The tree item whose text is exactly `text`.
QTreeWidgetItem* Exactly(ProgramWindow& p, const std::string& text) {
  return p.FindItem([&](QTreeWidgetItem* i) { return i->text(0) == QString::fromStdString(text); });
}

// Waits until the search ended and the tree shows these devices as
// connected (a device the search lost for a moment is shown again once the
// search thread found it answering).
bool WaitForItems(ProgramWindow& p, const std::vector<std::string>& texts) {
  return testsupport::ProcessEventsUntil([&] {
           for (const auto& t : texts) {
             QTreeWidgetItem* item = Exactly(p, t);
             const int kind = item ? item->data(0, Qt::UserRole + 1).toInt() : -1;
             if (kind != nodekind::ConnectedRecording && kind != nodekind::ConnectedModule && kind != nodekind::Display)
               return false;
           }
           return !InSearch;
         }) &&
         testsupport::ProcessEventsUntil([] { return !InSearch; });
}

std::string TreeTexts(ProgramWindow& p) {
  std::string out;
  p.FindItem([&](QTreeWidgetItem* i) {
    out += "[" + i->text(0).toStdString() + "]";
    return false;
  });
  return out;
}

void ClickExactly(ProgramWindow& p, const std::string& text) {
  QTreeWidgetItem* item = Exactly(p, text);
  ASSERT_NE(item, nullptr) << text << " in " << TreeTexts(p);
  road::ClickItem(p.Main().LoggerTree(), item);
  road::Settle();
}

// The captions of the kit page's device pages, in their order.
std::vector<std::string> DeviceTabs(ProgramWindow& p) {
  std::vector<std::string> out;
  TKitFrame* kit = p.Main().KitFrame();
  for (const TKitDevice& page : kit->DeviceArray) {
    const int index = kit->PageControl->indexOf(page.DeviceSheet);
    if (index >= 0) out.push_back(kit->PageControl->tabText(index).toStdString());
  }
  return out;
}

// What of the kit page refers to a logger, system or channel the
// collection no longer holds ("" when nothing does).
std::string KitPointsAtGone(ProgramWindow& p) {
  TKitFrame* kit = p.Main().KitFrame();
  TLoggerSystemCollection* systems = p.Start().Comm.Systems();
  std::set<const TLoggerSystem*> liveSystems;
  std::set<const TBasicLogger*> liveLoggers;
  std::set<const T_Channel*> liveChannels;
  if (systems) {
    auto lock = systems->Lock();
    for (int s = 1; s <= systems->Count(); ++s) {
      TLoggerSystem* system = systems->GetLoggerSystem(s);
      liveSystems.insert(system);
      for (const auto& l : system->LoggerImSystem) {
        liveLoggers.insert(l.get());
        if (l->Channels())
          for (int i = 0; i < l->Channels()->Count(); ++i) liveChannels.insert(l->Channels()->GetObject(i));
      }
    }
  }
  if (kit->LoggerSystem && !liveSystems.count(kit->LoggerSystem)) return "the system";
  if (kit->MasterLogger && !liveLoggers.count(kit->MasterLogger)) return "the main logger";
  if (kit->Display && !liveLoggers.count(kit->Display)) return "the display";
  if (kit->LapGPSChannel && !liveChannels.count(kit->LapGPSChannel)) return "the LapGPS channel";
  for (const TKitDevice& page : kit->DeviceArray) {
    if (page.Device && !liveLoggers.count(page.Device)) return "a device page";
    for (const TChannelFrame* tile : page.FrameArray)
      if (tile->Channel && !liveChannels.count(tile->Channel)) return "a tile";
  }
  return "";
}

// What of the editors refers to a logger the collection no longer holds
// ("" when nothing does).
std::string EditorsPointAtGone(ProgramWindow& p) {
  TLoggerSystemCollection* systems = p.Start().Comm.Systems();
  std::set<const TBasicLogger*> live;
  std::set<const TSetting*> liveSettings;
  if (systems) {
    auto lock = systems->Lock();
    for (int s = 1; s <= systems->Count(); ++s)
      for (const auto& l : systems->GetLoggerSystem(s)->LoggerImSystem) {
        live.insert(l.get());
        liveSettings.insert(&l->Setting);
      }
  }
  auto gone = [&](const TBasicLogger* l) { return l && !live.count(l); };
  if (gone(p.Main().ChannelGridFrame()->LoggerOfGrid)) return "the channel grid";
  if (gone(p.Main().ChannelSettFrame()->Logger)) return "the channel page";
  if (gone(p.Main().LoggerSettingFrame()->Logger)) return "the logger page";
  if (fInterfaceEdit && fInterfaceEdit->Setting && !liveSettings.count(fInterfaceEdit->Setting))
    return "the interface editor";
  return "";
}

// A serial port came 3 s ago: the window's search timer searches again at
// its next tick.
void PortCame(ProgramWindow& p) {
  p.Start().DeviceChangeReceiveTime = GetMilliseconds() - 3000;
  p.Start().StartSearchTimerEnabled = true;
}

// The roads that take a logger out of the program, each run with what
// shows the logger open: the kit page acting as kit system, else the
// channel grid, the channel page and the interface editor. The logger's
// table read is refused at login, so that it is one a search removes
// ("Simkart_0x11").
struct RemovalRoad {
  const char* Name;
  std::function<void(ProgramWindow&)> Run;
};

const std::vector<RemovalRoad>& RemovalRoads() {
  static const std::vector<RemovalRoad> roads = {
      {"System > Remove Logger",
       [](ProgramWindow& p) {
         ClickExactly(p, "Simkart_0x11");
         road::ClickMenuBar(&p.Main(), {"&System", "Remove &Logger"});
       }},
      {"System > Remove System",
       [](ProgramWindow& p) {
         ClickExactly(p, "Simkart_0x11");
         road::ClickMenuBar(&p.Main(), {"&System", "&Remove System"});
       }},
      {"System > Remove All", [](ProgramWindow& p) { road::ClickMenuBar(&p.Main(), {"&System", "Remove &All"}); }},
      {"System > Search", [](ProgramWindow& p) { road::ClickMenuBar(&p.Main(), {"&System", "&Search"}); }},
      // The toolbar's Search removes as the menu's does.
      {"the toolbar's Search", [](ProgramWindow& p) { road::ClickToolButton(&p.Main(), "SearchButton"); }},
      // A serial port that came asks for a search 2000 ms after the last
      // change; the window's search timer then searches again.
      {"the search timer",
       [](ProgramWindow& p) {
         PortCame(p);
         ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !p.Start().StartSearchTimerEnabled; }));
       }},
  };
  return roads;
}

ProgramWindowOptions UnreadMainLogger(ProgramWindowOptions o) {
  o.SimReady = [](loggersim::LoggerSim& sim) {
    sim.Logger(0).AddFault({loggersim::FaultKind::Refuse, "TR", 0, -1, 0});
  };
  return o;
}

// The one logger "Simkart" (0x11), its table read refused at login.
ProgramWindowOptions OneUnreadLogger() {
  ProgramWindowOptions o;
  o.Loggers = {BusLogger(0x11, "Simkart", 0x1111)};
  return UnreadMainLogger(o);
}

// The program told that the table could not be read and shows the logger
// as "Simkart_0x11"; the device answers again from now on.
::testing::AssertionResult UnreadLoggerShown(ProgramWindow& p) {
  p.Ui().ExpectMessage("could not be read");
  if (!WaitForItems(p, {"Simkart_0x11"})) return ::testing::AssertionFailure() << TreeTexts(p);
  p.Sim().Logger(0).ClearFaults();
  return ::testing::AssertionSuccess();
}

// Clicks the tree's items one after another (a channel under its folder).
void ClickNodes(ProgramWindow& p, const std::vector<const char*>& nodes) {
  for (const char* node : nodes) {
    QTreeWidgetItem* item = p.Item(node);
    ASSERT_NE(item, nullptr) << node << " in " << TreeTexts(p);
    road::ClickItem(p.Main().LoggerTree(), item);
    road::Settle();
  }
}

TEST(KitSystemRoad, EveryRoadThatRemovesALoggerLeavesNothingPointingAtIt) {
  for (const RemovalRoad& r : RemovalRoads()) {
    SCOPED_TRACE(r.Name);
    ProgramWindow program(UnreadMainLogger(KitBus()));
    program.Ui().ExpectMessage("could not be read");
    program.Main().resize(1280, 960);
    ASSERT_TRUE(WaitForItems(program, {"Simkart_0x11", "Modkart"})) << TreeTexts(program);
    program.Sim().Logger(0).ClearFaults();
    ClickExactly(program, "Simkart_0x11");
    ASSERT_EQ(program.Start().ActivePage, "KitSeite");
    r.Run(program);
    road::Settle();
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !Exactly(program, "Simkart_0x11"); }))
        << TreeTexts(program);
    EXPECT_EQ(KitPointsAtGone(program), "");
    EXPECT_EQ(EditorsPointAtGone(program), "");
    EXPECT_EQ(program.Unexpected(), "");
  }
}

TEST(KitSystemRoad, EveryRoadThatRemovesALoggerLeavesNoEditorPointingAtIt) {
  for (const RemovalRoad& r : RemovalRoads()) {
    SCOPED_TRACE(r.Name);
    ProgramWindow program(OneUnreadLogger());
    program.Main().resize(1280, 960);
    ASSERT_TRUE(UnreadLoggerShown(program));
    ClickNodes(program, {"Digital", "01 Speed", "CAN1"});
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_NE(fInterfaceEdit, nullptr);
    ASSERT_TRUE(fInterfaceEdit->Displayed);
    r.Run(program);
    road::Settle();
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !Exactly(program, "Simkart_0x11"); }))
        << TreeTexts(program);
    EXPECT_EQ(EditorsPointAtGone(program), "");
    EXPECT_EQ(program.Unexpected(), "");
  }
}

// The windows that show a logger outside the main window run modal loops
// of their own; the main window's search timer (a serial port came) still
// fires there and removes the unknown logger. Each window closes first and
// lets go of the logger: none reads a logger that is gone.
TEST(KitSystemRoad, TheSearchTimerClosesEveryWindowShowingTheLoggerItRemoves) {
  struct ViewRow {
    const char* Window;
    std::vector<const char*> Nodes;
    std::vector<QString> Menu;
  };
  const ViewRow rows[] = {
      {"fInstrumentBoard", {"Simkart_0x11"}, {"&View", "Software-Dashboard", "Create &New"}},
      {"FGraphicMultiBar", {"Digital", "01 Speed"}, {"&View", "&Graphic"}},
      {"frmGraphicASCII", {"Simkart_0x11"}, {"&View", "&ASCII"}},
      {"frmGraphicText", {"Simkart_0x11"}, {"&View", "&Text values", "&Digits"}},
      {"FGraphicTrend", {"Simkart_0x11"}, {"&View", "Tren&d"}},
  };
  for (const ViewRow& r : rows) {
    SCOPED_TRACE(r.Window);
    ProgramWindow program(OneUnreadLogger());
    ASSERT_TRUE(UnreadLoggerShown(program));
    ClickNodes(program, r.Nodes);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    bool shown = false, closedByTheSearch = false;
    road::WhenShown view(road::Named(r.Window), [&](QWidget* w) {
      shown = true;
      road::Settle();
      PortCame(program);
      closedByTheSearch = testsupport::ProcessEventsUntil([&] { return !w->isVisible(); }, 10000);
      if (!closedByTheSearch) w->close();  // the test does not wait for nobody
    });
    road::ClickMenuBar(&program.Main(), r.Menu);
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return view.Done(); }));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(closedByTheSearch) << "the window stayed open on a logger the search removed";
    EXPECT_FALSE(program.Start().StartSearchTimerEnabled);
    EXPECT_FALSE(Exactly(program, "Simkart_0x11")) << TreeTexts(program);
    EXPECT_EQ(program.Unexpected(), "");
  }
}

// The search removes the unknown logger as Remove Logger does: what was
// copied of it is forgotten (a paste finds nothing of a logger that went),
// and while a download runs nothing is removed; the next tick after the
// download removes it.
TEST(KitSystemRoad, TheSearchRemovesAnUnknownLoggerAsRemoveLoggerDoes) {
  ProgramWindow program(OneUnreadLogger());
  ASSERT_TRUE(UnreadLoggerShown(program));
  ClickNodes(program, {"Digital"});
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  road::ClickPopupItem(program.Main().LoggerTree(), program.Item("01 Speed"), "&Copy");
  road::Settle();
  TTreeEditing& tree = program.Main().Commands().Tree;
  ASSERT_NE(tree.CopyNode(), nullptr);
  {
    // A download holds the search and raises the program's flag (the test
    // puts both back).
    TSearchSuspendGuard held;
    struct Downloading {
      Downloading() { DownloadRunning = true; }
      ~Downloading() { DownloadRunning = false; }
    } downloading;
    PortCame(program);
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !program.Start().StartSearchTimerEnabled; }));
    road::Settle();
    EXPECT_TRUE(Exactly(program, "Simkart_0x11")) << "removed during a download: " << TreeTexts(program);
    EXPECT_FALSE(tree.CopyNodeKey.Empty());
  }
  PortCame(program);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !Exactly(program, "Simkart_0x11"); }))
      << TreeTexts(program);
  EXPECT_TRUE(tree.CopyNodeKey.Empty()) << "the copy of a removed logger's channel stayed";
  EXPECT_EQ(tree.CopyNode(), nullptr);
  EXPECT_EQ(program.Unexpected(), "");
}

// A board the user changed is not lost with its logger: the search timer
// asks whether to save it (Yes/No, the logger goes either way), Yes takes
// the program's file prompt, and the board file is written before the
// board closes.
TEST(KitSystemRoad, ABoardChangedWhenTheSearchRemovesItsLoggerIsSavedFirst) {
  ProgramWindow program(OneUnreadLogger());
  ASSERT_TRUE(UnreadLoggerShown(program));
  ClickExactly(program, "Simkart_0x11");
  program.Ui().ExpectQuestion(platform::Answer::Yes, "The dashboard has been changed");
  program.Ui().ExpectShownPrompt(program.ProgramUi(), platform::PromptKind::SaveFile);
  road::SeenDialog saved;
  std::vector<std::unique_ptr<road::WhenShown>> hands;
  bool changed = false, closed = false;
  road::WhenShown board(road::Named("fInstrumentBoard"), [&](QWidget* w) {
    // A meter on "01 Speed".
    hands.push_back(std::make_unique<road::WhenShown>(road::Named("fObIns_Meter"), [&](QWidget* dw) {
      auto* d = dynamic_cast<TfObIns_Meter*>(dw);
      ASSERT_NE(d, nullptr);
      road::KeyOnList(d->ChannelBox, Qt::Key_Down);
      road::Settle();
      road::ClickButton(d->OkButton);
    }));
    road::DropInstrument(w, 1);
    changed = static_cast<TfInstrumentBoard*>(w)->Changed();
    hands.push_back(std::make_unique<road::WhenShown>(road::AFileDialog(), road::TypeFileName(saved, "Kept")));
    PortCame(program);
    closed = testsupport::ProcessEventsUntil([&] { return !w->isVisible(); }, 10000);
    if (!closed) w->close();
  });
  road::ClickMenuBar(&program.Main(), {"&View", "Software-Dashboard", "Create &New"});
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return board.Done(); }));
  ASSERT_TRUE(changed) << "no meter was placed";
  EXPECT_TRUE(closed);
  EXPECT_TRUE(saved.shown);
  ASSERT_TRUE(Translator);
  const std::filesystem::path file = Translator->UserDataPath() + "SoftDash/Kept.BRD";
  ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;
  EXPECT_GT(std::filesystem::file_size(file), 0u);
  EXPECT_FALSE(Exactly(program, "Simkart_0x11")) << TreeTexts(program);
  EXPECT_EQ(program.Unexpected(), "");
}

// The main logger's table read is refused at login: it is shown as
// "Simkart_0x11". A search (System > Search) removes it and finds it again
// as "Simkart"; the kit page of the module then shows the main logger found
// again, not the one the search removed.
TEST(KitSystemRoad, TheKitPageShowsTheLoggerASearchFoundAgain) {
  ProgramWindowOptions o = KitBus();
  o.SimReady = [](loggersim::LoggerSim& sim) {
    sim.Logger(0).AddFault({loggersim::FaultKind::Refuse, "TR", 0, -1, 0});
  };
  ProgramWindow program(o);
  program.Ui().ExpectMessage("could not be read");
  program.Main().resize(1280, 960);
  ASSERT_TRUE(WaitForItems(program, {"Simkart_0x11", "Modkart"})) << TreeTexts(program);
  ClickExactly(program, "Modkart");
  ASSERT_EQ(program.Start().ActivePage, "KitSeite");
  EXPECT_EQ(DeviceTabs(program), (std::vector<std::string>{"Simkart_0x11", "Modkart"}));

  program.Sim().Logger(0).ClearFaults();
  road::ClickMenuBar(&program.Main(), {"&System", "&Search"});
  ASSERT_TRUE(WaitForItems(program, {"Simkart", "Modkart"})) << TreeTexts(program);
  EXPECT_EQ(KitPointsAtGone(program), "");
  ClickExactly(program, "Modkart");
  // The pages follow the system's order: the module stayed, the main logger
  // joined again after it (two loggers are not sorted).
  EXPECT_EQ(DeviceTabs(program), (std::vector<std::string>{"Modkart", "Simkart"}));
  EXPECT_EQ(KitPointsAtGone(program), "");
  ASSERT_NE(program.Main().KitFrame()->MasterLogger, nullptr);
  EXPECT_EQ(program.Main().KitFrame()->MasterLogger->LoggerName(), "Simkart");
  EXPECT_EQ(program.Unexpected(), "");
}

// The main logger removed (System > Remove Logger) and found again by
// System > Search joins its system after the module: it is the main logger
// all the same, the first in address order.
TEST(KitSystemRoad, TheMainLoggerFoundAgainIsTheMainLoggerAgain) {
  ProgramWindow program(KitBus());
  program.Main().resize(1280, 960);
  ASSERT_TRUE(WaitForItems(program, {"Simkart", "Modkart"})) << TreeTexts(program);
  ClickExactly(program, "Simkart");
  road::ClickMenuBar(&program.Main(), {"&System", "Remove &Logger"});
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !Exactly(program, "Simkart"); })) << TreeTexts(program);
  EXPECT_EQ(KitPointsAtGone(program), "");
  road::ClickMenuBar(&program.Main(), {"&System", "&Search"});
  ASSERT_TRUE(WaitForItems(program, {"Simkart", "Modkart"})) << TreeTexts(program);
  ClickExactly(program, "Modkart");
  TKitFrame* kit = program.Main().KitFrame();
  ASSERT_NE(kit->MasterLogger, nullptr);
  EXPECT_EQ(kit->MasterLogger->LoggerName(), "Simkart");
  EXPECT_EQ(TKitFrame::KitMasterAddress, 0x11);
  EXPECT_EQ(program.Unexpected(), "");
}

// A midi display (type FFh, hardware 9, revision 6).
std::string MidiDisplay() {
  loggersim::SettingStore display;
  display.Load(simfix::Ldd("display.LDD"));
  return display.PartText(0);
}

// The bus of the main logger and a midi display.
ProgramWindowOptions KitBusWithDisplay() {
  ProgramWindowOptions o = KitBus();
  o.Loggers.back() = MidiDisplay();
  return o;
}

// The kit page of the display opened as a user does (the main logger, then
// the display clicked): its brightness bar, once it can be used (the test
// fails when it cannot).
QSlider* ShownBrightnessBar(ProgramWindow& program) {
  program.Main().resize(1280, 960);
  EXPECT_TRUE(WaitForItems(program, {"Simkart", "Display"})) << TreeTexts(program);
  ClickExactly(program, "Simkart");
  ClickExactly(program, "Display");
  QSlider* bar = program.Main().KitFrame()->DisplaySheets->MidiDashBrightnessBar;
  EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return road::Usable(bar); }));
  return bar;
}

// The display did not answer the first search; System > Search finds it
// and it joins the system the kit page shows, the count of its devices
// unchanged (a display is no device page): the kit page is built anew with
// it and shows its sheet.
TEST(KitSystemRoad, ADisplayTheSearchAddsToTheShownSystemGetsItsSheet) {
  ProgramWindowOptions o = KitBus();
  o.Loggers.push_back(MidiDisplay());
  o.SimReady = [](loggersim::LoggerSim& sim) {
    sim.Logger(2).AddFault({loggersim::FaultKind::NoAnswer, "", 0, -1, 0});
  };
  ProgramWindow program(o);
  program.Main().resize(1280, 960);
  ASSERT_TRUE(WaitForItems(program, {"Simkart", "Modkart"})) << TreeTexts(program);
  ClickExactly(program, "Modkart");
  ASSERT_EQ(program.Start().ActivePage, "KitSeite");
  TKitFrame* kit = program.Main().KitFrame();
  ASSERT_EQ(kit->Display, nullptr);
  EXPECT_EQ(kit->DisplaySheets->VisibleSheet(), nullptr);
  const int devices = kit->NumberOfDevices;

  program.Sim().Logger(2).ClearFaults();
  road::ClickMenuBar(&program.Main(), {"&System", "&Search"});
  ASSERT_TRUE(WaitForItems(program, {"Simkart", "Modkart", "Display"})) << TreeTexts(program);
  ClickExactly(program, "Modkart");
  ASSERT_EQ(program.Start().ActivePage, "KitSeite");
  EXPECT_EQ(kit->NumberOfDevices, devices);
  ASSERT_NE(kit->Display, nullptr) << "the kit page was not built anew with the display that joined";
  EXPECT_EQ(kit->Display->LoggerName(), "Display");
  EXPECT_NE(kit->DisplaySheets->VisibleSheet(), nullptr);
  EXPECT_EQ(KitPointsAtGone(program), "");
  EXPECT_EQ(program.Unexpected(), "");
}

// A midi display (type FFh, hardware 9, revision 6) on the bus: Page Up on
// its brightness bar reaches the device as "BR" 200 ms later, and the live
// values the page shows meanwhile leave the bar where the user put it.
TEST(KitSystemRoad, ADisplayBarTheUserMovedIsSentAndStays) {
  ProgramWindow program(KitBusWithDisplay());
  QSlider* bar = ShownBrightnessBar(program);
  ASSERT_FALSE(::testing::Test::HasFailure());
  ASSERT_EQ(bar->value(), 0);
  bar->setFocus();
  QTest::keyClick(bar, Qt::Key_PageUp);
  const int moved = bar->value();
  ASSERT_EQ(moved, bar->pageStep());
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02X", moved);
  auto sent = [&] {
    const auto values = program.Sim().Logger(1).DisplayValues();
    const auto it = values.find("BR");
    return it != values.end() && it->second == hex;
  };
  EXPECT_TRUE(testsupport::ProcessEventsUntil(sent, 15000));
  // Live values keep coming: the page refreshes several times more.
  EXPECT_TRUE(road::DeviceSawAllSent(program));
  EXPECT_TRUE(road::DeviceSawAllSent(program));
  EXPECT_EQ(bar->value(), moved);
  EXPECT_EQ(program.Unexpected(), "");
}

// The kit layout file of a fresh account shows the main logger's digital
// channel "Speed" with its circumference and impulse fields editable (show
// type 2). A typo of eleven digits into the circumference: the field takes
// only what 32 bits hold, and Apply brings the device the number it shows.
TEST(KitSystemRoad, TheTilesCircumferenceReachesTheDeviceAsTheFieldShowsIt) {
  ProgramWindowOptions o = KitBus();
  o.BeforeStart = [] {
    const char* data = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(data, nullptr);
    std::ofstream(std::string(data) + "/Telvano/KitChannels.ini", std::ios::binary)
        << "[ShowChannels_11]\r\nSpeed=0\r\n[ShowButFix11]\r\nSpeed=2\r\n";
  };
  ProgramWindow program(o);
  program.Main().resize(1280, 960);
  ASSERT_TRUE(WaitForItems(program, {"Simkart", "Modkart"})) << TreeTexts(program);
  ClickExactly(program, "Simkart");
  ASSERT_EQ(program.Start().ActivePage, "KitSeite");
  TChannelFrame* tile = nullptr;
  for (const TKitDevice& page : program.Main().KitFrame()->DeviceArray)
    for (TChannelFrame* t : page.FrameArray)
      if (t->Channel && t->Channel->Data.Name.Name.str() == "Speed" && page.Device &&
          page.Device->LoggerName() == "Simkart")
        tile = t;
  ASSERT_NE(tile, nullptr) << "no tile of Speed on the page of Simkart";
  QLineEdit* field = tile->UmfangField;
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return road::Usable(field); }))
      << "the circumference field is not there to type into (show type " << tile->ShowType << ")";
  const struct {
    const char* typed;
    const char* shown;
  } rows[] = {{"99999999999", "999999999"}, {"2147483648", "214748364"}, {"1950", "1950"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.typed);
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    for (const char* k = r.typed; *k; ++k) {
      QTest::keyClick(field, *k);
      road::Settle();
    }
    EXPECT_EQ(field->text().toStdString(), r.shown);
    road::Apply(program);
    ASSERT_TRUE(road::DeviceSawAllSent(program));
    EXPECT_EQ(program.Sim().Logger(0).Setting().HexField("300", "2", 0),
              static_cast<std::uint32_t>(std::stoul(r.shown)));
  }
  EXPECT_EQ(program.Unexpected(), "");
}

// The midi display's brightness bar moved by the user (Page Up) and
// applied, but the display keeps the brightness of its status word: the
// setting read back after Apply holds 0 again, and the sheet shows 0 at its
// next refresh. The fault: the sheet stayed as the user once set it, and
// the next Apply would write the old bar back.
TEST(KitSystemRoad, ADisplaySheetShowsTheSettingReadBackAfterAnApply) {
  ProgramWindow program(KitBusWithDisplay());
  QSlider* bar = ShownBrightnessBar(program);
  ASSERT_FALSE(::testing::Test::HasFailure());
  ASSERT_EQ(bar->value(), 0);
  program.Sim().Logger(1).Knobs()->Rejects = {loggersim::RejectEntry{"200", "2", 4}};
  bar->setFocus();
  QTest::keyClick(bar, Qt::Key_PageUp);
  ASSERT_EQ(bar->value(), bar->pageStep());
  road::Apply(program);
  ASSERT_EQ(program.Sim().Logger(1).Setting().Field("200", "2", 4), "0");
  EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return road::Usable(bar) && bar->value() == 0; }, 15000))
      << "the sheet still shows " << bar->value();
  // Live values keep coming; the bar stays with the setting.
  EXPECT_TRUE(road::DeviceSawAllSent(program));
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(program.Unexpected(), "");
}

// The midi display holds a backlight of 7 in its status word, beyond its
// bar's end (4). The user moves the brightness bar and applies: the device
// gets the brightness and keeps the backlight 7. The fault: the sheet
// stored the bar's end, 4.
TEST(KitSystemRoad, ADisplaySheetAppliedKeepsABacklightBeyondItsBar) {
  ProgramWindowOptions o = KitBus();
  loggersim::SettingStore display;
  display.Load(MidiDisplay());
  display.SetHexField("200", "2", 3, 7);
  o.Loggers.back() = display.PartText(0);
  ProgramWindow program(o);
  QSlider* bar = ShownBrightnessBar(program);
  ASSERT_FALSE(::testing::Test::HasFailure());
  EXPECT_EQ(program.Main().KitFrame()->DisplaySheets->MidiDashBackLightBar->value(), 4);
  bar->setFocus();
  QTest::keyClick(bar, Qt::Key_PageUp);
  ASSERT_EQ(bar->value(), bar->pageStep());
  road::Apply(program);
  EXPECT_EQ(program.Sim().Logger(1).Setting().Field("200", "2", 3), "7");
  // The status word's error field of a wide display: the contrast (0) in
  // its low 16 bits, the brightness above them.
  EXPECT_EQ(program.Sim().Logger(1).Setting().Field("200", "2", 4),
            loggersim::Hex(static_cast<std::uint32_t>(bar->pageStep() << 16)));
  EXPECT_EQ(program.Unexpected(), "");
}

// The main logger's digital channel "LapGPS" (position 0) holds the
// correction words M1 = 0, O1 = 4D2h and M2 = 4D2h; "TempComp.ini" shows M1
// as a whole number, O1 with one place of Multi 100 ("12.3") and M2 as a
// whole number of Multi 10 ("123"). 77 typed into M1, Tab, Apply: of the
// main logger's whole setting only M1 changed (4Dh). The fault: O1 and M2
// became 1230 (4CEh), stored from their rounded texts.
TEST(KitSystemRoad, TypingOneCompensationFieldKeepsTheOtherWords) {
  ProgramWindowOptions o = KitBus();
  loggersim::SettingStore main;
  main.Load(o.Loggers[0]);
  main.SetField("300", "4", 0, "LapGPS");
  for (int i = 0; i < 4; ++i) main.SetHexField("300", "A", i, i == 1 || i == 2 ? 0x4D2 : 0);
  o.Loggers[0] = main.PartText(0);
  // The description is read once and kept: this test's, then none.
  struct SheetInis {
    SheetInis() { ResetSheetInis(); }
    ~SheetInis() { ResetSheetInis(); }
  } inis;
  o.BeforeStart = [] {
    std::filesystem::create_directories(GetDataFolder() + "System");
    std::ofstream(GetDataFolder() + "System/TempComp.ini", std::ios::binary)
        << "[LapGPS]\r\nTabCaption='Temp comp'\r\n"
           "M1FieldEnabled=1\r\nM1FieldLabel='M1'\r\n"
           "O1FieldEnabled=1\r\nO1FieldLabel='O1'\r\nO1FieldMask=iiii.i\r\nO1FieldMulti=100\r\n"
           "M2FieldEnabled=1\r\nM2FieldLabel='M2'\r\nM2FieldMulti=10\r\n";
  };
  ProgramWindow program(o);
  program.Main().resize(1280, 960);
  ASSERT_TRUE(WaitForItems(program, {"Simkart", "Modkart"})) << TreeTexts(program);
  ClickExactly(program, "Simkart");
  ASSERT_EQ(program.Start().ActivePage, "KitSeite");
  TKitFrame* kit = program.Main().KitFrame();
  road::ClickTab(kit->PageControl, "Temp comp");
  road::Settle();
  const std::array<TPictureEdit*, 16>& fields = kit->TableSheets->TCField;
  ASSERT_TRUE(road::Usable(fields[0]));
  EXPECT_EQ(fields[1]->text().toStdString(), "12.3");
  EXPECT_EQ(fields[2]->text().toStdString(), "123");
  const loggersim::SettingStore before = program.Sim().Logger(0).Setting();
  QTest::mouseClick(fields[0], Qt::LeftButton, {}, fields[0]->rect().center());
  QTest::keyClick(fields[0], Qt::Key_A, Qt::ControlModifier);
  for (const char* k = "77"; *k; ++k) {
    QTest::keyClick(fields[0], *k);
    road::Settle();
  }
  QTest::keyClick(fields[0], Qt::Key_Tab);
  road::Settle();
  EXPECT_EQ(fields[1]->text().toStdString(), "12.3");
  EXPECT_EQ(fields[2]->text().toStdString(), "123");
  road::Apply(program);
  ASSERT_TRUE(road::DeviceSawAllSent(program));
  EXPECT_EQ(road::ChangedFields(before, program.Sim().Logger(0).Setting()),
            std::vector<std::string>{"[300] A.0: 0 -> 4D"});
  EXPECT_EQ(program.Unexpected(), "");
}

// The main logger holds a loadable "T_MOT" (type C0h) and "MERVANTO", and
// the table folder "Mervanto.TBL" (and "T_MOT.TBL"): the first click on the
// main logger shows the sheet "Temperature table T_Mot" with both send
// buttons. The fault: the sheet was set up and then hidden again by the
// unloading of the old device pages, so it showed only after some change,
// an Apply and another click.
TEST(KitSystemRoad, TheTableSheetShowsOnTheFirstClickOnTheMainLogger) {
  ProgramWindowOptions o = KitBus();
  loggersim::SettingStore main;
  main.Load(o.Loggers.front());
  main.SetField("400", "1", 3, "T_MOT");
  main.SetField("400", "1", 4, "C0");
  main.SetField("401", "1", 3, "MERVANTO");
  main.SetField("401", "1", 4, "C0");
  o.Loggers.front() = main.PartText(0);
  ProgramWindow program(o);
  program.Main().resize(1280, 960);
  ASSERT_TRUE(WaitForItems(program, {"Simkart", "Modkart"})) << TreeTexts(program);
  const std::string tables = Translator->TablePath();
  std::filesystem::create_directories(tables);
  // One table section each, as the table folder holds them (table 0).
  std::ofstream(tables + "T_MOT.TBL", std::ios::binary) << "[400]\r\n1=10,2,10,T_MOT,C0,0,0,\r\n2=0,1,2,3,\r\n";
  std::ofstream(tables + "Mervanto.TBL", std::ios::binary) << "[400]\r\n1=10,2,10,MERVANTO,C0,0,0,\r\n2=0,1,2,3,\r\n";

  ClickExactly(program, "Simkart");
  ASSERT_EQ(program.Start().ActivePage, "KitSeite");
  QTabWidget* pages = program.Main().KitFrame()->PageControl;
  int sheet = -1;
  for (int i = 0; i < pages->count(); ++i)
    if (pages->tabText(i) == "Temperature table T_Mot") sheet = i;
  ASSERT_GE(sheet, 0) << "the kit page has no table sheet";
  ASSERT_TRUE(pages->isTabVisible(sheet)) << "the table sheet is hidden";
  road::ClickTab(pages, "Temperature table T_Mot");
  QWidget* shown = pages->currentWidget();
  EXPECT_NE(road::FindButton(shown, "Send temperature table (T_Mot)"), nullptr);
  EXPECT_NE(road::FindButton(shown, "Send laptrigger position table (Mervanto)"), nullptr);
  EXPECT_EQ(program.Unexpected(), "");
}

}  // namespace KitSystemRoadTestFile
