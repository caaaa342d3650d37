// Test program of the application frame. Widgets need a QApplication; with
// "--send-window-messages" the program instead plays a second program that
// sends messages to a window of the test (see WindowMessagesTest.cpp). A
// modal window no hand answers fails the running test and is closed
// (tests/support/ModalWatch.h).
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "tests/app/ProcessState.h"
#include "tests/settings/LogCapture.h"
#include "tests/support/ModalWatch.h"

namespace WindowMessagesTestFile {
int RunMessageSender(int argc, char** argv);  // WindowMessagesTest.cpp
}

namespace {

// Fails a test that leaves process-wide state behind: run whole or shuffled,
// the next test would meet it as its own.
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
  if (argc > 1 && std::strcmp(argv[1], "--send-window-messages") == 0) return WindowMessagesTestFile::RunMessageSender(argc, argv);
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  // The log folders of the whole program, set once before any test rather
  // than by whichever test captures the log first.
  LogTestHome();
  ::testing::UnitTest::GetInstance()->listeners().Append(new LeftStateCheck);
  testsupport::ModalWatch modalWatch;
  return RUN_ALL_TESTS();
}
