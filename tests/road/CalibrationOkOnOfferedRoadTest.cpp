// The minimum/maximum window and the calibration dialog it opens, closed
// with OK on what they offered, on each road that opens them: the grid's
// "Calibration automatic" and "Zero-setting", and the channel page's
// "Zero automatic". The channel stays as it was, so nothing is reported:
// Apply stays off, the logger is not marked changed and the device gets no
// write (a logger holding a recording would be asked to lose it for
// nothing). The fault: the rule-of-three and fixpoint dialogs reported any
// OK as a change, and a zero the channel already had did too.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QTableView>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "comm/BasicLogger.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "editors/channel/ChannelGridFrame.h"
#include "tests/road/GridInput.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace CalibrationOkOnOfferedRoadTestFile {

using road::ShowsDigits;

// "01 Speed" calibrated over its fix formula 7, 3, 5 with 12 bits: raw 4095
// gives 4095 * 7 div 3 + 5 = 9560, inside 16 bits, so the formula is kept
// when the window opens.
std::string FixpointSpeed735() {
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLoggerWithFixpointSpeed());
  s.SetField("300", "1", 5, "C");
  s.SetField("300", "9", 0, "7");
  s.SetField("300", "9", 1, "3");
  s.SetField("300", "9", 2, "5");
  return s.PartText(0);
}

struct Way {
  const char* name;
  std::string (*logger)();
  const char* node;  // the tree node of the channel's kind
  // The grid popup's item; nullptr: the channel page's "&Zero-position",
  // then "Zero &automatic".
  const char* popup;
  // The raw value when the window opens and the one the sensor moves to
  // while it is up (the same: it stays).
  std::uint32_t from, to;
  // The calibration dialog the window's OK opens, closed with OK as it
  // offered itself; nullptr: zero setting, no dialog.
  const char* dialog;
};

void PrintTo(const Way& w, std::ostream* os) { *os << w.name; }

// - Rule of three: the window's ends 300 and 900 are offered with the
//   values the calibration gives them (300 and 900 under M1 = 1): OK keeps
//   the calibration 1, 1, 0, 3F800000, 0.
// - Fixpoint: the ends 300 and 900 as fixpoint digits with the values the
//   calibration gives them: OK keeps the formula 7, 3, 5.
// - Zero: the sensor rests at raw 0 and M1 = 1, M2 = 0 already give 0 there:
//   the offset M2 := 0 - 1 * 0 stays 0.
const Way kWays[] = {
    {"GridRuleOfThree", &testsupport::SimkartLoggerWithSpeedOn, "Digital", "Calibration automatic", 300, 900,
     "fCalDlg"},
    {"GridFixpoint", &FixpointSpeed735, "Analog", "Calibration automatic", 300, 900, "fFixCalDlg"},
    {"GridZero", &testsupport::SimkartLoggerWithSpeedOn, "Digital", "Zero-setting", 0, 0, nullptr},
    {"ChannelPageZero", &testsupport::SimkartLoggerWithSpeedOn, "Digital", nullptr, 0, 0, nullptr},
};

class CalibrationOkOnOffered : public ::testing::TestWithParam<Way> {
 protected:
  void TearDown() override {
    if (program) {
      EXPECT_EQ(program->Unexpected(), "");
    }
    program.reset();
  }
  bool LoggerMarked() {
    TLoggerSystemCollection* systems = program->Start().Comm.Systems();
    if (!systems) return false;
    auto lock = systems->Lock();
    TLoggerSystem* system = systems->GetLoggerSystem(1);
    TBasicLogger* logger = system ? system->GetLogger(1) : nullptr;
    return logger && logger->Setting.SettingChanged;
  }
  std::unique_ptr<testsupport::ProgramWindow> program;
};

