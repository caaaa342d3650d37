#pragma once
// The manual decompression window: three fields with their "..." buttons,
// Decompress and Exit. Every decision is TManualDecompress's.
#include <QDialog>
#include <string>

#include "recorded/ManualDecompress.h"

class QLineEdit;
class QPushButton;

class TfManualDecompress : public QDialog {
 public:
  explicit TfManualDecompress(const TManualDecompress& Fields, QWidget* parent = nullptr);
  TManualDecompress& Fields() { return fields_; }

  QLineEdit *LDDEdit, *RawEdit, *MainEdit;
  QPushButton *OvcAttachedButton1, *OvcAttachedButton2, *OvcAttachedButton3, *DecompressButton, *Button2;

 private:
  void TakeFields();
  void ShowFields();
  void DecompressButtonClick();

  TManualDecompress fields_;
};

// Opens the window modally over the main window: empty, or for a dropped
// ".DL" folder or ".000" file (nothing opens when its setting file is
// missing).
void ShowManualDecompress();
void ManualDecompressFolder(const std::string& Folder);
void ManualDecompressFile(const std::string& FileName);
