/*
 * Plots up to eight ticked channels as curves in a recording chart, with a field for each showing
 * its value at the chart's cursor. Ticking a tree node puts its channel into slots_, and DrawTrend
 * carries the slots over to the chart's channels, the labels and the scales. A one-shot timer
 * feeds the latest raw digits to the chart, which records them. Slots, labels and fields count
 * from 0 while chart channels count from 1, so slot 0 is chart channel 1. Each accepted click also
 * tells the logger whether to send the channel.
 */
#include "live/forms/GraphicTrend.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

#include "comm/LoggerViews.h"
#include "frame/widgets/PictureEdit.h"
#include "comm/BasicLogger.h"
#include "comm/LoggerReadThread.h"
#include "comm/LoggerSystem.h"
#include "frame/Translator.h"
#include "gauges/AbTrend.h"
#include "gauges/GaugeMath.h"
#include "live/InstrumentParams.h"
#include "live/LiveChannelToggle.h"
#include "platform/Cp1252.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"
#include "settings/ChannelValues.h"
#include "settings/Channels.h"

namespace {
QString TrendQ(const std::string& s) { return QString::fromStdString(platform::Cp1252ToUtf8(s)); }
constexpr int kTrendPointerRole = Qt::UserRole + 2;

// Channel nodes sort by their channels' numbers.
class ChannelNode : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  // Compares the numbers under UserRole + 3: the position in the system for loggers, the channel
  // number for channels. As integers, 2 sorts before 10, and the names play no part. A node
  // without a number counts as 0.
  bool operator<(const QTreeWidgetItem& other) const override {
    return data(0, Qt::UserRole + 3).toInt() < other.data(0, Qt::UserRole + 3).toInt();
  }
};

// The raw digits of a display limit, held within what a double counts in
// whole digits (2^53).
std::int64_t TrendLimitDigits(double v) {
  constexpr double kWhole = 9007199254740992.0;
  // A limit of 1e20 is cut to 9007199254740992 before it is rounded, and one of -1e20 to the
  // negative of that.
  return RoundOrWide(std::clamp(v, -kWhole, kWhole), 0);
}

// Starting colours only: DrawTrend replaces them with a colour derived from the channel's own once
// a slot is filled.
constexpr TColor kCurveColours[8] = {clLime, clYellow, clRed, clFuchsia, 0x004080FF, clAqua, clSilver, clWhite};
}  // namespace

