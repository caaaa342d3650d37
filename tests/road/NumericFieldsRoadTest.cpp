// Every numeric field of the program's dialogs and pages, typed as a user
// types: a value (with a fraction where the field holds one, with the point
// or comma the field itself shows) typed over the field key by key, each key
// handled by the program; the field left with Tab; then what the setting or
// the dialog's result holds is read back. A field that refuses a key,
// rewrites what was typed, or truncates it fails with the dialog's and the
// field's names.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comm/LoggerSystemCollection.h"
#include "editors/channel/ChannelSettFrame.h"
#include "editors/interface/InterfaceEdit.h"
#include "editors/logger/LoggerSettingFrame.h"
#include "editors/logger/OutputFrame.h"
#include "editors/logger/ShiftLightModuleFrame.h"
#include "frame/widgets/NumEdit.h"
#include "frame/widgets/PictureEdit.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

#include "live/forms/InstPropEdit.h"
#include "live/forms/InstrumentBoard.h"
#include "live/forms/Instruments.h"
#include "live/forms/ObIns2Chann.h"
#include "live/forms/ObInsMeter.h"

namespace NumericFieldsRoadTestFile {

using road::Settle;
using testsupport::SimLink;

enum class Place { ChannelPage, LoggerPage, Interface, Meter, TwoChannel, ListEntry, Options };

using Entry = TInstrumentenParameterOneChannel;

struct FieldRow {
  Place place;
  const char* dialog;  // as the failure names it
  const char* page;    // the tab of a channel editor page
  const char* field;   // the field's object name, or the dialog member's name
  const char* typed;
  double value;  // what the setting or result then holds, worked out by hand
  // The value held: from the entry of an instrument dialog's result (the
  // entry `set` for the two-channel dialog), or, for a page, nothing: the
  // page is left and shown again from the setting.
  double (*held)(const Entry&) = nullptr;
  int set = 0;
};

// "01 Speed" here: 16 bits, calibrated 0.5 units a digit (Multi 1, Divi 2,
// M1 0.5), shown with 5 places before and 2 after the point, with its alarm
// enabled (SubTyp and Mode bit 4) between 16 and 4096 digits, and holding a
// fix formula (key 9).
std::string Logger() {
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLogger());
  s.SetHexField("300", "1", 1, 0x12);
  s.SetField("300", "3", 0, "1");
  s.SetField("300", "3", 1, "2");
  s.SetField("300", "3", 3, "3F000000");
  s.SetField("300", "5", 1, "52");
  s.SetField("300", "9", 0, "1");
  s.SetField("300", "9", 1, "1");
  s.SetField("300", "9", 2, "0");
  s.SetHexField("300", "1", 2, 0x10);
  s.SetHexField("300", "2", 3, 0x10);
  s.SetHexField("300", "2", 4, 0x1000);
  return s.PartText(0);
}

// The same logger with starting conditions (its last channel, "04", is the
// "TRIGGER" counting from "01 Speed") and a mounting position (angles in
// hundredths of a degree, the regression in samples at 100 Hz).
std::string LoggerWithStartAndMounting() {
  loggersim::SettingStore s;
  s.Load(Logger());
  s.SetField("303", "4", 0, "TRIGGER");
  s.SetField("303", "2", 2, "0");
  for (int i = 0; i < 4; ++i) s.SetField("200", "E", i, "0");
  return s.PartText(0);
}

// The same logger with the action camera "GoPro" (interface 1, Typ 10)
// and its trigger channel "GOPRO_TRIGGER" (position 4): "01 Speed" starts
// the camera (P3 0) at 19h = 25 digits.
std::string CameraLogger() {
  loggersim::SettingStore s;
  s.Load(Logger());
  return s.PartText('1') +
         "[101]\r\n1=A,0,0,0,0,0,0,GoPro,\r\n2=0,0,0,0,0,0,0,\r\n3=0,C1,Hero,H9,\r\n4=Video,Photo,\r\nC=AB,\r\n" +
         s.PartText('2') + s.PartText('3') +
         "[304]\r\n1=1,0,0,0,1,10,64,0,0,0,\r\n2=19,0,0,0,0,0,0,\r\n3=1,1,0,3F800000,0,0,3F800000,\r\n"
         "4=GOPRO_TRIGGER,V,,0,\"\",0,,\r\n5=0,0,0,0,0,0,\r\n6=2,0,,005,,5,\r\n7=0,0,0,0,0,\r\n" +
         s.PartText('4');
}

double ValueFrom(const Entry& e) { return e.ValueFrom; }
double ValueTo(const Entry& e) { return e.ValueTo; }
double DigitsFrom(const Entry& e) { return e.DigitsFrom; }
double DigitsTo(const Entry& e) { return e.DigitsTo; }
double WarnFrom(const Entry& e) { return e.WarnFrom; }
double WarnTo(const Entry& e) { return e.WarnTo; }
double AlarmFrom(const Entry& e) { return e.AlarmFrom; }
double AlarmTo(const Entry& e) { return e.AlarmTo; }
double MinAlarmTime(const Entry& e) { return e.MinAlarmTime; }

