#pragma once
// TfAskBaudChange, "Wrong baudrate of device": after a COM-port scan found
// a device at another rate than the configured one, the user chooses to
// search at other rates, to change the device's rate, or nothing.
#include <QDialog>

#include <cstdint>

class TfAskBaudChange : public QDialog {
 public:
  explicit TfAskBaudChange(QWidget* parent = nullptr);
  // 2 until a choice is made (cancelled), 0 "Activate search on different
  // baudrates", 1 "Change baudrate of device".
  std::uint8_t Answer = 2;
};

// Shows the dialog centred and modally; its answer.
std::uint8_t ShowAskBaudChange();
