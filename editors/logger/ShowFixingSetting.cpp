/*
 * Builds a read-only text dialog with a default OK button and runs it modally.
 */
#include "editors/logger/ShowFixingSetting.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "frame/widgets/FormCentring.h"
#include "frame/widgets/WidgetServices.h"

TfShowFixingSetting::TfShowFixingSetting(QWidget* Owner) : QDialog(Owner) {
  setObjectName("TfShowFixingSetting");
  setWindowTitle("Dealer/Factorysetting");
  auto* v = new QVBoxLayout(this);
  Memo = new QPlainTextEdit;
  Memo->setReadOnly(true);
  v->addWidget(Memo);
  auto* ok = new QPushButton("&OK");
  ok->setDefault(true);
  v->addWidget(ok);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  resize(500, 400);
}

void ShowFixingSetting(QWidget* Owner, const std::string& Text) {
  // The form lives on the stack: exec blocks until it is closed, and leaving the scope destroys it
  // and detaches it from Owner.
  TfShowFixingSetting form(Owner);
  form.Memo->setPlainText(WidgetText(Text));
  Zentrieren(&form);
  form.exec();
}
