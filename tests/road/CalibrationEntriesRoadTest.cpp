// The rule-of-three and fixpoint calibration dialogs, opened from the
// channel page's calibration button: their physical entries show the
// channel's decimals + 3 significant digits, an entry the user leaves as
// it is keeps the value it stands for (OK does not rebuild the calibration
// from the rounded text), and a typed value still takes effect. What counts
// is what the simulated logger holds afterwards.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace CalibrationEntriesRoadTestFile {

using testsupport::SimLink;

// A logger's setting with these fields of "01 Speed" (section 300) set:
// key, index, value.
std::string SpeedWith(const std::string& logger, std::initializer_list<std::tuple<const char*, int, const char*>> fields) {
  loggersim::SettingStore s;
  s.Load(logger);
  for (const auto& [key, index, value] : fields) s.SetField("300", key, index, value);
  return s.PartText(0);
}

// "01 Speed", 16 bits, M1 = 0.00001 (single 3727C5AC; the integer form
// 1/65535, as near as Multi/Divi get to that slope), 5 decimals (key 5,
// Pre 5 and Post 5).
std::string SpeedWithFiveDecimals() {
  return SpeedWith(testsupport::SimkartLoggerWithSpeedOn(), {{"3", 1, "FFFF"}, {"3", 3, "3727C5AC"}, {"5", 1, "55"}});
}

// "01 Speed" calibrated over its fix formula (identity 1, 1, 0), 12 bits,
// M1 = 0.001 (single 3A83126F; integer form 1/1000 = 1/3E8), 3 decimals.
std::string FixpointSpeedWithThreeDecimals() {
  return SpeedWith(testsupport::SimkartLoggerWithFixpointSpeed(),
                   {{"1", 5, "C"}, {"3", 1, "3E8"}, {"3", 3, "3A83126F"}, {"5", 1, "33"}});
}

struct Way {
  const char* name;
  bool fixpoint;
  const char* title;       // typed into the title; nullptr: left
  const char* upperPhys;   // typed into the upper value; nullptr: left
  const char* shownUpper;  // what the upper value shows on opening
  const char* key;         // of section [300] afterwards
  const char* expected;    // its values
};

void PrintTo(const Way& w, std::ostream* os) { *os << w.name; }

// Rule of three, points 0 and 65535: the upper value is 0.00001 * 65535 =
// 0.65535, shown with 5 + 3 = 8 significant digits as 0.65535 (the entry
// once showed 0.66, and OK made M1 = 0.66 / 65535, 3728F66C).
//  - Only the title changed: the calibration stays 1, FFFF, 0, 3727C5AC.
//  - 65535 typed as the upper value: M1 = 65535 / 65535 = 1 (3F800000),
//    M2 = 0 - 0 * 1 = 0, integer form 1/1, offset 0.
// Fixpoint, fixpoint digits 0 and 4095 (the identity of 12 bits): the upper
// value is 0.001 * 4095 = 4.095, shown with 3 + 3 = 6 significant digits as
// 4.095 (once 4.1, and OK sent the formula 820/819).
//  - Nothing changed: the fix formula stays 1, 1, 0 and nothing is sent.
//  - 4.1 typed: the calibration puts 4.1 at fixpoint digit 4100, so the
//    formula takes raw 4095 to 4100: 4100/4095 = 820/819 (334h/333h),
//    offset 4100 - 4095 * 820 / 819 = 0.
const Way kWays[] = {
    {"RuleOfThreeTitleOnly", false, "Velo", nullptr, "0.65535", "3", "1,FFFF,0,3727C5AC,0,0,3F800000,"},
    {"RuleOfThreeTypedValue", false, nullptr, "65535", "0.65535", "3", "1,1,0,3F800000,0,0,3F800000,"},
    {"FixpointUntouched", true, nullptr, nullptr, "4.095", "9", "1,1,0,"},
    {"FixpointTypedValue", true, nullptr, "4.1", "4.095", "9", "334,333,0,"},
};

