// Test program of the logger settings editors; their widgets need a
// QApplication, shown offscreen unless a platform is set. With
// "--listen-as-dashboard" the program instead plays the dashboard program
// that listens for the settings notice (see EditCommParamsTest.cpp).
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace EditCommParamsTestFile {
int RunDashboardListener(int argc, char** argv);  // EditCommParamsTest.cpp
}

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--listen-as-dashboard") == 0)
    return EditCommParamsTestFile::RunDashboardListener(argc, argv);
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
