// The board window on the simulated logger: a 120° meter dropped on the
// panel stands on the grid and its channel is requested; a cancelled insert
// makes nothing and restarts the board; the instrument follows the logger's
// values; removing it releases its channel; only instrument drags are taken.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <memory>
#include <set>
#include <thread>

#include "comm/BasicLogger.h"
#include "live/LoggerBoard.h"
#include "live/ValueCache.h"
#include "live/forms/InstrumentBoard.h"
#include "live/forms/Instruments.h"
#include "live/forms/ObInsMeter.h"
#include "live/forms/MediaAlarmPlayer.h"
#include "tests/settings/LogCapture.h"
#include <QMainWindow>
#include <QMenuBar>
#include <filesystem>
#include <functional>
#include "live/forms/InstPropEdit.h"
#include "settings/Channel.h"
#include "settings/ChannelValues.h"
#include "settings/Channels.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/live/LinkGuards.h"
#include "tests/live/StateGuards.h"
#include "tests/live/TestPictures.h"
#include "tests/comm/SettingFixtures.h"
#include "tests/support/TestSupport.h"
#include "frame/ParamHandler.h"
#include "platform/AtomicFile.h"
#include "platform/UiService.h"
#include "settings/SettingsServices.h"

#include <QKeyEvent>

#include <QAction>
#include <QMenu>
#include "frame/Translator.h"
#include "tests/live/LiveApp.h"

namespace InstrumentBoardTestFile {


using liveapp::EnsureApp;

// The predicate is tried before the events, so a state already reached returns at once without
// running a timer. Up to 400 rounds of 5 ms give at least two seconds, and processEvents lets
// timers of this thread fire between the tries. The last call of pred counts a change made by the
// final round.
template <class F>
bool WaitForBoard(F pred) {
  for (int i = 0; i < 400; ++i) {
    if (pred()) return true;
    QCoreApplication::processEvents();
    QThread::msleep(5);
  }
  return pred();
}

// The event is built by hand and passed to HandleDrop, so Qt's own drag handling takes no part and
// a wrong format can be tried as easily as the right one. QDropEvent holds just a pointer to the
// mime data; both live until the call returns.
void Drop(TBoardPanel* panel, const QByteArray& format, const QByteArray& data, QPoint at) {
  QMimeData mime;
  mime.setData(QString::fromLatin1(format), data);
  QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  panel->HandleDrop(&drop);
}

// Runs each test body against a simulated logger over the link kind given as parameter. The
// simulator gets the setting as text and the logger gets it as an object, so both sides agree on
// the channel layout from which the expected records are worked out.
class InstrumentBoardWindow : public ::testing::TestWithParam<dsfix::LinkKind> {
 protected:
  void SetUp() override {
    EnsureApp();
    // 24 channels of 16 bits take 48 bytes, which is three 16-byte records: 0x00, 0x10 and 0x20.
    // The tests pick channels from different records, so a released channel can be seen in the
    // requested set.
    TSetting s = setfix::LiveSetting(0x11, 2, 0, std::vector<int>(24, 16));
    sim_.AddLogger(setfix::Text(s));
    ds_ = dsfix::Connect(sim_, GetParam());
    logger_ = std::make_unique<TBasicLogger>(ds_.get(), 0x11, true);
    // A failed assertion here ends SetUp, and googletest then skips the test body, so no test runs
    // on a logger that is not connected.
    ASSERT_EQ(logger_->Connected(), TConnected::Via_Comm);
    logger_->Setting = s;
    // Set after the whole setting was assigned; the other way round the assignment could replace
    // the pointer again.
    logger_->Setting.PointerToLogger = logger_.get();
    logger_->Setting.ChannelSetting->UpdateRaPositions();
  }
  // Channel numbers count from 1 and the list from 0, so Ch(20) is object 19. The number is not
  // checked here; with this setting it must lie in 1 to 24.
  T_Channel* Ch(int nr) { return logger_->Setting.ChannelSetting->GetObject(nr - 1); }
  // A set drops order and repeats: a record listed twice looks like one listed once. How often a
  // channel is shown must therefore be checked with ShownCount.
  std::set<std::uint8_t> Sent() {
    const auto l = sim_.Logger(0).TransmitList();
    return {l.begin(), l.end()};
  }
  // Installs a script that runs when the board next opens an instrument dialog, and it stays in
  // place for later dialogs until it is replaced. The name is captured by value because the script
  // outlives this call. The cast to a reference throws if a dialog of another class is opened.
  static void ChooseChannel(const std::string& name) {
    RunInstrumentDialog = [name](QDialog& dlg) {
      auto& d = dynamic_cast<TfObIns_Meter&>(dlg);
      const int i = d.ChannelBox->findText(QString::fromStdString(name));
      EXPECT_GE(i, 0) << name;
      d.ChannelBox->setCurrentIndex(i);
      // QComboBox emits activated for a choice by the user but not for setCurrentIndex, so the
      // signal is sent by hand to let the dialog react to the channel.
      emit d.ChannelBox->activated(i);
      d.OkButton->click();
      return d.result();
    };
  }

