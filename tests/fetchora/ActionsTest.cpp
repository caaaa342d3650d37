// The follow-up actions of an update description over a test tree: each
// action's log text for success and for each failure, their order, and
// paths outside the installation refused.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "../support/TempFolder.h"
#include "fetchora/UpdateActions.h"
#include "fetchora/UpdateDescription.h"
#include "settings/ProcessHelpers.h"

namespace ActionsTestFile {


// One recorded call of the run callback. The tests fill it by position with push_back({p, a, w,
// s}), so the fields must keep the order of the callback's parameters.
struct RunCall {
  std::string program;
  std::vector<std::string> arguments;
  bool wait;
  int show;
};

// Parses one description, runs it with RunAll and compares the whole log. The text lists its
// sections as show, execute, copy, move, delete, rename, yet the log begins with the renames and
// ends with the programs, so the order comes from RunAll and not from the text.
TEST(FetchoraActions, LogTextsOrderAndRefusals) {
  TempFolder t;
  const std::string app = t.Path() + "/app/";
  std::filesystem::create_directories(app + "OldDir");
  std::filesystem::create_directories(app + "Dir2");
  std::filesystem::create_directories(app + "Sub");
  // Each file holds its own name, so the content checks at the end show which file arrived at a
  // target and not just that something did.
  for (const char* f : {"a.txt", "r1.txt", "exists.txt", "del.txt", "m.txt", "m2.txt", "m3.txt", "c.txt", "tool.sh"})
    WriteBytes(app + f, std::string("content of ") + f);
  WriteBytes(t.Path() + "/outside.txt", "keep");
  TUpdateFolders folders;
  folders.AppPath = app;

  // Key 2 is absent from _ShowText_, so the text under key 3 is not shown. In the first _Execute_
  // line the second field splits at its spaces into -a and -b, MIN asks for a minimised window and
  // the last 1 asks to wait.
  const std::string text =
      "[_ShowText_]\r\n0=Hello\r\n1=World\r\n3=Skipped\r\n"
      "[_Execute_]\r\n1=tool.sh, -a  -b,MIN,1\r\n2=none.sh\r\n3=/bin/sh,-c x\r\n"
      "[_Copy_]\r\n1=c.txt,NewFolder\\Deep\\c.txt\r\n2=noc.txt,y.txt\r\n3=c.txt,exists.txt\r\n"
      "[_Move_]\r\n1=m.txt,Sub\\m.txt\r\n2=m2.txt,NoDir\\m2.txt\r\n3=nom.txt,x.txt\r\n4=m3.txt,exists.txt\r\n"
      "[_Delete_]\r\n1=del.txt\r\n2=nothere.txt\r\n3=..\\..\\outside.txt\r\n"
      "[_Rename_]\r\n1=a.txt,,b.txt\r\n2=missing.txt,c2.txt\r\n3=r1.txt,exists.txt\r\n4=OldDir,NewDir\r\n"
      "5=Dir2,exists.txt\r\n";
  TMyMemIniFile ini("", true);
  // Fills the ini object that the actions read afterwards, so it has to come before RunAll.
  ParseUpdateDescription(text, folders, ini);

  std::vector<std::string> log;
  std::vector<RunCall> runs;
  std::vector<std::string> shown;
  // The three callbacks only record into the vectors above. No program is started and no window
  // opens, and the vectors have to outlive the actions object because they are captured by
  // reference.
  TUpdateActions actions(
      ini, folders, [&](const std::string& line) { log.push_back(line); },
      [&](const std::string& p, const std::vector<std::string>& a, bool w, int s) { runs.push_back({p, a, w, s}); },
      [&](const std::string& s) { shown.push_back(s); });
  actions.RunAll();

  // One line for each of the 18 numbered entries outside _ShowText_: five renames, three deletes,
  // four moves, three copies, three programs. A failed or refused entry does not stop those after
  // it. Copy creates the missing NewFolder/Deep, while a move into the missing NoDir fails.
  const std::vector<std::string> expected = {
      "File " + app + "a.txt renamed to " + app + "b.txt!",  // empty fields are skipped
      "Unable to rename file " + app + "missing.txt to " + app + "c2.txt! File not found!",
      "Unable to rename file " + app + "r1.txt to " + app + "exists.txt! Destination file already exists!",
      "Folder " + app + "OldDir renamed to " + app + "NewDir!",
      "Unable to rename folder " + app + "Dir2 to " + app + "exists.txt! Destination file already exists!",
      "File " + app + "del.txt deleted!",
      "Unable to delete file " + app + "nothere.txt! File not found!",
      "Action of _Delete_ refused for ..\\..\\outside.txt: the path leaves its base folder!",
      "File " + app + "m.txt moved to " + app + "Sub/m.txt!",
      "Unable to move file " + app + "m2.txt to " + app + "NoDir/m2.txt! Unknown reason!",
      "Unable to move file " + app + "nom.txt to " + app + "x.txt! File not found!",
      "Unable to move file " + app + "m3.txt to " + app + "exists.txt! Destination file already exists!",
      "File " + app + "c.txt copied to " + app + "NewFolder/Deep/c.txt!",
      "Unable to copy file " + app + "noc.txt to " + app + "y.txt! File not found!",
      "Unable to copy file " + app + "c.txt to " + app + "exists.txt! Destination file already exists!",
      "File " + app + "tool.sh started!",
      "Unable to execute file " + app + "none.sh! File not found!",
      "Action of _Execute_ refused for /bin/sh: the folder is absolute!",
  };
  EXPECT_EQ(log, expected);

  // The missing none.sh and the absolute /bin/sh never reach the callback. ASSERT ends the test
  // here, because the next lines index runs[0].
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].program, app + "tool.sh");
  EXPECT_EQ(runs[0].arguments, (std::vector<std::string>{"-a", "-b"}));
  EXPECT_TRUE(runs[0].wait);
  EXPECT_EQ(runs[0].show, kShowMinimised);
  // Both texts arrive in a single call, each closed by a carriage return.
  EXPECT_EQ(shown, (std::vector<std::string>{"Hello\rWorld\r"}));

  EXPECT_EQ(ReadBytes(app + "b.txt"), "content of a.txt");
  EXPECT_TRUE(std::filesystem::is_directory(app + "NewDir"));
  EXPECT_FALSE(std::filesystem::exists(app + "del.txt"));
  EXPECT_EQ(ReadBytes(app + "Sub/m.txt"), "content of m.txt");
  EXPECT_FALSE(std::filesystem::exists(app + "m.txt"));
  EXPECT_TRUE(std::filesystem::exists(app + "m2.txt"));  // a failed move keeps its source
  EXPECT_EQ(ReadBytes(app + "NewFolder/Deep/c.txt"), "content of c.txt");
  EXPECT_EQ(ReadBytes(t.Path() + "/outside.txt"), "keep");
}

