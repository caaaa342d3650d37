// The LED page of a shift-light module inside the logger frame: the output
// tabs after the display pages' outputs, the alarm and shift tabs with the
// channel editor's alarm and LED definition frames, and each change
// reported with its channel and stored by the frame's GetData.
#include "editors/logger/ShiftLightModuleFrame.h"

#include <QApplication>
#include <QGroupBox>
#include <QCheckBox>
#include <QTabBar>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "comm/BasicLogger.h"
#include "comm/CommEvents.h"
#include "editors/channel/AlarmFrame.h"
#include "editors/channel/ChannelEvents.h"
#include "editors/channel/LEDDefinitionFrame.h"
#include "editors/logger/FlashPatternFrame.h"
#include "editors/logger/LoggerSettingFrame.h"
#include "editors/logger/OutputFrame.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "tests/comm/SettingFixtures.h"
#include "tests/settings/TestSettingsServices.h"

namespace ShiftLightModuleFrameTestFile {

class ModuleFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    logger = std::make_unique<TBasicLogger>(&source, 0x11, false);
    TSetting& s = logger->Setting;
    s = setfix::LiveSetting(0x11, 2, 0, std::vector<int>(6, 16));
    const std::int32_t typs[6] = {0x1, 0x40, 0x40, 0x40, 0x40, 0x800};
    for (int i = 0; i < 6; ++i) s.ChannelSetting->GetObject(i)->Data.Status.Typ = typs[i];
    s.LoggerSetting.Debug = {1, 1};  // the display pages use the first two outputs
    s.LoggerSetting.LEDLine.GotLEDLine = true;
    s.LoggerSetting.LEDLine.LEDCount = 6;
    s.LoggerSetting.Display.AlarmFlashRecs = {{1, 10}, {2, 20}, {3, 30}};
    s.ChannelSetting->GetObject(3)->Data.Params.P3 = static_cast<std::int32_t>(0x12340000u);
    frame = std::make_unique<TLoggerSettingFrame>();
  }
  void TearDown() override { frame.reset(); }

  TestSettingsServices services;
  platform::ScriptedUi ui;
  platform::ScopedUi scope{ui};
  TLoggerDataSource source;
  std::unique_ptr<TBasicLogger> logger;
  std::unique_ptr<TLoggerSettingFrame> frame;
};

TEST_F(ModuleFrame, OutputsAfterThoseOfTheDisplayPages) {
  frame->SetData(logger.get(), true);
  TShiftLightModuleFrame* m = frame->ShiftLightModuleFrame;
  ASSERT_EQ(m->OutputChannelArray.size(), 2u);
  EXPECT_EQ(m->OutputChannelArray[0], logger->Setting.ChannelSetting->GetObject(3));
  EXPECT_EQ(m->StatusPageControl->tabText(0), "Ch4");
  EXPECT_TRUE(m->StatusPageControl->isTabVisible(1));
  EXPECT_FALSE(m->StatusPageControl->isTabVisible(2));
  EXPECT_EQ(m->AlarmPageControl->tabText(0), "A1: Ch6");
  EXPECT_FALSE(m->ShiftLightMainPageControl->isTabVisible(1));  // no LED usage: no shift tab
  EXPECT_EQ(m->OutputFrame->Channel, logger->Setting.ChannelSetting->GetObject(3));
  EXPECT_TRUE(services.Posted.empty());

  // The user picks another input: reported, then stored keeping P3's high word.
  m->OutputFrame->ChannelNrBox->setCurrentIndex(0);
  emit m->OutputFrame->ChannelNrBox->activated(0);
  ASSERT_EQ(services.Posted.size(), 1u);
  EXPECT_EQ(std::get<1>(services.Posted[0]), 1000);
  m->OutputFrame->ModeOnBox->setChecked(true);
  frame->GetData(logger.get());
  const TLoggerChannel& out = logger->Setting.ChannelSetting->GetObject(3)->Data;
  EXPECT_EQ(static_cast<std::uint32_t>(out.Params.P3), 0x12340000u);
  EXPECT_EQ(out.Status.Mode & 0x40, 0x40);
}