  // Members are destroyed in reverse order: logger_ goes first, then ds_, whose raw pointer it was
  // given, then sim_, to which ds_ was connected. Moving them would leave one of them with a
  // dangling partner during the teardown.
  testsupport::TempHome home_;
  stateguard::Kept<std::function<int(QDialog&)>> dialogRunner_{RunInstrumentDialog};
  stateguard::LinkDefaults defaults_;
  loggersim::LoggerSim sim_;
  std::unique_ptr<TLDataSourceComm> ds_;
  std::unique_ptr<TBasicLogger> logger_;
};

// Takes one board through its whole life, and the steps build on each other: the refused inserts
// come first, while an empty board and an unset Changed can still prove that nothing was made.
TEST_P(InstrumentBoardWindow, DroppedMeterStandsOnTheGridAndFollowsTheLogger) {
  const std::string name = Ch(20)->Data.Name.Name.str();
  TfInstrumentBoard board(logger_.get());
  board.resize(800, 600);
  board.show();
  // A cancelled insert makes nothing and leaves the board running.
  RunInstrumentDialog = [](QDialog&) { return int(QDialog::Rejected); };
  Drop(board.Panel(), kInstrumentMimeType, "1", QPoint(70, 40));
  EXPECT_TRUE(board.Instruments().empty());
  EXPECT_TRUE(board.Link().Running());
  EXPECT_FALSE(board.Changed());
  // Another drag is refused.
  ChooseChannel(name);
  Drop(board.Panel(), "text/plain", "1", QPoint(70, 40));
  EXPECT_TRUE(board.Instruments().empty());
  // The meter of 255 × 159 dropped at (70, 40) stands at 64, 48 with 256 × 160.
  Drop(board.Panel(), kInstrumentMimeType, "1", QPoint(70, 40));
  // Positions and sizes fit rounding to the nearest multiple of 16, halves upwards: 70 / 16 = 4.4
  // gives 64, 40 / 16 = 2.5 gives 48, 255 gives 256 and 159 gives 160. The assertion on the size
  // also guards the index 0 used next.
  ASSERT_EQ(board.Instruments().size(), 1u);
  TAbGraphicControl* meter = board.Instruments()[0].Instrument;
  EXPECT_EQ(meter->geometry(), QRect(64, 48, 256, 160));
  EXPECT_EQ(meter->parentWidget(), board.Panel());
  EXPECT_TRUE(board.Changed());
  EXPECT_TRUE(board.Link().Running());
  EXPECT_EQ(Sent(), std::set<std::uint8_t>{0x20});  // channel 20 lies in record 0x20
  // Live values reach the meter through the refresh.
  sim_.Logger(0).SetSignal([](int, std::uint64_t) { return 500u; });
  auto* a = dynamic_cast<TAbAnalogGControl*>(meter);
  ASSERT_TRUE(a);
  bool followed = false;
  // Refresh is called by hand, since the values need time to arrive: up to 1000 tries with 5 ms
  // pauses, about five seconds. The raw 500 must have arrived and the meter must show the
  // converted value, as a float like its own. The check against 0 keeps an untouched meter from
  // matching.
  for (int i = 0; i < 1000 && !followed; ++i) {
    board.Refresh();
    followed = Ch(20)->Value() == 500u && a->Value() == static_cast<float>(GetChannelValue(Ch(20))) && a->Value() != 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(followed);
  // Removing it releases the channel.
  board.RemoveInstrument(meter);
  EXPECT_TRUE(board.Instruments().empty());
  EXPECT_EQ(board.Link().ShownCount(20), 0);
  // Changed: the close question; without a file, Yes has nowhere to save and
  // keeps the board open; No closes.
  platform::ScriptedUi ui;
  // The answers are used in the order queued. The first close takes the Yes and the cancelled save
  // prompt, which leaves one pending; the second close takes the No. The count in between shows
  // that the cancelled save did not lead to a second question.
  platform::ScopedUi scopedUi(ui);
  ui.ExpectQuestion(platform::Answer::Yes)
      .ExpectPrompt(platform::PromptKind::SaveFile, std::nullopt)  // the save prompt cancelled
      .ExpectQuestion(platform::Answer::No);
  board.close();
  EXPECT_EQ(ui.Pending(), 1u);
  EXPECT_FALSE(board.Closed());
  board.close();
  EXPECT_TRUE(board.Closed());
  EXPECT_FALSE(sim_.Logger(0).Streaming());
}

// Stands in for the program's services and records what the board asks of them. Each message is
// kept as three 64-bit numbers, so it can be compared with a plain list. A depth of 0 at the end
// means as many pops as pushes.
struct RecordingServices : TSettingsServices {
  void PostMainWindowMessage(std::uint32_t m, std::int64_t w, std::int64_t l) override {
    posted.push_back({static_cast<std::int64_t>(m), w, l});
  }
  void PushSearchSuspend() override { ++depth; }
  void PopSearchSuspend() override { --depth; }
  std::vector<std::vector<std::int64_t>> posted;
  int depth = 0;
};

// sendEvent delivers the key straight to w, whatever has the focus, and returns when it has been
// handled. The effects can therefore be checked on the next line. No release event follows.
void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent e(QEvent::KeyPress, key, mods);
  QApplication::sendEvent(w, &e);
}

// Uses keys and files on a running board and then checks what is left once it is destroyed. The
// services and the scripted user interface are declared outside the inner block, so they outlive
// the board and still receive what its destruction sends.
TEST_P(InstrumentBoardWindow, FilesCloseQuestionKeysAndDownload) {
  RecordingServices services;
  stateguard::ScopedServices scopedServices(services);
  stateguard::ScopedProgramSettings settings(home_.Path("Telvano.Ini"));
  platform::ScriptedUi ui;
  platform::ScopedUi scopedUi(ui);
  {
    TfInstrumentBoard board(logger_.get());
    board.show();
    ChooseChannel(Ch(20)->Data.Name.Name.str());
    // Enters below the drop event: the instrument type is passed as a number instead of as mime
    // data, so 1 gives the same meter as the text "1" in a drop.
    board.Panel()->OnDrop(1, QPoint(70, 40));
    ASSERT_EQ(board.Instruments().size(), 1u);
    // A missing file: the message, the instrument stays, stopped, not changed.
    ui.ExpectMessage("File " + home_.Path("None.BRD") + " not found!");
    board.LoadFile(home_.Path("None.BRD"));
    EXPECT_EQ(board.Instruments().size(), 1u);
    EXPECT_FALSE(board.Link().Running());
    EXPECT_FALSE(board.Changed());
    // Saved and loaded back: one instrument, started 250 ms later.
    const std::string file = home_.Path("B.BRD");
    // Loading replaces the instruments instead of adding to them: the meter from before the load
    // shows channel 20 too, yet the count afterwards is 1 and not 2. The start comes later from
    // the event loop, so Running is still false here and WaitForBoard has to run the events.
    ASSERT_TRUE(board.SaveFile(file));
    board.LoadFile(file);
    ASSERT_EQ(board.Instruments().size(), 1u);
    EXPECT_EQ(board.Link().ShownCount(20), 1);
    EXPECT_FALSE(board.Link().Running());
    ASSERT_TRUE(WaitForBoard([&] { return board.Link().Running(); }));
    EXPECT_EQ(Sent(), std::set<std::uint8_t>{0x20});
    // A changed board asks; Cancel keeps it open and stopped.
    ChooseChannel(Ch(3)->Data.Name.Name.str());
    board.Panel()->OnDrop(2, QPoint(400, 40));
    ASSERT_TRUE(board.Changed());
    // The answer must be queued before the key is sent, because the question is asked inside Key.
    // F9 means closing and then downloading; Cancel has to drop both, so the download flag must
    // not stay set for a later close.
    ui.ExpectQuestion(platform::Answer::Cancel, "Text 1300003");
    Key(&board, Qt::Key_F9);
    EXPECT_FALSE(board.Closed());
    EXPECT_FALSE(board.Link().Running());
    EXPECT_FALSE(board.DownloadAfterDestroy());
    // Empty Logger asks first (F3); No does nothing.
    ui.ExpectQuestion(platform::Answer::No, "Text 1000801");
    // The count is taken before the key and compared afterwards, so commands sent earlier do not
    // matter.
    const int aa = sim_.Logger(0).CommandCount("AA");
    Key(&board, Qt::Key_F3);
    EXPECT_EQ(sim_.Logger(0).CommandCount("AA"), aa);
    // Ctrl+Alt+F switches the filter and says so.
    ui.ExpectMessage("Text 4006012");
    Key(&board, Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(GetFilterActive());
    // F9 with No: closed without saving, then 1046/8100 once the board is gone.
    ui.ExpectQuestion(platform::Answer::No, "Text 1300003");
    Key(&board, Qt::Key_F9);
    EXPECT_TRUE(board.Closed());
    EXPECT_TRUE(services.posted.empty());
    EXPECT_EQ(GetLastDash(), file);
  }
  ASSERT_EQ(services.posted.size(), 1u);
  EXPECT_EQ(services.posted[0], (std::vector<std::int64_t>{1046, 8100, 0}));
  EXPECT_EQ(services.depth, 0);
  // Both checks are needed: nothing pending means that the scripted answers were used up, and
  // nothing unexpected means that no further question or message appeared.
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_TRUE(ui.Unexpected().empty());
}

// Keeps the menu order and the ampersands that mark the access keys, so a comparison also covers
// these. Separators are left out.
const std::vector<std::string> PopupCaptions(QMenu* m) {
  std::vector<std::string> out;
  for (QAction* a : m->actions())
    if (!a->isSeparator()) out.push_back(a->text().toStdString());
  return out;
}

// The caption must match in full, ampersand included, as in "&Remove". Without a match the test is
// marked failed and null is returned; the callers trigger the result directly, so the caption must
// be one the menu holds.
QAction* PopupItem(QMenu* m, const char* caption) {
  for (QAction* a : m->actions())
    if (a->text() == caption) return a;
  ADD_FAILURE() << caption;
  return nullptr;
}

// Builds a parameter entry as the property dialog would leave it, with a scale of 0 to 100. It
// holds the channel as a pointer into the logger's setting, so the entry is valid just as long as
// that setting.
TInstrumentenParameterOneChannel EntryOf(T_Channel* c) {
  TInstrumentenParameterOneChannel e;
  e.Channel = c;
  e.Name2 = c->Data.Name.Name.str();
  e.ValueFrom = 0;
  e.ValueTo = 100;
  return e;
}

// Channel n (16 bits each) stands at byte 2 (n - 1) of the raw record, so
// its 16-byte record starts at (2 (n - 1) / 16) * 16: 3 and 5 -> 0x00,
// 10 -> 0x10, 20 -> 0x20.
TEST_P(InstrumentBoardWindow, PopupMenuEditAndRemoveKeepTheTransmitListInStep) {
  TfInstrumentBoard board(logger_.get());
  board.resize(1000, 700);
  board.show();
  ChooseChannel(Ch(20)->Data.Name.Name.str());
  board.Panel()->OnDrop(1, QPoint(0, 0));
  ASSERT_EQ(board.Instruments().size(), 1u);
  TAbGraphicControl* meter = board.Instruments()[0].Instrument;
  EXPECT_EQ(PopupCaptions(board.InstPopupMenu()),
            (std::vector<std::string>{"&Remove", "Reset &Min-Max", "Reset &all Min-Max", "&Properties", "&Exit"}));
  // "&Properties" cancelled: the meter keeps its channel and the board runs on.
  ASSERT_TRUE(board.SaveFile(home_.Path("E.BRD")));
  // The press with false stands for a right click. It picks the instrument on which the popup
  // commands work, so it has to come before each trigger; the end of this test shows what happens
  // without it.
  board.InstrumentMousePress(meter, 50, 50, false);
  RunInstrumentDialog = [](QDialog& d) {
    EXPECT_EQ(d.windowTitle().toStdString().find("120") != std::string::npos, true) << d.windowTitle().toStdString();
    return int(QDialog::Rejected);
  };
  PopupItem(board.InstPopupMenu(), "&Properties")->trigger();
  EXPECT_EQ(board.Link().ShownCount(20), 1);
  EXPECT_TRUE(board.Link().Running());
  EXPECT_EQ(Sent(), std::set<std::uint8_t>{0x20});
  EXPECT_TRUE(board.Changed());  // releasing the channel for the dialog marks it changed
  // A double click edits too: now channel 10.
  ChooseChannel(Ch(10)->Data.Name.Name.str());
  // Sent to the meter itself, so this covers the way from the widget's event to the board, which
  // the direct InstrumentMousePress calls skip.
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(50, 50), meter->mapToGlobal(QPointF(50, 50)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(meter, &dbl);
  EXPECT_EQ(board.Link().ShownCount(20), 0);
  EXPECT_EQ(board.Link().ShownCount(10), 1);
  EXPECT_EQ(RecordOf(meter)->Params.ParamArray[0].Channel, Ch(10));
  EXPECT_TRUE(board.Link().Running());
  // Channel 10 starts at byte 18 and so lies in record 0x10. Record 0x20 must be gone, since no
  // instrument shows a channel from it any more.
  EXPECT_EQ(Sent(), std::set<std::uint8_t>{0x10});
  // A multi-bar on channels 3 and 10: 10 is now shown twice.
  std::vector<TInstrumentenParameterOneChannel> entries{EntryOf(Ch(3)), EntryOf(Ch(10))};
  // The script writes the entries into the dialog's model and returns Accepted without pressing a
  // button. It captures the list by reference, so assigning new entries below changes what the
  // same script does at the next edit; the list must live until the script is replaced.
  RunInstrumentDialog = [&entries](QDialog& dlg) {
    auto& d = dynamic_cast<TfInstPropEdit&>(dlg);
    d.Model().Parameter.ParamArray = entries;
    return int(QDialog::Accepted);
  };
  board.Panel()->OnDrop(15, QPoint(0, 400));
  ASSERT_EQ(board.Instruments().size(), 2u);
  TAbGraphicControl* bars = board.Instruments()[1].Instrument;
  EXPECT_EQ(board.Link().ShownCount(3), 1);
  EXPECT_EQ(board.Link().ShownCount(10), 2);
  EXPECT_EQ(Sent(), (std::set<std::uint8_t>{0x00, 0x10}));
  // Editing it to channel 5 alone announces the edited entries again.
  entries = {EntryOf(Ch(5))};
  board.InstrumentMousePress(bars, 20, 20, false);
  PopupItem(board.InstPopupMenu(), "&Properties")->trigger();
  EXPECT_EQ(board.Link().ShownCount(3), 0);
  EXPECT_EQ(board.Link().ShownCount(5), 1);
  EXPECT_EQ(board.Link().ShownCount(10), 1);
  EXPECT_EQ(dynamic_cast<TDDMultiHBar*>(bars)->Bars().size(), 1u);
  EXPECT_EQ(Sent(), (std::set<std::uint8_t>{0x00, 0x10}));
  // Removing the meter keeps 5 (the bars); removing the bars releases it.
  board.InstrumentMousePress(meter, 50, 50, false);
  PopupItem(board.InstPopupMenu(), "&Remove")->trigger();
  EXPECT_EQ(board.Link().ShownCount(10), 0);
  EXPECT_EQ(Sent(), std::set<std::uint8_t>{0x00});
  board.InstrumentMousePress(bars, 20, 20, false);
  PopupItem(board.InstPopupMenu(), "&Remove")->trigger();
  EXPECT_EQ(board.Link().ShownCount(5), 0);
  EXPECT_TRUE(board.Instruments().empty());
  // A stale right click: nothing is asked, the board is started again.
  int asked = 0;
  // The last right click was on the bars, which have been removed. The counter proves that
  // Properties opens no dialog, and Running shows that neither command leaves the board stopped.
  RunInstrumentDialog = [&asked](QDialog&) {
    ++asked;
    return int(QDialog::Rejected);
  };
  PopupItem(board.InstPopupMenu(), "&Properties")->trigger();
  PopupItem(board.InstPopupMenu(), "&Remove")->trigger();
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(board.Link().Running());
  platform::ScriptedUi ui;
  platform::ScopedUi scoped(ui);
  ui.ExpectQuestion(platform::Answer::No);
  PopupItem(board.InstPopupMenu(), "&Exit")->trigger();
  EXPECT_TRUE(board.Closed());
}

// A board file with one 120° meter on channel nr of the logger.
std::string MeterBoard(TBasicLogger& logger, int nr) {
  // Position holds left, width, top and height in this order, so this is 256 × 160 at the top left
  // corner. The channel is written as its name and its number counted from 1, while the lookup
  // needs the index nr - 1.
  return "[0]\r\nInstrumentType=1\r\nPosition=0,256,0,160\r\nChannel1=" +
         logger.Setting.ChannelSetting->GetObject(nr - 1)->Data.Name.Name.str() + "," + std::to_string(nr) +
         "\r\n\r\n";
}

// OpenInstrumentBoard makes its own window and is expected to return once that is closed, so the
// checks have to run inside its event loop. The timer does this: it must be started before the
// call, and it closes the board when everything has been seen.
TEST_P(InstrumentBoardWindow, OpenInstrumentBoardLoadsItsFileOnceTheWindowIsOpen) {
  LogCapture log;
  const std::string file = home_.Path("Dash.BRD");
  platform::WriteFileAtomic(file, MeterBoard(*logger_, 20));
  bool seen = false;
  std::string caption;
  std::set<std::uint8_t> sent;
  int tries = 0;
  QTimer poll;  // goes with the test, so it cannot fire into a later one
  poll.setInterval(5);
  // The lambda captures locals by reference. The timer is declared after them and so is destroyed
  // first, which keeps a late tick from touching variables that are gone.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    // 1000 ticks of 5 ms are about five seconds. Without this limit a board that never gets ready
    // would keep the call below from returning.
    const bool giveUp = ++tries > 1000;  // the test fails, the board is closed all the same
    if (giveUp) poll.stop();
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* b = dynamic_cast<TfInstrumentBoard*>(w);
      if (!b || !b->isVisible()) continue;
      if (giveUp) {
        b->close();
        return;
      }
      // Loaded, running and requested are reached at different times, so all three are awaited
      // together. The timer is stopped and the results are copied before close, as closing ends
      // the streaming. The return matters too: the widget list holds plain pointers that closing
      // may make invalid.
      if (b->Instruments().size() == 1 && b->Link().Running() && Sent() == std::set<std::uint8_t>{0x20}) {
        poll.stop();
        seen = true;
        caption = b->windowTitle().toStdString();
        sent = Sent();
        b->close();
        return;
      }
    }
  });
  poll.start();
  OpenInstrumentBoard(logger_.get(), file);
  EXPECT_TRUE(seen);
  EXPECT_EQ(caption, "Zorq Software Dashboard  -  Dash");
  EXPECT_EQ(sent, std::set<std::uint8_t>{0x20});
  EXPECT_EQ(dsfix::LinesWith(log, "Starting SoftDash with a refresh time of 25 ms!").size(), 1u);
  EXPECT_FALSE(sim_.Logger(0).Streaming());
}

