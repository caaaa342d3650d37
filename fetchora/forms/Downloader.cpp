/*
 * Builds the main window of the updater and ties it to the TDownloader core. Buttons, tick box
 * clicks and the space bar call the core; the core answers through the callbacks set in the
 * constructor, which refill the grid, set the status texts and move the progress bar. The window
 * keeps no copy of the update list: grid row r shows entry r, while the core's row numbers are one
 * higher. The callbacks capture the window, so the core must outlive it and the destructor takes
 * them back.
 */
#include "fetchora/forms/Downloader.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStyleOptionButton>

#include <algorithm>

#include "frame/widgets/WidgetServices.h"
#include "fetchora/UpdateDescription.h"
#include "frame/Translator.h"

namespace {

const QColor kRed(0xFF, 0x00, 0x00);
const QColor kLime(0x00, 0xFF, 0x00);
const QColor kLightGrey(0xD5, 0xD5, 0xD5);

QString Text(const std::string& s) { return WidgetText(s); }

// Column 0: the cell's colour with a tick box, ticked when the cell's text
// is a number other than 0.
class TickBoxDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The base class is not called, so the digit in the cell is never drawn as text; it only carries
  // the state of the box.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QVariant background = index.data(Qt::BackgroundRole);
    if (background.canConvert<QBrush>()) painter->fillRect(option.rect, background.value<QBrush>());
    const QString text = index.data(Qt::DisplayRole).toString();
    // The blank row that stands for an empty list has no text here and so gets no box.
    if (text.isEmpty()) return;
    QStyleOptionButton box;
    const QSize size = QApplication::style()->sizeFromContents(QStyle::CT_CheckBox, &box, QSize()) ;
    // The smallest of the three keeps the box square and inside the cell: in a cell 30 wide and 24
    // high it is at most 24.
    const int side = std::min({size.height(), option.rect.width(), option.rect.height()});
    box.rect = QRect(option.rect.center().x() - side / 2, option.rect.center().y() - side / 2, side, side);
    box.state = QStyle::State_Enabled | (text.toInt() != 0 ? QStyle::State_On : QStyle::State_Off);
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter);
  }
};

// A version or date that cannot be formatted costs only its own cell its date: "1.2" then shows as
// "1.2 - n/a", and filling the grid goes on.
std::string GridVersion(const std::string& version, const std::string& date) {
  try {
    return VersionWithDateText(version, date);
  } catch (const std::exception&) {
    return version + " - n/a";
  }
}

}  // namespace

