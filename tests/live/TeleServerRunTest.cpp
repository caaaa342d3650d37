/*
 * Runs the telemetry server from start to end as the program does: the ini entries name port and
 * setting file, and StartTeleServer returns when the server window is gone. Since that call
 * blocks, a test works on the window from a hook that is called during the run, and keeps what it
 * saw in local variables for the checks afterwards. Message boxes and questions are answered by a
 * ScriptedUi; Pending() at 0 means each expected one came, and an empty Unexpected() that no other
 * did. The last test checks the start of the viewer programs and the texts of the close question,
 * with no server.
 */
#include <QKeyEvent>
#include <QTcpSocket>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>
#include <fstream>

#include "frame/ParamHandler.h"
#include "frame/SettingsHelpers.h"
#include "comm/LiveValueDecoder.h"
#include "live/TeleServerRun.h"
#include "live/forms/TeleServerForm.h"
#include "platform/UiService.h"
#include "settings/FileHelpers.h"
#include <QLabel>

#include "tests/live/TeleServerFixture.h"
#include "tests/settings/LogCapture.h"

namespace TeleServerRunTestFile {

using platform::Answer;
using platform::ScopedUi;
using platform::ScriptedUi;

void WriteSettingFile(const std::string& path, TSetting s) {
  std::string text;
  WriteSettingText(s, text);
  // The temporary stream is closed at the end of the statement, so the file is complete when the
  // function returns.
  std::ofstream(path, std::ios::binary) << text;
}
// Sends the key with Ctrl+Alt straight to the widget. It needs no keyboard focus, and the handler
// has finished when the call returns.
void Press(QWidget& w, int key) {
  QKeyEvent e(QEvent::KeyPress, key, Qt::ControlModifier | Qt::AltModifier);
  QCoreApplication::sendEvent(&w, &e);
}

class TeleServerRun : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    LogTestHome();
    // The run reads its options through this global pointer, so it has to be set before
    // StartTeleServer.
    ParamHandler = new TParamHandler(home.File("Telvano.Ini"));
    ParamHandler->IniFile->WriteString("Telemetry", "COM", "7");
    // With 0 the system picks the ports; the tests ask the core for the real numbers.
    ParamHandler->IniFile->WriteString("Telemetry", "SettingPort", "0");
    ParamHandler->IniFile->WriteString("Telemetry", "DataPort", "0");
    SetPortMap({{7, pty.SlavePath()}});
  }
  void TearDown() override {
    // The hooks capture local variables of a test by reference and must not outlive it.
    SetTeleServerWindowHook({});
    delete ParamHandler;
    ParamHandler = nullptr;
    SetPortMap({});
  }
  // Call it before StartTeleServer; SetUp enters no setting file, and the tests of the early
  // failures rely on that.
  void UseSetting(const TSetting& s) {
    WriteSettingFile(home.File("Radio.LDD"), s);
    ParamHandler->IniFile->WriteString("Telemetry", "Setting", home.File("Radio.LDD"));
  }
  TempFolder home;
  Pty pty;
};

// Only port 7 is mapped, so 9 cannot be opened. No setting file is entered either, yet just the
// port message may appear: the run ends before it looks for the setting.
TEST_F(TeleServerRun, PortThatCannotBeOpened) {
  ParamHandler->IniFile->WriteString("Telemetry", "COM", "9");
  ScriptedUi ui;
  ScopedUi scope(ui);
  ui.ExpectMessage("Unable to open port \\\\.\\COM9");
  StartTeleServer();
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_TRUE(ui.Unexpected().empty());
  EXPECT_FALSE(TeleServerRunning);
}