// Alarm borders are held as digits: 12.5 and 250.5 units are 25 and 501
// digits, shown again as the same values. The fix formula page edits whole
// numbers; its copy of the calibration the multiplicator and offset.
const FieldRow kRows[] = {
    {Place::ChannelPage, "Channel editor", "ParameterSeite", "LowAlarmEdit", "12.5", 12.5},
    {Place::ChannelPage, "Channel editor", "ParameterSeite", "HighAlarmEdit", "250.5", 250.5},
    {Place::ChannelPage, "Channel editor", "AnalyseSeite", "MultiplicatorEdit", "0.25", 0.25},
    {Place::ChannelPage, "Channel editor", "AnalyseSeite", "OffSetEdit", "-1.5", -1.5},
    {Place::ChannelPage, "Channel editor", "AnalyseSeite", "LowerBorderEdit", "12.5", 12.5},
    {Place::ChannelPage, "Channel editor", "AnalyseSeite", "UpperBorderEdit", "300.25", 300.25},
    {Place::ChannelPage, "Channel editor", "ParameterSeite", "BeforeEdit", "6", 6},
    {Place::ChannelPage, "Channel editor", "ParameterSeite", "AfterEdit", "3", 3},
    {Place::ChannelPage, "Channel editor", "FixFormulaSheet", "FixMultiEdit", "-12", -12},
    {Place::ChannelPage, "Channel editor", "FixFormulaSheet", "FixDiviEdit", "7", 7},
    {Place::ChannelPage, "Channel editor", "FixFormulaSheet", "FixOffsetEdit", "100", 100},
    {Place::ChannelPage, "Channel editor", "FixFormulaSheet", "FixMultiplicatorEdit", "0.25", 0.25},
    {Place::ChannelPage, "Channel editor", "FixFormulaSheet", "FixAnaOffSetEdit", "-1.5", -1.5},
    // The start value is a value of "01 Speed" (0.5 units a digit, 12.5 is
    // 25 digits); angles are held in hundredths of a degree, the regression
    // in samples at 100 Hz (1.25 s is 125).
    {Place::LoggerPage, "Logger page", "General", "StartValueEdit", "12.5", 12.5},
    {Place::LoggerPage, "Logger page", "Mounting position", "AngleX", "-12.5", -12.5},
    {Place::LoggerPage, "Logger page", "Mounting position", "AngleY", "7.25", 7.25},
    {Place::LoggerPage, "Logger page", "Mounting position", "AngleZ", "180", 180},
    {Place::LoggerPage, "Logger page", "Mounting position", "RegressionEdit", "1.25", 1.25},
    // The camera's trigger value is a value of "01 Speed", shown with a
    // decimal comma as the system's number texts show it: 7,5 is 15 digits.
    {Place::Interface, "Interface editor", "", "TriggerValueEdit", "7,5", 7.5},
    // The options hold whole numbers: backup copies 0 to 99, search loops
    // at most 10, the ping time-out 100 to 60000 ms.
    {Place::Options, "Options", "", "BackupEdit", "7", 7},
    {Place::Options, "Options", "", "SearchLoopEdit", "4", 4},
    {Place::Options, "Options", "", "PingTimeoutEdit", "2500", 2500},
    {Place::Meter, "Single-channel instrument dialog", "", "ValueFromField", "-12.5", -12.5, ValueFrom},
    {Place::Meter, "Single-channel instrument dialog", "", "ValueToField", "12,5", 12.5, ValueTo},
    {Place::Meter, "Single-channel instrument dialog", "", "DigitsFromField", "-40", -40, DigitsFrom},
    {Place::Meter, "Single-channel instrument dialog", "", "DigitsToField", "4000", 4000, DigitsTo},
    {Place::Meter, "Single-channel instrument dialog", "", "WarnFromField", "10.25", 10.25, WarnFrom},
    {Place::Meter, "Single-channel instrument dialog", "", "WarnToField", "90.75", 90.75, WarnTo},
    {Place::Meter, "Single-channel instrument dialog", "", "AlarmFromField", "5.5", 5.5, AlarmFrom},
    {Place::Meter, "Single-channel instrument dialog", "", "AlarmToField", "95.5", 95.5, AlarmTo},
    {Place::Meter, "Single-channel instrument dialog", "", "MinAlarmTimeField", "250", 250, MinAlarmTime},
    {Place::TwoChannel, "Two-channel instrument dialog", "", "ValueFromField", "-12.5", -12.5, ValueFrom, 0},
    {Place::TwoChannel, "Two-channel instrument dialog", "", "ValueToField", "12,5", 12.5, ValueTo, 0},
    {Place::TwoChannel, "Two-channel instrument dialog", "", "DigitsToField", "4000", 4000, DigitsTo, 0},
    {Place::TwoChannel, "Two-channel instrument dialog", "", "ValueToField", "7.25", 7.25, ValueTo, 1},
    {Place::TwoChannel, "Two-channel instrument dialog", "", "DigitsFromField", "-40", -40, DigitsFrom, 1},
    {Place::ListEntry, "Multi-channel list entry", "", "ValueFromField", "-12.5", -12.5, ValueFrom},
    {Place::ListEntry, "Multi-channel list entry", "", "ValueToField", "12,5", 12.5, ValueTo},
    {Place::ListEntry, "Multi-channel list entry", "", "DigitsToField", "4000", 4000, DigitsTo},
};

// The field's number, read as a user reads it (a decimal comma is a point).
double Shown(const QLineEdit* field) { return field->text().trimmed().replace(',', '.').toDouble(); }

// Types over the field key by key and leaves it with Tab; a failure names
// the dialog and the field when a key was refused, rewrote or cut the text.
void TypeAndLeave(const FieldRow& row, QLineEdit* field) {
  const std::string where = std::string(row.dialog) + ": " + row.field;
  ASSERT_TRUE(road::Usable(field)) << where << " is not there to type into";
  QPointer<QLineEdit> at(field);
  QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  std::string sofar;
  for (const char* c = row.typed; *c; ++c) {
    ASSERT_TRUE(at && road::Usable(at)) << where << " went before the key '" << *c << "'";
    QTest::keyClick(at, *c);
    Settle();
    sofar += *c;
    ASSERT_TRUE(at) << where << " went after the key '" << *c << "'";
    EXPECT_EQ(at->text().toStdString(), sofar) << where << " after the key '" << *c << "'";
  }
  QTest::keyClick(at, Qt::Key_Tab);
  Settle();
  if (at) {
    EXPECT_EQ(at->text().toStdString(), row.typed) << where << " once left";
  }
}

