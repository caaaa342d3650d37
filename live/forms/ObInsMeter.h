#pragma once
// The single-channel instrument parameters dialog: a thin form over
// TSingleChannelModel (live/InstrumentDialogs.h), which holds the fields,
// the defaults, the coupling and the formula check.
#include <QDialog>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "live/InstrumentDialogs.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TPictureEdit;

class TfObIns_Meter : public QDialog {
 public:
  TfObIns_Meter(QWidget* owner, const T_Channels* channels, const std::vector<std::string>& names, int type);

  TSingleChannelModel& Model() { return model_; }
  // Fills the controls from a record (entry 0).
  void SetFieldsFromParams(const TInstrumentenParameter& params);
  // The layout of the instrument type (run when the dialog is shown).
  void ApplyLayout();
  // The record as the dialog hands it back (after its close).
  const TInstrumentenParameter& Parameter() const { return model_.Parameter; }

  QComboBox* ChannelBox = nullptr;
  QLineEdit *DigitsFromField = nullptr, *DigitsToField = nullptr;
  QLabel *DigitsFromLabel = nullptr, *DigitsToLabel = nullptr;
  TPictureEdit *ValueFromField = nullptr, *ValueToField = nullptr, *WarnFromField = nullptr, *WarnToField = nullptr,
               *AlarmFromField = nullptr, *AlarmToField = nullptr;
  QGroupBox* LimitTypeGroup = nullptr;
  QRadioButton *WarnBorderItem = nullptr, *AlarmBorderItem = nullptr;
  QLineEdit *Name1Field = nullptr, *Name2Field = nullptr, *UnitField = nullptr, *ValueFormatField = nullptr;
  QCheckBox* NamesBox = nullptr;
  QLineEdit *LowSoundEdit = nullptr, *HighSoundEdit = nullptr, *MinAlarmTimeField = nullptr, *CalcLineEdit = nullptr;
  QPushButton *LowSoundButton = nullptr, *HighSoundButton = nullptr, *OkButton = nullptr, *CancelButton = nullptr;
  QFrame* CalcLinePanel = nullptr;
  QFrame* ButtonPanel = nullptr;
  std::map<TMeterPanel, QFrame*> Panels;

  static constexpr const char* kSoundFilter = "Wave Sound Files|*.WAV|MP3 Sound Files|*.MP3|Any Files|*.*";

 protected:
  void showEvent(QShowEvent* e) override;
  void done(int r) override;

 private:
  // All fields from the model but the one being typed.
  void ShowFields(const QLineEdit* typing = nullptr);
  void ReadFields();
  void EnableParamFields(bool enable);
  void ChooseSound(QLineEdit* field);
  void OkClicked();

  TSingleChannelModel model_;
  bool filling_ = false;
};

// The dialog next to the board at the instrument's offsets; true (and the
// record handed back) only when closed with OK.
bool EditSingleChannelParams(QWidget* board, int offsetX, int offsetY, bool haveParams, TInstrumentenParameter& params,
                             int typeOfInstrument, const std::vector<std::string>& channelNames,
                             const T_Channels* channels, const std::string& kindName);
// The same centred over its owner.
bool EditSingleChannelParamsCentred(QWidget* owner, const std::string& title, const T_Channels* channels,
                                    bool haveParams, TInstrumentenParameter& params, int typeOfInstrument,
                                    const std::vector<std::string>& channelNames);

// How the launchers run a dialog modally; tests put their own.
extern std::function<int(QDialog&)> RunInstrumentDialog;