TFGraphicTrend::TFGraphicTrend(QWidget* parent) : QDialog(parent) {
  // Its loggers leaving the program close the window, reading stopped.
  viewKey_ = TLoggerViews::Add([this] {
    // Sampling stops before the thread goes, and the thread is paused before it is freed. Only
    // then does the dialog close.
    timer_->stop();
    if (thread_) {
      bool wasRunning = false;
      PauseLoggerReadThread(thread_.get(), wasRunning);
      thread_.reset();
    }
    reject();
  });
  setObjectName("FGraphicTrend");
  setWindowTitle("Graphical representation of channels");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  tree_ = new QTreeWidget(this);
  tree_->setObjectName("tvwLogger");
  tree_->setHeaderHidden(true);
  tree_->setMaximumWidth(200);
  // With sorting on, the tree orders its nodes through ChannelNode's comparison, not by the order
  // they are added in.
  tree_->setSortingEnabled(true);
  tree_->sortByColumn(0, Qt::AscendingOrder);
  tree_->installEventFilter(this);
  connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { ClickNode(node); });
  // At the left edge whether the chart beside it shows or not.
  layout->addWidget(tree_, 0, Qt::AlignLeft);

  panel1_ = new QWidget(this);
  panel1_->setObjectName("Panel1");
  auto* chartLayout = new QHBoxLayout(panel1_);
  chartLayout->setContentsMargins(0, 0, 0, 0);
  trend_ = new TAbTrend(panel1_);
  trend_->setObjectName("MyTrend");
  chartLayout->addWidget(trend_, 1);
  auto* panel2 = new QWidget(panel1_);
  panel2->setObjectName("Panel2");
  auto* fieldsLayout = new QGridLayout(panel2);
  for (int k = 0; k < 8; ++k) {
    auto* label = new QLabel(panel2);
    label->setObjectName(QString("Label%1").arg(k + 1));
    auto* field = new TPictureEdit(panel2);
    field->setObjectName(QString("Feld%1").arg(k + 1));
    field->SetPicture("#######.####");
    field->setReadOnly(true);
    labels_[static_cast<std::size_t>(k)] = label;
    fields_[static_cast<std::size_t>(k)] = field;
    // Each channel takes two grid rows: k = 3 puts its label in row 6 and its field in row 7. Rows
    // 0 to 15 are filled this way, and row 16 takes up the spare height.
    fieldsLayout->addWidget(label, 2 * k, 0);
    fieldsLayout->addWidget(field, 2 * k + 1, 0);
  }
  fieldsLayout->setRowStretch(16, 1);
  chartLayout->addWidget(panel2);
  layout->addWidget(panel1_, 1);
  // The chart stays hidden until DrawTrend finds a filled slot.
  panel1_->hide();

  trend_->LimitUpper().SetEnabled(false);
  trend_->LimitLower().SetEnabled(false);
  trend_->SetLeftScaleCh(0);
  // The neutral scale of 0 to 100 % is a placeholder on invisible channels; DrawTrend sets the
  // real range, unit and format.
  for (int k = 1; k <= 8; ++k) {
    TChSettings& c = trend_->Channel(k);
    c.SetColor(kCurveColours[k - 1]);
    c.SetValueFormat("##0.0");
    c.SetValueFrom(0);
    c.SetValueTo(100);
    c.SetValueUnit("%");
    c.SetVisible(false);
  }
  trend_->CursorLine = true;
  trend_->CursorLinePenMode = TPenMode::pmNotMask;
  trend_->SetFillChannelNo(0);
  trend_->SetFlow(true);
  trend_->SetGridXPixel(60);
  trend_->SetOptions(TTrendOption::opGrid | TTrendOption::opCursorOnRec | TTrendOption::opSeparator |
                     TTrendOption::opLeftScale);
  trend_->SetStartRecording(false);  // the window samples itself
  trend_->Loaded();
  // The fields change only when the chart reports a new cursor position, not with each sample.
  trend_->OnNewCursorPos = [this](TAbObject*) { ShowCursorValues(); };

  // Off while its handler runs: one shot, restarted at the end.
  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  timer_->setInterval(10);
  connect(timer_, &QTimer::timeout, this, [this] {
    Sample();
    timer_->start();
  });
  timer_->start();
  resize(800, 480);
  if (Translator) Translator->TranslateForm(this);
}

TFGraphicTrend::~TFGraphicTrend() {
  // Withdrawn first, because the callback captures this and uses the timer and the thread released
  // below.
  TLoggerViews::Remove(viewKey_);
  timer_->stop();
  if (thread_) {
    bool wasRunning = false;
    PauseLoggerReadThread(thread_.get(), wasRunning);
    thread_.reset();
  }
}

void TFGraphicTrend::SetLoggerSystem(TLoggerSystem* system) {
  thread_ = std::make_unique<TLoggerReadThread>(system, CommEventSink{});  // its silence report is not used here
  tree_->clear();
  QTreeWidgetItem* shown = nullptr;
  TBasicLogger* main = system->GetLogger(-1);
  for (int l = 0; l < static_cast<int>(system->LoggerImSystem.size()); ++l) {
    TBasicLogger* logger = system->LoggerImSystem[static_cast<std::size_t>(l)].get();
    // Every channel node starts unticked, so the logger's list of channels to send starts empty
    // too.
    logger->ClearTransmitList();
    auto* node = new ChannelNode(tree_, QStringList(TrendQ(logger->LoggerName())));
    node->setData(0, kStateRole, 1);
    node->setData(0, kTrendPointerRole, QVariant::fromValue(static_cast<void*>(logger)));
    node->setData(0, Qt::UserRole + 3, l);
    T_Channels* channels = logger->Setting.ChannelSetting.get();
    for (int i = 0; channels && i < channels->Count(); ++i) {
      T_Channel* ch = channels->GetObject(i);
      if (!ch->SwitchedOn()) continue;
      auto* child = new ChannelNode(node, QStringList(TrendQ(ch->Data.Name.Name.str())));
      child->setData(0, kStateRole, 3);
      child->setData(0, kTrendPointerRole, QVariant::fromValue(static_cast<void*>(ch)));
      child->setData(0, Qt::UserRole + 3, ch->Data.User.ChannelNr);
      child->setCheckState(0, Qt::Unchecked);
    }
    // The first logger is taken as a stand-by and the main one replaces it. With the main logger
    // second of three, shown moves from the first node to the second and stays there. If none
    // matches, the first remains.
    if (logger == main || !shown) shown = node;
  }
  // A system without loggers leaves nothing to select.
  if (shown) {
    tree_->setCurrentItem(shown);
    shown->setExpanded(true);
  }
}

