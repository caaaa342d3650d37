// The road tests' program: the services of the real program are installed
// once, as `telvano` installs them, before any window, under the program's
// own application object (what an event handler lets escape reaches its
// last-resort handler); each test then builds the program's windows
// (tests/support/ProgramWindow.h) and drives them. A modal window no hand
// answers fails the running test and is closed (tests/support/ModalWatch.h),
// so the program never waits for a user who is not there.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/ProgramWindows.h"
#include "app/TelvanoApplication.h"
#include "tests/app/ProcessState.h"
#include "tests/settings/LogCapture.h"
#include "tests/support/ModalWatch.h"

namespace {

class LeftStateCheck : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override { before_ = apptest::TakeProcessSnapshot(); }
  void OnTestEnd(const ::testing::TestInfo&) override {
    for (const auto& d : apptest::ProcessSnapshotDifferences(before_, apptest::TakeProcessSnapshot()))
      ADD_FAILURE() << "the test left process state behind: " << d;
  }

 private:
  apptest::ProcessSnapshot before_;
};

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  TTelvanoApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  LogTestHome();
  InstallProgramServices();
  ::testing::UnitTest::GetInstance()->listeners().Append(new LeftStateCheck);
  testsupport::ModalWatch modalWatch;
  return RUN_ALL_TESTS();
}
