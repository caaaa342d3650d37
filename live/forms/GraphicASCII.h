#pragma once
// The raw value view: asks one logger for its current value record every
// 100 ms and appends each answer as text or as hexadecimal bytes.
#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class TBasicLogger;

class TfrmGraphicASCII : public QDialog {
 public:
  TfrmGraphicASCII(TBasicLogger* logger, QWidget* parent = nullptr);
  ~TfrmGraphicASCII() override;

  QPlainTextEdit* Memo() const { return memo_; }
  QCheckBox* AsHex() const { return asHex_; }
  QPushButton* StartStop() const { return startStop_; }
  QPushButton* Clear() const { return clear_; }
  QTimer* Timer() const { return timer_; }
  // One read (the timer's handler): a failed read adds no line.
  void Tick();

 private:
  TBasicLogger* logger_;
  QPlainTextEdit* memo_ = nullptr;
  QCheckBox* asHex_ = nullptr;
  QPushButton* startStop_ = nullptr;
  QPushButton* clear_ = nullptr;
  QTimer* timer_ = nullptr;
  bool running_ = true;
  int viewKey_ = 0;
};

// Shows the raw view for the logger modally and frees it.
void ShowGraphicAscii(TBasicLogger* logger, QWidget* parent = nullptr);
