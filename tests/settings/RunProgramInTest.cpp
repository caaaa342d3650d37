/*
 * Checks that RunProgramIn starts a program in a given folder and names the program in its message
 * when the start fails.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/UiService.h"
#include "settings/ProcessHelpers.h"
#include "tests/support/TempFolder.h"

namespace RunProgramInTestFile {

TEST(RunProgramIn, StartsInTheWorkingFolderWithItsArgumentsUnchanged) {
  TempFolder dir;
  // touch creates one file per argument, relative to its working folder; a split at the blank or
  // semicolon would leave other names.
  RunProgramIn("/usr/bin/touch", {"made here; not split", "second"}, dir.Path(), kShowMinimised, true);
  EXPECT_TRUE(std::filesystem::exists(dir.File("made here; not split")));
  EXPECT_TRUE(std::filesystem::exists(dir.File("second")));
}

TEST(RunProgramIn, AFailedStartSaysWhichProgram) {
  TempFolder dir;
  platform::ScriptedUi ui;
  platform::ScopedUi scoped(ui);
  ui.ExpectMessage("Error executing /no/such/program");
  RunProgramIn("/no/such/program", {}, dir.Path(), kShowNormal, true);
  ui.ExpectMessage("Error executing /usr/bin/touch");  // a working folder that does not exist
  RunProgramIn("/usr/bin/touch", {"x"}, dir.File("missing"), kShowNormal, true);
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_TRUE(ui.Unexpected().empty());
}

}  // namespace RunProgramInTestFile
