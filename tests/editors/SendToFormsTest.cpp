// The move and rate windows offscreen: clicks reach the models and OK
// writes what the models decided.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "editors/interface/SendTo.h"
#include "editors/interface/SendToForms.h"
#include "tests/editors/CopyTestSupport.h"
#include "tests/editors/WidgetSuite.h"

namespace SendToFormsTestFile {


// A QApplication only while these tests run (see the CAN frame tests).
class SendFormsTest : public WithWidgets<CopyTest> {};


TEST_F(SendFormsTest, MoveWindowMovesAChannelOnOk) {
  AddInterface(b.Setting.InterfaceSetting, 1).Name = "CAN A";
  AddInterface(b.Setting.InterfaceSetting, 1).Name = "CAN B";
  Add(b, ChTypCanIn, "on0");
  WhenOpen([](QWidget* w) {
    auto* left = w->findChild<QListWidget*>("LeftListBox");
    ASSERT_EQ(left->count(), 1);
    left->item(0)->setSelected(true);
    w->findChild<QPushButton*>("RechtsButton")->click();
    EXPECT_EQ(w->findChild<QListWidget*>("RightListBox")->count(), 1);
    EXPECT_FALSE(w->findChild<QComboBox*>("DestCanBox")->isEnabled());
    w->findChild<QPushButton*>("btnOk")->click();
  });
  EXPECT_TRUE(ShowMoveCanChannels(&b, 0, 1));
  EXPECT_EQ(D(b, 0).Params.P3, 1);
  EXPECT_EQ(Codes(), (std::vector<std::int64_t>{1000, 1007}));
}

// The check box writes the lists into the channels; Cancel then puts the
// channel back and reports nothing (the send that opened the window is
// set back too).
TEST_F(SendFormsTest, MoveWindowCancelPutsBackWhatTheCheckBoxWrote) {
  AddInterface(b.Setting.InterfaceSetting, 1).Name = "CAN A";
  AddInterface(b.Setting.InterfaceSetting, 1).Name = "CAN B";
  Add(b, ChTypCanIn, "on0");
  D(b, 0).Params.P3 = 0x00120340;
  std::int32_t written = 0;
  WhenOpen([&](QWidget* w) {
    w->findChild<QListWidget*>("LeftListBox")->item(0)->setSelected(true);
    w->findChild<QPushButton*>("RechtsButton")->click();
    w->findChild<QCheckBox*>("UnUsedBox")->click();
    written = D(b, 0).Params.P3;
    w->findChild<QPushButton*>("btnCancel")->click();
  });
  EXPECT_FALSE(ShowMoveCanChannels(&b, 0, 1));
  EXPECT_EQ(written, 0x00120341) << "the check box wrote the move";
  EXPECT_EQ(D(b, 0).Params.P3, 0x00120340);
  EXPECT_EQ(CountCode(1000), 0);
}

// OK with the lists as they opened moves nothing: every channel keeps its
// P3 whole (the bits above the bus included) and no channel is reported;
// only the refresh event follows.
TEST_F(SendFormsTest, MoveWindowOkAsOpenedChangesNothing) {
  AddInterface(b.Setting.InterfaceSetting, 1).Name = "CAN A";
  AddInterface(b.Setting.InterfaceSetting, 1).Name = "CAN B";
  Add(b, ChTypCanIn, "on0");
  Add(b, ChTypCanIn, "on1");
  D(b, 0).Params.P3 = 0x00120340;
  D(b, 1).Params.P3 = 0x00560781;
  WhenOpen([](QWidget* w) {
    EXPECT_EQ(w->findChild<QListWidget*>("LeftListBox")->count(), 1);
    EXPECT_EQ(w->findChild<QListWidget*>("RightListBox")->count(), 1);
    w->findChild<QPushButton*>("btnOk")->click();
  });
  EXPECT_TRUE(ShowMoveCanChannels(&b, 0, 1));
  EXPECT_EQ(D(b, 0).Params.P3, 0x00120340);
  EXPECT_EQ(D(b, 1).Params.P3, 0x00560781);
  EXPECT_EQ(Codes(), (std::vector<std::int64_t>{1007}));
}

TEST_F(SendFormsTest, RateWindowOkOnlyAfterAChoice) {
  double rate = 0;
  WhenOpen([](QWidget* w) {
    auto* ok = w->findChild<QPushButton*>("btnOk");
    EXPECT_FALSE(ok->isEnabled());
    auto* box = w->findChild<QComboBox*>("RateBox");
    EXPECT_EQ(box->count(), 8);
    box->setCurrentIndex(7);
    EXPECT_TRUE(ok->isEnabled());
    ok->click();
  });
  EXPECT_TRUE(AskSamplingRate(nullptr, rate, 1000));
  EXPECT_DOUBLE_EQ(rate, 7.8125);

  WhenOpen([](QWidget* w) { w->findChild<QPushButton*>("btnCancel")->click(); });
  EXPECT_FALSE(AskSamplingRate(nullptr, rate, 1000));
  EXPECT_DOUBLE_EQ(rate, 400.0);
}

}  // namespace SendToFormsTestFile
