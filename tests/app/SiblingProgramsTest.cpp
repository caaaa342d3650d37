// The family's other programs, started as fake programs that record their
// arguments: found by name in any case, handed arguments as a list, the
// update check's reply taken once and only from its own process, and the
// download started elevated only for a program no other user can replace.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/SiblingPrograms.h"
#include "comm/PermanentFile.h"
#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "platform/UiService.h"
#include "settings/SettingsServices.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include "tests/app/ProcessState.h"

namespace SiblingProgramsTestFile {

namespace fs = std::filesystem;

// Binary mode keeps line ends as they were written. A file that cannot be opened gives an empty
// string and no error, so a missing record shows up as a failed comparison in the caller.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives a test a temporary home with its own program folder, and lets the real lookup and start
// code run on shell scripts placed there. Fake writes such a script, and Arguments waits for the
// record the script leaves behind.
class MainSiblingPrograms : public apptest::ProcessStateTest {
 protected:
  void SetUp() override {
    folder = home.Path("programs") + "/";
    fs::create_directories(folder);
    // The folder string ends in "/", because the tests and Fake append file names to it directly.
    programs.Hooks().ProgramFolder = [this] { return folder; };
  }
  // A program that writes each argument on a line of its record file.
  std::string Fake(const std::string& name) {
    const std::string path = folder + name;
    // The script writes to a ".tmp" name and renames it when done. Arguments waits just for the
    // record to exist, so writing it in place could let a half-written list be read.
    testsupport::WriteFile(path, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + Record(name) + ".tmp\"\nmv \"" +
                                     Record(name) + ".tmp\" \"" + Record(name) + "\"\n");
    // WriteFile makes a plain file; without the execute right the script could not be started.
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }
  std::string Record(const std::string& name) { return home.Path("record-" + name); }
  // The arguments the fake program got, one per line.
  std::string Arguments(const std::string& name) {
    // The wait's result is not checked: after a timeout FileText returns "" and the caller's
    // comparison fails. A record left by an earlier start of the same name ends the wait at once,
    // so read the arguments after the first start of a name.
    testsupport::ProcessEventsUntil([&] { return fs::exists(Record(name)); }, 10000);
    return FileText(Record(name));
  }
  testsupport::TempHome home;
  std::string folder;
  TSiblingPrograms programs;
  platform::ScriptedUi ui;
};

TEST_F(MainSiblingPrograms, FoundAsNameOrNameExeInAnyCase) {
  const struct {
    const char* file;
    bool found;
  } rows[] = {{"sultrip", true}, {"SULTRIP.EXE", true}, {"Sultrip.exe", true}, {"Sultrip.exe.bak", false},
              {"Sultrip2", false}, {"xSultrip", false}};
  for (const auto& r : rows) {
    // Emptied per row, so that a match left by the row before cannot answer for this one.
    fs::remove_all(folder);
    fs::create_directories(folder);
    testsupport::WriteFile(folder + r.file, "x");
    // The result carries the name as it stands on disk, not as asked for: asking for "Sultrip.exe"
    // with "SULTRIP.EXE" present gives the folder plus "SULTRIP.EXE".
    EXPECT_EQ(FindSiblingProgram(folder, "Sultrip.exe"), r.found ? folder + r.file : "") << r.file;
  }
  // A folder of that name is no program.
  fs::remove_all(folder);
  fs::create_directories(folder + "Sultrip");
  EXPECT_EQ(FindSiblingProgram(folder, "Sultrip.exe"), "");
}

TEST_F(MainSiblingPrograms, RemoteDesktopAndSpecSheet) {
  platform::ScopedUi scoped(ui);
  ui.ExpectMessage("Sultrip.exe not found! Remote desktop not possible!");
  EXPECT_FALSE(programs.RemoteDesktop());
  Fake("Sultrip");
  EXPECT_TRUE(programs.RemoteDesktop());
  // The shell's printf uses its format once even without operands, so an empty list is recorded as
  // one line end. An empty text would mean that no record was written.
  EXPECT_EQ(Arguments("Sultrip"), "\n");  // no arguments
  // Quillet gets the data sheet as one argument, blanks and quote included.
  Fake("quillet.exe");
  const std::string name = "My \"Kart\" 1";
  ui.ExpectMessage("Permanentfile not found!");
  EXPECT_FALSE(programs.ShowSpecSheet(name));
  // Created after the refused call, so the same name goes from missing to found.
  testsupport::WriteFile(PermanentFilePath(name), "sheet");
  EXPECT_TRUE(programs.ShowSpecSheet(name));
  // One line means one argument. Had the path been split at its blanks, the record would hold
  // several lines.
  EXPECT_EQ(Arguments("quillet.exe"), PermanentFilePath(name) + "\n");
  // Makes sure the path really contains the blanks and quotes; if they had been replaced in it,
  // the check above would prove nothing about passing them on.
  EXPECT_NE(PermanentFilePath(name).find("My \"Kart\" 1"), std::string::npos);
  EXPECT_EQ(ui.Pending(), 0u);
}

// Globals, because the chooser is reached through a plain function pointer, which cannot carry
// captures.
std::string gCaption, gFilters, gStart;
std::int32_t gOptions = 0;
// Its address travels as void*, so the compiler cannot check this signature against the one the
// caller casts to; the two must be kept alike. It returns the number of chosen files, or -1 if the
// buffer is too small.
std::int32_t StandInChooser(const char* caption, const char* filters, std::int32_t options, const char* start,
                            char* result, std::int32_t size) {
  gCaption = caption;
  gFilters = filters;
  gOptions = options;
  gStart = start;
  const std::string chosen = "/m/A.MES\r\n/m/B.MES\r\n";
  // The list is 20 characters long and needs a closing zero, so a size of 20 is refused and 21 is
  // enough.
  if (static_cast<std::int32_t>(chosen.size()) >= size) return -1;
  std::memcpy(result, chosen.c_str(), chosen.size() + 1);
  return 2;
}

TEST_F(MainSiblingPrograms, TheMeasurementChooserGetsTheCaptionFiltersOptionAndEventFolder) {
  platform::ScopedUi scoped(ui);
  programs.Hooks().EventPath = [] { return std::string("/events/"); };
  // A null entry takes the path of a missing library: a message and no value.
  programs.Hooks().ChooseMeasurementsEntry = [] { return static_cast<void*>(nullptr); };
  ui.ExpectMessage("File Gorvin.DLL missing!");
  EXPECT_FALSE(programs.ChooseMeasurements("Load &measurement/calibration").has_value());
  programs.Hooks().ChooseMeasurementsEntry = [] { return reinterpret_cast<void*>(&StandInChooser); };
  const auto chosen = programs.ChooseMeasurements("Load &measurement/calibration");
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, (std::vector<std::string>{"/m/A.MES", "/m/B.MES"}));
  // The "&" is gone from the caption and three blanks are added at its end.
  EXPECT_EQ(gCaption, "Load measurement/calibration   ");
  EXPECT_EQ(gFilters, "*.MES|*.*");
  EXPECT_EQ(gOptions, 21);
  EXPECT_EQ(gStart, "/events/");
  EXPECT_EQ(ui.Pending(), 0u);
}

