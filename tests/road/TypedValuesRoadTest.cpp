// Values a user types or sets that the program must keep: "Value to" of the
// instrument dialogs typed key by key (the coupled "Digits to" follows, the
// field typed keeps what was typed); a fix formula reset on the device and
// then the channel window cancelled; the additional values walked with the
// arrow keys and edited with Enter or a double-click; a channel with equal alarm borders only
// looked at before an unrelated change is applied. What counts is what the
// instrument's record or the device then holds.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "editors/channel/ChannelGridFrame.h"
#include "editors/channel/ChannelSettFrame.h"
#include "editors/logger/LoggerSettingFrame.h"
#include "frame/widgets/PictureEdit.h"
#include "tests/road/GridInput.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

#include "live/forms/InstPropEdit.h"
#include "live/forms/InstrumentBoard.h"
#include "live/forms/Instruments.h"
#include "live/forms/ObIns2Chann.h"
#include "live/forms/ObInsMeter.h"

namespace TypedValuesRoadTestFile {

using road::Settle;
using testsupport::SimLink;

// Replaces the field's text key by key: a click, Ctrl+A, then each key
// handled before the next, as a person types.
void TypeOver(QLineEdit* field, const char* text) {
  ASSERT_TRUE(road::Usable(field));
  QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  for (const char* c = text; *c; ++c) {
    QTest::keyClick(field, *c);
    Settle();
  }
}

enum class Dialog { Meter, TwoChannel, ListEntry };

struct ValueCase {
  const char* name;
  Dialog dialog;
  const char* typed;
  // "01 Speed" has the identity calibration: digits = Round(value), halves
  // to the even neighbour.
  double value;
  std::int32_t digits;
};

const ValueCase kValueCases[] = {
    {"Meter200", Dialog::Meter, "200", 200, 200},
    {"MeterFraction", Dialog::Meter, "12,5", 12.5, 12},
    {"TwoChannel200", Dialog::TwoChannel, "200", 200, 200},
    {"TwoChannelFraction", Dialog::TwoChannel, "12,5", 12.5, 12},
    {"ListEntry200", Dialog::ListEntry, "200", 200, 200},
    {"ListEntryFraction", Dialog::ListEntry, "12,5", 12.5, 12},
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class InstrumentValueTo : public ::testing::TestWithParam<std::tuple<SimLink, ValueCase>> {};

// "01 Speed" picked with the Down key, then the value typed over "Value
// to": the field shows what was typed, "Digits to" follows it, and the
// instrument's record holds both. The fault: the dialog rewrote the field on
// each key, so 200 became 2.0000 and no fraction could be typed.
TEST_P(InstrumentValueTo, TheTypedValueStaysAndTheDigitsFollow) {
  const ValueCase v = std::get<1>(GetParam());
  testsupport::ProgramWindowOptions options;
  options.Link = std::get<0>(GetParam());
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(program.WaitForLogger());
  road::ClickItem(program.Main().LoggerTree(), program.Item("Simkart"));
  program.Ui().ExpectQuestion(platform::Answer::No);  // the changed board is not saved

  // The single-channel dialog: channel 1, the value typed, OK.
  const auto meter = [&](QWidget* w) {
    auto* d = dynamic_cast<TfObIns_Meter*>(w);
    ASSERT_NE(d, nullptr);
    road::KeyOnList(d->ChannelBox, Qt::Key_Down);
    Settle();
    ASSERT_EQ(d->ValueToField->text(), "65535.0000");
    TypeOver(d->ValueToField, v.typed);
    EXPECT_EQ(d->ValueToField->text(), v.typed);
    EXPECT_EQ(d->DigitsToField->text(), QString::number(v.digits));
    road::ClickButton(d->OkButton);
  };
  std::vector<std::unique_ptr<road::WhenShown>> hands;
  bool boardShown = false;
  TInstrumentenParameter held;
  road::WhenShown board(road::Named("fInstrumentBoard"), [&](QWidget* w) {
    boardShown = true;
    if (v.dialog == Dialog::Meter) {
      hands.push_back(std::make_unique<road::WhenShown>(road::Named("fObIns_Meter"), meter));
      road::DropInstrument(w, 1);
    } else if (v.dialog == Dialog::TwoChannel) {
      hands.push_back(std::make_unique<road::WhenShown>(road::Named("fObIns_2Chann"), [&](QWidget* dw) {
        auto* d = dynamic_cast<TfObIns_2Chann*>(dw);
        ASSERT_NE(d, nullptr);
        TfObIns_2Chann::TSetControls& c = d->Set[0];
        road::KeyOnList(c.ChannelBox, Qt::Key_Down);
        Settle();
        ASSERT_EQ(c.ValueToField->text(), "65535.0000");
        TypeOver(c.ValueToField, v.typed);
        EXPECT_EQ(c.ValueToField->text(), v.typed);
        EXPECT_EQ(c.DigitsToField->text(), QString::number(v.digits));
        // The second channel, "02 Rpm" (two Downs), shows its own range
        // (identity calibration, 16 bits) and keeps the first's value.
        TfObIns_2Chann::TSetControls& second = d->Set[1];
        road::KeyOnList(second.ChannelBox, Qt::Key_Down);
        road::KeyOnList(second.ChannelBox, Qt::Key_Down);
        Settle();
        EXPECT_EQ(second.ChannelBox->currentText(), "Rpm");
        EXPECT_EQ(second.DigitsToField->text(), "65535");
        EXPECT_EQ(second.ValueToField->text(), "65535.0000");
        EXPECT_DOUBLE_EQ(c.ValueToField->AsDouble(), v.value);
        road::ClickButton(d->OkButton);
      }));
      road::DropInstrument(w, 12);
    } else {
      hands.push_back(std::make_unique<road::WhenShown>(road::Named("fInstPropEdit"), [&](QWidget* lw) {
        auto* list = dynamic_cast<TfInstPropEdit*>(lw);
        ASSERT_NE(list, nullptr);
        hands.push_back(std::make_unique<road::WhenShown>(road::Named("fObIns_Meter"), meter));
        road::ClickButton(list->AddButton);
        road::ClickButton(list->OkButton);
      }));
      road::DropInstrument(w, 15);
    }
    const TInstrumentArray& all = static_cast<TfInstrumentBoard*>(w)->Instruments();
    TInstrumentRecord* rec = all.empty() ? nullptr : RecordOf(all.back().Instrument);
    if (rec) held = rec->Params;
    w->close();
  });
  road::ClickMenuBar(&program.Main(), {"&View", "Software-Dashboard", "Create &New"});
  ASSERT_TRUE(boardShown);
  for (const auto& h : hands) EXPECT_TRUE(h->Done());
  ASSERT_FALSE(held.ParamArray.empty()) << "no instrument was placed";
  EXPECT_FLOAT_EQ(held.ParamArray[0].ValueTo, static_cast<float>(v.value));
  EXPECT_EQ(held.ParamArray[0].DigitsTo, v.digits);
  if (v.dialog == Dialog::TwoChannel) {
    ASSERT_GE(held.ParamArray.size(), 2u);
    EXPECT_EQ(held.ParamArray[1].DigitsTo, 65535);
  }
  EXPECT_EQ(program.Unexpected(), "");
}

INSTANTIATE_TEST_SUITE_P(Roads, InstrumentValueTo,
                         ::testing::Combine(::testing::Values(SimLink::Tcp), ::testing::ValuesIn(kValueCases)),
                         [](const auto& info) { return std::string(std::get<1>(info.param).name); });

// A two-channel instrument placed with "01 Speed" as its first channel
// and the next channel as its second, both ranges left as the channels
// give them; a double-click on the instrument opens its dialog again: the
// second channel's box, digits and values show what the instrument holds,
// and OK keeps them. The fault: the dialog showed only the first channel's
// fields, so the second channel came back empty and OK lost its range.
TEST(TwoChannelInstrument, ItsDialogShowsTheSecondChannelAgainAndOkKeepsIt) {
  testsupport::ProgramWindowOptions options;
  options.Link = SimLink::Tcp;
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(program.WaitForLogger());
  road::ClickItem(program.Main().LoggerTree(), program.Item("Simkart"));
  program.Ui().ExpectQuestion(platform::Answer::No);  // the changed board is not saved
  struct Shown {
    int channel[2] = {-1, -1};
    QString digitsTo[2], valueTo[2];
  };
  const auto read = [](TfObIns_2Chann& d, Shown& out) {
    for (int k = 0; k < 2; ++k) {
      out.channel[k] = d.Set[k].ChannelBox->currentIndex();
      out.digitsTo[k] = d.Set[k].DigitsToField->text();
      out.valueTo[k] = d.Set[k].ValueToField->text();
    }
  };
  Shown placed, again;
  TInstrumentenParameter before, after;
  std::unique_ptr<road::WhenShown> first, second;
  bool boardShown = false;
  road::WhenShown board(road::Named("fInstrumentBoard"), [&](QWidget* w) {
    boardShown = true;
    first = std::make_unique<road::WhenShown>(road::Named("fObIns_2Chann"), [&](QWidget* dw) {
      auto* d = dynamic_cast<TfObIns_2Chann*>(dw);
      ASSERT_NE(d, nullptr);
      road::KeyOnList(d->Set[0].ChannelBox, Qt::Key_Down);
      Settle();
      road::KeyOnList(d->Set[1].ChannelBox, Qt::Key_Down);
      road::KeyOnList(d->Set[1].ChannelBox, Qt::Key_Down);
      Settle();
      read(*d, placed);
      road::ClickButton(d->OkButton);
    });
    road::DropInstrument(w, 12);
    Settle();
    const TInstrumentArray& all = static_cast<TfInstrumentBoard*>(w)->Instruments();
    ASSERT_FALSE(all.empty()) << "no instrument was placed";
    QWidget* instrument = all.back().Instrument;
    if (TInstrumentRecord* rec = RecordOf(instrument)) before = rec->Params;
    second = std::make_unique<road::WhenShown>(road::Named("fObIns_2Chann"), [&](QWidget* dw) {
      auto* d = dynamic_cast<TfObIns_2Chann*>(dw);
      ASSERT_NE(d, nullptr);
      read(*d, again);
      road::ClickButton(d->OkButton);
    });
    QTest::mouseDClick(instrument, Qt::LeftButton, {}, instrument->rect().center());
    Settle();
    if (TInstrumentRecord* rec = RecordOf(instrument)) after = rec->Params;
    w->close();
  });
  road::ClickMenuBar(&program.Main(), {"&View", "Software-Dashboard", "Create &New"});
  ASSERT_TRUE(boardShown);
  ASSERT_TRUE(first && first->Done());
  ASSERT_TRUE(second && second->Done()) << "the double-click opened no dialog";
  // Placed: two different channels, each with a range.
  ASSERT_GE(placed.channel[0], 0);
  ASSERT_GT(placed.channel[1], placed.channel[0]);
  ASSERT_FALSE(placed.digitsTo[1].isEmpty());
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(again.channel[k], placed.channel[k]) << "channel box of set " << k + 1;
    EXPECT_EQ(again.digitsTo[k], placed.digitsTo[k]) << "\"Digits to\" of set " << k + 1;
    EXPECT_EQ(again.valueTo[k], placed.valueTo[k]) << "\"Value to\" of set " << k + 1;
  }
  ASSERT_EQ(before.ParamArray.size(), 2u);
  ASSERT_EQ(after.ParamArray.size(), 2u);
  EXPECT_EQ(after.ParamArray[1].NameOfChannel, before.ParamArray[1].NameOfChannel);
  EXPECT_EQ(after.ParamArray[1].DigitsTo, before.ParamArray[1].DigitsTo);
  EXPECT_FLOAT_EQ(after.ParamArray[1].ValueTo, before.ParamArray[1].ValueTo);
  EXPECT_EQ(program.Unexpected(), "");
}

class ChannelRoad : public road::RoadTest {
 protected:
  void Open(const std::function<void(loggersim::SettingStore&)>& edit) {
    loggersim::SettingStore s;
    s.Load(testsupport::SimkartLogger());
    edit(s);
    OpenOn(s.PartText(0));
  }
  // "01 Speed" with the additional values 1, 2, 3, its "Additional" page
  // shown: the grid of the values.
  QTableWidget* AdditionalValues() {
    Open([](loggersim::SettingStore& s) { s.SetField("300", "F", 0, "0001,0002,0003"); });
    EXPECT_EQ(road::DeviceField(*program, "300", "F", 1), "0002");
    Click("01 ");
    EXPECT_EQ(program->Start().ActivePage, "EinzelKanalSeite");
    QWidget* editor = program->Main().ChannelSettFrame();
    road::ClickTabOf(editor, "AdditionalSheet");
    auto* grid = editor->findChild<QTableWidget*>("AdditionalGrid");
    EXPECT_TRUE(road::Usable(grid)) << "the additional values are no grid";
    return grid;
  }
  // The value's prompt, when it shows: its caption kept, `digit` typed over
  // the value and Enter.
  std::unique_ptr<road::WhenShown> AnswerValuePrompt(std::string& caption, char digit) {
    return std::make_unique<road::WhenShown>(road::Named("FEditSingleAddValue"), [&caption, digit](QWidget* w) {
      caption = w->windowTitle().toStdString();
      auto* field = w->findChild<QLineEdit*>();
      ASSERT_TRUE(road::Usable(field));
      QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(field, digit);
      QTest::keyClick(field, Qt::Key_Return);
    });
  }
};

// "01 Speed" is a fixpoint channel (SubTyp bit 1) with the fix formula 2,
// 3, -5. "Reset to identity", Yes: the device holds 1, 1, 0 at once. Cancel
// then leaves it so: after the logger's name is changed and applied the
// device still holds 1, 1, 0. The fault: Cancel brought 2, 3, -5 back into
// the program, and the next Apply sent it.
TEST_P(ChannelRoad, AFixFormulaResetThenCancelStaysReset) {
  Open([](loggersim::SettingStore& s) {
    s.SetHexField("300", "1", 1, 0x2);
    s.SetField("300", "9", 0, "2");
    s.SetField("300", "9", 1, "3");
    s.SetField("300", "9", 2, "FFFB");
  });
  ASSERT_EQ(road::DeviceField(*program, "300", "9", 2), "FFFB");
  Click("Channels");
  TChannelGridFrame* grid = program->Main().ChannelGridFrame();
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return grid->isVisible() && grid->Count() > 0; }));
  program->Ui().ExpectQuestion(platform::Answer::Yes);  // "Reset to identity"?
  bool shown = false;
  road::WhenShown window(road::Named("fChannelSetting"), [&](QWidget* w) {
    shown = true;
    road::ClickTabOf(w, "FixFormulaSheet");
    road::ClickButton(qobject_cast<QAbstractButton*>(w->findChild<QWidget*>("FixResetButton")));
    EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return road::DeviceField(*program, "300", "9", 2) == "0"; }));
    EXPECT_EQ(road::DeviceField(*program, "300", "9", 0), "1");
    EXPECT_EQ(road::DeviceField(*program, "300", "9", 1), "1");
    Settle();
    road::ClickButton(road::ButtonOf(w, "&Cancel"));
  });
  const QPoint cell = road::ClickGridChannel(grid, "Speed");
  QTest::mouseDClick(grid->Grid()->viewport(), Qt::LeftButton, {}, cell);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return window.Done(); }));
  ASSERT_TRUE(shown);
  Settle();
  Click("Simkart");
  road::TypeAtEnd(program->Main().LoggerSettingFrame()->NameEdit, "x");
  road::Apply(*program);
  EXPECT_EQ(road::DeviceField(*program, "200", "1", 0), "Simkartx");
  EXPECT_EQ(road::DeviceField(*program, "300", "9", 0), "1");
  EXPECT_EQ(road::DeviceField(*program, "300", "9", 1), "1");
  EXPECT_EQ(road::DeviceField(*program, "300", "9", 2), "0");
}

