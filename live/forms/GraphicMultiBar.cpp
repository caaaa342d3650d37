/*
 * Lists the switched-on channels of a logger system in a tree and draws the ticked ones as bars of
 * one instrument, refreshed by a timer. SetLoggerSystem fills the tree and creates the read
 * thread; a click runs through ClickNode and Tick to BuildBars, with Stop and Start around the
 * change so that the logger sends what is ticked. The bar menu zeroes, sets or calibrates the
 * channels behind the bars and then rebuilds the instrument from their new settings. The functions
 * that open the window prepare the system and the ticks first, then run it modally.
 */
#include "live/forms/GraphicMultiBar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "comm/LoggerViews.h"
#include "comm/BasicLogger.h"
#include "comm/DataSourceForwarders.h"
#include "comm/LoggerDataSource.h"
#include "comm/LoggerSystem.h"
#include "comm/NewLoggerReadThread.h"
#include "comm/ReadThreadPause.h"
#include "frame/Translator.h"
#include "editors/channel/BeepSampling.h"
#include "editors/channel/CalDlg.h"
#include "editors/channel/ChannelEvents.h"
#include "editors/channel/ValuePrompts.h"
#include "live/LiveCalibration.h"
#include "live/MultiBarRecord.h"
#include "settings/SettingsServices.h"
#include "live/forms/Instruments.h"
#include "platform/Cp1252.h"
#include "settings/Channel.h"
#include "settings/ChannelValues.h"
#include "settings/Channels.h"
#include "settings/LogClient.h"

namespace {
QString Q(const std::string& s) { return QString::fromStdString(platform::Cp1252ToUtf8(s)); }
// Each tree node holds a raw pointer under this role: a TBasicLogger when its kStateRole is 0, a
// T_Channel when that is 1 (ticked) or 2 (not ticked). The state must be checked before the
// pointer is cast.
constexpr int kPointerRole = Qt::UserRole + 2;
// A logger node holds its index in the system here, a channel node its channel number.
constexpr int kSortRole = Qt::UserRole + 3;
constexpr int kTextKeyRole = Qt::UserRole + 4;
// NewInstrument is called with this type and its result is cast to TDDMultiHBar, so the two must
// stay in step.
constexpr int kMultiBarType = 15;
constexpr int kChannelChanged = 7000;

// Sorted by number (the data) or, once switched, by the text after the number.
class SortedNode : public QTreeWidgetItem {
 public:
  SortedNode(QTreeWidget* tree, const std::string& text) : QTreeWidgetItem(tree, QStringList(Q(text))) { Key(text); }
  SortedNode(QTreeWidgetItem* parent, const std::string& text) : QTreeWidgetItem(parent, QStringList(Q(text))) {
    Key(text);
  }
  // The tree calls this for its sorting. The mode is read from a property of the tree, so one
  // switch in ChangeSorting reaches all nodes without storing anything in them.
  bool operator<(const QTreeWidgetItem& other) const override {
    if (treeWidget() && treeWidget()->property("SortByText").toBool())
      return data(0, kTextKeyRole).toByteArray() < other.data(0, kTextKeyRole).toByteArray();
    return data(0, kSortRole).toInt() < other.data(0, kSortRole).toInt();
  }

 private:
  void Key(const std::string& text) { setData(0, kTextKeyRole, QByteArray::fromStdString(MultiBarTextKey(text))); }
};
}  // namespace

// Group 0 is the channels in no group, as calibrating and zeroing take it.
bool InMultiBarGroup(const T_Channel& channel, int groupId) { return channel.GetIsInGroup(groupId); }

// The whole mask: the alarm kind (2048) lies above the low byte.
bool OfMultiBarType(const T_Channel& channel, int typeMask, int canPort) {
  // One common bit is enough: mask 5 takes a channel of type 4, but not one of type 2.
  if ((channel.Data.Status.Typ & typeMask) == 0) return false;
  // A port of -1 takes every channel that passed the type test. Otherwise the low four bits of P3
  // must match: a P3 of 35 is port 3, because 35 & 15 is 3.
  return canPort == -1 || (channel.Data.Params.P3 & 15) == canPort;
}