// Each of the four TEST_P bodies runs once per link kind, so eight tests in all; LinkName gives
// the part of their names that tells the links apart.
INSTANTIATE_TEST_SUITE_P(Links, InstrumentBoardWindow, ::testing::Values(dsfix::LinkKind::Tcp, dsfix::LinkKind::Pty),
                         dsfix::LinkName);



// Calls the mouse handlers directly on a board without a data source. The coordinates are relative
// to the instrument at its present place, so they shift whenever a drag has moved it; the numbers
// below depend on this.
TEST(InstrumentBoardMouse, MoveResizeCursorsAndAPlainClick) {
  EnsureApp();
  testsupport::TempHome home;
  TBasicLogger logger(nullptr, 0x11, false);
  logger.Setting = setfix::LiveSetting(0x11, 2, 0, std::vector<int>(8, 16));
  logger.Setting.ChannelSetting->UpdateRaPositions();
  const std::string name = logger.Setting.ChannelSetting->GetObject(2)->Data.Name.Name.str();
  stateguard::Kept<std::function<int(QDialog&)>> dialogRunner(RunInstrumentDialog, [name](QDialog& dlg) {
    auto& d = dynamic_cast<TfObIns_Meter&>(dlg);
    d.ChannelBox->setCurrentIndex(d.ChannelBox->findText(QString::fromStdString(name)));
    emit d.ChannelBox->activated(d.ChannelBox->currentIndex());
    d.OkButton->click();
    return d.result();
  });
  {
    TfInstrumentBoard board(&logger);
    board.resize(1000, 600);
    board.Panel()->OnDrop(1, QPoint(0, 0));
    board.Panel()->OnDrop(1, QPoint(400, 0));
    ASSERT_EQ(board.Instruments().size(), 2u);
    TAbGraphicControl* a = board.Instruments()[0].Instrument;
    TAbGraphicControl* b = board.Instruments()[1].Instrument;
    ASSERT_EQ(a->geometry(), QRect(0, 0, 256, 160));
    ASSERT_EQ(b->geometry(), QRect(400, 0, 256, 160));
    // A plain click marks a saved board changed.
    ASSERT_TRUE(board.SaveFile(home.Path("M.BRD")));
    board.InstrumentMouseMove(a, 100, 80, false);
    EXPECT_EQ(a->cursor().shape(), Qt::PointingHandCursor);
    board.InstrumentMousePress(a, 100, 80, true);
    EXPECT_EQ(board.CursorKind(), TBoardCursor::Drag);
    board.InstrumentMouseRelease(a, 100, 80);
    EXPECT_TRUE(board.Changed());
    EXPECT_EQ(a->pos(), QPoint(0, 0));
    // Moved towards the other: 144 is free, 160 would reach its inner part.
    board.InstrumentMousePress(a, 100, 80, true);
    // 244 - 100 moves the meter by 144, and its right edge 144 + 256 = 400 just touches the other
    // one, which is allowed.
    board.InstrumentMouseMove(a, 244, 80, true);
    EXPECT_EQ(a->pos(), QPoint(144, 0));
    // The meter now stands at 144, so the same grip point is again at 100, and 116 asks for 160.
    // Its right edge would be at 416, 16 inside the neighbour, so the meter stays where it is.
    board.InstrumentMouseMove(a, 116, 80, true);  // 16 further
    EXPECT_EQ(a->pos(), QPoint(144, 0));
    board.InstrumentMouseRelease(a, 100, 80);
    // The right band gives the west-east cursor; growing into the other is
    // refused, shrinking works.
    board.InstrumentMouseMove(a, 250, 80, false);
    EXPECT_EQ(board.CursorKind(), TBoardCursor::SizeWE);
    EXPECT_EQ(a->cursor().shape(), Qt::SizeHorCursor);
    board.InstrumentMousePress(a, 250, 80, true);
    // Growing by 32 would put the right edge at 144 + 288 = 432, beyond 400 where the other
    // begins, so the width stays 256. The next move is measured from the press at 250 again: 218
    // is 32 less and gives 224.
    board.InstrumentMouseMove(a, 282, 80, true);
    EXPECT_EQ(a->geometry(), QRect(144, 0, 256, 160));
    board.InstrumentMouseMove(a, 218, 80, true);
    EXPECT_EQ(a->geometry().width(), 224);
    board.InstrumentMouseRelease(a, 218, 80);
    // The top-left corner band: north-west/south-east.
    board.InstrumentMouseMove(b, 5, 5, false);
    EXPECT_EQ(b->cursor().shape(), Qt::SizeFDiagCursor);
    // A right click remembers the instrument; removing it clears that.
    board.InstrumentMousePress(b, 50, 50, false);
    EXPECT_EQ(board.RightClicked(), b);
    // The remembered pointer has to be cleared with the removal, or the popup commands would work
    // on an instrument that is gone.
    board.RemoveInstrument(b);
    EXPECT_EQ(board.RightClicked(), nullptr);
    platform::ScriptedUi ui;
    platform::ScopedUi scoped(ui);
    ui.ExpectQuestion(platform::Answer::No);
    board.close();
  }
}




