#pragma once
// The status window on screen ("TAnzeige"): shows the state kept by the
// status-window functions, pulls itself to the front every 500 ms unless a
// message box is up (messages 1025 and 1026 say so), and sets the Cancel
// flag.
#include <QWidget>

#include <array>
#include <atomic>
#include <memory>

#include "frame/StatusWindow.h"
#include "platform/WindowMessages.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class TAnzeige : public QWidget, public TStatusWindowView {
 public:
  explicit TAnzeige(QWidget* owner);
  ~TAnzeige() override;

  void Show(const TStatusWindowState& state) override;
  void Hide() override;
  void BringToTop() override;
  void ProcessPendingMessages() override;

  bool MessageBoxActive() const { return messageBoxActive_; }
  platform::WindowHandle Handle() const { return window_.Handle(); }

  static constexpr int kProgressWidth = 300;
  static constexpr int kProgressHeight = 20;

 protected:
  // Minimising the status window minimises the whole application.
  void changeEvent(QEvent* e) override;
  // Escape presses the Cancel button while it is shown.
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void SetToTop();
  void Centre();

  std::array<QLabel*, 8> Label{};
  QPushButton* Button1;
  QProgressBar* ProgressBar;
  QTimer* Timer;
  QWidget* owner_;
  bool messageBoxActive_ = false;
  platform::MessageWindow window_;
};
