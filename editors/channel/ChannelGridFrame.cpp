/*
 * Puts the channel grid data on screen as a Qt table and turns the table's events back into calls
 * on that data. The model hands out the cell texts, the delegate paints them by the data's drawing
 * decisions, and an event filter on the table feeds mouse and keys to the data's own cursor and
 * selection rules. The data answers through callbacks installed in the constructor, which refresh
 * the model and view. Loading runs through one routine that sets font and live state, fills the
 * rows, then sizes the columns. Grid rows count from 1 with the titles as row 0, model rows from
 * 0.
 */
#include "editors/channel/ChannelGridFrame.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "frame/widgets/FontSetting.h"
#include "comm/BasicLogger.h"
#include "frame/GridColumns.h"
#include "frame/ParamHandler.h"
#include "platform/Cp1252.h"

namespace {

// The grid data keeps its texts in code page 1252, so each one is converted here before Qt shows
// or copies it.
QString GridFrameText(const std::string& s) { return QString::fromStdString(platform::Cp1252ToUtf8(s)); }
// Unpacks 0xBBGGRR with red in the low byte: 0x0080FF gives red 255, green 128, blue 0.
QColor Colour(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

}  // namespace

// The rows of the grid data; model row i is grid row i + 1, the titles are
// the header.
class TChannelGridModel : public QAbstractTableModel {
 public:
  explicit TChannelGridModel(TChannelGridFrame& g) : QAbstractTableModel(&g), g_(g) {}
  // A valid parent means a cell, and cells of a flat table have no children, hence 0.
  int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : g_.Count(); }
  int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : g_.ColumnCount(); }
  // Cells[0] holds the titles, so model row 0 reads Cells[1]. Rows are counted from Puffer but the
  // texts come from Cells; a row that Cells does not have yet shows as empty.
  QVariant data(const QModelIndex& i, int role) const override {
    if (role != Qt::DisplayRole || !i.isValid()) return {};
    const std::size_t r = static_cast<std::size_t>(i.row() + 1);
    if (r >= g_.Cells.size()) return {};
    return GridFrameText(g_.Cells[r][static_cast<std::size_t>(i.column())]);
  }
  QVariant headerData(int s, Qt::Orientation o, int role) const override {
    if (o != Qt::Horizontal || role != Qt::DisplayRole || g_.Cells.empty() || s < 0 || s >= kGridColumnCount)
      return {};
    return GridFrameText(g_.Cells[0][static_cast<std::size_t>(s)]);
  }
  // Makes the view ask again for the row and column counts and all texts. A reset also drops the
  // view's current index, which SyncCursor sets again from CurRow and CurCol.
  void Reset() {
    beginResetModel();
    endResetModel();
  }
  // Takes grid coordinates: row 0 renews a title through the header signal, row 5 renews model row
  // 4.
  void Cell(int row, int col) {
    if (row == 0) {
      emit headerDataChanged(Qt::Horizontal, col, col);
      return;
    }
    const QModelIndex i = index(row - 1, col);
    emit dataChanged(i, i, {Qt::DisplayRole});
  }

 private:
  TChannelGridFrame& g_;
};