// The output's switching borders of a 32-bit input: 16777217 and 12345678
// digits, which a field shows with fewer digits than they hold (a Single
// holds 2^24 + 1 as 2^24). The output switched on, stored: the borders stay
// as they were. A border typed is stored as typed.
TEST_F(ModuleFrame, AnOutputSwitchedOnKeepsItsBordersDigits) {
  T_Channel& input = *logger->Setting.ChannelSetting->GetObject(0);
  input.Data.Status.Resolution = 32;
  TLoggerChannel& out = logger->Setting.ChannelSetting->GetObject(3)->Data;
  out.Params.MinAlarm = 16777217;
  out.Params.MaxAlarm = 12345678;
  const TLoggerChannel before = out;
  frame->SetData(logger.get(), true);
  TOutputFrame* o = frame->ShiftLightModuleFrame->OutputFrame;
  ASSERT_EQ(o->Channel, logger->Setting.ChannelSetting->GetObject(3));
  EXPECT_EQ(o->HighAlarmEdit->text().toStdString(), "12345678");
  o->ModeOnBox->click();
  frame->GetData(logger.get());
  TLoggerChannel want = before;
  want.Status.Mode |= 0x40 | 0x10;  // on, with a switching window
  EXPECT_EQ(out.Params.MinAlarm, 16777217);
  EXPECT_EQ(out.Params.MaxAlarm, 12345678);
  EXPECT_TRUE(out == want);
  o->LowAlarmEdit->setText("100");
  emit o->LowAlarmEdit->textEdited("100");
  frame->GetData(logger.get());
  EXPECT_EQ(out.Params.MinAlarm, 100);
  EXPECT_EQ(out.Params.MaxAlarm, 12345678);
}

TEST_F(ModuleFrame, TheFlashFrameMovesOntoTheAlarmTabOfTheLedPage) {
  logger->Setting.LoggerSetting.Version.Typ = 255;  // a display: it has the Dashboard page
  frame->SetData(logger.get(), true);
  TFlashPatternFrame* flash = frame->FlashPatternFrame;
  EXPECT_EQ(flash->parentWidget(), frame->Pages[kDashboardPage]);
  frame->LoggerPageControl->setCurrentIndex(kLedPage);
  EXPECT_EQ(flash->parentWidget(), frame->ShiftLightModuleFrame->ShiftLightMainPageControl->widget(0));
  // Three records: tabs 0..2; six LEDs: six boxes.
  EXPECT_TRUE(flash->PageControl->isTabVisible(2));
  EXPECT_FALSE(flash->PageControl->isTabVisible(3));
  EXPECT_FALSE(flash->LEDBoxes[5]->isHidden());
  EXPECT_TRUE(flash->LEDBoxes[6]->isHidden());
  frame->LoggerPageControl->setCurrentIndex(kDashboardPage);
  EXPECT_EQ(flash->parentWidget(), frame->Pages[kDashboardPage]);
  // Back on the Dashboard page: 10 pixels under the screen box, centred;
  // the LED box centred on its tab.
  frame->resize(900, 700);
  frame->show();
  for (int pass = 0; pass < 3; ++pass) QApplication::processEvents();
  ASSERT_FALSE(flash->isHidden());
  EXPECT_EQ(flash->y(), frame->ScreenBox->y() + frame->ScreenBox->height() + 10);
  EXPECT_EQ(flash->x(), (frame->Pages[kDashboardPage]->width() - flash->width()) / 2);
  const QWidget* tab = flash->FlashBox->parentWidget();
  EXPECT_EQ(flash->FlashBox->x(), (tab->width() - flash->FlashBox->width()) / 2);
}