QLineEdit* MeterField(TfObIns_Meter* d, const std::string& name) {
  const std::pair<const char*, QLineEdit*> fields[] = {
      {"ValueFromField", d->ValueFromField}, {"ValueToField", d->ValueToField},   {"DigitsFromField", d->DigitsFromField},
      {"DigitsToField", d->DigitsToField},   {"WarnFromField", d->WarnFromField}, {"WarnToField", d->WarnToField},
      {"AlarmFromField", d->AlarmFromField}, {"AlarmToField", d->AlarmToField},   {"MinAlarmTimeField", d->MinAlarmTimeField}};
  for (const auto& [n, f] : fields)
    if (name == n) return f;
  return nullptr;
}

QLineEdit* TwoChannelField(TfObIns_2Chann::TSetControls& c, const std::string& name) {
  const std::pair<const char*, QLineEdit*> fields[] = {{"ValueFromField", c.ValueFromField},
                                                       {"ValueToField", c.ValueToField},
                                                       {"DigitsFromField", c.DigitsFromField},
                                                       {"DigitsToField", c.DigitsToField}};
  for (const auto& [n, f] : fields)
    if (name == n) return f;
  return nullptr;
}

QLineEdit* LoggerPageField(TLoggerSettingFrame* f, const std::string& name) {
  const std::pair<const char*, QLineEdit*> fields[] = {{"NameEdit", f->NameEdit},
                                                       {"StartValueEdit", f->StartValueEdit},
                                                       {"AngleX", f->AngleEdits[0]},
                                                       {"AngleY", f->AngleEdits[1]},
                                                       {"AngleZ", f->AngleEdits[2]},
                                                       {"RegressionEdit", f->RegressionEdit}};
  for (const auto& [n, e] : fields)
    if (name == n) return e;
  return nullptr;
}

class NumericFields : public road::RoadTest {
 protected:
  // The channel editor's pages: each field typed, left, the page left for
  // another node and shown again; the field shows what the setting holds.
  // The logger page likewise, its tab clicked by caption.
  void PageRows(Place place) {
    const char* node = place == Place::LoggerPage ? "Simkart" : place == Place::Interface ? "GoPro" : "01 ";
    for (const FieldRow& row : kRows) {
      if (row.place != place) continue;
      SCOPED_TRACE(std::string(row.dialog) + ": " + row.field);
      const auto field = [&]() -> QLineEdit* {
        Click(node);
        if (place == Place::Interface) return fInterfaceEdit ? qobject_cast<QLineEdit*>(fInterfaceEdit->Field(row.field)) : nullptr;
        if (place == Place::LoggerPage) {
          TLoggerSettingFrame* frame = program->Main().LoggerSettingFrame();
          road::ClickTab(frame->LoggerPageControl, row.page);
          Settle();
          return LoggerPageField(frame, row.field);
        }
        QWidget* root = program->Main().ChannelSettFrame();
        road::ClickTabOf(root, row.page);
        Settle();
        return root->findChild<QLineEdit*>(row.field);
      };
      TypeAndLeave(row, field());
      Click("Channels");
      QLineEdit* again = field();
      ASSERT_NE(again, nullptr);
      EXPECT_DOUBLE_EQ(Shown(again), row.value)
          << row.dialog << ": " << row.field << " shows \"" << again->text().toStdString() << "\" from the setting";
    }
  }

  // The instrument dialogs: a new instrument per row, the channel "01
  // Speed" chosen, the field typed and left, OK; the instrument's record is
  // read.
  void DialogRows(Place place) {
    program->Ui().ExpectQuestion(platform::Answer::No);  // the changed board is not saved
    std::vector<std::unique_ptr<road::WhenShown>> hands;
    bool boardShown = false;
    road::WhenShown board(road::Named("fInstrumentBoard"), [&](QWidget* w) {
      boardShown = true;
      for (const FieldRow& row : kRows) {
        if (row.place != place) continue;
        SCOPED_TRACE(std::string(row.dialog) + ": " + row.field);
        const auto meter = [&row](QWidget* dw) {
          auto* d = dynamic_cast<TfObIns_Meter*>(dw);
          ASSERT_NE(d, nullptr);
          road::KeyOnList(d->ChannelBox, Qt::Key_Down);
          Settle();
          TypeAndLeave(row, MeterField(d, row.field));
          road::ClickButton(d->OkButton);
        };
        if (place == Place::Meter) {
          hands.push_back(std::make_unique<road::WhenShown>(road::Named("fObIns_Meter"), meter));
          road::DropInstrument(w, 1);
        } else if (place == Place::TwoChannel) {
          hands.push_back(std::make_unique<road::WhenShown>(road::Named("fObIns_2Chann"), [&row](QWidget* dw) {
            auto* d = dynamic_cast<TfObIns_2Chann*>(dw);
            ASSERT_NE(d, nullptr);
            for (TfObIns_2Chann::TSetControls& c : d->Set) road::KeyOnList(c.ChannelBox, Qt::Key_Down);
            Settle();
            TypeAndLeave(row, TwoChannelField(d->Set[row.set], row.field));
            road::ClickButton(d->OkButton);
          }));
          road::DropInstrument(w, 12);
        } else {
          hands.push_back(std::make_unique<road::WhenShown>(road::Named("fInstPropEdit"), [&, meter](QWidget* lw) {
            auto* list = dynamic_cast<TfInstPropEdit*>(lw);
            ASSERT_NE(list, nullptr);
            hands.push_back(std::make_unique<road::WhenShown>(road::Named("fObIns_Meter"), meter));
            road::ClickButton(list->AddButton);
            road::ClickButton(list->OkButton);
          }));
          road::DropInstrument(w, 15);
        }
        Settle();
        const TInstrumentArray& all = static_cast<TfInstrumentBoard*>(w)->Instruments();
        TInstrumentRecord* rec = all.empty() ? nullptr : RecordOf(all.back().Instrument);
        ASSERT_TRUE(rec && static_cast<int>(rec->Params.ParamArray.size()) > row.set) << "no instrument was placed";
        EXPECT_DOUBLE_EQ(row.held(rec->Params.ParamArray[static_cast<std::size_t>(row.set)]), row.value)
            << row.dialog << ": " << row.field << " in the dialog's result";
      }
      w->close();
    });
    road::ClickMenuBar(&program->Main(), {"&View", "Software-Dashboard", "Create &New"});
    ASSERT_TRUE(boardShown);
    for (const auto& h : hands) EXPECT_TRUE(h->Done());
  }
};

