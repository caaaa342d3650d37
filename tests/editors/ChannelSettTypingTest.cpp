// The channel-setting window on channels of a setting read from a settings
// text, driven through its widgets: what typing into the picture fields
// stores, a rate picked from a list that took free text, OK without an
// edit, the focus for the sensor info of a display alarm, and the stacking
// of the parameter group on screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "comm/BasicLogger.h"
#include "editors/channel/AlarmFrame.h"
#include "editors/channel/ChannelSettFrame.h"
#include "editors/channel/ChannelSetting.h"
#include "frame/widgets/PictureEdit.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "settings/SettingTextReader.h"
#include "tests/settings/TestSettingsServices.h"
#include "tests/editors/WidgetSuite.h"

namespace ChannelSettTypingTestFile {

// A logger of 1000 Hz, address 1, device kind 2, with eight channels:
// [300+i] 1=typ,subtyp,mode,status,divider,resolution,main rate;
// 2=P1,P2,P3,MinAlarm,MaxAlarm; 3=identity; 4=name; 7=borders; A=words.
const char* const kSetting =
    "[200]\r\n1=Kart,3E8,8,0,0,0,1,,\r\n3=0,0,0,0,0,0,0,2,\r\n5=1,0,0,0,0,\r\n"
    "[300]\r\n1=20,0,0,0,1,10,3E8,\r\n2=0,0,0,0,0,\r\n3=1,1,0,3F800000,0,0,3F800000,\r\n4=Remain,,,0,\"\",0,,\r\n"
    "[301]\r\n1=20,0,0,0,1,10,3E8,\r\n2=0,0,0,0,0,\r\n3=1,1,0,3F800000,0,0,3F800000,\r\n4=Start,,,0,\"\",0,,\r\n"
    "[302]\r\n1=2,100,0,0,1,C,3E8,\r\n2=0,0,0,0,0,\r\n3=1,1,0,3F800000,0,0,3F800000,\r\n4=Bridge,,,0,\"\",0,,\r\n"
    "[303]\r\n1=1,2000,0,0,1,1,3E8,\r\n2=0,0,0,0,0,\r\n3=1,1,0,3F800000,0,0,3F800000,\r\n4=Switch,,,0,\"\",0,,\r\n"
    "A=0,0,0,0,\r\n"
    "[304]\r\n1=2,0,0,0,3,C,3E8,\r\n2=0,0,0,0,0,\r\n3=1,1,0,3F800000,0,0,3F800000,\r\n4=Temp,,,0,\"\",0,,\r\n"
    "7=0,0,C0555555,47F12065,0,\r\nA=0,0,0,0,\r\n"
    "[305]\r\n1=100,0,400,0,1,10,3E8,\r\n2=0,0,2350,0,0,\r\n3=1,1,0,3F800000,0,0,3F800000,\r\n4=Mux,,,0,\"\",0,,\r\n"
    "A=0,0,0,0,\r\n"
    "[306]\r\n1=800,0,40,0,1,10,3E8,\r\n2=0,0,0,0,0,\r\n3=1,1,0,3F800000,0,0,3F800000,\r\n4=Alarm,,,0,\"\",0,,\r\n"
    "[307]\r\n1=1,0,0,0,1,1,3E8,\r\n2=0,0,0,0,0,\r\n3=1,1,0,3F800000,0,0,3F800000,\r\n4=Door,,,0,\"\",0,,\r\n"
    // Calibration allowed (subtyp 2); 9=fixpoint multiplier, divisor,
    // offset: digits * 2 / 3 + 0.
    "[308]\r\n1=2,2,0,0,1,C,3E8,\r\n2=0,0,0,0,0,\r\n3=1,1,0,3F800000,0,0,3F800000,\r\n4=Fix,,,0,\"\",0,,\r\n"
    "9=2,3,0,\r\n";

enum { kRemain, kEvent, kBridge, kSpecial, kTemp, kMux, kAlarm, kDigital, kFix };

class TypingTest : public WidgetSuite {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ReadSettingText(std::string(kSetting), logger.Setting));
    LastChannelSettPage.clear();
  }
  T_Channel& Ch(int i) { return *logger.Channels()->GetObject(i); }
  TChannelSettFrame& Frame() { return *window->ChannelSettFrame; }

  // Runs `during` once the window's loop runs; EditChannel's result.
  bool Edit(int index, TChannelEditType type, std::function<void(TfChannelSetting&)> during) {
    QTimer::singleShot(0, [this, during] {
      window->activateWindow();
      (void)QTest::qWaitForWindowActive(window.get());
      during(*window);
    });
    return EditChannel(&logger, &Ch(index), type, 0);
  }
  // Replaces the text of a field by typing, as the user does.
  void TypeInto(const std::string& field, const QString& keys) {
    TChannelSettFrame& f = Frame();
    const TCtlState& c = f.Model.C(field);
    f.ShowPage(c.Page);
    auto* e = qobject_cast<QLineEdit*>(f.Control(field));
    ASSERT_NE(e, nullptr) << field;
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, keys);
  }
  std::string TextOf(const std::string& field) { return static_cast<TPictureEdit*>(Frame().Control(field))->Text(); }
  // Leaves the field with the mouse on OK, as the user ends the window.
  static void ClickOk(TfChannelSetting& w) { QTest::mouseClick(w.OkButton(), Qt::LeftButton); }

  TestSettingsServices services;
  platform::ScriptedUi ui;
  platform::ScopedUi scoped{ui};
  TBasicLogger logger{nullptr, 1, false};
  std::unique_ptr<TfChannelSetting> window = std::make_unique<TfChannelSetting>();
};

