// The main window's remaining event codes, the tables a device uses that
// the computer lacks, the channel-name warning, the menu states, the
// layout with its toolbars, the log dock and the telemetry command, and
// the ids the layers below get from the window.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/MainWindowSeams.h"
#include "app/MainWindowStart.h"
#include "comm/BasicLogger.h"
#include "comm/DownloadService.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/PortDiscovery.h"
#include "comm/SuspendStack.h"
#include "editors/channel/ChannelEvents.h"
#include "editors/interface/Sio2CanDialogs.h"
#include "frame/ParamHandler.h"
#include "frame/StatusWindow.h"
#include "platform/UiService.h"
#include "recorded/ZerteilerThread.h"
#include "settings/Channel.h"
#include "settings/ChannelValues.h"
#include "settings/Channels.h"
#include "settings/SettingsServices.h"
#include "tests/settings/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "tests/app/ProcessState.h"

namespace MainWindowRestTestFile {


// Turns the calls the start makes on its view into short texts in call order, so a test can
// compare the whole sequence with an expected list and an extra call fails as well. The last menu
// states are kept beside them, since the text "menus" alone says nothing of their content. The id
// given to KitCopyCalibratedFormulas is dropped.
struct RecordingView : TMainWindowView {
  std::vector<std::string> calls;
  TMenuStates menus;
  void ShowPage(const std::string& p) override { calls.push_back("page " + p); }
  void RefreshKitValues() override { calls.push_back("kit values"); }
  void RedrawMemoryBar() override { calls.push_back("memory bar"); }
  void ReloadInterfaceEditor() override { calls.push_back("interface editor"); }
  void BeginTreeUpdate() override { calls.push_back("tree begin"); }
  void EndTreeUpdate() override { calls.push_back("tree end"); }
  void DevicePictureClosed() override { calls.push_back("picture button up"); }
  void ClickLoggerDownload() override { calls.push_back("download click"); }
  void KitCopyCalibratedFormulas(const TObjectId&) override { calls.push_back("kit formulas"); }
  void ClickTableFrameButton(int b) override { calls.push_back("table button " + std::to_string(b)); }
  void ApplyMenuStates(const TMenuStates& m) override {
    menus = m;
    calls.push_back("menus");
  }
  void Terminate() override { calls.push_back("terminate"); }
  void RemoveAllSystems() override { calls.push_back("remove all systems"); }
  // Tells that a call came at some point, not when or how often; Count is for calls that must not
  // be repeated.
  bool Has(const std::string& c) const { return std::find(calls.begin(), calls.end(), c) != calls.end(); }
  int Count(const std::string& c) const { return static_cast<int>(std::count(calls.begin(), calls.end(), c)); }
};

// Texts by number, the table folder in the test's home, posts recorded.
struct Services : TSettingsServices {
  std::string tables, events;
  // Holds the w and l arguments in posting order. The message number is dropped, so a test can
  // tell posts apart by these two values alone.
  std::vector<std::pair<std::int64_t, std::int64_t>> posted;
  std::string TablePath() override { return tables; }
  std::string EventPath() override { return events; }
  void PostMainWindowMessage(std::uint32_t, std::int64_t w, std::int64_t l) override { posted.emplace_back(w, l); }
};

// The values go unchanged into Status.Typ, User.ChannelNr and Name. In these tests typ 1 lands
// under the digital channels, 2 under the analog ones and 4 under a CAN interface.
struct ChannelDef {
  int typ, nr;
  const char* name;
};

// A collection with one recording logger at 0x11.
std::unique_ptr<TLoggerSystemCollection> OneLogger(const std::vector<ChannelDef>& channels, TBasicLogger** made) {
  auto c = std::make_unique<TLoggerSystemCollection>(TLoggerSystemCollection::Empty{});
  c->AddDataSource(std::make_unique<TLoggerDataSource>());
  auto l = std::make_unique<TBasicLogger>(c->GetLoggerDataSource(1), 0x11, false);
  l->Setting.LoggerSetting.Name = "Kart";
  l->Setting.LoggerSetting.Comm.Adresse = 0x11;
  // Marks channels and interfaces as already read, because the settings are filled in by hand here
  // and no device answers.
  l->Setting.ChannelRead = l->Setting.InterfaceRead = true;
  // The length must be set before the loop below indexes the channels.
  l->Setting.ChannelSetting->SetLength(static_cast<int>(channels.size()));
  for (std::size_t i = 0; i < channels.size(); ++i) {
    T_Channel& ch = *(*l->Channels())[static_cast<int>(i)];
    ch.Data.Status.Typ = channels[i].typ;
    ch.Data.User.ChannelNr = channels[i].nr;
    ch.Data.Name.Name = channels[i].name;
  }
  TBasicLogger* kept = nullptr;
  // The collection takes ownership and l is empty afterwards, so the logger's address has to come
  // back through kept. The pointer given to the caller lives no longer than the collection.
  c->AddSingleLogger(std::move(l), &kept);
  *made = kept;
  return c;
}

// Builds a table whose contents count as read unless the caller says otherwise. Name, number, type
// and the read flag are what the tests vary; the sizes are the same for every table.
TLoggerTable Table(const char* name, int number, int typ, bool read = true) {
  TLoggerTable t;
  t.Name = name;
  t.Number = number;
  t.Typ = typ;
  t.ContentsRead = read;
  t.Count = 2;
  t.MaxEntries = 2;
  t.Resolution = 16;
  return t;
}

class MainWindowRest : public apptest::ProcessStateTest {
 protected:
  // Puts the shared globals into a known state before a test body runs. The ini file is written
  // before the TParamHandler is built on its path, and the search flags are cleared because the
  // tests set them by hand.
  void SetUp() override {
    platform::SetUi(&ui);
    services.tables = home.Path("Tables/");  // not there yet, as on a fresh account
    services.events = home.Path("Event/");
    SetSettingsServices(&services);
    testsupport::WriteFile(home.Path("Telvano.Ini"), "[COM]\r\nSerial Communication=1\r\n");
    ParamHandler = new TParamHandler(home.Path("Telvano.Ini"));
    start.SetView(&view);
    InSearch = false;
    AutoDownloadMode = false;
    SetSearchSuspendCount(0);
  }
  // Takes things down in dependency order: the view and the tree let go first, then Comm.Stop ends
  // the collection, and the handler is deleted after that. The global pointers are set to null so
  // that nothing keeps an address into this fixture.
  void TearDown() override {
    start.SetView(nullptr);
    start.Tree.SetSystems(nullptr);  // the tree must not outlive the collection it shows
    start.Comm.Stop();
    SetCurrentLoggerSystems(nullptr);
    InSearch = false;
    CloseStatusWindow();
    delete ParamHandler;
    ParamHandler = nullptr;
    SetSettingsServices(nullptr);
    platform::SetUi(nullptr);
  }
  // Hands a one-logger collection to start and has its tree built. prepare runs before both steps,
  // so tables, name limits and interfaces are in place when the build looks at them. The returned
  // pointer belongs to start.Comm and is dead after Comm.Stop.
  TBasicLogger* WithLogger(const std::vector<ChannelDef>& channels,
                           const std::function<void(TBasicLogger&)>& prepare = {}) {
    TBasicLogger* l = nullptr;
    auto c = OneLogger(channels, &l);
    if (prepare) prepare(*l);
    start.Comm.Adopt(std::move(c));
    start.Tree.SetSystems(start.Comm.Systems());
    // The message is handled directly rather than posted, so the tree and its side effects, such
    // as saved tables and warnings, can be checked as soon as WithLogger returns.
    start.HandleWindowMessage(1045, 1, 0);
    return l;
  }
  // Gives the first node in walking order with exactly this text, or null. ForEach goes on after a
  // hit, so the check of found keeps a later node of the same text from replacing it.
  TTreeNode* NodeWithText(const std::string& text) {
    TTreeNode* found = nullptr;
    start.Tree.ForEach([&](TTreeNode& n) {
      if (!found && n.Text == text) found = &n;
    });
    return found;
  }
  // Collects the texts the scripted UI has recorded since the test began, oldest first; nothing
  // clears them between the rows of a test.
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    for (const auto& s : ui.History()) out.push_back(s.text);
    return out;
  }
  // Valid between SetUp and TearDown, as it goes through the global ParamHandler.
  TSharedProtIniDatei& Ini() { return *ParamHandler->IniFile; }

