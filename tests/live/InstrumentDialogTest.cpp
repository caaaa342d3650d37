// The instrument dialogs offscreen: the wiring of the controls to their
// models (typed changes couple, filled ones do not), the formula check on OK
// with its message, layouts by type, the sound file and its folder, and the
// launchers handing a record back only on OK.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "frame/widgets/PictureEdit.h"
#include "frame/ParamHandler.h"
#include "live/forms/InstPropEdit.h"
#include "live/forms/ObIns2Chann.h"
#include "live/forms/ObInsMeter.h"
#include "platform/UiService.h"
#include "settings/ChannelFunctions.h"
#include "settings/Channels.h"
#include "settings/SettingsServices.h"
#include "tests/support/TestSupport.h"
#include "tests/live/StateGuards.h"
#include "tests/live/TestPictures.h"
#include "tests/live/LiveApp.h"

namespace InstrumentDialogTestFile {


using liveapp::EnsureApp;

// Drives the real dialogs without showing them. The fixture installs fixed texts, a parameter
// handler and three channels before each test and takes the first two away again afterwards. Some
// tests build a dialog and work its controls directly; others call a launcher, which passes its
// dialog to the global RunInstrumentDialog, replaced here by a script that clicks and returns the
// result. Type and Choose act as the user, while plain setText acts as the program, and the
// coupling depends on that difference. Message boxes and file prompts are answered by a
// ScriptedUi, which must be in place before the click that opens them.
struct FixedTexts : TSettingsServices {
  std::string TranslatorText(int Number) override {
    if (Number == 1300001) return "Missing channel";
    if (Number == 1060001) return "Parameters of";
    return "?";
  }
};

// QLineEdit emits textEdited for user input and not for setText, so the signal is sent by hand.
// The text goes in without passing the field's validator; tests of refused keys use
// QTest::keyClicks instead.
void Type(QLineEdit* field, const QString& text) {
  field->setText(text);
  emit field->textEdited(text);
}
// QComboBox emits activated for a user's choice and not for setCurrentIndex, so it is sent by hand
// after the index has changed.
void Choose(QComboBox* box, int item) {
  box->setCurrentIndex(item);
  emit box->activated(item);
}

class InstrumentDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt needs the application object before the first widget is created.
    EnsureApp();
    // Remembered so that TearDown can put it back. After the test texts_ is destroyed with the
    // fixture, and a pointer left to it would dangle.
    previousTexts_ = &SettingsServices();
    SetSettingsServices(&texts_);
    // A global that the fixture owns for one test. Its file lies in the temporary home, and
    // TearDown deletes it and sets the pointer to null for whatever runs next.
    ParamHandler = new TParamHandler(home_.Path("Telvano.Ini"));
    channels_.SetLength(3);
    // Cleared, on the identity calibration and 16 bits. Speed is then changed to 12 bits and 0.1 a
    // digit, so a switch between Speed and Wide changes both range and scale.
    for (int i = 0; i < 3; ++i) {
      T_Channel& ch = *channels_.GetObject(i);
      ClearChannel(ch, 100);
      ch.Data.Name.Name = names_[static_cast<std::size_t>(i)];
      ch.Data.Calc.Calibration = TCalibration{1, 0, 0, 1};
      ch.Data.Status.Resolution = 16;
    }
    T_Channel& speed = *channels_.GetObject(0);
    speed.Data.Status.Resolution = 12;
    speed.Data.Calc.Calibration = TCalibration{0.1f, 0, 0, 1};
    speed.Data.Name.Dimension = "km/h";
    channels_.NumberChannels();
    for (int i = 0; i < 3; ++i) channels_.GetObject(i)->Data.User.ChannelNr = i + 1;
    // Bit 0 is group 1. Wide and Oil temp are in it and Speed is not, which the list editor test
    // counts on.
    channels_.GetObject(2)->Data.Diverse.InGruppen = 1;
    channels_.GetObject(1)->Data.Diverse.InGruppen = 1;
  }
  void TearDown() override {
    delete ParamHandler;
    ParamHandler = nullptr;
    SetSettingsServices(previousTexts_);
  }
  T_Channel* Ch(int i) { return channels_.GetObject(i); }

  testsupport::TempHome home_;
  // Takes hold of the global runner before a test body overwrites it with a script.
  stateguard::Kept<std::function<int(QDialog&)>> dialogRunner_{RunInstrumentDialog};
  FixedTexts texts_;
  TSettingsServices* previousTexts_ = nullptr;
  T_Channels channels_;
  std::vector<std::string> names_{"Speed", "Oil temp", "Wide"};
};

