#pragma once
// The channel chooser of the kit frame's "&Insert channel": offers the
// channels of one device that are not on its page yet.
#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QPushButton;
class TBasicLogger;

class TfChannelSelect : public QDialog {
 public:
  explicit TfChannelSelect(QWidget* parent = nullptr);

  // "None" first, then every channel of the device (in index order) whose
  // upper-case name is not in ExcludeList; "None" is selected.
  void SetDataAll(TBasicLogger* aLogger, const std::vector<std::string>& aExcludeList);
  void btnOkClick();

  QComboBox* ComboBox;
  QPushButton* btnOk;
  QPushButton* btnCancel;
  TBasicLogger* Logger = nullptr;
  std::string ResultName;
};

// Runs the dialog modally; true when it closed with OK. Tests install their
// own runner instead of a modal loop; nullptr restores the dialog's.
using TChannelSelectRunner = std::function<bool(TfChannelSelect&)>;
void SetChannelSelectRunner(TChannelSelectRunner Runner);

// True when the user chose a channel with OK; "None" is no choice.
bool ChooseChannel(TBasicLogger* aLogger, const std::vector<std::string>& aExcludeList, std::string& Name);
