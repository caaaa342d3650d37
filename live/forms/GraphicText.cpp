/*
 * Lets the user tick channels in a tree and shows their current values as digital displays beside
 * it. The state stored on each tree node is the source of truth: a click flips it, Rebuild makes
 * the displays anew from the states, and Arrange fits them into the panel. A one-shot timer then
 * keeps writing channel values into the displays. The same click asks the logger, through the read
 * thread, to start or stop sending the channel.
 */
#include "live/forms/GraphicText.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <string>

#include "comm/LoggerViews.h"
#include "comm/BasicLogger.h"
#include "comm/LoggerReadThread.h"
#include "comm/LoggerSystem.h"
#include "frame/Translator.h"
#include "live/LiveChannelToggle.h"
#include "live/MultiBarRecord.h"
#include "live/forms/Instruments.h"
#include "platform/Cp1252.h"
#include "settings/Channel.h"
#include "settings/ChannelValues.h"
#include "settings/Channels.h"

namespace {
// Qt reads a std::string as UTF-8, so Cp1252 text is converted first; otherwise a name with an
// umlaut would come out garbled.
QString TextQ(const std::string& s) { return QString::fromStdString(platform::Cp1252ToUtf8(s)); }
// Holds an untyped pointer: a TBasicLogger on nodes of state 0, a T_Channel on the others. The
// state must be checked before casting.
constexpr int kTextPointerRole = Qt::UserRole + 2;
}  // namespace

TfrmGraphicText::TfrmGraphicText(QWidget* parent) : QDialog(parent) {
  // Its loggers leaving the program close the window, reading stopped.
  viewKey_ = TLoggerViews::Add([this] {
    // The timer goes first, so that no refresh reads a channel while its logger is being taken
    // away.
    timer_->stop();
    thread_.reset();
    reject();
  });
  setObjectName("frmGraphicText");
  setWindowTitle("Graphic Text");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  tree_ = new QTreeWidget(this);
  tree_->setObjectName("tvwLogger");
  tree_->setHeaderHidden(true);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_->setMaximumWidth(220);
  tree_->installEventFilter(this);
  layout->addWidget(tree_);
  panel_ = new QWidget(this);
  panel_->setObjectName("RooTPanel");
  panel_->installEventFilter(this);
  layout->addWidget(panel_, 1);

  auto* menu = new QMenu(this);
  menu->setObjectName("PopupMenu1");
  auto* group = new QActionGroup(this);
  digits_ = menu->addAction("&Digits");
  physical_ = menu->addAction("&Physical");
  // The action group is exclusive, so exactly one of the two modes carries the mark.
  for (QAction* a : {digits_, physical_}) {
    a->setCheckable(true);
    group->addAction(a);
  }
  physical_->setChecked(true);
  menu->addAction("E&xit", this, &QDialog::reject);
  // triggered comes from the user's choice and not from setChecked, so SetShowDigits can set the
  // marks without calling itself.
  connect(digits_, &QAction::triggered, this, [this] { SetShowDigits(true); });
  connect(physical_, &QAction::triggered, this, [this] { SetShowDigits(false); });
  for (QWidget* w : {static_cast<QWidget*>(tree_), panel_}) {
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w, &QWidget::customContextMenuRequested, this, [w, menu](const QPoint& p) { menu->popup(w->mapToGlobal(p)); });
  }
  connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { ClickNode(node); });

  // Off while its handler runs: one shot, restarted at the end.
  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  // This is the pause after a finished refresh, not a fixed period: a refresh taking 5 ms gives a
  // cycle of about 15 ms.
  timer_->setInterval(10);
  connect(timer_, &QTimer::timeout, this, [this] {
    Refresh();
    timer_->start();
  });
  timer_->start();
  resize(640, 400);
  if (Translator) Translator->TranslateForm(this);
}