// Channels: 0 analog, 1..4 outputs (4 with an LED usage: the shift light),
// 5 and 6 alarms, 7 analog. The display pages use no output.
class AlarmAndShiftTabs : public ::testing::Test {
 protected:
  void SetUp() override {
    logger = std::make_unique<TBasicLogger>(&source, 0x11, false);
    TSetting& s = logger->Setting;
    s = setfix::LiveSetting(0x11, 2, 0, std::vector<int>(8, 16));
    const std::int32_t typs[8] = {0x1, 0x40, 0x40, 0x40, 0x40, 0x800, 0x800, 0x1};
    for (int i = 0; i < 8; ++i) {
      TLoggerChannel& d = s.ChannelSetting->GetObject(i)->Data;
      d.Status.Typ = typs[i];
      d.Status.Mode = 0;
    }
    TLEDUsage& u = s.ChannelSetting->GetObject(4)->Data.LEDUsage;
    u.GotLEDUsage = true;
    u.MaxColumn = 1;
    s.LoggerSetting.LEDLine.GotLEDLine = true;
    s.LoggerSetting.LEDLine.LEDCount = 6;
    s.LoggerSetting.LEDLine.UsableLEDColors = 7;
    // The channel's id in the events: 100 + its index.
    SetChannelIdProc([this](const T_Channel& c) -> std::int64_t {
      const T_Channels& chs = *logger->Setting.ChannelSetting;
      for (int i = 0; i < chs.Count(); ++i)
        if (chs.GetObject(i) == &c) return 100 + i;
      return -1;
    });
    frame = std::make_unique<TLoggerSettingFrame>();
  }
  void TearDown() override {
    frame.reset();
    SetChannelIdProc(nullptr);
  }
  TLoggerChannel& Ch(int i) { return logger->Setting.ChannelSetting->GetObject(i)->Data; }
  T_Channel* Obj(int i) { return logger->Setting.ChannelSetting->GetObject(i); }

  TestSettingsServices services;
  platform::ScriptedUi ui;
  platform::ScopedUi scope{ui};
  TLoggerDataSource source;
  std::unique_ptr<TBasicLogger> logger;
  std::unique_ptr<TLoggerSettingFrame> frame;
};

TEST_F(AlarmAndShiftTabs, EachTabShowsItsChannelInTheChannelEditorsFrames) {
  frame->SetData(logger.get(), true);
  TShiftLightModuleFrame* m = frame->ShiftLightModuleFrame;
  ASSERT_EQ(m->AlarmChannelArray.size(), 2u);
  ASSERT_EQ(m->LEDChannelArray.size(), 1u);
  EXPECT_TRUE(m->ShiftLightMainPageControl->isTabVisible(0));
  EXPECT_TRUE(m->ShiftLightMainPageControl->isTabVisible(1));
  EXPECT_EQ(m->AlarmPageControl->tabText(0), "A1: Ch6");
  EXPECT_EQ(m->AlarmPageControl->tabText(1), "A2: Ch7");
  EXPECT_FALSE(m->AlarmPageControl->isTabVisible(2));
  EXPECT_EQ(m->LEDPageControl->tabText(0), "Shift 1: Ch5");
  EXPECT_FALSE(m->LEDPageControl->isTabVisible(1));
  // Tab 0 of each is active, its frame on it, filled for its channel.
  EXPECT_EQ(m->AlarmPageControl->currentIndex(), 0);
  EXPECT_EQ(m->AlarmFrame->parentWidget(), m->AlarmPageControl->widget(0));
  EXPECT_EQ(m->AlarmFrame->Model().Channel, Obj(5));
  EXPECT_EQ(m->LEDDefinitionFrame->parentWidget(), m->LEDPageControl->widget(0));
  EXPECT_EQ(m->LEDDefinitionFrame->Model().Channel, Obj(4));
  // Filling reports nothing.
  EXPECT_TRUE(services.Posted.empty());
}

TEST_F(AlarmAndShiftTabs, AChangeIsReportedWithItsChannelAndReachesTheSetting) {
  frame->SetData(logger.get(), true);
  TShiftLightModuleFrame* m = frame->ShiftLightModuleFrame;
  const struct Row {
    const char* what;
    QCheckBox* box;
    int channel;
  } rows[] = {
      {"alarm turned on", m->AlarmFrame->ModeOnBox(), 5},
      {"shift light turned on", m->LEDDefinitionFrame->TurnOnBox(), 4},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    services.Posted.clear();
    ASSERT_EQ(Ch(r.channel).Status.Mode & 0x40, 0);
    r.box->click();
    ASSERT_EQ(services.Posted.size(), 1u);
    EXPECT_EQ(std::get<0>(services.Posted[0]), 1046u);
    EXPECT_EQ(std::get<1>(services.Posted[0]), 1000);
    EXPECT_EQ(std::get<2>(services.Posted[0]), 100 + r.channel);
    // The main window answers 1000 with the frame's GetData.
    frame->GetData(logger.get());
    EXPECT_EQ(Ch(r.channel).Status.Mode & 0x40, 0x40);
  }
}

