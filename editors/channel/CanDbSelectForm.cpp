/*
 * Shows the channels of a converted CAN database in a grid, narrows them by a name mask and lets
 * the user tick the ones to take. The window owns a private logger whose channel list is filled
 * from the file; the grid displays that logger and a selection model keeps the choice across
 * files. Every change of the ticks ends in Refresh, which redraws the grid and applies the filter
 * again. The grid holds a pointer to the private logger, so it must let go of it before the
 * channels are moved or the window is destroyed. Both entry functions at the end go through Run.
 */
#include "editors/channel/CanDbSelectForm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <utility>

#include "frame/widgets/FormCentring.h"
#include "frame/widgets/WidgetServices.h"
#include "frame/widgets/PictureEdit.h"
#include "frame/widgets/UniForm.h"
#include "comm/BasicLogger.h"
#include "editors/channel/ChannelGridFrame.h"
#include "editors/interface/CanDbSelect.h"
#include "editors/interface/DbcConverterBinding.h"
#include "editors/interface/DbcImport.h"
#include "frame/FrameWidgets.h"
#include "frame/MessageBoxes.h"
#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "platform/AtomicFile.h"
#include "settings/Channel.h"
#include "settings/LogClient.h"
#include "settings/SettingTextReader.h"
#include "settings/SettingTextWriter.h"

#include <unordered_map>

// A steady clock, so that setting the system time neither stretches nor cuts the filter delay.
std::function<std::int64_t()> CanDbSelectClock = [] {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
};

namespace {

// The channels of a converted file; false when it cannot be read.
bool ReadLdd(const std::string& path, T_Channels& channels) {
  // Reads into a local text first: when the file cannot be read, the error goes to the log and the
  // caller's channels stay as they were.
  std::string text, error;
  if (!platform::ReadWholeFile(path, text, &error)) {
    ProtError("Unable to read " + path + ": " + error);
    return false;
  }
  channels = T_Channels();
  return ReadChannelSettingText(SplitSettingLines(text), channels);
}

// The bottom panel: its buttons are placed by hand whenever its width
// changes.
class TPanel : public QWidget {
 public:
  using QWidget::QWidget;
  // Empty until the form sets it, so resizes that arrive while the form is still being built do
  // nothing.
  std::function<void()> OnResize;

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    if (OnResize) OnResize();
  }
};