TFGraphicMultiBar::TFGraphicMultiBar(QWidget* parent) : QDialog(parent) {
  // Its loggers leaving the program close the window, reading stopped.
  viewKey_ = TLoggerViews::Add([this] {
    // Stop needs system_ to reach the logger, so it runs before the pointer is cleared. The thread
    // was created with that logger and is destroyed before the callback returns.
    Stop();
    thread_.reset();
    system_ = nullptr;
    reject();
  });
  setObjectName("FGraphicMultiBar");
  setWindowTitle("Graphical representation of channels");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  tree_ = new QTreeWidget(this);
  tree_->setObjectName("tvwLogger");
  tree_->setHeaderHidden(true);
  tree_->setMaximumWidth(220);
  tree_->setSortingEnabled(true);
  tree_->sortByColumn(0, Qt::AscendingOrder);
  tree_->installEventFilter(this);
  connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { ClickNode(node); });
  tree_->viewport()->installEventFilter(this);
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  treeMenu_ = new QMenu(this);
  treeMenu_->setObjectName("TreePopupMenu");
  treeMenu_->addAction("Change s&orting", this, [this] { ChangeSorting(); });
  treeMenu_->addAction("&Exit", this, [this] { close(); });
  connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    ClearHighlights();
    treeMenu_->popup(tree_->viewport()->mapToGlobal(at));
  });
  layout->addWidget(tree_);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName("RooTPanel");
  panel_ = new QWidget;
  scroll_->setWidget(panel_);
  // SizeMultiBar sets the panel's size itself. Were the panel resizable by the scroll area, it
  // would not be kept at the height the bars need.
  scroll_->setWidgetResizable(false);
  scroll_->viewport()->installEventFilter(this);
  panel_->installEventFilter(this);
  layout->addWidget(scroll_, 1);
  barMenu_ = new QMenu(this);
  barMenu_->setObjectName("PopupMenu");
  barMenu_->addAction("Set &Channel Zero", this, [this] { SetChannelZero(); });
  barMenu_->addAction("Set &All Zero", this, [this] { SetAllZero(); });
  barMenu_->addAction("Set Channel to &Value", this, [this] { SetChannelToValue(); });
  barMenu_->addAction("&Set All to Value", this, [this] { SetAllToValue(); });
  barMenu_->addAction("&Calibrate Channel", this, [this] { CalibrateSelectedChannel(); });
  barMenu_->addAction("Calibrate A&ll", this, [this] { CalibrateAll(); });
  barMenu_->addAction("Calibrate &Group", this, [this] { CalibrateGroup(); });
  barMenu_->addAction("&Exit", this, [this] { close(); });
  // The panel's menu opens only when a bar was hit just before.
  panel_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(panel_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (!menuAttached_) return;
    menuAttached_ = false;
    barMenu_->popup(panel_->mapToGlobal(at));
  });
  startTimer_ = new QTimer(this);
  // The delay lets CalibrateAll run from the event loop instead of inside showEvent, where this
  // timer is started.
  startTimer_->setInterval(100);
  startTimer_->setSingleShot(true);
  connect(startTimer_, &QTimer::timeout, this, [this] { CalibrateAll(); });
  timer_ = new QTimer(this);
  // 40 ms gives up to 25 refreshes a second.
  timer_->setInterval(40);
  connect(timer_, &QTimer::timeout, this, [this] { Refresh(); });
  resize(700, 420);
  if (Translator) Translator->TranslateForm(this);
}

// The view is deregistered first, since its callback uses the members taken down here. The thread
// goes while the window's widgets still exist.
TFGraphicMultiBar::~TFGraphicMultiBar() {
  TLoggerViews::Remove(viewKey_);
  timer_->stop();
  thread_.reset();
}