namespace {

// A cell shows its whole text or marks the cut ("0,00" for 0,004 would be
// another number): the blanks that right-align a number go first, then the
// text is cut with "…".
QString ShownCellText(const QString& text, const QFontMetrics& fm, int width) {
  // The full text is tried first, so the padding of a right-aligned number stays whenever it fits.
  // Otherwise leading blanks go one at a time and only until the rest fits, which keeps the number
  // as far right as possible.
  if (fm.horizontalAdvance(text) <= width) return text;
  QString shown = text;
  while (shown.startsWith(' ') && fm.horizontalAdvance(shown) > width) shown.remove(0, 1);
  return fm.elidedText(shown, Qt::ElideRight, width);
}

// Draws a cell as the grid's rules say: selection, shading, filter colour,
// the switch pictures.
class TChannelGridDelegate : public QStyledItemDelegate {
 public:
  // The font colour is held by reference to the frame's field, so a colour that ShowWith reads
  // later is used at the next paint without a new delegate.
  TChannelGridDelegate(TChannelGridFrame& g, const int& fontColour)
      : QStyledItemDelegate(&g), g_(g), fontColour_(fontColour) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& i) const override {
    const int row = i.row() + 1, col = i.column();
    const bool focused = g_.Grid()->hasFocus();
    const bool selected = g_.RowDrawnSelected(row, focused, false);
    const QPalette& pal = option.palette;
    p->save();
    p->fillRect(option.rect, selected ? pal.color(QPalette::Highlight) : Colour(g_.RowBackground(row)));
    p->setPen(selected ? pal.color(QPalette::HighlightedText) : Colour(g_.CellTextColour(col, fontColour_)));
    p->setFont(option.font);
    const QString text = i.data().toString();
    // The text starts 2 pixels in from the left and top; the cut is measured against this narrower
    // width, not the full cell.
    const QRect r = option.rect.adjusted(2, 2, 0, 0);
    p->drawText(r, Qt::AlignLeft | Qt::AlignTop, ShownCellText(text, QFontMetrics(option.font), r.width()));
    // -1 means no picture. It stays so for columns that are no switch, and a row's own value may
    // also be -1.
    int picture = -1;
    const int kind = g_.KindAt(col);
    if (g_.HasRow(row)) {
      const TTableRowData& d = g_.Puffer[static_cast<std::size_t>(row - 1)];
      if (kind == RecCol) picture = d.Recording;
      if (kind == AlarmCol) picture = d.Alarm;
      if (kind == OnCol) picture = d.An;
    }
    if (picture >= 0 && g_.RowHeight(row) > 0) DrawSwitch(*p, option.rect, picture == 1);
    p->restore();
  }
  // Off: an empty box; on: a box with a green check.
  static void DrawSwitch(QPainter& p, const QRect& cell, bool on) {
    // The box is at most 12 pixels and leaves 2 pixels of the smaller cell side free: a 60 by 20
    // cell gives 12, a cell 10 high gives 8. At 2 or less nothing is drawn.
    const int s = std::min(12, std::min(cell.width(), cell.height()) - 2);
    if (s <= 2) return;
    const QRect box(cell.center().x() - s / 2, cell.center().y() - s / 2, s, s);
    p.setPen(QColor(64, 64, 64));
    p.setBrush(on ? QColor(0, 160, 0) : QColor(255, 255, 255));
    p.drawRect(box);
    if (on) {
      p.setPen(QPen(Qt::white, 2));
      // The check is two strokes that meet at the bottom centre of the box.
      p.drawLine(box.left() + 2, box.center().y(), box.center().x(), box.bottom() - 2);
      p.drawLine(box.center().x(), box.bottom() - 2, box.right() - 2, box.top() + 2);
    }
  }

 private:
  TChannelGridFrame& g_;
  const int& fontColour_;
};

}  // namespace

