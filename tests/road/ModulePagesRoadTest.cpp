// The module pages of the logger page and the action camera in the docked
// interface editor, on the roads where a user makes several changes in a
// row: the Brightness bar of a display moved twice, a colour and then a
// second channel on a shift-light module's "Shift" tab, the shift light
// switched on and off where its channel shows on two tabs, the camera's name
// typed key by key and its trigger channel changed. Each key and click is
// handled by the program before the next; what counts is what the device
// holds after Apply. What a page load or a refused paste says is said with
// the logger collection let go.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include "app/MarvekMain.h"
#include "editors/channel/LEDDefinitionFrame.h"
#include "editors/interface/InterfaceEdit.h"
#include "editors/logger/LoggerSettingFrame.h"
#include "editors/logger/OutputFrame.h"
#include "editors/logger/ShiftLightModuleFrame.h"
#include "tests/road/ProgramDialogs.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace ModulePagesRoadTestFile {

using road::Apply;
using road::ClickIndicator;
using road::ClickTab;
using road::DeviceField;
using road::DeviceHexField;
using road::KeyOnList;
using road::Settle;
using testsupport::SimLink;

// The basic fixture logger ("Simkart": Speed, Rpm, Temp, Flag at channel
// positions 0 to 3, CAN1) with further key lines of its own section,
// further interface sections after CAN1 and further channel sections after
// Flag, written as the device holds them.
std::string SimkartWith(const std::string& loggerLines, const std::string& interfaces, const std::string& channels) {
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLogger());
  return s.PartText('1') + interfaces + s.PartText('2') + loggerLines + s.PartText('3') + channels + s.PartText('4');
}

// A display (firmware type FFh, as the display fixture's) whose screen line
// holds status 0, page `page`, the backlight and contrast given (1 and 1Fh
// unless told) and brightness 0; `pages` is its page line (each page
// showing one output), or empty for a display without pages.
std::string DisplayLogger(const std::string& pages, int page, int backLight = 1, int contrast = 0x1F) {
  loggersim::SettingStore s;
  s.Load(SimkartWith(pages + "9=0," + std::to_string(page) + "," + std::to_string(backLight) + "," +
                         loggersim::Hex(static_cast<std::uint32_t>(contrast)) + ",0,\r\n",
                     "", ""));
  s.SetField("200", "1", 0, "Dashkart");
  s.SetHexField("200", "4", 2, 0xFF);
  return s.PartText(0);
}

// A shift-light module: four LEDs of seven usable colours, up to eight
// columns; its output "Shift" (position 4, on, or off when `on` is false)
// drives them from Rpm (P3 FFFF0001h: no second channel) in one column
// with the thresholds 1000 to 4000 (3E8h ... FA0h), every LED off.
std::string ShiftLightLogger(bool on = false) {
  const std::string mode = on ? "40" : "0";
  return SimkartWith("10=4,4,7,8,1,2,4,4,\r\n", "",
                     "[304]\r\n"
                     "1=40,0," + mode + ",0,1,1,64,0,0,0,\r\n"
                     "2=0,0,FFFF0001,0,0,0,0,\r\n"
                     "3=1,1,0,3F800000,0,0,3F800000,\r\n"
                     "4=Shift,V,,0,\"\",0,,\r\n"
                     "5=0,0,0,0,0,0,\r\n"
                     "6=1,0,,005,,5,\r\n"
                     "7=0,0,0,0,0,\r\n"
                     "B=0,0,0,0,"
                     "0,3E8,7D0,BB8,FA0,"
                     "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,\r\n");
}

// The shift-light module whose first channel Rpm has 32-bit digits, with
// the thresholds 12345678, 12345680, 12345682 and 12345684 (BC614Eh ...
// BC6154h): numbers of eight digits.
std::string EightDigitShiftLogger() {
  loggersim::SettingStore s;
  s.Load(ShiftLightLogger());
  s.SetField("301", "1", 5, "20");
  s.SetField("301", "6", 0, "4");
  for (int i = 0; i < 4; ++i) s.SetHexField("304", "B", 5 + i, 0xBC614Eu + 2u * static_cast<std::uint32_t>(i));
  return s.PartText(0);
}