// "01 Speed" holds three additional values 1, 2, 3 (identity calibration).
// The grid starts on its first value, as a string grid does: on the
// "Additional" page Down and Enter open "Change additional value 2"; 7
// typed and Enter: the current row has moved on to value 3. A double-click
// on the first value's row opens "Change additional value 1"; 9 typed and
// Enter: the device holds 9, 7, 3 after Apply. The faults: the values were
// a drop-down whose first Down opened the prompt for value 1; then the grid
// started with no current row, so Down and Enter edited value 1.
TEST_P(ChannelRoad, DownEnterEditsTheSecondAdditionalValueAndADoubleClickItsRow) {
  QTableWidget* grid = AdditionalValues();
  ASSERT_TRUE(road::Usable(grid));
  ASSERT_EQ(grid->rowCount(), 3);
  EXPECT_EQ(grid->item(1, 1)->text(), "2");
  EXPECT_EQ(grid->currentRow(), 0) << "the grid starts on its first value";
  std::string caption;
  {
    const auto prompt = AnswerValuePrompt(caption, '7');
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return prompt->Done(); }));
  }
  Settle();
  EXPECT_EQ(caption, "Change additional value 2");
  EXPECT_EQ(grid->item(1, 1)->text(), "7");
  EXPECT_EQ(grid->currentRow(), 2) << "the current row moves on";
  {
    const auto prompt = AnswerValuePrompt(caption, '9');
    const QPoint first = grid->visualItemRect(grid->item(0, 1)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, first);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, first);
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return prompt->Done(); }, 5000)) << "a double-click opened nothing";
  }
  Settle();
  EXPECT_EQ(caption, "Change additional value 1");
  EXPECT_EQ(grid->item(0, 1)->text(), "9");
  road::Apply(*program);
  EXPECT_EQ(program->Sim().Logger(0).Setting().Values("300", "F").value_or(""), "0009,0007,0003,");
}

