// Test program of the application frame. Widgets need a QApplication; with
// "--send-window-messages" the program instead plays a second program that
// sends messages to a window of the test (see WindowMessagesTest.cpp).
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace WindowMessagesTestFile {
int RunMessageSender(int argc, char** argv);  // WindowMessagesTest.cpp
}

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--send-window-messages") == 0) return WindowMessagesTestFile::RunMessageSender(argc, argv);
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