// Here the port opens, so the run gets as far as the setting file. An empty entry and a path
// without a file have different messages, and the second one names the path.
TEST_F(TeleServerRun, MissingSettingFile) {
  struct Row {
    std::string key;
    std::string message;
  } rows[] = {{"", "No default setting for telemetry entered in options!"},
              {"/no/such/Radio.LDD", "Default setting for telemetry not found! /no/such/Radio.LDD"}};
  for (const Row& r : rows) {
    ParamHandler->IniFile->WriteString("Telemetry", "Setting", r.key);
    ScriptedUi ui;
    ScopedUi scope(ui);
    ui.ExpectMessage(r.message);
    StartTeleServer();
    EXPECT_EQ(ui.Pending(), 0u) << r.message;
    EXPECT_TRUE(ui.Unexpected().empty()) << r.message;
  }
}

// Both sides of the allowed range: no active channel at all, and 252, one more than the 251 that
// fit.
TEST_F(TeleServerRun, SettingWithoutChannelsOrWithTooManyClosesTheWindow) {
  struct Row {
    int channels;
    bool on;
    std::string message;
  } rows[] = {{3, false, "No channels to transmit! No channels of the device are turned on!"},
              {252, true, "Too many channels to transmit! At most 251 channels of the device may be turned on."}};
  for (const Row& r : rows) {
    TSetting s = ThreeChannelSetting();
    SetManyChannels(s, r.channels);
    // SetManyChannels has switched all channels on, so the first row needs them switched off
    // again.
    for (int i = 0; i < r.channels; ++i) s.ChannelSetting->GetObject(i)->SetSwitchedOn(r.on);
    UseSetting(s);
    ScriptedUi ui;
    ScopedUi scope(ui);
    ui.ExpectMessage(r.message);
    bool shown = false;
    // The hook only notes that the window came up and does not close it. That StartTeleServer
    // returns at all shows that the window closed by itself.
    SetTeleServerWindowHook([&](TFTeleServer&) { shown = true; });
    StartTeleServer();
    EXPECT_TRUE(shown);
    EXPECT_EQ(ui.Pending(), 0u) << r.message;
    EXPECT_TRUE(ui.Unexpected().empty()) << r.message;
  }
}

TEST_F(TeleServerRun, WindowRunHotKeysAndCloseQuestion) {
  LogCapture log;
  UseSetting(ThreeChannelSetting());
  ScriptedUi ui;
  ScopedUi scope(ui);
  // The question depends on the viewers: 4105001 comes while one is connected, 4105002 when none
  // is. The order matters, as the first close is refused and the second ends the run.
  ui.ExpectQuestion(Answer::No, "4105001").ExpectQuestion(Answer::Yes, "4105002");
  std::string dump;
  bool logWasActive = false;
  SetTeleServerWindowHook([&](TFTeleServer& w) {
    ASSERT_TRUE(PumpUntil([&] { return w.Core().SingleArray().size() == 7; }));
    ASSERT_NE(w.Core().DataPortInUse(), 0);
    {
      auto c = std::make_unique<QTcpSocket>();
      c->connectToHost("127.0.0.1", w.Core().DataPortInUse());
      // The first close needs a viewer the server has already accepted; a connection made only on
      // the client's side would bring the other question.
      ASSERT_TRUE(PumpUntil([&] { return w.Core().DataClientCount() == 1; }));
      // A package counts once the next one has arrived, so two are written and the count waited
      // for is 1.
      pty.Write(RadioPackage(1, RadioVector({1, 2, 3})) + RadioPackage(2, RadioVector({1, 2, 3})));
      ASSERT_TRUE(PumpUntil([&] { return w.Core().Radio().OKPackages == 1; }));
      w.close();  // answered No: stays open
      EXPECT_TRUE(w.isVisible());
      // Press is synchronous, so each effect can be read directly after its key.
      Press(w, Qt::Key_D);
      Press(w, Qt::Key_L);
      // Read during the run, because the log is closed again when the run ends.
      logWasActive = TeleServerLogActive;
      Press(w, Qt::Key_C);
      // No events may be handled between the key and this check, or the timer could count on.
      EXPECT_EQ(w.Core().TimerEventCounter(), 0);
      // The second package may still wait in the ring for its follower, so
      // the three bytes are known to be in when the write position moved.
      const int written = w.Core().Ring().WritePosition();
      // Puts bytes into the ring, so that the R key has something to throw away.
      pty.Write("xyz");
      // The position wraps at the end of the ring: from 65534 in a ring of 65536 bytes, three more
      // bytes lead to 1.
      ASSERT_TRUE(PumpUntil([&] {
        return w.Core().Ring().WritePosition() == (written + 3) % w.Core().Ring().SizeOfBuffer();
      }));
      Press(w, Qt::Key_R);
      EXPECT_EQ(w.Core().Ring().ByteAvailable(), 0);
      c->abort();
      // The server has to notice the closed connection before the window is closed, otherwise the
      // question for a connected viewer would come again.
      ASSERT_TRUE(PumpUntil([&] { return w.Core().DataClientCount() == 0; }));
    }
    // The one good package is still shown after the four hot keys.
    EXPECT_EQ(w.OKLabel()->text(), "1");
    w.close();
  });
  StartTeleServer();
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_TRUE(ui.Unexpected().empty());
  EXPECT_TRUE(logWasActive);
  EXPECT_FALSE(TeleServerLogActive);  // closed at the end of the run
  EXPECT_FALSE(TeleServerRunning);
  const std::string file = GetDataFolder() + "Protocol/Ringbuffer.txt";
  dump = ReadBytes(file);
  ASSERT_FALSE(dump.empty()) << file;
  // 65536 / 15 = 4369 lines of 15 bytes each.
  const auto first = dump.find("0    :  ");
  // Without the first line the next search would start from npos.
  ASSERT_NE(first, std::string::npos);
  const auto end = dump.find("\r\n", first);
  // A line has 8 characters up to the first byte and 3 for each of the 15 bytes, less the
  // separator after the last: 8 + 45 - 1 = 52.
  EXPECT_EQ(end - first, 8 + 15 * 3 - 1);
}

