#pragma once
// TfCheckBluetoothPortForm, "Checking accessibilty of bluetooth device":
// shows which port is being tested while TBluetoothPortCheck waits for it.
#include <QDialog>

class TBluetoothPortCheck;

class TfCheckBluetoothPortForm : public QDialog {
 public:
  explicit TfCheckBluetoothPortForm(TBluetoothPortCheck& check, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  TBluetoothPortCheck& check_;
  bool started_ = false;
};

// Runs the check in the window, centred and modal.
void ShowBluetoothCheckWindow(TBluetoothPortCheck& check);
