/*
 * Builds three modal dialogs in code and runs each until it is closed. Texts are converted from
 * code page 1252 on the way into the widgets and back on the way out, and the caller's model
 * carries the values both ways. The models are written even when the user cancels, so a caller
 * must go by the returned bool before using them. The dialogs live on the stack; their handlers
 * may capture locals by reference because exec() does not return before the dialog is closed.
 */
#include "editors/channel/PromptForms.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "frame/widgets/FormCentring.h"
#include "frame/widgets/NumEdit.h"
#include "frame/widgets/PictureEdit.h"
#include "platform/Cp1252.h"

namespace {

QString PromptQ(const std::string& s) { return QString::fromStdString(platform::Cp1252ToUtf8(s)); }
std::string PromptFormsS(const QString& s) { return platform::Utf8ToCp1252(s.toStdString()); }

// Connects only Cancel. Each caller connects OK itself, since RunChannelDef has to check the model
// before it accepts.
QDialogButtonBox* OkCancel(QDialog* d) {
  auto* buttons = new QDialogButtonBox(d);
  buttons->addButton("&OK", QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
  QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
  return buttons;
}

}  // namespace

bool RunAddValuePrompt(TAddValuePrompt& prompt) {
  QDialog d(QApplication::activeWindow());
  d.setObjectName("FEditSingleAddValue");
  d.setWindowTitle(PromptQ(prompt.Caption));
  auto* layout = new QFormLayout(&d);
  auto* field = new TPictureEdit(&d);
  field->SetRule(prompt.Rule);
  field->setText(PromptQ(prompt.Text));
  field->setCursorPosition(static_cast<int>(field->text().size()));
  layout->addRow("Value", field);
  auto* buttons = OkCancel(&d);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
  // Enter in the entry presses OK.
  QObject::connect(field, &QLineEdit::returnPressed, &d, &QDialog::accept);
  layout->addRow(buttons);
  Zentrieren(&d);
  const bool ok = d.exec() == QDialog::Accepted;
  // Taken over after a cancel too; only the result tells whether the text counts.
  prompt.Text = PromptFormsS(field->text());
  return ok;
}

bool RunRealValuePrompt(TRealValuePrompt& prompt) {
  QDialog d(QApplication::activeWindow());
  d.setObjectName("fGetRealValue");
  d.setWindowTitle(PromptQ(prompt.Caption));
  auto* layout = new QVBoxLayout(&d);
  auto* label = new QLabel(PromptQ(prompt.Prompt), &d);
  label->setAlignment(Qt::AlignCenter);
  layout->addWidget(label);
  auto* edit = new TNumEdit(&d);
  edit->SetNachKomma(2);
  // Without a preset the entry stays empty, and OK starts out disabled.
  if (prompt.Preset) edit->setText(PromptQ(prompt.Offer()));
  layout->addWidget(edit);
  auto* buttons = OkCancel(&d);
  // OK takes a number the entry shows; without one it waits for it.
  QAbstractButton* okButton = nullptr;
  for (QAbstractButton* b : buttons->buttons())
    if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole) okButton = b;
  const auto holds = [edit] { return TRealValuePrompt::HoldsNumber(PromptFormsS(edit->text())); };
  // Set once by hand, because textChanged reports only changes made after it is connected.
  okButton->setEnabled(holds());
  QObject::connect(edit, &QLineEdit::textChanged, okButton, [okButton, holds] { okButton->setEnabled(holds()); });
  QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
  // Enter in the entry does not go through the button, so it needs the same test or it would
  // accept an entry for which OK is disabled.
  QObject::connect(edit, &QLineEdit::returnPressed, &d, [&d, holds] {
    if (holds()) d.accept();
  });
  layout->addWidget(buttons);
  Zentrieren(&d);
  const bool ok = d.exec() == QDialog::Accepted;
  prompt.Take(PromptFormsS(edit->text()));
  return ok;
}