// Follows the hot key entries through three boards, as each builds its menu when it is made: two
// templates with keys, then one whose file is missing, then none. An entry gets a menu item when
// it has a key other than 0.
TEST(InstrumentBoardTemplates, MenuWithHotKeysLoadsTheTemplateOrSaysItIsMissing) {
  EnsureApp();
  testsupport::TempHome home;
  stateguard::ScopedProgramSettings settings(home.Path("Telvano.Ini"));
  stateguard::ScopedTranslator translator;
  std::string data = Translator->UserDataPath();
  // The paths below are joined as plain text, so the folder needs exactly one slash at its end.
  if (!data.empty() && data.back() != '/') data += '/';
  std::filesystem::create_directories(data + "SoftDash");
  platform::WriteFileAtomic(data + "SoftDash/Race.BRD",
                            "[0]\r\nInstrumentType=16\r\nPosition=0,100,0,50\r\n\r\n");
  platform::WriteFileAtomic(data + "SoftDash/Track.BRD", "[WINDOW]\r\n");
  ParamHandler->IniFile->WriteInteger("SoftDashKeys", "Race", 0x4052);  // Ctrl+R
  ParamHandler->IniFile->WriteInteger("SoftDashKeys", "Track", 0x74);   // F5
  // No file Plain.BRD is written. The entry must not get a menu item because its key is 0, and the
  // missing file must not cost it its line either.
  ParamHandler->IniFile->WriteInteger("SoftDashKeys", "Plain", 0);
  TBasicLogger logger(nullptr, 0x11, false);
  logger.Setting = setfix::LiveSetting(0x11, 2, 0, std::vector<int>(4, 16));
  {
    platform::ScriptedUi ui;
    platform::ScopedUi scoped(ui);
    TfInstrumentBoard board(&logger);
    ASSERT_TRUE(board.TemplateMenu());
    const auto actions = board.TemplateMenu()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), "Race");
    EXPECT_EQ(actions[0]->objectName(), "MItem0");
    EXPECT_EQ(actions[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    EXPECT_EQ(actions[1]->shortcut(), QKeySequence(Qt::Key_F5));
    actions[0]->trigger();
    ASSERT_EQ(board.Instruments().size(), 1u);
    EXPECT_EQ(board.Instruments()[0].InstrumentType, 16);
    // The file vanished after the menu was built.
    std::filesystem::remove(data + "SoftDash/Track.BRD");
    ui.ExpectMessage("File " + data + "SoftDash/Track.BRD not found!");
    actions[1]->trigger();
    EXPECT_EQ(board.Instruments().size(), 1u);
    EXPECT_EQ(ui.Pending(), 0u);
    board.ClearBoard();
    board.close();
  }
  {
    // The next board: the missing template lost its line; one with 0 stays.
    TfInstrumentBoard board(&logger);
    ASSERT_TRUE(board.TemplateMenu());
    EXPECT_EQ(board.TemplateMenu()->actions().size(), 1);
    // The default "gone" tells a deleted key from one that is present: Track was removed when this
    // board was made, while Plain still reads "0".
    EXPECT_EQ(ParamHandler->IniFile->ReadString("SoftDashKeys", "Track", "gone"), "gone");
    EXPECT_EQ(ParamHandler->IniFile->ReadString("SoftDashKeys", "Plain", "gone"), "0");
    board.close();
  }
  // Race.BRD still exists, so the missing menu below shows that a template file without a hot key
  // entry does not count.
  ParamHandler->IniFile->DeleteKey("SoftDashKeys", "Race");
  {
    TfInstrumentBoard board(&logger);
    EXPECT_FALSE(board.TemplateMenu());  // no template with a hot key
  }
}