TEST_P(CalibrationOkOnOffered, OkOnWhatTheWindowsOfferedChangesNothing) {
  const Way way = GetParam();
  testsupport::ProgramWindowOptions options;
  options.Loggers = {way.logger()};
  // Read by the simulator's thread: it lives longer than the program.
  auto raw = std::make_shared<std::atomic<std::uint32_t>>(way.from);
  program = std::make_unique<testsupport::ProgramWindow>(options);
  program->Main().resize(1280, 960);
  program->Sim().Logger(0).SetSignal([raw](int position, std::uint64_t) { return position == 0 ? raw->load() : 0u; });
  ASSERT_TRUE(program->WaitForLogger());
  road::Settle();
  const std::string calc = program->Sim().Logger(0).Setting().Values("300", "3").value_or("");
  const std::string fix = program->Sim().Logger(0).Setting().Values("300", "9").value_or("");
  ASSERT_FALSE(calc.empty());

  std::vector<std::unique_ptr<road::WhenShown>> hands;
  const QString from = QString::number(way.from), to = QString::number(way.to);
  bool sawFrom = false, sawTo = false;
  if (!way.popup)
    hands.push_back(std::make_unique<road::WhenShown>(road::Named("fFixZeroSet"), [](QWidget* w) {
      road::ClickButton(road::ButtonOf(w, "Zero &automatic"));
    }));
  hands.push_back(std::make_unique<road::WhenShown>(road::Named("fMinMax"), [&](QWidget* w) {
    sawFrom = testsupport::ProcessEventsUntil([&] { return ShowsDigits(w, from); }, 20000);
    raw->store(way.to);
    sawTo = testsupport::ProcessEventsUntil([&] { return ShowsDigits(w, to); }, 20000);
    road::ClickButton(road::ButtonOf(w, sawFrom && sawTo ? "&OK" : "&Cancel"));
  }));
  if (way.dialog)
    hands.push_back(std::make_unique<road::WhenShown>(road::Named(way.dialog), [](QWidget* w) {
      road::ClickButton(road::ButtonOf(w, "&OK"));
    }));

  road::ClickItem(program->Main().LoggerTree(), program->Item(way.node));
  road::Settle();
  const int writes = program->Sim().Logger(0).CommandCount("CW");
  if (way.popup) {
    ASSERT_EQ(program->Start().ActivePage, "KanalGruppenSeite");
    QTableView* view = program->Main().ChannelGridFrame()->Grid();
    const QPoint cell = road::ClickGridChannel(program->Main().ChannelGridFrame(), "Speed");
    ASSERT_FALSE(cell.isNull());
    road::ClickPopupAt(view->viewport(), cell, way.popup);
  } else {
    road::ClickItem(program->Main().LoggerTree(), program->Item("01 "));
    road::Settle();
    ASSERT_EQ(program->Start().ActivePage, "EinzelKanalSeite");
    QWidget* editor = program->Main().ChannelSettFrame();
    road::ClickTabOf(editor, "AnalyseSeite");
    road::ClickButton(editor->findChild<QAbstractButton*>("ZeroButton"));
  }
  for (const auto& h : hands) ASSERT_TRUE(h->Done());
  EXPECT_TRUE(sawFrom && sawTo) << "the window did not follow the logger's value";
  road::Settle();
  ASSERT_TRUE(road::DeviceSawAllSent(*program));
  road::Settle();

  EXPECT_FALSE(program->Start().ApplyEnabled) << "Apply lit";
  EXPECT_FALSE(program->Main().Action("ApplyButton")->isEnabled()) << "the Apply button lit";
  EXPECT_FALSE(LoggerMarked()) << "the logger is marked changed";
  EXPECT_EQ(program->Sim().Logger(0).CommandCount("CW"), writes) << "the setting was sent";
  const loggersim::SettingStore held = program->Sim().Logger(0).Setting();
  EXPECT_EQ(held.Values("300", "3").value_or(""), calc);
  EXPECT_EQ(held.Values("300", "9").value_or(""), fix);
}

INSTANTIATE_TEST_SUITE_P(Roads, CalibrationOkOnOffered, ::testing::ValuesIn(kWays),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace CalibrationOkOnOfferedRoadTestFile
