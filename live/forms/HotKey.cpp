#include "live/forms/HotKey.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "live/ShortcutConversion.h"
#include "platform/Cp1252.h"

std::function<int(QDialog&)> RunHotKeyDialog = [](QDialog& d) { return d.exec(); };

TfHotKey::TfHotKey(QWidget* owner) : QDialog(owner) {
  setObjectName("fHotKey");
  setWindowTitle("Change Hotkey for Software Dashboard");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Enter the new hotkey for softwaredashboard", this));
  name_ = new QLabel(this);
  name_->setAlignment(Qt::AlignHCenter);
  layout->addWidget(name_);
  edit_ = new QKeySequenceEdit(this);
  edit_->setObjectName("HotKeyEdit");
  layout->addWidget(edit_);
  auto* buttons = new QHBoxLayout;
  ok_ = new QPushButton("&OK", this);
  cancel_ = new QPushButton("&Cancel", this);
  ok_->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  layout->addLayout(buttons);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(edit_, &QKeySequenceEdit::keySequenceChanged, this, [this] { Changed(); });
}

void TfHotKey::SetHotKey(int shortCut) {
  if (!IsAcceptableHotKey(shortCut)) return;
  value_ = shortCut;
  applying_ = true;
  edit_->setKeySequence(ShortCutToKeySequence(shortCut));
  applying_ = false;
}

void TfHotKey::SetTemplateName(const std::string& name) {
  name_->setText(QString::fromStdString(platform::Cp1252ToUtf8(name)));
}

void TfHotKey::Changed() {
  if (applying_) return;
  const QKeySequence seq = edit_->keySequence();
  const int value = KeySequenceToShortCut(seq);
  // One chord only; a chord without a usable key or with Alt alone keeps
  // the previous one.
  if ((seq.isEmpty() || value != 0) && IsAcceptableHotKey(value)) {
    value_ = value;
    if (seq.count() > 1) {
      applying_ = true;
      edit_->setKeySequence(ShortCutToKeySequence(value_));
      applying_ = false;
    }
    return;
  }
  applying_ = true;
  edit_->setKeySequence(ShortCutToKeySequence(value_));
  applying_ = false;
}

bool AskHotKey(const std::string& caption, int& hotKey) {
  QWidget* owner = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->inherits("QMainWindow") && w->isVisible()) {
      owner = w;
      break;
    }
  TfHotKey dialog(owner);
  dialog.SetTemplateName(caption);
  dialog.SetHotKey(hotKey);
  const int result = RunHotKeyDialog(dialog);
  hotKey = dialog.HotKey();
  return result == QDialog::Accepted;
}