class TfCanDBSelect : public TfUniForm {
 public:
  TfCanDBSelect(const std::string& lddPath, const TChannelGridFrame* sourceGrid, const TChannelArray& slotList,
                bool channelsOnly, QWidget* parent)
      : TfUniForm("TfCanDBSelect", "fCanDBSelect", parent), model_(slotList, channelsOnly), channelsOnly_(channelsOnly) {
    // Channels() dereferences this optional, so it must hold a value before anything below touches
    // the channel list.
    logger_.Setting.ChannelSetting.emplace();
    setProperty("Tag", 1000);
    setWindowTitle("Select CAN-DB channels");
    auto* body = new QWidget(this);
    auto* top = new QVBoxLayout(body);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    Grid = new TChannelGridFrame(body);
    Grid->setObjectName("ChannelGridFrame");
    top->addWidget(Grid, 1);
    Panel = new TPanel(body);
    Panel->setObjectName("Panel1");
    Panel->setFixedHeight(3 * kRow + 5);
    top->addWidget(Panel);
    setCentralWidget(body);

    const auto button = [&](const char* name, const char* text, int tag) {
      auto* b = new QPushButton(text, Panel);
      b->setObjectName(name);
      b->setProperty("Tag", tag);
      return b;
    };
    LoadButton = button("LoadButton", "Load CAN-DB", 2000);
    auto* label = new QLabel("Filter", Panel);
    label->setObjectName("Label1");
    Label1 = label;
    FilterEdit = new TPictureEdit(Panel);
    FilterEdit->setObjectName("FilterEdit");
    FilterEdit->setMaxLength(32);
    SelectAllButton = button("SelectAllButton", "Select &all", 3000);
    UnSelectAllButton = button("UnSelectAllButton", "&Unselect all", 4000);
    SelectMarkedButton = button("SelectMarkedButton", "Select &marked", 5000);
    UnselectMarkedButton = button("UnselectMarkedButton", "U&nselect marked", 6000);
    SingleBox = new QCheckBox("Record each imported channel as single channel if possible", Panel);
    SingleBox->setObjectName("CreateSingleChannelsBox");
    SingleBox->setProperty("Tag", 7000);
    SingleBox->setChecked(!GetCombineCanDBChannels());
    OkButton = button("btnOk", "&OK", 32);
    CancelButton = button("btnCancel", "&Cancel", 27);
    // Connected only now because PlaceButtons uses every button, the label, the filter field and
    // the check box without testing for null.
    Panel->OnResize = [this] { PlaceButtons(); };
    // Designed size and place, unless the window's own are stored.
    if (UseDefaultGeometry) resize(900, 600);

    Timer = new QTimer(this);
    Timer->setObjectName("ApplyFilterTimer");
    Timer->setInterval(100);
    FilterEdit->setText("*");

    // The grid: the source grid's columns, without value, digits and
    // voltage; the switch column reads the shared caption ("Select" while
    // this window is open).
    Grid->LoadColumns();
    if (sourceGrid) {
      Grid->ColOrder = sourceGrid->ColOrder;
      Grid->ColWidths = sourceGrid->ColWidths;
    }
    Grid->fShowCANGroups = false;
    Grid->ComputeUpdateMessage = false;
    const auto hide = [&](int col) { Grid->ColWidths[static_cast<std::size_t>(col)] = 0; };
    // The width of a hidden column goes to its neighbour. The addition must come before hide(),
    // which sets the width to 0.
    if (!channelsOnly) {
      Grid->ColWidths[1] += Grid->ColWidths[16];
      hide(16);
    }
    Grid->ColWidths[2] += Grid->ColWidths[3];
    hide(3);
    for (int col : {5, 6, 18}) hide(col);
    if (Grid->TransmitListTimer()) Grid->TransmitListTimer()->stop();

    model_.CurrentDbcFileName = DbcFileBaseName(lddPath);
    // The result is not needed: after a failed read the channel list is still the empty one made
    // above, and the window opens with no rows.
    ReadLdd(lddPath, Channels());
    model_.LoadSelection(Channels());
    Show();

    // textEdited fires for typing but not for setText, so text that TimerTick puts into the field
    // does not count as a new edit. Each keystroke restarts the timer.
    connect(FilterEdit, &QLineEdit::textEdited, this, [this] {
      model_.FilterChanged(CanDbSelectClock());
      Timer->start();
    });
    connect(Timer, &QTimer::timeout, this, [this] { TimerTick(); });
    connect(SelectAllButton, &QPushButton::clicked, this, [this] { Switch(true, false); });
    connect(UnSelectAllButton, &QPushButton::clicked, this, [this] { Switch(false, false); });
    connect(SelectMarkedButton, &QPushButton::clicked, this, [this] { Switch(true, true); });
    connect(UnselectMarkedButton, &QPushButton::clicked, this, [this] { Switch(false, true); });
    connect(LoadButton, &QPushButton::clicked, this, [this] { Load(); });
    connect(OkButton, &QPushButton::clicked, this, [this] {
      // The grid gives up the logger before Confirm works on its channels.
      Grid->SetLoggerToNil();
      // Placing may show messages: the window may be gone afterwards.
      QPointer<TfCanDBSelect> self(this);
      model_.Confirm(Channels(), SingleBox->isChecked(), Translator ? Translator->EventPath() : std::string(),
                     Translator ? Translator->LDDPath() : std::string());
      if (!self) return;
      ModalResult = mrOk;
      close();
    });
    // Leaves ModalResult alone, so that RunModal does not report OK.
    connect(CancelButton, &QPushButton::clicked, this, [this] { close(); });
  }
  // logger_ is a member and dies before the base class deletes the child widgets. Without this the
  // grid would outlive the logger it points to.
  ~TfCanDBSelect() override { Grid->SetLoggerToNil(); }