  testsupport::TempHome home;
  Services services;
  platform::ScriptedUi ui{[](const std::string&) {}};
  RecordingView view;
  std::vector<platform::WindowMessage> received;
  // A real message window, so posts from start pass through the event loop and end up in received.
  // It is declared before start, which needs its handle when constructed, and is therefore
  // destroyed after it.
  std::unique_ptr<platform::MessageWindow> window = std::make_unique<platform::MessageWindow>(
      "TestMainWindowRest", [this](const platform::WindowMessage& m) {
        received.push_back(m);
        return 0;
      });
  TMainWindowStart start{window->Handle(), {}};
};


TEST_F(MainWindowRest, CodesThatReachTheWindowsParts) {
  struct Row {
    std::int64_t code, arg;
    const char* page;
    bool kit;
    std::vector<std::string> calls;
  } rows[] = {
      {1002, 0, "LoggerSeite", false, {"memory bar", "interface editor"}},
      {1002, 0, "KanalGruppenSeite", false, {"interface editor"}},
      {1002, 0, "KitSeite", true, {"kit values"}},
      {1002, 0, "LeerSeite", true, {}},
      {8003, 0, "LeerSeite", false, {"tree begin"}},
      {8004, 0, "LeerSeite", false, {"tree end"}},
      {8012, 0, "LeerSeite", false, {"picture button up"}},
      {8100, 0, "LeerSeite", false, {"download click"}},
      {10000, 0, "LeerSeite", false, {"kit formulas"}},
      {2001, 0, "LoggerSeite", false, {}},  // only on the single-channel page
      {2002, 0, "KanalGruppenSeite", false, {}},
  };
  for (const Row& r : rows) {
    // Event 1002 depends on both the kit mode and the active page, so both are set before the
    // event. On LoggerSeite it redraws the memory bar and then reloads the interface editor; on
    // KitSeite in kit mode it refreshes the kit values alone.
    SetActAsKitSystem(r.kit);
    start.ActivePage = r.page;
    view.calls.clear();
    start.HandleMainEvent(r.code, r.arg);
    EXPECT_EQ(view.calls, r.calls) << r.code << " " << r.page;
  }
  // The kit mode is global and the last row leaves it off already; this keeps that true if rows
  // are added.
  SetActAsKitSystem(false);
}

