// The small windows beside the channel grid: the overwrite and copy prompts
// of a copy run, the CAN port prompt, and the non-modal message window with
// its ping watch.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "comm/BasicLogger.h"
#include "comm/CommEvents.h"
#include "comm/LDataSourceComm.h"
#include "comm/LoggerSearchThread.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/MessageNotModal.h"
#include "comm/ObjectIds.h"
#include "comm/Serial.h"
#include "comm/SuspendStack.h"
#include "comm/TcpCom.h"
#include "platform/PausableThread.h"
#include "editors/channel/CanPortPrompt.h"
#include "editors/channel/CopyPromptForms.h"
#include "editors/channel/CopyPrompts.h"
#include "editors/channel/MsgNotModalForm.h"
#include "editors/channel/PingWatch.h"
#include "frame/ParamHandler.h"
#include "settings/LoggerChannel.h"
#include "tests/editors/KeptValue.h"
#include "tests/settings/LogCapture.h"
#include "tests/settings/TestSettingsServices.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/editors/WidgetSuite.h"

namespace GridWindowsTestFile {


// ---------------------------------------------------------------- copy prompts

class CopyPromptTest : public ::testing::Test {
 protected:
  // The scripted window records every prompt in shown and replies with the front of answers, which
  // it removes. A test has to queue one answer for each window it expects, since front() on an
  // empty vector is undefined behaviour.
  void SetUp() override {
    CopyRunState() = {};
    SetOverwriteWindow([this](const TOverwritePrompt& p) {
      shown.push_back(p);
      const TAnswer a = answers.front();
      answers.erase(answers.begin());
      return a;
    });
  }
  // The overwrite callback captures this, and a test's confirm callback may hold references to
  // locals that are already gone. Both are cleared here, before the fixture is destroyed, so no
  // later prompt can run them. The shared run state is emptied for the next test.
  void TearDown() override {
    SetOverwriteWindow({});
    SetCopyDropWindow({});
    SetCopyConfirmWindow({});
    CopyRunState() = {};
  }
  TestSettingsServices services;
  std::vector<TAnswer> answers;
  std::vector<TOverwritePrompt> shown;
};

// Each row puts a remembered answer into the run state, asks once and compares the return value,
// the number of windows and the answer left behind. For example, taYesAll with an empty window
// list must return true with shown still empty, while taYes opens the window again and its new
// taNo replaces the old answer.
TEST_F(CopyPromptTest, RememberedAnswers) {
  TLoggerChannel a, b;
  struct Row {
    TAnswer before;
    std::vector<TAnswer> window;  // the answers the window gives (empty: no window)
    bool result;
    TAnswer after;
    bool aborted;
  } table[] = {
      {taNone, {taYes}, true, taYes, false},
      {taYes, {taNo}, false, taNo, false},        // a single answer asks again
      {taNone, {taYesAll}, true, taYesAll, false},
      {taYesAll, {}, true, taYesAll, false},       // no window
      {taNoall, {}, false, taNoall, false},
      {taNone, {taCancel}, false, taCancel, true},
      {taCancel, {taNone}, false, taNone, false},  // after Cancel the window comes again; close box: no, no abort
  };
  // Both questions keep their own remembered answer but follow the same rules, so the table runs
  // once for each and the conditional picks the matching field.
  for (bool cross : {false, true}) {
    for (const Row& r : table) {
      // Cleared for each row because the taCancel row sets it and the row after it expects false.
      CopyRunState().CopyAborted = false;
      (cross ? CopyRunState().CrossCompAnswer : CopyRunState().TempCompAnswer) = r.before;
      // The list serves twice: it feeds the window, and its length is the number of windows
      // expected below.
      answers = r.window;
      shown.clear();
      EXPECT_EQ(cross ? AskCrossCompOverWrite(a, b) : AskTempCompOverWrite(a, b), r.result) << r.before;
      EXPECT_EQ(shown.size(), r.window.size()) << r.before;
      EXPECT_EQ(cross ? CopyRunState().CrossCompAnswer : CopyRunState().TempCompAnswer, r.after);
      EXPECT_EQ(CopyRunState().CopyAborted, r.aborted) << r.before;
    }
  }
  // Every copy run asks both anew.
  CopyRunState().TempCompAnswer = taNoall;
  CopyRunState().CrossCompAnswer = taNoall;
  // By the table above, a taNoall left over from an earlier run would refuse every overwrite
  // without a window, so the reset has to bring both answers back to taNone.
  CopyRunState().ResetCopyState();
  EXPECT_EQ(CopyRunState().TempCompAnswer, taNone);
  EXPECT_EQ(CopyRunState().CrossCompAnswer, taNone);
}

// The first argument is the channel copied from and the second the channel overwritten: Label1
// names oldR and Label3 names newR. Swapping the arguments would still compile, since both have
// the same type, and these texts are what catches it.
TEST_F(CopyPromptTest, LabelTexts) {
  TLoggerChannel oldR, newR;
  oldR.Name.Name = "Old";
  newR.Name.Name = "New";
  // The four numbers come out in storage order as M1, O1, M2, O2, so -2 must appear as O1. All
  // four differ, which shows up any mix-up of the order.
  oldR.TempCorrection = {1, -2, 3, 4};
  // The three numbers print as eight hexadecimal digits, negative ones in two's complement: 255
  // gives 000000FF and -1 gives FFFFFFFF. oldR keeps its defaults, which is why its line in Label2
  // is all zeros.
  newR.AccCompensation = {true, 1, 255, -1};
  // One answer for each of the two questions below. Their results do not matter here, as the test
  // reads the recorded prompts.
  answers = {taNo, taNo};
  AskTempCompOverWrite(newR, oldR);
  AskCrossCompOverWrite(newR, oldR);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].Caption, "Overwrite temperature compensation");
  EXPECT_EQ(shown[0].Label1, "Do you want to overwrite the temperature compensation of channel Old");
  EXPECT_EQ(shown[0].Label2, "M1=1;  O1=-2;  M2=3;  O2=4");
  EXPECT_EQ(shown[0].Label3, "with the temperature compensation of channel New");
  EXPECT_EQ(shown[1].Caption, "Overwrite acc cross compensation");
  EXPECT_EQ(shown[1].Label1, "Do you want to overwrite the acc cross compensation of channel Old");
  EXPECT_EQ(shown[1].Label4, "X=00000001;  Y=000000FF;  Z=FFFFFFFF");
  EXPECT_EQ(shown[1].Label2, "X=00000000;  Y=00000000;  Z=00000000");
}