TChannelGridFrame::TChannelGridFrame(QWidget* parent) : QFrame(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  view_ = new QTableView(this);
  model_ = new TChannelGridModel(*this);
  view_->setModel(model_);
  view_->setItemDelegate(new TChannelGridDelegate(*this, fontColor_));
  view_->verticalHeader()->hide();
  view_->setSelectionMode(QAbstractItemView::NoSelection);  // the channels' flags are the selection
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->horizontalHeader()->setSectionsClickable(true);
  view_->horizontalHeader()->setSortIndicatorShown(false);
  // A title too long for its column marks the cut, as a cell does.
  view_->horizontalHeader()->setTextElideMode(Qt::ElideRight);
  view_->verticalHeader()->setDefaultSectionSize(GetGridCellHeight());
  layout->addWidget(view_);
  timer_ = new QTimer(this);
  // Single shot with 10 ms: each start() while it is pending begins the wait anew, so a burst of
  // scroll or resize events ends in one pass.
  timer_->setSingleShot(true);
  timer_->setInterval(10);
  // The visible rows are read first because the grid data cannot ask the view itself; the transmit
  // step then finds current TopRow and VisibleRowCount values.
  connect(timer_, &QTimer::timeout, this, [this] {
    ReadVisibleRows();
    TransmitListTimerTimer();
  });
  Refilled = [this] { model_->Reset(); };
  Redraw = [this] {
    // The sort arrow: ascending or descending in the sorted column.
    view_->horizontalHeader()->setSortIndicatorShown(true);
    view_->horizontalHeader()->setSortIndicator(fSortierung,
                                                AufsteigendSortiert ? Qt::AscendingOrder : Qt::DescendingOrder);
    view_->viewport()->update();
    SyncCursor();
  };
  CellChanged = [this](int r, int c) { model_->Cell(r, c); };
  EnableTransmitTimer = [this] { timer_->start(); };
  Beep = [] { QApplication::beep(); };
  // Both objects need the filter: Qt delivers the mouse events of a table to its viewport, but the
  // keys to the table.
  view_->viewport()->installEventFilter(this);
  view_->installEventFilter(this);
  // A press on a title is passed on as a left click on grid row 0. The signal carries no
  // modifiers, so they are asked from the application.
  connect(view_->horizontalHeader(), &QHeaderView::sectionPressed, this, [this](int col) {
    const Qt::KeyboardModifiers m = QApplication::keyboardModifiers();
    MouseDown(true, m & Qt::ShiftModifier, m & Qt::ControlModifier, 0, col);
  });
  // While KeyPressed is set, scrolling only notes the change in TopLeftChanged and leaves the
  // timer alone.
  connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    TopLeftChanged = true;
    if (!KeyPressed) timer_->start();
  });
  LoadColumns();
}

TChannelGridFrame::~TChannelGridFrame() {
  // The view and its model read the grid data, which goes before the
  // frame's own widget base: they go first.
  Redraw = nullptr;
  // The callbacks capture the frame and use the view, model or timer, so they are emptied before
  // those go.
  Refilled = nullptr;
  CellChanged = nullptr;
  EnableTransmitTimer = nullptr;
  timer_->stop();
  // The view sends events while it goes; the filter must not see a view
  // half destroyed.
  QTableView* view = view_;
  view_ = nullptr;
  view->viewport()->removeEventFilter(this);
  view->removeEventFilter(this);
  // The view goes before the model it reads from.
  delete view;
  delete model_;
  model_ = nullptr;
}

// Fills only the order and widths kept in the grid data; the view takes the widths over in
// CalculateSize.
void TChannelGridFrame::LoadColumns() {
  ColOrder = GridColumnOrder(ReadGridColumns());
  for (int i = 0; i < kGridColumnCount; ++i) ColWidths[static_cast<std::size_t>(i)] = GridColumnWidth(i);
}

// The order matters: the live switch and the font are set before load() fills the grid, and
// CalculateSize comes after it because the width of column 0 depends on the font and the row
// count. LiveValuesEnabled is shared, so showing one grid static or live switches it for all
// grids.
void TChannelGridFrame::ShowWith(bool live, const std::function<void()>& load) {
  LiveValuesEnabled = live;
  QFont font(view_->font());
  QColor colour;
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  ReadFontSetting("ChannelGrid", font, &colour);
  view_->setFont(font);
  // Packs the colour as 0xBBGGRR, the form that CellTextColour takes and Colour() unpacks.
  fontColor_ = colour.red() | (colour.green() << 8) | (colour.blue() << 16);
  load();
  CalculateSize();
  if (live) {
    StartGridUpdate();
    timer_->start();
  }
}