TEST_F(MainWindowRest, NextAndPreviousChannelNodeFromTheNameField) {
  // Channels: Digital (03), then Analog (01, 02).
  WithLogger({{2, 1, "Oil"}, {2, 2, "Water"}, {1, 3, "Brake"}});
  struct Row {
    const char* from;
    std::int64_t code;
    const char* to;
  } rows[] = {
      {"03 Brake", 2001, "01 Oil"},    // past the group node into its first channel
      {"01 Oil", 2001, "02 Water"},
      {"02 Water", 2001, "02 Water"},  // the last node: the selection stays
      {"01 Oil", 2002, "03 Brake"},    // up past "Analog" to the last channel before it
      {"02 Water", 2002, "01 Oil"},
  };
  for (const Row& r : rows) {
    // The selection is set anew for each row, so no row depends on where the one before it ended.
    start.Tree.Selected = NodeWithText(r.from);
    ASSERT_NE(start.Tree.Selected, nullptr) << r.from;
    start.ActivePage = "EinzelKanalSeite";
    start.HandleMainEvent(r.code, 0);
    ASSERT_NE(start.Tree.Selected, nullptr);
    EXPECT_EQ(start.Tree.Selected->Text, r.to) << r.from << " " << r.code;
  }
}

TEST_F(MainWindowRest, PortCheckAfterASearchPass) {
  // The ports come from the configured list "3,4," without its trailing comma. The rest is built
  // from numbered texts, with \r as the line break.
  const std::string question = "Text 2000003 3,4!\rText 2000027\rText 1000201\r\rText 2600004";
  struct Row {
    const char* configured;
    std::vector<int> failed;
    std::vector<int> present;
    bool tcp, autoScan;
    std::optional<platform::Answer> answer;  // nullopt: no question
    bool scan;
  } rows[] = {
      {"3,4,", {3, 4}, {1}, false, false, platform::Answer::Yes, true},
      {"3,4,", {3, 4}, {1}, false, false, platform::Answer::No, false},
      {"3,4,", {3, 4}, {1}, false, true, std::nullopt, true},    // scanning wanted: no question
      {"3,4,", {3, 4}, {4, 3}, false, false, std::nullopt, false},  // the same ports are there
      {"3,4,5,", {3, 4}, {1}, false, false, std::nullopt, false},   // not every port failed
      {"3,4,", {3, 4}, {1}, true, false, std::nullopt, false},      // TCP on
      {"", {}, {1}, false, false, std::nullopt, false},             // nothing failed
  };
  for (const Row& r : rows) {
    Ini().WriteString("COM", "WINCOM_PORT", r.configured);
    // "old" makes an unwanted write visible: it must still be there in the rows that start no
    // scan.
    Ini().WriteString("COM", "WINCOM_PORTTemporary", "old");
    Ini().WriteBool("COM", "TCP Communication", r.tcp);
    SetAutoScanPortsWanted(r.autoScan);
    start.NotWorkingCOM = r.failed;
    // The set of present ports is shared, so the ports of the previous row must go first. A port's
    // number is its bit index, which is why {4, 3} and {3, 4} give the same set.
    PresentPorts().reset();
    for (int p : r.present) PresentPorts().set(static_cast<std::size_t>(p));
    start.ScanTimerEnabled = false;
    InSearch = true;
    // The history grows over the rows, so a new question shows as a difference: one more entry
    // where an answer is given, none elsewhere.
    const std::size_t before = ui.History().size();
    // The answer is queued first because the question is asked inside HandleMainEvent, which does
    // not return before it is answered.
    if (r.answer) ui.ExpectQuestion(*r.answer);
    start.HandleMainEvent(6005, 0);
    // The end of the pass clears InSearch in every row, whether or not a scan follows.
    EXPECT_FALSE(InSearch) << r.configured;
    ASSERT_EQ(ui.History().size(), before + (r.answer ? 1 : 0)) << r.configured;
    if (r.answer) {
      EXPECT_EQ(ui.History().back().text, question);
    }
    EXPECT_EQ(start.ScanTimerEnabled, r.scan) << r.configured;
    // A scan moves the configured list aside. With "3,4," and Yes, WINCOM_PORT becomes empty and
    // WINCOM_PORTTemporary becomes "3,4,"; with No, they stay "3,4," and "old".
    EXPECT_EQ(Ini().ReadString("COM", "WINCOM_PORT", "?"), r.scan ? "" : r.configured);
    EXPECT_EQ(Ini().ReadString("COM", "WINCOM_PORTTemporary", "?"), r.scan ? r.configured : "old");
  }
  PresentPorts().reset();
}

