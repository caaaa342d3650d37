#pragma once
// TfGetSingleParameter, "Send one single parameter to logger": group,
// group index, row, entry and value of one settings-text entry.
#include <QDialog>

#include "comm/SingleParameter.h"

class QComboBox;
class QLineEdit;

class TfGetSingleParameter : public QDialog {
 public:
  explicit TfGetSingleParameter(QWidget* parent = nullptr);

  // The fields as they stand.
  TSingleParameterFields Fields() const;

 private:
  QComboBox* GroupBox;
  QLineEdit* GroupIndexField;
  QLineEdit* RowField;
  QLineEdit* EntryField;
  QLineEdit* ValueField;
};

bool RunSingleParameterDialog(QWidget* owner, TSingleParameterFields& fields);
