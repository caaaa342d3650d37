// The channel grid widget: its drawing (checked by a few pixels of an
// offscreen picture) and the transmit lists its scrolling sends to the
// simulated logger (one per scroll movement, one after a held key).
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include <set>
#include <string>

#include "comm/BasicLogger.h"
#include "editors/channel/ChannelGridFrame.h"
#include "frame/ParamHandler.h"
#include "settings/Channel.h"
#include "settings/ChannelValues.h"
#include "settings/Channels.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/comm/SettingFixtures.h"
#include "tests/editors/KeptValue.h"
#include "tests/settings/TestSettingsServices.h"
#include "tests/support/TestSupport.h"
#include "tests/editors/WidgetSuite.h"

namespace ChannelGridFrameTestFile {


class GridFrameTest : public WidgetSuite {
 protected:
  // The grids' program-wide switches (showing a grid sets whether it sends
  // transmit lists, a title click the sort column): each test starts from
  // the defaults and leaves them as it found them.
  editorstest::Kept<std::atomic<bool>> filter_{FilterActive, false};
  editorstest::Kept<bool> markOrg_{MarkOrgChannels, false}, hexMode_{HexMode, false},
      live_{LiveValuesEnabled, true};
  editorstest::Kept<int> sortColumn_{LastSortColumn, 0};
  dsfix::ProgramFolders program;
  TestSettingsServices services;
};

QColor Pixel(QTableView& view, const QImage& img, int row, int col, int dx = 0) {
  const QRect r = view.visualRect(view.model()->index(row, col));
  return img.pixelColor(r.center().x() + dx, r.center().y());
}

// A pixel of the cell's background: its bottom right corner, inside the lines.
QColor Background(QTableView& view, const QImage& img, int row, int col) {
  const QRect r = view.visualRect(view.model()->index(row, col));
  return img.pixelColor(r.right() - 3, r.bottom() - 2);
}

TEST_F(GridFrameTest, DrawingBySwitchesSelectionShadingAndFilter) {
  TLoggerDataSource ds;
  TBasicLogger logger(&ds, 1, false);
  logger.Setting = setfix::LiveSetting(0x11, 2, 0, {16, 16, 16, 16});
  T_Channels& ch = *logger.Setting.ChannelSetting;
  for (int i = 0; i < 4; ++i) {
    ch[i]->Data.Status.SubTyp = 128 | 64;
    ch[i]->Data.User.PosInRARecord = i * 8;  // messages 0, 1, 2, 3
  }
  ch[0]->Data.Status.Mode = 128;       // recording on
  ch[1]->Data.Status.Mode = 64;        // recording off, on switch on
  ch[3]->Data.Status.SubTyp = 0;       // no switches
  TChannelGridFrame f;
  f.resize(900, 300);
  f.show();
  f.ShowDataLoggerStatic(&logger);
  f.fShowCANGroups = true;
  ch[0]->Data.Selected = false;
  ch[1]->Data.Selected = ch[2]->Data.Selected = true;  // two rows: drawn selected without focus
  f.MouseDown(true, false, false, 0, f.ColOf(NameCol));  // a title click sorts by name
  ch[0]->Data.Selected = false;
  ch[1]->Data.Selected = ch[2]->Data.Selected = true;
  f.fSortierung = 0;  // the shading shows only unsorted
  FilterActive = true;
  f.FillGrid();
  QApplication::processEvents();
  QTableView& v = *f.Grid();
  EXPECT_TRUE(v.horizontalHeader()->isSortIndicatorShown());
  EXPECT_EQ(v.horizontalHeader()->sortIndicatorSection(), 0);
  const QImage img = v.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QColor highlight = v.palette().color(QPalette::Highlight);
  const int block = GetBlockBackGroundColor();
  const QColor blockColour(block & 0xFF, (block >> 8) & 0xFF, (block >> 16) & 0xFF);
  const int rec = f.ColOf(RecCol), on = f.ColOf(OnCol), name = f.ColOf(NameCol);
  // Row 1 (message 0, even): the block colour; row 4 (message 3, odd): white.
  EXPECT_EQ(Background(v, img, 0, name), blockColour);
  EXPECT_EQ(Background(v, img, 3, name), QColor(Qt::white));
  // Rows 2 and 3 selected.
  EXPECT_EQ(Background(v, img, 1, name), highlight);
  EXPECT_EQ(Background(v, img, 2, name), highlight);
  // The switch pictures: on is a green box, off a white one, none no box.
  EXPECT_EQ(Pixel(v, img, 0, rec, 3), QColor(0, 160, 0));
  EXPECT_EQ(Pixel(v, img, 1, on, 3), QColor(0, 160, 0));
  EXPECT_EQ(Pixel(v, img, 0, on, 3), QColor(Qt::white));
  EXPECT_EQ(Pixel(v, img, 3, rec, 3), QColor(Qt::white));  // the row's own white, no frame
  const QRect box = v.visualRect(v.model()->index(3, rec));
  EXPECT_EQ(img.pixelColor(box.center().x() - 6, box.center().y()), QColor(Qt::white));
  const QRect box0 = v.visualRect(v.model()->index(0, on));
  EXPECT_EQ(img.pixelColor(box0.center().x() - 6, box0.center().y()), QColor(64, 64, 64));  // the box's frame
  // The filter colours the digits text dark green. Drawn without
  // anti-aliasing, each pixel of the text has exactly the colour it was
  // drawn in, whatever font the machine has: the cell holds its background
  // and that one colour only.
  QFont plain = v.font();
  plain.setStyleStrategy(QFont::NoAntialias);
  v.setFont(plain);
  const QImage mono = v.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect digits = v.visualRect(v.model()->index(0, f.ColOf(DigitsCol)));
  std::set<std::string> ink;
  for (int x = digits.left(); x <= digits.right(); ++x)
    for (int y = digits.top(); y <= digits.bottom(); ++y)
      if (mono.pixelColor(x, y) != blockColour) ink.insert(mono.pixelColor(x, y).name().toStdString());
  EXPECT_EQ(ink, std::set<std::string>{QColor(0, 0x68, 0).name().toStdString()});
  f.SetLoggerToNil();
}

class GridFrameOnDevice : public GridFrameTest {
 protected:
  void SetUp() override {
    GridFrameTest::SetUp();
    LiveValuesEnabled = true;
    setting = setfix::LiveSetting(0x11, 2, 0, std::vector<int>(200, 16));
    sim.AddLogger(setfix::Text(setting));
    ds = dsfix::Connect(sim, dsfix::LinkKind::Tcp);
    if (!ds->Comm()->Connected()) ds->Comm()->Connect();
    logger = std::make_unique<TBasicLogger>(ds.get(), 0x11, false);
    logger->Setting = setting;
    logger->Setting.PointerToLogger = logger.get();
    logger->Setting.ChannelSetting->UpdateRaPositions();
    logger->fConnected = TConnected::Via_Comm;
  }
  int Sends() {
    int n = 0;
    for (const auto& f : sim.ReceivedFrames()) n += f.Command == "TL";
    return n;
  }
  void Settle(TChannelGridFrame& f) {
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !f.TransmitListTimer()->isActive(); }, 5000));
  }
  dsfix::ProtocolDefaults defaults;
  loggersim::LoggerSim sim;
  TSetting setting;
  std::unique_ptr<TLDataSourceComm> ds;
  std::unique_ptr<TBasicLogger> logger;
};

