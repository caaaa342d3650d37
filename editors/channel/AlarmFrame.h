#pragma once
// The display alarm frame: edits a display-alarm channel. The channel
// editor embeds one on its parameter page (over the editor's own state),
// the shift-light module frame another (over a state of its own). The
// decisions live in TAlarmFrameModel.
#include <QWidget>

#include <functional>

#include "editors/channel/AlarmFrameModel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class TPictureEdit;

class TTAlarmFrame : public QWidget {
 public:
  // Without a model the frame keeps one of its own.
  explicit TTAlarmFrame(QWidget* parent = nullptr, TAlarmFrameModel* model = nullptr);

  TAlarmFrameModel& Model() { return *model_; }
  void SetData(TBasicLogger* aLogger, T_Channel* aChannel);
  void GetData();
  // Mirrors the state into the controls.
  void Sync();
  // Runs after each of the user's changes (the host refreshes itself).
  std::function<void()> AfterChange;

  QCheckBox* ModeOnBox() const { return modeOn_; }
  QCheckBox* FlashingBox() const { return flashing_; }
  QComboBox* OperatorBox() const { return operator_; }
  QComboBox* AlarmSourceChannelBox() const { return source_; }
  QComboBox* AlarmShowChannelBox() const { return show_; }
  QComboBox* AlarmOutputBox() const { return output_; }
  QComboBox* PriorityBox() const { return priority_; }
  QComboBox* LEDColorBox() const { return colour_; }
  TPictureEdit* AlarmValueEdit() const { return value_; }
  TPictureEdit* AlarmTextEdit() const { return text_; }
  TPictureEdit* MinDurationEdit() const { return minDuration_; }
  TPictureEdit* DelayEdit() const { return delay_; }
  TPictureEdit* MaxDurationEdit() const { return maxDuration_; }

 private:
  void Forward(const std::function<void()>& action);

  TAlarmFrameModel own_;
  TAlarmFrameModel* model_;
  bool syncing_ = false;
  QCheckBox* modeOn_ = nullptr;
  QCheckBox* flashing_ = nullptr;
  QComboBox* operator_ = nullptr;
  QComboBox* source_ = nullptr;
  QComboBox* show_ = nullptr;
  QComboBox* output_ = nullptr;
  QComboBox* priority_ = nullptr;
  QComboBox* colour_ = nullptr;
  QLabel* colourLabel_ = nullptr;
  TPictureEdit* value_ = nullptr;
  TPictureEdit* minDuration_ = nullptr;
  TPictureEdit* delay_ = nullptr;
  TPictureEdit* maxDuration_ = nullptr;
  TPictureEdit* text_ = nullptr;
};