class CalibrationEntriesWays : public ::testing::TestWithParam<std::tuple<SimLink, Way>> {};

TEST_P(CalibrationEntriesWays, TheDialogShowsTheValueAndOkKeepsWhatTheUserLeft) {
  const SimLink link = std::get<0>(GetParam());
  const Way way = std::get<1>(GetParam());
  testsupport::ProgramWindowOptions options;
  options.Link = link;
  options.Loggers = {way.fixpoint ? FixpointSpeedWithThreeDecimals() : SpeedWithFiveDecimals()};
  testsupport::ProgramWindow program(options);
  program.Main().resize(1280, 960);
  ASSERT_TRUE(program.WaitForLogger());
  road::Settle();
  road::ClickItem(program.Main().LoggerTree(), program.Item("01 "));
  road::Settle();
  ASSERT_EQ(program.Start().ActivePage, "EinzelKanalSeite");
  QWidget* editor = program.Main().ChannelSettFrame();
  const std::string before = program.Sim().Logger(0).Setting().Values("300", way.key).value_or("");
  const int writes = program.Sim().Logger(0).CommandCount("CW");

  std::vector<std::unique_ptr<road::WhenShown>> hands;
  QString shownUpper, shownLower;
  hands.push_back(std::make_unique<road::WhenShown>(road::Named("fFixCalibration"), [](QWidget* w) {
    road::ClickButton(road::ButtonOf(w, "Rule of Three &manual"));
  }));
  hands.push_back(std::make_unique<road::WhenShown>(road::Named(way.fixpoint ? "fFixCalDlg" : "fCalDlg"),
                                                    [&](QWidget* w) {
    auto* upper = w->findChild<QLineEdit*>("UpperPhysEdit");
    auto* lower = w->findChild<QLineEdit*>("LowerPhysEdit");
    ASSERT_TRUE(upper && lower);
    shownUpper = upper->text();
    shownLower = lower->text();
    if (way.title) road::TypeInto(w->findChild<QLineEdit*>("TitleEdit"), way.title);
    if (way.upperPhys) road::TypeInto(upper, way.upperPhys);
    road::ClickButton(road::ButtonOf(w, "&OK"));
  }));
  road::ClickTabOf(editor, "AnalyseSeite");
  road::ClickButton(editor->findChild<QAbstractButton*>("RuleButton"));
  for (const auto& h : hands) ASSERT_TRUE(h->Done());
  EXPECT_EQ(shownUpper.toStdString(), way.shownUpper);
  EXPECT_EQ(shownLower.toStdString(), "0");
  road::Settle();

  // The fixpoint dialog's OK has the setting sent at once (an OK that
  // changed nothing has nothing to send); the rule of three waits for Apply.
  if (way.fixpoint) {
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !program.Start().ApplyEnabled; }, 20000));
    if (way.upperPhys) {
      ASSERT_TRUE(testsupport::ProcessEventsUntil(
          [&] { return program.Sim().Logger(0).CommandCount("CW") > writes; }, 20000))
          << "the fixpoint calibration sent nothing";
    }
  } else {
    road::Apply(program);
  }
  ASSERT_TRUE(road::DeviceSawAllSent(program));
  if (way.fixpoint && !way.upperPhys) {
    EXPECT_EQ(program.Sim().Logger(0).CommandCount("CW"), writes) << "an OK that changed nothing sent the channel";
  }
  const loggersim::SettingStore held = program.Sim().Logger(0).Setting();
  EXPECT_EQ(held.Values("300", way.key).value_or(""), way.expected) << "before: " << before;
  if (way.title) {
    EXPECT_EQ(held.Field("300", "4", 0), way.title);
  }
  EXPECT_EQ(program.Unexpected(), "");
}

INSTANTIATE_TEST_SUITE_P(Roads, CalibrationEntriesWays,
                         ::testing::Combine(::testing::Values(SimLink::Tcp, SimLink::Pty), ::testing::ValuesIn(kWays)),
                         [](const auto& info) {
                           return road::LinkName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace CalibrationEntriesRoadTestFile