TEST_F(MainWindowRest, TablesTheComputerLacksAreSavedOnce) {
  // Lies in the event folder, not the table folder, and must still count as present on the
  // computer.
  testsupport::WriteFile(home.Path("Event/Known.TBL"), "[Table]\r\n");
  // Has to exist before WithLogger, since the messages come while the tree is built.
  LogCapture log;
  WithLogger({{2, 1, "Oil"}}, [](TBasicLogger& l) {
    // Gear, Lap and Up/Down are to be saved; the others each miss one condition. Str is the subtle
    // one: 0xB0 contains the 0x80 bit, so testing that bit alone would save it too. EMPTY differs
    // from Gear by its name and number only.
    l.Setting.TableSetting = {Table("Gear", 0, 0x80),     Table("Lap", 1, 0x200), Table("Known", 2, 0x80),
                              Table("EMPTY", 3, 0x80),    Table("Plain", 4, 0x40), Table("Str", 5, 0xB0),
                              Table("Unread", 6, 0x80, false), Table("Up/Down", 7, 0x80)};
  });
  namespace fs = std::filesystem;
  // The table folder did not exist before, so the saving has to create it as well.
  EXPECT_TRUE(fs::exists(home.Path("Tables/Gear.TBL")));
  EXPECT_TRUE(fs::exists(home.Path("Tables/Lap.TBL")));
  EXPECT_TRUE(fs::exists(home.Path("Tables/Up_Down.TBL")));  // a name stays one file in the folder
  for (const char* absent : {"EMPTY.TBL", "Plain.TBL", "Str.TBL", "Unread.TBL", "Bad"})
    EXPECT_FALSE(fs::exists(home.Path(std::string("Tables/") + absent))) << absent;
  // Counts log lines containing the part, so a line with two hits counts once.
  auto count = [&](const std::string& part) {
    int n = 0;
    for (const auto& line : log.Lines()) n += line.find(part) != std::string::npos;
    return n;
  };
  const std::string head = "Device Kart uses a table that is not present on the computer ";
  EXPECT_EQ(count(head + "Gear! Downloading and saving this table!"), 1);
  EXPECT_EQ(count(head + "Lap!"), 1);
  // The message keeps the device's own spelling with the slash; the replacement by an underscore
  // applies to the file name alone.
  EXPECT_EQ(count(head + "Up/Down!"), 1);
  EXPECT_EQ(count(head), 3);  // not Known, EMPTY, Plain, Str, nor the unreadable one
  EXPECT_EQ(count("Error writing table file"), 0);
  // Back at zero, so a suspend made while saving has been matched by its resume; one left open
  // would keep the search halted.
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0);
  // The tree of the system again: the tables branch stands, nothing is read again.
  start.HandleWindowMessage(1045, 1, 0);
  EXPECT_EQ(count(head), 3);
}

