#pragma once
// The LED definition frame of a shift-light channel: per step one colour
// box per LED, per column the thresholds of the first channel and the
// border value of the second. The channel editor embeds one on its LED page
// (over the editor's own state), the shift-light module frame another (over
// a state of its own). The decisions live in TLedDefinitionModel.
#include <QWidget>

#include <array>
#include <functional>

#include "editors/channel/LedDefinitionModel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TPictureEdit;
class TantAngleLabel;

class TLEDDefinitionFrame : public QWidget {
 public:
  // Without a model the frame keeps one of its own.
  explicit TLEDDefinitionFrame(QWidget* parent = nullptr, TLedDefinitionModel* model = nullptr);

  TLedDefinitionModel& Model() { return *model_; }
  void SetData(TBasicLogger* aLogger, T_Channel* aChannel);
  void GetData();
  void Sync();
  // Runs after each of the user's changes (the host refreshes itself).
  std::function<void()> AfterChange;

  QComboBox* FirstChannelBox() const { return first_; }
  QComboBox* SecondChannelBox() const { return second_; }
  QCheckBox* TurnOnBox() const { return turnOn_; }
  QPushButton* AddColButton() const { return add_; }
  QPushButton* RemoveColButton() const { return remove_; }
  QComboBox* ColourBox(int step, int led) const { return boxes_[static_cast<std::size_t>(step)][static_cast<std::size_t>(led)]; }
  TPictureEdit* ValueEdit(int column, int field) const {
    return edits_[static_cast<std::size_t>(column)][static_cast<std::size_t>(field)];
  }
  TantAngleLabel* Channel1Label() const { return channel1_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Forward(const std::function<void()>& action);

  TLedDefinitionModel own_;
  TLedDefinitionModel* model_;
  bool syncing_ = false;
  QComboBox* first_ = nullptr;
  QComboBox* second_ = nullptr;
  QCheckBox* turnOn_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* remove_ = nullptr;
  TantAngleLabel* channel1_ = nullptr;
  QLabel* channel2_ = nullptr;
  QLabel* firstLabel_ = nullptr;
  QLabel* secondLabel_ = nullptr;
  std::array<QWidget*, LedMaxSteps> lines_{};
  std::array<std::array<QComboBox*, LedMaxSteps>, LedMaxSteps> boxes_{};
  // [column][0] the border field, [column][1..10] the thresholds.
  std::array<std::array<TPictureEdit*, LedMaxSteps + 1>, LedMaxColumns> edits_{};
};