// Each field takes only what its picture allows: a mistyped character is
// refused instead of reaching the device as 0.
TEST_F(TypingTest, TypedKeysGoThroughTheFieldsPictures) {
  const struct Row {
    const char* what;
    int channel;
    const char* field;
    const char* keys;
    const char* shown;
    std::function<std::int64_t(const TLoggerChannel&)> stored;
    std::int64_t want;
  } rows[] = {
      // "hh:mm": the colon comes after the hours; 07:05 is 7 * 100 + 5.
      {"remain time", kRemain, "P1Edit", "0705", "07:05", [](const TLoggerChannel& d) { return d.Params.P1; }, 705},
      {"event P1", kEvent, "P1Edit", "x7", "7", [](const TLoggerChannel& d) { return d.Params.P1; }, 7},
      // "####.#": no letter, one decimal; P2 stores tenths.
      {"bridge P2", kBridge, "P2Edit", "12a3.45", "123.4", [](const TLoggerChannel& d) { return d.Params.P2; }, 1234},
      {"bridge P1", kBridge, "P1Edit", "2b5", "25", [](const TLoggerChannel& d) { return d.Params.P1; }, 25},
      {"digital P3", kSpecial, "P3Edit", "1c2", "12", [](const TLoggerChannel& d) { return d.Params.P3 & 0xFFFF; }, 12},
      {"digital P2", kSpecial, "P2Edit", "4d", "4", [](const TLoggerChannel& d) { return d.Params.P2; }, 4},
      {"special border", kSpecial, "SpezialDigitalLowerBorderEdit", "5q0", "50",
       [](const TLoggerChannel& d) { return d.TempCorrection.M1; }, 50},
      {"temperature M1", kTemp, "TCM1Edit", "q12", "12", [](const TLoggerChannel& d) { return d.TempCorrection.M1; }, 12},
      {"temperature O2", kTemp, "TCO2Edit", "-3z", "-3", [](const TLoggerChannel& d) { return d.TempCorrection.O2; }, -3},
      // Fixpoint multiplier and offset: 16-bit signed; the divisor 16-bit
      // unsigned. A key that leaves the range is taken back at once.
      {"fix multiplier", kFix, "FixMultiEdit", "12a3", "123", [](const TLoggerChannel& d) { return d.FixFormula.FixMulti; }, 123},
      {"fix multiplier 40000", kFix, "FixMultiEdit", "40000", "4000",
       [](const TLoggerChannel& d) { return d.FixFormula.FixMulti; }, 4000},
      {"fix multiplier 32767", kFix, "FixMultiEdit", "32767", "32767",
       [](const TLoggerChannel& d) { return d.FixFormula.FixMulti; }, 32767},
      {"fix multiplier -32769", kFix, "FixMultiEdit", "-32769", "-3276",
       [](const TLoggerChannel& d) { return d.FixFormula.FixMulti; }, -3276},
      {"fix multiplier -32768", kFix, "FixMultiEdit", "-32768", "-32768",
       [](const TLoggerChannel& d) { return d.FixFormula.FixMulti; }, -32768},
      {"fix divisor 70000", kFix, "FixDiviEdit", "70000", "7000", [](const TLoggerChannel& d) { return d.FixFormula.FixDivi; }, 7000},
      {"fix divisor 65535", kFix, "FixDiviEdit", "6553x5", "65535",
       [](const TLoggerChannel& d) { return d.FixFormula.FixDivi; }, 65535},
      {"fix divisor sign", kFix, "FixDiviEdit", "-4", "4", [](const TLoggerChannel& d) { return d.FixFormula.FixDivi; }, 4},
      {"fix offset", kFix, "FixOffsetEdit", "-5x0", "-50", [](const TLoggerChannel& d) { return d.FixFormula.FixOffset; }, -50},
      {"fix offset 32768", kFix, "FixOffsetEdit", "32768", "3276",
       [](const TLoggerChannel& d) { return d.FixFormula.FixOffset; }, 3276},
  };
  for (const Row& r : rows) {
    std::string shown;
    const bool changed = Edit(r.channel, cetNormal, [&](TfChannelSetting& w) {
      TypeInto(r.field, r.keys);
      shown = TextOf(r.field);
      ClickOk(w);
    });
    EXPECT_TRUE(changed) << r.what;
    EXPECT_EQ(shown, r.shown) << r.what;
    EXPECT_EQ(r.stored(Ch(r.channel).Data), r.want) << r.what;
  }
}