TEST_F(MainWindowRest, NamesAsLongAsTheDeviceAllowsAreReportedOnce) {
  // With a limit of 4, "Oil1" and "Brk1" fill the whole length and may have been cut off, so they
  // are listed. "Gas" has 3 characters and is left out.
  TBasicLogger* l = WithLogger({{2, 1, "Oil1"}, {2, 12, "Gas"}, {1, 7, "Brk1"}}, [](TBasicLogger& l) {
    l.Setting.ShadowFileName = "No shadow setting found!";
    l.Setting.LoggerSetting.StrLength.Name = 4;
  });
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0], "Text 4030000Text 4030001Text 4030002\r\r1: Oil1\r7: Brk1\r");
  // This flag on the logger is what the rebuild below must respect.
  EXPECT_TRUE(l->Setting.ShadowWarningShown);
  // The channels built again: once per run.
  start.Tree.DeleteChildren(TLoggerTree::FindChildByKind(start.Tree.Roots[0].get(), nodekind::Channels));
  start.HandleWindowMessage(1045, 1, 0);
  EXPECT_EQ(Shown().size(), 1u);
}

TEST_F(MainWindowRest, NoNameWarningWhenAShadowSettingExistsOrNoLimitIsKnown) {
  struct Row {
    const char* shadow;
    int limit;
  } rows[] = {{"/data/Shadow/Kart.LDD", 4}, {"No shadow setting found!", 0}};
  // Each row takes away one condition of the warning: first a shadow file exists, then the limit
  // is 0. "Oil1" would be reported with limit 4 and no shadow setting, as the test above shows.
  for (const Row& r : rows) {
    start.Tree.SetSystems(nullptr);  // the tree must not outlive the collection it shows
    start.Comm.Stop();
    WithLogger({{2, 1, "Oil1"}}, [&](TBasicLogger& l) {
      l.Setting.ShadowFileName = r.shadow;
      l.Setting.LoggerSetting.StrLength.Name = r.limit;
    });
    EXPECT_TRUE(Shown().empty()) << r.shadow;
  }
}

TEST_F(MainWindowRest, GapTableButtonsOfTheLoggerFrame) {
  TBasicLogger* l = WithLogger({{2, 1, "Oil"}}, [](TBasicLogger& l) {
    // Lap has the same type as the gap table, so the right one can be told by its name alone, here
    // in lower case. Table number 2 appears in the tree as "3 gap table", one higher.
    l.Setting.TableSetting = {Table("Oil", 0, 0x40), Table("Lap", 1, 0x80), Table("gap table", 2, 0x80)};
  });
  for (int button : {1, 2, 3}) {
    // Back to the device node, or the second and third button would start with the gap table
    // already selected.
    start.Tree.Selected = start.Tree.Roots[0].get();
    received.clear();
    view.calls.clear();
    start.HandleMainEvent(12000, button);
    ASSERT_NE(start.Tree.Selected, nullptr);
    EXPECT_EQ(start.Tree.Selected->Text, "3 gap table");
    EXPECT_EQ(start.ActivePage, "TabellenSeite");
    EXPECT_TRUE(view.Has("table button " + std::to_string(button)));
    auto posted = [&] {
      for (const auto& m : received)
        if (m.Msg == 1046 && m.WParam == 11000) return &m;
      // The cast gives both returns the same pointer type, which the lambda's deduced return type
      // requires.
      return static_cast<const platform::WindowMessage*>(nullptr);
    };
    // The message is posted, not sent, so the loop has to turn before it arrives; the wait ends
    // after 2000 ms. Its LParam carries the id of the logger, not that of the table.
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return posted() != nullptr; }, 2000));
    EXPECT_EQ(posted()->LParam, LoggerObjectId(*start.Comm.Systems(), *l).ToMessageArgument());
  }
  // No GAP table: nothing selected, nothing clicked.
  start.Tree.Selected = start.Tree.Roots[0].get();
  // Renaming the node is enough although the setting still holds "gap table": the search goes by
  // the texts in the tree.
  NodeWithText("3 gap table")->Text = "3 lap";
  view.calls.clear();
  start.HandleMainEvent(12000, 1);
  EXPECT_EQ(start.Tree.Selected, start.Tree.Roots[0].get());
  EXPECT_FALSE(view.Has("table button 1"));
}