// Finds the node by the channel's address, not its number, since two loggers can use the same
// number. Returns null when the channel has no node, for instance because it is switched off.
QTreeWidgetItem* TFGraphicTrend::NodeOf(const T_Channel* ch) const {
  for (int l = 0; l < tree_->topLevelItemCount(); ++l) {
    QTreeWidgetItem* loggerNode = tree_->topLevelItem(l);
    for (int c = 0; c < loggerNode->childCount(); ++c) {
      if (loggerNode->child(c)->data(0, kTrendPointerRole).value<void*>() == ch) return loggerNode->child(c);
    }
  }
  return nullptr;
}

void TFGraphicTrend::ClickNode(QTreeWidgetItem* node) {
  if (!node) return;
  // Qt stacks override cursors, so each path out of this method has to restore once.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QTreeWidgetItem* loggerNode = node;
  while (loggerNode && loggerNode->data(0, kStateRole).toInt() != 1) loggerNode = loggerNode->parent();
  auto* logger = loggerNode ? static_cast<TBasicLogger*>(loggerNode->data(0, kTrendPointerRole).value<void*>()) : nullptr;
  const int state = node->data(0, kStateRole).toInt();
  // A logger node yields no channel, so a click on it changes neither ticks nor slots.
  auto* ch = state == 1 ? nullptr : static_cast<T_Channel*>(node->data(0, kTrendPointerRole).value<void*>());
  if (ch && state == 3) {
    // Checked before the node, the slots or the logger are touched, so a refused click leaves
    // everything as it was.
    if (slots_.Full()) {
      // Refused for the chart, and so neither asked of the logger.
      QApplication::restoreOverrideCursor();
      platform::Ui().ShowMessage("Maximum number of channels reached!");
      return;
    }
    node->setData(0, kStateRole, 2);
    node->setCheckState(0, Qt::Checked);
    // The slot has to be filled before DrawTrend, which reads only the slots and not the tree.
    slots_.Add(ch);
    DrawTrend();
    if (logger) ToggleLiveChannel(thread_.get(), *logger, static_cast<std::uint16_t>(ch->Data.User.ChannelNr), true);
  } else if (ch && state == 2) {
    node->setData(0, kStateRole, 3);
    node->setCheckState(0, Qt::Unchecked);
    // Taken before the removal, so it is also the number of the last chart channel in use.
    const int count = slots_.Count();
    const int removed = slots_.Remove([ch](T_Channel* const& c) { return c == ch; });
    // With five channels shown and slot 1 removed, chart channels 2, 3 and 4 take the settings of
    // 3, 4 and 5, and channel 5 is hidden. A negative result means the channel held no slot.
    if (removed >= 0) {
      // Every later trend channel takes over the settings of the next one.
      for (int k = removed + 1; k < count; ++k) trend_->Channel(k).AssignFrom(trend_->Channel(k + 1));
      trend_->Channel(count).SetVisible(false);
    }
    DrawTrend();
    if (logger) ToggleLiveChannel(thread_.get(), *logger, static_cast<std::uint16_t>(ch->Data.User.ChannelNr), false);
  }
  QApplication::restoreOverrideCursor();
}

