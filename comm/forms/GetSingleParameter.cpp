/*
 * Collects the parts of one parameter as text and hands them to the caller without sending
 * anything itself. The starting values come from a default-constructed TSingleParameterFields, and
 * Fields reads the widgets back into the same structure, so presets and result share one layout.
 */
#include "comm/forms/GetSingleParameter.h"

#include "frame/widgets/FormCentring.h"
#include "platform/Cp1252.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>

namespace {

// A byte field: digits only, the caret at the end when entered.
QLineEdit* ByteField(QWidget* parent, int maxLength, const QString& preset) {
  auto* field = new QLineEdit(preset, parent);
  // The length picks the range: one character allows 0 to 9, three allow 0 to 255. The validator
  // guides typing only; the dialog's OK does not ask it, so an emptied field comes back as an
  // empty string.
  field->setValidator(new QIntValidator(0, maxLength == 1 ? 9 : 255, field));
  field->setMaxLength(maxLength);
  return field;
}

}  // namespace

TfGetSingleParameter::TfGetSingleParameter(QWidget* parent) : QDialog(parent) {
  setObjectName("fGetSingleParameter");
  setWindowTitle("Send one single parameter to logger");
  // Taking the presets from the structure keeps its defaults the single place to change them.
  const TSingleParameterFields presets;
  GroupBox = new QComboBox(this);
  for (const char* group : kSingleParameterGroups) GroupBox->addItem(group);
  GroupBox->setCurrentIndex(presets.GroupPosition);
  GroupIndexField = ByteField(this, 3, QString::fromStdString(presets.GroupIndex));
  RowField = ByteField(this, 1, QString::fromStdString(presets.Row));
  EntryField = ByteField(this, 3, QString::fromStdString(presets.Entry));
  ValueField = new QLineEdit(this);
  ValueField->setMaxLength(15);
  auto* buttons = new QDialogButtonBox(this);
  auto* btnOk = buttons->addButton("&OK", QDialogButtonBox::AcceptRole);
  buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
  btnOk->setDefault(true);
  auto* layout = new QFormLayout(this);
  layout->addRow("Group", GroupBox);
  layout->addRow("Groupindex", GroupIndexField);
  layout->addRow("Row", RowField);
  layout->addRow("Entry", EntryField);
  layout->addRow("Value", ValueField);
  layout->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TSingleParameterFields TfGetSingleParameter::Fields() const {
  TSingleParameterFields f;
  f.GroupPosition = GroupBox->currentIndex();
  f.GroupIndex = GroupIndexField->text().toStdString();
  f.Row = RowField->text().toStdString();
  f.Entry = EntryField->text().toStdString();
  // Only the value is free text and needs converting to CP1252; the numeric fields hold digits,
  // which are the same bytes in both encodings.
  f.Value = platform::Utf8ToCp1252(ValueField->text().toStdString());
  return f;
}

bool RunSingleParameterDialog(QWidget* owner, TSingleParameterFields& fields) {
  TfGetSingleParameter form(owner);
  Zentrieren(&form);
  const bool ok = form.exec() == QDialog::Accepted;
  // The fields are filled after Cancel too, so the caller must go by the return value before using
  // them.
  fields = form.Fields();
  return ok;
}
