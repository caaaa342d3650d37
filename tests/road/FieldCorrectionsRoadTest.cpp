// Corrections the program makes to what a user set, on the roads a user
// takes: the start threshold raised to 5 s when the logger starts after a
// time, the wrap-around memory switched on over a memory that held no
// block, and a route identifier cut to its type's 11 bits. Whatever the
// program corrects, the field shows it, the program's setting holds it and
// the device gets it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

#include <string>

#include "editors/interface/InterfaceEdit.h"
#include "editors/logger/LoggerSettingFrame.h"
#include "frame/widgets/NumEdit.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace FieldCorrectionsRoadTestFile {

using road::Apply;
using road::DeviceField;
using road::ProgramField;
using road::Settle;
using testsupport::SimLink;

// "Simkart" whose starting conditions (its channel "04", named "TRIGGER")
// start recording after a time: the source is its channel "03", named
// "SysTime" and counting 0.01 s a digit (Multi 1, Divi 100, M1 0.01), and
// the threshold 3E8h = 1000 digits, 10 s.
std::string TimeStartLogger() {
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLogger());
  s.SetField("302", "4", 0, "SysTime");
  s.SetField("302", "3", 1, "64");
  s.SetField("302", "3", 3, "3C23D70A");
  s.SetField("303", "4", 0, "TRIGGER");
  s.SetField("303", "2", 0, "3E8");
  s.SetField("303", "2", 2, "2");
  return s.PartText(0);
}

// "Simkart" able to store wrap-around (SubTyp bit 8000h), wrap-around off,
// 16 banks and no block set aside for wrap-around (StopAdresse 0).
std::string WrapAroundLogger() {
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLogger());
  s.SetHexField("200", "2", 1, 0x8000);
  s.SetHexField("200", "2", 2, 0);
  s.SetHexField("200", "3", 3, 0);
  s.SetHexField("200", "3", 6, 0x10);
  return s.PartText(0);
}

// "Simkart" whose CAN1 routes (SubTyp 800h: the routes are editable) the
// extended identifier 1ABCh (word 80001ABCh) to the second bus "CAN2".
std::string RoutingLogger() {
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLogger());
  s.SetHexField("100", "1", 1, 0x800);
  loggersim::SettingStore all;
  all.Load(s.PartText('1') + "8=80001ABC,\r\n[101]\r\n1=1,0,0,0,7A120,0,0,CAN2,\r\n2=7FF,1FFFFFFF,0,1C,0,100,0,\r\n" +
           s.PartText('2') + s.PartText('3') + s.PartText('4'));
  return all.PartText(0);
}

class FieldCorrections : public road::RoadTest {
 protected:
  TLoggerSettingFrame* LoggerPage() {
    Click("Simkart");
    TLoggerSettingFrame* frame = program->Main().LoggerSettingFrame();
    road::ClickTab(frame->LoggerPageControl, "General");
    Settle();
    return frame;
  }
  // The program's setting and the device hold the same field.
  void ExpectHeld(const char* section, const char* key, int index, const std::string& value, const char* what) {
    EXPECT_EQ(DeviceField(*program, section, key, index), value) << what << ": the device";
    EXPECT_EQ(ProgramField(*program, section, key, index), value) << what << ": the program's setting";
  }
};

// "Time" starts no earlier than after 5 s: 2 typed and left shows 5, and
// the logger gets 5 s (500 = 1F4h digits of SysTime). The fault: the raise
// on leaving reported no change, the logger kept 2 s (C8h) and the page
// showed 2 again after Apply.
TEST_P(FieldCorrections, TheTimeThresholdRaisedOnLeavingIsWhatTheLoggerGets) {
  OpenOn(TimeStartLogger());
  TLoggerSettingFrame* frame = LoggerPage();
  ASSERT_TRUE(road::Usable(frame->StartValueEdit));
  ASSERT_TRUE(frame->TimeButton->isChecked());
  EXPECT_EQ(frame->DimensionLabel->text(), "sec");
  EXPECT_EQ(frame->StartValueEdit->text(), "10");
  program->Main().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&program->Main()));
  road::TypeInto(frame->StartValueEdit, "2");
  Settle();
  QTest::keyClick(frame->StartValueEdit, Qt::Key_Tab);
  Settle();
  EXPECT_EQ(frame->StartValueEdit->text(), "5") << "shown once left";
  Apply(*program);
  ExpectHeld("303", "2", 0, "1F4", "the threshold");
  frame = LoggerPage();
  EXPECT_EQ(frame->StartValueEdit->text(), "5") << "shown after Apply";
}

