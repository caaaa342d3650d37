// The offscreen application object of a widget benchmark. It is created on
// first use and never destroyed: Qt's own process-wide objects are gone by
// the time a function-local static would be torn down at exit, and the
// program crashed there after every figure had been printed.
#pragma once

#include <QApplication>
#include <cstdlib>

inline QApplication& BenchApp() {
  static int argc = 1;
  static char name[] = "telvano_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QApplication(argc, argv);
  }();
  return *app;
}