// The main window is hidden and disabled while the server runs; the
// server window itself stays usable (as the main window's child it was
// disabled with it, so "Stop Server" could not be clicked).
TEST_F(TeleServerRun, TheServerWindowStaysUsableWhileTheMainWindowIsDisabled) {
  UseSetting(ThreeChannelSetting());
  ScriptedUi ui;
  ScopedUi scope(ui);
  // No viewer connects in this test, so it is the question without one.
  ui.ExpectQuestion(Answer::Yes, "4105002");
  QWidget main;
  main.show();
  bool mainAway = false, serverUsable = false;
  SetTeleServerWindowHook([&](TFTeleServer& w) {
    // Noted inside the hook, because the main window is shown and enabled again by the time
    // StartTeleServer returns.
    mainAway = !main.isVisible() && !main.isEnabled();
    serverUsable = w.isEnabled() && w.Button(4)->isEnabled() && w.Button(4)->isVisible();
    // click() does nothing on a disabled button and the run would not end, so that case closes the
    // window directly.
    if (serverUsable)
      w.Button(4)->click();  // "Stop Server"
    else
      w.close();  // failed already; ends the run
  });
  StartTeleServer(&main);
  EXPECT_TRUE(mainAway);
  EXPECT_TRUE(serverUsable);
  EXPECT_TRUE(main.isVisible());
  EXPECT_TRUE(main.isEnabled());
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_TRUE(ui.Unexpected().empty());
}

// Points across a button's face, its edges included, in window coordinates.
std::vector<QPoint> FacePoints(const QWidget& button, const QWidget& window) {
  std::vector<QPoint> points;
  const QRect r = button.rect().adjusted(1, 1, -1, -1);
  // Gives 9 * 5 = 45 points. Since i = 8 adds the full width, the last column is the button's last
  // pixel: 80 px wide, r starts at 1 with width 78, so x runs from 1 to 79.
  for (int i = 0; i <= 8; ++i)
    for (int j = 0; j <= 4; ++j)
      points.push_back(button.mapTo(&window, QPoint(r.left() + r.width() * i / 8, r.top() + r.height() * j / 4)));
  return points;
}

