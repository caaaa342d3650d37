// The sibling programs after a download: fake programs in a program folder
// of the test record their arguments; which of them run, in which order,
// waited for or not, with paths holding blanks and quotes unchanged.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "recorded/AfterDownload.h"
#include "recorded/WaitClock.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/recorded/ProgramRun.h"

namespace AfterDownloadTestFile {

namespace fs = std::filesystem;


class SiblingPrograms : public ::testing::Test {
 protected:
  SiblingPrograms() {
    fs::create_directories(Bin());
    SetSiblingProgramFolder(Bin());
    mes = Translator->EventPath() + "Run \"A\" 01.MES";
    fs::create_directories(mes);
  }
  ~SiblingPrograms() override {
    SetSiblingProgramFolder("");
    SetSiblingWindows({});
  }
  std::string Bin() { return folders.File("prog bin"); }
  std::string Log() { return folders.File("calls.txt"); }
  // A program that appends its name and arguments, one per line, to the
  // log. The lines go out in one write: two programs that run at once must
  // not interleave their lines.
  void Fake(const std::string& file, const std::string& tag) {
    const std::string path = Bin() + "/" + file;
    std::ofstream(path) << "#!/bin/sh\nout='" << tag << "'\nfor a in \"$@\"; do out=\"$out\n$a\"; done\n"
                        << "printf '%s\\n---\\n' \"$out\" >> '" << Log() << "'\n";
    ::chmod(path.c_str(), 0755);
  }
  std::vector<std::string> Calls() {
    std::ifstream in(Log());
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  void CalFile(const std::string& relative) {
    const std::string path = relative.rfind("Cal/", 0) == 0 ? Translator->SystemPath() + relative
                                                            : Translator->EventPath() + relative;
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "calc";
  }
  recfix::ProgramFolders folders;
  std::string mes;
};

using Lines = std::vector<std::string>;

TEST_F(SiblingPrograms, HobrinIsWaitedForWithTheFolderAndMC) {
  Fake("hobrin.exe", "hobrin");
  EXPECT_TRUE(RunHobrin(mes));
  EXPECT_EQ(Calls(), (Lines{"hobrin", mes, "/MC", "---"}));
}

TEST_F(SiblingPrograms, JastelOrHobrinWithTheCalculationFiles) {
  struct Row {
    const char* name;
    bool jastel;
    const char* cal;
    const char* ccf;
    bool jastelResult;
    Lines expected;
  };
  const std::string eventCal = Translator->EventPath() + "Jastel.Cal";
  const std::string systemCcf = Translator->SystemPath() + "Cal/Jastel.CCF";
  const Row rows[] = {
      {"Jastel present", true, "Jastel.Cal", nullptr, true, {"jastel", mes, "---"}},
      {"event calculation file", false, "Jastel.Cal", nullptr, true, {"hobrin", mes, eventCal, "---"}},
      {"system ccf", false, nullptr, "Cal/Jastel.CCF", false, {"hobrin", mes, systemCcf, "/CS", "---"}},
      {"nothing", false, nullptr, nullptr, false, {}},
  };
  for (const Row& r : rows) {
    fs::remove_all(Bin());
    fs::create_directories(Bin());
    fs::remove(Log());
    fs::remove(eventCal);
    fs::remove(systemCcf);
    Fake("Hobrin", "hobrin");
    if (r.jastel) Fake("JASTEL.EXE", "jastel");
    if (r.cal) CalFile(r.cal);
    if (r.ccf) CalFile(r.ccf);
    // The order of a good download: Jastel, and only without it the ".CCF".
    const bool jastel = RunJastel(mes);
    EXPECT_EQ(jastel, r.jastelResult) << r.name;
    if (!jastel) RunHobrinWithJastelCCF(mes);
    EXPECT_EQ(Calls(), r.expected) << r.name;
  }
}

TEST_F(SiblingPrograms, WithoutHobrinNothingRuns) {
  CalFile("Jastel.Cal");
  EXPECT_FALSE(RunHobrin(mes));
  EXPECT_FALSE(RunJastel(mes));
  EXPECT_TRUE(Calls().empty());
}

TEST_F(SiblingPrograms, AnalyzerStartedOrActivatedAndDorlishOnlyWithoutItsWindow) {
  Fake("Analyzer.exe", "analyzer");
  Fake("Dorlish.exe", "dorlish");
  ParamHandler->IniFile->WriteBool("Special", "AutoAnalyzer", true);
  TManualWaitClock clock;
  StartAfterDownloadPrograms(mes, "Run \"A\" 01", true, &clock);
  EXPECT_EQ(clock.Slept(), 500);
  EXPECT_EQ(Translator->IniFile->ReadString("Start", "Data", ""), "Run \"A\" 01");
  // Neither is waited for.
  for (int i = 0; i < 500 && Calls().size() < 6; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  Lines calls = Calls();
  const Lines analyzer = {"analyzer", mes + "/Run \"A\" 01.MES", "---"};
  const Lines dorlish = {"dorlish", "/s", "---"};
  ASSERT_EQ(calls.size(), 6u);
  const Lines first(calls.begin(), calls.begin() + 3), second(calls.begin() + 3, calls.end());
  EXPECT_TRUE((first == analyzer && second == dorlish) || (first == dorlish && second == analyzer));

  // With both windows there: the analyzer gets 1044, nothing starts.
  fs::remove(Log());
  std::vector<std::string> posted;
  TSiblingWindows w;
  w.Exists = [](const std::string&) { return true; };
  w.Post = [&](const std::string& cls, int msg, std::int64_t, std::int64_t) {
    posted.push_back(cls + " " + std::to_string(msg));
  };
  SetSiblingWindows(w);
  StartAfterDownloadPrograms(mes, "Run \"A\" 01", true, &clock);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(posted, (Lines{"TfAnalyzer 1044"}));
}


}  // namespace AfterDownloadTestFile