TfrmGraphicText::~TfrmGraphicText() {
  // The registered callback captures this, so it is withdrawn before anything it uses is torn
  // down.
  TLoggerViews::Remove(viewKey_);
  timer_->stop();
  thread_.reset();
}

void TfrmGraphicText::SetLoggerSystem(TLoggerSystem* system) {
  system_ = system;
  thread_ = std::make_unique<TLoggerReadThread>(system, CommEventSink{});  // its silence report is not used here
  tree_->clear();
  for (const auto& logger : system->LoggerImSystem) {
    // The tree starts with nothing ticked, and the emptied transmit list matches that.
    logger->ClearTransmitList();
    auto* node = new QTreeWidgetItem(tree_, QStringList(TextQ(logger->LoggerName())));
    node->setData(0, kStateRole, 0);
    node->setData(0, kTextPointerRole, QVariant::fromValue(static_cast<void*>(logger.get())));
    T_Channels* channels = logger->Setting.ChannelSetting.get();
    for (int i = 0; channels && i < channels->Count(); ++i) {
      T_Channel* ch = channels->GetObject(i);
      // A channel that is switched off gets no node and so cannot be ticked.
      if (!ch->SwitchedOn()) continue;
      char number[16];
      // Channel 7 becomes "07 " and channel 12 "12 ", followed by the name.
      std::snprintf(number, sizeof number, "%02d ", ch->Data.User.ChannelNr);
      auto* child = new QTreeWidgetItem(node, QStringList(TextQ(number + ch->Data.Name.Name.str())));
      child->setData(0, kStateRole, 2);
      child->setData(0, kTextPointerRole, QVariant::fromValue(static_cast<void*>(ch)));
      child->setCheckState(0, Qt::Unchecked);
    }
    node->setExpanded(true);
  }
}

// Returns null for a logger node as well as for no node, because a logger's pointer must not be
// cast to a channel.
T_Channel* TfrmGraphicText::ChannelOf(QTreeWidgetItem* node) const {
  if (!node || node->data(0, kStateRole).toInt() == 0) return nullptr;
  return static_cast<T_Channel*>(node->data(0, kTextPointerRole).value<void*>());
}

void TfrmGraphicText::ClickNode(QTreeWidgetItem* node) {
  // A click that arrives while another is still being handled is dropped.
  if (treeClicked_ || !node) return;
  treeClicked_ = true;
  QTreeWidgetItem* loggerNode = node;
  while (loggerNode && loggerNode->data(0, kStateRole).toInt() != 0) loggerNode = loggerNode->parent();
  auto* logger = loggerNode ? static_cast<TBasicLogger*>(loggerNode->data(0, kTextPointerRole).value<void*>()) : nullptr;
  T_Channel* ch = ChannelOf(node);
  if (!logger || !ch) {
    // A logger node: the thread pauses and resumes, nothing else changes.
    bool wasRunning = false;
    if (thread_) PauseLoggerReadThread(thread_.get(), wasRunning);
    if (thread_) ResumeLoggerReadThread(thread_.get(), wasRunning);
    treeClicked_ = false;
    return;
  }
  // State 2 gives show = true and becomes 1, and the reverse. The check mark is set from the
  // state, so it stays right even if Qt has already flipped the box.
  const bool show = node->data(0, kStateRole).toInt() == 2;
  timer_->stop();
  node->setData(0, kStateRole, show ? 1 : 2);
  node->setCheckState(0, show ? Qt::Checked : Qt::Unchecked);
  if (show) {
    // The grid must know the new count before Rebuild, which ends by asking it for the cells.
    grid_.ShowOne();
  } else {
    grid_.HideOne();
  }
  Rebuild();
  timer_->start();
  ToggleLiveChannel(thread_.get(), *logger, static_cast<std::uint16_t>(ch->Data.User.ChannelNr), show);
  treeClicked_ = false;
}