// The options dialog (Device > Settings): every field typed and left, OK;
// opened again, each shows what the program's settings now hold.
TEST_P(NumericFields, TheOptionsKeepWhatIsTyped) {
  OpenOn(Logger());
  for (bool typing : {true, false}) {
    bool shown = false;
    road::WhenShown options(road::Named("FEditCommParams"), [&](QWidget* d) {
      shown = true;
      for (const FieldRow& row : kRows) {
        if (row.place != Place::Options) continue;
        auto* field = d->findChild<QLineEdit*>(row.field);
        ASSERT_NE(field, nullptr) << row.field;
        road::ShowPageOf(d, field);
        if (typing) {
          TypeAndLeave(row, field);
        } else {
          EXPECT_DOUBLE_EQ(Shown(field), row.value)
              << row.dialog << ": " << row.field << " shows \"" << field->text().toStdString() << "\" when opened again";
        }
      }
      road::ClickButton(road::ButtonOf(d, typing ? "&OK" : "&Cancel"));
    });
    road::ClickMenuBar(&program->Main(), {"&Device", "&Settings"});
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return options.Done(); }));
    ASSERT_TRUE(shown);
    Settle();
  }
}

TEST_P(NumericFields, TheChannelEditorPagesKeepWhatIsTyped) {
  OpenOn(Logger());
  PageRows(Place::ChannelPage);
}

// The multiplicator typed key by key passes through "0" and "0.", each
// stored as typed: the alarm of "01 Speed" (16 and 4096 digits, shown as 8
// and 2048 units) stays enabled, its borders the values shown (32 and 8192
// digits at 0.25 units a digit).
TEST_P(NumericFields, AMultiplicatorTypedKeepsTheAlarm) {
  OpenOn(Logger());
  const FieldRow multiplicator{Place::ChannelPage, "Channel editor", "AnalyseSeite", "MultiplicatorEdit", "0.25", 0.25};
  Click("01 ");
  QWidget* root = program->Main().ChannelSettFrame();
  road::ClickTabOf(root, "AnalyseSeite");
  Settle();
  TypeAndLeave(multiplicator, root->findChild<QLineEdit*>("MultiplicatorEdit"));
  Click("Channels");
  Click("01 ");
  road::ClickTabOf(root, "ParameterSeite");
  Settle();
  auto* alarm = root->findChild<QCheckBox*>("AlarmCheckBox");
  ASSERT_NE(alarm, nullptr);
  EXPECT_TRUE(alarm->isChecked()) << "the alarm was switched off";
  for (const auto& [name, value] : {std::pair{"LowAlarmEdit", 8.0}, std::pair{"HighAlarmEdit", 2048.0}}) {
    auto* field = root->findChild<QLineEdit*>(name);
    ASSERT_NE(field, nullptr) << name;
    EXPECT_TRUE(road::Usable(field)) << name << " is disabled";
    EXPECT_DOUBLE_EQ(Shown(field), value) << name << " shows \"" << field->text().toStdString() << "\"";
  }
}

TEST_P(NumericFields, TheLoggerPageKeepsWhatIsTyped) {
  OpenOn(LoggerWithStartAndMounting());
  PageRows(Place::LoggerPage);
}

TEST_P(NumericFields, TheInterfaceEditorKeepsWhatIsTyped) {
  OpenOn(CameraLogger());
  PageRows(Place::Interface);
}

TEST_P(NumericFields, TheInstrumentDialogsKeepWhatIsTyped) {
  OpenOn(Logger());
  for (Place p : {Place::Meter, Place::TwoChannel, Place::ListEntry}) {
    DialogRows(p);
    if (HasFatalFailure()) return;
  }
}

// ---------------------------------------------------------------- mistyping
//
// What a user sees in a field is what the program keeps: every field of
// the logger page, the interface editor and the routing page that the
// program corrects on leaving (raises, rounds to what the setting holds,
// takes back) or that has a mask or a length, typed as a user mistypes it:
// a letter, a value beyond the field's range, one place too many, an
// emptied field, a value the setting holds only in whole steps; then Tab
// and Apply. Each row says what the field shows once left (a refused key is
// not there), what the user is told, what the device then holds and what
// the field shows after Apply. Whatever the texts, the value shown once
// left is the value shown after Apply, and the program's own setting holds
// what the device holds.