TEST_F(InstrumentDialogs, SingleChannelDefaultsAndTypedCoupling) {
  TfObIns_Meter d(nullptr, &channels_, names_, 1);
  // The formula item follows the channels, so with three channels it is item 3.
  EXPECT_EQ(d.ChannelBox->count(), 4);  // three channels and "<Calculation Line>"
  EXPECT_FALSE(d.DigitsFromField->isEnabled());
  Choose(d.ChannelBox, 0);
  EXPECT_TRUE(d.DigitsFromField->isEnabled());
  EXPECT_EQ(d.DigitsToField->text(), "4095");
  // Read as a number, so the check does not depend on how the field formats 409.5.
  EXPECT_NEAR(d.ValueToField->AsDouble(), 409.5, 1e-3);
  EXPECT_EQ(d.Name2Field->text(), "Speed");
  EXPECT_EQ(d.UnitField->text(), "km/h");
  EXPECT_EQ(d.MinAlarmTimeField->text(), "100");
  // Typed: the other field follows.
  Type(d.DigitsFromField, "1000");
  EXPECT_NEAR(d.ValueFromField->AsDouble(), 100, 1e-3);
  // Put in without typing: nothing follows.
  d.DigitsToField->setText("2000");
  EXPECT_NEAR(d.ValueToField->AsDouble(), 409.5, 1e-3);
  // The names box enables the names.
  d.NamesBox->setChecked(false);
  EXPECT_FALSE(d.Name1Field->isEnabled());
  d.NamesBox->setChecked(true);
  EXPECT_TRUE(d.Name2Field->isEnabled());
}

TEST_F(InstrumentDialogs, PicturesForReview) {
  const QString dir = TestPicturesFolder("instrument-gallery");
  // One picture for each of four different panel arrangements. The test checks that the files can
  // be written, not what they show.
  for (int type : {1, 9, 15, 18}) {
    TfObIns_Meter d(nullptr, &channels_, names_, type);
    // A channel is chosen first, so the picture has enabled fields with contents.
    Choose(d.ChannelBox, 0);
    // The type is padded to two digits, so type 1 is written as "dialog-single-type-01.png".
    EXPECT_TRUE(d.grab().toImage().save(dir + QString("/dialog-single-type-%1.png").arg(type, 2, 10, QChar('0'))));
  }
  TfObIns_2Chann two(nullptr, &channels_, names_);
  Choose(two.Set[0].ChannelBox, 0);
  EXPECT_TRUE(two.grab().toImage().save(dir + "/dialog-two-channel.png"));
}