// A click anywhere on a button's face reaches that button, at the narrowest
// and at a wide window and with the counters, rate and times running; the
// average cycle time shows whole; a viewer that takes its setting and data
// and then closes both connections leaves no error line in the memo.
TEST_F(TeleServerRun, NoLabelCoversAButtonAndAViewerLeavingIsNoError) {
  UseSetting(ThreeChannelSetting());
  ScriptedUi ui;
  ScopedUi scope(ui);
  ui.ExpectQuestion(Answer::Yes, "4105002");
  std::vector<std::string> covered, memo;
  std::string refreshText, refreshPlace;
  bool refreshWhole = false;
  SetTeleServerWindowHook([&](TFTeleServer& w) {
    // childAt gives the topmost visible child at a point, so anything other than the button itself
    // would take the click.
    const auto checkFaces = [&](const char* when) {
      for (int b = 0; b < 5; ++b)
        for (const QPoint& p : FacePoints(*w.Button(b), w))
          if (w.childAt(p) != w.Button(b)) {
            QWidget* at = w.childAt(p);
            covered.push_back(std::string(when) + ": \"" + w.Button(b)->text().toStdString() + "\" at " +
                              std::to_string(p.x()) + "," + std::to_string(p.y()) + " is under " +
                              (at ? at->metaObject()->className() + std::string(" ") + at->objectName().toStdString()
                                  : std::string("nothing")));
            // Leaves only the loop over the points: one entry per button and check is enough.
            break;
          }
    };
    checkFaces("at the start");
    ASSERT_TRUE(PumpUntil([&] { return w.Core().SingleArray().size() == 7; }));
    auto setting = std::make_unique<QTcpSocket>();
    setting->connectToHost("127.0.0.1", w.Core().SettingPortInUse());
    // Needs no event loop on the server's side, as the kernel completes the connection; the reply
    // below does, so that is pumped.
    ASSERT_TRUE(setting->waitForConnected(5000));
    setting->write("GetSetting 100\r\n");
    std::string reply;
    // The reply can arrive in pieces, so it is collected until its text contains the refresh time.
    ASSERT_TRUE(PumpUntil([&] {
      reply += setting->readAll().toStdString();
      return reply.find("Supported RefreshTime: 100") != std::string::npos;
    }));
    auto data = std::make_unique<QTcpSocket>();
    data->connectToHost("127.0.0.1", w.Core().DataPortInUse());
    ASSERT_TRUE(PumpUntil([&] { return w.Core().DataClientCount() == 1; }));
    pty.Write(RadioPackage(1, RadioVector({1, 2, 3})) + RadioPackage(2, RadioVector({1, 2, 3})));
    // Lets the timer run for more than 20 cycles, so that the cycle time on the label comes from a
    // running server.
    ASSERT_TRUE(PumpUntil([&] { return w.Core().Radio().OKPackages == 1 && w.Core().TimerEventCounter() > 20; }));
    // The cycle time as the window shows it while it runs, before any resize.
    QLabel* refresh = w.RefreshTimeLabel();
    refreshText = refresh->text().toStdString();
    const QRect inArea = refresh->geometry();
    // Whole means three things: the label is at least as wide as its text, lies inside its parent,
    // and lies inside the window. The last needs mapped coordinates, as geometry() is relative to
    // the parent.
    refreshWhole = refresh->isVisible() && inArea.width() >= refresh->fontMetrics().horizontalAdvance(refresh->text()) &&
                   refresh->parentWidget()->rect().contains(inArea) &&
                   w.rect().contains(QRect(refresh->mapTo(&w, QPoint(0, 0)), inArea.size()));
    refreshPlace = std::to_string(inArea.x()) + "," + std::to_string(inArea.y()) + " " +
                   std::to_string(inArea.width()) + " px wide, in an area " +
                   std::to_string(refresh->parentWidget()->width()) + " px wide";
    checkFaces("running");
    for (int width : {w.minimumWidth(), 1400}) {
      w.resize(width, w.height());
      // Lets the layout place the buttons for the new width before they are checked.
      QCoreApplication::processEvents();
      checkFaces(("running, " + std::to_string(w.width()) + " px wide").c_str());
    }
    // The viewer goes: it closes both connections as a program does when it ends.
    setting->disconnectFromHost();
    // Waiting for each connection in turn fixes the order in the memo: the lines about the data
    // connection come last.
    ASSERT_TRUE(PumpUntil([&] { return w.Core().SettingClientCount() == 0; }));
    data->disconnectFromHost();
    ASSERT_TRUE(PumpUntil([&] { return w.Core().DataClientCount() == 0; }));
    QCoreApplication::processEvents();
    const QStringList lines = w.Memo()->toPlainText().split('\n');
    for (const QString& line : lines) memo.push_back(line.toStdString());
    // Both viewer connections are gone by now, so the question is the one without a viewer.
    w.Button(4)->click();  // "Stop Server"
  });
  StartTeleServer();
  // Comparing with an empty list makes a failure print each covered place.
  EXPECT_EQ(covered, std::vector<std::string>{});
  EXPECT_TRUE(refreshWhole) << refreshText << " at " << refreshPlace;
  EXPECT_NE(refreshText.find(" ms"), std::string::npos) << refreshText;
  // Must stop the test here, since size() - 2 below would wrap around for a shorter memo.
  ASSERT_GE(memo.size(), 2u);
  for (const std::string& line : memo) EXPECT_EQ(line.find("Error"), std::string::npos) << line;
  // Each line begins with the time of day.
  EXPECT_NE(memo[memo.size() - 2].find(" Client-disconnect from data connection: 127.0.0.1"), std::string::npos)
      << memo[memo.size() - 2];
  EXPECT_NE(memo.back().find(" Datasocket found and released! Remaining connections: 0"), std::string::npos)
      << memo.back();
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_TRUE(ui.Unexpected().empty());
}

