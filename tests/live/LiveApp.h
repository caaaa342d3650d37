#pragma once
// The application the widget tests of the live views run in, made once,
// off-screen unless the environment names a platform.
#include <QApplication>

#include <cstdlib>

namespace liveapp {

inline void EnsureApp() {
  static int argc = 1;
  static char name[] = "test_live";
  static char* argv[] = {name, nullptr};
  if (QCoreApplication::instance()) return;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  new QApplication(argc, argv);
}

}  // namespace liveapp