// Called once the window is built and before channels are ticked, as ActivateChannel looks them up
// in the tree filled here. The nodes point into the system, which keeps ownership of its loggers
// and channels.
void TFGraphicMultiBar::SetLoggerSystem(TLoggerSystem* system, TBasicLogger* loggerToShow) {
  system_ = system;
  // A report may still be queued when the window is destroyed. The QPointer is then null and the
  // call does nothing, where a plain `this` would dangle.
  QPointer<TFGraphicMultiBar> self(this);
  thread_ = std::make_unique<TNewLoggerReadThread>(
      system->GetLogger(-1), [self](std::uint32_t msg, std::int64_t, std::int64_t) {
        if (msg != kMsgLoggerSilent) return;
        // The thread's report reaches the window as a queued call.
        QMetaObject::invokeMethod(
            qApp, [self] { if (self) self->LoggerSilent(); }, Qt::QueuedConnection);
      });
  tree_->clear();
  QTreeWidgetItem* shown = nullptr;
  for (int l = 0; l < static_cast<int>(system->LoggerImSystem.size()); ++l) {
    TBasicLogger* logger = system->LoggerImSystem[static_cast<std::size_t>(l)].get();
    auto* node = new SortedNode(tree_, logger->LoggerName());
    node->setData(0, kStateRole, 0);
    node->setData(0, kPointerRole, QVariant::fromValue(static_cast<void*>(logger)));
    node->setData(0, kSortRole, l);
    T_Channels* channels = logger->Setting.ChannelSetting.get();
    for (int i = 0; channels && i < channels->Count(); ++i) {
      T_Channel* ch = channels->GetObject(i);
      if (!ch->SwitchedOn()) continue;
      char number[16];
      // Channel 7 named Oil is listed as "07 Oil". Sorting by number does not rely on the padding,
      // it compares the integer under kSortRole.
      std::snprintf(number, sizeof number, "%02d ", ch->Data.User.ChannelNr);
      auto* child = new SortedNode(node, number + ch->Data.Name.Name.str());
      child->setData(0, kStateRole, 2);
      child->setData(0, kPointerRole, QVariant::fromValue(static_cast<void*>(ch)));
      child->setData(0, kSortRole, ch->Data.User.ChannelNr);
      child->setCheckState(0, Qt::Unchecked);
    }
    // The first logger is the fallback; loggerToShow replaces it when the loop reaches it. With a
    // null loggerToShow the first one stays.
    if (logger == loggerToShow || !shown) shown = node;
  }
  if (shown) {
    tree_->setCurrentItem(shown);
    shown->setExpanded(true);
  }
  if (loggerToShow) loggerToShow->ActiveReading = true;
}

// Compares addresses, not numbers, as two loggers may use the same channel number. Null for a
// channel without a node, such as one that is switched off.
QTreeWidgetItem* TFGraphicMultiBar::NodeOf(const T_Channel* ch) const {
  for (int l = 0; l < tree_->topLevelItemCount(); ++l) {
    QTreeWidgetItem* loggerNode = tree_->topLevelItem(l);
    for (int c = 0; c < loggerNode->childCount(); ++c) {
      if (loggerNode->child(c)->data(0, kPointerRole).value<void*>() == ch) return loggerNode->child(c);
    }
  }
  return nullptr;
}

// Collected in tree order, so the record built from it follows the sorting in force at that
// moment.
std::vector<T_Channel*> TFGraphicMultiBar::Ticked() const {
  std::vector<T_Channel*> ticked;
  for (int l = 0; l < tree_->topLevelItemCount(); ++l) {
    QTreeWidgetItem* loggerNode = tree_->topLevelItem(l);
    for (int c = 0; c < loggerNode->childCount(); ++c) {
      QTreeWidgetItem* node = loggerNode->child(c);
      if (node->data(0, kStateRole).toInt() == 1)
        ticked.push_back(static_cast<T_Channel*>(node->data(0, kPointerRole).value<void*>()));
    }
  }
  return ticked;
}

// Only an unticked channel is taken, so a repeated call does not raise count_ twice.
void TFGraphicMultiBar::ActivateChannel(T_Channel* channel) {
  QTreeWidgetItem* node = NodeOf(channel);
  if (node && node->data(0, kStateRole).toInt() == 2) Tick(node, true);
}

// The one place that changes state, check box and count_, which have to agree. Reading is halted
// while the bars change and resumes only if the timer was running: before the first show, and
// within ClickNode, which has already stopped it, the restart is left to showEvent or ClickNode.
void TFGraphicMultiBar::Tick(QTreeWidgetItem* node, bool show) {
  const bool wasRunning = timer_->isActive();
  Stop();
  node->setData(0, kStateRole, show ? 1 : 2);
  node->setCheckState(0, show ? Qt::Checked : Qt::Unchecked);
  count_ += show ? 1 : -1;
  BuildBars();
  if (wasRunning) Start();
}

