#pragma once
// Test suites whose cases show widgets: the suite holds the one
// QApplication (offscreen unless the environment names a platform) and ends
// it after its last case, unless one was there before; a case answers the
// modal windows it opens with WhenOpen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <cstdlib>

#include "tests/support/ModalOpen.h"
#include <functional>

template <class Base>
class WithWidgets : public Base {
 protected:
  static void SetUpTestSuite() {
    Base::SetUpTestSuite();
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "test_editors";
    static char* argv[] = {name, nullptr};
    app = new QApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete app;
    app = nullptr;
    Base::TearDownTestSuite();
  }
  static inline QApplication* app = nullptr;

  // Runs `act` on the modal window once it is open.
  void WhenOpen(std::function<void(QWidget*)> act) { testsupport::WhenModalOpen(openWatch_, std::move(act)); }
  QObject openWatch_;  // the timers of WhenOpen
};

using WidgetSuite = WithWidgets<testing::Test>;