// Covers the two other prompts of a copy run: the drop question, which counts as cancelled while
// no window is installed, and the firmware question, whose answer can be remembered or overridden
// by a setting.
TEST_F(CopyPromptTest, CopyDropAndFirmwareConfirmation) {
  EXPECT_EQ(AskCopyDrop(), cdaCancel);  // no window: as closed
  SetCopyDropWindow([] { return cdaCopy; });
  EXPECT_EQ(AskCopyDrop(), cdaCopy);

  TempFolder folder;
  TParamHandler params(folder.File("Telvano.Ini"));
  // Declared after params, so it is destroyed before the object it points ParamHandler to.
  editorstest::Kept<TParamHandler*> installed(ParamHandler, &params);
  int asked = 0;
  SetCopyConfirmWindow([&](TCopyConfirmPrompt& p) {
    ++asked;
    EXPECT_EQ(p.Text, "Other firmware?");
    // The counter is raised first, so this ticks the box on the second prompt alone. The first No
    // is therefore forgotten and asked again, the second is kept, and the third call returns false
    // with asked still at 2.
    p.DontAskAgain = asked == 2;
    return false;
  });
  EXPECT_FALSE(ConfirmCopyDifferentFirmware(nullptr, "Other firmware?"));  // not remembered
  EXPECT_FALSE(ConfirmCopyDifferentFirmware(nullptr, "Other firmware?"));  // "No", remembered
  EXPECT_FALSE(ConfirmCopyDifferentFirmware(nullptr, "Other firmware?"));
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(CopyRunState().CopyConfirmRemembered);
  // The setting answers yes even over a remembered "No".
  ParamHandler->IniFile->WriteBool("Special", "DoNotConfirmCopyOfDifferentFirmware", true);
  // The stored answer is No at this point, so a true result can come from the setting alone. The
  // unchanged count shows that no window was opened on the way.
  EXPECT_TRUE(ConfirmCopyDifferentFirmware(nullptr, "Other firmware?"));
  EXPECT_EQ(asked, 2);
}

