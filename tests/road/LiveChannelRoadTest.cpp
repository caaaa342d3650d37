// A single channel chosen in the tree gets its live values: the logger
// becomes the active one and is sent the channel's transmit list, so the
// value-setting and the calibration from the tree start from what the
// device sends, and the channel page's zero takes the present value and
// the values go on flowing after it and after Apply.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editors/channel/ChannelSettFrame.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace LiveChannelRoadTestFile {

using testsupport::SimLink;

using road::ShowsDigits;

// The digits the channel page shows as the present value.
QString ShownDigits(testsupport::ProgramWindow& program) {
  auto* label = program.Main().ChannelSettFrame()->findChild<QLabel*>("AktualValueLabel");
  return label ? label->text().trimmed() : QString();
}

// The program holds the raw value and the channel page shows it.
bool Follows(testsupport::ProgramWindow& program, std::uint32_t raw, int limitMs = 20000) {
  return testsupport::ProcessEventsUntil(
      [&] { return road::FirstChannelValue(program) == raw && ShownDigits(program) == QString::number(raw); }, limitMs);
}

// The channel "01 Speed" (16 bits, identity calibration), switched on, of a
// logger that sends the raw value the test sets.
class LiveChannelRoad : public ::testing::Test {
 public:
  void SetUp() override {
    testsupport::ProgramWindowOptions options;
    options.Link = SimLink::Tcp;
    options.Loggers = {loggerText.empty() ? testsupport::SimkartLoggerWithSpeedOn() : loggerText};
    program = std::make_unique<testsupport::ProgramWindow>(options);
    // Read by the simulator's thread: it outlives the program.
    program->Sim().Logger(0).SetSignal([this](int position, std::uint64_t) { return position == 0 ? raw.load() : 0u; });
    program->Main().resize(1280, 960);
    ASSERT_TRUE(program->WaitForLogger());
    road::Settle();
  }
  void TearDown() override {
    if (program) {
      EXPECT_EQ(program->Unexpected(), "");
    }
    program.reset();
  }
  void Click(const std::string& prefix) {
    road::ClickItem(program->Main().LoggerTree(), program->Item(prefix));
    road::Settle();
  }
  void When(const char* window, std::function<void(QWidget*)> act) {
    hands.push_back(std::make_unique<road::WhenShown>(road::Named(window), std::move(act)));
  }
  std::string DeviceCalc() { return program->Sim().Logger(0).Setting().Values("300", "3").value_or(""); }

  std::string loggerText;  // empty: "01 Speed" switched on
  std::atomic<std::uint32_t> raw{100};
  std::vector<std::unique_ptr<road::WhenShown>> hands;
  std::unique_ptr<testsupport::ProgramWindow> program;
};

// Value 250 at the raw value 100: M2 := 250 - 100 = 150 (43160000), Offset
// -150 (FFFFFF6A); the dialog offers the present physical value 100.
struct ValueWay {
  const char* name;
  std::function<void(LiveChannelRoad&)> open;
};

void PrintTo(const ValueWay& w, std::ostream* os) { *os << w.name; }

class ValueSettingRoad : public LiveChannelRoad, public ::testing::WithParamInterface<ValueWay> {};

TEST_P(ValueSettingRoad, TheTreesChannelOffersItsLiveValueAndTheDeviceGetsTheOffset) {
  program->Sim().ClearReceivedFrames();
  Click("01 ");
  ASSERT_EQ(program->Start().ActivePage, "EinzelKanalSeite");
  ASSERT_TRUE(Follows(*program, 100)) << "the channel chosen in the tree gets no live values";
  // The logger is sent a list of the channel's record alone: "01 Speed"
  // lies in the record at offset 0, so every one of the 32 slots names it.
  const auto frames = program->Sim().ReceivedFrames();
  EXPECT_TRUE(std::any_of(frames.begin(), frames.end(),
                          [](const auto& f) { return f.Command == "TL" && f.Param == std::string(64, '0'); }))
      << "no transmit list sent";
  QString offered;
  When("fGetRealValue", [&](QWidget* w) {
    auto* field = w->findChild<QLineEdit*>();
    offered = field ? field->text().trimmed() : QString();
    road::TypeInto(field, "250");
    road::ClickButton(road::ButtonOf(w, "&OK"));
  });
  GetParam().open(*this);
  ASSERT_TRUE(hands.back()->Done());
  EXPECT_EQ(offered.replace(',', '.').toDouble(), 100.0) << offered.toStdString();
  road::Apply(*program);
  EXPECT_EQ(DeviceCalc(), "1,1,FFFFFF6A,3F800000,43160000,0,3F800000,");
  // The values go on after Apply: 100 now reads 250.
  raw = 120;
  EXPECT_TRUE(Follows(*program, 120));
}

