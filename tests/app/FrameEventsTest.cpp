// The editor frames' events as the main window handles them: the sampling
// combo posts 1050 with its rate, the LED page reads unread channels with
// the search paused, the picture button tells why it comes back up, the
// kit frame's transmit list goes out only outside a search pass and the
// automatic download; acting as kit system the kit frame follows the tree;
// the tire-table button opens the selected tire module's tables.
#include "app/FrameEvents.h"
#include "app/MainCommands.h"
#include "app/MarvekMain.h"
#include "app/MainWindowView.h"
#include "comm/SuspendStack.h"
#include "settings/LogClient.h"
#include "tests/settings/LogCapture.h"

#include <QAction>
#include "comm/LoggerSearchThread.h"
#include "editors/logger/DeviceGrafic.h"
#include "editors/logger/KitFrame.h"
#include "frame/FrameWidgets.h"
#include "frame/ParamHandler.h"
#include "settings/SettingsServices.h"
#include "tests/app/CommandFixture.h"

#include <gtest/gtest.h>

namespace FrameEventsTestFile {

// Takes the place of the settings services and keeps what is posted to the main window as
// (message, w, l) in order, so a test can read it without a window.
struct PostRecorder : TSettingsServices {
  std::vector<std::tuple<std::uint32_t, std::int64_t, std::int64_t>> posted;
  void PostMainWindowMessage(std::uint32_t m, std::int64_t w, std::int64_t l) override { posted.emplace_back(m, w, l); }
};

TEST(FrameEvents, TheSamplingComboPostsItsRateAsTheNewMainRate) {
  apptest::ProcessStateGuard restore;
  PostRecorder recorder;
  SetSettingsServices(&recorder);
  TMainWindowStart start{0, {}};
  TMainCommands commands{start};
  // Blanks round a number are accepted, so " 250 " posts 250, and 0 counts as a rate. Trailing
  // letters, a minus sign or empty text post nothing.
  const struct {
    const char* text;
    bool posted;
    std::int64_t rate;
  } rows[] = {{"100", true, 100}, {" 250 ", true, 250}, {"0", true, 0}, {"abc", false, 0}, {"", false, 0},
              {"12x", false, 0}, {"-5", false, 0}};
  for (const auto& r : rows) {
    // Emptied for each row, so the count below is this row's own: one post or none. The ASSERT
    // also keeps posted[0] from being read in an empty list.
    recorder.posted.clear();
    commands.Frames.SamplingComboChange(r.text);
    ASSERT_EQ(recorder.posted.size(), r.posted ? 1u : 0u) << r.text;
    if (r.posted) {
      EXPECT_EQ(recorder.posted[0], std::make_tuple(1050u, std::int64_t{0}, r.rate)) << r.text;
    }
  }
  // The recorder is a local of this test, so the services are unset while it still exists.
  SetSettingsServices(nullptr);
}

class FrameEventsWithLogger : public cmdtest::CommandFixture {
 protected:
  void SetUp() override { Start(); }
  // Built from the inherited start, which is constructed before this member; the fixture's Start()
  // follows later, in SetUp.
  TMainCommands commands{start};
};

TEST_F(FrameEventsWithLogger, TheDevicePictureButtonComesUpWithItsReason) {
  // No device identification file: the logger's device has no picture. (The
  // picture itself, its areas and clicks are the logger page's own tests.)
  TfDeviceGrafic picture;
  SetDeviceDefIniFile(home.Path("NoSuchDeviceDef.ini"));
  // Stored as true beforehand, so the false read after the click must have been written by the
  // click itself.
  ParamHandler->IniFile->WriteBool("Appearance", "ShowDeviceGraphic", true);
  ui.ExpectMessage("No picture available!");
  EXPECT_FALSE(commands.Frames.DevicePictureButtonClick(true));
  // The default passed here is true, so a missing entry would fail the check; false has to come
  // from the file's stored value.
  EXPECT_FALSE(ParamHandler->IniFile->ReadBool("Appearance", "ShowDeviceGraphic", true));
  // Released: the picture goes and the choice is stored.
  EXPECT_FALSE(commands.Frames.DevicePictureButtonClick(false));
  EXPECT_FALSE(ParamHandler->IniFile->ReadBool("Appearance", "ShowDeviceGraphic", true));
  start.Tree.Selected = nullptr;
  ui.ExpectMessage("Select a device in the tree first!");
  EXPECT_FALSE(commands.Frames.DevicePictureButtonClick(true));
  EXPECT_EQ(ui.Pending(), 0u);
  SetDeviceDefIniFile({});
}

TEST_F(FrameEventsWithLogger, TheLedPageReadsUnreadChannelsOnce) {
  TBasicLogger* l = Logger();
  commands.Frames.LedSheetShow(l);
  EXPECT_FALSE(commands.Frames.LedChannelsReadTimerEnabled);  // read already
  // The flag is cleared by hand to make the channels count as unread. The next LedSheetShow has to
  // read them and set it again, which the check on ChannelRead shows.
  l->Setting.ChannelRead = false;
  commands.Frames.LedSheetShow(l);
  EXPECT_TRUE(commands.Frames.LedChannelsReadTimerEnabled);
  EXPECT_TRUE(Logger()->Setting.ChannelRead);
  // The pause taken for reading is given back: a count left above 0 would keep the search
  // suspended after the page is shown.
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0);
  // Without a logger the call just has to return.
  commands.Frames.LedSheetShow(nullptr);
}

