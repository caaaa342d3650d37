#pragma once
// TFReSearch, "Nothing found": the dialog that shows TReSearch's boxes.
// Escape means "Change communication settings" and Enter opens the help.
#include "editors/logger/ReSearch.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QRadioButton;
class QGroupBox;

class TFReSearch : public QDialog {
 public:
  TFReSearch(TReSearch& Boxes, QWidget* Owner = nullptr);

  // The boxes' states back into TReSearch.
  void StoreBoxes();
  // How the dialog was closed; Cancel until a button ended it.
  TReSearch::TResult Outcome = TReSearch::TResult::Cancel;

  QCheckBox* SerialScanBox;
  QCheckBox* TCPScanBox;
  QGroupBox* AutoSearchPortsBox;
  QRadioButton* ReplacePortsButton;
  QRadioButton* AddPortsButton;
  QPushButton* btnOk;
  QPushButton* btnCancel;
  QPushButton* TntBitBtn1;
  QPushButton* BtnHelp;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void SerialScanBoxClick();
  void EndWith(TReSearch::TResult Result);
  TReSearch& boxes_;
};

TReSearch::TResult RunReSearchDialog(QWidget* Owner, TReSearch& Boxes);
