// A dashboard to a board file and back with its instruments: the same
// bytes after load and save, a damaged section keeping the instruments
// before it, the window held on the desktop, and the transmit list sent to
// the simulated logger only by a file that ends in an instrument section.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <memory>
#include <set>
#include <string>

#include "comm/BasicLogger.h"
#include "live/forms/BoardLoading.h"
#include "live/forms/Instruments.h"
#include "platform/AtomicFile.h"
#include "platform/UiService.h"
#include "settings/SettingsServices.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/live/LinkGuards.h"
#include "tests/comm/SettingFixtures.h"
#include "tests/support/TestSupport.h"
#include "tests/live/LiveApp.h"

namespace BoardLoadingTestFile {


using liveapp::EnsureApp;

std::string Read(const std::string& path) {
  std::string s;
  platform::ReadWholeFile(path, s);
  return s;
}
void Write(const std::string& path, const std::string& s) { platform::WriteFileAtomic(path, s); }

// The application exists before any widget of a fixture.
struct AppFirst {
  AppFirst() { EnsureApp(); }
};

// Base classes are constructed before members, so AppFirst creates the application ahead of
// board_. SetUp would be too late for that, because it runs after the fixture is constructed, and
// Qt does not allow a widget without an application.
class BoardLoading : public ::testing::Test, private AppFirst {
 protected:
  void SetUp() override {
    EnsureApp();
    setting_ = setfix::LiveSetting(0x11, 2, 0, std::vector<int>(24, 16));
    logger_ = std::make_unique<TBasicLogger>(nullptr, 0x11, false);
    logger_->Setting = setting_;
    // Set after the assignment above, which could otherwise overwrite the link back to the logger.
    logger_->Setting.PointerToLogger = logger_.get();
    logger_->Setting.ChannelSetting->UpdateRaPositions();
    // Gives each test an empty list to start from, so that what is in it later comes from the
    // loaded board.
    logger_->ClearTransmitList();
  }
  // The index starts at 0 while the channel numbers in a board file start at 1: Ch(19) is channel
  // 20.
  T_Channel* Ch(int i) { return logger_->Setting.ChannelSetting->GetObject(i); }
  std::string NameOf(int i) { return Ch(i)->Data.Name.Name.str(); }