// The logger of the table above with a shift-light line (four LEDs), its
// output "Shift" (position 4, on) switching from "01 Speed" (P3 FFFF0000h)
// between 1Bh and 51h digits (13.5 and 40.5 units, shown by Speed's mask
// "#####.##"); the event channels "Laptime" (position 5, 54000 = D2F0h: 90 %
// of 60 s in ms) and "GAP" (position 6, 900 = 384h: 90 % of 1000 m) with the
// table "GAP" (the gap function); the clock 2024-01-15 12:30:45; four
// interfaces: "Ethernet" (TCP/IP 192.168.1.50, gateway 192.168.1.1, mask
// 255.255.255.0, time-out 5000), "SioLine" (serial with its CAN routing
// group: send identifier 100h, receive identifier 101h; buffer 100h, wait
// time 10 = 1.0 ms), "RadioLink" (radio channel 5, transmit power 0, no
// lists) and "CAN2"; CAN1 routes (SubTyp 800h: the routes are editable) the
// base identifier 123h to CAN2; its mounting position all 0.
std::string MistypeLogger() {
  loggersim::SettingStore s;
  s.Load(LoggerWithStartAndMounting());
  s.SetHexField("100", "1", 1, 0x800);
  loggersim::SettingStore all;
  all.Load(s.PartText('1') + "8=123,\r\n" +
           "[101]\r\n1=3,0,0,0,0,0,0,Ethernet,\r\n2=C0,A8,1,32,\r\n3=C0,A8,1,1,\r\n4=FF,FF,FF,0,\r\n"
           "5=0,11,22,33,44,55,\r\n6=1388,0,0,0,\r\n"
           "[102]\r\n1=2,1000,0,0,1C200,0,0,SioLine,\r\n3=100,101,0,\r\n4=0,0,100,A,\r\n"
           "[103]\r\n1=4,0,0,0,FA,0,0,RadioLink,\r\n2=5,0,0,\r\n"
           "[104]\r\n1=1,0,0,0,7A120,0,0,CAN2,\r\n2=7FF,1FFFFFFF,0,1C,0,100,0,\r\n" +
           s.PartText('2') + "10=4,4,7,8,1,2,4,4,\r\nD=2024,01,15,12,30,45,\r\n" + s.PartText('3') +
           "[304]\r\n1=40,0,40,0,1,1,64,0,0,0,\r\n2=0,0,FFFF0000,1B,51,0,0,\r\n3=1,1,0,3F800000,0,0,3F800000,\r\n"
           "4=Shift,V,,0,\"\",0,,\r\n5=0,0,0,0,0,0,\r\n6=1,0,,005,,5,\r\n7=0,0,0,0,0,\r\n"
           "[305]\r\n1=20,0,0,0,1,10,64,0,0,0,\r\n2=D2F0,0,0,0,0,0,0,\r\n3=1,1,0,3F800000,0,0,3F800000,\r\n"
           "4=Laptime,V,,0,\"\",0,,\r\n5=0,0,0,0,0,0,\r\n6=1,0,,006,,6,\r\n7=0,0,0,0,0,\r\n"
           "[306]\r\n1=20,0,0,0,1,10,64,0,0,0,\r\n2=384,0,0,0,0,0,0,\r\n3=1,1,0,3F800000,0,0,3F800000,\r\n"
           "4=GAP,V,,0,\"\",0,,\r\n5=0,0,0,0,0,0,\r\n6=1,0,,007,,7,\r\n7=0,0,0,0,0,\r\n" +
           s.PartText('4'));
  all.SetField("400", "1", 3, "GAP");
  return all.PartText(0);
}

struct MistypeRow {
  const char* dialog;
  const char* node;   // the tree node that shows the field
  const char* field;  // the field's name
  const char* typed;  // typed over the whole field; "" empties it
  const char* told;   // part of what the user is told, nullptr: nothing
  const char* shown;  // once left with Tab
  const char* section;
  const char* key;
  int index;
  const char* device;  // the device's field after Apply
  const char* after;   // what the field shows after Apply
};

