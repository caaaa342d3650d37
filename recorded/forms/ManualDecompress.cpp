/*
 * Lets the user decompress raw files by hand, from a setting file, a raw name and a target name.
 * The work is done by a TManualDecompress, of which the form keeps its own copy; TakeFields moves
 * the edits into it and ShowFields moves it back into the edits. Every button action is framed by
 * these two, so typed text reaches the action and its changes reach the screen. The three
 * functions at the end open the form empty, for a folder or for a file.
 */
#include "recorded/forms/ManualDecompress.h"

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
#include "frame/StatusWindow.h"
#include "frame/Translator.h"

TfManualDecompress::TfManualDecompress(const TManualDecompress& Fields, QWidget* parent)
    : QDialog(parent), fields_(Fields) {
  setObjectName("fManualDecompress");
  setWindowTitle("Manual Decompress");
  auto* GroupBox1 = new QGroupBox(this);
  GroupBox1->setObjectName("GroupBox1");
  auto* grid = new QGridLayout(GroupBox1);
  const char* labels[3] = {"Logger-setting-file", "Main filename of rawfiles", "Main filename of decompressed data"};
  // Addresses of the members, so that the loop can create the widgets and store each in its own
  // member.
  QLineEdit** edits[3] = {&LDDEdit, &RawEdit, &MainEdit};
  QPushButton** buttons[3] = {&OvcAttachedButton1, &OvcAttachedButton2, &OvcAttachedButton3};
  const char* editNames[3] = {"LDDEdit", "RawEdit", "MainEdit"};
  for (int i = 0; i < 3; ++i) {
    auto* label = new QLabel(labels[i], GroupBox1);
    label->setObjectName(QString("Label%1").arg(i + 1));
    *edits[i] = new QLineEdit(GroupBox1);
    (*edits[i])->setObjectName(editNames[i]);
    *buttons[i] = new QPushButton("...", GroupBox1);
    (*buttons[i])->setObjectName(QString("OvcAttachedButton%1").arg(i + 1));
    (*buttons[i])->setFixedWidth(28);
    // Each entry takes two grid rows: for i = 1 the label spans both columns of row 2, with the
    // edit and its button below in row 3.
    grid->addWidget(label, 2 * i, 0, 1, 2);
    grid->addWidget(*edits[i], 2 * i + 1, 0);
    grid->addWidget(*buttons[i], 2 * i + 1, 1);
  }
  DecompressButton = new QPushButton("&Decompress", this);
  DecompressButton->setObjectName("DecompressButton");
  Button2 = new QPushButton("&Exit", this);
  Button2->setObjectName("Button2");
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(DecompressButton);
  row->addWidget(Button2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GroupBox1);
  layout->addLayout(row);
  resize(520, 230);
  if (Translator) Translator->TranslateForm(this);
  // Runs after the translation, so the paths are not yet in the edits when the form is translated.
  ShowFields();

  connect(OvcAttachedButton1, &QPushButton::clicked, this, [this] {
    // Without this, ShowFields would put back the old values over whatever the user has typed
    // since.
    TakeFields();
    fields_.AskSettingFile();
    ShowFields();
  });
  connect(OvcAttachedButton2, &QPushButton::clicked, this, [this] {
    TakeFields();
    fields_.AskRawFile();
    ShowFields();
  });
  connect(OvcAttachedButton3, &QPushButton::clicked, this, [this] {
    TakeFields();
    fields_.AskMainName();
    ShowFields();
  });
  connect(DecompressButton, &QPushButton::clicked, this, [this] { DecompressButtonClick(); });
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

// The fields hold paths as the file system names them, not texts of the
// system: a folder "Läufe" shows as it is named and is the folder used.
void TfManualDecompress::TakeFields() {
  fields_.LDDEdit = LDDEdit->text().toStdString();
  fields_.RawEdit = RawEdit->text().toStdString();
  fields_.MainEdit = MainEdit->text().toStdString();
}

void TfManualDecompress::ShowFields() {
  LDDEdit->setText(QString::fromStdString(fields_.LDDEdit));
  RawEdit->setText(QString::fromStdString(fields_.RawEdit));
  MainEdit->setText(QString::fromStdString(fields_.MainEdit));
}

void TfManualDecompress::DecompressButtonClick() {
  TakeFields();
  // Stays disabled during the run, so a second click cannot start another one.
  DecompressButton->setEnabled(false);
  SetWaitCursor(true);
  bool close = false;
  try {
    close = fields_.Decompress();
  } catch (...) {
    ShowFields();
    DecompressButton->setEnabled(true);
    SetWaitCursor(false);
    throw;
  }
  ShowFields();
  DecompressButton->setEnabled(true);
  SetWaitCursor(false);
  // When Decompress returns false, the form stays open with its fields for another try.
  if (close) accept();
}

namespace {

void ShowModal(TManualDecompress fields) {
  // Must come before the form is built, because the form copies the fields and would miss a later
  // change.
  fields.UseSystemSteps();
  TfManualDecompress form(fields, FrameWidgets() ? FrameWidgets()->MainForm() : nullptr);
  Zentrieren(&form);
  form.exec();
}

}  // namespace

void ShowManualDecompress() { ShowModal(TManualDecompress()); }

void ManualDecompressFolder(const std::string& Folder) {
  // When ForFolder yields nothing, no window opens; the same holds for ForFile below.
  if (auto f = TManualDecompress::ForFolder(Folder)) ShowModal(*f);
}

void ManualDecompressFile(const std::string& FileName) {
  if (auto f = TManualDecompress::ForFile(FileName)) ShowModal(*f);
}