TEST(TeleServerViewers, StartsWithTheirArgumentsAndMissingOnesAreReported) {
  TempFolder dir;
  // The content does not matter, as the replaced runner starts nothing. Viewer 0 is found under a
  // name without extension, viewer 1 under one with the extension in capitals.
  std::ofstream(dir.File("kirrow")) << "x";
  std::ofstream(dir.File("Ostrel.EXE")) << "x";
  std::vector<std::pair<std::string, std::vector<std::string>>> runs;
  SetViewerRunner([&](const std::string& p, const std::vector<std::string>& a) { runs.emplace_back(p, a); });
  // Takes the runner back even when an ASSERT leaves the test early. It is declared after runs and
  // so destroyed before the list that the runner writes to.
  struct ViewerRunnerBack {
    ~ViewerRunnerBack() { SetViewerRunner({}); }
  } viewerRunnerBack;
  ScriptedUi ui;
  ScopedUi scope(ui);
  ui.ExpectMessage("File " + dir.Path() + "/Pemmit.exe not found!");
  EXPECT_TRUE(StartViewer(0, dir.Path()));
  EXPECT_TRUE(StartViewer(1, dir.Path()));
  EXPECT_FALSE(StartViewer(2, dir.Path()));
  // The entries are used by index below, so a wrong count has to end the test. It also shows that
  // the missing viewer never reached the runner.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].first, dir.File("kirrow"));
  EXPECT_EQ(runs[0].second, (std::vector<std::string>{"/IP127.0.0.1", "/CONNECT", "/DEFAULT"}));
  EXPECT_EQ(runs[1].first, dir.File("Ostrel.EXE"));
  EXPECT_EQ(runs[1].second, (std::vector<std::string>{"/CONNECT"}));
  EXPECT_EQ(ui.Pending(), 0u);
  // These are the numbers the scripted questions above wait for: true gives the text for a
  // connected viewer.
  EXPECT_NE(CloseQuestionText(true).find("4105001"), std::string::npos);
  EXPECT_NE(CloseQuestionText(false).find("4105002\r\r"), std::string::npos);
}

}  // namespace TeleServerRunTestFile
