#include "editors/interface/GetHex.h"

#include <QHBoxLayout>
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
  value_ = new QLineEdit(QString::fromStdString(IntToHexText(static_cast<std::int32_t>(Request.Value),
                                                             Request.Long ? 8 : 3)));
  value_->setObjectName(Request.Long ? "LongHexField" : "HexField");
  value_->setMaxLength(Request.Long ? 8 : 3);
  value_->setInputMask(Request.Long ? "HHHHHHHH" : "HHH");
  layout->addWidget(value_);
  increment_ = new QLineEdit(QString::fromStdString(IntToHexText(static_cast<std::int32_t>(Request.Increment), 2)));
  increment_->setObjectName("IncrementField");
  increment_->setInputMask("HH");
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
  for (QLineEdit* e : {value_, increment_}) connect(e, &QLineEdit::returnPressed, this, [this] { TryOk(); });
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