// Choosing a predefined entry makes the model work out the formula, and the handler copies the
// result into the fields. Sign and formula are only displayed; dimension, length and digits after
// the dot can be edited and go back into the model as the user types.
bool RunChannelDef(TChannelDefModel& m) {
  QDialog d(QApplication::activeWindow());
  d.setObjectName("fChannelDef");
  d.setWindowTitle("Channel initialization");
  auto* layout = new QFormLayout(&d);
  auto* box = new QComboBox(&d);
  for (const TDefRec& r : m.Defs) box->addItem(PromptQ(r.Name));
  // Adding the first item selects it. Back at -1, picking even the first entry counts as a change
  // and fills the fields.
  box->setCurrentIndex(-1);
  layout->addRow("Step 1: Choose predefined formula", box);
  auto* signedButton = new QRadioButton("signed", &d);
  auto* unsignedButton = new QRadioButton("unsigned", &d);
  signedButton->setEnabled(false);
  unsignedButton->setEnabled(false);
  auto* signs = new QHBoxLayout;
  signs->addWidget(signedButton);
  signs->addWidget(unsignedButton);
  layout->addRow("Step 2: Check signed/unsigned", signs);
  auto ro = [&d] {
    auto* e = new QLineEdit(&d);
    e->setReadOnly(true);
    return e;
  };
  QLineEdit *zaehler = ro(), *nenner = ro(), *oldOffset = ro(), *multi = ro(), *offset = ro();
  layout->addRow("Step 3: Check formula", new QLabel("Old formula type: value = multiplicator x (digits - offset) / divisor", &d));
  layout->addRow("Multiplicator", zaehler);
  layout->addRow("Divisor", nenner);
  layout->addRow("Offset", oldOffset);
  layout->addRow("", new QLabel("New formula type: value = digits x multiplicator + offset", &d));
  layout->addRow("Multiplicator", multi);
  layout->addRow("Offset", offset);
  auto* dimension = new QLineEdit(&d);
  dimension->setMaxLength(16);
  layout->addRow("Step 4: Enter a dimension", dimension);
  // Whole numbers of up to 2 and 1 digits. (An input mask of "9"s would ask
  // for every digit: a length of one digit would never count as entered.)
  const auto digits = [&d](int places) {
    auto* e = new QLineEdit(&d);
    TPictureRule rule;
    rule.Mask = std::string(static_cast<std::size_t>(places), '9');
    rule.MaxLength = places;
    rule.ValueType = TPictureValueType::Integer;
    e->setMaxLength(places);
    e->setValidator(NewPictureValidator(rule, e));
    return e;
  };
  QLineEdit *length = digits(2), *post = digits(1);
  auto* preview = new QLabel(&d);
  layout->addRow("Step 5: Define number format  Length", length);
  layout->addRow("Digits after dot", post);
  layout->addRow("", preview);
  // While a chosen entry fills the fields, the fields are not read back:
  // the length's change would take the old post field over the entry's.
  bool filling = false;
  // Reads both number fields into the model and then redraws the preview from it. An empty field
  // reads as 0.
  auto showPreview = [&] {
    if (filling) return;
    m.Length = length->text().toInt();
    m.Post = post->text().toInt();
    preview->setText(PromptQ(m.Preview()));
  };
  QObject::connect(box, &QComboBox::currentIndexChanged, &d, [&](int index) {
    // Say the post field shows 0 and the chosen entry has length 5 and post 2. Setting the length
    // text calls showPreview, which without this flag would write the old 0 into m.Post before the
    // post field is filled from it.
    filling = true;
    m.Choose(index);
    signedButton->setChecked(m.Signed);
    unsignedButton->setChecked(!m.Signed);
    zaehler->setText(QString::number(m.Zaehler));
    nenner->setText(QString::number(m.Nenner));
    oldOffset->setText(QString::number(m.OldOffset));
    // Seven significant digits, not seven decimals: 0.0012345678 is shown as 0.001234568.
    multi->setText(QString::number(m.NewMultiplicator, 'g', 7));
    offset->setText(QString::number(m.NewOffset, 'g', 7));
    dimension->setText(PromptQ(m.Dimension));
    length->setText(QString::number(m.Length));
    post->setText(QString::number(m.Post));
    filling = false;
    // Called directly, because textChanged was held back during the filling and does not fire at
    // all when a new text equals the old one.
    showPreview();
  });
  QObject::connect(length, &QLineEdit::textChanged, &d, showPreview);
  QObject::connect(post, &QLineEdit::textChanged, &d, showPreview);
  // An emptied field stores 0: left, it shows it.
  for (QLineEdit* e : {length, post})
    QObject::connect(e, &QLineEdit::editingFinished, &d, [e] {
      if (e->text().isEmpty()) e->setText("0");
    });
  // textEdited fires for the user's typing only, so filling the field from a chosen entry does not
  // write the dimension back into the model.
  QObject::connect(dimension, &QLineEdit::textEdited, &d, [&] { m.Dimension = PromptFormsS(dimension->text()); });
  auto* buttons = OkCancel(&d);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &d, [&] {
    // When TryOk refuses, the dialog stays open with the entries as they are.
    if (m.TryOk()) d.accept();
  });
  layout->addRow(buttons);
  Zentrieren(&d);
  // The model has followed the fields all along, so after a cancel it still holds what was chosen
  // or typed.
  return d.exec() == QDialog::Accepted;
}
