#pragma once
// The small window shown while an update archive is unpacked.
#include <QDialog>

class QProgressBar;

class TfProgressMeter : public QDialog {
 public:
  explicit TfProgressMeter(QWidget* owner = nullptr);
  // Shown with the archive's progress, or hidden.
  void Report(bool visible, int done, int count);

  QProgressBar* FileMeter = nullptr;
  QProgressBar* ArchiveMeter = nullptr;
};
