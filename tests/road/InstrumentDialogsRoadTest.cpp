// A software dashboard loaded from a board file through the main window,
// each instrument's dialog opened with a double click and closed with OK
// as it opened (a value grid's entry through its list editor: Edit, OK,
// OK), the board saved: the board file is the same, byte for byte. The
// file holds numbers of six decimals, which the dialogs show with four,
// and instruments made for a channel the logger lacks ("Oil"), which keep
// its name.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frame/Translator.h"
#include "gauges/AbGraphicControl.h"
#include "live/forms/InstrumentBoard.h"
#include "tests/road/BoardFileRoad.h"
#include "tests/road/ProgramDialogs.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace InstrumentDialogsRoadTestFile {

namespace fs = std::filesystem;
using testsupport::ProgramWindow;
using testsupport::SimLink;

// One entry of a board file, as the board writes it; `channel` is the
// Channel key's value.
std::string Entry(int k, const std::string& channel, const std::string& values, const std::string& warn,
                  const std::string& alarm, bool useWarn) {
  const std::string n = std::to_string(k);
  return "Channel" + n + "=" + channel + "\r\nNames" + n + "=," + "Front" + n + "\r\nUnit" + n + "=V\r\nValueFormat" + n +
         "=####0.00\r\nDigitRange" + n + "=0,65535\r\nValueRange" + n + "=" + values + "\r\nUseWarnForLimits" + n + "=" +
         (useWarn ? "1" : "0") + "\r\nWarnRange" + n + "=" + warn + "\r\nAlarmRange" + n + "=" + alarm +
         "\r\nLowAlarmSound" + n + "=\r\nHighAlarmSound" + n + "=\r\nMinAlarmTime" + n + "=100\r\nIsCalcChannel" + n +
         "=0\r\nCalculationLine" + n + "=\r\n";
}

// A meter on Speed, a mini trend of Rpm against the missing Oil, a value
// grid with an entry on Temp, and a meter on the missing Oil.
std::string BoardText() {
  const std::string values = "0.123456,100.123456", warn = "1,50,0.234567,5.000001",
                    alarm = "0,1000,10.123456,99.999999";
  return "[0]\r\nInstrumentType=1\r\nPosition=10,150,10,150\r\nDrawNames=1\r\n" +
         Entry(1, "Speed,1", values, warn, alarm, true) + "\r\n" +
         "[1]\r\nInstrumentType=12\r\nPosition=170,150,10,150\r\nDrawNames=1\r\n" +
         Entry(1, "Rpm,2", values, warn, alarm, true) + Entry(2, "Oil,", "-5.000001,2.718282", warn, alarm, true) +
         "\r\n" + "[2]\r\nInstrumentType=19\r\nPosition=10,300,170,120\r\nColWidths=60,60,60\r\nDrawNames=1\r\n" +
         Entry(1, "Temp,3", "2.718282,3.141593", warn, alarm, false) + "\r\n" +
         "[3]\r\nInstrumentType=1\r\nPosition=330,150,10,150\r\nDrawNames=1\r\n" +
         Entry(1, "Oil,", values, "0,1000,10.123456,5.000001", alarm, true) + "\r\n" +
         "[WINDOW]\r\nLeft=20\r\nTop=20\r\nWidth=700\r\nHeight=500\r\n\r\n";
}

// OK on the dialog, as a user presses it.
void PressOk(QWidget* w) { road::ClickButton(road::ButtonOf(w, "&OK")); }

// The instrument's dialog opened with a double click and `act` on it.
void OpenInstrument(QWidget* instrument, const QString& dialog, std::function<void(QWidget*)> act) {
  road::WhenShown hand(road::Named(dialog), std::move(act));
  QTest::mouseDClick(instrument, Qt::LeftButton, {}, instrument->rect().center());
  EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return hand.Done(); }, 15000)) << dialog.toStdString();
  road::Settle();
}

class InstrumentDialogsRoad : public ::testing::TestWithParam<SimLink> {};

TEST_P(InstrumentDialogsRoad, OkOnDialogsLeftAsTheyOpenedKeepsTheBoardFile) {
  testsupport::ProgramWindowOptions options;
  options.Link = GetParam();
  ProgramWindow program(options);
  ASSERT_TRUE(program.WaitForLogger());
  int dialogs = 0;
  const auto steps = [&](TfInstrumentBoard& b) {
    const auto count = [&](QWidget*) { ++dialogs; };
    for (std::size_t i : {0u, 3u})
      OpenInstrument(b.Instruments()[i].Instrument, "fObIns_Meter", [&](QWidget* d) {
        count(d);
        PressOk(d);
      });
    OpenInstrument(b.Instruments()[1].Instrument, "fObIns_2Chann", [&](QWidget* d) {
      count(d);
      PressOk(d);
    });
    OpenInstrument(b.Instruments()[2].Instrument, "fInstPropEdit", [&](QWidget* list) {
      count(list);
      auto* lines = list->findChild<QListWidget*>();
      ASSERT_TRUE(road::Usable(lines));
      ASSERT_EQ(lines->count(), 1);
      QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, lines->visualItemRect(lines->item(0)).center());
      road::WhenShown entry(road::Named("fObIns_Meter"), [&](QWidget* d) {
        count(d);
        PressOk(d);
      });
      road::ClickButton(road::ButtonOf(list, "&Edit"));
      EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return entry.Done(); }, 10000));
      PressOk(list);
    });
  };
  const road::BoardKept kept = road::OnLoadedBoard(program, "Simkart", "Keep.BRD", BoardText(), 4u, steps);
  EXPECT_EQ(dialogs, 5);

  // The board as loaded keeps the numbers and the missing channel's name.
  road::ExpectBoardKept(kept, {"ValueRange1=0.123456,100.123456", ",10.123456,99.999999", ",0.234567,5.000001",
                              "ValueRange2=-5.000001,2.718282", "ValueRange1=2.718282,3.141593", "Channel2=Oil,",
                              "Channel1=Oil,"});
  EXPECT_EQ(program.Ui().Pending(), 0u);
  EXPECT_EQ(program.Unexpected(), "");
}

INSTANTIATE_TEST_SUITE_P(Roads, InstrumentDialogsRoad, ::testing::Values(SimLink::Tcp, SimLink::Pty),
                         [](const ::testing::TestParamInfo<SimLink>& i) {
                           return i.param == SimLink::Tcp ? std::string("Tcp") : std::string("Pty");
                         });

}  // namespace InstrumentDialogsRoadTestFile