// ---------------------------------------------------------------- CAN port prompt

TEST(CanPortPrompt, PortsPreselectionAndShortcut) {
  // Checks which interfaces count as ports, which port is preselected, and what the four ways of
  // asking write back through their reference argument.
  TestSettingsServices services;
  TLoggerDataSource ds;
  TBasicLogger one(&ds, 1, false), three(&ds, 2, false), none(&ds, 3, false);
  one.Setting.LoggerSetting.Name = "One";
  three.Setting.LoggerSetting.Name = "Three";
  AddInterface(one.Setting.InterfaceSetting, 1).Name = "CAN";
  AddInterface(three.Setting.InterfaceSetting, 1).Name = "CAN A";
  // This entry takes no number in the port list: for this logger port 0 is "CAN A", port 1 is
  // "CCP" although it is the third interface, and port 2 is "Radio".
  AddInterface(three.Setting.InterfaceSetting, 2).Name = "Serial";  // not a port
  AddInterface(three.Setting.InterfaceSetting, 6).Name = "CCP";
  AddInterface(three.Setting.InterfaceSetting, 4).Name = "Radio";
  EXPECT_EQ(CanPortNames(three), (std::vector<std::string>{"CAN A", "CCP", "Radio"}));
  std::vector<TCanPortPrompt> shown;
  // Values from -1 up overwrite the preselection, and -3 leaves it alone but makes the window
  // report a cancel.
  int choose = -2;  // -2: keep the preselection
  // The window callback refers to shown and choose. This guard is declared after both, so it is
  // destroyed first and removes the callback while they still exist.
  editorstest::AtScopeEnd ownWindow([] { SetCanPortWindow({}); });
  SetCanPortWindow([&](TCanPortPrompt& p) {
    shown.push_back(p);
    if (choose >= -1) p.Selected = choose;
    return choose != -3;
  });
  struct Row {
    const char* what;
    // Wraps the different functions and their loggers in one signature. The port goes in by
    // reference because the functions return their choice through it.
    std::function<bool(int&)> ask;
    int canPortIn;
    int choice;
    bool result;
    int canPortOut;
    int preselected;  // -9: no window
    std::string text;
  } table[] = {
      {"one port, port 0: nothing preselected", [&](int& p) { return AskCanPort(one, p); }, 0, -2, true, -1, -1,
       "T4000802"},
      {"three ports, port 0: the second", [&](int& p) { return AskCanPort(three, p); }, 0, -2, true, 1, 1, ""},
      {"three ports, port 2: the first", [&](int& p) { return AskCanPort(three, p); }, 2, -2, true, 0, 0, ""},
      {"cancel writes the port too", [&](int& p) { return AskCanPort(three, p); }, 2, -3, false, 0, 0, ""},
      {"copy source, one port: no window", [&](int& p) { return AskCanPortCopySource(one, three, p); }, 5, -2,
       true, 0, -9, ""},
      {"copy source: ports of the source", [&](int& p) { return AskCanPortCopySource(three, one, p); }, 5, 2, true,
       2, 0, ""},
      {"copy destination: ports of the destination",
       [&](int& p) { return AskCanPortCopyDestination(one, three, p); }, 5, 1, true, 1, 0, ""},
      {"export, one port: no window", [&](int& p) { return AskCanPortForExport(one, p); }, 3, -2, true, 0, -9, ""},
      {"export without ports: the window", [&](int& p) { return AskCanPortForExport(none, p); }, 3, -2, true, -1,
       -1, ""},
  };
  // Each row starts from canPortIn and compares the port afterwards, cancelled prompts included.
  // In the export row with one port, 3 goes in and 0 comes out although no window opened.
  for (const Row& r : table) {
    shown.clear();
    choose = r.choice;
    int port = r.canPortIn;
    EXPECT_EQ(r.ask(port), r.result) << r.what;
    EXPECT_EQ(port, r.canPortOut) << r.what << " " << port;
    // Without a window there is no recorded prompt, so the row ends here before shown[0] would
    // index an empty vector.
    if (r.preselected == -9) {
      EXPECT_TRUE(shown.empty()) << r.what;
      continue;
    }
    {
      ASSERT_EQ(shown.size(), 1u) << r.what;
      EXPECT_EQ(shown[0].Selected, r.preselected) << r.what;
      if (!r.text.empty()) {
        EXPECT_EQ(shown[0].Text, r.text) << r.what;
      }
    }
  }
}