void TChannelGridFrame::ShowDataLogger(TBasicLogger* Logger) {
  ShowWith(true, [&] { SetDataLogger(Logger); });
}
void TChannelGridFrame::ShowDataLoggerStatic(TBasicLogger* Logger) {
  ShowWith(false, [&] { SetDataLogger(Logger); });
}
void TChannelGridFrame::ShowDataLoggerMasked(TBasicLogger* Logger, int Mask, int SubType, int ExcludeSubType) {
  ShowWith(true, [&] { SetDataLoggerMasked(Logger, Mask, SubType, ExcludeSubType); });
}
void TChannelGridFrame::ShowDataCanMasked(TBasicLogger* Logger, int CanPort, bool SelectByResolution,
                                          bool Select16Bit) {
  ShowWith(true, [&] { SetDataCanMasked(Logger, CanPort, SelectByResolution, Select16Bit); });
}
void TChannelGridFrame::ShowDataLoggerByGroup(TBasicLogger* Logger, int Gruppe) {
  ShowWith(true, [&] { SetDataLoggerByGroup(Logger, Gruppe); });
}
void TChannelGridFrame::ShowDataDisplayByPage(TBasicLogger* Logger, int Page) {
  ShowWith(true, [&] { SetDataDisplayByPage(Logger, Page); });
}

// Queued, so the flag is set only once control is back in the event loop, after the current
// loading has finished. With the frame as context, Qt drops the call if the frame is destroyed
// first.
void TChannelGridFrame::StartGridUpdate() {
  QMetaObject::invokeMethod(this, [this] { ComputeUpdateMessage = true; }, Qt::QueuedConnection);
}

// ColWidths is indexed by kind but the view by grid column, so each column looks up its kind
// first; a column without one gets 60 pixels. Column 0 ignores its stored width and is measured in
// the current font, one letter wider from 100 rows on.
void TChannelGridFrame::CalculateSize() {
  const QFontMetrics fm(view_->font());
  CalculateColumnWidths();
  for (int c = 0; c < ColumnCount(); ++c) {
    const int k = KindAt(c);
    int w = k >= 0 ? ColWidths[static_cast<std::size_t>(k)] : 60;
    if (c == 0) w = fm.horizontalAdvance(QString::fromLatin1(FirstColumnSizeText().c_str())) + 4;
    view_->setColumnWidth(c, w);
  }
}

void TChannelGridFrame::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  CalculateSize();
  // A new height changes how many rows are visible, which the timer pass reads anew.
  timer_->start();
}

// rowAt gives -1 when no row lies at the top edge, as in an empty grid, and TopRow is then 1. A
// partly shown last row is not counted: a viewport of 205 pixels with rows of 20 gives 10.
void TChannelGridFrame::ReadVisibleRows() {
  const int top = view_->rowAt(0);
  TopRow = top < 0 ? 1 : top + 1;
  const int h = view_->verticalHeader()->defaultSectionSize();
  VisibleRowCount = h > 0 ? std::max(1, view_->viewport()->height() / h) : 0;
}

// Sorting comes first because it changes which channel stands in which row. A Sort of 0 keeps the
// present order, and a Top or Row the grid does not have is skipped.
void TChannelGridFrame::RestorePosition(int Sort, int Row, int Top) {
  if (Sort != 0) SetSortierung(Sort);
  if (HasRow(Top)) view_->scrollTo(model_->index(Top - 1, 0), QAbstractItemView::PositionAtTop);
  if (HasRow(Row)) {
    MoveCursor(Row);
    SyncCursor();
  }
}

// Copies the cursor one way, from the grid data to the view. The column is clamped to the existing
// ones, and an unchanged index is not set again.
void TChannelGridFrame::SyncCursor() {
  if (HasRow(CurRow)) {
    const QModelIndex i = model_->index(CurRow - 1, std::max(0, std::min(CurCol, ColumnCount() - 1)));
    if (view_->currentIndex() != i) view_->setCurrentIndex(i);
  }
}

void TChannelGridFrame::CopyGridToClipBoard() {
  QApplication::clipboard()->setText(GridFrameText(GridClipboardText()));
}

void TChannelGridFrame::CopyAllChannelValuesToClipBoard() {
  QApplication::clipboard()->setText(GridFrameText(AllChannelValuesClipboardText()));
}

