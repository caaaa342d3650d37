/*
 * A modal dialog over a model it holds by reference, which must therefore outlive it.
 */
#pragma once
// TfFixCalDlg, the fixpoint calibration window: binds a TFixCalDlgModel.
#include <QDialog>

#include "editors/channel/FixCalDlg.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class TNumEdit;

class TfFixCalDlg : public QDialog {
 public:
  TfFixCalDlg(TFixCalDlgModel& model, QWidget* parent = nullptr);

 private:
  void Fill();
  void ReadEntries();

  TFixCalDlgModel& M;
  // True while code sets the controls, so that unit toggles are not taken for the user's.
  bool CodedChange = true;
  TNumEdit *LowerPhysEdit, *UpperPhysEdit, *LowerDigitEdit, *UpperDigitEdit;
  QLabel *Label4, *Label12, *LowerDimLabel, *UpperDimLabel;
  QRadioButton* UnitButtons[3];
  QComboBox* RangeGroup;
  QCheckBox* BipolarBox;
};

bool RunFixCalDlg(TFixCalDlgModel& model);
