// The kit display sheets against the simulated logger over TCP (a bus with
// a main logger at 0x11 and a display at 0xF1): a burst of contrast
// movements sends the contrast once after the timer, inside one pause of
// the search thread; showing the sheet of a display read only in part
// reads its rest inside a pause and fills the sheet from what the device
// holds.
#include "editors/logger/KitDisplaySheets.h"

#include <QLineEdit>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "comm/BasicLogger.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "frame/StatusWindow.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "settings/TextHelpers.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/comm/SettingFixtures.h"
#include "tests/settings/TestSettingsServices.h"
#include "tests/support/TestSupport.h"

namespace KitDisplayOnDeviceTestFile {

// Records how many frames the simulator had at each push.
class PauseServices : public TestSettingsServices {
 public:
  explicit PauseServices(loggersim::LoggerSim& sim) : sim_(sim) {}
  void PushSearchSuspend() override {
    TestSettingsServices::PushSearchSuspend();
    AtPush.push_back(sim_.ReceivedFrames().size());
  }
  std::vector<std::size_t> AtPush;

 private:
  loggersim::LoggerSim& sim_;
};

// The device data source, noting the open pauses at every display command
// before it goes out on the link.
class NotingSource : public TLDataSourceComm {
 public:
  NotingSource(std::unique_ptr<TComm> comm, TestSettingsServices& services)
      : TLDataSourceComm(std::move(comm)), services_(services) {}
  bool SendContrastToDisplay(TSetting& s, int v) override {
    Note();
    return TLDataSourceComm::SendContrastToDisplay(s, v);
  }
  bool SendBackLightToDisplay(TSetting& s, int v) override {
    Note();
    return TLDataSourceComm::SendBackLightToDisplay(s, v);
  }
  bool SendBrightnessToDisplay(TSetting& s, int v) override {
    Note();
    return TLDataSourceComm::SendBrightnessToDisplay(s, v);
  }
  bool ReadRestOfIncompleteLogger(TSetting& s) override {
    Note();
    return TLDataSourceComm::ReadRestOfIncompleteLogger(s);
  }
  void Note() { OpenPauses.push_back(services_.Pushes - services_.Pops); }
  std::vector<int> OpenPauses;

 private:
  TestSettingsServices& services_;
};

class KitDisplayOnDevice : public ::testing::Test {
 protected:
  // A display of a status type and sub-type with an RPM channel and a
  // shift-light text channel (10 rpm a digit).
  TSetting DisplaySetting(int typ, int subTyp) {
    TSetting s = setfix::LiveSetting(0xF1, 2, 0, {16, 16});
    TLoggerSetting& l = s.LoggerSetting;
    l.Name = "Dash";
    l.Version.Typ = 255;
    l.Version.SerienNr = 0xF1F1;
    l.Status.Typ = typ;
    l.Status.SubTyp = subTyp;
    l.Display.Line9Received = true;
    l.Display.BackLight = 1;
    l.Display.Brightness = 100;
    l.Display.Contrast = 7 + 9 * 256;
    T_Channel& text = *s.ChannelSetting->GetObject(1);
    text.Data.Name.Name = "Shift";
    text.Data.Status.Typ = ChTypOutput;
    text.Data.Status.SubTyp = 0x100;
    text.Data.Calc.Calibration = {10, 0, 0, 1};
    // the two lines under keys of the channel section (D and E)
    text.Data.Additional = "D=01F4,0226,0258,028A,\nE=02BC,02EE,0320,0352,\n";
    return s;
  }
  void Start(const TSetting& display, bool complete) {
    TSetting master = setfix::LiveSetting(0x11, 2, 0, {16});
    TSetting d = display;
    sim.AddLogger(setfix::Text(master));
    sim.AddLogger(setfix::Text(d));
    auto ds = std::make_unique<NotingSource>(
        std::make_unique<TTcpCom>("127.0.0.1", std::to_string(sim.StartTcp(0))), services);
    if (!ds->Comm()->Connected()) ds->Comm()->Connect();
    source = ds.get();
    systems.AddDataSource(std::move(ds));
    auto m = std::make_unique<TBasicLogger>(source, 0x11, false);
    m->Setting = master;
    m->Setting.PointerToLogger = m.get();
    systems.AddSingleLogger(std::move(m));
    // As the search leaves it: the logger part only, or everything.
    auto l = std::make_unique<TBasicLogger>(source, 0xF1, !complete);
    if (complete) l->Setting = display;
    l->Setting.PointerToLogger = l.get();
    l->fConnected = TConnected::Via_Comm;
    systems.AddSingleLogger(std::move(l), &this->display);
    ASSERT_NE(this->display, nullptr);
    system = systems.GetLoggerSystem(1);
    ASSERT_EQ(system->LoggerAnzahl(), 2);
    tabs = std::make_unique<QTabWidget>();
    tabs->addTab(new QWidget, "Master");
    sheets = std::make_unique<TKitDisplaySheets>(tabs.get(), coded);
    sim.ClearReceivedFrames();
    sheets->Prepare(system, this->display);
    sheets->SetVisibility();
    tabs->show();
    tabs->setCurrentWidget(sheets->VisibleSheet());
  }
  void TearDown() override {
    sheets.reset();
    tabs.reset();
  }
  std::vector<std::string> Sent() {
    std::vector<std::string> out;
    for (const auto& f : sim.ReceivedFrames())
      if (f.Command == "HL" || f.Command == "BR" || f.Command == "CO" || f.Command == "CM" || f.Command == "CS")
        out.push_back(f.Command + " " + f.Param + " @" + IntToHexText(f.Address, 2));
    return out;
  }
  int Count(const std::string& cmd) {
    int n = 0;
    for (const auto& f : sim.ReceivedFrames()) n += f.Command == cmd;
    return n;
  }
  // Runs the event loop while the screen timer runs; nothing may reach the
  // device before it fires.
  void RunTimer() {
    ASSERT_TRUE(sheets->ScreenTimer->isActive());
    const std::size_t before = Sent().size();
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] {
      if (sheets->ScreenTimer->isActive()) {
        EXPECT_EQ(Sent().size(), before);
      }
      return !sheets->ScreenTimer->isActive();
    }, 5000));
  }

  dsfix::ProgramFolders program;
  dsfix::ProtocolDefaults defaults;
  loggersim::LoggerSim sim;
  PauseServices services{sim};
  TLoggerSystemCollection systems{TLoggerSystemCollection::Empty{}};
  TLoggerSystem* system = nullptr;
  NotingSource* source = nullptr;
  TBasicLogger* display = nullptr;
  bool coded = false;
  std::unique_ptr<QTabWidget> tabs;
  std::unique_ptr<TKitDisplaySheets> sheets;
};