  testsupport::TempHome home_;
  TSetting setting_;
  std::unique_ptr<TBasicLogger> logger_;
  QWidget board_;
  const TBoardRect desktop_{0, 0, 1920, 1080};
};

TEST_F(BoardLoading, SavedBoardLoadsBackAndSavesTheSameBytes) {
  QWidget panel(&board_);
  // Lies within desktop_, so the load further down can restore it without moving it.
  board_.setGeometry(100, 50, 900, 600);
  TInstrumentenParameter one;
  one.DrawNames = true;
  TInstrumentenParameterOneChannel e;
  e.Channel = Ch(3);
  e.NameOfChannel = NameOf(3);
  e.Name2 = "Speed";
  e.ValueTo = 250;
  e.FormatStr = "##0.0";
  e.MinAlarmTime = 100;
  one.ParamArray = {e};
  TInstrumentenParameter two = one;
  two.ParamArray.push_back(e);
  two.ParamArray[1].Channel = Ch(5);
  two.ParamArray[1].NameOfChannel = NameOf(5);
  TInstrumentArray board;
  for (int type = 1; type <= 19; ++type) {
    // Types 12 and 13 show two channels and get the record with two entries. The reader would
    // complete a single entry with an empty one, and the second save would then differ from the
    // first.
    TAbGraphicControl* g = NewInstrument(&panel, type == 12 || type == 13 ? two : one, type);
    ASSERT_TRUE(g) << type;
    // The left edge depends on the type, so each instrument can be told apart after loading. Type
    // 19 stands at 16 × 19 = 304 and is written as section [18], since sections count from 0.
    g->setGeometry(16 * type, 32, 160, 96);
    board.push_back(TInstItem{g, type});
  }
  const std::string file = home_.Path("Board.BRD");
  ASSERT_TRUE(SaveBoardFile(&board_, file, board));
  const std::string first = Read(file);
  EXPECT_NE(first.find("[18]\r\nInstrumentType=19\r\nPosition=304,160,32,96\r\nColWidths="), std::string::npos);
  EXPECT_EQ(first.substr(first.size() - 2), "\r\n");

  // The panel is declared after its parent and is therefore destroyed first, which takes it out of
  // the parent's children. The other way round the parent would delete an object on the stack.
  QWidget board2, panel2(&board2);
  TInstrumentArray loaded;
  LoadBoardFile(&board2, &panel2, file, loaded, logger_.get(), desktop_);
  ASSERT_EQ(loaded.size(), 19u);
  for (int type = 1; type <= 19; ++type) {
    const TInstItem& item = loaded[static_cast<std::size_t>(type - 1)];
    EXPECT_EQ(item.InstrumentType, type);
    EXPECT_EQ(item.Instrument->geometry(), QRect(16 * type, 32, 160, 96)) << type;  // as stored, no snapping
    // The panel is never shown, so isVisible would be false here. isVisibleTo tells whether the
    // instrument would appear once the panel does.
    EXPECT_TRUE(item.Instrument->isVisibleTo(&panel2)) << type;
    EXPECT_EQ(item.Instrument->parentWidget(), &panel2);
  }
  EXPECT_EQ(RecordOf(loaded[0].Instrument)->Params.ParamArray[0].Channel, Ch(3));  // bound by name
  EXPECT_EQ(board2.geometry(), QRect(100, 50, 900, 600));
  // The channels are in the logger's transmit list; the file ends with its
  // window, so nothing was sent from here.
  EXPECT_TRUE(logger_->ActiveReading);
  const std::string again = home_.Path("Again.BRD");
  // Saves the loaded instruments from the second board, so the comparison below covers the loader
  // and the writer together.
  ASSERT_TRUE(SaveBoardFile(&board2, again, loaded));
  EXPECT_EQ(Read(again), first);
}

// The third section has a letter inside a number. The two instruments before it are built, the
// valid one after it is not, and the user gets one message that names the file and the section.
TEST_F(BoardLoading, BadIntegerKeepsTheInstrumentsBeforeIt) {
  const std::string file = home_.Path("Bad.BRD");
  Write(file,
        "[0]\r\nInstrumentType=9\r\nPosition=0,100,0,50\r\n\r\n"
        "[1]\r\nInstrumentType=16\r\nPosition=0,100,60,50\r\n\r\n"
        "[2]\r\nInstrumentType=1\r\nPosition=0,1x0,0,50\r\n\r\n"
        "[3]\r\nInstrumentType=1\r\nPosition=0,100,0,50\r\n\r\n");
  platform::ScriptedUi ui;
  platform::ScopedUi scoped(ui);
  // The message has to be announced before the load. Pending being 0 afterwards shows that it
  // appeared, and an empty Unexpected that no other message did.
  ui.ExpectMessage("Error in board file " + file + ", section [2]: '1x0' is not a valid integer value");
  QWidget panel;
  TInstrumentArray loaded;
  LoadBoardFile(&board_, &panel, file, loaded, logger_.get(), desktop_);
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0].InstrumentType, 9);
  EXPECT_EQ(loaded[1].InstrumentType, 16);
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_TRUE(ui.Unexpected().empty());
  // A missing file does nothing.
  LoadBoardFile(&board_, &panel, home_.Path("None.BRD"), loaded, logger_.get(), desktop_);
  // The list still holds the two instruments, so a missing file neither clears it nor adds to it.
  EXPECT_EQ(loaded.size(), 2u);
}

