#pragma once
// TfCalDlg, the rule-of-three window: binds the fields of a TCalDlgModel.
#include <QDialog>

#include "editors/channel/CalDlg.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TNumEdit;

class TfCalDlg : public QDialog {
 public:
  TfCalDlg(TCalDlgModel& model, QWidget* parent = nullptr);

 private:
  void Fill();          // model -> controls, change handlers quiet
  void ReadEntries();   // controls -> model
  void ShowLine();
  void keyPressEvent(QKeyEvent* e) override;

  TCalDlgModel& M;
  bool CodedChange = true;
  QLineEdit *DimensionEdit, *TitleEdit;
  TNumEdit *LowerDigitEdit, *UpperDigitEdit, *LowerPhysEdit, *UpperPhysEdit;
  TNumEdit *LowerMultiEdit, *UpperMultiEdit, *LowerOffsetEdit, *UpperOffsetEdit;
  QLineEdit *LowerFaktorEdit, *UpperFaktorEdit;
  QLabel *LowerDimLabel, *UpperDimLabel, *Label4, *Label12;
  QRadioButton *DigitsButton, *VoltButton;
  QComboBox* RangeGroup;
  QCheckBox* BipolarBox;
};

// Shows the window for the model over the active window; true for OK.
bool RunCalDlg(TCalDlgModel& model);
