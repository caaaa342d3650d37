/*
 * Shows channels as rows of a Qt table whose data cells are painted from state kept beside it. Add
 * appends one entry to each per-row vector, so a single index addresses a row in all of them and
 * in the table. SetValueStrings turns a text into colour state, bar level and alarm progress, and
 * the delegate later calls PaintDataCell, which reads the result. Remove shifts rows through two
 * virtual hooks, which the trend grid extends for its own RowInfo vector. Public methods that take
 * a Row count the header as row 0, while an Index starts at the first data row.
 */
#include "gauges/ValueGrid.h"

#include <cmath>

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "frame/widgets/FontSetting.h"
#include "frame/ParamHandler.h"
#include "gauges/GaugeClock.h"
#include "platform/Cp1252.h"
#include "settings/LogClient.h"
#include "settings/TextHelpers.h"

namespace {
// Names, units and values are held as code page 1252 text, while Qt expects Unicode; CellText
// converts the other way.
QString ToQ(const std::string& s) { return QString::fromStdString(platform::Cp1252ToUtf8(s)); }

// Data cells are drawn only by the value table; the header by the view.
class TValueGridDelegate : public QStyledItemDelegate {
 public:
  TValueGridDelegate(const TValueGrid* grid, QObject* parent) : QStyledItemDelegate(parent), grid_(grid) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    p->save();
    // The model does not count the header, so its row 0 is grid row 1. The virtual call lets the
    // trend grid paint its extra column through the same delegate.
    grid_->PaintDataCell(*p, option.rect, index.row() + 1, index.column());
    p->restore();
  }

 private:
  const TValueGrid* grid_;
};
}  // namespace

TValueGrid::TValueGrid(QWidget* parent) : TAbAnalogGControl(parent) {
  grid_ = new QTableWidget(0, 3, this);
  // The table stays hidden until the first Add shows it.
  grid_->hide();
  grid_->setProperty("Tag", QVariant::fromValue(static_cast<void*>(this)));
  grid_->verticalHeader()->hide();
  grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_->setFocusPolicy(Qt::NoFocus);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::NoSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setShowGrid(true);
  grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  grid_->setItemDelegate(new TValueGridDelegate(this, grid_));
  QFont font = grid_->font();
  ReadFontSetting("ChannelGrid", font);
  grid_->setFont(font);
  const int cellHeight = GetGridCellHeight();
  grid_->verticalHeader()->setDefaultSectionSize(cellHeight > 0 ? cellHeight : 18);
  grid_->setHorizontalHeaderLabels({"Name", "Value", "Dim"});
  // Qt delivers the mouse events of a scroll area to its viewport, so the filter has to sit there
  // rather than on the table itself.
  grid_->viewport()->installEventFilter(this);
  grid_->setGeometry(0, 0, width(), height());
}

TValueGrid::~TValueGrid() {
  grid_->viewport()->removeEventFilter(this);
  // The table goes while this object's members still exist, because its delegate keeps a pointer
  // back to this control. Deleting it here also takes it off the parent's child list, so QWidget
  // does not delete it again.
  delete grid_;
  grid_ = nullptr;
}

// The row's caption is taken from the instrument parameters first: both names joined with " - ",
// else whichever one is set, else ChName. The returned number is one higher than the Index that
// SetValueStrings expects for the same row.
int TValueGrid::Add(T_Channel* Channel, const std::string& ChName, const std::string& ChDim,
                    const TInstrumentenParameterOneChannel& InstParam) {
  const int row = grid_->rowCount();
  grid_->insertRow(row);
  std::string name;
  if (!InstParam.Name1.empty() && !InstParam.Name2.empty()) name = InstParam.Name1.str() + " - " + InstParam.Name2.str();
  else if (!InstParam.Name1.empty()) name = InstParam.Name1.str();
  else if (!InstParam.Name2.empty()) name = InstParam.Name2.str();
  else name = ChName;
  // Every column gets an item, as new table rows have none and later writes use item() without a
  // null check. Going by columnCount also covers the trend grid's fourth column.
  for (int c = 0; c < grid_->columnCount(); ++c) grid_->setItem(row, c, new QTableWidgetItem());
  grid_->item(row, 0)->setText(ToQ(name));
  grid_->item(row, 2)->setText(ToQ(ChDim));
  channels_.push_back(Channel);
  ParamArray.push_back(InstParam);
  AlarmRecArray.push_back(TAlarmRec{});
  cells_.push_back(TValueCell{});
  grid_->show();
  return row + 1;
}