  // Shown modally; true when OK closed it.
  bool RunModal() { return ShowModal() == mrOk; }

  // Returned by value, so the result stays usable after the form is deleted.
  T_Channels Picked() const { return model_.GetSelectedChannels(); }

  TChannelGridFrame* Grid = nullptr;
  TPanel* Panel = nullptr;
  QLabel* Label1 = nullptr;
  TPictureEdit* FilterEdit = nullptr;
  QCheckBox* SingleBox = nullptr;
  QPushButton *LoadButton = nullptr, *SelectAllButton = nullptr, *UnSelectAllButton = nullptr,
              *SelectMarkedButton = nullptr, *UnselectMarkedButton = nullptr, *OkButton = nullptr,
              *CancelButton = nullptr;
  QTimer* Timer = nullptr;

 protected:
  void showEvent(QShowEvent* e) override {
    TfUniForm::showEvent(e);  // translates: the captions' widths may change
    PlaceButtons();
  }
  // Alt+A inverts the ticks and Escape closes the window as Cancel does; other keys go to the base
  // form.
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_A && (e->modifiers() & Qt::AltModifier)) {
      TCanDbSelectModel::InvertAll(Channels());
      Refresh();
      return;
    }
    if (e->key() == Qt::Key_Escape) {
      close();
      return;
    }
    TfUniForm::keyPressEvent(e);
  }

 private:
  // Rows start at 5, 35 and 65. With buttons 25 high the last row ends at 90, inside the panel's
  // fixed height of 3 * 30 + 5 = 95.
  static constexpr int kRow = 30;
  static constexpr int kButtonHeight = 25;

  // Valid only while the optional is filled. Load replaces the list, so don't keep a reference or
  // a channel pointer across it.
  T_Channels& Channels() { return *logger_.Setting.ChannelSetting; }

  // Rows of the panel: Load, the filter and the two "all" buttons; the
  // check box and the two "marked" buttons; OK and Cancel in the middle.
  void PlaceButtons() {
    // Widths follow the caption, which translation may change, but never fall below 75.
    const auto fit = [](QAbstractButton* b) { b->resize(std::max(b->sizeHint().width(), 75), kButtonHeight); };
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(LoadButton), static_cast<QAbstractButton*>(SelectAllButton),
                               static_cast<QAbstractButton*>(UnSelectAllButton),
                               static_cast<QAbstractButton*>(SelectMarkedButton),
                               static_cast<QAbstractButton*>(UnselectMarkedButton),
                               static_cast<QAbstractButton*>(OkButton), static_cast<QAbstractButton*>(CancelButton)})
      fit(b);
    // A "marked" button stands under its "all" button: each pair as wide as
    // the wider of the two, so that neither is cut nor covers the other.
    for (auto [all, marked] : {std::pair<QAbstractButton*, QAbstractButton*>{SelectAllButton, SelectMarkedButton},
                               std::pair<QAbstractButton*, QAbstractButton*>{UnSelectAllButton, UnselectMarkedButton}}) {
      const int w = std::max(all->width(), marked->width());
      all->resize(w, kButtonHeight);
      marked->resize(w, kButtonHeight);
    }
    // Takes the final widths, so it must come after the fitting and pairing above; otherwise the
    // places would be worked out for the old sizes.
    const TCanDbSelectButtonPlaces p =
        CanDbSelectButtonPlaces(Panel->width(), OkButton->width(), SelectAllButton->width(), UnSelectAllButton->width());
    LoadButton->move(p.Load, 5);
    Label1->adjustSize();
    // Centres the label on the button row: a label 15 high lands at 5 + (25 - 15) / 2 = 10.
    Label1->move(p.Load + LoadButton->width() + 10, 5 + (kButtonHeight - Label1->height()) / 2);
    FilterEdit->setGeometry(Label1->x() + Label1->width() + 5, 5, 150, kButtonHeight);
    SelectAllButton->move(p.SelectAll, 5);
    UnSelectAllButton->move(p.UnSelectAll, 5);
    SingleBox->adjustSize();
    SingleBox->move(5, 5 + kRow + (kButtonHeight - SingleBox->height()) / 2);
    SelectMarkedButton->move(p.SelectMarked, 5 + kRow);
    UnselectMarkedButton->move(p.UnselectMarked, 5 + kRow);
    OkButton->move(p.Ok, 5 + 2 * kRow);
    CancelButton->move(p.Cancel, 5 + 2 * kRow);
  }

  void Show() {
    Grid->ShowDataLoggerStatic(&logger_);
    Refresh();
  }
  // The order matters: the caption is written after RefreshData so that the refresh cannot replace
  // it, and the row filter comes last because it works on the rows now in the grid. ColOf may give
  // a position outside the cells, hence the bounds check.
  void Refresh() {
    Grid->RefreshData();
    const int col = Grid->ColOf(1);
    if (!Grid->Cells.empty() && col >= 0 && col < static_cast<int>(Grid->Cells[0].size()))
      Grid->Cells[0][static_cast<std::size_t>(col)] = GridSwitchCaption();
    ApplyRows();
  }
  void ApplyRows() { ShowRowsMatching(*Grid, Channels(), filter_, rows_); }
  // Runs every 100 ms after an edit until the model says the delay is over. The model may then
  // complete the typed text; in that case the completed text is shown and the timer started again,
  // so the filter is applied on a later tick. Otherwise the text becomes the filter in force.
  void TimerTick() {
    if (!model_.FilterDue(CanDbSelectClock())) return;
    Timer->stop();
    ProtWrite("Filtering...");
    std::string text = SystemText(FilterEdit->text());
    int caret = 0;
    if (model_.CompleteFilter(text, caret, CanDbSelectClock())) {
      FilterEdit->setText(WidgetText(text));
      // Set after the text, because setText moves the cursor to the end.
      FilterEdit->setCursorPosition(caret);
      Timer->start();
      return;
    }
    filter_ = text;
    ApplyRows();
  }
  // Works on rows_ as the last ApplyRows left it, one flag per channel in the order of Channels().
  void Switch(bool on, bool onlyMarked) {
    TCanDbSelectModel::SwitchVisible(Channels(), rows_, on, onlyMarked);
    Refresh();
  }
  // Changes nothing until a file is chosen and a conversion target is known, so leaving early
  // keeps the current file on show. From there on it repeats the constructor's path: fresh channel
  // list, read, restore the selection, show.
  void Load() {
    std::string dbc;
    // The file dialog and the conversion can outlast this window; the guard is tested after each
    // of them before a member is used.
    QPointer<TfCanDBSelect> self(this);
    if (!AskDbcFileName(dbc) || !self || dbc.empty() || !std::filesystem::is_regular_file(dbc)) return;
    const std::string ldd = DbcConversionTarget(dbc);
    if (ldd.empty()) return;
    // Must precede the move: the grid would otherwise still show channels that have been taken out
    // of the logger.
    Grid->SetLoggerToNil();
    T_Channels current = std::move(Channels());
    // The model gets the old channels together with the new file name, before the new ones are
    // read. The old list lives until Load returns.
    model_.SwitchFile(current, ldd);
    CallConvertDbcToLdd(dbc, ldd);
    if (!self) return;
    // The list was moved from above; a new one gives the reader a defined, empty start.
    logger_.Setting.ChannelSetting.emplace();
    ReadLdd(ldd, Channels());
    model_.LoadSelection(Channels());
    Show();
  }

  TCanDbSelectModel model_;
  bool channelsOnly_;
  // Exists only to give the grid something to display; its channel list is the content of the
  // converted file.
  TBasicLogger logger_{nullptr, 0, false};
  // The mask in force, which lags behind FilterEdit while the user types. It starts as "*", the
  // same text the field is given.
  std::string filter_ = "*";
  // Indexed by channel, not by grid row; filled by ShowRowsMatching.
  std::vector<bool> rows_;
};

