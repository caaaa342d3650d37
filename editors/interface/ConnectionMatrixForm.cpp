/*
 * Shows the connection matrix as a modal dialog and turns mouse and keyboard input into calls on a
 * TConnectionMatrix. An event filter on the grid passes presses on to CellPressed, while double
 * clicks open the baud rate or send identifier dialog, whose result is read back from the
 * converter and handed to the matrix. Refresh then rebuilds the grid items, and the grid paints
 * rings and lines over them from the matrix's current state. Reports go to the main window as
 * posted messages.
 */
#include "editors/interface/ConnectionMatrixForm.h"

#include <optional>

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "comm/BasicLogger.h"
#include "frame/widgets/WidgetServices.h"
#include "editors/interface/InterfaceEdit.h"
#include "editors/interface/Sio2CanDialogs.h"
#include "frame/FrameWidgets.h"
#include "platform/UiService.h"
#include "settings/Setting.h"
#include "settings/SettingsServices.h"

namespace {
constexpr int kColumnWidth = 80;
constexpr int kRowHeight = 24;
}  // namespace

// The matrix is held by reference and asked again at every paint, so the pictures follow a change
// without being stored in the items.
TMatrixGrid::TMatrixGrid(const TConnectionMatrix& Matrix, QWidget* Parent) : QTableWidget(Parent), matrix_(Matrix) {
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  horizontalHeader()->setDefaultSectionSize(kColumnWidth);
  verticalHeader()->setDefaultSectionSize(kRowHeight);
  // A larger minimum section size from the style could otherwise override the column width and row
  // height from which Refresh computes the size of the grid.
  horizontalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setMinimumSectionSize(1);
}

// The base class paints first so that the overlay lies above the cell backgrounds. For a connected
// cell a green line runs right from the source's name to the middle of the cell, and a red one
// goes from there up to the destination's name in row 0.
void TMatrixGrid::paintEvent(QPaintEvent* Event) {
  QTableWidget::paintEvent(Event);
  QPainter p(viewport());
  p.setRenderHint(QPainter::Antialiasing, false);
  for (int r = 2; r < rowCount(); ++r)
    for (int c = 3; c < columnCount(); ++c) {
      const int state = matrix_.CellState(c, r);
      // Negative states are a converter's own cell and positions outside the connection area,
      // which get no ring.
      if (state < 0) continue;
      const QRect cell = visualRect(model()->index(r, c));
      if (state == 1) {
        const QRect source = visualRect(model()->index(r, 0));
        const QRect dest = visualRect(model()->index(0, c));
        const int y = source.bottom() - 5;
        const int x = cell.left() + 1 + cell.width() / 2;
        p.setPen(QPen(QColor(0, 128, 0), 2));
        p.drawLine(source.right(), y, x, y);
        p.setPen(QPen(QColor(255, 0, 0), 2));
        p.drawLine(x, y, x, dest.bottom());
      }
      // the picture: an empty ring, or a filled one when connected
      const QRect pic(cell.center().x() - 5, cell.center().y() - 5, 10, 10);
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(state == 1 ? QBrush(QColor(0, 128, 0)) : Qt::NoBrush);
      p.drawEllipse(pic);
      p.setBrush(Qt::NoBrush);
    }
}

TfConnectionMatrix::TfConnectionMatrix(QWidget* Parent) : QDialog(Parent) {
  setObjectName("fConnectionMatrix");
  setWindowTitle("SIO2CAN Connection matrix");
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 5);
  grid_ = new TMatrixGrid(Matrix);
  grid_->setObjectName("Grid");
  // Mouse events arrive at the viewport and key events at the table itself, so the filter has to
  // be installed on both.
  grid_->viewport()->installEventFilter(this);
  grid_->installEventFilter(this);
  layout->addWidget(grid_);
  apply_ = new QPushButton("&Apply");
  apply_->setObjectName("ApplyButton");
  apply_->setEnabled(false);
  layout->addWidget(apply_, 0, Qt::AlignHCenter);
  connect(apply_, &QPushButton::clicked, this, [this] { Apply(); });
  connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) {
    // Rows 0 and 1 are headers; the test keeps r - 2 inside the converter list.
    if (r < 2 || r >= Matrix.RowCount()) return;
    if (c == 1) EditBaudRate(r - 2);
    if (c == 2) EditSendId(r - 2);
  });
  Matrix.Report = [](std::int64_t arg) { SettingsServices().PostMainWindowMessage(1046, 1000, arg); };
  Matrix.Message = [](const std::string& t) { platform::Ui().ShowMessage(t); };
  Matrix.Changed = [] {
    if (fInterfaceEdit && fInterfaceEdit->Displayed) fInterfaceEdit->Reload();
  };
  AskBaudRate = [](QWidget* owner, TBasicLogger* c) { return ChangeSio2CanBaudRate(owner, c); };
  AskSendId = [](QWidget* owner, TBasicLogger* c) { return ChangeSio2CanSendId(owner, c); };
}

void TfConnectionMatrix::SetData(TLoggerSystem& System) {
  Matrix.SetData(System);
  Refresh();
}