// Does not ask whether reading was stopped, so LoggerSilent can use it to send the whole start
// sequence again. With an empty transmit list the data source is left alone, and only the thread
// and the refresh timer run.
void TFGraphicMultiBar::Start() {
  TBasicLogger* main = system_ ? system_->GetLogger(-1) : nullptr;
  if (main && !main->TransmitListIsEmpty()) {
    TLoggerDataSource* ds = main->LoggerDataSource();
    main->ActiveReading = false;
    if (ds) {
      // The order matters: sending is stopped, a quarter of a second passes, and only then is the
      // communication cleared, so that what still arrives in between does not mix with the data of
      // the new list. The new transmit list is set before sending begins again.
      ds->StopAutoReadChannels(main->Setting);
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      DataSourceClearComm(ds);
      ds->SetTransmitList(main->Setting, main->TransmitList);
    }
    main->ActiveReading = true;
    if (ds) ds->StartAutoReadChannels(main->Setting);
  }
  stopped_ = false;
  if (thread_) ResumeNewLoggerReadThread(thread_.get(), true);
  timer_->start();
}

// A second call returns at once, so callers need not know the state. The timer stops first, then
// the thread is paused, and only after that is the logger told to stop sending.
void TFGraphicMultiBar::Stop() {
  if (stopped_) return;
  timer_->stop();
  bool wasRunning = false;
  if (thread_) PauseNewLoggerReadThread(thread_.get(), wasRunning);
  TBasicLogger* main = system_ ? system_->GetLogger(-1) : nullptr;
  if (main) {
    if (main->LoggerDataSource()) main->LoggerDataSource()->StopAutoReadChannels(main->Setting);
    main->ActiveReading = false;
  }
  stopped_ = true;
}

// treeClicked_ turns away a click that arrives while an earlier one is still being handled. A
// click on a logger node changes no tick; reading is merely stopped and started again.
void TFGraphicMultiBar::ClickNode(QTreeWidgetItem* node) {
  if (treeClicked_ || !node) return;
  treeClicked_ = true;
  Stop();
  QTreeWidgetItem* loggerNode = node;
  while (loggerNode && loggerNode->data(0, kStateRole).toInt() != 0) loggerNode = loggerNode->parent();
  auto* logger = loggerNode ? static_cast<TBasicLogger*>(loggerNode->data(0, kPointerRole).value<void*>()) : nullptr;
  if (logger) {
    if (logger->LoggerDataSource()) logger->LoggerDataSource()->StopAutoReadChannels(logger->Setting);
    const int state = node->data(0, kStateRole).toInt();
    // On a logger node this role holds the logger, so `ch` is valid only in the two branches for
    // states 1 and 2.
    auto* ch = static_cast<T_Channel*>(node->data(0, kPointerRole).value<void*>());
    if (state == 2) {
      Tick(node, true);
      logger->AddChannelNrToTransmitList(static_cast<std::uint16_t>(ch->Data.User.ChannelNr));
    } else if (state == 1) {
      Tick(node, false);
      logger->RemoveChannelNrFromTransmitList(static_cast<std::uint16_t>(ch->Data.User.ChannelNr));
    }
  }
  // The changed transmit list takes effect here, as Start passes it to the data source.
  Start();
  treeClicked_ = false;
}

void TFGraphicMultiBar::BuildBars() {
  if (count_ < 1) return;  // unticking the last channel leaves the last bars
  const TInstrumentenParameter record = MultiBarRecord(Ticked());
  if (multiBar_) {
    // An existing instrument is given the new parameters and stays the same object, so pointers to
    // it remain good. RecreateBars is the way to get a fresh one.
    ApplyMultiBarParams(*multiBar_, record);
  } else {
    multiBar_ = static_cast<TDDMultiHBar*>(NewInstrument(panel_, record, kMultiBarType));
    if (!multiBar_) return;
    multiBar_->setObjectName("MultiBar");
    multiBar_->MinBarHeight = 32;
    multiBar_->AutoReSize = false;
    multiBar_->OnSelectChannel = [this](TMultiHBar*, int index) { SelectChannel(index); };
    multiBar_->setVisible(true);
    multiBar_->setEnabled(true);
  }
  SizeMultiBar();
}

void TFGraphicMultiBar::SizeMultiBar() {
  if (!multiBar_) return;
  const QSize client = scroll_->viewport()->size();
  // The panel fills the viewport but never gets lower than the bars need. With a MinHeight of 640,
  // a viewport of 400 gives a panel of 640 that scrolls, and one of 800 gives 800.
  const int height = client.height() < multiBar_->MinHeight ? multiBar_->MinHeight : client.height();
  panel_->resize(client.width(), height);
  multiBar_->setGeometry(0, 0, client.width(), height);
}