// ---------------------------------------------------------------- ping watch

TEST(PingWatch, FourthFailureAfterOkPresses) {
  // One watch object runs through all rows, so their order is part of the test. Failures while OK
  // is hidden leave the count at 0. After that it climbs to 2, a reply sets it back to 0, and four
  // more failures take it to 4, where the press is due.
  TPingWatch w;
  struct Row {
    bool replied, okVisible, press;
    int count;
  } table[] = {
      {false, false, false, 0}, {false, false, false, 0},  // before OK: only logged
      {false, true, false, 1},  {false, true, false, 2},  {true, true, false, 0},
      {false, true, false, 1},  {false, true, false, 2},  {false, true, false, 3},
      {false, true, true, 4},
  };
  for (const Row& r : table) {
    EXPECT_EQ(w.Result(r.replied, r.okVisible), r.press);
    EXPECT_EQ(w.PingCount, r.count);
  }
}

// The address is looked up through the current collection and the system named by DownloadSystem.
// The steps below supply these one at a time, and an empty address is expected until both lead to
// a TCP data source.
TEST(PingWatch, OnlyTheDownloadedTcpSystemIsPinged) {
  TLoggerSystemCollection c{TLoggerSystemCollection::Empty{}};
  c.AddDataSource(std::make_unique<TLDataSourceComm>(std::make_unique<TTcpCom>("10.1.2.3", "5001")));
  c.AddDataSource(std::make_unique<TLDataSourceComm>(std::make_unique<TSerial>("COM9", 115200, 0, 0)));
  TBasicLogger* loggers[2] = {};
  for (int ds = 1; ds <= 2; ++ds) {
    auto l = std::make_unique<TBasicLogger>(c.GetLoggerDataSource(ds), 0x11, false);
    l->Setting.LoggerSetting.Comm.Adresse = 0x11;
    // The pointer is taken before the move below. Moving a unique_ptr does not move the object it
    // owns, so the address stays valid inside the collection.
    l->Setting.PointerToLogger = l.get();
    c.AddSingleLogger(std::move(l), &loggers[ds - 1]);
  }
  EXPECT_EQ(TPingWatch::DownloadTargetAddress(), "");  // no communication
  // Runs before c is destroyed, as it is declared after it, so the global pointer never refers to
  // a dead collection.
  editorstest::AtScopeEnd stopped([] { SetCurrentLoggerSystems(nullptr); });
  editorstest::Kept<std::atomic<std::int64_t>> downloaded(DownloadSystem);
  SetCurrentLoggerSystems(&c);
  EXPECT_EQ(TPingWatch::DownloadTargetAddress(), "");  // nothing downloaded
  DownloadSystem = SystemObjectId(c, *c.GetLoggerSystem(1)).ToMessageArgument();
  EXPECT_EQ(TPingWatch::DownloadTargetAddress(), "10.1.2.3");
  DownloadSystem = SystemObjectId(c, *c.GetLoggerSystem(2)).ToMessageArgument();
  EXPECT_EQ(TPingWatch::DownloadTargetAddress(), "");  // a serial logger is never pinged
}