// Brings the whole chart in line with slots_, and is called after each change to them.
void TFGraphicTrend::DrawTrend() {
  if (slots_.Count() == 0) {
    panel1_->hide();
    return;
  }
  // The curves start afresh after each change: a removal shifts later channels to other chart
  // channels, where the old samples would not belong to them.
  trend_->ClearRecords();
  for (QLabel* l : labels_) l->clear();
  panel1_->show();
  for (int k = 1; k <= 8; ++k) {
    TChSettings& c = trend_->Channel(k);
    // A null slot pointer means the position is empty; otherwise it points to the stored channel
    // pointer, hence the double dereference below.
    const T_Channel* const* slot = slots_.At(k - 1);
    if (!slot) {
      c.SetVisible(false);
      continue;
    }
    const T_Channel& ch = **slot;
    const TLoggerChannel& d = ch.Data;
    const TCalibration& cal = d.Calc.Calibration;
    labels_[static_cast<std::size_t>(k - 1)]->setText(TrendQ(d.Name.Name.str()));
    c.SetValueFormat(TrendValueFormat(d.Format.Format.Pre, d.Format.Format.Post));
    c.SetName1(d.Name.Name.str());
    c.SetName2("");
    // The slot still holds the range of the channel it showed before: both
    // ends go in an order the setting accepts (it ignores an end equal to
    // either end as it stands).
    const double low = d.Diverse.GrenzeUnten, high = d.Diverse.GrenzeOben;
    // Differing limits set the scale, and the digit ends are found by running those limits back
    // through the calibration. Equal limits, such as 0 and 0, span no range, so the other branch
    // starts from the digits instead.
    if (low != high) {
      SetSignalRange(c, low, high);
      c.SetDigitalFrom(TrendLimitDigits(UncalibratedValue(cal, low)));
      c.SetDigitalTo(TrendLimitDigits(UncalibratedValue(cal, high)));
    } else {
      // Here the digits run from 0 to n, taken from the resolution, and the calibration turns both
      // ends into the value range.
      const std::int64_t n = TrendDigitSpan(d.Status.Resolution);
      SetSignalRange(c, CalibratedValue(cal, 0.0), CalibratedValue(cal, static_cast<double>(n)));
      c.SetDigitalFrom(0);
      c.SetDigitalTo(n);
    }
    c.SetValueUnit(d.Name.Dimension.str());
    c.SetVisible(true);
    c.SetColor(TrendCurveColor(static_cast<TColor>(d.Diverse.Farbe)));
  }
}

void TFGraphicTrend::Sample() {
  for (int k = 1; k <= 8; ++k) {
    const T_Channel* const* slot = slots_.At(k - 1);
    if (!slot) continue;
    // The chart is given digits, not values; the digital and signal ranges set in DrawTrend relate
    // the two.
    trend_->Channel(k).SetDigit(GetChannelDigitsAfterTable(*slot));
  }
  // Called once after all digits are set, so that one record holds the same moment for every
  // curve. Removal closes gaps, so an empty slot 0 means that nothing is ticked and nothing is
  // recorded.
  if (slots_.At(0)) trend_->GetData();
}

void TFGraphicTrend::ShowCursorValues() {
  // All eight fields are written, including those whose chart channel is hidden.
  for (int k = 0; k < 8; ++k) fields_[static_cast<std::size_t>(k)]->SetAsDouble(trend_->ValueAtCursor.ValueCh[static_cast<std::size_t>(k)]);
}

bool TFGraphicTrend::eventFilter(QObject* watched, QEvent* e) {
  if (watched == tree_ && e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
      // Enter and Space do the same as a click on the current node, and ClickNode ignores a
      // missing one. The key is consumed, so the tree does not handle it a second time.
      ClickNode(tree_->currentItem());
      return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}

void ShowGraphicTrend(TLoggerSystem* system, QWidget* parent) {
  TFGraphicTrend window(parent);
  // The tree must be filled before exec, which returns only when the window closes. The window is
  // a local object, so its destructor then stops the sampling and the read thread.
  window.SetLoggerSystem(system);
  window.exec();
}