// Speed (position 0) counts half a unit per digit and shows one decimal;
// Rpm (position 1) counts one unit per digit and shows five places.
void CalibrateSpeedAndRpm(loggersim::SettingStore& s) {
  s.SetField("300", "3", 1, "2");
  s.SetField("300", "3", 3, "3F000000");
  s.SetField("300", "5", 1, "31");
  s.SetField("301", "5", 1, "50");
}

// The action camera "GoPro" (interface 1, Typ 10) and its trigger channel
// "GOPRO_TRIGGER" (position 4): Speed starts the camera (P3 0) at 1Bh =
// 27 digits, so the threshold shows as 13,5. A reader that stops at the
// comma reads 13, one that reads it whole 13.5: two numbers that stay
// apart in whole digits of Rpm.
std::string CameraLogger() {
  loggersim::SettingStore s;
  s.Load(SimkartWith("", "[101]\r\n"
                         "1=A,0,0,0,0,0,0,GoPro,\r\n"
                         "2=0,0,0,0,0,0,0,\r\n"
                         "3=0,C1,Hero,H9,\r\n"
                         "4=Video,Photo,\r\n"
                         "C=AB,\r\n",
                     "[304]\r\n"
                     "1=1,0,0,0,1,10,64,0,0,0,\r\n"
                     "2=1B,0,0,0,0,0,0,\r\n"
                     "3=1,1,0,3F800000,0,0,3F800000,\r\n"
                     "4=GOPRO_TRIGGER,V,,0,\"\",0,,\r\n"
                     "5=0,0,0,0,0,0,\r\n"
                     "6=2,0,,005,,5,\r\n"
                     "7=0,0,0,0,0,\r\n"));
  CalibrateSpeedAndRpm(s);
  return s.PartText(0);
}

// The shift-light module whose output "Shift" (position 4, on) takes Speed
// (P3 FFFF0000h: input 0) as its input, with the switching values 1Bh and
// 51h digits: 13.5 and 40.5 units of Speed.
std::string StatusLogger() {
  loggersim::SettingStore s;
  s.Load(ShiftLightLogger(true));
  s.SetField("304", "2", 2, "FFFF0000");
  s.SetField("304", "2", 3, "1B");
  s.SetField("304", "2", 4, "51");
  CalibrateSpeedAndRpm(s);
  return s.PartText(0);
}

class ModulePagesRoad : public road::RoadTest {
 protected:
  TLoggerSettingFrame* LoggerPage() { return program->Main().LoggerSettingFrame(); }
  // The logger's "LED" page with the tab of the module frame in front.
  TShiftLightModuleFrame* ModuleTab(const char* caption) {
    TShiftLightModuleFrame* module = LoggerPage()->ShiftLightModuleFrame;
    ClickTab(LoggerPage()->LoggerPageControl, "LED");
    Settle();
    ClickTab(module->ShiftLightMainPageControl, caption);
    Settle();
    return module;
  }
  // The camera's node clicked: the interface editor on show.
  void OpenCamera() {
    OpenOn(CameraLogger());
    Click("GoPro");
    ASSERT_NE(fInterfaceEdit, nullptr);
    ASSERT_TRUE(fInterfaceEdit->Displayed);
  }
  template <class Widget>
  Widget* CameraField(const char* name) {
    return qobject_cast<Widget*>(fInterfaceEdit->Field(name));
  }
};