TEST_F(AlarmAndShiftTabs, ChangingTheAlarmTabStoresTheShownAlarmFirst) {
  frame->SetData(logger.get(), true);
  TShiftLightModuleFrame* m = frame->ShiftLightModuleFrame;
  m->AlarmFrame->ModeOnBox()->click();
  m->AlarmPageControl->setCurrentIndex(1);
  EXPECT_EQ(Ch(5).Status.Mode & 0x40, 0x40);
  EXPECT_EQ(m->AlarmFrame->parentWidget(), m->AlarmPageControl->widget(1));
  EXPECT_EQ(m->AlarmFrame->Model().Channel, Obj(6));
  EXPECT_FALSE(m->AlarmFrame->ModeOnBox()->isChecked());
  m->AlarmFrame->ModeOnBox()->click();
  frame->GetData(logger.get());
  EXPECT_EQ(Ch(6).Status.Mode & 0x40, 0x40);
}

TEST_F(AlarmAndShiftTabs, WithoutAlarmsOrShiftLightsTheirTabsHideAndTheFramesLetGo) {
  frame->SetData(logger.get(), true);
  // Another module without alarm or shift channels.
  TLoggerDataSource otherSource;
  auto other = std::make_unique<TBasicLogger>(&otherSource, 0x12, false);
  other->Setting = setfix::LiveSetting(0x12, 2, 0, std::vector<int>(3, 16));
  other->Setting.ChannelSetting->GetObject(1)->Data.Status.Typ = 0x40;
  other->Setting.LoggerSetting.LEDLine.GotLEDLine = true;
  frame->SetData(other.get(), true);
  TShiftLightModuleFrame* m = frame->ShiftLightModuleFrame;
  EXPECT_FALSE(m->ShiftLightMainPageControl->isTabVisible(0));
  EXPECT_FALSE(m->ShiftLightMainPageControl->isTabVisible(1));
  EXPECT_TRUE(m->ShiftLightMainPageControl->isTabVisible(2));
  EXPECT_EQ(m->AlarmFrame->Model().Channel, nullptr);
  EXPECT_EQ(m->LEDDefinitionFrame->Model().Channel, nullptr);
  // The first logger's channels are gone; storing touches only the second.
  logger.reset();
  frame->GetData(other.get());
  frame.reset();
}

TEST_F(AlarmAndShiftTabs, TheThreeMainTabsShareTheWidth) {
  TShiftLightModuleFrame m;
  m.SetData(logger.get());
  m.show();
  for (int grow : {100, 401}) {
    SCOPED_TRACE(grow);
    const int width = m.minimumSizeHint().width() + grow;
    m.resize(width, 900);
    QApplication::processEvents();
    ASSERT_EQ(m.width(), width);
    // (client width - 5) / 3 each.
    for (int t = 0; t < 3; ++t) EXPECT_EQ(m.ShiftLightMainPageControl->tabBar()->tabRect(t).width(), (width - 5) / 3) << t;
    // The alarm and output frames stand centred on their tabs.
    for (int main : {0, 2}) {
      m.ShiftLightMainPageControl->setCurrentIndex(main);
      QWidget* sub = main == 0 ? static_cast<QWidget*>(m.AlarmFrame) : static_cast<QWidget*>(m.OutputFrame);
      QWidget* tab = sub->parentWidget();
      // Layouts of a page shown for the first time settle over a few passes.
      for (int pass = 0; pass < 3; ++pass) QApplication::processEvents();
      tab->layout()->activate();
      EXPECT_LT(sub->width(), tab->layout()->contentsRect().width()) << main;  // not stretched
      EXPECT_LE(std::abs(sub->geometry().center().x() - tab->rect().center().x()), 1) << main;
    }
  }
}

}  // namespace ShiftLightModuleFrameTestFile