TEST_F(FrameEventsWithLogger, TheKitTransmitListOnlyOutsideASearchPassAndTheAutomaticDownload) {
  TKitFrame kit;
  // The first row has no flag set and is sent; the other three set one flag apiece, so each flag
  // is shown to stop the list by itself.
  const struct {
    bool downloading, inSearch, autoDownload, sent;
  } rows[] = {{false, false, false, true}, {true, false, false, false}, {false, true, false, false},
              {false, false, true, false}};
  for (const auto& r : rows) {
    DownloadRunning = r.downloading;
    InSearch = r.inSearch;
    AutoDownloadMode = r.autoDownload;
    EXPECT_EQ(commands.Frames.SendKitTransmitList(kit, *Logger()), r.sent)
        << r.downloading << r.inSearch << r.autoDownload;
    // These two are put back within the loop; DownloadRunning is overwritten by the next row and
    // cleared after the last one.
    InSearch = false;
    AutoDownloadMode = false;
  }
  DownloadRunning = false;
  // The three refused rows leave the logger of the sent one as the active logger.
  EXPECT_EQ(start.Comm.Systems()->ActiveLogger(), Logger());
}

// What the kit frame and the window were told.
struct KitView : TMainWindowView {
  std::vector<std::string> calls;
  // Both pointers are filled by KitTreeSelection::SetUp. KitSendTransmitList dereferences them
  // without a check, so they have to be set before a tree change can reach this view.
  TFrameEvents* frames = nullptr;
  TKitFrame* kit = nullptr;
  // -1 matches no logger's address, so nothing is sent to a display until a test sets this to the
  // logger's address, 17.
  int display = -1;
  void ShowLoggerButtons(bool clock, bool tire) override {
    calls.push_back(std::string("buttons") + (clock ? " clock" : "") + (tire ? " tire" : ""));
  }
  void ShowPage(const std::string& page) override { calls.push_back("page " + page); }
  void KitFrameGetData() override { calls.push_back("kit get"); }
  // The flag and a null system show up as endings of the text: address 17 with the update flag
  // gives "kit set 17 updated", without it "kit set 17".
  void KitShowSystem(TLoggerSystem* system, int address, bool updated) override {
    calls.push_back("kit set " + std::to_string(address) + (updated ? " updated" : "") +
                    (system ? "" : " without system"));
  }
  void KitRefresh() override { calls.push_back("kit refresh"); }
  void KitSetPageByAdress(int address) override { calls.push_back("kit page " + std::to_string(address)); }
  // Sent through the window's rule (search pass, download, automatic mode).
  bool KitSendTransmitList(TBasicLogger& logger) override {
    // A refusal adds no entry, so a list without "kit transmit list" means that nothing was sent,
    // whether the window did not ask or the rule said no.
    const bool sent = frames->SendKitTransmitList(*kit, logger);
    if (sent) calls.push_back("kit transmit list");
    return sent;
  }
  int KitDisplayAddress() override { return display; }
};

