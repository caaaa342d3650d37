// The user's text editor: command lines split into words with quoting and
// nothing else, desktop entry commands, and the process service's answer
// of a program.
#include "platform/TextEditor.h"

#include <gtest/gtest.h>

#include "platform/ProcessService.h"

namespace TextEditorTestFile {

using Words = std::vector<std::string>;


TEST(CommandWords, QuotingOnlyNoExpansionNoShell) {
  const struct {
    const char* line;
    // No value means the line was refused, as for a quote left open; an empty list is a valid
    // result, the one an empty line gives.
    std::optional<Words> words;
  } rows[] = {
      {"gedit", Words{"gedit"}},
      {"  code   --wait  ", Words{"code", "--wait"}},
      {"my-editor 'two words' \"a;b\" $HOME `id` *", Words{"my-editor", "two words", "a;b", "$HOME", "`id`", "*"}},
      {"e \"say \\\"hi\\\" \\\\ \\x\"", Words{"e", "say \"hi\" \\ \\x"}},
      {"e it\\'s a\\ b", Words{"e", "it's", "a b"}},
      {"e '' \"\"", Words{"e", "", ""}},
      {"e 'a\"b' \"c'd\"", Words{"e", "a\"b", "c'd"}},
      {"e 'open", std::nullopt},
      {"e \"open", std::nullopt},
      {"", Words{}},
  };
  // The row with the escaped quotes shows the rule inside double quotes: a backslash goes only
  // before a quote or another backslash, so \x keeps its own. An empty pair of quotes still makes
  // a word, and neither kind of quote closes the other.
  for (const auto& r : rows) EXPECT_EQ(platform::SplitCommandWords(r.line), r.words) << r.line;
}

// Where no file code stands in the line the file is added as the last word, so "mousepad" becomes
// "mousepad" and the file. %i turns into two words, --icon and its name, while %c stays one word
// despite the blank in "Text Editor".
TEST(DesktopExec, FieldCodesGiveTheFileAndTheDeprecatedOnesGo) {
  // The blank in the path shows that a filled-in file is not split again: "--file=%f" stays a
  // single word.
  const std::string file = "/tmp/my file.txt";
  const struct {
    const char* exec;
    std::optional<Words> command;
  } rows[] = {
      {"gedit %U", Words{"gedit", file}},
      {"kate -b %f", Words{"kate", "-b", file}},
      {"mousepad", Words{"mousepad", file}},
      {"xed --file=%f %d %m", Words{"xed", "--file=" + file}},
      {"ed %i --name %c %% %k", Words{"ed", "--icon", "accessories-text-editor", "--name", "Text Editor", "%",
                                       "/apps/ed.desktop", file}},
      // The value's escapes are undone before the words are split.
      {"\"/opt/My Editor/bin/ed\" \"--new\\sfile\" a\\sb %F", Words{"/opt/My Editor/bin/ed", "--new file", "a", "b", file}},
      {"%d", std::nullopt},
      {"\"open", std::nullopt},
  };
  for (const auto& r : rows)
    EXPECT_EQ(platform::DesktopExecCommand(r.exec, file, "Text Editor", "accessories-text-editor", "/apps/ed.desktop"),
              r.command)
        << r.exec;
}

TEST(ProcessServiceOutput, WhatTheProgramWroteWhenItEndedWell) {
  platform::ProcessService& p = platform::Processes();
  EXPECT_EQ(p.Output("/bin/sh", {"-c", "printf 'org.test.desktop\\n'"}), "org.test.desktop\n");
  // Text already written does not count when the exit code is not zero: "partial" is dropped.
  EXPECT_EQ(p.Output("/bin/sh", {"-c", "echo partial; exit 3"}), std::nullopt);
  EXPECT_EQ(p.Output("/nonexistent/program", {}), std::nullopt);
  // A program that does not end in time is ended.
  EXPECT_EQ(p.Output("/bin/sh", {"-c", "echo early; exec sleep 30"}, 200), std::nullopt);
}

TEST(ProcessServiceOutput, AnInstalledServiceAnswersUntilItIsRemoved) {
  struct Answering : platform::ProcessService {
    std::optional<std::string> Output(const std::string&, const std::vector<std::string>&, int) override {
      return "answer";
    }
  } answering;
  // Taken before anything is installed, to compare addresses after the block.
  platform::ProcessService& system = platform::Processes();
  {
    platform::ScopedProcesses scoped(answering);
    EXPECT_EQ(&platform::Processes(), &answering);
    EXPECT_EQ(platform::Processes().Output("xdg-mime", {}), "answer");
  }
  EXPECT_EQ(&platform::Processes(), &system);
}

}  // namespace TextEditorTestFile
