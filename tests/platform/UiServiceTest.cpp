#include "platform/UiService.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(UiService, WithoutInstalledServiceQuestionsGetTheirDefault) {
  EXPECT_TRUE(Ui().AskYesNo("Overwrite?", true));
  EXPECT_FALSE(Ui().AskYesNo("Overwrite?", false));
  EXPECT_EQ(Ui().AskYesNoCancel("Save?", Answer::Cancel), Answer::Cancel);
  Ui().ShowMessage("nobody sees this", MessageKind::Error);
}

TEST(UiService, ScriptedAnswersInOrder) {
  ScriptedUi ui;
  ui.ExpectQuestion(Answer::No, "Apply").ExpectMessage("done").ExpectQuestion(Answer::Cancel);
  ScopedUi installed(ui);
  EXPECT_FALSE(Ui().AskYesNo("Apply the settings?"));
  Ui().ShowMessage("All done.", MessageKind::Information, "Caption");
  EXPECT_EQ(Ui().AskYesNoCancel("Close?"), Answer::Cancel);
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_TRUE(ui.Unexpected().empty());
  const auto history = ui.History();
  ASSERT_EQ(history.size(), 3u);
  EXPECT_EQ(history[1].caption, "Caption");
  EXPECT_EQ(history[2].answer, Answer::Cancel);
}

TEST(UiService, UnexpectedDialogFailsInsteadOfHanging) {
  ScriptedUi ui;
  ScopedUi installed(ui);
  EXPECT_THROW(Ui().AskYesNo("Delete everything?"), UnexpectedDialog);
  ui.ExpectQuestion(Answer::Yes, "Apply");
  EXPECT_THROW(Ui().ShowMessage("Apply failed"), UnexpectedDialog);  // a message where a question was due
  EXPECT_THROW(Ui().AskYesNo("Something else?"), UnexpectedDialog);  // wrong text
  EXPECT_EQ(ui.Unexpected().size(), 3u);
}

TEST(UiService, FailureHandlerMayRecordAndContinue) {
  std::vector<std::string> failures;
  ScriptedUi ui([&](const std::string& d) { failures.push_back(d); });
  ScopedUi installed(ui);
  EXPECT_EQ(Ui().AskYesNoCancel("Save?", Answer::No), Answer::No);  // default answer, call returns
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("Save?"), std::string::npos);
}

TEST(UiService, ScopedUiRestoresThePreviousService) {
  ScriptedUi outer;
  {
    ScopedUi a(outer);
    {
      NullUi inner;
      ScopedUi b(inner);
      EXPECT_EQ(&Ui(), &inner);
    }
    EXPECT_EQ(&Ui(), &outer);
  }
  EXPECT_NE(&Ui(), &outer);
}
