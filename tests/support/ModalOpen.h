#pragma once
// Answers a modal window from inside its own event loop.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace testsupport {

// Runs `act` on the modal window once it is open. The watch belongs to
// `owner`, so a window that never opens leaves no timer running into the
// next test.
inline void WhenModalOpen(QObject& owner, std::function<void(QWidget*)> act) {
  auto* timer = new QTimer(&owner);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      timer->stop();
      timer->deleteLater();
      act(w);
    }
  });
  timer->start();
}

}  // namespace testsupport