TEST_F(InstrumentDialogs, SingleChannelFormulaCheckedOnOk) {
  platform::ScriptedUi ui;
  platform::ScopedUi scoped(ui);
  TfObIns_Meter d(nullptr, &channels_, names_, 2);
  Choose(d.ChannelBox, 3);
  // isHidden and not isVisible, because the dialog is never shown: a child of a hidden window is
  // not visible even if nobody hid it.
  EXPECT_FALSE(d.CalcLinePanel->isHidden());
  EXPECT_TRUE(d.DigitsFromField->isHidden());
  EXPECT_EQ(d.ValueFormatField->text(), "####0.00");
  EXPECT_EQ(d.ValueToField->AsDouble(), 100);
  // Queued before the click, since the message comes up while click() is still running.
  ui.ExpectMessage("Channel Sped not found!");
  d.CalcLineEdit->setText("2+#Sped*2");
  d.OkButton->click();
  EXPECT_EQ(ui.Pending(), 0u);
  // A faulty formula keeps the dialog open, so it has no accepted result yet and the same dialog
  // can go on with a corrected text.
  EXPECT_NE(d.result(), QDialog::Accepted);
  // The cursor counts from 0 and the model's error position from 1: the "#" is the third
  // character, so the cursor goes to 2.
  EXPECT_EQ(d.CalcLineEdit->cursorPosition(), 2);  // at the "#"
  EXPECT_FALSE(d.CalcLineEdit->hasSelectedText());
  // The quotes belong to the formula and must come back unchanged in the record, as checked below.
  d.CalcLineEdit->setText("#\"Oil temp\"*2");
  d.OkButton->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_TRUE(d.Parameter().ParamArray[0].IsCalcChannel);
  EXPECT_EQ(d.Parameter().ParamArray[0].CalcLine, "#\"Oil temp\"*2");
  // The good formula closes the dialog without a message; one raised here would be listed as
  // unexpected.
  EXPECT_TRUE(ui.Unexpected().empty());
}

TEST_F(InstrumentDialogs, SingleChannelLayouts) {
  using P = TMeterPanel;
  struct Row {
    int type;
    std::vector<P> hidden;
    bool digits;
  } rows[] = {{9, {P::ValueRange}, false},
              {15, {P::Border, P::Sound, P::Name}, true},
              {17, {}, true},
              {18, {P::Border, P::Sound, P::ValueRange, P::Format}, true}};
  for (const Row& r : rows) {
    TfObIns_Meter d(nullptr, &channels_, names_, r.type);
    // The dialog is not run in this test, so the layout is applied by hand.
    d.ApplyLayout();
    for (const auto& [panel, frame] : d.Panels) {
      const bool hidden = std::find(r.hidden.begin(), r.hidden.end(), panel) != r.hidden.end();
      EXPECT_EQ(frame->isHidden(), hidden) << r.type << " " << static_cast<int>(panel);
      if (!hidden) {
        // Compared with the layout table and not with fixed numbers: this test shows that the
        // frames follow the table, while the logic test fixes the numbers in it.
        EXPECT_EQ(frame->y(), SingleChannelLayout(r.type).Panels.at(panel).Top) << r.type;
      }
    }
    EXPECT_EQ(d.DigitsFromField->isHidden(), !r.digits) << r.type;
    EXPECT_EQ(d.height(), SingleChannelLayout(r.type).ClientHeight) << r.type;
  }
  // Type 19 is forced to the alarm borders and to drawn names, so both controls show their setting
  // but cannot be changed.
  TfObIns_Meter grid(nullptr, &channels_, names_, 19);
  grid.ApplyLayout();
  EXPECT_TRUE(grid.AlarmBorderItem->isChecked());
  EXPECT_FALSE(grid.LimitTypeGroup->isEnabled());
  EXPECT_FALSE(grid.NamesBox->isEnabled());
  EXPECT_TRUE(grid.NamesBox->isChecked());
}

TEST_F(InstrumentDialogs, SoundFileStoresItsFolder) {
  TfObIns_Meter d(nullptr, &channels_, names_, 1);
  platform::ScriptedUi ui;
  platform::ScopedUi scoped(ui);
  // The prompts are answered in advance: a path stands for a chosen file, and nullopt further down
  // for a cancelled prompt.
  ui.ExpectPrompt(platform::PromptKind::OpenFile, std::string("/snd/alarms/high.wav"));
  SetLastSoundPath("/snd/old/");
  d.HighSoundButton->click();
  EXPECT_EQ(d.HighSoundEdit->text(), "/snd/alarms/high.wav");
  ASSERT_EQ(ui.History().size(), 1u);
  // The start is the remembered folder, a bar and the file already in the field, which is empty
  // here.
  EXPECT_EQ(ui.History()[0].start, "/snd/old/|");  // folder | file
  // Only the folder of the chosen file is remembered, with its closing slash, and it replaces the
  // old one.
  EXPECT_EQ(GetLastSoundPath(), "/snd/alarms/");
  // Cancelled: nothing changes.
  ui.ExpectPrompt(platform::PromptKind::OpenFile, std::nullopt);
  d.LowSoundButton->click();
  EXPECT_EQ(d.LowSoundEdit->text(), "");
  EXPECT_EQ(GetLastSoundPath(), "/snd/alarms/");
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_TRUE(ui.Unexpected().empty());
}