// The bar moved twice by the keyboard: the display shows 02 at once, and
// after Apply the device's setting holds brightness 2 and the rest of the
// screen line as it was: the current page of a display with two pages, and
// of one without pages (whose page list has nothing to select). The
// faults: only the first change after the selection was stored, and Apply
// stored 1; a display without pages got page FFFFFFFFh; on a serial line
// the search's next exchange cleared the port and the brightness command
// with it; a backlight of 7 and a contrast of 28h, beyond their bars' ends,
// were stored as the ends the bars show; a contrast of A1Fh on a display
// that is no segment display, whose matrix bar shows its low byte 1Fh, was
// stored as 1Fh. Of the whole setting, only the brightness changes.
TEST_P(ModulePagesRoad, TheBrightnessBarMovedTwiceReachesTheDevice) {
  const struct Row {
    const char* what;
    std::string pages;
    int page;
    int backLight = 1, contrast = 0x1F;
  } rows[] = {{"two pages, the second shown", "7=1,1,\r\n", 1},
              {"no pages", "", 0},
              {"backlight and contrast beyond their bars", "", 0, 7, 0x28},
              {"a contrast whose high byte no bar shows", "", 0, 1, 0xA1F}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    OpenOn(DisplayLogger(row.pages, row.page, row.backLight, row.contrast));
    Click("Dashkart");
    ASSERT_EQ(program->Start().ActivePage, "LoggerSeite");
    ClickTab(LoggerPage()->LoggerPageControl, "Dashboard");
    Settle();
    QSlider* bar = LoggerPage()->BrightnessBar;
    ASSERT_TRUE(road::Usable(bar));
    ASSERT_EQ(bar->value(), 0);
    bar->setFocus();
    for (int move = 0; move < 2; ++move) {
      QTest::keyClick(bar, Qt::Key_Right);
      Settle();
    }
    EXPECT_EQ(bar->value(), 2);
    const loggersim::SettingStore before = program->Sim().Logger(0).Setting();
    // The display takes the position 200 ms after the last movement, sent
    // between two exchanges of the search.
    EXPECT_TRUE(testsupport::ProcessEventsUntil([&] {
      const auto shown = program->Sim().Logger(0).DisplayValues();
      return shown.count("BR") && shown.at("BR") == "02";
    })) << [&] {
      std::string received = "the device received:";
      for (const auto& f : program->Sim().ReceivedFrames()) received += " " + f.Command + "(" + f.Param + ")";
      return received;
    }();
    Apply(*program);
    const auto screen = [&](int index) { return DeviceHexField(*program, "200", "9", index); };
    EXPECT_EQ(screen(4), 2u);
    EXPECT_EQ(screen(1), static_cast<std::uint32_t>(row.page));
    EXPECT_EQ(screen(2), static_cast<std::uint32_t>(row.backLight));
    EXPECT_EQ(screen(3), static_cast<std::uint32_t>(row.contrast));
    EXPECT_EQ(road::ChangedFields(before, program->Sim().Logger(0).Setting()),
              std::vector<std::string>{"[200] 9.4: 0 -> 2"});
    EXPECT_EQ(program->Unexpected(), "");
    program.reset();
  }
}

// Red (colour 4) for the first LED of step 1, then Temp (position 2) as the
// second channel: the definition gets a second column at once, with the
// first column's thresholds and the border one digit above the first
// column's (0). After Apply the device holds P3 = 2 << 16 | 1 and the two
// columns. The fault: the second channel was not stored (P3 stayed
// FFFF0001h, column 2 all zeros).
TEST_P(ModulePagesRoad, AColourThenASecondChannelOnTheShiftTabReachTheDevice) {
  OpenOn(ShiftLightLogger());
  Click("Simkart");
  TLEDDefinitionFrame* led = ModuleTab("Shift")->LEDDefinitionFrame;
  KeyOnList(led->ColourBox(0, 0), Qt::Key_4);
  Settle();
  ASSERT_EQ(led->ColourBox(0, 0)->currentText(), "4");
  KeyOnList(led->SecondChannelBox(), Qt::Key_T);
  Settle();
  ASSERT_EQ(led->SecondChannelBox()->currentText(), "Temp");
  Apply(*program);
  EXPECT_EQ(DeviceHexField(*program, "304", "2", 2), 0x00020001u);
  // Key B: the four step patterns, then eight columns of border and four
  // thresholds.
  const auto b = [&](int index) { return DeviceHexField(*program, "304", "B", index); };
  EXPECT_EQ(b(0), 4u);
  for (int step = 1; step < 4; ++step) EXPECT_EQ(b(step), 0u) << step;
  const std::uint32_t columns[3][5] = {{0, 1000, 2000, 3000, 4000}, {1, 1000, 2000, 3000, 4000}, {0, 0, 0, 0, 0}};
  for (int c = 0; c < 3; ++c)
    for (int e = 0; e < 5; ++e) EXPECT_EQ(b(4 + c * 5 + e), columns[c][e]) << "column " << c + 1 << " element " << e;
}

