#pragma once
// TfCheckBluetoothPortForm, "Checking accessibilty of bluetooth device":
// shows which port is being tested while TBluetoothTestWindow waits for it.
#include <QDialog>

class TBluetoothTestWindow;

class TfCheckBluetoothPortForm : public QDialog {
 public:
  explicit TfCheckBluetoothPortForm(TBluetoothTestWindow& check, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  TBluetoothTestWindow& check_;
  bool started_ = false;
};

// Runs the check in the window, centred and modal.
void ShowBluetoothCheckWindow(TBluetoothTestWindow& check);