TEST_F(MainSiblingPrograms, TheUpdateCheckAndItsReplyFromItsOwnProcessOnly) {
  testsupport::WriteFile(home.Path("Telvano.Ini"), "[Special]\r\n");
  ParamHandler = new TParamHandler(home.Path("Telvano.Ini"));
  platform::ScopedUi scoped(ui);
  Fake("Fetchora.exe");
  Fake("downloader");
  int fetchoraPid = 0;
  // A copy of the original hook, taken before it is replaced; calling the hook through programs
  // inside the new one would recurse without end.
  auto start = programs.Hooks().Start;
  programs.Hooks().Start = [&](const std::string& p, const std::vector<std::string>& a) {
    platform::ProcessResult r = start(p, a);
    // The download also starts through this hook, so the name is checked to keep its process
    // number from overwriting the one the replies need.
    if (p.find("Fetchora") != std::string::npos) fetchoraPid = r.pid;
    return r;
  };
  // No: nothing starts.
  ui.ExpectQuestion(platform::Answer::No, SettingsServices().TranslatorText(4070000));
  EXPECT_FALSE(programs.StartUpdateCheck(4711));
  EXPECT_FALSE(programs.CheckPending());
  ui.ExpectQuestion(platform::Answer::Yes, SettingsServices().TranslatorText(4070000));
  ASSERT_TRUE(programs.StartUpdateCheck(4711));
  EXPECT_EQ(Arguments("Fetchora.exe"), "/Telvano\n/Check\n/H=4711\n/M=1080\n");
  ASSERT_NE(fetchoraPid, 0);
  // Another process's reply is ignored; the check stays pending.
  EXPECT_FALSE(programs.UpdateReply(fetchoraPid + 1, 3));
  EXPECT_TRUE(programs.CheckPending());
  ui.ExpectMessage(SettingsServices().TranslatorText(4070001));
  EXPECT_TRUE(programs.UpdateReply(fetchoraPid, 0));
  EXPECT_FALSE(programs.UpdatesAvailable);
  // Once only.
  EXPECT_FALSE(programs.UpdateReply(fetchoraPid, 3));
  EXPECT_FALSE(fs::exists(Record("downloader")));
  // A reply with new files starts the download (the folder is the user's).
  ui.ExpectQuestion(platform::Answer::Yes);
  // The second check starts a new process, and the hook puts its number in fetchoraPid for the
  // reply below.
  ASSERT_TRUE(programs.StartUpdateCheck(4711));
  EXPECT_TRUE(programs.UpdateReply(fetchoraPid, 3));
  EXPECT_TRUE(programs.UpdatesAvailable);
  EXPECT_EQ(Arguments("downloader"), "/Telvano\n");
  EXPECT_EQ(ui.Pending(), 0u);
  delete ParamHandler;
  ParamHandler = nullptr;
}

