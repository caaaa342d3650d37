#pragma once
// The live multi-bar view: the ticked channels of a logger system as
// horizontal bars, refreshed every 40 ms from the system's main logger.
// Thin over MultiBarRecord and the instrument factory.
#include <QDialog>

#include <memory>
#include <vector>

class QScrollArea;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TBasicLogger;
class TDDMultiHBar;
class TLoggerSystem;
class TNewLoggerReadThread;
class T_Channel;

class TFGraphicMultiBar : public QDialog {
 public:
  explicit TFGraphicMultiBar(QWidget* parent = nullptr);
  ~TFGraphicMultiBar() override;

  // Node states: 0 logger, 1 shown, 2 not shown.
  static constexpr int kStateRole = Qt::UserRole + 1;

  void SetLoggerSystem(TLoggerSystem* system, TBasicLogger* loggerToShow);
  // Ticks the channel's node when it is not ticked yet, without touching
  // the transmit list.
  void ActivateChannel(T_Channel* channel);
  void Start();
  void Stop();
  // A click (or Enter/Space) on a node.
  void ClickNode(QTreeWidgetItem* node);
  // One refresh of the bars (the timer's handler).
  void Refresh();
  // The read thread's report that the logger fell silent.
  void LoggerSilent();

  QTreeWidget* Tree() const { return tree_; }
  TDDMultiHBar* MultiBar() const { return multiBar_; }
  bool Stopped() const { return stopped_; }
  TNewLoggerReadThread* ReadThread() const { return thread_.get(); }
  QTreeWidgetItem* NodeOf(const T_Channel* ch) const;
  std::vector<T_Channel*> Ticked() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void Tick(QTreeWidgetItem* node, bool show);
  void BuildBars();
  void SizeMultiBar();

  TLoggerSystem* system_ = nullptr;
  std::unique_ptr<TNewLoggerReadThread> thread_;
  QTreeWidget* tree_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* panel_ = nullptr;
  TDDMultiHBar* multiBar_ = nullptr;
  QTimer* timer_ = nullptr;
  int count_ = 0;
  bool stopped_ = true;
  bool treeClicked_ = false;
};

// The main window's entry points: each shows the view modally and frees it.
void ShowMultiBar(TLoggerSystem* system, TBasicLogger* loggerToShow, QWidget* parent = nullptr);
void ShowMultiBarGroup(TLoggerSystem* system, TBasicLogger* logger, int groupId, QWidget* parent = nullptr);
void ShowMultiBarByType(TLoggerSystem* system, TBasicLogger* logger, int typeMask, int canPort,
                        QWidget* parent = nullptr);
// The channels an entry point ticks (group: bit groupId-1 of its groups;
// type: a shared type bit and, unless canPort is -1, P3 and 15 = canPort).
bool InMultiBarGroup(const T_Channel& channel, int groupId);
bool OfMultiBarType(const T_Channel& channel, int typeMask, int canPort);
