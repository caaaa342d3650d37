#pragma once
// TFScanAdd, "Scanning COM ports": shows the lines of a COM-port scan
// while it runs; the scan starts once the window is shown and the window
// closes when it ends. Cancel keeps the result from being used.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QTimer;
class TComPortScan;

class TFScanAdd : public QDialog {
 public:
  explicit TFScanAdd(TComPortScan& scan, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void TimerTimer();

  TComPortScan& scan_;
  QPlainTextEdit* Memo;
  QPushButton* btnCancel;
  QTimer* Timer;
};

// Runs the scan in the window, centred and modal.
void ShowScanWindow(TComPortScan& scan);
