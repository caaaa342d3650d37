#pragma once
// TFUserAdressChange, "Current usage adresses of the system": one row
// (TFixAddFrame) per device with its own address choice, over
// TUserAdressChange.
#include <QDialog>
#include <QWidget>

#include <vector>

#include "comm/AddressDialogs.h"

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

class TFixAddFrame : public QWidget {
 public:
  explicit TFixAddFrame(QWidget* parent);
  // Shows the row's state (labels, list, selection, colour).
  void Show(const TFixAddRow& row);

  QLabel* NameLabel;
  QLabel* SerialLabel;
  QComboBox* AdressBox;
  QFrame* Bevel1;
};

class TFUserAdressChange : public QDialog {
 public:
  TFUserAdressChange(TUserAdressChange& logic, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void FixAddFrame1AdressBoxChange(std::size_t row, int index);
  void Refresh();

  TUserAdressChange& logic_;
  std::vector<TFixAddFrame*> FrameArray;
  QPushButton* Button1;
  bool refreshing_ = false;
};

void ShowUserAdressChangeWindow(TUserAdressChange& logic);
