#pragma once
// Opens the log for one test and reads back what reached the log library.
// The XDG folders of the whole test program point into one private
// temporary folder, so the library's working file, the saved logs and the
// lock files stay out of the user's home.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "settings/LogClient.h"
#include "tests/support/TempFolder.h"

inline const std::string& LogTestHome() {
  static TempFolder* home = [] {
    auto* folder = new TempFolder;
    for (const char* sub : {"state", "data", "runtime"})
      std::filesystem::create_directory(folder->File(sub));
    std::filesystem::permissions(folder->File("runtime"), std::filesystem::perms::owner_all);
    ::setenv("XDG_STATE_HOME", folder->File("state").c_str(), 1);
    ::setenv("XDG_DATA_HOME", folder->File("data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", folder->File("runtime").c_str(), 1);
    return folder;
  }();
  return home->Path();
}

// The library's working file of a log name.
inline std::string LogWorkFile(const std::string& logName) {
  return LogTestHome() + "/state/Telvano/Protocol/" + logName + ".log";
}

inline std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0, end;
  while ((end = bytes.find("\r\n", start)) != std::string::npos) {
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  EXPECT_EQ(start, bytes.size()) << "the log ends inside a line";
  return lines;
}

class LogCapture {
 public:
  // The log is opened under the running test's name, without header lines
  // unless `header` is set.
  explicit LogCapture(bool header = false) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    name_ = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name_)
      if (c == '/') c = '_';
    std::filesystem::remove(LogWorkFile(name_));
    ProtSetInsideLibrary(!header);
    ProtOpen(name_);
  }
  ~LogCapture() {
    ProtClose();
    ProtSetInsideLibrary(false);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::string& Name() const { return name_; }
  std::vector<std::string> Lines() const { return SplitLines(ReadBytes(LogWorkFile(name_))); }

 private:
  std::string name_;
};