// Red for the first LED of step 1, Apply: of the whole setting only the
// step's pattern changed; the four thresholds of eight digits stay as they
// were. The fault: the page kept them as text of seven digits, and all four
// reached the device as 12345680 (BC6150h).
TEST_P(ModulePagesRoad, AColourChangedKeepsThresholdsOfEightDigits) {
  OpenOn(EightDigitShiftLogger());
  Click("Simkart");
  TLEDDefinitionFrame* led = ModuleTab("Shift")->LEDDefinitionFrame;
  ASSERT_TRUE(road::Usable(led->ValueEdit(0, 1)));
  EXPECT_EQ(led->ValueEdit(0, 1)->text().toStdString(), "12345678");
  const loggersim::SettingStore before = program->Sim().Logger(0).Setting();
  KeyOnList(led->ColourBox(0, 0), Qt::Key_4);
  Settle();
  ASSERT_EQ(led->ColourBox(0, 0)->currentText(), "4");
  Apply(*program);
  EXPECT_EQ(road::ChangedFields(before, program->Sim().Logger(0).Setting()),
            std::vector<std::string>{"[304] B.0: 0 -> 4"});
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(DeviceHexField(*program, "304", "B", 5 + i), 0xBC614Eu + 2u * static_cast<std::uint32_t>(i)) << i;
}

// What a user does on one tab of the module frame, what the other tab then
// shows of the LED channel, and which bits of its device field (key, index)
// that gives after Apply.
struct ModuleAction {
  const char* tab;
  std::function<void(TShiftLightModuleFrame&)> act;
  const char* other;
  std::function<std::string(TShiftLightModuleFrame&)> shown;
  std::string expected;
  const char* key;
  int index;
  std::uint32_t mask, value;
};

std::string Ticked(const QCheckBox* box) { return box->isChecked() ? "ticked" : "unticked"; }