// Puts the tree into kit mode with KitView as the window's view, so that one selection in the tree
// can be compared with the ordered list of calls it causes.
class KitTreeSelection : public FrameEventsWithLogger {
 protected:
  void SetUp() override {
    FrameEventsWithLogger::SetUp();
    kitView.frames = &commands.Frames;
    kitView.kit = &kitFrame;
    start.SetView(&kitView);
    start.Tree.ActAsKitSystem = true;
  }
  void TearDown() override {
    start.Tree.ActAsKitSystem = false;
    // The fixture's own view goes back in before the base tears down, because kitView belongs to
    // this class and is destroyed before the base's members.
    start.SetView(&view);
    // Cleared here as well as in the tests, since a failed ASSERT leaves a test before its own
    // reset and the global flag would reach the next one.
    AutoDownloadMode = false;
    FrameEventsWithLogger::TearDown();
  }
  // Returns the calls of this one change as a copy, which stays valid when the next Select clears
  // the list. Setting Selected here is followed by an explicit LoggerTreeChange, which does the
  // work under test.
  std::vector<std::string> Select(TTreeNode* node) {
    kitView.calls.clear();
    start.Tree.Selected = node;
    InSearch = false;  // between two passes
    start.LoggerTreeChange();
    return kitView.calls;
  }
  TKitFrame kitFrame;
  KitView kitView;
};

TEST_F(KitTreeSelection, TheLoggersSystemOnTheKitPageWithItsPageAndTheUpdateFlagOnce) {
  start.SystemWasUpdated = true;
  // The start page must differ from "KitSeite": that makes the first selection a first showing
  // with a refresh, while the second finds the kit page active and begins with "kit get".
  start.ActivePage = "LeerSeite";
  // First showing: the frame refreshes; the update flag goes with it once.
  EXPECT_EQ(Select(LoggerNode()), (std::vector<std::string>{"buttons", "kit set 17 updated", "kit refresh",
                                                             "page KitSeite", "kit page 17"}));
  EXPECT_EQ(start.ActivePage, "KitSeite");
  EXPECT_FALSE(start.SystemWasUpdated);
  // Shown already: its values are taken first, no refresh.
  EXPECT_EQ(Select(LoggerNode()),
            (std::vector<std::string>{"kit get", "buttons", "kit set 17", "page KitSeite", "kit page 17"}));
  // A tire module with a clock shows both buttons.
  Logger()->Setting.LoggerSetting.Version.HW_Typ = 12;
  Logger()->Setting.LoggerSetting.Version.HardwareNr = 8;
  Logger()->Setting.LoggerSetting.TimeRec.GotTimeRec = true;
  // Entry 1 is the buttons' call, because the kit page is still shown and "kit get" comes first.
  EXPECT_EQ(Select(LoggerNode())[1], "buttons clock tire");
}

TEST_F(KitTreeSelection, OtherNodesAreLeftAndTheAutomaticDownloadShowsTheEmptyPage) {
  // A node below the logger is no kit node: only the buttons follow it.
  TTreeNode* child = nullptr;
  // The last child whose Kind is not 39 is taken. The ASSERT below stops the test if there is
  // none, so that Select does not get a null node.
  for (const auto& n : LoggerNode()->Children)
    if (n->Kind != 39) child = n.get();
  ASSERT_NE(child, nullptr);
  start.ActivePage = "LeerSeite";
  EXPECT_EQ(Select(child), (std::vector<std::string>{"buttons"}));
  EXPECT_EQ(start.ActivePage, "LeerSeite");
  // In the automatic download mode the kit frame is not shown.
  AutoDownloadMode = true;
  // Compared with the normal list, "kit set 17" and "kit refresh" are gone and the page is the
  // empty one, but the kit page for address 17 is still chosen.
  EXPECT_EQ(Select(LoggerNode()), (std::vector<std::string>{"buttons", "page LeerSeite", "kit page 17"}));
  AutoDownloadMode = false;
}

TEST_F(KitTreeSelection, TheTransmitListGoesToTheKitsDisplayOrAddress33Only) {
  // Address 17 is no display of the kit: nothing is sent.
  EXPECT_EQ(Select(LoggerNode()), (std::vector<std::string>{"buttons", "kit set 17", "kit refresh", "page KitSeite",
                                                             "kit page 17"}));
  // Now the kit's display has the selected logger's address, 17, so the list is sent and the
  // logger becomes the active one.
  kitView.display = 17;
  const auto calls = Select(LoggerNode());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "kit transmit list"), calls.end());
  EXPECT_EQ(start.Comm.Systems()->ActiveLogger(), Logger());
  // The selection must leave the search as it found it, with no suspension remaining.
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0);
  // In the automatic download mode the log says why nothing went.
  LogCapture log;
  AutoDownloadMode = true;
  // The log capture was created before this selection, so it can hold the line written during it.
  // The display is still 17, which leaves the automatic mode as the reason for not sending.
  const auto none = Select(LoggerNode());
  EXPECT_EQ(std::find(none.begin(), none.end(), "kit transmit list"), none.end());
  const auto lines = log.Lines();
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [](const std::string& l) {
                           // Looked for as part of a line, so text before or after it does not
                           // matter.
                           return l.find("KitFrame: no Transmitlist sent due to AutoDownloadMode!") != std::string::npos;
                         }),
            lines.end());
  AutoDownloadMode = false;
}

