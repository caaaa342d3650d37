#pragma once
// The channel list editor of the multi-channel instruments and its group
// chooser: thin forms over TChannelListModel (live/InstrumentDialogs.h);
// each entry is edited in the single-channel dialog.
#include <QDialog>

#include <string>
#include <vector>

#include "live/InstrumentDialogs.h"

class QComboBox;
class QListWidget;
class QPushButton;

class TfInstPropEdit : public QDialog {
 public:
  explicit TfInstPropEdit(QWidget* owner);
  void SetData(const T_Channels* channels, const std::vector<std::string>& names, const TInstrumentenParameter& params);
  TChannelListModel& Model() { return *model_; }

  int InstType = 0;
  QListWidget* ChannelListBox = nullptr;
  QPushButton *EditButton = nullptr, *DeleteButton = nullptr, *InsertButton = nullptr, *AddButton = nullptr,
              *AddGroupButton = nullptr, *UpButton = nullptr, *DownButton = nullptr, *OkButton = nullptr,
              *CancelButton = nullptr;

 private:
  // Runs one model operation with the list's selection and shows the result.
  template <class Op>
  void Run(Op op);
  void ShowLines();
  TChannelListModel::EditEntry EntryDialog();

  std::unique_ptr<TChannelListModel> model_;
  const T_Channels* channels_ = nullptr;
  std::vector<std::string> names_;
};

class TfGetGroupNumber : public QDialog {
 public:
  explicit TfGetGroupNumber(QWidget* owner);
  QComboBox* GroupBox = nullptr;
  QPushButton *OkButton = nullptr, *CancelButton = nullptr;
};

// Asks for a channel group: true with Group 1 … 32 after OK.
bool SelectChannelGroup(QWidget* owner, int& group);

bool EditMultiChannelParams(QWidget* owner, const T_Channels* channels, const std::vector<std::string>& channelNames,
                            bool usedForValueGrid, TInstrumentenParameter& params, int instType);