// Values outside a field's range are taken back when the field is left:
// the multiplex counter (0..255) keeps 35 instead of storing 300 as 44.
TEST_F(TypingTest, ValuesOutsideTheRangeAreTakenBackOnLeaving) {
  std::string shown;
  Edit(kMux, cetNormal, [&](TfChannelSetting& w) {
    TypeInto("CalcMuxCounterEdit6", "300");
    ClickOk(w);
    shown = TextOf("CalcMuxCounterEdit6");
  });
  EXPECT_EQ(shown, "35");
  EXPECT_EQ((Ch(kMux).Data.Params.P3 >> 8) & 0xFF, 35);
  EXPECT_EQ((Ch(kMux).Data.Params.P3 >> 4) & 0xF, 5);
  // The digital threshold (0..255) likewise; 200 stays.
  Edit(kDigital, cetNormal, [&](TfChannelSetting& w) {
    TypeInto("ThresHoldEdit", "200");
    QTest::keyClick(Frame().Control("ThresHoldEdit"), Qt::Key_Tab);
    TypeInto("ThresHoldEdit", "256");
    ClickOk(w);
  });
  EXPECT_EQ(static_cast<std::uint32_t>(Ch(kDigital).Data.Params.P3) >> 24, 200u);
  // The fixpoint divisor is 1..65535: a 0 left in the field is taken back.
  Edit(kFix, cetNormal, [&](TfChannelSetting& w) {
    TypeInto("FixDiviEdit", "0");
    ClickOk(w);
    shown = TextOf("FixDiviEdit");
  });
  EXPECT_EQ(shown, "3");
  EXPECT_EQ(Ch(kFix).Data.FixFormula.FixDivi, 3);
}

// A rate picked from a list that took free text reaches the record.
TEST_F(TypingTest, ARatePickedFromTheEditableListIsStored) {
  bool editable = false;
  const bool changed = Edit(kTemp, cetNormal, [&](TfChannelSetting& w) {
    auto* box = qobject_cast<QComboBox*>(Frame().Control("RateBox"));
    Frame().ShowPage("ParameterSeite");
    editable = box->isEditable();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);  // the first item: 1000
    ClickOk(w);
  });
  EXPECT_TRUE(editable);
  EXPECT_TRUE(changed);
  EXPECT_EQ(Ch(kTemp).Data.Status.Sampling, 1000.0f);
}

// Borders of more than seven digits: OK without an edit is no change.
TEST_F(TypingTest, OkWithoutAnEditIsNoChange) {
  const TLoggerChannel before = Ch(kTemp).Data;
  EXPECT_FALSE(Edit(kTemp, cetNormal, [](TfChannelSetting& w) { ClickOk(w); }));
  EXPECT_EQ(Ch(kTemp).Data.Diverse.GrenzeUnten, before.Diverse.GrenzeUnten);
  EXPECT_EQ(Ch(kTemp).Data.Diverse.GrenzeOben, before.Diverse.GrenzeOben);
}

// The sensor info of a display alarm channel is its alarm text.
TEST_F(TypingTest, TheSensorInfoOfADisplayAlarmFocusesItsText) {
  QWidget* focused = nullptr;
  QWidget* text = nullptr;
  Edit(kAlarm, cetSInfo, [&](TfChannelSetting& w) {
    focused = w.focusWidget();
    text = Frame().AlarmFrame()->AlarmTextEdit();
    w.CloseCancelled();
  });
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(focused, text);
}

