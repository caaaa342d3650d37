#pragma once
// TFFixAdress, "Fix loggeradress": one device of a system gets a new bus
// address, over TFixAdress.
#include <QDialog>

#include "comm/AddressDialogs.h"

class QComboBox;
class QPushButton;

class TFFixAdress : public QDialog {
 public:
  TFFixAdress(TFixAdress& logic, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void btnOkClick();

  TFixAdress& logic_;
  QComboBox* SerialComboBox;
  QComboBox* AdressComboBox;
  QPushButton* btnOk;
};

void ShowFixAdressWindow(TFixAdress& logic);
