/*
 * Shows the send identifiers as a grid and lets the user change them or exchange two channels.
 * Fill reads the records through resolve_ into rows_, and Paint turns rows_ into table items and
 * lays the grid out. Edits go the other way: ChangeSelected and ExchangeMarked take values out,
 * write the result through a further resolve_ call, report it and fill again. Selection, marks and
 * channel indexes refer to the rows last filled, so rows_ and the table must stay in step. MarkRow
 * and CurrentRow count the header as row 0, while table and rows_ start at 0 with the first
 * identifier.
 */
#include "editors/interface/SendIdPage.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTableWidget>

#include "comm/BasicLogger.h"
#include "frame/widgets/WidgetServices.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/ObjectIds.h"
#include "comm/SuspendStack.h"
#include "editors/interface/CopySett.h"
#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "settings/Channel.h"
#include "settings/Setting.h"
#include "settings/SettingsServices.h"

namespace {

constexpr int kSendIdCodeChanged = 1000;
constexpr int kCodeExchanged = 8005;

std::string SendIdText2(int id) {
  if (Translator != nullptr) return Translator->GetStringConstant(id);
  return SettingsServices().TranslatorText(id);
}

// Without a current logger system there is no object to name, and the argument is 0.
std::int64_t ChannelArgument(const TBasicLogger& Logger, int Index) {
  TLoggerSystemCollection* systems = CurrentLoggerSystems();
  return systems ? ChannelObjectId(*systems, Logger, Index).ToMessageArgument() : 0;
}

}  // namespace

TSendIdPage::TSendIdPage(Access Resolve, QWidget* Parent) : QWidget(Parent), resolve_(std::move(Resolve)) {
  // The grid is placed by ApplyLayout, not by a layout: its width follows
  // the page's, so it must not make the page wider in turn.
  grid_ = new QTableWidget(0, 5, this);
  grid_->setObjectName("Grid");
  grid_->setHorizontalHeaderLabels({"Send-ID", "0-1", "2-3", "4-5", "6-7"});
  grid_->verticalHeader()->hide();
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setFont(QFont("FixedSys"));
  // Enter, Ctrl+A and the context menu arrive at the grid, so the page has to filter the grid's
  // events to handle them.
  grid_->installEventFilter(this);
  connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int, int) { ChangeSelected(); });
  // Only the default; a caller can replace it after construction, and ChangeSelected looks it up
  // at each use.
  HexPrompt = [this](THexRequest& r) { return AskHexPrompt(this, r); };
}

void TSendIdPage::Fill() {
  // Cleared first, so an interface that is gone or has no list leaves an empty grid instead of old
  // rows.
  rows_.clear();
  // Asked before resolve_ so that the callback does not run inside the locked access.
  const bool longIds = LongIds && LongIds();
  resolve_([&](TBasicLogger& logger, TInterface& iface) {
    if (const auto* ids = SendIdList(iface)) rows_ = FillIdGrid(logger.Setting, *ids, longIds);
  });
  Paint();
}

void TSendIdPage::Paint() {
  // sizeHint depends on the row count, so a surrounding layout has to be told when it changes.
  if (grid_->rowCount() != static_cast<int>(rows_.size())) updateGeometry();
  grid_->setRowCount(static_cast<int>(rows_.size()));
  for (int r = 0; r < static_cast<int>(rows_.size()); ++r)
    for (int c = 0; c < 5; ++c) {
      const TSendIdCell& cell = rows_[static_cast<std::size_t>(r)].Cells[static_cast<std::size_t>(c)];
      // The table takes ownership in setItem and deletes the item it replaces, so building new
      // ones on each paint does not leak.
      auto* item = new QTableWidgetItem(WidgetText(cell.Text));
      const bool marked = r + 1 == MarkRow && c == MarkCol;
      // The mark takes precedence over the CAN background, and it also keeps the text in the
      // window colour where an inactive channel would be grey.
      if (marked) item->setBackground(QColor(128, 128, 0));
      else if (cell.CanChannel) item->setBackground(QColor(255, 240, 255));
      item->setForeground(marked || cell.Active ? grid_->palette().color(QPalette::WindowText) : QColor(Qt::gray));
      grid_->setItem(r, c, item);
    }
  ApplyLayout();
}