// Worked out by hand. Speed counts 0.5 units a digit: 7.3 is 14.6 digits,
// stored as 15 and shown as 7.5 once left; 22.20 is 44.4, stored as 44
// (2Ch), shown as 22; 12345 is 24690 (6072h). The rows run in order, each
// on what the rows before left.
const MistypeRow kMistyped[] = {
    {"Logger page, Status tab", "Simkart", "LowAlarmEdit", "7.3", nullptr, "7.5", "304", "2", 3, "F", "7.5"},
    {"Logger page, Status tab", "Simkart", "HighAlarmEdit", "x", nullptr, "40.5", "304", "2", 4, "51", "40.5"},
    {"Logger page, Status tab", "Simkart", "HighAlarmEdit", "22.205", nullptr, "22", "304", "2", 4, "2C", "22"},
    {"Logger page, Status tab", "Simkart", "LowAlarmEdit", "123456", nullptr, "12345", "304", "2", 3, "6072", "12345"},
    // An emptied border is no value: it shows the border the output kept.
    {"Logger page, Status tab", "Simkart", "LowAlarmEdit", "", nullptr, "12345", "304", "2", 3, "6072", "12345"},
    // The start threshold, a value of "01 Speed" (12 is 24 = 18h digits,
    // 1.25 is 2.5, stored as 2 and shown as 1 once left): a number, no
    // letter.
    {"Logger page, General", "Simkart", "StartValueEdit", "12x", nullptr, "12", "303", "2", 0, "18", "12"},
    {"Logger page, General", "Simkart", "StartValueEdit", "x", nullptr, "12", "303", "2", 0, "18", "12"},
    {"Logger page, General", "Simkart", "StartValueEdit", "", nullptr, "12", "303", "2", 0, "18", "12"},
    {"Logger page, General", "Simkart", "StartValueEdit", "1.25", nullptr, "1", "303", "2", 0, "2", "1"},
    // The logger's name takes 16 characters.
    {"Logger page, General", "Simkart", "NameEdit", "SimkartABCDEFGHIJ", nullptr, "SimkartABCDEFGHI", "200", "1", 0,
     "SimkartABCDEFGHI", "SimkartABCDEFGHI"},
    // Angles: mask "####.##", -327.68 to 327.67 degrees, held in hundredths
    // (12 is 4B0h, 7.25 2D5h); a value beyond the range is taken back when
    // the field is left, and the user told; an emptied angle shows the one
    // kept. The regression: mask "##.###", -99 to 99 s, held in samples at
    // 100 Hz (1.234 s is 123 = 7Bh, shown as 1.230 once left; 10 s 1000 =
    // 3E8h).
    {"Logger page, Mounting position", "Simkart", "AngleX", "12x", nullptr, "12", "200", "E", 0, "4B0", "12.00"},
    {"Logger page, Mounting position", "Simkart", "AngleX", "400", "Angle X", "12.00", "200", "E", 0, "4B0", "12.00"},
    {"Logger page, Mounting position", "Simkart", "AngleY", "7.255", nullptr, "7.25", "200", "E", 1, "2D5", "7.25"},
    {"Logger page, Mounting position", "Simkart", "AngleX", "", nullptr, "12.00", "200", "E", 0, "4B0", "12.00"},
    {"Logger page, Mounting position", "Simkart", "RegressionEdit", "1.2345", nullptr, "1.230", "200", "E", 3, "7B",
     "1.230"},
    {"Logger page, Mounting position", "Simkart", "RegressionEdit", "x", nullptr, "1.230", "200", "E", 3, "7B", "1.230"},
    {"Logger page, Mounting position", "Simkart", "RegressionEdit", "100", nullptr, "10", "200", "E", 3, "3E8",
     "10.000"},
    // The clock takes digits only, 4 for the year and 2 for the others.
    {"Logger page, Realtime clock", "Simkart", "MonthEdit", "1x", nullptr, "1", "200", "D", 1, "1", "1"},
    {"Logger page, Realtime clock", "Simkart", "YearEdit", "20255", nullptr, "2025", "200", "D", 0, "2025", "2025"},
    // The gap function holds 90 % of whole metres and of whole seconds (in
    // ms): 15 m is 13.5, held as 14 (Eh, halves to even), which is 15.6 m,
    // shown as 16 once left; 123456 m (six digits at most) is 111110.4, held
    // as 111110 = 1B206h; 75 s is 67500 = 107ACh.
    {"Logger page, Gap function", "Simkart", "GapTrackLengthEdit", "1.5", nullptr, "16", "306", "2", 0, "E", "16"},
    {"Logger page, Gap function", "Simkart", "GapTrackLengthEdit", "1234567", nullptr, "123456", "306", "2", 0, "1B206",
     "123456"},
    {"Logger page, Gap function", "Simkart", "GapExpLaptimeEdit", "75x", nullptr, "75", "305", "2", 0, "107AC", "75"},
    // An address byte takes 0 to 255: the third key of "300" is refused
    // and the user told; the device gets the 30 the field shows.
    {"Interface editor, TCP/IP", "Ethernet", "IPFeld4", "300", "IP-address", "30", "101", "2", 3, "1E", "30"},
    {"Interface editor, TCP/IP", "Ethernet", "IPFeld4", "x", nullptr, "30", "101", "2", 3, "1E", "30"},
    // A decimal point in a whole-number field is refused and the user told;
    // the keys after it are taken.
    {"Interface editor, TCP/IP", "Ethernet", "IPFeld4", "2.5", "IP-address", "25", "101", "2", 3, "19", "25"},
    // An emptied field shows the number it held once left.
    {"Interface editor, TCP/IP", "Ethernet", "IPFeld4", "", nullptr, "25", "101", "2", 3, "19", "25"},
    {"Interface editor, TCP/IP", "Ethernet", "GateFeld3", "256", "Gateway", "25", "101", "3", 2, "19", "25"},
    {"Interface editor, TCP/IP", "Ethernet", "MaskFeld1", "-1", nullptr, "1", "101", "4", 0, "1", "1"},
    // Identifier and mask fields take hexadecimal digits, as many as the
    // field has (CAN1's "Global Mask Short" 4, held 7FFh; its base
    // identifier 100h); the serial line's identifiers are standard ones
    // (0 to 7FFh), and its send identifier may not be 1.
    {"Interface editor, CAN", "CAN1", "GMSFeld", "12G", nullptr, "12", "100", "2", 0, "12", "0012"},
    {"Interface editor, CAN", "CAN1", "GMSFeld", "abcde", nullptr, "ABCD", "100", "2", 0, "ABCD", "ABCD"},
    {"Interface editor, CAN", "CAN1", "CanIDFeld", "", nullptr, "0100", "100", "2", 5, "100", "0100"},
    {"Interface editor, serial", "Serial interface", "SioCanIdEdit", "800", "Send-ID", "80", "102", "3", 0, "80", "080"},
    {"Interface editor, serial", "Serial interface", "SioCanIdEdit", "1", "Identifier 0x01 is not allowed!", "080", "102",
     "3", 0, "80", "080"},
    // The time-out takes digits only (a whole number up to 2147483647); a
    // time-out of 1 to 4999 ms is raised to 5000 once left.
    {"Interface editor, TCP/IP", "Ethernet", "TimeOutEdit", "6000x", nullptr, "6000", "101", "6", 0, "1770", "6000"},
    {"Interface editor, TCP/IP", "Ethernet", "TimeOutEdit", "9999999999", "Timeout", "999999999", "101", "6", 0,
     "3B9AC9FF", "999999999"},
    {"Interface editor, TCP/IP", "Ethernet", "TimeOutEdit", "7.5", "Timeout", "5000", "101", "6", 0, "1388", "5000"},
    {"Interface editor, TCP/IP", "Ethernet", "TimeOutEdit", "", nullptr, "5000", "101", "6", 0, "1388", "5000"},
    {"Interface editor, serial", "Serial interface", "SioBufferSizeEdit", "2x", nullptr, "2", "102", "4", 2, "2", "2"},
    {"Interface editor, serial", "Serial interface", "SioWaitTimeEdit", "2.5", "Waittime", "25", "102", "4", 3, "19", "25"},
    {"Interface editor, serial", "Serial interface", "SioWaitTimeEdit", "", nullptr, "25", "102", "4", 3, "19", "25"},
    // The radio channel takes 0 to 63 ("[0-63]"), the transmit power -128
    // to 127 dBm.
    {"Interface editor, radio", "RadioLink", "RFChannelEdit", "64", "Radio channel", "6", "103", "2", 0, "6", "6"},
    {"Interface editor, radio", "RadioLink", "RFChannelEdit", "x", nullptr, "6", "103", "2", 0, "6", "6"},
    {"Interface editor, radio", "RadioLink", "TransmitEdit", "130", "Transmit power", "13", "103", "2", 2, "D", "13"},
    {"Interface editor, radio", "RadioLink", "TransmitEdit", "1.5", "Transmit power", "15", "103", "2", 2, "F", "15"},
    // A "Base" route identifier takes 3 hexadecimal digits up to 7FFh: the
    // fourth key of "1ABC" is refused; FFFh is taken back when the field is
    // left, and the user told; emptied, it shows the identifier it holds.
    {"Interface editor, routing", "CAN1", "IdField", "1ABC", nullptr, "1AB", "100", "8", 0, "1AB", "1AB"},
    {"Interface editor, routing", "CAN1", "IdField", "fff", "CAN-ID", "1AB", "100", "8", 0, "1AB", "1AB"},
    {"Interface editor, routing", "CAN1", "IdField", "", nullptr, "1AB", "100", "8", 0, "1AB", "1AB"},
    // The fix formula's divisor takes 1 to 65535: 0 is taken back when the
    // field is left, and the channel keeps its divisor 1.
    {"Channel editor, fix formula", "01 ", "FixDiviEdit", "0", nullptr, "1", "300", "9", 1, "1", "1"},
    // The alarm borders of "01 Speed" are held in whole digits (0.5 units
    // a digit): 12.3 is 24.6, held as 25 = 19h, shown as 12.5 once left.
    {"Channel editor, parameters", "01 ", "LowAlarmEdit", "12.3", nullptr, "12.5", "300", "2", 3, "19", "12.5"},
};