TEST_F(GridFrameOnDevice, OneListPerScrollAndAfterAHeldKey) {
  TChannelGridFrame f;
  f.resize(700, 300);
  f.show();
  f.ShowDataLogger(logger.get());
  Settle(f);
  EXPECT_EQ(Sends(), 1);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return f.ComputeUpdateMessage; }, 5000));
  // One scroll movement of many steps: one list.
  sim.ClearReceivedFrames();
  QScrollBar* bar = f.Grid()->verticalScrollBar();
  for (int i = 1; i <= 40; ++i) bar->setValue(i);
  Settle(f);
  EXPECT_EQ(Sends(), 1);
  const auto list = sim.Logger(0).TransmitList();
  const int top = f.TopRow;
  EXPECT_EQ(top, 41);
  // Channel 41 sits at byte 80: record 80 is the first the device sends.
  EXPECT_EQ(std::set<std::uint8_t>(list.begin(), list.end()).count(80), 1u);
  // Scrolling back and forth to the same rows sends nothing.
  sim.ClearReceivedFrames();
  bar->setValue(41);
  bar->setValue(40);
  Settle(f);
  EXPECT_EQ(Sends(), 0);
  // A held arrow key: the list goes after the release.
  f.Grid()->setFocus();
  f.CurRow = f.TopRow;
  for (int i = 0; i < 30; ++i) {
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), i > 0);
    QApplication::sendEvent(f.Grid(), &down);
  }
  QApplication::processEvents();
  EXPECT_FALSE(f.TransmitListTimer()->isActive());
  EXPECT_EQ(Sends(), 0);
  QKeyEvent up(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(f.Grid(), &up);
  Settle(f);
  EXPECT_EQ(Sends(), 1);
  f.SetLoggerToNil();
}


}  // namespace ChannelGridFrameTestFile