// Ticked over a memory that holds no block for it, wrap-around storage
// takes one block, the slider's least: the slider, "Number of blocks" and
// the setting all say 1; the arrow key then moves all three to 2. The
// fault: the slider stood at 1 while the label said 0 and Apply stored
// wrap-around on with 0 blocks.
TEST_P(FieldCorrections, WrapAroundSwitchedOnHoldsTheBlocksTheSliderShows) {
  OpenOn(WrapAroundLogger());
  TLoggerSettingFrame* frame = LoggerPage();
  ASSERT_TRUE(road::Usable(frame->WrapCheckBox));
  ASSERT_FALSE(frame->WrapCheckBox->isChecked());
  road::ClickIndicator(frame->WrapCheckBox);
  Settle();
  ASSERT_TRUE(frame->WrapCheckBox->isChecked());
  ASSERT_TRUE(road::Usable(frame->WrapSlider));
  EXPECT_EQ(frame->WrapSlider->minimum(), 1);
  EXPECT_EQ(frame->WrapSlider->maximum(), 16);
  EXPECT_EQ(frame->WrapSlider->value(), 1);
  EXPECT_EQ(frame->WrapNumberOfBlocksLabel->text(), "1");
  Apply(*program);
  EXPECT_EQ(road::DeviceHexField(*program, "200", "2", 2) & 0x8000, 0x8000u) << "wrap-around on";
  ExpectHeld("200", "3", 3, "1", "the blocks");

  frame = LoggerPage();
  ASSERT_TRUE(road::Usable(frame->WrapSlider));
  EXPECT_EQ(frame->WrapSlider->value(), 1);
  frame->WrapSlider->setFocus();
  QTest::keyClick(frame->WrapSlider, Qt::Key_Right);
  Settle();
  EXPECT_EQ(frame->WrapSlider->value(), 2);
  EXPECT_EQ(frame->WrapNumberOfBlocksLabel->text(), "2");
  Apply(*program);
  ExpectHeld("200", "3", 3, "2", "the blocks moved to");
}

// "Base" gives the identifier 3 hexadecimal digits and its low 11 bits:
// the extended 1ABCh becomes 2BCh in the field at once, the field takes no
// fourth digit, and the route gets 2BCh. The fault: the field kept 8
// characters without a hexadecimal mask, so "1ABC" stood in it while the
// device got 2BCh.
TEST_P(FieldCorrections, ARouteSwitchedToBaseShowsAndHoldsItsElevenBits) {
  OpenOn(RoutingLogger());
  Click("CAN1");
  ASSERT_NE(fInterfaceEdit, nullptr);
  for (QTabWidget* tabs : fInterfaceEdit->findChildren<QTabWidget*>())
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->tabText(i) == "Direct CAN routing") road::ClickTab(tabs, "Direct CAN routing");
  Settle();
  QWidget* route = fInterfaceEdit->findChild<QWidget*>("CanRouteFrame0");
  ASSERT_NE(route, nullptr);
  auto* id = route->findChild<QLineEdit*>("IdField");
  auto* base = route->findChild<QRadioButton*>("BaseButton");
  ASSERT_TRUE(road::Usable(id) && road::Usable(base));
  EXPECT_EQ(id->text(), "00001ABC");
  road::ClickButton(base);
  Settle();
  EXPECT_EQ(id->text(), "2BC");
  road::TypeAtEnd(id, "F");
  EXPECT_EQ(id->text(), "2BC") << "a fourth digit";
  Apply(*program);
  ExpectHeld("100", "8", 0, "2BC", "the route");
}

// The same raise on each other way of leaving the field: Enter, a click
// into another field, and Apply straight from the field (its toolbar button
// takes no focus). Each time the field shows 5 once left and the logger gets
// 5 s, 1F4h digits. The fault: only a focus change raised it; Apply from
// the field sent 2 s (C8h).
struct LeaveWay {
  const char* name;
  // What the user does after typing; none: Apply straight away.
  void (*leave)(TLoggerSettingFrame*);
};

const LeaveWay kLeaveWays[] = {
    {"Enter", [](TLoggerSettingFrame* f) { QTest::keyClick(f->StartValueEdit, Qt::Key_Return); }},
    {"ClickIntoTheName",
     [](TLoggerSettingFrame* f) { QTest::mouseClick(f->NameEdit, Qt::LeftButton, {}, f->NameEdit->rect().center()); }},
    {"ApplyStraightFromTheField", nullptr},
};

TEST_P(FieldCorrections, TheTimeThresholdRaisedOnEveryOtherWayOfLeavingIsWhatTheLoggerGets) {
  for (const LeaveWay& way : kLeaveWays) {
    SCOPED_TRACE(way.name);
    program.reset();  // one program window at a time
    OpenOn(TimeStartLogger());
    TLoggerSettingFrame* frame = LoggerPage();
    ASSERT_TRUE(road::Usable(frame->StartValueEdit));
    ASSERT_TRUE(frame->TimeButton->isChecked());
    ASSERT_EQ(frame->StartValueEdit->text(), "10");
    program->Main().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&program->Main()));
    road::TypeInto(frame->StartValueEdit, "2");
    Settle();
    if (way.leave) {
      way.leave(frame);
      Settle();
      EXPECT_EQ(frame->StartValueEdit->text(), "5") << "shown once left";
    }
    Apply(*program);
    ExpectHeld("303", "2", 0, "1F4", "the threshold");
    EXPECT_EQ(frame->StartValueEdit->text(), "5") << "shown after Apply";
    EXPECT_EQ(program->Unexpected(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, FieldCorrections, ::testing::Values(SimLink::Tcp, SimLink::Pty),
                         [](const auto& info) { return road::LinkName(info.param); });

}  // namespace FieldCorrectionsRoadTestFile
