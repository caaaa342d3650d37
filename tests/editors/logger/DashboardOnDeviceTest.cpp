// The Dashboard page against the simulated logger over TCP: a burst of bar
// movements sends one value 200 ms after the last movement, with the
// search thread paused once around it.
#include "editors/logger/LoggerSettingFrame.h"

#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "comm/BasicLogger.h"
#include "platform/UiService.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/comm/SettingFixtures.h"
#include "tests/settings/TestSettingsServices.h"
#include "tests/support/TestSupport.h"

namespace DashboardOnDeviceTestFile {

class DashboardOnDevice : public ::testing::Test {
 protected:
  void Start(int subTyp, int hardware, int revision, int hwTyp) {
    setting = setfix::LiveSetting(0x11, 2, 0, std::vector<int>(2, 16));
    TLoggerSetting& l = setting.LoggerSetting;
    l.Version.Typ = 255;  // a display
    l.Status.Typ = 255;
    l.Status.SubTyp = subTyp;
    l.Version.HardwareNr = hardware;
    l.Version.RevisionsNr = revision;
    l.Version.HW_Typ = hwTyp;
    l.Display.Line9Received = true;
    l.Display.Contrast = 31 + 10 * 256;
    l.Display.BackLight = 1;
    l.Debug = {1, 1};
    sim.AddLogger(setfix::Text(setting));
    ds = dsfix::Connect(sim, dsfix::LinkKind::Tcp);
    if (!ds->Comm()->Connected()) ds->Comm()->Connect();
    logger = std::make_unique<TBasicLogger>(ds.get(), 0x11, false);
    logger->Setting = setting;
    logger->fConnected = TConnected::Via_Comm;
    frame = std::make_unique<TLoggerSettingFrame>();
    frame->SetData(logger.get(), true);
    sim.ClearReceivedFrames();
  }
  void TearDown() override {
    frame.reset();
    logger.reset();
  }
  // The display commands the simulator received: command + parameter.
  std::vector<std::string> Sent() {
    std::vector<std::string> out;
    for (const auto& f : sim.ReceivedFrames())
      if (f.Command == "HL" || f.Command == "BR" || f.Command == "CO" || f.Command == "CM" || f.Command == "CS")
        out.push_back(f.Command + " " + f.Param);
    return out;
  }
  void WaitFor(std::size_t n) {
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return Sent().size() >= n && !frame->ScreenTimer->isActive(); }, 5000));
  }

  dsfix::ProgramFolders program;
  dsfix::ProtocolDefaults defaults;
  TestSettingsServices services;
  platform::ScriptedUi ui;
  platform::ScopedUi scope{ui};
  loggersim::LoggerSim sim;
  TSetting setting;
  std::unique_ptr<TLDataSourceComm> ds;
  std::unique_ptr<TBasicLogger> logger;
  std::unique_ptr<TLoggerSettingFrame> frame;
};

TEST_F(DashboardOnDevice, ASegmentDisplaySendsBothContrastsOnceAfterABurst) {
  Start(2, 9, 5, 0);
  EXPECT_EQ(frame->ContrastMatrixBar->value(), 31);
  EXPECT_EQ(frame->ContrastSegmentBar->value(), 10);
  EXPECT_EQ(frame->BackLightBar->maximum(), 4);
  EXPECT_EQ(services.Pushes, 0);
  for (int v : {5, 12, 20}) frame->ContrastMatrixBar->setValue(v);
  EXPECT_TRUE(Sent().empty());  // nothing before the timer
  WaitFor(2);
  // 20 in the low byte, 10 in the high one: CM 14, CS 0A.
  EXPECT_EQ(Sent(), (std::vector<std::string>{"CM 14", "CS 0A"}));
  EXPECT_EQ(services.Pushes, 1);
  EXPECT_EQ(services.Pops, 1);
  frame->GetData(logger.get());
  EXPECT_EQ(logger->Setting.LoggerSetting.Display.Contrast, 20 + 10 * 256);

  sim.ClearReceivedFrames();
  frame->BackLightBar->setValue(3);
  frame->BackLightBar->setValue(2);
  WaitFor(1);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"HL 02"}));
  sim.ClearReceivedFrames();
  frame->BrightnessBar->setValue(255);
  WaitFor(1);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"BR FF"}));
  EXPECT_EQ(services.Pushes, 3);
  EXPECT_EQ(services.Pops, 3);
}

TEST_F(DashboardOnDevice, ASingleContrastDisplaySendsOneContrast) {
  Start(2, 9, 6, 0);
  EXPECT_TRUE(frame->ContrastSegmentBar->isHidden());
  EXPECT_FALSE(frame->ContrastMatrixBar->isHidden());
  frame->ContrastMatrixBar->setValue(7);
  WaitFor(1);
  // Not a segment display for the device command: one CO with the matrix
  // value and the (unchanged) segment value above it.
  EXPECT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0].substr(0, 2), "CO");
}

TEST_F(DashboardOnDevice, ADisplayWithoutBacklightHidesItsBars) {
  Start(1, 9, 11, 1);
  EXPECT_TRUE(frame->BackLightBar->isHidden());
  EXPECT_TRUE(frame->ContrastMatrixBar->isHidden());
  EXPECT_TRUE(frame->ContrastSegmentBar->isHidden());
  EXPECT_FALSE(frame->BrightnessBar->isHidden());
  EXPECT_EQ(frame->BackLightBar->maximum(), 1);
}

// A display holding values beyond its bars (matrix contrast 40 of 31, a
// backlight 7 of 4) shows them clamped; the page stored untouched keeps
// them, and a moved bar changes only its own value.
TEST_F(DashboardOnDevice, OnlyTheBarsMovedAreStored) {
  Start(2, 9, 5, 0);
  TLoggerDisplay& d = logger->Setting.LoggerSetting.Display;
  d.Contrast = 40 + 10 * 256;
  d.BackLight = 7;
  d.Brightness = 120;
  frame->SetData(logger.get(), false);
  EXPECT_EQ(frame->ContrastMatrixBar->value(), 31);
  EXPECT_EQ(frame->BackLightBar->value(), 4);
  const TLoggerSetting before = logger->Setting.LoggerSetting;
  frame->GetData(logger.get());
  EXPECT_TRUE(logger->Setting.LoggerSetting == before);
  EXPECT_EQ(d.Contrast, 40 + 10 * 256);
  EXPECT_EQ(d.BackLight, 7);
  frame->BrightnessBar->setValue(200);
  WaitFor(1);
  frame->GetData(logger.get());
  EXPECT_EQ(d.Brightness, 200);
  EXPECT_EQ(d.Contrast, 40 + 10 * 256);
  EXPECT_EQ(d.BackLight, 7);
}

// A display that is no segment display (sub-type 1) shows only the low
// byte of its contrast (31 of 31 + 10 * 256); stored untouched it keeps
// both bytes.
TEST_F(DashboardOnDevice, ThePageStoredUntouchedKeepsTheWholeContrast) {
  Start(1, 9, 5, 0);
  EXPECT_EQ(frame->ContrastMatrixBar->value(), 31);
  frame->GetData(logger.get());
  EXPECT_EQ(logger->Setting.LoggerSetting.Display.Contrast, 31 + 10 * 256);
}

TEST_F(DashboardOnDevice, FillingSendsNothing) {
  Start(2, 9, 5, 0);
  frame->SetData(logger.get(), false);
  testsupport::ProcessEventsUntil([] { return false; }, 300);
  EXPECT_TRUE(Sent().empty());
  EXPECT_TRUE(services.Posted.empty());
}

}  // namespace DashboardOnDeviceTestFile