TEST_F(MainSiblingPrograms, TheDownloadRunsElevatedOnlyForAProgramNoOtherUserCanReplace) {
  testsupport::WriteFile(folder + "Downloader", "x");
  const std::string target = "/opt/zorq/Fetchora";
  // 0755 lets the owner alone write, 0775 adds the group and 0757 adds others. Folders also get
  // rootOnly despite its regular-file type, so the rows differ by owner and permission bits.
  const mode_t rootOnly = S_IFREG | 0755, groupWritable = S_IFREG | 0775, otherWritable = S_IFDIR | 0757;
  const struct {
    const char* name;
    bool userWritable;
    uid_t fileOwner, targetFolderOwner, linkFolderOwner;
    mode_t fileMode, targetFolderMode, linkFolderMode;
    bool policy;
    std::string started;  // program + arguments, "" none
  } rows[] = {
      {"user's folder", true, 1000, 1000, 1000, rootOnly, rootOnly, rootOnly, false, target + " /Telvano"},
      {"root, policy", false, 0, 0, 0, rootOnly, rootOnly, rootOnly, true, "pkexec " + target + " /Telvano"},
      {"no policy", false, 0, 0, 0, rootOnly, rootOnly, rootOnly, false, ""},
      {"file not root's", false, 1000, 0, 0, rootOnly, rootOnly, rootOnly, true, ""},
      {"target folder not root's", false, 0, 1000, 0, rootOnly, rootOnly, rootOnly, true, ""},
      {"link folder not root's", false, 0, 0, 1000, rootOnly, rootOnly, rootOnly, true, ""},
      {"file group-writable", false, 0, 0, 0, groupWritable, rootOnly, rootOnly, true, ""},
      {"target folder other-writable", false, 0, 0, 0, rootOnly, otherWritable, rootOnly, true, ""},
      {"link folder other-writable", false, 0, 0, 0, rootOnly, rootOnly, otherWritable, true, ""},
  };
  // Taken through parent_path to drop the trailing "/", since the Status hook compares paths as
  // exact text.
  const std::string linkFolder = fs::path(folder + "Downloader").parent_path().string();
  for (const auto& r : rows) {
    std::string started;
    std::string policyAsked;
    // The hooks are set anew per row because they capture that row's locals by reference.
    TSiblingHooks& h = programs.Hooks();
    h.Resolve = [&](const std::string&) { return target; };
    h.UserCanWrite = [&](const std::string&) { return r.userWritable; };
    // Answers for the resolved file, its folder and the folder where the name was found. Write
    // access to either folder is enough to exchange what gets started, hence rows for both. Other
    // paths count as having no status.
    h.Status = [&](const std::string& p) -> std::optional<TSiblingFileStatus> {
      if (p == target) return TSiblingFileStatus{r.fileOwner, r.fileMode};
      if (p == "/opt/zorq") return TSiblingFileStatus{r.targetFolderOwner, r.targetFolderMode};
      if (p == linkFolder) return TSiblingFileStatus{r.linkFolderOwner, r.linkFolderMode};
      return std::nullopt;
    };
    h.ElevationPolicyFor = [&](const std::string& p) {
      policyAsked = p;
      return r.policy;
    };
    h.Start = [&](const std::string& p, const std::vector<std::string>& a) {
      started = p;
      for (const auto& x : a) started += " " + x;
      platform::ProcessResult result;
      result.started = true;
      result.pid = 99;
      return result;
    };
    platform::ScriptedUi rowUi;
    platform::ScopedUi scoped(rowUi);
    // A refused start must show a message with the resolved path.
    if (r.started.empty()) rowUi.ExpectMessage(target);
    EXPECT_EQ(programs.StartDownloader(), !r.started.empty()) << r.name;
    EXPECT_EQ(started, r.started) << r.name;
    if (r.started.rfind("pkexec", 0) == 0) {
      // The policy has to be looked up for the resolved file, which is what pkexec is given, and
      // not for the name found in the program folder.
      EXPECT_EQ(policyAsked, target) << r.name;
    }
    EXPECT_EQ(rowUi.Pending(), 0u) << r.name;
  }
}