// Two texts of a field that stand for the same value: as numbers (a
// decimal comma read as a point), else as hexadecimal digits without their
// leading zeros.
bool SameValueShown(const QString& a, const QString& b) {
  bool okA = false, okB = false;
  const double x = QString(a).replace(',', '.').toDouble(&okA), y = QString(b).replace(',', '.').toDouble(&okB);
  if (okA && okB) return std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(y));
  const auto digits = [](QString t) {
    while (t.size() > 1 && t.startsWith('0')) t.remove(0, 1);
    return t.toUpper();
  };
  return digits(a) == digits(b);
}

class MistypedFields : public road::RoadTest {
 protected:
  // The field of a row on show: the node clicked, the logger page's tab by
  // its caption (for the Status tab the "LED" page and its "Status" tab),
  // the interface editor's routing page.
  QLineEdit* FieldOf(const MistypeRow& row) {
    Click(row.node);
    const std::string dialog = row.dialog, loggerPage = "Logger page, ";
    if (dialog == "Logger page, Status tab") {
      TLoggerSettingFrame* frame = program->Main().LoggerSettingFrame();
      road::ClickTab(frame->LoggerPageControl, "LED");
      road::ClickTab(frame->ShiftLightModuleFrame->ShiftLightMainPageControl, "Status");
      Settle();
      return frame->ShiftLightModuleFrame->OutputFrame->findChild<QLineEdit*>(row.field);
    }
    if (dialog.rfind(loggerPage, 0) == 0) {
      TLoggerSettingFrame* frame = program->Main().LoggerSettingFrame();
      road::ClickTab(frame->LoggerPageControl, QString::fromStdString(dialog.substr(loggerPage.size())));
      Settle();
      if (QLineEdit* e = LoggerPageField(frame, row.field)) return e;
      return frame->LoggerPageControl->currentWidget()->findChild<QLineEdit*>(row.field);
    }
    if (dialog.rfind("Channel editor, ", 0) == 0) {
      QWidget* root = program->Main().ChannelSettFrame();
      road::ClickTabOf(root, dialog == "Channel editor, fix formula" ? "FixFormulaSheet" : "ParameterSeite");
      Settle();
      return root->findChild<QLineEdit*>(row.field);
    }
    if (!fInterfaceEdit) return nullptr;
    if (dialog == "Interface editor, routing") {
      for (QTabWidget* tabs : fInterfaceEdit->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
          if (tabs->tabText(i) == "Direct CAN routing") road::ClickTab(tabs, "Direct CAN routing");
      Settle();
      QWidget* route = fInterfaceEdit->findChild<QWidget*>("CanRouteFrame0");
      return route ? route->findChild<QLineEdit*>(row.field) : nullptr;
    }
    return qobject_cast<QLineEdit*>(fInterfaceEdit->Field(row.field));
  }
  // How the user leaves the field typed in: Tab, Return, or Apply straight
  // from it (the toolbar's button leaves the focus in the field).
  enum class Leave { Tab, Return, ApplyStraight };

  void Run(const MistypeRow& row, Leave leave = Leave::Tab) {
    const char* how = leave == Leave::Tab ? "Tab" : leave == Leave::Return ? "Return" : "Apply straight";
    const std::string where =
        std::string(row.dialog) + ": " + row.field + " typed \"" + row.typed + "\", left by " + how;
    SCOPED_TRACE(where);
    // Focus moves (Tab leaves a field) only in the active window; the
    // status window of the last Apply took it.
    program->Main().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&program->Main()));
    QLineEdit* field = FieldOf(row);
    ASSERT_TRUE(field && road::Usable(field)) << where << ": the field is not there";
    // The radio channel's hint when it is entered.
    if (std::string(row.field) == "RFChannelEdit") program->Ui().ExpectMessage();
    if (row.told) program->Ui().ExpectMessage(row.told);
    QPointer<QLineEdit> at(field);
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    Settle();
    QTest::keyClick(at, Qt::Key_A, Qt::ControlModifier);
    if (!*row.typed) QTest::keyClick(at, Qt::Key_Backspace);
    for (const char* c = row.typed; *c && at; ++c) {
      QTest::keyClick(at, *c);
      Settle();
    }
    ASSERT_TRUE(at) << where << ": the field went while typed";
    // Apply, unless every key was refused (a lone letter) or the emptied
    // field took no value (a route identifier): then nothing changed and
    // the device keeps what it held.
    const bool unchanged =
        std::string(row.typed) == "x" || (!*row.typed && std::string(row.dialog) == "Interface editor, routing");
    QString left;
    if (leave == Leave::ApplyStraight) {
      road::Apply(*program);
      EXPECT_EQ(program->Ui().Pending(), 0u) << where << ": the user was not told";
      // The interface editor is built anew by Apply: its field is found again below.
      if (!at) left = QString::fromStdString(row.after);
      else left = at->text();
    } else {
      QTest::keyClick(at, leave == Leave::Tab ? Qt::Key_Tab : Qt::Key_Return);
      Settle();
      EXPECT_EQ(program->Ui().Pending(), 0u) << where << ": the user was not told";
      ASSERT_TRUE(at) << where << ": the field went when left";
      left = at->text();
      EXPECT_EQ(left.toStdString(), row.shown) << where << ": shown once left";
      if (!unchanged) road::Apply(*program);
    }
    EXPECT_EQ(road::DeviceField(*program, row.section, row.key, row.index), row.device)
        << where << ": what reached the device";
    EXPECT_EQ(road::ProgramField(*program, row.section, row.key, row.index), row.device)
        << where << ": what the program's setting holds";
    QLineEdit* again = FieldOf(row);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->text().toStdString(), row.after) << where << ": shown after Apply";
    EXPECT_TRUE(SameValueShown(left, again->text()))
        << where << ": \"" << left.toStdString() << "\" was shown once left, \"" << again->text().toStdString()
        << "\" after Apply";
  }
};

