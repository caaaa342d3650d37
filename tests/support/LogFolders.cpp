// The log's folders for the whole test program, set before the first test:
// the first LogCapture would set them otherwise, so that every test after
// it ran with other XDG folders than the tests before it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "tests/settings/LogCapture.h"

namespace LogFoldersFile {

class LogFolders : public ::testing::Environment {
 public:
  void SetUp() override {
    const std::string& home = LogTestHome();
    // A repeated run finds the folder gone with the run before.
    for (const char* sub : {"state", "data", "runtime"}) std::filesystem::create_directories(home + "/" + sub);
    std::filesystem::permissions(home + "/runtime", std::filesystem::perms::owner_all);
  }
  // LogCapture keeps the folder for the whole run; it goes with the run.
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(LogTestHome(), ec);
  }
};

const auto* const kLogFolders = ::testing::AddGlobalTestEnvironment(new LogFolders);

}  // namespace LogFoldersFile
