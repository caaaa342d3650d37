/*
 * Checks the replaceable service behind Ui(), through which dialogs, messages and prompts are
 * asked. A ScopedUi puts a service in place for its block and brings back the one before it, so a
 * service must be declared ahead of the scope that installs it. Most tests install a ScriptedUi,
 * fill it with the expected dialogs in order, make the calls through Ui(), and then read what is
 * pending, what was unexpected and the history. Other tests cover the defaults with nothing
 * installed, messages held back for a block, and scripted entries that hand the dialog on to
 * another service.
 */
#include "platform/UiService.h"

#include <gtest/gtest.h>

namespace UiServiceTestFile {

using namespace platform;

TEST(UiService, WithoutInstalledServiceQuestionsGetTheirDefault) {
  // Asked with both defaults, since a service with one fixed answer would pass either line alone.
  EXPECT_TRUE(Ui().AskYesNo("Overwrite?", true));
  EXPECT_FALSE(Ui().AskYesNo("Overwrite?", false));
  EXPECT_EQ(Ui().AskYesNoCancel("Save?", Answer::Cancel), Answer::Cancel);
  Ui().ShowMessage("nobody sees this", MessageKind::Error);
}

TEST(UiService, ScriptedAnswersInOrder) {
  ScriptedUi ui;
  // The text of an expectation is only a part of what must be shown: "Apply" fits "Apply the
  // settings?" and "done" fits "All done.". Without a text, as for the last question, the kind
  // alone decides.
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

// The first call meets an empty script, the next two meet an entry that does not fit. A refused
// call is counted although it throws, which gives three.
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
  // With a handler that returns, the unexpected dialog does not throw: the caller gets the default
  // it passed in and goes on.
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

// Messages wait for the end of the hold and come in their order through
// the service it replaced; a question is answered at once; holds nest.
TEST(UiService, HeldMessagesComeAfterTheHoldAndQuestionsPassAtOnce) {
  ScriptedUi ui;
  ScopedUi scoped(ui);
  // The question stands first here although "A" and "B" are shown before it, because the script
  // sees the messages only when the outer hold ends. If "A" went through at once it would meet the
  // question and be unexpected.
  ui.ExpectQuestion(Answer::No, "Q").ExpectMessage("A").ExpectMessage("B").ExpectMessage("C");
  {
    HeldMessages outer;
    EXPECT_EQ(&Ui(), &outer);
    Ui().ShowMessage("A");
    {
      HeldMessages inner;
      Ui().ShowMessage("B");
      EXPECT_FALSE(Ui().AskYesNo("Q"));
      EXPECT_EQ(ui.History().size(), 1u) << "only the question so far";
    }
    EXPECT_EQ(&Ui(), &outer);
    Ui().ShowMessage("C");
    // The end of the inner hold handed "B" to the outer one, which is still holding, so the count
    // stays at the one question.
    EXPECT_EQ(ui.History().size(), 1u);
  }
  EXPECT_EQ(&Ui(), &ui);
  const auto h = ui.History();
  ASSERT_EQ(h.size(), 4u);
  EXPECT_EQ(h[1].text, "A");
  EXPECT_EQ(h[2].text, "B");
  EXPECT_EQ(h[3].text, "C");
  EXPECT_TRUE(ui.Unexpected().empty());
}

// A cancelled prompt gives no value, and the name, colour or text offered at the start is not
// returned in its place.
TEST(UiServicePrompts, WithoutInstalledServiceEveryPromptCancels) {
  EXPECT_FALSE(Ui().AskOpenFileName({"Open", "/tmp", "", "", ""}));
  EXPECT_FALSE(Ui().AskSaveFileName({"Save", "/tmp", "a.LDD", "", "LDD"}));
  EXPECT_FALSE(Ui().AskFolderName("Folder", "/tmp"));
  EXPECT_FALSE(Ui().AskColour(0x0000FF));
  EXPECT_FALSE(Ui().AskFont(platform::FontChoice{}));
  EXPECT_FALSE(Ui().AskText("Name", "New name:", "old"));
}

TEST(UiServicePrompts, ScriptedPromptsAnswerInOrderAndAreRecorded) {
  ScriptedUi ui;
  ScopedUi installed(ui);
  platform::FontChoice bold;
  bold.name = "Courier";
  bold.size = 12;
  bold.bold = true;
  // Replies are written as text whatever the prompt: "255" comes back from the colour prompt as
  // the number 255. No value plays the user's cancel.
  ui.ExpectPrompt(platform::PromptKind::OpenFile, "/data/a.LDD", "Open setting")
      .ExpectPrompt(platform::PromptKind::SaveFile, std::nullopt)
      .ExpectPrompt(platform::PromptKind::Colour, "255")
      .ExpectFont(bold)
      .ExpectPrompt(platform::PromptKind::Text, "Board 2", "New name")
      .ExpectPrompt(platform::PromptKind::Folder, "/data");
  EXPECT_EQ(Ui().AskOpenFileName({"Open setting file", "/data", "", "", ""}), "/data/a.LDD");
  EXPECT_FALSE(Ui().AskSaveFileName({"Save", "/data", "b.LDD", "", ""}));  // cancelled
  EXPECT_EQ(Ui().AskColour(0), 255u);
  EXPECT_EQ(Ui().AskFont(platform::FontChoice{}), bold);
  EXPECT_EQ(Ui().AskText("Board", "New name:", "Board 1"), "Board 2");  // prompt text matched too
  EXPECT_EQ(Ui().AskFolderName("Data folder", "/"), "/data");
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_TRUE(ui.Unexpected().empty());
  const auto history = ui.History();
  ASSERT_EQ(history.size(), 6u);
  EXPECT_EQ(history[0].prompt, platform::PromptKind::OpenFile);
  EXPECT_EQ(history[0].reply, "/data/a.LDD");
  // The start of a file prompt is recorded as folder and proposed name joined by a bar; for the
  // text prompt below it is the text first offered.
  EXPECT_EQ(history[1].start, "/data|b.LDD");
  // The cancelled prompt leaves an empty reply in the history.
  EXPECT_EQ(history[1].reply, "");
  EXPECT_EQ(history[4].start, "Board 1");
}

// A call that does not fit leaves the expected entry in place, so the right call after it is still
// answered.
TEST(UiServicePrompts, APromptOfAnotherKindIsUnexpected) {
  ScriptedUi ui;
  ScopedUi installed(ui);
  ui.ExpectPrompt(platform::PromptKind::OpenFile, "/a");
  EXPECT_THROW(Ui().AskSaveFileName({"Save", "", "", "", ""}), UnexpectedDialog);
  EXPECT_EQ(Ui().AskOpenFileName({"Open", "", "", "", ""}), "/a");  // still the next one
  ui.ExpectQuestion(Answer::Yes);
  EXPECT_THROW(Ui().AskText("Name", "", ""), UnexpectedDialog);  // a prompt where a question is due
  EXPECT_TRUE(Ui().AskYesNo("Go on?"));
  EXPECT_EQ(ui.Unexpected().size(), 2u);
}

// The service that plays the program's own dialogs: it answers as its user
// would and keeps what it was shown.
class UserAtTheScreen : public UiService {
 public:
  void ShowMessage(const std::string& text, MessageKind, const std::string&) override { seen.push_back(text); }
  // Ignores the default it is given and says No, so a test that passes Yes as default can tell
  // whose answer came back.
  Answer Ask(const std::string& text, QuestionKind, Answer, const std::string&) override {
    seen.push_back(text);
    return Answer::No;
  }
  std::optional<std::string> AskSaveFileName(const FilePrompt& prompt) override {
    seen.push_back(prompt.caption + "|" + prompt.folder);
    return "/typed/by/hand.LDD";
  }
  std::optional<std::string> AskText(const std::string& caption, const std::string& prompt,
                                     const std::string& text) override {
    seen.push_back(caption + "|" + prompt + "|" + text);
    // No value, as when the user cancels the dialog.
    return std::nullopt;
  }
  // Messages, questions and prompts share this one list, so it also shows their order; the parts
  // of a prompt are joined by bars.
  std::vector<std::string> seen;
};

TEST(UiServiceShown, TheChosenDialogsGoToTheServiceNamedAndTheRestAreScripted) {
  UserAtTheScreen user;
  ScriptedUi ui;
  ScopedUi installed(ui);
  // The script would say Yes; the user at the screen says No.
  ui.ExpectShownQuestion(user, "Apply")
      .ExpectQuestion(Answer::Yes, "Close")
      .ExpectShownMessage(user, "done")
      .ExpectShownPrompt(user, PromptKind::SaveFile, "Save")
      .ExpectShownPrompt(user, PromptKind::Text, "Name");
  // The default is Yes, so the false can only come from the user. The next question has it the
  // other way round: default No, and the script says Yes.
  EXPECT_FALSE(Ui().AskYesNo("Apply the settings?", true));
  EXPECT_TRUE(Ui().AskYesNo("Close?", false));
  Ui().ShowMessage("All done.");
  EXPECT_EQ(Ui().AskSaveFileName({"Save setting", "/data", "", "", "LDD"}), "/typed/by/hand.LDD");
  EXPECT_EQ(Ui().AskText("Name", "Template:", "DEMO##"), std::nullopt);  // the user cancelled
  // "Close?" is absent because the script answered it itself.
  EXPECT_EQ(user.seen, (std::vector<std::string>{"Apply the settings?", "All done.", "Save setting|/data",
                                                 "Name|Template:|DEMO##"}));
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_TRUE(ui.Unexpected().empty());
  const auto history = ui.History();
  // The history holds all five dialogs, the handed-on ones with the answer the user gave.
  ASSERT_EQ(history.size(), 5u);
  EXPECT_EQ(history[0].answer, Answer::No);
  EXPECT_EQ(history[3].reply, "/typed/by/hand.LDD");
}

TEST(UiServiceShown, AShownDialogOfAnotherKindIsUnexpectedAndNotShown) {
  UserAtTheScreen user;
  ScriptedUi ui;
  ScopedUi installed(ui);
  ui.ExpectShownQuestion(user, "Apply");
  EXPECT_THROW(Ui().ShowMessage("Apply failed"), UnexpectedDialog);
  EXPECT_THROW(Ui().AskYesNo("Something else?"), UnexpectedDialog);
  // An entry is compared before its dialog is handed on, so neither the wrong kind nor the wrong
  // text reached the user.
  EXPECT_TRUE(user.seen.empty());
}

}  // namespace UiServiceTestFile
