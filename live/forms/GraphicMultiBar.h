#pragma once
// The live multi-bar view: the ticked channels of a logger system as
// horizontal bars, refreshed every 40 ms from the system's main logger.
// Thin over MultiBarRecord and the instrument factory.
#include <QDialog>

#include <memory>
#include <vector>

class QMenu;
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

  // Calibrate all channels 100 ms after showing, then close.
  void SetAutoStart(bool on) { autoStart_ = on; }
  bool AutoStart() const { return autoStart_; }
  QTimer* StartTimer() const { return startTimer_; }

  // The bar menu, attached to the panel only after a right-button release
  // on a bar (and detached when it opens); the tree's menu.
  QMenu* BarMenu() const { return barMenu_; }
  QMenu* TreeMenu() const { return treeMenu_; }
  bool BarMenuAttached() const { return menuAttached_; }
  int SelectedChannelIndex() const { return selected_; }
  // A bar was hit by a right-button release.
  void SelectChannel(int index);
  void ClearHighlights();

  // The bar menu's commands. A successful change of a channel reports
  // 1046/7000 with the channel's id to the main window (not the group
  // calibration).
  void SetChannelZero();
  void SetAllZero();
  void SetChannelToValue();
  void SetAllToValue();
  void CalibrateSelectedChannel();
  void CalibrateAll();
  void CalibrateGroup();
  // "Change sorting": by channel number or by the text after it.
  void ChangeSorting();
  bool SortedByText() const { return sortByText_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void Tick(QTreeWidgetItem* node, bool show);
  void BuildBars();
  void SizeMultiBar();
  // The bars created anew (after a channel's calibration changed).
  void RecreateBars();
  T_Channel* BarChannel(int index) const;
  std::vector<T_Channel*> BarChannels() const;
  void HighlightAll(bool on);
  // Both samplings and the calibration dialog of one channel; false when one was cancelled.
  // OK in the dialog; `changed` tells whether the channel's setting moved.
  bool CalibrateOne(T_Channel& channel, bool& changed);
  bool ChangeChannel(T_Channel& channel, double value);

  TLoggerSystem* system_ = nullptr;
  std::unique_ptr<TNewLoggerReadThread> thread_;
  int viewKey_ = 0;
  QTreeWidget* tree_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* panel_ = nullptr;
  TDDMultiHBar* multiBar_ = nullptr;
  QTimer* timer_ = nullptr;
  QTimer* startTimer_ = nullptr;
  QMenu* barMenu_ = nullptr;
  QMenu* treeMenu_ = nullptr;
  int count_ = 0;
  int selected_ = -1;
  bool stopped_ = true;
  bool treeClicked_ = false;
  bool autoStart_ = false;
  bool menuAttached_ = false;
  bool sortByText_ = false;
};

// The main window's entry points: each shows the view modally and frees it.
void ShowMultiBar(TLoggerSystem* system, TBasicLogger* loggerToShow, QWidget* parent = nullptr);
void ShowMultiBarGroup(TLoggerSystem* system, TBasicLogger* logger, int groupId, QWidget* parent = nullptr);
void ShowMultiBarByType(TLoggerSystem* system, TBasicLogger* logger, int typeMask, int canPort,
                        QWidget* parent = nullptr);
// The logger alone active, the channel alone in its list (sent at once) and
// ticked; with autoStart it is calibrated right after showing and the
// window closes.
void ShowMultiBarChannel(TLoggerSystem* system, TBasicLogger* logger, T_Channel* channel, bool autoStart,
                         QWidget* parent = nullptr);
// The channels an entry point ticks (group: bit groupId-1 of its groups,
// group 0 the channels in no group; type: a shared bit of the whole mask
// and, unless canPort is -1, P3 and 15 = canPort).
bool InMultiBarGroup(const T_Channel& channel, int groupId);
bool OfMultiBarType(const T_Channel& channel, int typeMask, int canPort);