// A position without a channel is skipped but keeps its index, so the other values still reach
// their own bars. The begin and end calls bracket the values of one pass.
void TFGraphicMultiBar::Refresh() {
  if (!multiBar_) return;
  multiBar_->BeginValueUpdate();
  for (std::size_t i = 0; i < multiBar_->Channels.size(); ++i) {
    if (multiBar_->Channels[i]) multiBar_->SetValues(static_cast<int>(i), static_cast<float>(GetChannelValue(multiBar_->Channels[i])));
  }
  multiBar_->EndValueUpdate();
}

void TFGraphicMultiBar::LoggerSilent() {
  // The report was queued and may arrive after a Stop; without this test it would set a
  // deliberately stopped logger going again.
  if (stopped_) return;
  timer_->stop();
  QApplication::processEvents();
  Start();
  ProtWrite("Logger stoped sending channeldata! Tried to restart it.");
}

// Each show starts reading. The automatic calibration is only scheduled here and follows from the
// event loop.
void TFGraphicMultiBar::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (autoStart_) startTimer_->start();
  Start();
}

// Reading ends before the dialog closes, so the logger does not go on sending for a window that is
// gone.
void TFGraphicMultiBar::closeEvent(QCloseEvent* e) {
  Stop();
  QDialog::closeEvent(e);
}