TfDownloader::TfDownloader(TDownloader& core, QWidget* parent)
    : TfUniForm("TfDownloader", "fDownloader", parent), core_(core) {
  setWindowTitle("Zorq Update Wizard");
  setMinimumSize(800, 600);
  resize(784 > 800 ? 784 : 800, 600);
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  splitter_ = new QSplitter(Qt::Vertical, central);

  // The two rows are only a start; RefreshGrid at the end of the constructor sets the real number.
  // The six columns are fixed, and other methods address them by index.
  Grid = new QTableWidget(2, 6, splitter_);
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->verticalHeader()->hide();
  Grid->verticalHeader()->setDefaultSectionSize(24);
  Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Key presses reach the table itself but mouse presses reach its viewport, so eventFilter has to
  // watch both.
  Grid->installEventFilter(this);
  Grid->viewport()->installEventFilter(this);
  // The view does not take ownership of a delegate; the grid as its parent deletes it.
  Grid->setItemDelegateForColumn(0, new TickBoxDelegate(Grid));

  PanelPreview = new QWidget(splitter_);
  auto* previewLayout = new QVBoxLayout(PanelPreview);
  previewLayout->setContentsMargins(0, 0, 0, 0);
  auto* gbPreview = new QGroupBox("Preview", PanelPreview);
  gbPreview->setProperty("Tag", 1000);
  auto* gbLayout = new QVBoxLayout(gbPreview);
  PreviewFileName = new QLabel(gbPreview);
  PreviewFileName->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  PreviewFileName->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  gbLayout->addWidget(PreviewFileName);
  previewSplitter_ = new QSplitter(Qt::Horizontal, gbPreview);
  PreviewCurrentBox = new QGroupBox("Current version", previewSplitter_);
  PreviewCurrentBox->setProperty("Tag", 2000);
  MemoPreviewCurrent = new QPlainTextEdit(PreviewCurrentBox);
  MemoPreviewCurrent->setReadOnly(true);
  MemoPreviewCurrent->setLineWrapMode(QPlainTextEdit::NoWrap);
  (new QVBoxLayout(PreviewCurrentBox))->addWidget(MemoPreviewCurrent);
  auto* gbInternet = new QGroupBox("Internet version", previewSplitter_);
  gbInternet->setProperty("Tag", 3000);
  MemoPreviewInternet = new QPlainTextEdit(gbInternet);
  MemoPreviewInternet->setReadOnly(true);
  MemoPreviewInternet->setLineWrapMode(QPlainTextEdit::NoWrap);
  (new QVBoxLayout(gbInternet))->addWidget(MemoPreviewInternet);
  gbLayout->addWidget(previewSplitter_);
  previewLayout->addWidget(gbPreview);
  layout->addWidget(splitter_);

  auto* buttons = new QHBoxLayout;
  ConnectButton = new QPushButton("Connect", central);
  ConnectButton->setProperty("Tag", 4000);
  UpdateButton = new QPushButton("Update", central);
  UpdateButton->setProperty("Tag", 5000);
  UpdateButton->setDefault(true);
  SetDefaultButton(UpdateButton);  // Enter updates, as a default button does
  // Stays disabled until OnSelectionText finds at least one file selected for download.
  UpdateButton->setEnabled(false);
  CloseButton = new QPushButton("Close", central);
  CloseButton->setProperty("Tag", 6000);
  buttons->addWidget(ConnectButton);
  buttons->addWidget(UpdateButton);
  buttons->addStretch();
  buttons->addWidget(CloseButton);
  layout->addLayout(buttons);
  setCentralWidget(central);

  SelectionPanel = new QLabel(this);
  SelectionPanel->setFixedWidth(300);
  FilePanel = new QLabel(this);
  FilePanel->setFixedWidth(200);
  Progress = new QProgressBar(this);
  Progress->setFixedWidth(256);
  Progress->setTextVisible(false);
  Progress->setValue(0);
  statusBar()->addWidget(SelectionPanel);
  statusBar()->addWidget(FilePanel);
  statusBar()->addWidget(Progress);
  auto* last = new QLabel(this);
  last->setFixedWidth(50);
  statusBar()->addWidget(last);

  connect(ConnectButton, &QPushButton::clicked, this, [this] { core_.Connect(); });
  connect(UpdateButton, &QPushButton::clicked, this, [this] { core_.UpdateClicked(); });
  connect(CloseButton, &QPushButton::clicked, this, [this] { close(); });
  // Fires for keyboard moves as well as clicks. The row is -1 when no cell is current, which
  // reaches the core as 0.
  connect(Grid, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) { ShowPreviewOfRow(row); });

  core_.OnListChanged = [this] { RefreshGrid(); };
  core_.OnSelectionText = [this](const std::string& text) {
    SelectionPanel->setText(Text(text));
    UpdateButton->setEnabled(core_.DownloadCount() > 0);
  };
  core_.OnStatusFile = [this](const std::string& text) {
    FilePanel->setText(Text(text));
    // Paints at once, so the file name shows even while the core is busy and does not return to
    // the event loop.
    statusBar()->repaint();
  };
  core_.OnListShown = [this] {
    Grid->setFocus();
    ShowPreviewOfRow(Grid->currentRow());
  };
  core_.OnBusy = [](bool busy) {
    // Qt stacks override cursors, so each call with true needs its own call with false.
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
  };
  core_.OnCloseWindow = [this] { close(); };
  core_.OnProgress = [this](std::int64_t total, std::int64_t now) {
    // The bar takes int values, so a total of 3000000000 is cut to 2147483647. A total of 0 gives
    // a maximum of 1, because a range from 0 to 0 would show Qt's busy animation. The maximum is
    // set first, since the bar ignores a value outside its range.
    Progress->setMaximum(total > 0 ? static_cast<int>(total > INT32_MAX ? INT32_MAX : total) : 1);
    Progress->setValue(static_cast<int>(now > INT32_MAX ? INT32_MAX : now));
  };

  const int panelHeight = Reg_ReadInteger("PanelPreview.Height", -1);
  const int currentWidth = Reg_ReadInteger("gbPreviewCurrent.Width", -1);
  // -1 means nothing was stored, and the default split stays. At the starting height of 600 a
  // stored 200 asks for 400 above and 200 below.
  if (panelHeight > 0) splitter_->setSizes({height() - panelHeight, panelHeight});
  if (currentWidth > 0) previewSplitter_->setSizes({currentWidth, width() - currentWidth});
  RefreshGrid();
}

