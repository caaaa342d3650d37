// A software dashboard with large seven-segment instruments, opened
// through the main window from a board file on the demo logger: "01 Speed"
// (125 km/h) as a value of two places, in hexadecimal digits and as a lap
// time, each far larger than a display is made. Each stays in the place
// the file gives it and shows its value in digits that keep a digit's
// shape, clear of its unit (checked by cells and ink, ReadableDigits.h).
#include <gtest/gtest.h>

#include <QRect>

#include <string>

#include "gauges/Digital.h"
#include "live/forms/InstrumentBoard.h"
#include "tests/comm/SimFixture.h"
#include "tests/live/ReadableDigits.h"
#include "tests/road/BoardFileRoad.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace LargeBoardReadableRoadTestFile {

using testsupport::SimLink;

struct Placed {
  int Type;
  QRect Place;
  const char* Shows;
  int Cells;
};

// 32000 digits of Speed: 125 km/h, 7D00 in hexadecimal, a lap of 2:05.
const Placed kPlaced[] = {{10, QRect(16, 32, 800, 560), "_125.00", 7},
                          {14, QRect(832, 32, 368, 560), "___7D00", 7},
                          {18, QRect(16, 608, 800, 400), "2:05.000", 8}};

std::string BoardText() {
  std::string text;
  for (int i = 0; i < 3; ++i) {
    const Placed& p = kPlaced[i];
    text += "[" + std::to_string(i) + "]\r\nInstrumentType=" + std::to_string(p.Type) + "\r\nPosition=" +
            std::to_string(p.Place.left()) + "," + std::to_string(p.Place.width()) + "," +
            std::to_string(p.Place.top()) + "," + std::to_string(p.Place.height()) +
            "\r\nDrawNames=1\r\nChannel1=Speed,1\r\nNames1=,Speed\r\nUnit1=km/h\r\nValueFormat1=###0.00\r\n"
            "DigitRange1=0,65535\r\nValueRange1=0,1000\r\n\r\n";
  }
  return text + "[WINDOW]\r\nLeft=0\r\nTop=0\r\nWidth=1220\r\nHeight=1000\r\n\r\n";
}

class LargeBoardReadable : public ::testing::TestWithParam<SimLink> {};

TEST_P(LargeBoardReadable, LargeDisplaysKeepTheirPlaceAndADigitsShape) {
  testsupport::ProgramWindowOptions options;
  options.Link = GetParam();
  options.Loggers = {simfix::Ldd("demo.LDD")};
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(program.WaitForLogger());
  program.Sim().Logger(0).SetSignal([](int position, std::uint64_t) { return position == 0 ? 32000u : 0u; });
  const road::BoardKept kept = road::OnLoadedBoard(program, "Demo Logger", "Large.BRD", BoardText(), 3u,
                                                   [&](TfInstrumentBoard& b) {
    const auto display = [&](int i) { return dynamic_cast<TDigital*>(b.Instruments()[std::size_t(i)].Instrument); };
    for (int i = 0; i < 3; ++i) ASSERT_NE(display(i), nullptr) << i;
    ASSERT_TRUE(testsupport::WaitFor("the large displays to show Speed", [&] {
      for (int i = 0; i < 3; ++i)
        if (display(i)->SLastOutput != kPlaced[i].Shows) return false;
      return true;
    }, 15000)) << display(0)->SLastOutput << " " << display(1)->SLastOutput << " " << display(2)->SLastOutput;
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE("type " + std::to_string(kPlaced[i].Type));
      readabledigits::ExpectReadableDisplay(*display(i), kPlaced[i].Place, kPlaced[i].Cells);
    }
  });
  EXPECT_FALSE(kept.Before.empty());
  EXPECT_EQ(program.Unexpected(), "");
}

INSTANTIATE_TEST_SUITE_P(Roads, LargeBoardReadable, ::testing::Values(SimLink::Tcp, SimLink::Pty),
                         [](const auto& info) { return std::string(info.param == SimLink::Tcp ? "Tcp" : "Pty"); });

}  // namespace LargeBoardReadableRoadTestFile
