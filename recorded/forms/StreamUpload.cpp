/*
 * Collects two file names and a destination directory in a dialog and has logic_ build the blocks
 * from them. The texts exist both in the fields and in logic_: each command first copies the
 * fields into logic_, and the choosers copy the result back. The outcome of a build decides
 * whether the window stays open, and BuildStreamUpload returns true only for an accepted one.
 */
#include "recorded/forms/StreamUpload.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "frame/widgets/FormCentring.h"
#include "frame/widgets/WidgetServices.h"
#include "frame/FrameWidgets.h"
#include "frame/Translator.h"

TfStreamUpload::TfStreamUpload(QWidget* parent) : QDialog(parent) {
  setObjectName("fStreamUpload");
  setWindowTitle("Build blocks for stream upload");
  auto* group = new QGroupBox(this);
  auto* grid = new QGridLayout(group);
  DDDEdit = new QLineEdit(group);
  LddEdit = new QLineEdit(group);
  // The fields hold paths as the file system has them, not texts of the system.
  DestDirEdit = new QLineEdit(QString::fromStdString(logic_.DestDirEdit), group);
  // Labels and fields run in parallel, and the same index picks the chooser below: row 0 is
  // DDDEdit, MoreButton1 and ChooseDDD. A change of order must be made in all of them.
  const char* labels[] = {"Calibration file (DDD file)", "Logger setting file (LDD file)", "Destination directory"};
  QLineEdit* edits[] = {DDDEdit, LddEdit, DestDirEdit};
  for (int i = 0; i < 3; ++i) {
    grid->addWidget(new QLabel(labels[i], group), i, 0);
    grid->addWidget(edits[i], i, 1);
    auto* more = new QPushButton("...", group);
    more->setObjectName(QString("MoreButton%1").arg(i + 1));
    grid->addWidget(more, i, 2);
    // The index is captured by value, since the loop variable is gone when the click comes.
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
  // Runs after all widgets have been created, so labels and buttons exist when the form is
  // translated.
  if (Translator) Translator->TranslateForm(this);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  connect(BuildButton, &QPushButton::clicked, this, [this] { BuildButtonClick(); });
}

void TfStreamUpload::TakeFields() {
  logic_.DDDEdit = DDDEdit->text().toStdString();
  logic_.LddEdit = LddEdit->text().toStdString();
  logic_.DestDirEdit = DestDirEdit->text().toStdString();
}

void TfStreamUpload::ShowFields() {
  DDDEdit->setText(QString::fromStdString(logic_.DDDEdit));
  LddEdit->setText(QString::fromStdString(logic_.LddEdit));
  DestDirEdit->setText(QString::fromStdString(logic_.DestDirEdit));
}

// All three fields are taken first, as ShowFields rewrites all three; otherwise text typed by hand
// into the other fields would be lost. The two choosers below follow the same pattern.
void TfStreamUpload::ChooseDDD() {
  TakeFields();
  logic_.AskDDD();
  ShowFields();
}

void TfStreamUpload::ChooseLdd() {
  TakeFields();
  logic_.AskLdd();
  ShowFields();
}

void TfStreamUpload::ChooseDestDir() {
  TakeFields();
  logic_.AskDestDir();
  ShowFields();
}

void TfStreamUpload::BuildButtonClick() {
  // Both buttons stay disabled during the build, so a click cannot start a second one or leave
  // through Exit.
  BuildButton->setEnabled(false);
  Button2->setEnabled(false);
  TakeFields();
  const auto result = logic_.BuildClick();
  BuildButton->setEnabled(true);
  Button2->setEnabled(true);
  // The window stays open with its fields kept, and the focus moves only when logic_ points to the
  // DDD field.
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
