#pragma once
// The upload window: shows a TUpload's texts and runs one bank per timer
// tick until the upload ends or Cancel is pressed.
#include <QDialog>
#include <string>

#include "recorded/Upload.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TBasicLogger;

class TfUpload : public QDialog {
 public:
  explicit TfUpload(QWidget* parent = nullptr);
  void SetParameters(TBasicLogger* aLogger, const std::string& FileName) { upload_.SetParameters(aLogger, FileName); }
  TUpload& Upload() { return upload_; }
  // Cancel, Escape and the close box end the upload between two banks.
  void reject() override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void TmeBankTimer();
  void ShowState();

  TUpload upload_;
  QLabel *FileLabel, *RemainingTimeLabel, *BankLabel, *MessageLabel, *PortLabel, *stxTimeLabel;
  QProgressBar* PBarTotal;
  QPushButton* btnCancel;
  QTimer* TmeBank;
  bool cancelled_ = false;
};

// The upload of the bank files of FileName into the logger, modal over the
// main window.
void ShowUpload(TBasicLogger* aLogger, const std::string& FileName);
