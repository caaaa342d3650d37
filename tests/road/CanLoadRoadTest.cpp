// The "CAN Load" page of a CAN interface: "Refresh" reads the selected
// logger again, as F5 does, and the page shows the device's new figures;
// "Reset statistics" ends the same way. Over TCP and a pseudo-terminal.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <string>
#include <vector>

#include "editors/interface/InterfaceEdit.h"
#include "tests/road/RoadSteps.h"

namespace CanLoadRoadTestFile {

using road::Settle;
using testsupport::ProcessEventsUntil;

// CAN1's statistics as the settings text holds them (key 9): the load now
// and at most, in per cent, then the identifiers seen, each with its mean
// time between messages (0.1 ms) and its count, all hexadecimal.
void SetLoad(loggersim::SettingStore& s, const std::vector<std::string>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) s.SetField("100", "9", static_cast<int>(i), values[i]);
}

class CanLoadRoad : public road::RoadTest {
 protected:
  std::string LabelText(const char* name) {
    auto* label = fInterfaceEdit ? fInterfaceEdit->findChild<QLabel*>(name) : nullptr;
    return label ? label->text().toStdString() : "(no label)";
  }
  void SetDeviceLoad(const std::vector<std::string>& values) {
    program->Sim().Logger(0).EditSetting([&](loggersim::SettingStore& s) { SetLoad(s, values); });
  }
  void Press(const char* button) {
    auto* b = fInterfaceEdit->findChild<QPushButton*>(button);
    road::ClickButton(b);
  }
};

// The device reports 40 % (60 % at most) with identifier 100h (10 ms, 30
// messages); the page shows "40 %". The device's load goes to 50 % (70 %
// at most, 40 messages): Refresh shows "50 %" and "70 %". The device has
// gathered again since its statistics were reset (5 % now and at most, 2
// messages): Reset statistics shows "5 %" and 2 messages. The fault: the buttons posted the F5 key to the main window, which
// takes F5 only as typed, and the page kept "40 %".
TEST_P(CanLoadRoad, RefreshAndResetStatisticsShowTheDevicesNewFigures) {
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLogger());
  SetLoad(s, {"28", "3C", "1", "100", "64", "1E"});
  OpenOn(s.PartText(0));
  Click("CAN1");
  ASSERT_NE(fInterfaceEdit, nullptr);
  ASSERT_TRUE(fInterfaceEdit->Displayed);
  road::ClickTab(fInterfaceEdit->Pages(), "CAN Load");
  Settle();
  ASSERT_EQ(LabelText("BusLoadLabel"), "40 %");
  ASSERT_EQ(LabelText("MaxLoadLabel"), "60 %");
  ASSERT_EQ(fInterfaceEdit->LoadGrid()->rowCount(), 1);

  SetDeviceLoad({"32", "46", "1", "100", "64", "28"});
  Press("RefreshButton");
  EXPECT_TRUE(ProcessEventsUntil([&] { return LabelText("BusLoadLabel") == "50 %"; }))
      << LabelText("BusLoadLabel");
  Settle();
  EXPECT_EQ(LabelText("MaxLoadLabel"), "70 %");
  ASSERT_TRUE(fInterfaceEdit->Displayed);
  EXPECT_EQ(fInterfaceEdit->Pages()->tabText(fInterfaceEdit->Pages()->currentIndex()).toStdString(), "CAN Load");
  ASSERT_EQ(fInterfaceEdit->LoadGrid()->rowCount(), 1);
  EXPECT_EQ(fInterfaceEdit->LoadGrid()->item(0, 2)->text().toStdString(), "40");

  SetDeviceLoad({"5", "5", "1", "100", "64", "2"});
  program->Ui().ExpectQuestion(platform::Answer::Yes, "This will delete the recorded data of the device Simkart");
  Press("ResetButton");
  EXPECT_TRUE(ProcessEventsUntil([&] { return LabelText("BusLoadLabel") == "5 %"; })) << LabelText("BusLoadLabel");
  Settle();
  EXPECT_EQ(LabelText("MaxLoadLabel"), "5 %");
  ASSERT_EQ(fInterfaceEdit->LoadGrid()->rowCount(), 1);
  EXPECT_EQ(fInterfaceEdit->LoadGrid()->item(0, 2)->text().toStdString(), "2");
  EXPECT_EQ(program->Ui().Pending(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Links, CanLoadRoad, ::testing::Values(testsupport::SimLink::Tcp, testsupport::SimLink::Pty),
                         [](const auto& info) { return road::LinkName(info.param); });

}  // namespace CanLoadRoadTestFile
