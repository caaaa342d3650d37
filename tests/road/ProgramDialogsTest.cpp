// The program's own dialogs on the roads that show them, answered on the
// screen as a user answers them: the save dialog of File > Save logger to
// file, and the question whether to apply changed settings when the window
// is closed (Yes, No and Cancel). What the device and the disk hold
// afterwards is worked out from the test's own settings.
#include <gtest/gtest.h>

#include <QLineEdit>

#include <filesystem>
#include <string>

#include "editors/channel/ChannelSettFrame.h"
#include "tests/road/ProgramDialogs.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace ProgramDialogsTestFile {

using testsupport::SimLink;

// The setting is saved where the save dialog starts, the data folder's
// "LDDFiles" for a user who never saved one, under the name typed without
// extension: ".LDD" is added.
TEST(ProgramDialogs, TheSaveDialogTakesATypedNameInTheSettingFolder) {
  testsupport::ProgramWindow program;
  ASSERT_TRUE(program.WaitForLogger());
  road::ClickItem(program.Main().LoggerTree(), program.Item("Simkart"));

  road::SeenDialog seen;
  program.Ui().ExpectShownPrompt(program.ProgramUi(), platform::PromptKind::SaveFile);
  road::WhenShown hand(road::AFileDialog(), road::TypeFileName(seen, "Road"));
  road::ClickMenuBar(&program.Main(), {"&File", "&Save logger to file"});
  ASSERT_TRUE(hand.Done());
  EXPECT_EQ(seen.text + "/", program.DataFolder() + "LDDFiles/");
  const std::string saved = program.DataFolder() + "LDDFiles/Road.LDD";
  ASSERT_TRUE(std::filesystem::is_regular_file(saved));
  const std::string text = testsupport::ReadFile(saved);
  EXPECT_NE(text.find("[200]\r\n1=Simkart,"), std::string::npos);
  EXPECT_NE(text.find("4=Speed,V,"), std::string::npos);
  EXPECT_EQ(program.Ui().Pending(), 0u);
  EXPECT_EQ(program.Unexpected(), "");
}

struct CloseRow {
  const char* name;
  // How the user answers the question.
  Qt::Key key;
  const char* button;
  bool closed;
  const char* deviceName;  // [300] key 4, first value, afterwards
};

void PrintTo(const CloseRow& r, std::ostream* os) { *os << r.name; }

// "01 Speed" renamed "SpeedVelo" in the channel editor, then File > Exit:
// Yes applies and closes, No closes without applying, Cancel (Escape) keeps
// the window with its change.
const CloseRow kCloseRows[] = {
    {"Yes", Qt::Key_unknown, "&Yes", true, "SpeedVelo"},
    {"No", Qt::Key_N, nullptr, true, "Speed"},
    {"Cancel", Qt::Key_Escape, nullptr, false, "Speed"},
};

class ClosingWithChanges : public ::testing::TestWithParam<CloseRow> {};

TEST_P(ClosingWithChanges, TheQuestionAppliesClosesOrKeepsTheWindow) {
  const CloseRow row = GetParam();
  testsupport::ProgramWindow program;
  ASSERT_TRUE(program.WaitForLogger());
  QTreeWidget* tree = program.Main().LoggerTree();
  road::ClickItem(tree, program.Item("01 "));
  ASSERT_EQ(program.Start().ActivePage, "EinzelKanalSeite");
  auto* name = qobject_cast<QLineEdit*>(program.Main().ChannelSettFrame()->Control("NameEdit"));
  ASSERT_TRUE(road::Usable(name));
  QTest::mouseClick(name, Qt::LeftButton, {}, name->rect().center());
  QTest::keyClick(name, Qt::Key_End);
  QTest::keyClicks(name, "Velo", Qt::NoModifier, 20);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Start().ApplyEnabled; }, 5000));

  road::SeenDialog seen;
  program.Ui().ExpectShownQuestion(program.ProgramUi(), "Apply them before closing?");
  road::WhenShown hand(road::MessageBoxWith("Apply them before closing?"),
                       road::AnswerBox(seen, row.key, row.button ? QString(row.button) : QString()));
  road::ClickMenuBar(&program.Main(), {"&File", "&Exit"});
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return hand.Done(); }, 10000));
  EXPECT_EQ(seen.title, "Telvano");
  EXPECT_EQ(seen.icon, QMessageBox::Question);
  EXPECT_EQ(seen.text, "Settings of the loggers were changed but not applied. Apply them before closing?");
  EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Main().IsClosed() == row.closed; }, 10000));
  EXPECT_EQ(program.Main().isVisible(), !row.closed);
  EXPECT_EQ(program.Sim().Logger(0).Setting().Field("300", "4", 0), row.deviceName);
  if (!row.closed) {
    EXPECT_TRUE(program.Start().ApplyEnabled) << "the change is still to apply";
  }
  EXPECT_EQ(program.Ui().Pending(), 0u);
  EXPECT_EQ(program.Unexpected(), "");
}

INSTANTIATE_TEST_SUITE_P(Answers, ClosingWithChanges, ::testing::ValuesIn(kCloseRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace ProgramDialogsTestFile
