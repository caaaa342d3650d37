// A download's spec sheet is made from the logger's permanent sheet
// ("P_" + logger name + ".HED" in the data folder). Its name is found in any
// letter case, as on the Windows data folders the sheets come from; only
// when there is none in any case is the user asked which sheet to take.
// The download starts as a user starts it, by the logger page's Download
// button or F9, and the measurement's name comes from the program's own
// prompt, typed there.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/MainCommands.h"
#include "comm/PermanentFile.h"
#include "editors/logger/LoggerSettingFrame.h"
#include "tests/road/ProgramDialogs.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"
#include "tools/loggersim/BankEncoder.h"

namespace SpecSheetRoadTestFile {

namespace fs = std::filesystem;

struct Variant {
  const char* name;
  const char* sheetOnDisk;  // the one permanent sheet in the data folder
  bool asked;               // the choice of a sheet comes (and the user takes it)
  bool byKey;               // the download starts by F9, else by the page's button
};

const Variant kVariants[] = {
    {"OtherLetterCase", "P_DEMO LOGGER.HED", false, false},
    {"LowerCase", "p_demo logger.hed", false, true},
    {"OnlyAnotherLoggersSheet", "P_OTHER.HED", true, false},
};

void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }

class SpecSheet : public ::testing::TestWithParam<Variant> {
 protected:
  // A question cancelled for a logger of the same identifier in an earlier
  // run of the program is not asked again; each test is a program run.
  void SetUp() override { ForgetCancelledPermanentFile(); }
  void TearDown() override { ForgetCancelledPermanentFile(); }
};

TEST_P(SpecSheet, ThePermanentSheetIsFoundInAnyLetterCaseAndOnlyAMissingOneIsAskedFor) {
  const Variant& v = GetParam();
  testsupport::ProgramWindowOptions options;
  options.Loggers = {simfix::Ldd("demo.LDD")};
  options.SimReady = [](loggersim::LoggerSim& sim) { loggersim::RecordLoggerMemory(sim.Logger(0), 3000); };
  testsupport::ProgramWindow program(options);
  testsupport::WriteFile(program.DataFolder() + v.sheetOnDisk,
                         "[Vehicle]\r\nChassis=Kart 7\r\nFront tyres=Slicks (1250km)\r\n");
  ASSERT_TRUE(program.WaitForLogger());
  road::ClickItem(program.Main().LoggerTree(), program.Item("Demo Logger"));

  // The choice of a sheet, when it comes: the one listed sheet, OK.
  bool asked = false;
  road::WhenShown choice(road::Named("fAskPermanent"), [&](QWidget* d) {
    asked = true;
    auto* list = d->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    list->setCurrentRow(0);
    road::ClickButton(road::ButtonOf(d, "&OK"));
  }, v.asked ? road::WhenShown::Must::Run : road::WhenShown::Must::MayNotRun);
  road::SeenDialog prompt;
  program.Ui().ExpectShownPrompt(program.ProgramUi(), platform::PromptKind::Text, "Name of the measurement");
  road::WhenShown typing(road::AnInputDialog(), road::TypeIntoPrompt(prompt, "DEMO##"));
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Start().ActivePage == "LoggerSeite"; }));
  TLoggerSettingFrame* page = program.Main().LoggerSettingFrame();
  if (v.byKey) {
    program.Main().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&program.Main()));
    QTest::keyClick(program.Main().LoggerTree(), Qt::Key_F9);
  } else {
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return road::Usable(page->DownloadButton); }));
    road::ClickButton(page->DownloadButton);
  }
  const std::string hed = program.DataFolder() + "DEMO01.MES/DEMO01.HED";
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] {
    return testsupport::ReadFile(hed).find("[INFO_ZORQ]") != std::string::npos;
  }, 60000)) << hed;
  EXPECT_TRUE(typing.Done());
  EXPECT_EQ(prompt.title, "Name of the measurement");
  EXPECT_EQ(asked, v.asked);
  // The measurement's sheet carries the permanent sheet's sections; the
  // demo has no distance channel, so the kilometres stay as they were.
  const std::string sheet = testsupport::ReadFile(hed);
  EXPECT_NE(sheet.find("[Vehicle]"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("Front tyres=Slicks (1250km)"), std::string::npos) << sheet;
  // A sheet found in another letter case is used where it is; a chosen
  // one is copied to the logger's own name.
  std::vector<std::string> sheets;
  for (const auto& e : fs::directory_iterator(program.DataFolder()))
    if (e.path().extension() == ".HED" || e.path().extension() == ".hed") sheets.push_back(e.path().filename().string());
  std::sort(sheets.begin(), sheets.end());
  if (v.asked)
    EXPECT_EQ(sheets, (std::vector<std::string>{"P_Demo Logger.HED", v.sheetOnDisk}));
  else
    EXPECT_EQ(sheets, std::vector<std::string>{v.sheetOnDisk});
  EXPECT_EQ(program.Unexpected(), "");
}

INSTANTIATE_TEST_SUITE_P(Roads, SpecSheet, ::testing::ValuesIn(kVariants),
                         [](const ::testing::TestParamInfo<Variant>& i) { return std::string(i.param.name); });

}  // namespace SpecSheetRoadTestFile