// Every type on one board with live values, as a picture for review.
TEST(InstrumentBoardPicture, EveryTypeOnLiveValues) {
  EnsureApp();
  testsupport::TempHome home;
  TBasicLogger logger(nullptr, 0x11, false);
  logger.Setting = setfix::LiveSetting(0x11, 2, 0, std::vector<int>(8, 16));
  logger.Setting.ChannelSetting->UpdateRaPositions();
  std::string text;
  for (int type = 1; type <= 19; ++type) {
    // Five columns with a gap of 16 pixels between instruments of 256 × 160. Type 7 has index 6,
    // which gives column 1 and row 1, so it stands at 272, 176. The 19 types fill four rows and
    // end at 1344 × 688, inside the board's size.
    const int left = ((type - 1) % 5) * 272, top = ((type - 1) / 5) * 176;
    text += "[" + std::to_string(type - 1) + "]\r\nInstrumentType=" + std::to_string(type) + "\r\nPosition=" +
            std::to_string(left) + ",256," + std::to_string(top) + ",160\r\n";
    const int entries = type == 12 || type == 13 ? 2 : type == 15 || type == 17 || type == 19 ? 3 : type == 16 ? 0 : 1;
    for (int e = 0; e < entries; ++e) {
      // Goes round the eight channels: type 15 takes 8, 1 and 2. No instrument has more than three
      // entries, so none shows a channel twice.
      const int nr = (type + e) % 8 + 1;
      text += "Channel" + std::to_string(e + 1) + "=" +
              logger.Setting.ChannelSetting->GetObject(nr - 1)->Data.Name.Name.str() + "," + std::to_string(nr) + "\r\n";
    }
    text += "\r\n";
  }
  const std::string file = home.Path("All.BRD");
  platform::WriteFileAtomic(file, text);
  TfInstrumentBoard board(&logger);
  board.resize(1400, 1000);
  board.LoadFile(file);
  ASSERT_EQ(board.Instruments().size(), 19u);
  // The cache counts from 0: channel 1 gets 12.5 and channel 8 gets 100, so the instruments show
  // different values. They are written directly, as this logger has no data source.
  for (int i = 0; i < 8; ++i) board.Link().Values().Write(i, 12.5f * static_cast<float>(i + 1));
  // The first refresh after a load resets the min-max trackers; the second runs the normal way, so
  // the picture shows a board in use.
  board.Refresh();
  board.Refresh();
  board.show();
  // save returns false when the file cannot be written, and that alone fails here. The picture
  // itself is not compared with anything.
  EXPECT_TRUE(board.grab().save(TestPicturesFolder("instrument-board") + "/board_all_types.png"));
  platform::ScriptedUi ui;
  platform::ScopedUi scoped(ui);
  board.close();
  EXPECT_TRUE(board.Closed());
}