INSTANTIATE_TEST_SUITE_P(
    Roads, ValueSettingRoad,
    ::testing::Values(ValueWay{"TreePopup",
                               [](LiveChannelRoad& t) {
                                 road::ClickPopupItem(t.program->Main().LoggerTree(), t.program->Item("01 "),
                                                      "&Value-setting");
                               }},
                      ValueWay{"AltVOnTheTree",
                               [](LiveChannelRoad& t) {
                                 QTreeWidget* tree = t.program->Main().LoggerTree();
                                 tree->setFocus();
                                 QTest::keyClick(tree, Qt::Key_V, Qt::AltModifier);
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

// "Calibration automatic" from the tree: the window starts at the live 100
// and follows the sensor to 1100; typed 0 and 500: M1 = 0.5 (3F000000), M2
// = 0 - 100 * 0.5 = -50 (C2480000), Multi 1 / Divi 2, Offset 64h.
TEST_F(LiveChannelRoad, CalibrationAutomaticFromTheTreeFollowsTheLiveValues) {
  Click("01 ");
  ASSERT_TRUE(Follows(*program, 100)) << "the channel chosen in the tree gets no live values";
  bool sawLow = false, sawHigh = false;
  When("fMinMax", [&](QWidget* w) {
    sawLow = testsupport::ProcessEventsUntil([&] { return ShowsDigits(w, "100"); }, 20000);
    raw = 1100;
    sawHigh = testsupport::ProcessEventsUntil([&] { return ShowsDigits(w, "1100"); }, 20000);
    road::ClickButton(road::ButtonOf(w, sawLow && sawHigh ? "&OK" : "&Cancel"));
  });
  When("fCalDlg", [&](QWidget* w) {
    road::TypeInto(w->findChild<QLineEdit*>("LowerPhysEdit"), "0");
    road::TypeInto(w->findChild<QLineEdit*>("UpperPhysEdit"), "500");
    road::ClickButton(road::ButtonOf(w, "&OK"));
  });
  road::ClickPopupItem(program->Main().LoggerTree(), program->Item("01 "), "Cali&bration automatic");
  EXPECT_TRUE(sawLow);
  EXPECT_TRUE(sawHigh) << "the window's maximum did not follow the logger's value";
  for (const auto& h : hands) ASSERT_TRUE(h->Done());
  road::Apply(*program);
  EXPECT_EQ(DeviceCalc(), "1,2,64,3F000000,C2480000,0,3F800000,");
}

// The grid first, then the channel: raw 25, then 33 while the page shows;
// the channel page's "&Zero-position" at 33. The values go on flowing after
// the zero, after Apply, and after another channel and back.
//  - Linear, "Zero manual" or "Zero automatic" (the sampling window's
//    minimum 33): M2 := 0 - 33 = -33 (C2040000), Offset 33 (21h).
//  - Fixpoint (fix formula 1, 1, 0, identity calibration), "Zero manual":
//    the fix offset moves by (0 - 33) * 1 / 1 = -33 (FFFFFFDF); the calibration
//    stays; the zero sends the setting at once (the offset an Integer).
struct ZeroWay {
  const char* name;
  bool fixpoint;
  bool automatic;
  const char* key;       // of section [300] after Apply
  const char* expected;  // its values
};

void PrintTo(const ZeroWay& z, std::ostream* os) { *os << z.name; }

class ZeroRoad : public LiveChannelRoad, public ::testing::WithParamInterface<ZeroWay> {
 public:
  void SetUp() override {
    if (GetParam().fixpoint) {
      loggersim::SettingStore s;
      s.Load(testsupport::SimkartLoggerWithSpeedOn());
      s.SetField("300", "9", 0, "1");
      s.SetField("300", "9", 1, "1");
      s.SetField("300", "9", 2, "0");
      loggerText = s.PartText(0);
    }
    LiveChannelRoad::SetUp();
  }
};

TEST_P(ZeroRoad, TheChannelPagesZeroTakesThePresentValueAndTheValuesGoOn) {
  const ZeroWay z = GetParam();
  raw = 25;
  Click("Digital");
  Click("01 ");
  ASSERT_EQ(program->Start().ActivePage, "EinzelKanalSeite");
  ASSERT_TRUE(Follows(*program, 25));
  raw = 33;
  ASSERT_TRUE(Follows(*program, 33)) << "the channel page's values stopped";
  QWidget* editor = program->Main().ChannelSettFrame();
  road::ClickTabOf(editor, "AnalyseSeite");
  bool sampled = true;
  When("fFixZeroSet", [&](QWidget* w) { road::ClickButton(road::ButtonOf(w, z.automatic ? "Zero &automatic" : "Zero &manual")); });
  if (z.automatic)
    When("fMinMax", [&](QWidget* w) {
      sampled = testsupport::ProcessEventsUntil([&] { return ShowsDigits(w, "33"); }, 20000);
      road::ClickButton(road::ButtonOf(w, sampled ? "&OK" : "&Cancel"));
    });
  road::ClickButton(editor->findChild<QAbstractButton*>("ZeroButton"));
  for (const auto& h : hands) ASSERT_TRUE(h->Done());
  EXPECT_TRUE(sampled) << "the sampling window did not see the live value";
  road::Settle();
  raw = 40;
  EXPECT_TRUE(Follows(*program, 40)) << "the values stopped after the zero";
  if (program->Start().ApplyEnabled) road::Apply(*program);
  EXPECT_TRUE(testsupport::ProcessEventsUntil(
      [&] { return program->Sim().Logger(0).Setting().Values("300", z.key).value_or("") == z.expected; }, 20000))
      << "[" << program->Sim().Logger(0).Setting().Values("300", z.key).value_or("(none)") << "]";
  raw = 45;
  EXPECT_TRUE(Follows(*program, 45)) << "the values stopped after Apply";
  Click("02 ");
  Click("01 ");
  raw = 50;
  EXPECT_TRUE(Follows(*program, 50)) << "the values stopped after another channel and back";
}

INSTANTIATE_TEST_SUITE_P(
    Roads, ZeroRoad,
    ::testing::Values(ZeroWay{"LinearManual", false, false, "3", "1,1,21,3F800000,C2040000,0,3F800000,"},
                      ZeroWay{"LinearAutomatic", false, true, "3", "1,1,21,3F800000,C2040000,0,3F800000,"},
                      ZeroWay{"FixpointManual", true, false, "9", "1,1,FFFFFFDF,"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LiveChannelRoadTestFile
