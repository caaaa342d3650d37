/*
 * Shows how far the unpacking of an archive has come, with one bar for the archive and one for the
 * file. The constructor builds the fixed-size window, and Report then shows, updates or hides it.
 */
#include "fetchora/forms/ProgressMeter.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

TfProgressMeter::TfProgressMeter(QWidget* owner) : QDialog(owner) {
  setObjectName("fProgressMeter");
  setWindowTitle("Decompressing files");
  setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
  setFixedSize(273, 100);
  auto* layout = new QVBoxLayout(this);
  auto* file = new QLabel("File", this);
  file->setAlignment(Qt::AlignHCenter);
  FileMeter = new QProgressBar(this);
  FileMeter->setFixedSize(241, 16);
  FileMeter->setTextVisible(false);
  auto* archive = new QLabel("Archive", this);
  archive->setAlignment(Qt::AlignHCenter);
  ArchiveMeter = new QProgressBar(this);
  ArchiveMeter->setFixedSize(241, 16);
  ArchiveMeter->setTextVisible(false);
  layout->addWidget(file);
  layout->addWidget(FileMeter, 0, Qt::AlignHCenter);
  layout->addWidget(archive);
  layout->addWidget(ArchiveMeter, 0, Qt::AlignHCenter);
}

void TfProgressMeter::Report(bool visible, int done, int count) {
  if (!visible) {
    hide();
    return;
  }
  if (!isVisible()) show();
  // An empty archive gets a maximum of 1, since a bar whose range is 0 to 0 shows a busy animation
  // instead of a value.
  ArchiveMeter->setMaximum(count > 0 ? count : 1);
  ArchiveMeter->setValue(done);
  FileMeter->setMaximum(1);
  // The file bar has just two states, empty before the first file is done and full afterwards.
  FileMeter->setValue(done > 0 ? 1 : 0);
  // Repaints at once although the caller is still busy; clicks and keys wait, so they can't start
  // anything in the middle of unpacking.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