// In RunFetchora the core is declared before the window and still saves its log afterwards; a
// callback left in place would reach into a destroyed window.
TfDownloader::~TfDownloader() {
  core_.OnListChanged = nullptr;
  core_.OnSelectionText = nullptr;
  core_.OnStatusFile = nullptr;
  core_.OnListShown = nullptr;
  core_.OnBusy = nullptr;
  core_.OnCloseWindow = nullptr;
  core_.OnProgress = nullptr;
}

// Appends to the caption already there, so it should run once, and after the form has been
// translated.
void TfDownloader::PrepareShow() {
  std::string version = GetProgramFileVersion();
  // The first character of the version is left out. The test for empty is needed because substr(1)
  // throws on an empty string.
  setWindowTitle(windowTitle() + "   " + Text(core_.VersionFolder()) + Text(version.empty() ? "" : version.substr(1)));
  QStringList headings{""};
  // Five headings follow the blank one of the tick column, which makes six; without a language
  // file they are empty.
  for (int id = 7000; id <= 7004; ++id) {
    std::string text;
    if (Translator && Translator->HasLanguageFile()) text = Translator->GetFormString("fDownloader", id);
    headings << Text(text);
  }
  Grid->setHorizontalHeaderLabels(headings);
}

void TfDownloader::RefreshGrid() {
  const TUpdateList& list = core_.UpdateList();
  const int current = Grid->currentRow();
  // Rebuilding the rows and moving the current cell would otherwise fire currentCellChanged and
  // load previews halfway through. The previews are therefore not refreshed here; the OnListShown
  // callback does that.
  Grid->blockSignals(true);
  Grid->setRowCount(list.empty() ? 1 : static_cast<int>(list.size()));
  // New items clear the colours and icons of the last fill, and guarantee that the item calls
  // below never return null.
  for (int r = 0; r < Grid->rowCount(); ++r)
    for (int c = 0; c < 6; ++c) Grid->setItem(r, c, new QTableWidgetItem());
  QIcon upToDate = style()->standardIcon(QStyle::SP_DialogApplyButton);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const TUpdateInfo& e = list[i];
    const int r = static_cast<int>(i);
    auto* tick = Grid->item(r, 0);
    tick->setText(e.uiDownload ? "1" : "0");
    // The order matters: a file that is not installed and may only replace an existing one is red,
    // even if it is also optional. Lime marks the other files that are optional or were not needed
    // at parse time, grey the rest.
    if (!e.uiLocalAvailable && e.uiUpdateOnlyExisting) tick->setBackground(kRed);
    else if (e.uiOptional || !e.uiNeeded) tick->setBackground(kLime);
    else tick->setBackground(kLightGrey);
    Grid->item(r, 1)->setText(Text(e.uiFileName));
    Grid->item(r, 2)->setText(Text(e.uiFolder));
    Grid->item(r, 3)->setText(Text(GridVersion(e.uiCurrentVersion, e.uiCurrentDateStr)));
    Grid->item(r, 4)->setText(Text(GridVersion(e.uiInternetVersion, e.uiInternetDateStr)));
    for (int c = 3; c <= 4; ++c) {
      Grid->item(r, c)->setBackground(kLightGrey);
      Grid->item(r, c)->setForeground(Qt::black);
    }
    bool newer = false;
    try {
      newer = IsNewer(e.uiCurrentVersion, e.uiInternetVersion, e.uiCurrentDateStr, e.uiInternetDateStr);
    } catch (const std::exception&) {
    }
    // Both tests are needed: without the first, a file that is not installed could get the icon.
    if (e.uiLocalAvailable && !newer) Grid->item(r, 3)->setIcon(upToDate);
    Grid->item(r, 5)->setText(Text(e.uiComment));
  }
  // The first file is current once there are files; the grid's first row
  // is the first file (the heading is no row).
  if (current >= 0 && current < Grid->rowCount()) Grid->setCurrentCell(current, 1);
  else if (!list.empty()) Grid->setCurrentCell(0, 1);
  Grid->blockSignals(false);
  LayoutColumns();
}

