// An import's new result opened where a file logger of that file is open:
// the old logger goes through the one removal and the new one is marked as
// an ASAP2 import's setting; unsaved changes of the old one go only when
// the user agrees.
#include <gtest/gtest.h>

#include <string>

#include "app/MainCommands.h"
#include "app/SettingFiles.h"
#include "app/TreeEditing.h"
#include "comm/BasicLogger.h"
#include "comm/LoggerSystemCollection.h"
#include "settings/SettingTextWriter.h"
#include "tests/support/ProgramWindow.h"

namespace ReplaceFileLoggerTestFile {

std::string SettingNamed(const std::string& name) {
  loggersim::SettingStore s;
  s.Load(simfix::Ldd("basic.LDD"));
  s.SetField("200", "1", 0, name);
  std::string text = s.PartText(0);
  AppendSettingChecksum(text);
  return text;
}

TEST(ReplaceFileLogger, TheNewResultReplacesTheOpenLoggerAndChangesGoOnlyWhenTheUserAgrees) {
  testsupport::ProgramWindowOptions options;
  options.Link = testsupport::SimLink::None;
  testsupport::ProgramWindow program(options);
  TfMarvekMain& main = program.Main();
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return main.Start().Initialized; }, 10000));
  const std::string file = program.Home().Path("Engine.LDD");
  auto shows = [&](const char* name) {
    // The file logger's node: its name, then its file.
    const QString text = QString(name) + "   [Engine.LDD]";
    return program.FindItem([&](QTreeWidgetItem* i) { return i->text(0) == text; }) != nullptr;
  };
  // The open file logger of the file, or null.
  auto logger = [&]() -> TBasicLogger* {
    TLoggerSystemCollection* systems = main.Start().Comm.Systems();
    auto lock = systems->Lock();
    return ResolveLogger(*systems, FileLoggerOfFile(*systems, file));
  };

  testsupport::WriteFile(file, SettingNamed("First"));
  ASSERT_TRUE(main.Commands().Tree.ReplaceFileLogger(file, true));
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return shows("First"); }, 10000));
  ASSERT_NE(logger(), nullptr);
  EXPECT_TRUE(logger()->Setting.Was_A2L_Import);

  // Unsaved changes: No keeps the old logger with them.
  logger()->Setting.SettingChanged = true;
  testsupport::WriteFile(file, SettingNamed("Second"));
  program.Ui().ExpectQuestion(platform::Answer::No, "not saved");
  EXPECT_FALSE(main.Commands().Tree.ReplaceFileLogger(file, true));
  testsupport::DrainPostedEvents();
  EXPECT_TRUE(shows("First"));
  EXPECT_FALSE(shows("Second"));
  ASSERT_NE(logger(), nullptr);
  EXPECT_TRUE(logger()->Setting.SettingChanged);

  // Yes: the new result in its place, once.
  program.Ui().ExpectQuestion(platform::Answer::Yes, "not saved");
  EXPECT_TRUE(main.Commands().Tree.ReplaceFileLogger(file, true));
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return shows("Second") && !shows("First"); }, 10000));
  ASSERT_NE(logger(), nullptr);
  EXPECT_FALSE(logger()->Setting.SettingChanged);
  EXPECT_TRUE(logger()->Setting.Was_A2L_Import);

  // A setting file opened the ordinary way is no import's.
  const std::string other = program.Home().Path("Plain.LDD");
  testsupport::WriteFile(other, SettingNamed("Plain"));
  ASSERT_TRUE(main.Start().OpenSettingFile(other));
  {
    TLoggerSystemCollection* systems = main.Start().Comm.Systems();
    auto lock = systems->Lock();
    TBasicLogger* plain = ResolveLogger(*systems, FileLoggerOfFile(*systems, other));
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->Setting.Was_A2L_Import);
  }
  EXPECT_EQ(program.Ui().Pending(), 0u);
  EXPECT_EQ(program.Unexpected(), "");
}

}  // namespace ReplaceFileLoggerTestFile