TEST_F(MainWindowRest, CanChannelsFollowTheirInterfaceAfter1007) {
  TBasicLogger* l = WithLogger({{4, 1, "Can1"}, {4, 2, "Can2"}}, [](TBasicLogger& l) {
    l.Setting.InterfaceSetting.resize(2);
    l.Setting.InterfaceSetting[0].Data.Typ = 1;
    l.Setting.InterfaceSetting[0].Data.Name = "CAN A";
    l.Setting.InterfaceSetting[1].Data.Typ = 1;
    l.Setting.InterfaceSetting[1].Data.Name = "CAN B";
  });
  // Compares the kind besides the text, so a node of another kind that shows the same interface
  // name is not taken by mistake.
  auto canNode = [&](const std::string& text) {
    TTreeNode* found = nullptr;
    start.Tree.ForEach([&](TTreeNode& n) {
      if (!found && n.Text == text && n.Kind == nodekind::CanInterfaceUsed) found = &n;
    });
    return found;
  };
  TTreeNode* a = canNode("CAN A");
  ASSERT_NE(a, nullptr);
  // Both channels begin under the first interface; the move below would prove nothing otherwise.
  ASSERT_EQ(a->Children.size(), 2u);
  // The id names the channel by its index 1 and outlasts a rebuild of the tree. A node pointer may
  // not, which is why the node is looked up again by this id after the event.
  const TObjectId second = ChannelObjectId(*start.Comm.Systems(), *l, 1);
  start.Tree.Selected = start.Tree.FindNodeByData(second);
  // The selection and the change mark are set before the event, because regrouping the channels
  // must carry both over to the new place.
  TLoggerTree::MarkNodeAndParents(start.Tree.Selected, true);
  (*l->Channels())[1]->Data.Params.P3 = 1;  // moved to the second interface
  start.HandleMainEvent(1007, 0);
  TTreeNode* moved = start.Tree.FindNodeByData(second);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->Parent->Text, "CAN B");
  EXPECT_EQ(canNode("CAN A")->Children.size(), 1u);
  EXPECT_TRUE(moved->Changed);  // the mark survives
  EXPECT_EQ(start.Tree.Selected, moved);
}

TEST_F(MainWindowRest, LayoutRoundTripWithToolbarsAndWidthsByInternalColumn) {
  // Defaults.
  TWindowLayout fresh = start.LoadLayout(220, 1920);
  EXPECT_EQ(fresh.TreeWidth, 220);
  EXPECT_EQ(fresh.Main, (TToolbarPlace{true, 0, 0, 800}));
  // The second toolbar starts at the right edge: 1920 less its width of 100 gives 1820.
  EXPECT_EQ(fresh.Var, (TToolbarPlace{true, 0, 1820, 100}));
  for (int w : fresh.Widths) EXPECT_EQ(w, 60);

  TWindowLayout l = fresh;
  l.TreeWidth = 30;  // read back as at least 50
  l.Main = {false, 20, 10, 300};
  l.Var = {false, 5, 700, 120};
  l.Widths[0] = 111;
  l.Widths[3] = 3;    // read back as at least 5
  l.Widths[4] = 77;   // column 4 is hidden by default: not written
  // The second argument is stored as ShowDeviceGraphic, independent of the layout itself.
  start.SaveLayout(l, true);
  EXPECT_TRUE(Ini().ReadBool("Appearance", "ShowDeviceGraphic", false));
  const TWindowLayout back = start.LoadLayout(220, 1920);
  EXPECT_EQ(back.TreeWidth, 50);
  EXPECT_EQ(back.Main, l.Main);
  EXPECT_EQ(back.Var, l.Var);
  EXPECT_EQ(back.Widths[0], 111);
  EXPECT_EQ(back.Widths[3], 5);
  // The 77 was not written, so loading falls back to the default of 60.
  EXPECT_EQ(back.Widths[4], 60);
  // A docked toolbar writes only its flag; the floating place stays as it was.
  l.Main.Docked = true;
  // A value that must not reach the file: ToolbarTop has to remain at the 20 saved while the
  // toolbar was floating.
  l.Main.Top = 99;
  start.SaveLayout(l, false);
  EXPECT_TRUE(start.LoadLayout(220, 1920).Main.Docked);
  EXPECT_EQ(Ini().ReadInteger("Appearance", "ToolbarTop", -1), 20);
  // The width belongs to its column when the order changes.
  Ini().WriteString("User Interface", "GridColumns", "1,0,3,4,-18,6,8,9,10,11,12,13,14,15,5,7,2,16,17,");
  // Position 0 now shows column 1 and position 1 shows column 0. Widths is indexed by the column,
  // so the 111 stays at index 0; stored by position it would turn up at index 1.
  const TWindowLayout reordered = start.LoadLayout(220, 1920);
  EXPECT_EQ(reordered.ColOrder[0], 1);
  EXPECT_EQ(reordered.ColOrder[1], 0);
  EXPECT_EQ(reordered.Widths[0], 111);
  EXPECT_EQ(reordered.Widths[1], 60);
}

