#pragma once
// Keeps a test program that drives windows from waiting without end on a
// modal window nobody answers: its own loop holds the test's stack, so no
// wait of the test can end while it is up. A timer (it runs inside every
// loop) looks at the innermost modal window (or popup menu):
// - a wait of the test that began before the window showed and is past its
//   limit can only end when the window goes: the window is closed at once;
// - any other modal window is closed when it has stayed up past a generous
//   limit (the program's own progress windows end by themselves well
//   before).
// Either way the running test fails naming the window, and the wait that
// held the window ends as it would have, with its own failure.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace testsupport {

// "the modal window "Title" (ObjectName)", or "the popup ..." for a menu
// the program runs by its own loop.
inline std::string ModalWindowName(const QWidget* w) {
  const bool popup = (w->windowFlags() & Qt::Popup) == Qt::Popup;
  return std::string(popup ? "the popup \"" : "the modal window \"") + w->windowTitle().toStdString() + "\" (" +
         w->objectName().toStdString() + ")";
}

// Closes a modal window as its Cancel or Escape would: a dialog ends
// rejected, another window is closed.
inline void CloseModalWindow(QWidget* w) {
  if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
  else w->close();
  if (w->isVisible()) w->hide();
}

class ModalWatch {
 public:
  explicit ModalWatch(int strayLimitMs = 120000, int overdueGraceMs = 2000)
      : strayLimitMs_(strayLimitMs), overdueGraceMs_(overdueGraceMs) {
    clock_.start();
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start(200);
  }
  ModalWatch(const ModalWatch&) = delete;
  ModalWatch& operator=(const ModalWatch&) = delete;

 private:
  void Look() {
    // A popup menu run by its own loop (over a modal window or not) is the
    // innermost.
    QWidget* top = QApplication::activePopupWidget();
    if (!top) top = QApplication::activeModalWidget();
    std::erase_if(shown_, [](const auto& s) { return !s.first || !s.first->isVisible(); });
    if (!top) return;
    const qint64 now = clock_.elapsed();
    auto at = std::find_if(shown_.begin(), shown_.end(), [top](const auto& s) { return s.first == top; });
    if (at == shown_.end()) {
      shown_.emplace_back(top, now);
      return;
    }
    const qint64 upMs = now - at->second;
    auto& steps = detail::OpenSteps();
    detail::OpenStep* inner = steps.empty() ? nullptr : steps.back();
    if (inner && inner->LimitMs >= 0 && inner->Started.elapsed() > upMs &&
        inner->Started.elapsed() > inner->LimitMs + overdueGraceMs_) {
      Close(top, "held the wait at " + std::string(inner->Where.file_name()) + ":" +
                     std::to_string(inner->Where.line()) + " past its limit of " +
                     SecondsText(inner->LimitMs) + " (no hand answered it)");
    } else if (upMs > strayLimitMs_) {
      Close(top, "stayed up " + SecondsText(upMs) + " with nobody answering it");
    }
  }
  void Close(QWidget* w, const std::string& why) {
    ADD_FAILURE() << ModalWindowName(w) << " " << why << "; the test closed it";
    CloseModalWindow(w);
  }

  const int strayLimitMs_;
  const int overdueGraceMs_;
  QElapsedTimer clock_;
  QTimer timer_;
  // The modal windows seen, each with the time it was first seen.
  std::vector<std::pair<QPointer<QWidget>, qint64>> shown_;
};

// Runs the dialog's own loop, as the program's exec does, for at most
// `limitMs`: then the test fails naming `what` it waited for, and the
// dialog is closed so that the test goes on.
inline int ExecWithin(QDialog& dialog, const std::string& what, int limitMs = 30000) {
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, [&] {
    if (!dialog.isVisible()) return;
    ADD_FAILURE() << ModalWindowName(&dialog) << " was still up after " << SecondsText(limitMs) << " waiting for "
                  << what << "; the test closed it";
    CloseModalWindow(&dialog);
  });
  limit.start(limitMs);
  return dialog.exec();
}

}  // namespace testsupport
