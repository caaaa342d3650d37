#pragma once
// The live trend view: up to eight channels of a logger system as a running
// chart, with the values of every curve at the cursor. Thin over
// TTrendSlots and ToggleLiveChannel.
#include <QDialog>

#include <array>
#include <memory>

#include "live/TrendSlots.h"

class QLabel;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TAbTrend;
class TLoggerReadThread;
class TLoggerSystem;
class TPictureEdit;
class T_Channel;

class TFGraphicTrend : public QDialog {
 public:
  explicit TFGraphicTrend(QWidget* parent = nullptr);
  ~TFGraphicTrend() override;

  // Node states: 1 logger, 2 recorded, 3 not recorded.
  static constexpr int kStateRole = Qt::UserRole + 1;

  void SetLoggerSystem(TLoggerSystem* system);
  // A click (or Enter/Space) on a node.
  void ClickNode(QTreeWidgetItem* node);
  // One sample (the timer's handler).
  void Sample();

  QTreeWidget* Tree() const { return tree_; }
  TAbTrend* Trend() const { return trend_; }
  QWidget* ChartPanel() const { return panel1_; }
  TPictureEdit* Field(int k) const { return fields_[static_cast<std::size_t>(k - 1)]; }
  QLabel* Caption(int k) const { return labels_[static_cast<std::size_t>(k - 1)]; }
  const TTrendSlots<T_Channel*>& Slots() const { return slots_; }
  TLoggerReadThread* ReadThread() const { return thread_.get(); }
  QTreeWidgetItem* NodeOf(const T_Channel* ch) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void DrawTrend();
  void ShowCursorValues();

  std::unique_ptr<TLoggerReadThread> thread_;
  int viewKey_ = 0;
  QTreeWidget* tree_ = nullptr;
  QWidget* panel1_ = nullptr;
  TAbTrend* trend_ = nullptr;
  std::array<QLabel*, 8> labels_{};
  std::array<TPictureEdit*, 8> fields_{};
  QTimer* timer_ = nullptr;
  TTrendSlots<T_Channel*> slots_;
};

// Shows the trend view for the system modally and frees it.
void ShowGraphicTrend(TLoggerSystem* system, QWidget* parent = nullptr);