// Checks how the fields after the program name become arguments, window state and wait flag, one
// row at a time.
TEST(FetchoraActions, ExecuteWindowAndWaitFields) {
  TempFolder t;
  const std::string app = t.Path() + "/";
  // The program has to exist, since a missing one is logged as not found and gives no call to
  // compare.
  WriteBytes(app + "p", "");
  TUpdateFolders folders;
  folders.AppPath = app;
  struct Row {
    const char* value;
    int show;
    bool wait;
    std::vector<std::string> arguments;
  };
  // Without further fields the window is normal and nothing waits. In "p,,MAX,1" the two commas
  // count as one, so MAX slides into the argument field and 1 into the window field, which leaves
  // a normal window and no wait. A last field of 2 does not wait either.
  const std::vector<Row> rows = {
      {"p", kShowNormal, false, {}},
      {"p,x,maximized,0", kShowMaximised, false, {"x"}},
      {"p,x,Minimal,1", kShowMinimised, true, {"x"}},
      {"p,,MAX,1", kShowNormal, false, {"MAX"}},  // runs of commas are one separator
      {"p,a;b c,normal,2", kShowNormal, false, {"a;b", "c"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.value);
    TMyMemIniFile ini("", false);
    // The section is set directly, without ParseUpdateDescription, so a row tests DoExecuteActions
    // alone.
    ini.SetStrings({"[_Execute_]", std::string("1=") + r.value});
    std::vector<RunCall> runs;
    TUpdateActions actions(
        ini, folders, [](const std::string&) {},
        [&](const std::string& p, const std::vector<std::string>& a, bool w, int s) { runs.push_back({p, a, w, s}); },
        [](const std::string&) {});
    actions.DoExecuteActions();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].show, r.show);
    EXPECT_EQ(runs[0].wait, r.wait);
    EXPECT_EQ(runs[0].arguments, r.arguments);
  }
}


}  // namespace ActionsTestFile