bool TFGraphicMultiBar::eventFilter(QObject* watched, QEvent* e) {
  if (watched == scroll_->viewport() && e->type() == QEvent::Resize) SizeMultiBar();
  if ((watched == tree_->viewport() || watched == panel_) && e->type() == QEvent::MouseButtonPress) ClearHighlights();
  if (watched == tree_ && e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
      // The keys take the same path as a mouse click and are consumed. Left to the tree, Space
      // could also toggle the check box by itself, and it would no longer agree with the node's
      // state and count_.
      ClickNode(tree_->currentItem());
      return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}

namespace {

// The logger becomes the only active one of its system, its transmit list
// holds exactly the chosen channels, which are ticked.
void ShowChosen(TLoggerSystem* system, TBasicLogger* logger, QWidget* parent, const std::function<bool(const T_Channel&)>& chosen) {
  // The logger is made active and its old list emptied before the window is set up, so that only
  // channels chosen below can be in the list.
  system->SetActiveLogger(logger, true);
  logger->ClearTransmitList();
  TFGraphicMultiBar window(parent);
  window.SetLoggerSystem(system, logger);
  T_Channels* channels = logger->Setting.ChannelSetting.get();
  for (int i = 0; channels && i < channels->Count(); ++i) {
    T_Channel* ch = channels->GetObject(i);
    if (!ch->SwitchedOn() || !chosen(*ch)) continue;
    window.ActivateChannel(ch);
    logger->AddChannelNrToTransmitList(static_cast<std::uint16_t>(ch->Data.User.ChannelNr));
  }
  // Nothing has been started up to here, because the window was not visible while its channels
  // were ticked. The first Start comes with showEvent and finds the complete transmit list.
  window.exec();
}

}  // namespace

// Leaves the active logger and the transmit list as they are, and opens with no channel ticked.
void ShowMultiBar(TLoggerSystem* system, TBasicLogger* loggerToShow, QWidget* parent) {
  TFGraphicMultiBar window(parent);
  window.SetLoggerSystem(system, loggerToShow);
  window.exec();
}

void ShowMultiBarGroup(TLoggerSystem* system, TBasicLogger* logger, int groupId, QWidget* parent) {
  ShowChosen(system, logger, parent, [groupId](const T_Channel& ch) { return InMultiBarGroup(ch, groupId); });
}

void ShowMultiBarByType(TLoggerSystem* system, TBasicLogger* logger, int typeMask, int canPort, QWidget* parent) {
  ShowChosen(system, logger, parent,
             [typeMask, canPort](const T_Channel& ch) { return OfMultiBarType(ch, typeMask, canPort); });
}

void TFGraphicMultiBar::keyPressEvent(QKeyEvent* e) {
  // Other modifier bits, such as the keypad flag, are masked out so that they do not spoil the
  // exact comparisons below.
  const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (mods == Qt::AltModifier && e->key() == Qt::Key_X) {
    close();
    return;
  }
  if (mods == Qt::NoModifier && e->key() == Qt::Key_F11) {
    // The exclusive or flips only the maximized bit and keeps the other window states.
    setWindowState(windowState() ^ Qt::WindowMaximized);
    return;
  }
  QDialog::keyPressEvent(e);
}

// Called by the instrument when a bar is hit. It arms the context menu and records the bar the
// menu's single-channel actions apply to; an index without a bar changes neither.
void TFGraphicMultiBar::SelectChannel(int index) {
  if (!multiBar_ || index < 0 || index >= static_cast<int>(multiBar_->Bars().size())) return;
  menuAttached_ = true;
  selected_ = index;
  multiBar_->Bars()[static_cast<std::size_t>(index)]->SetHighlighted(true);
  multiBar_->update();
}

void TFGraphicMultiBar::ClearHighlights() { HighlightAll(false); }

void TFGraphicMultiBar::HighlightAll(bool on) {
  if (!multiBar_) return;
  for (auto& bar : multiBar_->Bars()) bar->SetHighlighted(on);
  multiBar_->update();
}

// Null both for an index out of range and for a position that has no channel, so callers need just
// one test.
T_Channel* TFGraphicMultiBar::BarChannel(int index) const {
  if (!multiBar_ || index < 0 || index >= static_cast<int>(multiBar_->Channels.size())) return nullptr;
  return multiBar_->Channels[static_cast<std::size_t>(index)];
}

// Returns a list of its own, which stays usable when RecreateBars deletes the instrument. Empty
// positions are left out, so an index into it need not be a bar index.
std::vector<T_Channel*> TFGraphicMultiBar::BarChannels() const {
  std::vector<T_Channel*> out;
  if (multiBar_)
    for (T_Channel* c : multiBar_->Channels)
      if (c) out.push_back(c);
  return out;
}

// Clearing the pointer makes BuildBars create a new instrument instead of updating the old one.
// References to the old bars are dead afterwards. With no channel ticked, BuildBars returns early
// and no instrument is left.
void TFGraphicMultiBar::RecreateBars() {
  if (multiBar_) {
    multiBar_->hide();
    multiBar_->SetEnabled(false);
    delete multiBar_;
    multiBar_ = nullptr;
  }
  BuildBars();
}

// The event is posted only after the value was accepted, so listeners are not told of a change
// that did not happen.
bool TFGraphicMultiBar::ChangeChannel(T_Channel& channel, double value) {
  if (!SetLiveChannelValue(channel, value)) return false;
  PostChannelEvent(kChannelChanged, &channel);
  return true;
}

void TFGraphicMultiBar::SetChannelZero() {
  // The last bars stay visible after the last channel is unticked. count_ is 0 then, and this test
  // keeps the action from touching a channel that is no longer ticked.
  if (selected_ < count_)
    if (T_Channel* ch = BarChannel(selected_); ch && ChangeChannel(*ch, 0.0)) RecreateBars();
  ClearHighlights();
}

// The bars are rebuilt once, after all channels were tried; a channel that refuses does not hold
// up the others.
void TFGraphicMultiBar::SetAllZero() {
  for (T_Channel* ch : BarChannels()) ChangeChannel(*ch, 0.0);
  RecreateBars();
}

void TFGraphicMultiBar::SetChannelToValue() {
  if (selected_ < count_) {
    if (T_Channel* ch = BarChannel(selected_)) {
      double value = 0;
      // The conditions run in order: an unanswered question changes nothing, and a refused value
      // leaves the bars as they are.
      if (AskRealValue(SettingsServices().TranslatorText(1000304), SettingsServices().TranslatorText(1000305), value,
                       false) &&
          ChangeChannel(*ch, value))
        RecreateBars();
    }
  }
  ClearHighlights();
}

void TFGraphicMultiBar::SetAllToValue() {
  // The highlight shows that the answer will apply to every bar. RecreateBars below also runs
  // after a cancelled question and replaces the highlighted instrument.
  HighlightAll(true);
  double value = 0;
  if (AskRealValue(SettingsServices().TranslatorText(1000304), SettingsServices().TranslatorText(1000305), value,
                   false))
    for (T_Channel* ch : BarChannels()) ChangeChannel(*ch, value);
  RecreateBars();
}

// Samples the minimum, then the maximum, and offers both as digits to the calibration. False means
// that a step was not completed. True with `changed` false means the calibration went through but
// left the channel's data equal to the copy taken before it.
bool TFGraphicMultiBar::CalibrateOne(T_Channel& channel, bool& changed) {
  changed = false;
  double low = 0, high = 0;
  if (!SampleMinMaxTimed(channel, bmtMinimum, low, false)) return false;
  if (!SampleMinMaxTimed(channel, bmtMaximum, high, false)) return false;
  const bool fix = channel.HasToBeCalibratedOverFixpoint();
  const TLoggerChannel before = channel.Data;
  if (!CalibrateChannel(channel, CalibrationDigits(channel, low), CalibrationDigits(channel, high), fix, true))
    return false;
  changed = !(channel.Data == before);
  return true;
}

void TFGraphicMultiBar::CalibrateSelectedChannel() {
  if (selected_ >= count_) return;
  T_Channel* ch = BarChannel(selected_);
  bool changed = false;
  if (!ch || !CalibrateOne(*ch, changed)) return;
  RecreateBars();
  // A dialog left as offered changed nothing to report.
  if (changed) PostChannelEvent(kChannelChanged, ch);
}

// Goes through the bars one at a time and highlights the one in work. The first channel that is
// not completed ends the run; those before it keep their calibration.
void TFGraphicMultiBar::CalibrateAll() {
  ClearHighlights();
  // The smaller count keeps the index valid in both lists: 4 bars and 5 channels give 4 rounds.
  const int bars = multiBar_ ? static_cast<int>(std::min(multiBar_->Bars().size(), multiBar_->Channels.size())) : 0;
  for (int i = 0; i < bars; ++i) {
    T_Channel* ch = BarChannel(i);
    if (!ch) continue;
    auto& bar = *multiBar_->Bars()[static_cast<std::size_t>(i)];
    bar.SetHighlighted(true);
    multiBar_->update();
    bool changed = false;
    const bool ok = CalibrateOne(*ch, changed);
    if (changed) PostChannelEvent(kChannelChanged, ch);
    bar.SetHighlighted(false);
    if (!ok) break;
  }
  // Only after the loop, because `bar` refers into the instrument that is deleted here.
  RecreateBars();
  // A window opened for automatic calibration closes even when the run was broken off.
  if (autoStart_) close();
}

// Unlike CalibrateAll, this samples the minimum of all channels together and then the maximum of
// all, so the user sets each end only once. lows[i] and highs[i] belong to channels[i]. No
// calibration begins until both samplings have succeeded, and the first one not completed ends the
// loop.
void TFGraphicMultiBar::CalibrateGroup() {
  HighlightAll(true);
  const std::vector<T_Channel*> channels = BarChannels();
  std::vector<double> lows(channels.size(), 0.0), highs(channels.size(), 0.0);
  if (!channels.empty() && SampleMinMaxTimedArray(channels, bmtMinimum, lows) &&
      SampleMinMaxTimedArray(channels, bmtMaximum, highs)) {
    for (std::size_t i = 0; i < channels.size(); ++i) {
      T_Channel& ch = *channels[i];
      if (!CalibrateChannel(ch, CalibrationDigits(ch, lows[i]), CalibrationDigits(ch, highs[i]),
                            ch.HasToBeCalibratedOverFixpoint(), true))
        break;
    }
  }
  RecreateBars();
}

void TFGraphicMultiBar::ChangeSorting() {
  sortByText_ = !sortByText_;
  // The property must be set before the sort, since SortedNode reads it in each comparison.
  tree_->setProperty("SortByText", sortByText_);
  tree_->sortItems(0, Qt::AscendingOrder);
}

// Shows one channel alone, as the transmit list is emptied first. A null channel opens the window
// with nothing ticked and an empty list.
void ShowMultiBarChannel(TLoggerSystem* system, TBasicLogger* logger, T_Channel* channel, bool autoStart,
                         QWidget* parent) {
  system->SetActiveLogger(logger, true);
  logger->ClearTransmitList();
  if (channel) logger->AddChannelNrToTransmitList(static_cast<std::uint16_t>(channel->Data.User.ChannelNr));
  if (TLoggerDataSource* ds = logger->LoggerDataSource()) ds->SetTransmitList(logger->Setting, logger->TransmitList);
  TFGraphicMultiBar window(parent);
  window.SetLoggerSystem(system, logger);
  if (channel) window.ActivateChannel(channel);
  // Must be set before exec, because showEvent reads it to decide whether calibration is
  // scheduled.
  window.SetAutoStart(autoStart);
  window.exec();
}