// The LED channel is an output: it shows on the "Shift" tab and on the
// "Status" tab, and two fields on both: "Shift light function active" and
// "Turned On" are bit 40h of its mode, the first channel and the input
// channel the low half of its P3. An action on either tab shows on the
// other, and the device holds it after Apply; then the same back from the
// other tab. From a module whose shift light is off and from one whose
// light is on. The fault: the frame stored last wrote its own field,
// loaded before the user's action.
TEST_P(ModulePagesRoad, AnActionOnOneTabShowsOnTheOtherAndTheLastActionWins) {
  const auto tickShift = [](TShiftLightModuleFrame& m) { ClickIndicator(m.LEDDefinitionFrame->TurnOnBox()); };
  const auto tickStatus = [](TShiftLightModuleFrame& m) { ClickIndicator(m.OutputFrame->ModeOnBox); };
  const auto shiftTick = [](TShiftLightModuleFrame& m) { return Ticked(m.LEDDefinitionFrame->TurnOnBox()); };
  const auto statusTick = [](TShiftLightModuleFrame& m) { return Ticked(m.OutputFrame->ModeOnBox); };
  const ModuleAction turnOnShift{"Shift", tickShift, "Status", statusTick, "ticked", "1", 2, 0x40, 0x40};
  const ModuleAction turnOffStatus{"Status", tickStatus, "Shift", shiftTick, "unticked", "1", 2, 0x40, 0};
  const ModuleAction turnOffShift{"Shift", tickShift, "Status", statusTick, "unticked", "1", 2, 0x40, 0};
  const ModuleAction turnOnStatus{"Status", tickStatus, "Shift", shiftTick, "ticked", "1", 2, 0x40, 0x40};
  // Temp (position 2) as the first channel; Rpm (position 1) as the input.
  const ModuleAction firstTemp{"Shift", [](TShiftLightModuleFrame& m) { KeyOnList(m.LEDDefinitionFrame->FirstChannelBox(), Qt::Key_T); },
                               "Status", [](TShiftLightModuleFrame& m) { return m.OutputFrame->ChannelNrBox->currentText().toStdString(); },
                               "Temp", "2", 2, 0xFFFFFFFF, 0xFFFF0002};
  const ModuleAction inputRpm{"Status", [](TShiftLightModuleFrame& m) { KeyOnList(m.OutputFrame->ChannelNrBox, Qt::Key_R); },
                              "Shift", [](TShiftLightModuleFrame& m) { return m.LEDDefinitionFrame->FirstChannelBox()->currentText().toStdString(); },
                              "Rpm", "2", 2, 0xFFFFFFFF, 0xFFFF0001};
  const struct Row {
    bool startOn;
    std::vector<ModuleAction> actions;
  } rows[] = {{false, {turnOnShift, turnOffStatus, firstTemp, inputRpm}}, {true, {turnOffStatus, turnOnShift}},
              {true, {turnOffShift, turnOnStatus}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.startOn ? "from on" : "from off");
    OpenOn(ShiftLightLogger(row.startOn));
    Click("Simkart");
    for (const ModuleAction& a : row.actions) {
      SCOPED_TRACE(std::string("on the tab ") + a.tab + ", shown on " + a.other + " as " + a.expected);
      a.act(*ModuleTab(a.tab));
      Settle();
      EXPECT_EQ(a.shown(*ModuleTab(a.other)), a.expected);
      Apply(*program);
      EXPECT_EQ(DeviceHexField(*program, "304", a.key, a.index) & a.mask, a.value);
    }
    EXPECT_EQ(program->Unexpected(), "");
    program.reset();
  }
}

// "ab" typed after "GoPro" in the camera's Name field: the editor stays on
// show through both keys and Apply, and the device's interface is named
// "GoProab". The fault: the first key closed the editor and "GoProa" went
// to the device.
TEST_P(ModulePagesRoad, TheCameraNameTypedKeyByKeyReachesTheDeviceAndTheEditorStays) {
  OpenCamera();
  if (HasFatalFailure()) return;
  auto* name = CameraField<QLineEdit>("GoProNameEdit");
  ASSERT_TRUE(road::Usable(name));
  ASSERT_EQ(name->text(), "GoPro");
  road::TypeAtEnd(name, "ab");
  ASSERT_TRUE(fInterfaceEdit->Displayed) << "the editor closed";
  Apply(*program);
  EXPECT_EQ(DeviceField(*program, "101", "1", 7), "GoProab");
  EXPECT_TRUE(fInterfaceEdit->Displayed) << "the editor left the page after Apply";
  auto* shown = CameraField<QLineEdit>("GoProNameEdit");
  ASSERT_TRUE(road::Usable(shown));
  EXPECT_EQ(shown->text(), "GoProab");
}