// ---------------------------------------------------------------- the window

class MsgNotModalTest : public ::testing::Test {
 protected:
  // Picks the offscreen platform unless the environment already names one, so the tests run
  // without a display. argc and argv are static because QApplication refers to them for as long as
  // it lives.
  static void SetUpTestSuite() {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "test_editors";
    static char* argv[] = {name, nullptr};
    app = new QApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    // Windows a test left behind go with the application, not after it.
    qDeleteAll(QApplication::topLevelWidgets());
    delete app;
    app = nullptr;
  }
  static inline QApplication* app = nullptr;

  void SetUp() override {
    InstallMessageNotModalWindow();
    SetSearchSuspendCount(0);
  }
  void TearDown() override {
    // A test's own search thread is gone with the test, before the window's
    // close takes back its suspension.
    SetCurrentSearchThread(searchThread_);
    DownloadRunning = false;
    CloseMessageNotModal();
    QApplication::processEvents();
    // A closed window deletes itself later; without an event loop that
    // happens only when deferred deletions are sent.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetMessageNotModalView({});
    SetSearchSuspendCount(0);
  }
  // Counts the recorded comm event messages that carry this code, whatever their last argument is.
  // Each comparison adds 0 or 1 to n.
  int Posted(int code) const {
    int n = 0;
    for (const auto& [m, w, l] : services.Posted) n += m == kMsgCommEvent && w == code;
    return n;
  }
  editorstest::Kept<std::atomic<bool>> downloading_{DownloadRunning, false}, autoDownload_{AutoDownloadMode, false};
  // The window's ping and its target, as the tests replace them.
  editorstest::Kept<std::function<bool(const std::string&)>> echo_{TFMsgNotModal::Echo()};
  editorstest::Kept<std::function<std::string()>> target_{TFMsgNotModal::Target()};
  // Read when the fixture is built, before a test can install a thread of its own, so that
  // TearDown has the earlier one to put back.
  platform::PausableThread* searchThread_ = CurrentSearchThread();
  TestSettingsServices services;
};

// A search thread that stays paused as created.
class IdleThread : public platform::PausableThread {
 public:
  // The thread has to end here and not in a base destructor: by then the override of Execute would
  // already be gone from the object.
  ~IdleThread() override { TerminateAndWait(); }

 protected:
  void Execute() override {}
};

// Follows one window from showing to closing. While OK is hidden the window cannot be closed by
// hand, while a download runs a click on OK has no effect, and the close that succeeds gives back
// one search suspension.
TEST_F(MsgNotModalTest, CloseOnlyWithOkAndNotDuringADownload) {
  IdleThread thread;
  SetCurrentSearchThread(&thread);
  EnableMessageNotModalOk();  // without a window: nothing
  CloseMessageNotModal();
  EXPECT_EQ(MsgNotModalWindow(), nullptr);
  // Plays the suspension a caller has taken before it shows the window. The close has to bring the
  // count from 1 back to 0.
  SetSearchSuspendCount(1);
  ShowMessageNotModal(nullptr, "Auto-Download", "Downloading");
  TFMsgNotModal* w = MsgNotModalWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "Auto-Download");
  EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(w->btnOk->isVisible());
  EXPECT_FALSE(w->close());  // the close box is refused while OK is hidden
  EXPECT_TRUE(MessageWindowVisible());
  EnableMessageNotModalOk();
  EXPECT_TRUE(w->btnOk->isVisible());
  EXPECT_EQ(w->Label1->text().toStdString(), "T1000803");
  DownloadRunning = true;
  w->btnOk->click();  // nothing while a download runs
  EXPECT_TRUE(MessageWindowVisible());
  DownloadRunning = false;
  w->btnOk->click();
  EXPECT_FALSE(MessageWindowVisible());
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0);  // the caller's suspension taken back
  EXPECT_EQ(Posted(1004), 0);                         // not in automatic download mode
  // The thread is a local object, so it must stop being the current one before it goes out of
  // scope.
  SetCurrentSearchThread(nullptr);
}