// Everything painting needs is worked out here, in order: the text is settled, parsed to a number,
// then rated for colour and bar. A row whose formula lacks a channel shows the message instead of
// Value, and its number is parsed from that message.
void TValueGrid::SetValueStrings(int Index, const std::string& Value) {
  if (Index < 0 || Index >= DataRowCount()) return;
  const std::size_t i = static_cast<std::size_t>(Index);
  const TInstrumentenParameterOneChannel& p = ParamArray[i];
  TValueCell& cell = cells_[i];
  cell.Text = p.CalcChannelMissing ? std::string("Missing channel in formula!") : Value;
  cell.Value = TextToReal(cell.Text);
  cell.State = ValueCellState(p, cell.Value);
  cell.Fraction = ValueLevelFraction(p, channels_[i], cell.Value);
  // Without a callback the alarm state does not advance at all, so an excursion starts its minimum
  // time with the first write after one is set.
  if (PlayAlarmCallBack) {
    const std::string sound = AdvanceValueAlarm(AlarmRecArray[i], p, cell.Value, GaugeTickCount());
    if (!sound.empty()) PlayAlarmCallBack(sound);
  }
  grid_->item(Index, 1)->setText(ToQ(cell.Text));
}

// Copies one row's parameters, alarm progress and channel over another. An override has to call
// this version too, or the parallel vectors would no longer describe the same row.
void TValueGrid::MoveRowState(int from, int to) {
  const auto f = static_cast<std::size_t>(from), t = static_cast<std::size_t>(to);
  ParamArray[t] = ParamArray[f];
  AlarmRecArray[t] = AlarmRecArray[f];
  channels_[t] = channels_[f];
}

void TValueGrid::DropLastRowState() {
  ParamArray.pop_back();
  AlarmRecArray.pop_back();
  channels_.pop_back();
  cells_.pop_back();
}

// Closes the gap by copying each later row up one place and then dropping the last. With rows A,
// B, C, D, removing B copies C to index 1 and D to index 2, and index 3 goes. Going upwards
// matters, since each source must be read before it is overwritten. An unknown channel changes
// nothing.
void TValueGrid::Remove(T_Channel* Channel) {
  int found = -1;
  for (int i = 0; i < DataRowCount(); ++i) {
    if (channels_[static_cast<std::size_t>(i)] == Channel) {
      found = i;
      break;
    }
  }
  if (found < 0) return;
  // Names, units and row state move up; value cells are filled by the next
  // writes.
  for (int i = found; i + 1 < DataRowCount(); ++i) {
    grid_->item(i, 0)->setText(grid_->item(i + 1, 0)->text());
    grid_->item(i, 2)->setText(grid_->item(i + 1, 2)->text());
    MoveRowState(i + 1, i);
  }
  // The vectors and the table shrink together, so DataRowCount again equals the table's row count.
  DropLastRowState();
  grid_->removeRow(grid_->rowCount() - 1);
}

int TValueGrid::ColWidth(int Index) const {
  if (Index < 0 || Index >= grid_->columnCount()) return 0;
  return grid_->columnWidth(Index);
}

void TValueGrid::SetColWidth(int Index, int Width) {
  if (Index < 0 || Index >= grid_->columnCount()) return;
  grid_->setColumnWidth(Index, Width);
}

std::string TValueGrid::CellText(int Row, int Col) const {
  if (Row == 0) {
    const QTableWidgetItem* h = grid_->horizontalHeaderItem(Col);
    return h ? platform::Utf8ToCp1252(h->text().toStdString()) : std::string();
  }
  const QTableWidgetItem* item = grid_->item(Row - 1, Col);
  return item ? platform::Utf8ToCp1252(item->text().toStdString()) : std::string();
}

TRect TValueGrid::CellRect(int Row, int Col) const {
  const QRect r = grid_->visualRect(grid_->model()->index(Row - 1, Col));
  const QPoint topLeft = grid_->viewport()->mapTo(this, r.topLeft());
  // visualRect answers in viewport coordinates, hence the mapping. Right and bottom are left plus
  // width and top plus height, one more than QRect's own right() and bottom().
  return TRect{topLeft.x(), topLeft.y(), topLeft.x() + r.width(), topLeft.y() + r.height()};
}

void TValueGrid::PaintTextCell(QPainter& p, const QRect& rect, TColor background, const std::string& text) const {
  p.fillRect(rect, ToQColor(background));
  p.setPen(Qt::black);
  p.drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, ToQ(text));
}