TEST_F(InstrumentDialogs, LaunchersHandTheRecordBackOnlyOnOk) {
  TInstrumentenParameter p;
  // Set against the default so that a record written back in spite of Cancel would show.
  p.DrawNames = false;
  p.ParamArray.resize(1);
  p.ParamArray[0].Channel = Ch(1);
  p.ParamArray[0].Name2 = "Stored";
  p.ParamArray[0].DigitsTo = 77;
  const TInstrumentenParameter before = p;
  // Cancel after edits.
  RunInstrumentDialog = [](QDialog& dlg) {
    // A cast to a reference throws if the launcher opened some other dialog, so the test fails at
    // once.
    auto& d = dynamic_cast<TfObIns_Meter&>(dlg);
    EXPECT_EQ(d.Name2Field->text(), "Stored");
    EXPECT_EQ(d.DigitsToField->text(), "77");  // filled, not coupled
    EXPECT_EQ(d.windowTitle(), "Parameters of 120 meter");
    // A real edit before Cancel. Without it an unchanged record would prove nothing.
    Choose(d.ChannelBox, 0);
    d.CancelButton->click();
    return d.result();
  };
  EXPECT_FALSE(EditSingleChannelParams(nullptr, 10, 10, true, p, 1, names_, &channels_, "120 meter"));
  EXPECT_EQ(p.ParamArray[0].Channel, before.ParamArray[0].Channel);
  EXPECT_EQ(p.ParamArray[0].Name2, "Stored");
  EXPECT_FALSE(p.DrawNames);
  // OK after choosing a channel.
  RunInstrumentDialog = [](QDialog& dlg) {
    auto& d = dynamic_cast<TfObIns_Meter&>(dlg);
    Choose(d.ChannelBox, 0);
    d.OkButton->click();
    return d.result();
  };
  // Works on the same record the cancelled run left alone; choosing Speed replaces the stored 77
  // digits with 4095.
  EXPECT_TRUE(EditSingleChannelParamsCentred(nullptr, "Speed", &channels_, true, p, 1, names_));
  EXPECT_EQ(p.ParamArray[0].Channel, Ch(0));
  EXPECT_EQ(p.ParamArray[0].NameOfChannel, "Speed");
  EXPECT_EQ(p.ParamArray[0].DigitsTo, 4095);
}

