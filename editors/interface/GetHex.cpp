#include "editors/interface/GetHex.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "frame/widgets/FormCentring.h"
#include "frame/widgets/WidgetServices.h"
#include "editors/interface/InterfaceEditModel.h"
#include "frame/MessageBoxes.h"
#include "frame/ParamHandler.h"
#include "settings/TextHelpers.h"

#include <algorithm>

std::string HexRangeText(bool Long) {
  return Long ? "The value has to be in the range 0x000000 to 0x1FFFFFFF!"
              : "The value has to be in the range 0x000 to 0x7FF!";
}

TFGetHex::TFGetHex(THexRequest& Request, QWidget* Parent) : QDialog(Parent), request_(Request) {
  setObjectName("FGetHex");
  setWindowTitle(WidgetText(Request.Caption));
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(WidgetText(Request.Label));
  label->setObjectName("InfoLabel");
  layout->addWidget(label);
  value_ = HexField(Request.Value, Request.Long ? 8 : 3);
  value_->setObjectName(Request.Long ? "LongHexField" : "HexField");
  layout->addWidget(value_);
  increment_ = HexField(Request.Increment, 2);
  increment_->setObjectName("IncrementField");
  auto* incLabel = new QLabel("Increment");
  incLabel->setVisible(Request.Range);
  increment_->setVisible(Request.Range);
  layout->addWidget(incLabel);
  layout->addWidget(increment_);
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton("&OK");
  auto* cancel = new QPushButton("&Cancel");
  ok->setObjectName("OKButton");
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, [this] { TryOk(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Enter is OK whatever the field holds: a masked field reports Enter only
  // when every place of its mask is filled, so "1F" in the 8-digit field
  // would take no Enter although OK takes it.
  for (QLineEdit* e : {value_, increment_}) e->installEventFilter(this);
  ok->setAutoDefault(false);
  cancel->setAutoDefault(false);
  // Kept in front of the docked editor, but not over its own messages.
  raise_ = new QTimer(this);
  raise_->setInterval(1000);
  connect(raise_, &QTimer::timeout, this, [this] {
    if (!messageOpen_) raise();
  });
  raise_->start();
}

QLineEdit* TFGetHex::HexField(std::int64_t Value, int Digits) {
  // The value held, whole: a value wider than the field's digits (an 11-bit
  // field over an identifier above 7FFh) is shown with all its digits, so
  // that OK refuses it instead of taking the digits the field had room for.
  const QString text = QString::fromStdString(IntToHexText(static_cast<std::int32_t>(Value), Digits));
  auto* e = new QLineEdit;
  e->setInputMask(QString(std::max<qsizetype>(Digits, text.size()), QLatin1Char('H')));
  e->setText(text);
  return e;
}

bool TFGetHex::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::KeyPress && (Watched == value_ || Watched == increment_)) {
    const auto* key = static_cast<QKeyEvent*>(Event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      TryOk();
      return true;
    }
  }
  return QDialog::eventFilter(Watched, Event);
}

void TFGetHex::Show(const std::string& Text) {
  messageOpen_ = true;
  ShowMessageHidingStatus(Text);
  messageOpen_ = false;
}

bool TFGetHex::TryOk() {
  std::int64_t v = 0;
  bool rangeError = !EditHex(value_->text().toStdString(), v) || v > (request_.Long ? 0x1FFFFFFF : 0x7FF) || v < 0;
  if (rangeError) Show(HexRangeText(request_.Long));
  std::int64_t inc = request_.Increment;
  if (request_.Range && !EditHex(increment_->text().toStdString(), inc)) inc = 0;
  if (!rangeError) request_.Value = v;
  request_.Increment = inc;
  if (rangeError) return false;
  if (request_.Check) {
    const TIdCheck c = request_.Check(v, inc, rangeError);
    for (const auto& m : c.Messages) Show(m);
    if (!c.Passed) return false;
  }
  accept();
  return true;
}

bool AskHexPrompt(QWidget* Owner, THexRequest& Request) {
  TFGetHex prompt(Request, Owner);
  Zentrieren(&prompt);
  const bool ok = prompt.exec() == QDialog::Accepted;
  if (Request.Range) SetSendIDIncrement(static_cast<int>(Request.Increment));
  return ok;
}