// The desktop is passed in, so the result does not depend on the screen the test runs on. Values
// from the file are merged with the current place first, and the result is then held on the
// desktop: Left=3000 meets the current width 800 and gives 1920 - 800 = 1120. A height of 2000 is
// cut to 1080, which moves the top to 0.
TEST_F(BoardLoading, WindowHeldOnTheInjectedDesktop) {
  struct Row {
    const char* window;
    TBoardRect desktop;
    QRect placed;
  } rows[] = {
      // Keys the section lacks (or cannot read) keep the current place: 10, 20, 800 × 600.
      {"Left=3000", {0, 0, 1920, 1080}, QRect(1120, 20, 800, 600)},
      {"Top=x\r\nHeight=500", {0, 0, 1920, 1080}, QRect(10, 20, 800, 500)},
      {"Left=3000\r\nTop=10\r\nWidth=800\r\nHeight=600", {0, 0, 1920, 1080}, QRect(1120, 10, 800, 600)},
      {"Left=10\r\nTop=-40\r\nWidth=800\r\nHeight=600", {0, 0, 1920, 1080}, QRect(10, 0, 800, 600)},
      {"Left=10\r\nTop=10\r\nWidth=800\r\nHeight=2000", {0, 0, 1920, 1080}, QRect(10, 0, 800, 1080)},
  };
  for (const Row& r : rows) {
    const std::string file = home_.Path("Win.BRD");
    Write(file, std::string("[WINDOW]\r\n") + r.window + "\r\n");
    QWidget board, panel;
    board.setGeometry(10, 20, 800, 600);
    TInstrumentArray loaded;
    // There are no instrument sections in these files, and a null logger is accepted.
    LoadBoardFile(&board, &panel, file, loaded, nullptr, r.desktop);
    EXPECT_EQ(board.geometry(), r.placed) << r.window;
    EXPECT_TRUE(loaded.empty());
  }
}

class BoardTransmitList : public BoardLoading, public ::testing::WithParamInterface<dsfix::LinkKind> {};

TEST_P(BoardTransmitList, SentOnlyWhenTheFileEndsWithAnInstrument) {
  stateguard::LinkDefaults defaults;
  loggersim::LoggerSim sim;
  sim.AddLogger(setfix::Text(setting_));
  std::unique_ptr<TLDataSourceComm> ds = dsfix::Connect(sim, GetParam());
  logger_->SetLoggerDataSource(ds.get());
  // Taken before the first load, because the simulated logger may already have a list of its own.
  const std::vector<std::uint8_t> initial = sim.Logger(0).TransmitList();
  const std::string section = "[0]\r\nInstrumentType=1\r\nPosition=0,100,0,50\r\nChannel1=" + NameOf(19) + ",20\r\n\r\n";
  const std::string window = "[WINDOW]\r\nLeft=0\r\nTop=0\r\nWidth=300\r\nHeight=200\r\n";
  QWidget panel;
  TInstrumentArray loaded;
  // Ending in [WINDOW]: the list is kept by the logger object, not sent.
  const std::string withWindow = home_.Path("W.BRD");
  Write(withWindow, section + window);
  LoadBoardFile(&board_, &panel, withWindow, loaded, logger_.get(), desktop_);
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(sim.Logger(0).TransmitList(), initial);
  // Ending in an instrument section: sent; channel 20 lies in record 0x20.
  const std::string withInstrument = home_.Path("I.BRD");
  Write(withInstrument, window + section);
  // Drops the channel the first load left in the list, so that what is sent now stems from the
  // second file.
  logger_->ClearTransmitList();
  LoadBoardFile(&board_, &panel, withInstrument, loaded, logger_.get(), desktop_);
  // Loading adds to the list it is given: one instrument from the first file and one from this.
  ASSERT_EQ(loaded.size(), 2u);
  const std::vector<std::uint8_t> sent = sim.Logger(0).TransmitList();
  // Compared as a set, so neither the order nor repeated entries matter.
  EXPECT_EQ(std::set<std::uint8_t>(sent.begin(), sent.end()), std::set<std::uint8_t>{0x20});
  // The data source is a local of this test and is destroyed before the fixture's logger, which
  // must not keep a pointer to it.
  logger_->SetLoggerDataSource(nullptr);
}

// Runs the test once over a TCP link and once over a pseudo terminal.
INSTANTIATE_TEST_SUITE_P(Links, BoardTransmitList, ::testing::Values(dsfix::LinkKind::Tcp, dsfix::LinkKind::Pty),
                         dsfix::LinkName);


}  // namespace BoardLoadingTestFile