TEST_F(InstrumentDialogs, ListEditorCancelLeavesTheEntriesAndOkHandsThemBack) {
  TInstrumentenParameter p;
  for (int i : {0, 1}) {
    TInstrumentenParameterOneChannel e;
    e.Channel = Ch(i);
    p.ParamArray.push_back(e);
  }
  // The same clicks with OK or Cancel at the end, so the two runs differ in nothing but the last
  // button.
  auto script = [&](bool ok) {
    // The list editor opens its group and single-channel dialogs through the same runner, so this
    // script is entered again while the outer call is still at its click. The dialog's type tells
    // which part to play.
    RunInstrumentDialog = [ok](QDialog& dlg) -> int {
      if (auto* group = dynamic_cast<TfGetGroupNumber*>(&dlg)) {
        EXPECT_EQ(group->GroupBox->currentIndex(), 0);  // "<None>" first
        EXPECT_EQ(group->GroupBox->count(), 33);
        // Item 1 is group 1, since "<None>" has item 0.
        group->GroupBox->setCurrentIndex(1);
        return QDialog::Accepted;
      }
      if (auto* single = dynamic_cast<TfObIns_Meter*>(&dlg)) {
        Choose(single->ChannelBox, 2);
        single->OkButton->click();
        return single->result();
      }
      auto& d = dynamic_cast<TfInstPropEdit&>(dlg);
      EXPECT_EQ(d.ChannelListBox->count(), 2);
      // From Speed, Oil temp the list goes to Oil temp, Speed and then gains Oil temp and Wide.
      // Editing row 0 makes it Wide, and deleting row 3 leaves Wide, Speed, Oil temp.
      d.ChannelListBox->setCurrentRow(1);
      d.UpButton->click();
      EXPECT_EQ(d.ChannelListBox->item(0)->text(), "Oil temp");
      // The selection moves with the entry, so a second click on Up would move the same one.
      EXPECT_EQ(d.ChannelListBox->currentRow(), 0);
      d.AddGroupButton->click();  // group 1: Oil temp and Wide
      EXPECT_EQ(d.ChannelListBox->count(), 4);
      d.ChannelListBox->setCurrentRow(0);
      d.EditButton->click();  // becomes Wide
      EXPECT_EQ(d.ChannelListBox->item(0)->text(), "Wide");
      d.ChannelListBox->setCurrentRow(3);
      d.DeleteButton->click();
      EXPECT_EQ(d.ChannelListBox->count(), 3);
      (ok ? d.OkButton : d.CancelButton)->click();
      return d.result();
    };
  };
  script(false);
  EXPECT_FALSE(EditMultiChannelParams(nullptr, &channels_, names_, true, p, 17));
  ASSERT_EQ(p.ParamArray.size(), 2u);
  EXPECT_EQ(p.ParamArray[0].Channel, Ch(0));
  EXPECT_EQ(p.ParamArray[1].Channel, Ch(1));
  // The record is still the original two entries after the cancelled run, so the script's counts
  // hold again.
  script(true);
  EXPECT_TRUE(EditMultiChannelParams(nullptr, &channels_, names_, true, p, 17));
  ASSERT_EQ(p.ParamArray.size(), 3u);
  // Channels 2, 0, 1 are the order the script left in the list.
  EXPECT_EQ(p.ParamArray[0].Channel, Ch(2));
  EXPECT_EQ(p.ParamArray[1].Channel, Ch(0));
  EXPECT_EQ(p.ParamArray[2].Channel, Ch(1));
}

TEST_F(InstrumentDialogs, TwoChannelShowsTheStoredRecordAndHandsBackOnOk) {
  TInstrumentenParameter p;
  p.ParamArray.resize(2);
  p.ParamArray[0].Channel = Ch(0);
  // 100 and 200 digits do not belong to the values 1 and 2 on this channel, so the script would
  // notice a coupling that ran while the dialog was filled.
  p.ParamArray[0].DigitsFrom = 100;
  p.ParamArray[0].DigitsTo = 200;
  p.ParamArray[0].ValueFrom = 1;
  p.ParamArray[0].ValueTo = 2;
  // This dialog has no part in the alarm borders; the value is here to see it come back unchanged
  // after OK.
  p.ParamArray[0].AlarmTo = 9;
  p.ParamArray[1].Name2 = "Nothing";
  const TInstrumentenParameter before = p;
  RunInstrumentDialog = [](QDialog& dlg) {
    auto& d = dynamic_cast<TfObIns_2Chann&>(dlg);
    EXPECT_EQ(d.Set[0].ChannelBox->currentIndex(), 0);
    EXPECT_EQ(d.Set[0].DigitsFromField->text(), "100");
    EXPECT_DOUBLE_EQ(d.Set[0].ValueToField->AsDouble(), 2);
    EXPECT_EQ(d.Set[1].ChannelBox->currentIndex(), -1);
    // A new choice discards the stored range for that of Wide, 0 to 65535. Cancel must then keep
    // this away from the record.
    Choose(d.Set[0].ChannelBox, 2);
    EXPECT_EQ(d.Set[0].DigitsFromField->text(), "0");
    EXPECT_EQ(d.Set[0].DigitsToField->text(), "65535");
    d.CancelButton->click();
    return d.result();
  };
  EXPECT_FALSE(EditTwoChannelParams(nullptr, 0, 0, true, p, names_, &channels_, "Trend"));
  EXPECT_EQ(p.ParamArray[0].Channel, Ch(0));
  EXPECT_EQ(p.ParamArray[0].DigitsFrom, 100);
  RunInstrumentDialog = [](QDialog& dlg) {
    auto& d = dynamic_cast<TfObIns_2Chann&>(dlg);
    Choose(d.Set[0].ChannelBox, 2);
    // Wide is on the identity calibration, so the value 1000 sets 1000 digits.
    Type(d.Set[0].ValueToField, "1000");
    d.OkButton->click();
    return d.result();
  };
  EXPECT_TRUE(EditTwoChannelParams(nullptr, 0, 0, true, p, names_, &channels_, "Trend"));
  EXPECT_EQ(p.ParamArray[0].Channel, Ch(2));
  EXPECT_EQ(p.ParamArray[0].DigitsTo, 1000);
  EXPECT_EQ(p.ParamArray[0].NameOfChannel, "Wide");
  EXPECT_EQ(p.ParamArray[1].NameOfChannel, "-");
  EXPECT_EQ(p.ParamArray[0].AlarmTo, 9);  // borders untouched
}