TEST_F(KitTreeSelection, OutsideTheKitModeTheTreeShowsItsOwnPages) {
  // SetUp switched the kit mode on. KitView stays installed, but the page chosen is now the
  // logger's own.
  start.Tree.ActAsKitSystem = false;
  const auto calls = Select(LoggerNode());
  EXPECT_EQ(calls.front(), "buttons");
  EXPECT_EQ(start.ActivePage, "LoggerSeite");
}

TEST_F(FrameEventsWithLogger, TheTireTableButtonOpensTheSelectedLoggersTablesWithTheSearchPaused) {
  std::vector<TBasicLogger*> edited;
  bool paused = false;
  // The hook stands in for the editor. It notes the suspend count while the editor would be open,
  // since the count is back at 0 once the click returns.
  commands.Frames.Hooks().TireTableEditor = [&](TBasicLogger& l) {
    edited.push_back(&l);
    paused = SearchSuspendStack.SuspendCount() > 0;
  };
  commands.Frames.TireTabButtonClick();
  ASSERT_EQ(edited, std::vector<TBasicLogger*>{Logger()});
  EXPECT_TRUE(paused);
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0);
  // The editor needs both parts, so they must be read by the time the click is done.
  EXPECT_TRUE(Logger()->Setting.ChannelRead && Logger()->Setting.InterfaceRead);
  // Nothing selected: no editor.
  start.Tree.Selected = nullptr;
  commands.Frames.TireTabButtonClick();
  // Still the one entry from the first click: the second did not reach the hook.
  EXPECT_EQ(edited.size(), 1u);
}

// What the status window and the cursor showed.
struct StatusRecorder : TFrameWidgets {
  // Keeps a plain pointer to its recorder, so a status window must be gone before the recorder is.
  struct View : TStatusWindowView {
    StatusRecorder* owner;
    explicit View(StatusRecorder* o) : owner(o) {}
    void Show(const TStatusWindowState& s) override {
      // The suspend count is taken at the moment of showing, which gives entries such as "Text
      // 1000003|Text 1000004 0x11|paused". Only the first line of the state is kept.
      owner->shown.push_back(s.Caption + "|" + s.Lines[0] +
                             (SearchSuspendStack.SuspendCount() > 0 ? "|paused" : "|running"));
    }
    void Hide() override {}
    void BringToTop() override {}
    void ProcessPendingMessages() override {}
  };
  std::vector<std::string> shown;
  std::vector<bool> cursor;
  std::unique_ptr<TStatusWindowView> CreateStatusWindow(QWidget*) override { return std::make_unique<View>(this); }
  void SetWaitCursor(bool busy) override { cursor.push_back(busy); }
  void SetDialogOwner(QWidget*) override {}
  QWidget* MainForm() override { return nullptr; }
  bool AskPassword(const std::string&, const std::string&, std::string&) override { return false; }
};

TEST_F(FrameEventsWithLogger, TheTireTableButtonReadsAMissingPartUnderTheStatusWindow) {
  StatusRecorder widgets;
  TFrameWidgets* previous = FrameWidgets();
  InstallFrameWidgets(&widgets);
  // Starts as true, so a false afterwards proves two things: the hook ran, and the status window
  // was closed by then.
  bool openWhileEditing = true;
  commands.Frames.Hooks().TireTableEditor = [&](TBasicLogger&) { openWhileEditing = IsStatusWindowOpen(); };
  // Read completely already: no window, no wait cursor.
  commands.Frames.TireTabButtonClick();
  EXPECT_TRUE(widgets.shown.empty());
  EXPECT_TRUE(widgets.cursor.empty());
  EXPECT_FALSE(openWhileEditing);
  // One part missing at a time: caption text 1000003, the line text 1000004,
  // " 0x" and the address (0x11) in two hex digits, the search paused;
  // closed before the editor opens.
  for (bool TSetting::*part : {&TSetting::InterfaceRead, &TSetting::ChannelRead, &TSetting::TableRead}) {
    widgets.shown.clear();
    widgets.cursor.clear();
    openWhileEditing = true;
    // The click of the round before has set its own flag again, so exactly one part is missing
    // here.
    Logger()->Setting.*part = false;
    commands.Frames.TireTabButtonClick();
    ASSERT_FALSE(widgets.shown.empty());
    EXPECT_EQ(widgets.shown.back(), "Text 1000003|Text 1000004 0x11|paused");
    // One change to the wait cursor and one back; a missing second entry would mean that the
    // cursor stays busy.
    EXPECT_EQ(widgets.cursor, (std::vector<bool>{true, false}));
    EXPECT_FALSE(IsStatusWindowOpen());
    EXPECT_FALSE(openWhileEditing);
    EXPECT_TRUE(Logger()->Setting.*part);
  }
  // The recorder is a local, so the earlier widgets are put back before it goes out of scope.
  InstallFrameWidgets(previous);
}