void TfDownloader::ShowPreviewOfRow(int row) {
  // Grid row r shows entry r; the core counts rows from the heading.
  const TPreview p = core_.ShowPreview(row + 1);
  if (!p.Valid) return;
  PreviewFileName->setText(Text(p.FileName));
  MemoPreviewCurrent->setPlainText(Text(p.Current));
  MemoPreviewInternet->setPlainText(Text(p.Internet));
}

void TfDownloader::LayoutColumns() {
  Grid->setColumnWidth(0, 30);
  Grid->setColumnWidth(3, 130);
  Grid->setColumnWidth(4, 130);
  // 290 of the 298 go to the three fixed columns, and 8 stay spare. A viewport 798 wide leaves
  // 500: 125 each for name and folder, 250 for the comment.
  const int d = Grid->viewport()->width() - 298;
  Grid->setColumnWidth(1, d / 4);
  Grid->setColumnWidth(2, d / 4);
  Grid->setColumnWidth(5, d / 2);
}

void TfDownloader::resizeEvent(QResizeEvent* e) {
  TfUniForm::resizeEvent(e);
  LayoutColumns();
}

bool TfDownloader::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Grid && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Space) {
      const int row = Grid->currentRow();
      if (row >= 0 && row < static_cast<int>(core_.UpdateList().size())) core_.ToggleEntry(row + 1);
      // Space is consumed even on the blank row, so the table's own key handling never sees it.
      return true;
    }
  }
  if (watched == Grid->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QModelIndex index = Grid->indexAt(mouse->position().toPoint());
    // The blank row of an empty list has a valid index too, hence the last test. The press is not
    // consumed, so the grid goes on to make the clicked row current.
    if (mouse->button() == Qt::LeftButton && index.isValid() && index.column() == 0 && !core_.UpdateList().empty())
      core_.ToggleEntry(index.row() + 1);
  }
  return TfUniForm::eventFilter(watched, event);
}

void TfDownloader::closeEvent(QCloseEvent* e) {
  if (!closeDone_) {
    // Set before anything else, so that a second close arriving during the steps below, for
    // example through OnCloseWindow, is just accepted and does not run them again.
    closeDone_ = true;
    core_.CloseQuery();
    // Both sizes are read back by the constructor of the next window.
    Reg_WriteInteger("PanelPreview.Height", PanelPreview->height());
    Reg_WriteInteger("gbPreviewCurrent.Width", PreviewCurrentBox->width());
    TfUniForm::closeEvent(e);
    core_.Closed();
    e->accept();
    // Must stay last: in RunFetchora this ends the event loop, and what the core does on closing
    // has to be finished by then.
    if (OnClosed) OnClosed();
    return;
  }
  e->accept();
}