// Numbers shown with four decimals: OK on the dialog as it opened hands the
// record back with every number as it was, and a number typed into one
// field leaves the numbers of the others as they were. The digit fields
// take only what an Integer holds.
TEST_F(InstrumentDialogs, NumbersLeftAsShownAreHandedBackAsTheyWere) {
  TInstrumentenParameter p;
  p.DrawNames = true;
  p.ParamArray.resize(2);
  for (TInstrumentenParameterOneChannel& e : p.ParamArray) {
    e.Channel = Ch(0);
    e.DigitsFrom = 0;
    e.DigitsTo = 4095;
    // More places than the fields show. If OK read the text back, 0.123456 would return as 0.1235
    // and 1e-6 as 0. The value 100.123456 is also not what 4095 digits give, 409.5, so a stray
    // coupling would be caught as well.
    e.ValueFrom = 0.123456;
    e.ValueTo = 100.123456;
    e.WarnFrom = 10.123456;
    e.WarnTo = 5.000001;
    e.AlarmFrom = -2.718282;
    e.AlarmTo = 1e-6;
    e.UseWarnForLimits = true;
    // The limits start as the warning pair, matching the switch above, so closing as a meter
    // leaves them equal.
    e.LimitFrom = e.WarnFrom;
    e.LimitTo = e.WarnTo;
    e.MinAlarmTime = 100;
  }
  const TInstrumentenParameterOneChannel was = p.ParamArray[0];
  // Compares exactly and without a tolerance, since the numbers must be the same and not just
  // close. The limits are optional because a grid's entry changes them.
  const auto same = [&](const TInstrumentenParameterOneChannel& e, bool limits) {
    EXPECT_EQ(e.ValueFrom, was.ValueFrom);
    EXPECT_EQ(e.ValueTo, was.ValueTo);
    EXPECT_EQ(e.WarnFrom, was.WarnFrom);
    EXPECT_EQ(e.WarnTo, was.WarnTo);
    EXPECT_EQ(e.AlarmFrom, was.AlarmFrom);
    EXPECT_EQ(e.AlarmTo, was.AlarmTo);
    if (limits) {
      EXPECT_EQ(e.LimitFrom, was.LimitFrom);
      EXPECT_EQ(e.LimitTo, was.LimitTo);
    }
  };
  // The meter (type 1) and a value grid's entry (type 19) untouched.
  for (int type : {1, 19}) {
    SCOPED_TRACE(type);
    TInstrumentenParameter one = p;
    one.ParamArray.resize(1);
    RunInstrumentDialog = [](QDialog& dlg) {
      auto& d = dynamic_cast<TfObIns_Meter&>(dlg);
      EXPECT_EQ(d.WarnFromField->text(), "10.1235");  // shown with the mask's places
      d.OkButton->click();
      return d.result();
    };
    // ASSERT, because the comparisons after it mean nothing if the dialog was not accepted.
    ASSERT_TRUE(EditSingleChannelParamsCentred(nullptr, "Speed", &channels_, true, one, type, names_));
    same(one.ParamArray[0], type == 1);  // a grid's entry takes the alarm pair as its limits
  }
  // One field typed: the others keep their numbers; the digit fields refuse
  // a key that takes them past 32 bits.
  TInstrumentenParameter typed = p;
  typed.ParamArray.resize(1);
  RunInstrumentDialog = [](QDialog& dlg) {
    auto& d = dynamic_cast<TfObIns_Meter&>(dlg);
    // Selecting all makes the keys replace the old text. Real key events pass the validator, which
    // setText would go round.
    d.AlarmToField->selectAll();
    QTest::keyClicks(d.AlarmToField, "7.5");
    d.DigitsFromField->selectAll();
    QTest::keyClicks(d.DigitsFromField, "99999999999");
    // Nine nines are the most that fit: a tenth gives 9999999999, beyond 2147483647, so that key
    // and the next are refused and the text before them stays.
    EXPECT_EQ(d.DigitsFromField->text(), "999999999");
    d.MinAlarmTimeField->selectAll();
    QTest::keyClicks(d.MinAlarmTimeField, "2x50");
    // The "x" is refused by itself and the keys after it still count.
    EXPECT_EQ(d.MinAlarmTimeField->text(), "250");
    d.OkButton->click();
    return d.result();
  };
  ASSERT_TRUE(EditSingleChannelParamsCentred(nullptr, "Speed", &channels_, true, typed, 1, names_));
  const TInstrumentenParameterOneChannel& t = typed.ParamArray[0];
  EXPECT_EQ(t.AlarmTo, 7.5);
  EXPECT_EQ(t.DigitsFrom, 999999999);
  EXPECT_EQ(t.MinAlarmTime, 250);
  // ValueFrom is not compared here, because the digits typed beside it set it anew through the
  // coupling.
  EXPECT_EQ(t.WarnFrom, was.WarnFrom);
  EXPECT_EQ(t.WarnTo, was.WarnTo);
  EXPECT_EQ(t.AlarmFrom, was.AlarmFrom);
  // The alarm duration runs the digits-to coupling: 4095 digits of 0.1.
  EXPECT_NEAR(t.ValueTo, 409.5, 1e-9);
  // The two-channel dialog (a mini trend) untouched, then with one typed.
  for (bool type : {false, true}) {
    SCOPED_TRACE(type ? "typed" : "untouched");
    TInstrumentenParameter two = p;
    RunInstrumentDialog = [type](QDialog& dlg) {
      auto& d = dynamic_cast<TfObIns_2Chann&>(dlg);
      EXPECT_EQ(d.Set[1].ValueToField->text(), "100.1235");
      if (type) {
        d.Set[0].Name1Field->selectAll();
        QTest::keyClicks(d.Set[0].Name1Field, "Front");
        d.Set[1].DigitsToField->selectAll();
        QTest::keyClicks(d.Set[1].DigitsToField, "2147483648");
        // 2147483648 is one past the largest 32-bit integer, so its last key is refused and
        // 214748364 stays.
        EXPECT_EQ(d.Set[1].DigitsToField->text(), "214748364");
      }
      d.OkButton->click();
      return d.result();
    };
    ASSERT_TRUE(EditTwoChannelParams(nullptr, 0, 0, true, two, names_, &channels_, "Mini trend"));
    same(two.ParamArray[0], true);
    // Typing the upper digits couples the upper value alone; the lower value keeps its six
    // decimals.
    EXPECT_EQ(two.ParamArray[1].ValueFrom, was.ValueFrom);
    EXPECT_EQ(two.ParamArray[1].DigitsTo, type ? 214748364 : 4095);
    // The typed digits run their coupling: 0.1 a digit (in single precision).
    if (type) EXPECT_NEAR(two.ParamArray[1].ValueTo, 21474836.4, 2);
    else EXPECT_EQ(two.ParamArray[1].ValueTo, was.ValueTo);
  }
}

}  // namespace InstrumentDialogTestFile
