#pragma once
// The non-modal message window: a stay-on-top window with one message and
// an OK button shown only when the work is done; it cannot be closed before.
// While it is open it pings the TCP logger being downloaded every 2 s.
#include <QDialog>

#include <functional>
#include <string>
#include <thread>

#include "editors/channel/PingWatch.h"

class QLabel;
class QPushButton;
class QTimer;

class TFMsgNotModal : public QDialog {
 public:
  TFMsgNotModal(QWidget* Owner, const std::string& Caption, const std::string& Text);
  ~TFMsgNotModal() override;

  QLabel* Label1 = nullptr;
  QPushButton* btnOk = nullptr;
  QTimer* CheckTCPTimer = nullptr;
  TPingWatch Watch;

  void Update(const std::string& Text, bool OkVisible);
  // Closed by the program: the close steps, then the window goes.
  void CloseFromProgram();

  // The echo (default: one ICMP echo with 500 ms) and the address lookup
  // (default: TPingWatch::DownloadTargetAddress); tests replace them.
  static std::function<bool(const std::string& Host)>& Echo();
  static std::function<std::string()>& Target();
  // One tick of the ping timer (the timer calls it).
  void CheckTCPTimerTimer();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void PingDone(bool Replied);
  bool closing_ = false;
  std::thread echo_;
};

// The close steps shared with the tests: the table windows of class
// TFShowTable titled "Laptime", "Sectime", "Start/St" or "On/Off" are closed.
void CloseShowTableWindows();
// Installs the window behind comm/MessageNotModal.h.
void InstallMessageNotModalWindow();
// The open window, or nullptr.
TFMsgNotModal* MsgNotModalWindow();