void TValueGrid::PaintDataCell(QPainter& p, const QRect& rect, int Row, int Col) const {
  const int i = Row - 1;
  if (i < 0 || i >= DataRowCount()) return;
  if (Col != 1) {
    PaintTextCell(p, rect, clWhite, CellText(Row, Col));
    return;
  }
  const TValueCell& cell = cells_[static_cast<std::size_t>(i)];
  PaintTextCell(p, rect, ValueCellColor(cell.State), cell.Text);
  // The bar covers the cell's share from the left: a cell 80 pixels wide with Fraction 0.25 gets
  // 20 pixels.
  const int barWidth = static_cast<int>(std::nearbyint(rect.width() * cell.Fraction));
  if (barWidth <= 0) return;
  const QRect bar(rect.left(), rect.top(), barWidth, rect.height());
  p.save();
  p.setClipRect(bar);
  PaintTextCell(p, bar, ValueBarColor(cell.State), std::string());
  p.setPen(Qt::black);
  // The bar's fill has covered the start of the text, so the text is drawn again, clipped to the
  // bar. It is placed by the full cell rectangle, not the bar, so both halves of a cut letter meet
  // exactly.
  p.drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, ToQ(cell.Text));
  p.restore();
}

void TValueGrid::resizeEvent(QResizeEvent* event) {
  TAbAnalogGControl::resizeEvent(event);
  grid_->setGeometry(0, 0, width(), height());
}

bool TValueGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grid_->viewport()) {
    // Events reach the table's own events with the grid's coordinates.
    auto forward = [&](const TGridMouseEvent& handler) {
      // The cast holds because forward is called just for press, release and move events; other
      // types must not reach it.
      const auto* m = static_cast<QMouseEvent*>(event);
      const QPoint p = grid_->viewport()->mapTo(grid_, m->position().toPoint());
      if (handler) handler(grid_, m->button(), m->modifiers(), p.x(), p.y());
    };
    switch (event->type()) {
      case QEvent::MouseButtonPress: forward(OnMouseDown); break;
      case QEvent::MouseButtonRelease: forward(OnMouseUp); break;
      case QEvent::MouseMove: forward(OnMouseMove); break;
      case QEvent::MouseButtonDblClick:
        if (OnDblClick) OnDblClick(grid_);
        break;
      default: break;
    }
  }
  // The handlers only observe: the event goes on to the base class, whose answer decides whether
  // the table still receives it.
  return TAbAnalogGControl::eventFilter(watched, event);
}

TTrendValueGrid::TTrendValueGrid(QWidget* parent) : TValueGrid(parent) {
  // The column has to exist before the labels are set, because Qt ignores labels beyond the column
  // count.
  grid_->setColumnCount(4);
  grid_->setHorizontalHeaderLabels({"Name", "Value", "Dim", "Trend"});
}

// The count sizes the history of rows added afterwards, while existing rows keep theirs. The time
// is read at each sample and so applies to all rows at once.
void TTrendValueGrid::SetHistory(int storedCount, int storedTime) {
  const TTrendGridHistory h = CheckTrendGridHistory(storedCount, storedTime);
  for (const std::string& w : h.Warnings) ProtWarning(w);
  historyCount_ = h.Count;
  historyTime_ = h.Time;
}

int TTrendValueGrid::Add(T_Channel* Channel, const std::string& ChName, const std::string& ChDim,
                         const TInstrumentenParameterOneChannel& InstParam) {
  const int row = TValueGrid::Add(Channel, ChName, ChDim, InstParam);
  RowInfo.push_back(NewRowInfo(historyCount_));
  return row;
}

void TTrendValueGrid::SetValueStrings(int Index, const std::string& Value) {
  // The base call does the text, colour and alarm work and ignores a bad Index by itself; the
  // check below repeats that for RowInfo.
  TValueGrid::SetValueStrings(Index, Value);
  if (Index < 0 || Index >= static_cast<int>(RowInfo.size())) return;
  const float v = static_cast<float>(TextToReal(Value));
  // The Trend cell's text does not change, so nothing else would repaint it. An update is
  // requested only when a sample was taken, as the trend cannot have changed otherwise.
  if (TrendSample(RowInfo[static_cast<std::size_t>(Index)], v, GaugeTickCount(), historyTime_))
    grid_->viewport()->update(grid_->visualRect(grid_->model()->index(Index, 3)));
}

void TTrendValueGrid::MoveRowState(int from, int to) {
  TValueGrid::MoveRowState(from, to);
  // The whole history moves along, so a row keeps its trend when one above it is removed.
  RowInfo[static_cast<std::size_t>(to)] = RowInfo[static_cast<std::size_t>(from)];
}

void TTrendValueGrid::DropLastRowState() {
  TValueGrid::DropLastRowState();
  RowInfo.pop_back();
}

void TTrendValueGrid::PaintDataCell(QPainter& p, const QRect& rect, int Row, int Col) const {
  if (Col != 3) {
    TValueGrid::PaintDataCell(p, rect, Row, Col);
    return;
  }
  const int i = Row - 1;
  if (i < 0 || i >= static_cast<int>(RowInfo.size())) return;
  const TRowInfo& r = RowInfo[static_cast<std::size_t>(i)];
  PaintTextCell(p, rect, r.IsRising ? clRed : r.IsFalling ? clBlue : clWhite, CellText(Row, Col));
}