// However the window closes once it may, it leaves the screen and goes:
// by OK, by the program, by its close box or Escape once OK shows.
TEST_F(MsgNotModalTest, TheWindowGoesHoweverItCloses) {
  // A QPointer turns null when its object is destroyed. The deferred deletion is delivered by hand
  // because no event loop runs here, so a null pointer proves that the window was deleted and not
  // just hidden.
  const auto gone = [](const QPointer<TFMsgNotModal>& w) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return w.isNull();
  };
  ShowMessageNotModal(nullptr, "Download", "Downloading");
  QPointer<TFMsgNotModal> w = MsgNotModalWindow();
  ASSERT_FALSE(w.isNull());
  EnableMessageNotModalOk();
  w->btnOk->click();
  EXPECT_TRUE(gone(w)) << "OK";

  ShowMessageNotModal(nullptr, "Download", "Downloading");
  w = MsgNotModalWindow();
  ASSERT_FALSE(w.isNull());
  CloseMessageNotModal();
  EXPECT_TRUE(gone(w)) << "program";

  ShowMessageNotModal(nullptr, "Download", "Downloading");
  w = MsgNotModalWindow();
  ASSERT_FALSE(w.isNull());
  EXPECT_FALSE(w->close());  // OK still hidden
  EXPECT_TRUE(w->isVisible());
  EnableMessageNotModalOk();
  EXPECT_TRUE(w->close());
  EXPECT_FALSE(MessageWindowVisible());
  EXPECT_TRUE(gone(w)) << "close box";

  ShowMessageNotModal(nullptr, "Download", "Downloading");
  w = MsgNotModalWindow();
  ASSERT_FALSE(w.isNull());
  EnableMessageNotModalOk();
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // sendEvent delivers the key before it returns, so the visibility can be checked on the next
  // line without processing events.
  QCoreApplication::sendEvent(w, &escape);
  EXPECT_FALSE(MessageWindowVisible());
  EXPECT_TRUE(gone(w)) << "Escape";
  // The count starts at 0 and no show in this test adds a suspension, so four closes must not push
  // it below 0.
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0);
}

// The window is confirmed once with AutoDLReturn off and once with it on. The total of 1 at the
// end means that just one of the two settings leads to the message.
TEST_F(MsgNotModalTest, OkInAutomaticDownloadModePostsItsCode) {
  TempFolder folder;
  TParamHandler params(folder.File("Telvano.Ini"));
  editorstest::Kept<TParamHandler*> installed(ParamHandler, &params);
  AutoDownloadMode = true;
  for (bool autoReturn : {false, true}) {
    ParamHandler->IniFile->WriteBool("Special", "AutoDLReturn", autoReturn);
    ShowAppMessageNotModal(nullptr, "Downloading", true);
    EnableMessageNotModalOk();
    MsgNotModalWindow()->btnOk->click();
  }
  EXPECT_EQ(Posted(1004), 1);
}

TEST_F(MsgNotModalTest, FailedPingsPressOkOnlyAfterItIsShown) {
  LogCapture log;
  std::atomic<int> echoes{0};
  TFMsgNotModal::Target() = [] { return std::string("10.9.8.7"); };
  TFMsgNotModal::Echo() = [&](const std::string& host) {
    EXPECT_EQ(host, "10.9.8.7");
    ++echoes;
    return false;
  };
  ShowAppMessageNotModal(nullptr, "Downloading", true);
  QPointer<TFMsgNotModal> w = MsgNotModalWindow();
  // Runs one ping round. The wait ends when the timer is active again or the window is hidden or
  // gone, and w is tested first because the round may delete the window. A failed ASSERT leaves
  // this lambda alone, not the whole test.
  auto tick = [&] {
    const int before = echoes;
    w->CheckTCPTimerTimer();
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !w || !MessageWindowVisible() || w->CheckTCPTimer->isActive(); }, 5000));
    EXPECT_EQ(echoes, before + 1);
  };
  for (int i = 0; i < 5; ++i) tick();  // before OK: only logged
  EXPECT_TRUE(MessageWindowVisible());
  EnableMessageNotModalOk();
  // Three failures are one short of the limit. If the five before OK had counted, the window would
  // have closed by now.
  for (int i = 0; i < 3; ++i) tick();
  EXPECT_TRUE(MessageWindowVisible());
  tick();  // the fourth in a row after OK
  EXPECT_FALSE(MessageWindowVisible());
  int noPing = 0;
  for (const std::string& l : log.Lines()) noPing += l.find("No ping") != std::string::npos;
  // Five rounds before OK, three after it and the closing one make nine log lines, so failures are
  // logged whether or not they count.
  EXPECT_EQ(noPing, 9);
}