void TSendIdPage::ApplyLayout() {
  const QFontMetrics fm(grid_->font());
  const int rowHeight = grid_->verticalHeader()->defaultSectionSize();
  // The 10 pixels are the 5 above the grid, where setGeometry places it, and 5 below.
  const int room = height() - 10 - ButtonSpace;
  const TGridGeometry g =
      SendGridGeometry(width(), room, fm.horizontalAdvance("XXXXXXXXXXX"), rowHeight, grid_->rowCount() + 1);
  // The grid is centred in the page. The lower bound keeps a header's height visible even if the
  // page is too low for any room.
  grid_->setGeometry((width() - g.Width) / 2, 5, g.Width, std::max(g.Height, rowHeight + 2));
  for (int c = 0; c < 5; ++c) grid_->setColumnWidth(c, g.Columns[static_cast<std::size_t>(c)]);
}

QSize TSendIdPage::sizeHint() const {
  // Room for the identifier column, four columns as wide and up to 16
  // rows; never the page's present size, which follows from it.
  const QFontMetrics fm(grid_->font());
  const int first = fm.horizontalAdvance("XXXXXXXXXXX");
  const int rowHeight = grid_->verticalHeader()->defaultSectionSize();
  const int rows = std::min(grid_->rowCount(), 16) + 1;
  return {5 * first + 10 + 2 * grid_->frameWidth(), rows * (rowHeight + 1) + 10 + ButtonSpace};
}

// Enough for the identifier column and about two row heights, header included, so the page can
// shrink well below its size hint.
QSize TSendIdPage::minimumSizeHint() const {
  const int rowHeight = grid_->verticalHeader()->defaultSectionSize();
  return {QFontMetrics(grid_->font()).horizontalAdvance("XXXXXXXXXXX") + 10, 2 * rowHeight + 12 + ButtonSpace};
}

void TSendIdPage::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  ApplyLayout();
}

void TSendIdPage::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  ApplyLayout();
}

int TSendIdPage::CurrentRow() const { return grid_->currentRow() < 0 ? -1 : grid_->currentRow() + 1; }

// Takes the position in the list, counted from 0, and ignores one outside the table, which also
// covers an empty grid.
void TSendIdPage::SetIndex(int Index) {
  if (Index < 0 || Index >= grid_->rowCount()) return;
  grid_->setCurrentCell(Index, 0);
  grid_->scrollToItem(grid_->item(Index, 0));
}

// Runs in three phases: the current value is copied out, the prompt works on copies, and the
// result is written through a new access. The interface may change or vanish while the prompt is
// open, so nothing from the first access is kept as a pointer.
void TSendIdPage::ChangeSelected() {
  // Selected rows (header row 0 counted as in the grid's own numbering).
  int t = -1, b = -1;
  // Several selected blocks are merged into one span. Rows 2 to 3 and 6 to 7 give t = 2 and b = 7,
  // so the rows between them are filled too.
  for (const QTableWidgetSelectionRange& s : grid_->selectedRanges()) {
    if (t < 0 || s.topRow() + 1 < t) t = s.topRow() + 1;
    b = std::max(b, s.bottomRow() + 1);
  }
  const int row = CurrentRow();
  if (row < 1) return;
  // With a current cell but no selection, the current row is edited alone.
  if (t < 0) t = b = row;
  bool kindLong = LongIds && LongIds();
  std::int32_t current = 0;
  bool exists = false;
  resolve_([&](TBasicLogger&, TInterface& iface) {
    const auto* ids = SendIdList(iface);
    exists = ids && row - 1 < static_cast<int>(ids->size());
    if (exists) current = (*ids)[static_cast<std::size_t>(row - 1)];
  });
  if (!exists) return;
  THexRequest req;
  req.Caption = SendIdText2(3200200);
  req.Long = kindLong;
  req.Value = current;
  if (t == b) {
    req.Label = SingleIdLabel(SendIdText2(3200201), rows_[static_cast<std::size_t>(row - 1)]);
    // Captured by value, so current remains the value at opening, which CheckSingleId accepts
    // unchanged.
    req.Check = [this, current, kindLong](std::int64_t v, std::int64_t, bool rangeError) {
      TIdCheck c;
      resolve_([&](TBasicLogger& logger, TInterface& iface) {
        c = CheckSingleId(logger.Setting, iface, v, current, kindLong, rangeError, SendIdText2);
      });
      return c;
    };
  } else {
    req.Range = true;
    req.Label = SendIdText2(3200202);
    req.First = t - 1;
    req.Last = b - 1;
    req.Increment = GetSendIDIncrement();
    // req is captured by reference, so this check must not be called once the method has returned.
    // It looks up the interface on each call; if that is gone, the default result passes, and the
    // later write does nothing.
    req.Check = [this, &req, kindLong](std::int64_t s, std::int64_t d, bool rangeError) {
      TIdCheck c;
      resolve_([&](TBasicLogger& logger, TInterface& iface) {
        c = CheckIdRange(logger.Setting, iface, s, d, req.First, req.Last, kindLong, rangeError, SendIdText2);
      });
      return c;
    };
  }
  if (!HexPrompt || !HexPrompt(req)) return;
  bool changed = false;
  resolve_([&](TBasicLogger&, TInterface& iface) {
    auto* ids = SendIdList(iface);
    if (!ids) return;
    if (!req.Range) {
      // The list may have become shorter during the prompt, hence the second bounds test. An equal
      // value is not reported as a change.
      if (row - 1 < static_cast<int>(ids->size()) && (*ids)[static_cast<std::size_t>(row - 1)] != req.Value) {
        (*ids)[static_cast<std::size_t>(row - 1)] = static_cast<std::int32_t>(req.Value);
        changed = true;
      }
    } else {
      // A range counts as changed even if it wrote the values already there.
      FillIdRange(*ids, req.First, req.Last, req.Value, req.Increment);
      changed = true;
    }
  });
  if (changed) {
    if (Report) Report(kSendIdCodeChanged, 0);
    Fill();
  }
  // Moves on after an OK even if the value stayed the same, so a list can be worked through with
  // Enter. With 4 identifiers, row 3 gives RowAfterOk(3, 5) = 4 and so table index 3; the last row
  // stays selected.
  if (!req.Range) SetIndex(RowAfterOk(row, static_cast<int>(rows_.size()) + 1) - 1);
  grid_->setFocus();
}