// False when the file does not exist, when the window vanished with its owner, or when it was not
// closed with OK. `picked` is filled whichever way the window was closed, so callers must go by
// the result.
bool Run(const std::string& lddPath, const TChannelGridFrame* sourceGrid, const TChannelArray& slotList,
         bool channelsOnly, T_Channels* picked) {
  if (!std::filesystem::is_regular_file(lddPath)) return false;
  QWidget* owner = FrameWidgets() ? FrameWidgets()->MainForm() : nullptr;
  // Before the window is made: its grid shows the caption from the start.
  const TGridSwitchCaptionScope caption;
  // Made on the heap: should its owner go while the window is open, Qt
  // frees it with the owner.
  QPointer<TfCanDBSelect> form = new TfCanDBSelect(lddPath, sourceGrid, slotList, channelsOnly, owner);
  // A stored position wins; only a window at its default geometry is centred.
  if (form->UseDefaultGeometry) Zentrieren(form);
  const bool ok = form->RunModal();
  if (!form) return false;
  if (picked) *picked = form->Picked();
  delete form;  // stores its geometry
  return ok;
}

}  // namespace

// Grid rows count from 1 here, while the view's rows and the name list count from 0, hence the r -
// 1. The names are collected for all rows first, so that an invalid mask is noticed before any row
// is touched.
bool ShowRowsMatching(TChannelGridFrame& Grid, const T_Channels& Channels, const std::string& Filter,
                      std::vector<bool>& Visible) {
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(Grid.Count()));
  for (int r = 1; r <= Grid.Count(); ++r) {
    const T_Channel* c = Grid.ChannelOfRow(r);
    names.push_back(c ? c->Data.Name.Name.str() : std::string());
  }
  const auto visible = TCanDbSelectModel::VisibleRows(names, Filter);
  if (!visible) return false;
  // Maps each channel to its place in the list, because a row is tied to its channel by pointer
  // and its number need not be the channel's index.
  std::unordered_map<const T_Channel*, std::size_t> index;
  for (int i = 0; i < Channels.Count(); ++i) index[Channels[i]] = static_cast<std::size_t>(i);
  // A channel that has no row in the grid stays false.
  Visible.assign(static_cast<std::size_t>(Channels.Count()), false);
  QTableView* view = Grid.Grid();
  // Painting is held back until all rows are set, so that the view does not redraw for each one.
  view->setUpdatesEnabled(false);
  for (int r = 1; r <= Grid.Count(); ++r) {
    const bool show = (*visible)[static_cast<std::size_t>(r - 1)];
    // Hidden equal to show means the row is in the wrong state: hidden but wanted, or visible but
    // unwanted. Rows already right are left alone.
    if (view->isRowHidden(r - 1) == show) view->setRowHidden(r - 1, !show);
    const auto it = index.find(Grid.ChannelOfRow(r));
    if (it != index.end()) Visible[it->second] = show;
  }
  view->setUpdatesEnabled(true);
  return true;
}

bool SelectDbcChannelsForLogger(const std::string& lddPath, const TChannelGridFrame* sourceGrid,
                                const TChannelArray& slotList) {
  return Run(lddPath, sourceGrid, slotList, false, nullptr);
}

// With no slots to fill, the picked channels come back as copies through `picked`.
bool ChooseChannelsFromLdd(const std::string& lddPath, const TChannelGridFrame* sourceGrid, T_Channels& picked) {
  return Run(lddPath, sourceGrid, {}, true, &picked);
}
