#pragma once
// The two-channel instrument parameters dialog (mini trend, operating
// point): a thin form over TTwoChannelModel (live/InstrumentDialogs.h).
#include <QDialog>

#include <string>
#include <vector>

#include "live/InstrumentDialogs.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class TPictureEdit;

class TfObIns_2Chann : public QDialog {
 public:
  TfObIns_2Chann(QWidget* owner, const T_Channels* channels, const std::vector<std::string>& names);
  void SetFieldsFromParams(const TInstrumentenParameter& params);
  TTwoChannelModel& Model() { return model_; }
  const TInstrumentenParameter& Parameter() const { return model_.Parameter; }

  // One set of controls per channel (index 0 edits entry 0).
  struct TSetControls {
    QComboBox* ChannelBox = nullptr;
    QLineEdit *DigitsFromField = nullptr, *DigitsToField = nullptr;
    TPictureEdit *ValueFromField = nullptr, *ValueToField = nullptr;
    QLineEdit *Name1Field = nullptr, *Name2Field = nullptr, *UnitField = nullptr, *ValueFormatField = nullptr;
  };
  TSetControls Set[2];
  QPushButton *OkButton = nullptr, *CancelButton = nullptr;

 protected:
  void done(int r) override;

 private:
  // All fields from the model but the one being typed.
  void ShowFields(const QLineEdit* typing = nullptr);
  void ReadFields();

  TTwoChannelModel model_;
};

bool EditTwoChannelParams(QWidget* board, int offsetX, int offsetY, bool haveParams, TInstrumentenParameter& params,
                          const std::vector<std::string>& channelNames, const T_Channels* channels,
                          const std::string& kindName);
