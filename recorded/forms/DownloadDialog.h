#pragma once
// The bank transfer dialog: shows a TBankDownload and runs one bank step
// per queued message to itself, so the window stays responsive and the
// buttons act between banks.
#include <QDialog>

#include "recorded/BankDownload.h"

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

class TfrmDownload : public QDialog, public TBankDownloadView {
 public:
  TfrmDownload(TBankDownload& Download, QWidget* parent = nullptr);
  ~TfrmDownload() override;

  // TBankDownloadView
  void SetBankLabel(const std::string& Text) override;
  void SetFileLabel(const std::string& Text) override;
  void SetRemainingLabel(const std::string& Text) override;
  void SetMessage(const std::string& Text, bool Red) override;
  void SetPercent(int Percent, bool Red) override;
  void SetSkipVisible(bool Visible) override;
  void ProcessMessages() override;

  QPushButton* IgnoreButton;
  QPushButton* ButtonCancelWithout;
  QPushButton* ButtonCancelWith;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void NextBankMessage();
  void PlaceLastDownloadMark();

  TBankDownload& download_;
  QLabel *stxTimeLabel, *FileLabel, *RemainingTimeLabel, *BankLabel, *MessageLabel, *PortLabel;
  QProgressBar* PBarTotal;
  QFrame* LastDLBevel;
  bool started_ = false;
};

// Installs the dialog as the transfer's window.
void InstallBankDownloadDialog();