void TfrmGraphicText::SetShowDigits(bool digits) {
  digits_->setChecked(digits);
  physical_->setChecked(!digits);
  // The marks are set in any case, but the displays are remade only on a real change, since their
  // kind and format are fixed when they are created.
  if (showDigits_ == digits) return;
  showDigits_ = digits;
  Rebuild();
}

// Displays follow the order of the tree, not the order of ticking. displays_ and displayNodes_ run
// in parallel: entry i of one belongs to entry i of the other.
void TfrmGraphicText::Rebuild() {
  for (TDigital* d : displays_) delete d;
  displays_.clear();
  displayNodes_.clear();
  int index = 0;
  for (int l = 0; l < tree_->topLevelItemCount(); ++l) {
    QTreeWidgetItem* loggerNode = tree_->topLevelItem(l);
    for (int c = 0; c < loggerNode->childCount(); ++c) {
      QTreeWidgetItem* node = loggerNode->child(c);
      if (node->data(0, kStateRole).toInt() != 1) continue;
      T_Channel* ch = ChannelOf(node);
      const TFrmtRec format = ch->Data.Format.Format;
      TInstrumentenParameter record;
      record.DrawNames = true;  // Name1 is the channel's name
      TInstrumentenParameterOneChannel entry = LiveDisplayEntry(*ch);
      entry.FormatStr = TextViewFormat(showDigits_, format.Pre, format.Post);
      record.ParamArray.push_back(entry);
      auto* display = static_cast<TDDDigital*>(NewInstrument(panel_, record, showDigits_ ? 11 : 10));
      // Skipping here leaves out both lists, so they stay in step.
      if (!display) continue;
      display->setObjectName(QString("DDDigital%1").arg(index++));
      display->SetOptions(display->Options() & ~TValueIndOption::opUseSectorCol);
      display->SetZiffern(TextViewDigits(showDigits_, format.Pre, format.Post));
      display->SetDigitColor(static_cast<TColor>(ch->Data.Diverse.Farbe));
      displays_.push_back(display);
      displayNodes_.push_back(node);
    }
  }
  Arrange();
}

void TfrmGraphicText::Arrange() {
  // The loop needs at least one cell for each display.
  const auto cells = grid_.Arrange(static_cast<int>(displays_.size()), panel_->width(), panel_->height());
  for (std::size_t i = 0; i < displays_.size(); ++i) {
    // A display keeps to its cell: in a small cell the minimum size its
    // texts need would push it over its neighbour.
    displays_[i]->setMaximumSize(cells[i].Width, cells[i].Height);
    displays_[i]->setGeometry(cells[i].Left, cells[i].Top, cells[i].Width, cells[i].Height);
    // Qt keeps a child created after its parent was shown hidden until it is made visible.
    displays_[i]->setVisible(true);
  }
}

void TfrmGraphicText::Refresh() {
  // Counts down on an unsigned index: three displays are visited as 2, 1, 0, and an empty list
  // ends the loop at once.
  for (std::size_t i = displays_.size(); i-- > 0;) {
    T_Channel* ch = ChannelOf(displayNodes_[i]);
    if (!ch) break;
    displays_[i]->SetValue(static_cast<float>(GetChannelValue(ch)));
  }
}

bool TfrmGraphicText::eventFilter(QObject* watched, QEvent* e) {
  // The resize is only observed here and still goes on to the base class.
  if (watched == panel_ && e->type() == QEvent::Resize) Arrange();
  if (watched == tree_ && e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
      ClickNode(tree_->currentItem());
      // Consuming the key keeps the tree from acting on it as well.
      return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}

void ShowGraphicText(TLoggerSystem* system, bool showDigits, QWidget* parent) {
  TfrmGraphicText window(parent);
  // The mode is set while the tree is still empty, so a rebuild at this point creates nothing.
  // exec then blocks until the window closes, and the destructor ends the reading.
  window.SetShowDigits(showDigits);
  window.SetLoggerSystem(system);
  window.exec();
}
