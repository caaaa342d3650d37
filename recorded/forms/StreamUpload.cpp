#include "recorded/forms/StreamUpload.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/FormCentring.h"
#include "app/WidgetServices.h"
#include "frame/FrameWidgets.h"

TfStreamUpload::TfStreamUpload(QWidget* parent) : QDialog(parent) {
  setObjectName("fStreamUpload");
  setWindowTitle("Build blocks for stream upload");
  auto* group = new QGroupBox(this);
  auto* grid = new QGridLayout(group);
  DDDEdit = new QLineEdit(group);
  LddEdit = new QLineEdit(group);
  DestDirEdit = new QLineEdit(QString::fromStdString(logic_.DestDirEdit), group);
  const char* labels[] = {"Calibration file (DDD file)", "Logger setting file (LDD file)", "Destination directory"};
  QLineEdit* edits[] = {DDDEdit, LddEdit, DestDirEdit};
  for (int i = 0; i < 3; ++i) {
    grid->addWidget(new QLabel(labels[i], group), i, 0);
    grid->addWidget(edits[i], i, 1);
    auto* more = new QPushButton("...", group);
    grid->addWidget(more, i, 2);
    connect(more, &QPushButton::clicked, this, [this, i] {
      if (i == 0) ChooseDDD();
      else if (i == 1) ChooseLdd();
      else ChooseDestDir();
    });
  }
  BuildButton = new QPushButton("&Build blocks", this);
  Button2 = new QPushButton("&Exit", this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BuildButton);
  buttons->addWidget(Button2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(buttons);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  connect(BuildButton, &QPushButton::clicked, this, [this] { BuildButtonClick(); });
}

void TfStreamUpload::ChooseDDD() {
  const QString file = QFileDialog::getOpenFileName(this, {}, QString::fromStdString(logic_.DDDStartFolder),
                                                    "Calibration file (*.DDD);;Any File (*)");
  if (file.isEmpty()) return;
  logic_.DDDChosen(file.toStdString());
  DDDEdit->setText(file);
}

void TfStreamUpload::ChooseLdd() {
  const QString file = QFileDialog::getOpenFileName(this, {}, QString::fromStdString(logic_.LddStartFolder),
                                                    "Logger setting file (*.LDD);;Any File (*)");
  if (file.isEmpty()) return;
  logic_.LddChosen(file.toStdString());
  LddEdit->setText(file);
}

void TfStreamUpload::ChooseDestDir() {
  QDir().mkpath(DestDirEdit->text());
  const QString folder = QFileDialog::getExistingDirectory(this, {}, DestDirEdit->text());
  if (!folder.isEmpty()) DestDirEdit->setText(folder);
}

void TfStreamUpload::BuildButtonClick() {
  BuildButton->setEnabled(false);
  Button2->setEnabled(false);
  logic_.DDDEdit = DDDEdit->text().toStdString();
  logic_.LddEdit = LddEdit->text().toStdString();
  logic_.DestDirEdit = DestDirEdit->text().toStdString();
  const auto result = logic_.BuildClick();
  BuildButton->setEnabled(true);
  Button2->setEnabled(true);
  if (result == TStreamUpload::TResult::StayOpen) {
    if (logic_.FocusTo == TStreamUpload::TFocus::DDD) DDDEdit->setFocus();
    return;
  }
  if (result == TStreamUpload::TResult::Ok) accept();
  else reject();
}

bool BuildStreamUpload() {
  TfStreamUpload form(FrameWidgets() ? FrameWidgets()->MainForm() : nullptr);
  Zentrieren(&form);
  return form.exec() == QDialog::Accepted;
}