// The parameter group on screen: every row one pitch below the one before,
// labels beside their fields, the group one row higher than its rows.
TEST_F(TypingTest, TheParameterGroupStacksItsFieldsOnScreen) {
  TChannelSettFrame frame;
  frame.resize(700, 700);
  frame.show();
  const auto check = [&](int index, std::vector<std::pair<const char*, const char*>> fields, int rows) {
    TChannelSettFrame::ShowChannel(&frame, &logger, &Ch(index));
    frame.ShowPage("ParameterSeite");
    QApplication::processEvents();
    auto* box = qobject_cast<QGroupBox*>(frame.Control("ParameterGroup"));
    ASSERT_NE(box, nullptr);
    const auto topIn = [&](const char* name) { return frame.Control(name)->mapTo(box, QPoint(0, 0)); };
    const int pitch = topIn(fields[1].first).y() - topIn(fields[0].first).y();
    EXPECT_GT(pitch, frame.Control("P1Edit")->height() - 1) << index;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const QPoint field = topIn(fields[i].first);
      if (i > 0) {
        EXPECT_NEAR(field.y() - topIn(fields[i - 1].first).y(), pitch, 1) << index << " " << fields[i].first;
      }
      const QPoint label = topIn(fields[i].second);
      EXPECT_NEAR(label.y(), field.y(), 2) << index << " " << fields[i].second;
      EXPECT_LE(label.x() + frame.Control(fields[i].second)->width(), field.x()) << index << " " << fields[i].second;
    }
    // Design: rows at 16 + 24 * row, the group 24 + 24 * rows high.
    EXPECT_NEAR(box->height(), pitch * (rows + 1), 2) << index;
    EXPECT_NEAR(topIn(fields[0].first).y(), pitch * 16 / 24, 2) << index;
  };
  check(kDigital, {{"P1Edit", "P1Label"}, {"P2Edit", "P2Label"}, {"P3Edit", "P3Label"}, {"ThresHoldEdit", "ThresholdLabel"}}, 4);
  check(kSpecial,
        {{"P1Edit", "P1Label"}, {"P2Edit", "P2Label"}, {"P3Edit", "P3Label"}, {"ThresHoldEdit", "ThresholdLabel"},
         {"SpezialDigitalChannelBox", "sdInputChannelLabel"}},
        7);
  check(kBridge, {{"P1Edit", "P1Label"}, {"P2Edit", "P2Label"}, {"P3Edit", "P3Label"}}, 3);
}

// A frame shown as a window of its own that goes while one of its fields
// has the focus and an edit: the field loses the focus as the window goes,
// after the frame's model is gone, and must not report to it (this ended
// the program); the edit is dropped. Fields of the frame, a field whose
// typed value is outside its range (taken back on leaving), and a field of
// the display alarm's sub-frame.
TEST_F(TypingTest, AFrameDestroyedWhileShownWithAFocusedEditedFieldDropsTheEdit) {
  const struct Row {
    int channel;
    const char* field;
    const char* keys;
  } rows[] = {
      {kBridge, "P1Edit", "7"},
      {kBridge, "NameEdit", "x"},
      {kMux, "CalcMuxCounterEdit6", "300"},
      {kAlarm, "AlarmTextEdit", "y"},
  };
  for (const Row& r : rows) {
    const TLoggerChannel before = Ch(r.channel).Data;
    auto* frame = new TChannelSettFrame;
    frame->resize(700, 700);
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame)) << r.field;
    TChannelSettFrame::ShowChannel(frame, &logger, &Ch(r.channel));
    // The alarm text is the sub-frame's: its page is the sub-frame's.
    frame->ShowPage(frame->Model.C(frame->Model.Has(r.field) ? r.field : "AlarmFrame").Page);
    auto* e = qobject_cast<QLineEdit*>(frame->Control(r.field));
    ASSERT_NE(e, nullptr) << r.field;
    ASSERT_TRUE(e->isVisible()) << r.field;
    e->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(e->hasFocus()) << r.field;
    e->selectAll();
    QTest::keyClicks(e, r.keys);
    QApplication::processEvents();
    EXPECT_NO_THROW(delete frame) << r.field;
    QApplication::processEvents();
    EXPECT_EQ(Ch(r.channel).Data.Name.Name.str(), before.Name.Name.str()) << r.field;
    EXPECT_EQ(Ch(r.channel).Data.Params.P1, before.Params.P1) << r.field;
    EXPECT_EQ(Ch(r.channel).Data.Params.P3, before.Params.P3) << r.field;
  }
}

}  // namespace ChannelSettTypingTestFile