TEST_F(MainWindowRest, MenuStatesFollowSettingsAndMode) {
  struct Row {
    std::function<void()> set;
    TMenuStates expected;
  } rows[] = {
      {[] {}, [] {
         // The expected states start from the defaults of TMenuStates, so each row names just what
         // differs from them.
         TMenuStates m;
         m.EmptySystemVisible = true;  // "EmptyLoggerAfterDownload" is on by default
         return m;
       }()},
      {[] { AutoDownloadMode = true; }, [] {
         TMenuStates m;
         m.EmptySystemVisible = true;
         m.AutoDownload = true;
         m.ApplyVisible = false;
         return m;
       }()},
      {[&] {
         Ini().WriteBool("Special", "FullLogIn", false);
         Ini().WriteBool("Special", "EmptyLoggerAfterDownload", false);
         FilterActive = true;
       },
       [] {
         // EmptySystemVisible is not set here because this row switches its setting off.
         TMenuStates m;
         m.FullLogIn = false;
         m.FilterDown = true;
         return m;
       }()},
      {[&] {
         SetActAsKitSystem(true);  // kit mode: the tree is editable, login is smart
         start.Tree.StandardSort = false;
       },
       [] {
         // FullLogIn is false although its setting was erased, so this comes from the kit mode.
         // GroupView follows from StandardSort being off.
         TMenuStates m;
         m.EmptySystemVisible = true;
         m.FullLogIn = false;
         m.TreeEditable = true;
         m.GroupView = true;
         return m;
       }()},
  };
  // Every row starts from the same ground. The modes are globals and the settings live in one ini
  // file, so without the erase the two false values of the third row would carry over into the
  // fourth.
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    AutoDownloadMode = false;
    FilterActive = false;
    start.Tree.StandardSort = true;
    Ini().EraseSection("Special");
    SetActAsKitSystem(false);
    rows[i].set();
    start.UpdateMenus();
    EXPECT_EQ(view.menus, rows[i].expected) << "row " << i;
  }
  AutoDownloadMode = false;
  FilterActive = false;
  SetActAsKitSystem(false);
}

TEST_F(MainWindowRest, TheLogDocksOnlyIntoARegisteredLogWindow) {
  // Nothing is stored yet, so the panel gets all the free room. A stored width counts as long as
  // it fits: 300 is used as it is, while 900 is cut back to 480.
  EXPECT_EQ(start.SidePanelWidth(1000, 300, 5, 200), 480);  // 1000 - 300 - 2*5 - 200 - 10
  Ini().WriteInteger("Appearance", "ProtocolWidth", 300);
  EXPECT_EQ(start.SidePanelWidth(1000, 300, 5, 200), 300);
  Ini().WriteInteger("Appearance", "ProtocolWidth", 900);
  EXPECT_EQ(start.SidePanelWidth(1000, 300, 5, 200), 480);

  // A failed docking must leave the flag and the ini entry alone, or the next start would expect a
  // docked log.
  EXPECT_FALSE(start.DockProtocolWindow(300, 200, 77));  // no log window
  EXPECT_FALSE(start.ProtocolDocked);
  EXPECT_FALSE(Ini().ReadBool("Appearance", "ProtocolDocked", false));

  std::vector<platform::WindowMessage> got;
  // The log window is found by this name, so creating it is what lets the second docking succeed.
  platform::MessageWindow log("TfProtZorqMain", [&](const platform::WindowMessage& m) {
    got.push_back(m);
    return 0;
  });
  // Help and log do not stay docked together; docking the log has to clear this flag.
  start.HelpDocked = true;
  ASSERT_TRUE(start.DockProtocolWindow(300, 200, 77));
  EXPECT_FALSE(start.HelpDocked);
  EXPECT_TRUE(start.ProtocolDocked);
  EXPECT_TRUE(Ini().ReadBool("Appearance", "ProtocolDocked", false));
  start.ProtocolPanelResized(250, 100);
  EXPECT_EQ(Ini().ReadInteger("Appearance", "ProtocolWidth", 0), 250);
  start.UndockProtocolWindow(77);
  EXPECT_FALSE(Ini().ReadBool("Appearance", "ProtocolDocked", true));
  // The three calls above post their messages, so they arrive once the loop turns, in the order
  // dock, resize, undock.
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return got.size() == 3; }, 5000));
  EXPECT_EQ(got[0].Msg, 2023u);
  // Width and height share one argument, the width in the low 16 bits: 300 + 200 * 65536 =
  // 13107500. The 77 passed to the docking comes through as LParam.
  EXPECT_EQ(got[0].WParam, 300 + 200 * 65536);
  EXPECT_EQ(got[0].LParam, 77);
  EXPECT_EQ(got[1].Msg, 2025u);
  EXPECT_EQ(got[1].WParam, 250 + 100 * 65536);
  EXPECT_EQ(got[2].Msg, 2024u);
  EXPECT_EQ(got[2].WParam, 0);
  EXPECT_EQ(got[2].LParam, 77);
}