TEST_F(KitDisplayOnDevice, MatrixTwentySegmentThreeSendsContrast788OnceInsideOnePause) {
  Start(DisplaySetting(254, 0), true);
  ASSERT_EQ(sheets->VisibleSheet(), sheets->BigDashSheet);
  EXPECT_EQ(sheets->BDContrastMatrixBar->value(), 7);
  EXPECT_EQ(sheets->BDContrastSegmentBar->value(), 9);
  EXPECT_EQ(services.Pushes, 0);
  for (int v : {12, 17, 20}) sheets->BDContrastMatrixBar->setValue(v);
  sheets->BDContrastSegmentBar->setValue(5);
  sheets->BDContrastSegmentBar->setValue(3);
  RunTimer();
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !Sent().empty(); }, 5000));
  // One contrast word for the whole burst: 20 + 3 * 256 = 788 = 0x314.
  EXPECT_EQ(Sent(), (std::vector<std::string>{"CO 314 @F1"}));
  EXPECT_EQ(services.AtPush, (std::vector<std::size_t>{0}));
  EXPECT_EQ(source->OpenPauses, (std::vector<int>{1}));
  EXPECT_EQ(services.Pops, 1);
  sheets->GetData();
  EXPECT_EQ(display->Setting.LoggerSetting.Display.Contrast, 788);
}

TEST_F(KitDisplayOnDevice, ABigDisplayBySubTypeSendsBothContrastsInsideOnePause) {
  Start(DisplaySetting(100, 2), true);
  ASSERT_EQ(sheets->VisibleSheet(), sheets->BigDashSheet);
  sheets->BDContrastMatrixBar->setValue(20);
  sheets->BDContrastSegmentBar->setValue(3);
  RunTimer();
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return Sent().size() >= 2; }, 5000));
  EXPECT_EQ(Sent(), (std::vector<std::string>{"CM 14 @F1", "CS 03 @F1"}));
  EXPECT_EQ(services.AtPush, (std::vector<std::size_t>{0}));
  EXPECT_EQ(source->OpenPauses, (std::vector<int>{1}));
  EXPECT_EQ(services.Pops, 1);
}

TEST_F(KitDisplayOnDevice, BacklightAndBrightnessOfTheMiniSheet) {
  Start(DisplaySetting(255, 0), true);
  ASSERT_EQ(sheets->VisibleSheet(), sheets->MiniDashSheet);
  EXPECT_EQ(sheets->MDBackLightBar->maximum(), 1);
  sheets->MDBackLightBar->setValue(0);
  RunTimer();
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return Sent().size() >= 1; }, 5000));
  sheets->MDBrightnessBar->setValue(200);
  sheets->MDBrightnessBar->setValue(201);
  RunTimer();
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return Sent().size() >= 2; }, 5000));
  EXPECT_EQ(Sent(), (std::vector<std::string>{"HL 00 @F1", "BR C9 @F1"}));
  EXPECT_EQ(source->OpenPauses, (std::vector<int>{1, 1}));
  EXPECT_EQ(services.Pushes, 2);
  EXPECT_EQ(services.Pops, 2);
}

TEST_F(KitDisplayOnDevice, ShowingAnIncompleteDisplayReadsItsRestInsideAPause) {
  Start(DisplaySetting(254, 0), false);
  EXPECT_TRUE(display->Setting.ChannelRead);
  EXPECT_EQ(Count("CR"), 1);
  EXPECT_EQ(services.Pushes, 1);
  EXPECT_EQ(services.Pops, 1);
  ASSERT_EQ(services.AtPush.size(), 1u);
  EXPECT_EQ(services.AtPush[0], 0u);  // nothing went out before the pause
  EXPECT_EQ(source->OpenPauses, (std::vector<int>{1}));
  EXPECT_FALSE(IsStatusWindowOpen());
  // Filled from what the device holds.
  EXPECT_EQ(sheets->BDContrastMatrixBar->value(), 7);
  EXPECT_EQ(sheets->BDContrastSegmentBar->value(), 9);
  EXPECT_EQ(sheets->BDBrightnessBar->value(), 100);
  std::vector<std::string> steps;
  for (QLineEdit* e : sheets->BDSLEdit) steps.push_back(e->text().toStdString());
  EXPECT_EQ(steps, (std::vector<std::string>{"5000", "5500", "6000", "6500", "7000", "7500", "8000", "8500"}));
  EXPECT_TRUE(Sent().empty());
}

}  // namespace KitDisplayOnDeviceTestFile
