// The log's folders for the whole test program, set before the first test:
// the first LogCapture would set them otherwise, so that every test after
// it ran with other XDG folders than the tests before it.
#include <gtest/gtest.h>

#include "tests/settings/LogCapture.h"

namespace LogFoldersFile {

class LogFolders : public ::testing::Environment {
 public:
  void SetUp() override { LogTestHome(); }
};

const auto* const kLogFolders = ::testing::AddGlobalTestEnvironment(new LogFolders);

}  // namespace LogFoldersFile