// Kept apart from the player, because the factory hands the player over as a unique_ptr; the list
// stays readable whatever happens to the player.
struct Played {
  std::vector<std::string> files;
};

// Notes the file of each Play and makes no sound. It holds a reference, so the list must outlive
// every player made for it.
class RecordingPlayer : public TAlarmPlayer {
 public:
  explicit RecordingPlayer(Played& p) : p_(p) {}
  void Play(const std::string& f) override { p_.files.push_back(f); }
  void Stop() override {}

 private:
  Played& p_;
};

QAction* MenuItem(QMainWindow& w, const char* menu, const char* item) {
  for (QAction* top : w.menuBar()->actions())
    if (top->text() == menu && top->menu())
      for (QAction* a : top->menu()->actions())
        if (a->text() == item) return a;
  ADD_FAILURE() << menu << " " << item;
  return nullptr;
}

// Shows in turn how sounds and min-max trackers behave after a load, and then how the file
// commands use prompts. The player factory is replaced before the board is made, so alarms end up
// in the played list.
TEST(InstrumentBoardSounds, SilentForHalfASecondAfterALoadFirstRefreshResetsTrackersFilePrompts) {
  EnsureApp();
  testsupport::TempHome home;
  stateguard::ScopedProgramSettings settings(home.Path("Telvano.Ini"));
  Played played;
  stateguard::Kept<TAlarmPlayerFactory> playerFactory(AlarmPlayerFactory,
                                                      [&played] { return std::make_unique<RecordingPlayer>(played); });
  stateguard::Kept<std::function<int(QDialog&)>> dialogRunner(RunInstrumentDialog);
  const std::string wav = home.Path("high.wav");
  platform::WriteFileAtomic(wav, "RIFF");
  TBasicLogger logger(nullptr, 0x11, false);
  logger.Setting = setfix::LiveSetting(0x11, 2, 0, std::vector<int>(8, 16));
  logger.Setting.ChannelSetting->UpdateRaPositions();
  const std::string file = home.Path("Snd.BRD");
  platform::WriteFileAtomic(file, MeterBoard(logger, 3));
  platform::ScriptedUi ui;
  platform::ScopedUi scoped(ui);
  {
    TfInstrumentBoard board(&logger);
    EXPECT_TRUE(board.Sounds().Disabled());
    EXPECT_EQ(board.SoundTimer()->interval(), 500);
    EXPECT_EQ(board.LoadTimer()->interval(), 100);
    board.LoadFile(file);
    ASSERT_EQ(board.Instruments().size(), 1u);
    TAbGraphicControl* g = board.Instruments()[0].Instrument;
    // The first refresh resets the trackers to the value, later ones track.
    auto* a = dynamic_cast<TAbAnalogGControl*>(g);
    ASSERT_TRUE(a);
    // Index 2 of the cache is channel 3, the one in the loaded board file.
    board.Link().Values().Write(2, 40.0f);
    board.Refresh();
    EXPECT_EQ(a->MinMax().Min(), a->Value());
    EXPECT_EQ(a->MinMax().Max(), a->Value());
    const float first = a->Value();
    board.Link().Values().Write(2, 60.0f);
    board.Refresh();
    // The minimum must stay at the first value while the maximum follows the second. The check
    // that both values differ is needed, since equal ones would pass even if the trackers stood
    // still.
    EXPECT_EQ(a->MinMax().Min(), first);
    EXPECT_EQ(a->MinMax().Max(), a->Value());
    EXPECT_NE(first, a->Value());
    // Silent until the sound timer ran.
    ASSERT_TRUE(g->PlayAlarmCallBack);
    // An alarm during the silent time is dropped and not kept for later: after the wait the list
    // holds one file, from the second call, not two.
    g->PlayAlarmCallBack(wav);
    EXPECT_TRUE(played.files.empty());
    ASSERT_TRUE(WaitForBoard([&] { return !board.Sounds().Disabled(); }));
    g->PlayAlarmCallBack(wav);
    EXPECT_EQ(played.files, std::vector<std::string>{wav});
    // An edit silences the sounds again.
    RunInstrumentDialog = [](QDialog&) { return int(QDialog::Rejected); };
    board.EditInstrument(g);
    EXPECT_TRUE(board.Sounds().Disabled());
    // The file commands through the prompts.
    MenuItem(board, "&File", "&Save")->trigger();  // to the current file, no prompt
    EXPECT_FALSE(board.Changed());
    // The save just before cleared the changed mark, so New has nothing to ask. It also clears the
    // file name, which is why the next Save has to prompt although the one before did not.
    MenuItem(board, "&File", "&New")->trigger();
    EXPECT_TRUE(board.Instruments().empty());
    EXPECT_EQ(board.FileName(), "");
    EXPECT_EQ(board.windowTitle().toStdString(), "Zorq Software Dashboard");
    EXPECT_FALSE(board.Changed());
    ui.ExpectPrompt(platform::PromptKind::SaveFile, home.Path("S1.BRD"));
    MenuItem(board, "&File", "&Save")->trigger();
    EXPECT_EQ(board.FileName(), home.Path("S1.BRD"));
    ui.ExpectPrompt(platform::PromptKind::SaveFile, home.Path("S2.BRD"));
    MenuItem(board, "&File", "Save &as")->trigger();
    EXPECT_TRUE(std::filesystem::exists(home.Path("S2.BRD")));
    EXPECT_EQ(board.windowTitle().toStdString(), "Zorq Software Dashboard  -  S2");
    // A cancelled prompt must leave the board as it was, here empty; the next Load then fills it
    // from the chosen file.
    ui.ExpectPrompt(platform::PromptKind::OpenFile, std::nullopt);
    MenuItem(board, "&File", "&Load")->trigger();
    EXPECT_TRUE(board.Instruments().empty());
    ui.ExpectPrompt(platform::PromptKind::OpenFile, file);
    MenuItem(board, "&File", "&Load")->trigger();
    EXPECT_EQ(board.Instruments().size(), 1u);
    const auto history = ui.History();
    ASSERT_FALSE(history.empty());
    // The board folder of the user data folder; without a user data folder
    // none (never a "SoftDash" relative to the working folder).
    EXPECT_EQ(history.back().start.find(home.Path("data/SoftDash")) == 0 || history.back().start == "|", true)
        << history.back().start;
    board.close();
    EXPECT_TRUE(board.Closed());
    EXPECT_EQ(GetLastDash(), file);
  }
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_TRUE(ui.Unexpected().empty());
}


}  // namespace InstrumentBoardTestFile