// All five windows carry the same object name, so the title alone decides: the first four must
// close with the message window and "Other" must stay.
TEST_F(MsgNotModalTest, ClosingClosesTheTableWindows) {
  std::vector<std::unique_ptr<QWidget>> windows;
  for (const char* title : {"Laptime", "Sectime", "Start/St", "On/Off", "Other"}) {
    auto w = std::make_unique<QWidget>();
    w->setObjectName("FShowTable");
    w->setWindowTitle(title);
    w->show();
    windows.push_back(std::move(w));
  }
  ShowAppMessageNotModal(nullptr, "Downloading", true);
  CloseMessageNotModal();
  QApplication::processEvents();
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(windows[static_cast<std::size_t>(i)]->isVisible()) << i;
  EXPECT_TRUE(windows[4]->isVisible());
}


// ---------------------------------------------------------------- the prompt windows


class PromptFormsTest : public WidgetSuite {
 protected:
  // Once the prompt is up: clicks the button of that name, or closes the
  // window with its close box when the name is empty.
  static void Then(const QString& button) {
    // Must be called before the prompt is run, because the prompt blocks in its own event loop.
    // The zero timer fires inside that loop, when the prompt is the active modal widget.
    QTimer::singleShot(0, [button] {
      QWidget* w = QApplication::activeModalWidget();
      ASSERT_NE(w, nullptr);
      if (button.isEmpty())
        w->close();
      else
        w->findChild<QPushButton*>(button)->click();
    });
  }
};

TEST_F(PromptFormsTest, ButtonsAndTheCloseBox) {
  Then("");
  EXPECT_EQ(RunCopyDropPrompt(), cdaCancel);
  Then("TransferButton");
  EXPECT_EQ(RunCopyDropPrompt(), cdaTransferData);
  Then("CopyButton");
  EXPECT_EQ(RunCopyDropPrompt(), cdaCopy);
  Then("btnCancel");
  EXPECT_EQ(RunCopyDropPrompt(), cdaCancel);
  const TOverwritePrompt p{"fAskTempCompOverWrite", "Overwrite temperature compensation", "a", "b", "c", "d"};
  // The close box gives taNone while the Cancel button gives taCancel. The difference matters to
  // the callers: after taCancel the run is aborted, after taNone the answer is just no.
  const std::pair<const char*, TAnswer> rows[] = {{"", taNone},          {"YesButton", taYes}, {"YesAllButton", taYesAll},
                                                  {"NoButton", taNo},    {"NoAllButton", taNoall},
                                                  {"btnCancel", taCancel}};
  for (const auto& [button, answer] : rows) {
    Then(button);
    EXPECT_EQ(RunOverwritePrompt(p), answer) << button;
  }
  TCopyConfirmPrompt confirm{nullptr, "Other firmware?", false};
  Then("");
  EXPECT_FALSE(RunCopyConfirmPrompt(confirm));
  Then("Button1");
  EXPECT_TRUE(RunCopyConfirmPrompt(confirm));
  TCanPortPrompt port{"Which port?", {"CAN A", "CAN B"}, 1};
  Then("");
  EXPECT_FALSE(RunCanPortPrompt(port));
  // Closing the window must leave the preselected port as it was passed in.
  EXPECT_EQ(port.Selected, 1);
}


}  // namespace GridWindowsTestFile