void TfConnectionMatrix::Refresh() {
  grid_->setRowCount(Matrix.RowCount());
  grid_->setColumnCount(Matrix.ColumnCount());
  for (int r = 0; r < Matrix.RowCount(); ++r)
    for (int c = 0; c < Matrix.ColumnCount(); ++c) {
      auto* item = new QTableWidgetItem(WidgetText(Matrix.CellText(c, r)));
      if (r < 2 || c == 0) item->setBackground(palette().color(QPalette::Button));
      // The table takes ownership of the item and deletes the one it replaces, so a rebuild leaks
      // nothing.
      grid_->setItem(r, c, item);
    }
  // The scroll bars are off, so the grid must be as large as its content: three converters give 6
  // columns of 81 pixels, 486 in width before the frame is added.
  const int w = Matrix.ColumnCount() * (kColumnWidth + 1);
  const int h = Matrix.RowCount() * (kRowHeight + 1);
  grid_->setFixedSize(w + 2 * grid_->frameWidth(), h + 2 * grid_->frameWidth());
  // Including the button's own state keeps it enabled once a change has been stored.
  apply_->setEnabled(apply_->isEnabled() || Matrix.ApplyEnabled);
  adjustSize();
  grid_->viewport()->update();
}

void TfConnectionMatrix::CellPressed(int Row, int Col) {
  ClickedRow = Row;
  ClickedCol = Col;
  if (Col > 2 && Row > 1 && Matrix.CellState(Col, Row) >= 0) {
    Matrix.ToggleConnection(Col, Row);
    Refresh();
  }
}

void TfConnectionMatrix::EditBaudRate(int Index) {
  // The rate of the interface the dialog edits, nothing without one.
  const auto serialRate = [&] {
    std::optional<std::int32_t> rate;
    Matrix.WithConverter(Index, [&](TBasicLogger& l) {
      const int i = Sio2CanSerialIndex(l.Setting);
      if (i >= 0) rate = l.Setting.InterfaceSetting[static_cast<std::size_t>(i)].Data.Baudrate;
    });
    return rate;
  };
  // The dialog edits the converter directly, so the rate is read before and after it and
  // BaudRateEdited compares the two.
  const std::optional<std::int32_t> old = serialRate();
  TBasicLogger* converter = nullptr;
  Matrix.WithConverter(Index, [&](TBasicLogger& l) { converter = &l; });
  if (!converter || !AskBaudRate || !AskBaudRate(this, converter)) return;
  if (const std::optional<std::int32_t> rate = serialRate()) Matrix.BaudRateEdited(Index, old.value_or(0), *rate);
  Refresh();
}

void TfConnectionMatrix::EditSendId(int Index) {
  const std::int32_t old = Matrix.GetSendId(Index);
  TBasicLogger* converter = nullptr;
  Matrix.WithConverter(Index, [&](TBasicLogger& l) { converter = &l; });
  if (!converter || !AskSendId || !AskSendId(this, converter)) return;
  // Starting from the old value makes a converter without a serial interface count as unchanged.
  std::int32_t now = old;
  Matrix.WithConverter(Index, [&](TBasicLogger& l) {
    const int i = Sio2CanSerialIndex(l.Setting);
    if (i >= 0)
      now = std::get<TSerialInterface>(l.Setting.InterfaceSetting[static_cast<std::size_t>(i)].Data.Additional).SioToCanId;
  });
  Matrix.SendIdEdited(Index, old, now);
  Refresh();
}

void TfConnectionMatrix::Apply() {
  // The lists are written before the message is posted, so they are in the program settings when
  // the main window handles it.
  WriteStreamTextIds(Matrix);
  SettingsServices().PostMainWindowMessage(1046, 4, 0);
  accept();
}

bool TfConnectionMatrix::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == grid_->viewport() && Event->type() == QEvent::MouseButtonPress) {
    auto* m = static_cast<QMouseEvent*>(Event);
    if (m->button() != Qt::LeftButton) return false;
    const QModelIndex i = grid_->indexAt(m->position().toPoint());
    if (i.isValid()) CellPressed(i.row(), i.column());
    // False lets the table still handle the press, which its double-click signal needs.
    return false;
  }
  if (Watched == grid_ && Event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(Event);
    if (k->key() == Qt::Key_Space || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      const int r = grid_->currentRow(), c = grid_->currentColumn();
      // Without a current cell row and column are -1, for which CellState returns -2, so nothing
      // happens. The key is consumed either way, which keeps Enter from triggering the dialog's
      // default button.
      if (c == 2 && r >= 2 && r < Matrix.RowCount()) EditSendId(r - 2);
      else if (Matrix.CellState(c, r) >= 0) CellPressed(r, c);
      return true;
    }
  }
  return QDialog::eventFilter(Watched, Event);
}

void TfConnectionMatrix::keyPressEvent(QKeyEvent* Event) {
  // Alt+X closes the dialog like Escape. Connections and identifiers changed until then stay,
  // because the matrix writes them into the converters at once.
  if (Event->key() == Qt::Key_Escape || (Event->key() == Qt::Key_X && (Event->modifiers() & Qt::AltModifier))) {
    reject();
    return;
  }
  QDialog::keyPressEvent(Event);
}

void ShowConnectionMatrix(TLoggerSystem& System) {
  TfConnectionMatrix m(FrameWidgets() ? FrameWidgets()->MainForm() : nullptr);
  m.SetData(System);
  m.exec();
}