bool TSendIdPage::CanMark() const {
  const int r = grid_->currentRow(), c = grid_->currentColumn();
  // Column 0 holds the identifier and carries no channel.
  if (r < 0 || c < 1 || r >= static_cast<int>(rows_.size())) return false;
  return rows_[static_cast<std::size_t>(r)].Cells[static_cast<std::size_t>(c)].CanChannel;
}

bool TSendIdPage::CanExchange() const { return CanMark() && MarkRow > 0 && MarkCol > 0; }

void TSendIdPage::MarkForExchange() {
  if (!CanMark()) return;
  MarkRow = grid_->currentRow() + 1;
  MarkCol = grid_->currentColumn();
  Paint();
}

void TSendIdPage::ExchangeMarked() {
  // The list may have become shorter since the mark was set, so the marked row is checked against
  // the present rows.
  if (!CanExchange() || MarkRow - 1 >= static_cast<int>(rows_.size())) return;
  // Where a cell holds several channels, this is the one placed last.
  const int a = rows_[static_cast<std::size_t>(grid_->currentRow())].Cells[static_cast<std::size_t>(grid_->currentColumn())].Channel;
  const int b = rows_[static_cast<std::size_t>(MarkRow - 1)].Cells[static_cast<std::size_t>(MarkCol)].Channel;
  bool done = false;
  std::int64_t argA = 0, argB = 0;
  resolve_([&](TBasicLogger& logger, TInterface&) {
    T_Channels* ch = logger.Setting.ChannelSetting.get();
    T_Channel* ca = ch ? ch->GetObject(a) : nullptr;
    T_Channel* cb = ch ? ch->GetObject(b) : nullptr;
    if (!ca || !cb) return;
    // Exchange and message arguments share one access, so both arguments belong to the channels
    // just exchanged.
    done = ExchangeChannels(logger.Setting, *ca, *cb);
    argA = ChannelArgument(logger, a);
    argB = ChannelArgument(logger, b);
  });
  if (!done) return;
  if (Report) {
    Report(kSendIdCodeChanged, argA);
    Report(kSendIdCodeChanged, argB);
    Report(kCodeExchanged, argB);
  }
  // Reset before Fill, which would otherwise paint the mark again on a cell whose channel has
  // changed.
  MarkRow = MarkCol = -1;
  Fill();
}

bool TSendIdPage::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == grid_ && Event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(Event);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      ChangeSelected();
      // Returning true keeps the key from the table, which would otherwise process it as well.
      return true;
    }
    if (k->key() == Qt::Key_A && (k->modifiers() & Qt::ControlModifier)) {
      grid_->selectAll();
      return true;
    }
  }
  if (Watched == grid_ && Event->type() == QEvent::ContextMenu) {
    QMenu menu;
    menu.addAction("Change send IDs", this, [this] { ChangeSelected(); });
    menu.addAction("Mark for exchange", this, [this] { MarkForExchange(); })->setEnabled(CanMark());
    menu.addAction("Exchange channels", this, [this] { ExchangeMarked(); })->setEnabled(CanExchange());
    menu.exec(static_cast<QContextMenuEvent*>(Event)->globalPos());
    return true;
  }
  return QWidget::eventFilter(Watched, Event);
}
