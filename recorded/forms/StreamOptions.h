#pragma once
// The stream options window: the three switches, the channel grid of the
// additional stream channels and the buttons of its list. The decisions are
// TStreamOptions's; the grid shows a scratch logger holding the list.
#include <QDialog>
#include <memory>
#include <string>

#include "recorded/StreamOptions.h"

class QCheckBox;
class QPushButton;
class TBasicLogger;
class TChannelGridFrame;

class TfStreamOptions : public QDialog {
 public:
  TfStreamOptions(TBasicLogger* Logger, const std::string& FileName, QWidget* parent = nullptr);
  ~TfStreamOptions() override;

  TStreamOptions& Options() { return options_; }
  // The list as the grid shows it.
  TBasicLogger& ListLogger() { return *list_; }

  QCheckBox *TimeChannelBox, *StreamContentBox, *ShowOptionsBox;
  TChannelGridFrame* ChannelGridFrame;
  QPushButton *btnOk, *btnCancel, *LoadButton, *SelectAllButton, *UnSelectAllButton, *Button1, *AddButton,
      *RemoveButton;

  // OK: the switches and the list saved, then the window closes.
  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The list between the grid's logger and the decisions.
  void TakeList();
  void ShowList();
  void Edit(const std::function<void()>& change, bool focusGrid = false);

  TStreamOptions options_;
  std::unique_ptr<TBasicLogger> list_;
};

// Shown before a stream decompression and by the menu: true when closed
// with OK.
bool ShowStreamOptionsWindow(TBasicLogger* Logger, const std::string& FileName);
// Installs the window where both decompressor runners ask for the options
// of a stream logger.
void InstallStreamOptionsWindow();