// Rpm picked as the trigger channel: the shown threshold 13,5 stays and is
// read back as 13.5, which is 13.5 digits of Rpm; a half goes to the even
// neighbour, so the device's trigger channel holds P1 = 14 (Eh) and P3 = 1.
// The faults: the decimal comma ended the number (P1 0, or 13 from a reader
// that stops at the comma).
TEST_P(ModulePagesRoad, AnotherTriggerChannelKeepsTheShownThreshold) {
  OpenCamera();
  if (HasFatalFailure()) return;
  auto* trigger = CameraField<QComboBox>("TriggerChannelBox");
  auto* value = CameraField<QLineEdit>("TriggerValueEdit");
  ASSERT_TRUE(road::Usable(trigger));
  ASSERT_TRUE(road::Usable(value));
  ASSERT_EQ(trigger->currentIndex(), 0);
  ASSERT_EQ(value->text().trimmed(), "13,5");
  KeyOnList(trigger, Qt::Key_Down);
  Settle();
  ASSERT_TRUE(fInterfaceEdit->Displayed);
  ASSERT_TRUE(road::Usable(CameraField<QLineEdit>("TriggerValueEdit")));
  EXPECT_EQ(CameraField<QLineEdit>("TriggerValueEdit")->text().trimmed(), "13,5");
  Apply(*program);
  EXPECT_EQ(DeviceHexField(*program, "304", "2", 2), 1u);
  EXPECT_EQ(DeviceHexField(*program, "304", "2", 0), 14u);
  auto* shown = CameraField<QLineEdit>("TriggerValueEdit");
  ASSERT_TRUE(road::Usable(shown));
  EXPECT_EQ(shown->text().trimmed(), "14");
}

// The Status tab of the shift-light module shows the output's switching
// values in units of its input channel (Speed: 13.5 and 40.5); a user types
// new ones with a decimal comma, "7,5" and "22,5", and after Apply the
// device holds them in digits of Speed: 15 (Fh) and 45 (2Dh), the window
// bit (Mode 10h) set as the two differ. The faults: a reader that fails on
// the comma stored 0, one that stops at it 14 and 44.
TEST_P(ModulePagesRoad, TheStatusTabReadsSwitchingValuesTypedWithADecimalComma) {
  OpenOn(StatusLogger());
  Click("Simkart");
  TOutputFrame* output = ModuleTab("Status")->OutputFrame;
  ASSERT_TRUE(road::Usable(output->LowAlarmEdit));
  ASSERT_TRUE(road::Usable(output->HighAlarmEdit));
  EXPECT_EQ(output->ChannelNrBox->currentText(), "Speed");
  EXPECT_EQ(output->LowAlarmEdit->text(), "13.5");
  EXPECT_EQ(output->HighAlarmEdit->text(), "40.5");
  const struct Row {
    QLineEdit* field;
    const char* typed;
  } rows[] = {{output->LowAlarmEdit, "7,5"}, {output->HighAlarmEdit, "22,5"}};
  for (const Row& row : rows) {
    road::TypeInto(row.field, row.typed);
    Settle();
  }
  Apply(*program);
  const auto p = [&](int index) { return DeviceHexField(*program, "304", "2", index); };
  EXPECT_EQ(p(3), 0xFu);
  EXPECT_EQ(p(4), 0x2Du);
  EXPECT_EQ(p(2), 0xFFFF0000u) << "the input stays Speed";
  EXPECT_EQ(DeviceHexField(*program, "304", "1", 2) & 0x50u, 0x50u) << "turned on, switching window";
}

// The first channel of a shift-light definition set to "- none -" on the
// logger's LED page: shown again, the definition has no first channel and
// says so, on the logger's page (its LED page is filled with it) and on
// the LED channel's own page, each time after the page was filled and the
// collection let go (the tests' lock watch fails a message shown while the
// collection is held and the search runs). The faults: the logger page's
// definition said nothing; the channel page said it with the collection
// held.
TEST_P(ModulePagesRoad, AnLedDefinitionWithoutItsFirstChannelIsToldWithTheCollectionLetGo) {
  OpenOn(ShiftLightLogger());
  Click("Simkart");
  TLEDDefinitionFrame* led = ModuleTab("Shift")->LEDDefinitionFrame;
  KeyOnList(led->FirstChannelBox(), Qt::Key_Home);
  Settle();
  ASSERT_EQ(led->FirstChannelBox()->currentText(), "- none -");
  Click("01 ");
  QTreeWidgetItem* shift = program->FindItem([](QTreeWidgetItem* i) { return i->text(0).endsWith(" Shift"); });
  ASSERT_NE(shift, nullptr);
  const std::string shiftText = shift->text(0).toStdString();
  for (const std::string& item : {std::string("Simkart"), shiftText}) {
    SCOPED_TRACE(item);
    program->Ui().ExpectMessage("Error setting LED-Sheet! Invalid first channel number!");
    Click(item);
    EXPECT_EQ(program->Ui().Pending(), 0u) << "the message was not shown";
    // Another page between, so that the next click fills its page anew.
    Click("01 ");
  }
  EXPECT_EQ(program->Unexpected(), "");
}

