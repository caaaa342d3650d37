#pragma once
// The live text view: the ticked channels of a logger system as
// seven-segment displays in a growing grid, as raw digits or physical
// values. Thin over TTextGrid and ToggleLiveChannel.
#include <QDialog>

#include <memory>
#include <vector>

#include "live/TextViewLayout.h"

class QAction;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TBasicLogger;
class TDigital;
class TLoggerReadThread;
class TLoggerSystem;
class T_Channel;

class TfrmGraphicText : public QDialog {
 public:
  explicit TfrmGraphicText(QWidget* parent = nullptr);
  ~TfrmGraphicText() override;

  // Node states: 0 logger, 1 shown, 2 not shown.
  static constexpr int kStateRole = Qt::UserRole + 1;

  // Starts the read thread for the system, clears every logger's transmit
  // list and fills the tree.
  void SetLoggerSystem(TLoggerSystem* system);
  void SetShowDigits(bool digits);
  bool ShowDigits() const { return showDigits_; }

  // A click (or Enter/Space) on a node.
  void ClickNode(QTreeWidgetItem* node);
  // One refresh of the displays (the timer's handler).
  void Refresh();

  QTreeWidget* Tree() const { return tree_; }
  QWidget* Panel() const { return panel_; }
  const std::vector<TDigital*>& Displays() const { return displays_; }
  const TTextGrid& Grid() const { return grid_; }
  TLoggerReadThread* ReadThread() const { return thread_.get(); }
  QAction* DigitsItem() const { return digits_; }
  QAction* PhysicalItem() const { return physical_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void Rebuild();
  void Arrange();
  T_Channel* ChannelOf(QTreeWidgetItem* node) const;

  TLoggerSystem* system_ = nullptr;
  std::unique_ptr<TLoggerReadThread> thread_;
  int viewKey_ = 0;
  QTreeWidget* tree_ = nullptr;
  QWidget* panel_ = nullptr;
  QTimer* timer_ = nullptr;
  QAction* digits_ = nullptr;
  QAction* physical_ = nullptr;
  std::vector<TDigital*> displays_;
  std::vector<QTreeWidgetItem*> displayNodes_;
  TTextGrid grid_;
  bool showDigits_ = false;
  bool treeClicked_ = false;
};

// Shows the text view for the system modally and frees it.
void ShowGraphicText(TLoggerSystem* system, bool showDigits, QWidget* parent = nullptr);
