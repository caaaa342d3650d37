#pragma once
// The window that builds replay blocks for a stream upload: three fields
// with their choices and "Build blocks", over TStreamUpload.
#include <QDialog>

#include "recorded/StreamUpload.h"

class QLineEdit;
class QPushButton;

class TfStreamUpload : public QDialog {
 public:
  explicit TfStreamUpload(QWidget* parent = nullptr);
  TStreamUpload& Logic() { return logic_; }

  QLineEdit *DDDEdit, *LddEdit, *DestDirEdit;
  QPushButton *BuildButton, *Button2;

 private:
  void TakeFields();
  void ShowFields();
  void ChooseDDD();
  void ChooseLdd();
  void ChooseDestDir();
  void BuildButtonClick();

  TStreamUpload logic_;
};

// Shows the window modally; true when blocks were built.
bool BuildStreamUpload();
