// A channel shown in the channel editor is calibrated from the live bar
// window (View > Calibration) or with the rule-of-three dialog; the new
// calibration stays in the editor, survives a look at another channel and
// reaches the device on Apply, as worked out by hand from the live raw
// value the simulated logger sends.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTabWidget>

#include <string>

#include "editors/channel/ChannelSettFrame.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace CalibrationTestFile {

using testsupport::SimLink;

enum class Way { BarZero, BarValue, BarCalibrate, RuleOfThree };

struct Variant {
  const char* name;
  Way way;
  // [300] after Apply: key 3 (Multi, Divi, Offset, M1, M2, D1, D2) and
  // key 2 (P1..P3, the alarm and warning thresholds).
  const char* calc;
  const char* limits;
  double multiplicator, offset;  // what the editor shows (physical = digits * m + o)
};

// "01 Speed" is a 16-bit channel with the identity calibration (M1 1, M2
// 0, Multi 1, Divi 1, Offset 0); the logger sends the raw value 100.
//  - Zero: M2 := 0 - 100 * 1 = -100 (C2C80000); Offset -(1 * -100 / 1) = 64h.
//  - Value 250: M2 := 250 - 100 = 150 (43160000); Offset -150 = FFFFFF6A.
//  - Calibrate: sampled low 100, high 1100 (the logger's value moves between
//    the two samplings), typed 0 and 500: M1 = 500 / 1000 = 0.5, M2 = 0 -
//    100 * 0.5 = -50 (C2480000); Multi 1 / Divi 2, Offset -(2 * -50) = 64h;
//    the thresholds (digits 0, physically 0) become (0 + 50) / 0.5 = 100.
//  - Rule of three in the editor: points 0 and 65535, typed 10 and
//    32777.5: M1 = 0.5, M2 = 10 (41200000), Offset -(2 * 10) = FFFFFFEC;
//    the thresholds become (0 - 10) / 0.5 = -20 (FFFFFFEC).
const Variant kVariants[] = {
    {"BarZero", Way::BarZero, "1,1,64,3F800000,C2C80000,0,3F800000,", "0,0,0,0,0,0,0,", 1, -100},
    {"BarValue", Way::BarValue, "1,1,FFFFFF6A,3F800000,43160000,0,3F800000,", "0,0,0,0,0,0,0,", 1, 150},
    {"BarCalibrate", Way::BarCalibrate, "1,2,64,3F000000,C2480000,0,3F800000,", "0,0,0,64,64,64,64,", 0.5, -50},
    {"RuleOfThree", Way::RuleOfThree, "1,2,FFFFFFEC,3F000000,41200000,0,3F800000,",
     "0,0,0,FFFFFFEC,FFFFFFEC,FFFFFFEC,FFFFFFEC,", 0.5, 10},
};

void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }

// The editor's number field as a number.
double FieldValue(QWidget* frame, const char* name) {
  auto* e = frame->findChild<QLineEdit*>(name);
  return e ? e->text().trimmed().replace(',', '.').toDouble() : -12345;
}

// Waits until the logger has sent live records for a while.
bool LiveRecordsFlow(testsupport::ProgramWindow& program) {
  const int before = program.Sim().Logger(0).Counters().LiveRecords;
  return testsupport::ProcessEventsUntil(
      [&] { return program.Sim().Logger(0).Counters().LiveRecords >= before + 20; }, 20000);
}

// The timed sampling prompt: the logger's value is set, then OK starts the
// sampling, which ends by itself.
void SampleAt(testsupport::ProgramWindow& program, QWidget* prompt, std::uint32_t raw) {
  program.Sim().Logger(0).SetSignal([raw](int position, std::uint64_t) { return position == 0 ? raw : 0u; });
  ASSERT_TRUE(LiveRecordsFlow(program));
  road::ClickButton(road::ButtonOf(prompt, "&OK"));
}

class Calibration : public ::testing::TestWithParam<std::tuple<SimLink, Variant>> {};

