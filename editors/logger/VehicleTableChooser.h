#pragma once
// The vehicle chooser: the user picks a vehicle and its engine temperature
// table is put in place as "T_Mot.tbl" in the table folder, before the kit
// frame loads that file into the main logger.
#include <QDialog>

#include <functional>
#include <string>
#include <vector>

#include "editors/logger/VehicleTableChooserModel.h"

class QGroupBox;
class QPushButton;
class QRadioButton;

class TfT_Mot : public QDialog {
 public:
  // Folder: the vehicle folder (empty: the program's).
  explicit TfT_Mot(QWidget* parent = nullptr, const std::string& Folder = {});

  // Copies the chosen vehicle's table; the dialog ends with OK only when the
  // copy succeeded.
  void OKButtonClick();
  // The chosen vehicle (0-based), -1 for none.
  int ItemIndex() const;
  void SetItemIndex(int Index);

  QGroupBox* RadioGroup = nullptr;
  std::vector<QRadioButton*> Items;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;
  TVehicleTableList List;
};

// How the chooser is shown: by default modally; tests drive it instead. The
// result is the dialog's result code.
using TVehicleChooserRun = std::function<int(TfT_Mot&)>;
void SetVehicleChooserRun(TVehicleChooserRun Run);

// Shows the chooser over Owner; true when it ended with OK (the table was
// copied).
bool ChooseVehicleTable(QWidget* Owner = nullptr, const std::string& Folder = {});
