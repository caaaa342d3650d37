// The seven-segment instruments of a board (value, digits, hexadecimal,
// clock, lap time) loaded from a board file at the size a user gave them,
// from the size a display is made with up to most of a large screen, tall
// and wide: each keeps its place on the board (its value font, which
// grows with it, does not grow it past its place), its digits keep a
// digit's shape and no digit runs under its unit. Checked by cells and ink
// (ReadableDigits.h), never by pixel positions.
#include <gtest/gtest.h>

#include <QApplication>

#include <memory>
#include <string>
#include <vector>

#include "comm/BasicLogger.h"
#include "gauges/Digital.h"
#include "live/LoggerBoard.h"
#include "live/ValueCache.h"
#include "live/forms/InstrumentBoard.h"
#include "platform/AtomicFile.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "tests/comm/SettingFixtures.h"
#include "tests/live/LiveApp.h"
#include "tests/live/ReadableDigits.h"
#include "tests/support/TestSupport.h"

namespace BoardDisplaysTestFile {

using liveapp::EnsureApp;

struct Row {
  int Type;
  int Width;
  int Height;
  // The cells: "1000.00" (the format's upper end) for the displays, the
  // clock's "hh:nn:ss" and the lap time's "n:ss.zzz".
  int Cells;
};

std::string Name(const Row& r) {
  return "Type" + std::to_string(r.Type) + "_" + std::to_string(r.Width) + "x" + std::to_string(r.Height);
}

std::vector<Row> Rows() {
  std::vector<Row> rows;
  const struct {
    int w, h;
  } sizes[] = {{256, 160}, {1200, 600}, {400, 800}, {640, 1000}, {1800, 900}};
  for (int type : {10, 11, 14, 16, 18})
    for (const auto& s : sizes) rows.push_back({type, s.w, s.h, type == 16 || type == 18 ? 8 : 7});
  return rows;
}

// A board of one instrument of `type` at (16, 32) in `width` x `height`,
// on the first channel of a fixture logger (a unit, a format of two places
// up to 1000), its value `value`, shown.
class OneInstrumentBoard {
 public:
  OneInstrumentBoard(int type, int width, int height, float value) {
    logger_.Setting = setfix::LiveSetting(0x11, 2, 0, std::vector<int>(8, 16));
    logger_.Setting.ChannelSetting->UpdateRaPositions();
    std::string text = "[0]\r\nInstrumentType=" + std::to_string(type) + "\r\nPosition=" + std::to_string(kLeft) +
                       "," + std::to_string(width) + "," + std::to_string(kTop) + "," + std::to_string(height) + "\r\n";
    if (type != 16)
      text += "Channel1=" + logger_.Setting.ChannelSetting->GetObject(0)->Data.Name.Name.str() +
              ",1\r\nUnit1=km/h\r\nValueFormat1=###0.00\r\nDigitRange1=0,65535\r\nValueRange1=0,1000\r\n";
    text += "\r\n[WINDOW]\r\nLeft=0\r\nTop=0\r\nWidth=1900\r\nHeight=1000\r\n\r\n";
    const std::string file = home_.Path("Large.BRD");
    EXPECT_TRUE(platform::WriteFileAtomic(file, text));
    board_ = std::make_unique<TfInstrumentBoard>(&logger_);
    board_->resize(1900, 1000);
    board_->LoadFile(file);
    if (board_->Instruments().size() == 1u) display_ = dynamic_cast<TDigital*>(board_->Instruments()[0].Instrument);
    board_->Link().Values().Write(0, value);
    board_->Refresh();
    board_->show();
    QApplication::processEvents();
    board_->Refresh();
    QApplication::processEvents();
  }
  ~OneInstrumentBoard() {
    platform::ScriptedUi ui;
    platform::ScopedUi scoped(ui);
    board_->close();
  }
  TDigital* Display() const { return display_; }
  static constexpr int kLeft = 16, kTop = 32;

 private:
  testsupport::TempHome home_;
  TBasicLogger logger_{nullptr, 0x11, false};
  std::unique_ptr<TfInstrumentBoard> board_;
  TDigital* display_ = nullptr;
};

class BoardDisplays : public ::testing::TestWithParam<Row> {};

TEST_P(BoardDisplays, KeepTheirPlaceAndADigitsShape) {
  const Row& r = GetParam();
  EnsureApp();
  // 123.45 km/h, a lap time of 2:03.450; the digits and hexadecimal
  // displays show 12345 raw (3039 in hexadecimal).
  OneInstrumentBoard board(r.Type, r.Width, r.Height, r.Type == 11 || r.Type == 14 ? 12345.0f : 123.45f);
  TDigital* display = board.Display();
  ASSERT_NE(display, nullptr);
  // The clock shows the time at its first tick.
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return display->SLastOutput.size() == 8u || r.Type != 16; }, 10000))
      << display->SLastOutput;
  SCOPED_TRACE("shows \"" + display->SLastOutput + "\"");
  readabledigits::ExpectReadableDisplay(
      *display, QRect(OneInstrumentBoard::kLeft, OneInstrumentBoard::kTop, r.Width, r.Height), r.Cells);
}

// A lap time on a wide, low place: its unit is placed as a display's
// (beside or below its digits, at the size the value area gives it), not
// drawn in its font grown with the board over the last digit.
TEST(BoardLapTime, TheUnitStandsClearOfTheDigitsOnAWidePlace) {
  EnsureApp();
  for (const QSize size : {QSize(1800, 200), QSize(1200, 160), QSize(960, 240)}) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    OneInstrumentBoard board(18, size.width(), size.height(), 123.45f);
    TDigital* display = board.Display();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->SLastOutput, "2:03.450");
    EXPECT_EQ(display->size(), size);
    readabledigits::ExpectNoDigitUnderTheUnit(*display, display->grab().toImage());
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, BoardDisplays, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row>& i) { return Name(i.param); });

}  // namespace BoardDisplaysTestFile