// Speed of the shift-light module switched on, calibrated and sampled by
// the program, drives LEDs of its own whose first channel (P3 FFh) is
// beyond the channel list: its page says so whenever it is filled.
std::string ShiftLightLoggerWithSpeedLeds() {
  loggersim::SettingStore s;
  s.Load(ShiftLightLogger());
  s.SetField("300", "1", 1, "2");
  s.SetField("300", "1", 2, "80");
  s.SetField("300", "2", 2, "FFFF00FF");
  for (int i = 0; i < 44; ++i) s.SetField("300", "B", i, s.Field("304", "B", i));
  return s.PartText(0);
}

// A channel page reloaded by a change made elsewhere (Speed set to zero
// from the calibration bars while its page shows): the reload says again
// what the LED definition lacks, once the collection is let go (the lock
// watch fails a message shown while the collection is held and the search
// runs). The fault: the reload said it with the collection held.
TEST_P(ModulePagesRoad, AChannelPageReloadedByAChangeElsewhereTellsWithTheCollectionLetGo) {
  OpenOn(ShiftLightLoggerWithSpeedLeds());
  const char* const told = "Error setting LED-Sheet! Invalid first channel number!";
  program->Ui().ExpectMessage(told);
  Click("01 ");
  ASSERT_EQ(program->Ui().Pending(), 0u) << "the page said nothing";
  ASSERT_EQ(program->Start().ActivePage, "EinzelKanalSeite");
  // Told when the bars' command fills the page, and when the change
  // reloads it.
  program->Ui().ExpectMessage(told);
  program->Ui().ExpectMessage(told);
  road::WhenShown bars(road::Named("FGraphicMultiBar"), [&](QWidget* w) {
    road::BarMenu(w, "Set &Channel Zero");
    QTest::keyClick(w, Qt::Key_X, Qt::AltModifier);
  });
  road::ClickMenuBar(&program->Main(), {"&View", "&Calibration"});
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return bars.Done(); }));
  EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return program->Ui().Pending() == 0; }))
      << "the page was not reloaded";
  Settle();
  EXPECT_EQ(program->Unexpected(), "");
}