// An entry outside a field's range is taken back, and the user told,
// however the field is left: by Tab, by Return, or by Apply straight from
// the field (the toolbar's button leaves the focus in the field); each way
// starts from what the field held before, as the entry is taken back. The
// fault: only leaving by focus took it back; Apply stored the entry (400
// degrees wrapped round in the device's hundredths).
bool OutsideTheRange(const MistypeRow& row) {
  const std::string field = row.field, typed = row.typed;
  return (field == "AngleX" && typed == "400") || (field == "IdField" && typed == "fff") ||
         (field == "FixDiviEdit" && typed == "0");
}

TEST_P(MistypedFields, EachFieldRefusesOrTellsAndTheDeviceGetsWhatIsShown) {
  OpenOn(MistypeLogger());
  for (const MistypeRow& row : kMistyped) {
    Run(row);
    if (HasFatalFailure()) return;
    if (!OutsideTheRange(row)) continue;
    for (Leave leave : {Leave::Return, Leave::ApplyStraight}) {
      Run(row, leave);
      if (HasFatalFailure()) return;
    }
  }
}

// The serial line's wait time, in units of 100 µs, is shown in ms beside
// it as the user types: "2" is 0.2 ms, "25" 2.5 ms. The fault: the label
// kept "1.0 ms" (the loaded 10) until the interface was shown again.
TEST_P(MistypedFields, TheWaitTimeLabelFollowsTheTyping) {
  OpenOn(MistypeLogger());
  Click("Serial interface");
  ASSERT_NE(fInterfaceEdit, nullptr);
  auto* field = qobject_cast<QLineEdit*>(fInterfaceEdit->Field("SioWaitTimeEdit"));
  auto* label = qobject_cast<QLabel*>(fInterfaceEdit->Field("WaitTimeLabel"));
  ASSERT_TRUE(road::Usable(field));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "1.0 ms");
  QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  for (const auto& [key, shown] : {std::pair{'2', "0.2 ms"}, std::pair{'5', "2.5 ms"}}) {
    QTest::keyClick(field, key);
    Settle();
    EXPECT_EQ(label->text().toStdString(), shown) << "after the key '" << key << "'";
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, MistypedFields, ::testing::Values(SimLink::Tcp),
                         [](const auto& info) { return road::LinkName(info.param); });

INSTANTIATE_TEST_SUITE_P(Roads, NumericFields, ::testing::Values(SimLink::Tcp),
                         [](const auto& info) { return road::LinkName(info.param); });

}  // namespace NumericFieldsRoadTestFile
