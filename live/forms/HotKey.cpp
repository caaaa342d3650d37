#include "live/forms/HotKey.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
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
  edit_->installEventFilter(this);
}

bool TfHotKey::eventFilter(QObject* watched, QEvent* e) {
  if (watched == edit_ && e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    const int k = key->key();
    const bool modifierOnly = k == Qt::Key_Control || k == Qt::Key_Shift || k == Qt::Key_Meta || k == Qt::Key_Alt ||
                              k == Qt::Key_AltGr || k == Qt::Key_unknown;
    // A finished entry cleared the list (Changed); the field takes at most
    // four chords.
    if (!modifierOnly && keypadChords_.size() < 4)
      keypadChords_.push_back(key->modifiers().testFlag(Qt::KeypadModifier));
  }
  return QDialog::eventFilter(watched, e);
}

void TfHotKey::done(int result) {
  // The field ends an entry a second after the last key or when it loses
  // the focus; a click on a button of a window not yet active moves no
  // focus, so the chord typed is taken here.
  if (!keypadChords_.empty()) Changed();
  QDialog::done(result);
}

void TfHotKey::SetHotKey(int shortCut) {
  if (!IsAcceptableHotKey(shortCut)) return;
  value_ = shortCut;
  Show(shortCut);
}

void TfHotKey::SetTemplateName(const std::string& name) {
  name_->setText(QString::fromStdString(platform::Cp1252ToUtf8(name)));
}

void TfHotKey::Changed() {
  if (applying_) return;
  QKeySequence seq = edit_->keySequence();
  // The field's own end of an entry already taken brings nothing new.
  if (keypadChords_.empty() && seq == taken_) return;
  // The chords typed since the last entry, with the keypad's back.
  if (!seq.isEmpty() && keypadChords_.size() == static_cast<std::size_t>(seq.count())) {
    QKeyCombination chords[4] = {seq[0], seq[1], seq[2], seq[3]};
    for (int i = 0; i < seq.count(); ++i)
      if (keypadChords_[static_cast<std::size_t>(i)])
        chords[i] = QKeyCombination(chords[i].keyboardModifiers() | Qt::KeypadModifier, chords[i].key());
    seq = QKeySequence(chords[0], chords[1], chords[2], chords[3]);
  }
  keypadChords_.clear();
  const int value = KeySequenceToShortCut(seq);
  taken_ = edit_->keySequence();
  // One chord only; a chord without a usable key or with Alt alone keeps
  // the previous one.
  if ((seq.isEmpty() || value != 0) && IsAcceptableHotKey(value)) {
    value_ = value;
    if (seq.count() > 1) Show(value_);
    return;
  }
  Show(value_);
}

void TfHotKey::Show(int shortCut) {
  applying_ = true;
  edit_->setKeySequence(ShortCutToKeySequence(shortCut));
  applying_ = false;
  taken_ = edit_->keySequence();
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