TEST_F(FrameEventsWithLogger, TheLedPageReadsUnreadChannelsUnderTheStatusWindow) {
  StatusRecorder widgets;
  TFrameWidgets* previous = FrameWidgets();
  InstallFrameWidgets(&widgets);
  // With the channels read already, the page must not open the window; the same call after
  // clearing ChannelRead has to.
  commands.Frames.LedSheetShow(Logger());
  EXPECT_TRUE(widgets.shown.empty());
  Logger()->Setting.ChannelRead = false;
  commands.Frames.LedSheetShow(Logger());
  ASSERT_FALSE(widgets.shown.empty());
  EXPECT_EQ(widgets.shown.back(), "Text 1000003|Text 1000004 0x11|paused");
  EXPECT_FALSE(IsStatusWindowOpen());
  InstallFrameWidgets(previous);
}

TEST_F(FrameEventsWithLogger, ALoggerPageChangeReadsWhatTheLoggerLacksUnderTheStatusWindow) {
  StatusRecorder widgets;
  TFrameWidgets* previous = FrameWidgets();
  InstallFrameWidgets(&widgets);
  commands.Frames.LoggerPageChanged(Logger());
  EXPECT_TRUE(widgets.shown.empty());
  // The table is the missing part here, which the LED page's test does not cover: a page change
  // has to fetch it as well.
  Logger()->Setting.TableRead = false;
  commands.Frames.LoggerPageChanged(Logger());
  ASSERT_FALSE(widgets.shown.empty());
  EXPECT_EQ(widgets.shown.back(), "Text 1000003|Text 1000004 0x11|paused");
  EXPECT_TRUE(Logger()->Setting.TableRead);
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0);
  // Emptied first, so that the entries of the read above are not taken for something shown by the
  // call without a logger.
  widgets.shown.clear();
  commands.Frames.LoggerPageChanged(nullptr);
  EXPECT_TRUE(widgets.shown.empty());
  InstallFrameWidgets(previous);
}

TEST(FrameEventsWindow, TheClockAndTireTableButtonsFollowTheLogger) {
  apptest::ProcessStateGuard restore;
  testsupport::TempHome home;
  testsupport::WriteFile(home.Path("Telvano.Ini"), "[Special]\r\n");
  ParamHandler = new TParamHandler(home.Path("Telvano.Ini"));
  {
    // The window lives in an inner block, so it is destroyed before the ParamHandler it was
    // created with is deleted.
    TfMarvekMain main({});
    ASSERT_NE(main.Action("TireTabButton"), nullptr);
    ASSERT_NE(main.Action("ClockButton"), nullptr);
    EXPECT_FALSE(main.Action("TireTabButton")->isVisible());
    // The arguments are clock, then tire. The separator has to appear together with the tire-table
    // button.
    main.Start().View()->ShowLoggerButtons(false, true);
    EXPECT_TRUE(main.Action("TireTabButton")->isVisible());
    EXPECT_TRUE(main.Action("TireTabSeparator")->isVisible());
    EXPECT_FALSE(main.Action("ClockButton")->isVisible());
    // Swapping the two values must also hide what was shown before, not just add the clock button.
    main.Start().View()->ShowLoggerButtons(true, false);
    EXPECT_FALSE(main.Action("TireTabButton")->isVisible());
    EXPECT_TRUE(main.Action("ClockButton")->isVisible());
  }
  delete ParamHandler;
  ParamHandler = nullptr;
}

}  // namespace FrameEventsTestFile
