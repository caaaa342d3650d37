// The LED page of a shift-light module inside the logger frame: the output
// tabs after the display pages' outputs, and an output's change stored by
// the frame's GetData.
#include "editors/logger/ShiftLightModuleFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <memory>

#include "comm/BasicLogger.h"
#include "comm/CommEvents.h"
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
}

}  // namespace ShiftLightModuleFrameTestFile
