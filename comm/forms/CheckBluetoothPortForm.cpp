/*
 * Shows the port under test and runs the check from inside the modal loop: the first show starts
 * it, and its completion callback closes the dialog.
 */
#include "comm/forms/CheckBluetoothPortForm.h"

#include "frame/widgets/FormCentring.h"
#include "frame/widgets/WidgetServices.h"
#include "comm/BluetoothPortTest.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

TfCheckBluetoothPortForm::TfCheckBluetoothPortForm(TBluetoothTestWindow& check, QWidget* parent)
    : QDialog(parent), check_(check) {
  setObjectName("fCheckBluetoothPortForm");
  setWindowTitle("Checking accessibilty of bluetooth device");
  auto* Label1 = new QLabel(WidgetText(check.LabelText()), this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  resize(360, 80);
}

void TfCheckBluetoothPortForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A window can be shown more than once, but the check must start once.
  if (started_) return;
  started_ = true;
  // The zero timer defers accept to the event loop, so a callback that comes during Start does not
  // close the dialog inside its own showEvent.
  check_.Start([this] { QTimer::singleShot(0, this, [this] { accept(); }); });
}

void ShowBluetoothCheckWindow(TBluetoothTestWindow& check) {
  TfCheckBluetoothPortForm form(check);
  Zentrieren(&form);
  form.exec();
}