// "01 Speed" offers alarm borders (SubTyp bit 4) with "Alarm enabled"
// (Mode bit 4) and both borders 100 digits. Shown, it has "Alarm enabled"
// ticked; then the logger page is chosen (which stores the channel page
// once: equal borders untick the box only after that store) and the
// logger's name changed and applied: the device holds Mode 10h. The fault:
// showing the channel stored it once, which unticked the box before the
// user saw it, so the store on leaving wrote Mode 0 and Apply sent it.
TEST_P(ChannelRoad, EqualAlarmBordersLoadTickedAndTheFirstStoreKeepsTheAlarmBit) {
  Open([](loggersim::SettingStore& s) {
    s.SetHexField("300", "1", 1, 0x10);
    s.SetHexField("300", "1", 2, 0x10);
    s.SetHexField("300", "2", 3, 0x64);
    s.SetHexField("300", "2", 4, 0x64);
  });
  Click("01 ");
  ASSERT_EQ(program->Start().ActivePage, "EinzelKanalSeite");
  QWidget* editor = program->Main().ChannelSettFrame();
  auto* alarm = editor->findChild<QCheckBox*>("ModeAlarmBox");
  ASSERT_NE(alarm, nullptr);
  EXPECT_TRUE(alarm->isChecked()) << "\"Alarm enabled\" unticked by merely showing the channel";
  Click("Simkart");
  road::TypeAtEnd(program->Main().LoggerSettingFrame()->NameEdit, "x");
  road::Apply(*program);
  EXPECT_EQ(road::DeviceField(*program, "200", "1", 0), "Simkartx");
  EXPECT_EQ(road::DeviceHexField(*program, "300", "1", 2), 0x10u);
  EXPECT_EQ(road::DeviceHexField(*program, "300", "2", 3), 0x64u);
  EXPECT_EQ(road::DeviceHexField(*program, "300", "2", 4), 0x64u);
}

INSTANTIATE_TEST_SUITE_P(Roads, ChannelRoad, ::testing::Values(SimLink::Tcp, SimLink::Pty),
                         [](const auto& info) { return road::LinkName(info.param); });

}  // namespace TypedValuesRoadTestFile