TEST_P(Calibration, TheCalibrationSurvivesAndReachesTheDeviceOnApply) {
  const SimLink link = std::get<0>(GetParam());
  const Variant v = std::get<1>(GetParam());
  testsupport::ProgramWindowOptions options;
  options.Link = link;
  options.Loggers = {testsupport::SimkartLoggerWithSpeedOn()};
  // One second of sampling, no tones.
  options.ExtraIni = "[Special]\r\nCalibSamplingTime=1000\r\nCalibrationBeepWanted=0\r\n";
  testsupport::ProgramWindow program(options);
  program.Sim().Logger(0).SetSignal([](int position, std::uint64_t) { return position == 0 ? 100u : 0u; });
  ASSERT_TRUE(program.WaitForLogger());
  QTreeWidget* tree = program.Main().LoggerTree();
  road::ClickItem(tree, program.Item("01 "));
  ASSERT_EQ(program.Start().ActivePage, "EinzelKanalSeite");
  QWidget* editor = program.Main().ChannelSettFrame();

  // Each window is answered when it shows; the bar window closes with Alt+X.
  std::vector<std::unique_ptr<road::WhenShown>> hands;
  const auto when = [&](const char* window, std::function<void(QWidget*)> act) {
    hands.push_back(std::make_unique<road::WhenShown>(road::Named(window), std::move(act)));
  };
  const auto typePhysical = [&](QWidget* dialog, const char* lower, const char* upper) {
    road::TypeInto(dialog->findChild<QLineEdit*>("LowerPhysEdit"), lower);
    road::TypeInto(dialog->findChild<QLineEdit*>("UpperPhysEdit"), upper);
    road::ClickButton(road::ButtonOf(dialog, "&OK"));
  };
  // How many samplings the hands below started; it lives as long as they.
  int started = 0;
  if (v.way == Way::RuleOfThree) {
    when("fFixCalibration", [&](QWidget* w) { road::ClickButton(road::ButtonOf(w, "Rule of Three &manual")); });
    when("fCalDlg", [&](QWidget* w) { typePhysical(w, "10", "32777.5"); });
    road::ClickTabOf(editor, "AnalyseSeite");
    auto* rule = editor->findChild<QAbstractButton*>("RuleButton");
    road::ClickButton(rule);
  } else {
    when("FGraphicMultiBar", [&](QWidget* w) {
      ASSERT_TRUE(LiveRecordsFlow(program));
      if (v.way == Way::BarZero) road::BarMenu(w, "Set &Channel Zero");
      if (v.way == Way::BarValue) road::BarMenu(w, "Set Channel to &Value");
      if (v.way == Way::BarCalibrate) road::BarMenu(w, "&Calibrate Channel");
      QTest::keyClick(w, Qt::Key_X, Qt::AltModifier);
    });
    if (v.way == Way::BarValue)
      when("fGetRealValue", [&](QWidget* w) {
        road::TypeInto(w->findChild<QLineEdit*>(), "250");
        road::ClickButton(road::ButtonOf(w, "&OK"));
      });
    if (v.way == Way::BarCalibrate) {
      // The two samplings (low at 100, then high at 1100; a prompt is new
      // while its OK is enabled) and the rule of three with the sampled digits.
      for (int n = 0; n < 2; ++n)
        hands.push_back(std::make_unique<road::WhenShown>(
            [&, n](QWidget* w) {
              return w->objectName() == "FBeepMessage" && started == n && road::FindButton(w, "&OK");
            },
            [&, n](QWidget* w) {
              SampleAt(program, w, n == 0 ? 100 : 1100);
              ++started;
            }));
      when("fCalDlg", [&](QWidget* w) { typePhysical(w, "0", "500"); });
    }
    road::ClickMenuBar(&program.Main(), {"&View", "&Calibration"});
  }
  for (const auto& h : hands) EXPECT_TRUE(h->Done());
  EXPECT_EQ(program.Unexpected(), "");

  // Let every event the calibration posted run, then look at the editor.
  testsupport::DrainPostedEvents();
  ASSERT_EQ(program.Start().ActivePage, "EinzelKanalSeite");
  EXPECT_DOUBLE_EQ(FieldValue(editor, "MultiplicatorEdit"), v.multiplicator);
  EXPECT_DOUBLE_EQ(FieldValue(editor, "OffSetEdit"), v.offset);
  EXPECT_TRUE(program.Start().ApplyEnabled);
  // Another channel and back: the channel keeps it.
  road::ClickItem(tree, program.Item("02 "));
  road::ClickItem(tree, program.Item("01 "));
  EXPECT_DOUBLE_EQ(FieldValue(editor, "OffSetEdit"), v.offset);
  EXPECT_EQ(program.Sim().Logger(0).Setting().Values("300", "3").value_or(""), "1,1,0,3F800000,0,0,3F800000,");

  road::ClickToolButton(&program.Main(), "ApplyButton");
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !program.Start().ApplyEnabled; }));
  const loggersim::SettingStore held = program.Sim().Logger(0).Setting();
  EXPECT_EQ(held.Values("300", "3").value_or(""), v.calc);
  EXPECT_EQ(held.Values("300", "2").value_or(""), v.limits);
  // After the read-back the editor still shows the calibration.
  EXPECT_DOUBLE_EQ(FieldValue(editor, "OffSetEdit"), v.offset);
  EXPECT_EQ(program.Unexpected(), "");
}

INSTANTIATE_TEST_SUITE_P(Roads, Calibration,
                         ::testing::Combine(::testing::Values(SimLink::Tcp, SimLink::Pty),
                                            ::testing::ValuesIn(kVariants)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) == SimLink::Tcp ? "Tcp_" : "Pty_") +
                                  std::get<1>(info.param).name;
                         });

}  // namespace CalibrationTestFile
