// A fixpoint channel on the analysis page of the main window's channel
// editor, with predefined sensor formulas in "FixDef.ini": its button opens
// the channel initialisation wizard; the formula chosen there by key is in
// the editor at once and reaches the device on Apply, as worked out by
// hand from the file's line.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "editors/channel/ChannelSettFrame.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace ChannelInitWizardTestFile {

using testsupport::SimLink;

// Two predefined formulas; the second is chosen with two Down keys:
// unsigned, Multi 5, Divi 2, Offset 100, fix formula 3 / 2 + 10, unit
// "bar", 5 places with 1 after the point.
const char* const kFixDef =
    "[Definitions]\r\n"
    "Thermo=1,1,1,0,1,1,0,degC,,6.2\r\n"
    "Pressure=0,5,2,100,3,2,10,bar,,5.1\r\n";

class ChannelInitWizard : public ::testing::TestWithParam<SimLink> {};

TEST_P(ChannelInitWizard, TheRuleButtonOfAFixpointChannelOpensTheWizard) {
  testsupport::ProgramWindowOptions options;
  options.Link = GetParam();
  options.Loggers = {testsupport::SimkartLoggerWithFixpointSpeed()};
  // The system folder of the test's home ("System_DRV").
  options.BeforeStart = [] {
    testsupport::WriteFile((std::filesystem::path(std::getenv("HOME")).parent_path() / "system" / "FixDef.ini").string(),
                           kFixDef);
  };
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(program.WaitForLogger());
  road::ClickItem(program.Main().LoggerTree(), program.Item("01 "));
  ASSERT_EQ(program.Start().ActivePage, "EinzelKanalSeite");
  QWidget* editor = program.Main().ChannelSettFrame();
  road::ClickTabOf(editor, "AnalyseSeite");

  road::WhenShown wizard(road::Named("fChannelDef"), [](QWidget* w) {
    auto* box = w->findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->currentText(), "Pressure");
    road::ClickButton(road::ButtonOf(w, "&OK"));
  });
  // Not the fixpoint calibration the button offers without definitions.
  road::WhenShown calibration(road::Named("fFixCalibration"), [](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); },
                              road::WhenShown::Must::MayNotRun);
  road::ClickButton(editor->findChild<QAbstractButton*>("RuleButton"));
  EXPECT_TRUE(wizard.Done()) << "the wizard did not open";
  EXPECT_FALSE(calibration.Done()) << "the fixpoint calibration opened instead";
  EXPECT_EQ(editor->findChild<QLineEdit*>("DimensionEdit")->text(), "bar");

  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Start().ApplyEnabled; }, 5000));
  road::ClickToolButton(&program.Main(), "ApplyButton");
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !program.Start().ApplyEnabled; }, 60000));
  const loggersim::SettingStore held = program.Sim().Logger(0).Setting();
  // Key 3: Multi 5, Divi 2, Offset 64h; the calibration from them: M1 5,
  // M2 -5 * 100 = -500, D1 0, D2 2, taken by the editor into its
  // multiplicator 5 / 2 = 2.5 (40200000) and offset -500 / 2 = -250
  // (C37A0000) over D2 1.
  EXPECT_EQ(held.Values("300", "3").value_or(""), "5,2,64,40200000,C37A0000,0,3F800000,");
  EXPECT_EQ(held.Values("300", "9").value_or(""), "3,2,A,");
  EXPECT_EQ(held.Field("300", "4", 1), "bar");
  EXPECT_EQ(held.Field("300", "5", 1), "51");
  EXPECT_EQ(program.Unexpected(), "");
}

INSTANTIATE_TEST_SUITE_P(Roads, ChannelInitWizard, ::testing::Values(SimLink::Tcp, SimLink::Pty),
                         [](const auto& info) { return std::string(info.param == SimLink::Tcp ? "Tcp" : "Pty"); });

}  // namespace ChannelInitWizardTestFile