TEST_F(MainWindowRest, TelemetryCommandWithAndWithoutTheStartSwitch) {
  int runs = 0;
  // Counts the starts instead of running a server; runs adds up over both halves of the test.
  start.StartTelemetryServer = [&] { ++runs; };
  start.TeleServerCommand();
  EXPECT_EQ(runs, 1);
  // The window's own remove-all runs (the road test sees its effect).
  EXPECT_EQ(view.Count("remove all systems"), 1);
  EXPECT_FALSE(view.Has("terminate"));
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0);
  // "/TELESERV": the timer starts it, and the program ends with it.
  start.AutoTeleServerTimerEnabled = true;
  // A tick during a search must put the start off without using it up, so the same timer can still
  // succeed on the next tick.
  InSearch = true;
  start.AutoTeleServerTimerTick();
  EXPECT_EQ(runs, 1);  // not during a search pass
  InSearch = false;
  start.AutoTeleServerTimerTick();
  EXPECT_EQ(runs, 2);
  // Still one, from the command above: the start by timer does not remove the systems.
  EXPECT_EQ(view.Count("remove all systems"), 1);
  EXPECT_TRUE(view.Has("terminate"));
  EXPECT_FALSE(start.AutoTeleServerTimerEnabled);
}

TEST_F(MainWindowRest, IdsAndSizesForTheLayersBelow) {
  TBasicLogger* l = WithLogger({{2, 1, "Oil"}, {2, 2, "Water"}}, [](TBasicLogger& l) {
    // The recording times are computed from the logger's settings, so it is marked as read and
    // both channels are switched on with a sampling and a size.
    l.Setting.LoggerRead = true;
    for (int i = 0; i < 2; ++i) {
      T_Channel& c = *(*l.Channels())[i];
      c.SetSwitchedOn(true);
      c.Data.Status.Sampling = c.Data.Status.MainSampling = 100;
      c.Data.Format.Size = 2;
    }
  });
  // The address is kept to tell the services apart: installing must put another object in its
  // place, and removing must bring this very one back.
  TDownloadService* standIn = &DownloadService();
  InstallMainWindowSeams();
  EXPECT_NE(&DownloadService(), standIn);
  SetCurrentLoggerSystems(nullptr);
  PostChannelEvent(1000, (*l->Channels())[1]);  // no running collection: no id
  SetCurrentLoggerSystems(start.Comm.Systems());
  PostChannelEvent(1000, (*l->Channels())[1]);
  // The event is posted even without a running collection; it then carries 0 as its id.
  ASSERT_EQ(services.posted.size(), 2u);
  EXPECT_EQ(services.posted[0].second, 0);
  EXPECT_EQ(services.posted[1].second, ChannelObjectId(*start.Comm.Systems(), *l, 1).ToMessageArgument());
  int direct = 0, maxSeconds = 0, recorded = 0;
  GetRecordingTimes(*l, direct, maxSeconds, recorded);
  // Starts at a different value than direct, so a service call that wrote nothing would not pass
  // for an equal result of 0.
  int viaService = -1;
  DownloadService().GetRecordingTimes(*l, viaService, maxSeconds, recorded);
  EXPECT_EQ(viaService, direct);
  RemoveMainWindowSeams();
  EXPECT_EQ(&DownloadService(), standIn);
  // The running collection is still set here, so the 0 shows that the id came from the installed
  // seams and not from the collection alone.
  PostChannelEvent(1000, (*l->Channels())[1]);
  EXPECT_EQ(services.posted.back().second, 0);
}

}  // namespace MainWindowRestTestFile