TEST_F(MainSiblingPrograms, ThePolicyFileNamesThePathWithAWindowInOneAction) {
  const std::string policies = home.Path("actions");
  fs::create_directories(policies);
  EXPECT_FALSE(PolicyFolderAllows(policies, "/opt/zorq/Fetchora"));
  testsupport::WriteFile(policies + "/zorq.policy", DownloaderPolicyText("/opt/zorq/Fetchora"));
  EXPECT_TRUE(PolicyFolderAllows(policies, "/opt/zorq/Fetchora"));
  // The path must match as a whole: neither a longer name nor the parent folder is covered by the
  // entry.
  EXPECT_FALSE(PolicyFolderAllows(policies, "/opt/zorq/Fetchora2"));
  EXPECT_FALSE(PolicyFolderAllows(policies, "/opt/zorq"));
  // Without allow_gui the window would never appear.
  std::string noGui = DownloaderPolicyText("/opt/other");
  // The 15 characters replaced are exactly the searched text, so the closing tag stays. If the
  // policy text were worded differently, find would return npos and replace would throw, so the
  // test cannot pass on an unchanged policy.
  noGui.replace(noGui.find("allow_gui\">true"), 15, "allow_gui\">false");
  testsupport::WriteFile(policies + "/other.policy", noGui);
  EXPECT_FALSE(PolicyFolderAllows(policies, "/opt/other"));
}

}  // namespace SiblingProgramsTestFile