// Returning true keeps an event from the table, so its built-in mouse and key handling does not
// compete with the grid's own rules.
bool TChannelGridFrame::eventFilter(QObject* watched, QEvent* event) {
  // view_ is null while the destructor deletes the table.
  if (!view_) return QWidget::eventFilter(watched, event);
  if (watched == view_->viewport()) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
      auto* m = static_cast<QMouseEvent*>(event);
      const QModelIndex i = view_->indexAt(m->position().toPoint());
      if (event->type() == QEvent::MouseButtonDblClick) {
        // Qt sends the second press of a double click as this event alone; the first press has
        // already gone through MouseDown.
        DblClick();
      } else {
        // A click outside the cells passes -1 for both row and column.
        MouseDown(m->button() == Qt::LeftButton, m->modifiers() & Qt::ShiftModifier,
                  m->modifiers() & Qt::ControlModifier, i.isValid() ? i.row() + 1 : -1, i.column());
      }
      view_->setFocus();
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
      MouseUp(static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton);
      return true;
    }
    if (event->type() == QEvent::MouseMove && LeftButtonPressed) {
      const QModelIndex i = view_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
      // Dragging with the left button moves the cursor only when another row is reached, not on
      // every mouse event.
      if (i.isValid() && i.row() + 1 != CurRow) MoveCursor(i.row() + 1);
      return true;
    }
  }
  if (watched == view_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
    auto* k = static_cast<QKeyEvent*>(event);
    TGridKey key = keyOther;
    if (k->key() == Qt::Key_Space) key = keySpace;
    if (k->key() == Qt::Key_A) key = keyA;
    if (k->key() == Qt::Key_Shift) key = keyShift;
    if (k->key() == Qt::Key_Control) key = keyCtrl;
    if (event->type() == QEvent::KeyRelease) {
      // A held key sends repeated releases; these are ignored, so KeyUp runs only when the key is
      // really let go.
      if (!k->isAutoRepeat()) KeyUp(key);
      return false;
    }
    // Ctrl together with Alt does not count as Ctrl here, since AltGr reports itself as both on
    // Windows.
    KeyDown(key, k->modifiers() & Qt::ShiftModifier, (k->modifiers() & Qt::ControlModifier) &&
                                                         !(k->modifiers() & Qt::AltModifier));
    // Stored before the move below, because MoveCursor is given only the row and no modifiers.
    ShiftPressed = k->modifiers() & Qt::ShiftModifier;
    CtrlPressed = k->modifiers() & Qt::ControlModifier;
    int target = -1;
    // A page is one row less than is visible, so one row stays in sight: with 10 visible rows,
    // Page Down goes from row 5 to 14.
    const int page = std::max(1, VisibleRowCount - 1);
    switch (k->key()) {
      case Qt::Key_Down: target = CurRow + 1; break;
      case Qt::Key_Up: target = CurRow - 1; break;
      case Qt::Key_PageDown: target = std::min(Count(), CurRow + page); break;
      case Qt::Key_PageUp: target = std::max(1, CurRow - page); break;
      case Qt::Key_Home: target = 1; break;
      case Qt::Key_End: target = Count(); break;
      case Qt::Key_Left: CurCol = std::max(0, CurCol - 1); SyncCursor(); return true;
      case Qt::Key_Right: CurCol = std::min(ColumnCount() - 1, CurCol + 1); SyncCursor(); return true;
      default: break;
    }
    // Down on the last row and Up on the first give a target outside the grid, and in an empty
    // grid every target is outside. The cursor then stays and the key goes on to the table.
    if (target >= 1 && target <= Count()) {
      MoveCursor(target);
      SyncCursor();
      // Scrolls to CurRow rather than target, as the cursor rules may have refused or redirected
      // the move.
      view_->scrollTo(model_->index(CurRow - 1, std::max(0, CurCol)));
      return true;
    }
    // Space and Ctrl+A were handled in KeyDown and end here; other keys go on to the table.
    return key == keySpace || (key == keyA && (k->modifiers() & Qt::ControlModifier));
  }
  return QFrame::eventFilter(watched, event);
}