// A display's output channel takes no channel of another logger: Speed of
// the logger "Simkart" copied and pasted on the output "Out" of the display
// "Dashkart" is refused in a box, shown with the logger collection let go,
// and the output stays as it was. The fault: the box was up with the
// collection held.
TEST_P(ModulePagesRoad, AnInputOfAnotherLoggerPastedOnADisplayOutputIsRefusedWithTheCollectionLetGo) {
  loggersim::SettingStore s;
  s.Load(SimkartWith("9=0,0,1,1F,0,\r\n", "",
                     "[304]\r\n"
                     "1=40,0,40,0,1,1,64,0,0,0,\r\n"
                     "2=0,0,0,0,0,0,0,\r\n"
                     "3=1,1,0,3F800000,0,0,3F800000,\r\n"
                     "4=Out,V,,0,\"\",0,,\r\n"
                     "5=0,0,0,0,0,0,\r\n"
                     "6=1,0,,005,,5,\r\n"
                     "7=0,0,0,0,0,\r\n"));
  s.SetField("200", "1", 0, "Dashkart");
  s.SetHexField("200", "5", 0, 0x12);
  s.SetHexField("200", "4", 3, 0x1A2C);
  s.SetHexField("200", "4", 2, 0xFF);
  testsupport::ProgramWindowOptions options;
  options.Link = GetParam();
  options.Loggers = {testsupport::SimkartLogger(), s.PartText(0)};
  options.SearchAddresses = "17,18,";
  program = std::make_unique<testsupport::ProgramWindow>(options);
  program->Main().resize(1280, 960);
  // A channel item of the logger, by the start and the end of its text.
  const auto channelOf = [&](const char* logger, const char* start, const char* end) {
    return program->FindItem([&](QTreeWidgetItem* i) {
      if (!i->text(0).startsWith(start) || !i->text(0).endsWith(end)) return false;
      for (QTreeWidgetItem* up = i->parent(); up; up = up->parent())
        if (up->text(0) == logger) return true;
      return false;
    });
  };
  ASSERT_TRUE(testsupport::ProcessEventsUntil(
      [&] { return channelOf("Simkart", "01 ", "") && channelOf("Dashkart", "", " Out") && !InSearch; }, 60000))
      << road::TreeShown(*program);
  QTreeWidget* tree = program->Main().LoggerTree();
  road::ClickItem(tree, channelOf("Simkart", "01 ", ""));
  Settle();
  road::ClickPopupItem(tree, channelOf("Simkart", "01 ", ""), "&Copy");
  Settle();
  road::ClickItem(tree, channelOf("Dashkart", "", " Out"));
  Settle();
  const std::string outText = channelOf("Dashkart", "", " Out")->text(0).toStdString();
  program->Ui().ExpectShownMessage(program->ProgramUi(), "An output channel of a display");
  road::SeenDialog seen;
  bool held = true;
  road::WhenShown box(road::MessageBoxWith("An output channel of a display"), [&](QWidget* w) {
    held = program->Start().Comm.Systems()->LockedByThisThread();
    road::AnswerBox(seen, Qt::Key_Return)(w);
  });
  road::ClickPopupItem(tree, channelOf("Dashkart", "", " Out"), "&Paste");
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return box.Done(); }));
  Settle();
  EXPECT_EQ(seen.text, "An output channel of a display can only take an output channel.\n\nNothing was copied.");
  EXPECT_FALSE(held) << "the box was up with the logger collection held";
  EXPECT_NE(channelOf("Dashkart", outText.c_str(), ""), nullptr) << road::TreeShown(*program);
  EXPECT_FALSE(program->Start().ApplyEnabled);
  EXPECT_EQ(program->Ui().Pending(), 0u);
  EXPECT_EQ(program->Unexpected(), "");
}

// A camera whose trigger channel points past the channel list (P3 63h):
// its list shows no channel, and Apply after another change of the camera
// (its name) stores the trigger as none chosen, P3 0. The fault: the
// trigger was stored only when its own fields were edited, so the index
// beyond the list survived.
TEST_P(ModulePagesRoad, ATriggerBeyondTheChannelListIsStoredAsNoneOnApply) {
  loggersim::SettingStore s;
  s.Load(CameraLogger());
  s.SetHexField("304", "2", 2, 0x63);
  OpenOn(s.PartText(0));
  Click("GoPro");
  ASSERT_NE(fInterfaceEdit, nullptr);
  ASSERT_TRUE(fInterfaceEdit->Displayed);
  auto* trigger = CameraField<QComboBox>("TriggerChannelBox");
  ASSERT_NE(trigger, nullptr);
  EXPECT_EQ(trigger->currentIndex(), -1);
  auto* name = CameraField<QLineEdit>("GoProNameEdit");
  road::TypeAtEnd(name, "x");
  Apply(*program);
  EXPECT_EQ(DeviceField(*program, "101", "1", 7), "GoProx");
  EXPECT_EQ(DeviceHexField(*program, "304", "2", 2), 0u);
  EXPECT_EQ(DeviceHexField(*program, "304", "2", 0), 27u) << "the threshold stays (its 27 digits, shown as 13,5)";
}

INSTANTIATE_TEST_SUITE_P(Roads, ModulePagesRoad, ::testing::Values(SimLink::Tcp, SimLink::Pty),
                         [](const auto& info) { return road::LinkName(info.param); });

}  // namespace ModulePagesRoadTestFile
