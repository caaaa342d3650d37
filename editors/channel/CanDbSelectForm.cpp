#include "editors/channel/CanDbSelectForm.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <filesystem>
#include <memory>

#include "app/FormCentring.h"
#include "app/PictureEdit.h"
#include "comm/BasicLogger.h"
#include "editors/channel/ChannelGridFrame.h"
#include "editors/interface/CanDbSelect.h"
#include "editors/interface/DbcConverterBinding.h"
#include "editors/interface/DbcImport.h"
#include "frame/FrameWidgets.h"
#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "platform/AtomicFile.h"
#include "settings/Channel.h"
#include "settings/LogClient.h"
#include "settings/SettingTextReader.h"
#include "settings/SettingTextWriter.h"

#include <unordered_map>

std::function<std::int64_t()> CanDbSelectClock = [] {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
};

namespace {

// The channels of a converted file; false when it cannot be read.
bool ReadLdd(const std::string& path, T_Channels& channels) {
  std::string text, error;
  if (!platform::ReadWholeFile(path, text, &error)) {
    ProtError("Unable to read " + path + ": " + error);
    return false;
  }
  channels = T_Channels();
  return ReadChannelSettingText(SplitSettingLines(text), channels);
}

class TfCanDBSelect : public QDialog {
 public:
  TfCanDBSelect(const std::string& lddPath, const TChannelGridFrame* sourceGrid, const TChannelArray& slotList,
                bool channelsOnly, QWidget* parent)
      : QDialog(parent), model_(slotList, channelsOnly), channelsOnly_(channelsOnly) {
    logger_.Setting.ChannelSetting.emplace();
    setObjectName("fCanDBSelect");
    setWindowTitle("Select CAN-DB channels");
    auto* top = new QVBoxLayout(this);
    Grid = new TChannelGridFrame(this);
    Grid->setObjectName("ChannelGridFrame");
    top->addWidget(Grid, 1);
    auto* panel = new QHBoxLayout;
    panel->addWidget(new QLabel("Filter", this));
    FilterEdit = new TPictureEdit(this);
    FilterEdit->setObjectName("FilterEdit");
    FilterEdit->setMaxLength(32);
    panel->addWidget(FilterEdit);
    const auto button = [&](const char* name, const char* text) {
      auto* b = new QPushButton(text, this);
      b->setObjectName(name);
      panel->addWidget(b);
      return b;
    };
    QPushButton* load = button("LoadButton", "Load CAN-DB");
    QPushButton* all = button("SelectAllButton", "Select &all");
    QPushButton* none = button("UnSelectAllButton", "&Unselect all");
    QPushButton* marked = button("SelectMarkedButton", "Select &marked");
    QPushButton* unmarked = button("UnselectMarkedButton", "U&nselect marked");
    top->addLayout(panel);
    auto* lower = new QHBoxLayout;
    SingleBox = new QCheckBox("Record each imported channel as single channel if possible", this);
    SingleBox->setObjectName("CreateSingleChannelsBox");
    SingleBox->setChecked(!GetCombineCanDBChannels());
    lower->addWidget(SingleBox);
    lower->addStretch();
    QPushButton* ok = new QPushButton("&OK", this);
    ok->setObjectName("btnOk");
    QPushButton* cancel = new QPushButton("&Cancel", this);
    cancel->setObjectName("btnCancel");
    lower->addWidget(ok);
    lower->addWidget(cancel);
    top->addLayout(lower);
    resize(900, 600);
    if (Translator) Translator->TranslateForm(this);

    Timer = new QTimer(this);
    Timer->setObjectName("ApplyFilterTimer");
    Timer->setInterval(100);
    FilterEdit->setText("*");

    // The grid: the source grid's columns, without value, digits and
    // voltage; the switch column reads "Select".
    Grid->LoadColumns();
    if (sourceGrid) {
      Grid->ColOrder = sourceGrid->ColOrder;
      Grid->ColWidths = sourceGrid->ColWidths;
    }
    Grid->fShowCANGroups = false;
    Grid->ComputeUpdateMessage = false;
    const auto hide = [&](int col) { Grid->ColWidths[static_cast<std::size_t>(col)] = 0; };
    if (!channelsOnly) {
      Grid->ColWidths[1] += Grid->ColWidths[16];
      hide(16);
    }
    Grid->ColWidths[2] += Grid->ColWidths[3];
    hide(3);
    for (int col : {5, 6, 18}) hide(col);
    if (Grid->TransmitListTimer()) Grid->TransmitListTimer()->stop();

    model_.CurrentDbcFileName = DbcFileBaseName(lddPath);
    ReadLdd(lddPath, Channels());
    model_.LoadSelection(Channels());
    Show();

    connect(FilterEdit, &QLineEdit::textEdited, this, [this] {
      model_.FilterChanged(CanDbSelectClock());
      Timer->start();
    });
    connect(Timer, &QTimer::timeout, this, [this] { TimerTick(); });
    connect(all, &QPushButton::clicked, this, [this] { Switch(true, false); });
    connect(none, &QPushButton::clicked, this, [this] { Switch(false, false); });
    connect(marked, &QPushButton::clicked, this, [this] { Switch(true, true); });
    connect(unmarked, &QPushButton::clicked, this, [this] { Switch(false, true); });
    connect(load, &QPushButton::clicked, this, [this] { Load(); });
    connect(ok, &QPushButton::clicked, this, [this] {
      Grid->SetLoggerToNil();
      model_.Confirm(Channels(), SingleBox->isChecked(), Translator ? Translator->EventPath() : std::string(),
                     Translator ? Translator->LDDPath() : std::string());
      accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  }
  ~TfCanDBSelect() override { Grid->SetLoggerToNil(); }

  T_Channels Picked() const { return model_.GetSelectedChannels(); }

  TChannelGridFrame* Grid = nullptr;
  TPictureEdit* FilterEdit = nullptr;
  QCheckBox* SingleBox = nullptr;
  QTimer* Timer = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_A && (e->modifiers() & Qt::AltModifier)) {
      TCanDbSelectModel::InvertAll(Channels());
      Refresh();
      return;
    }
    QDialog::keyPressEvent(e);
  }

 private:
  T_Channels& Channels() { return *logger_.Setting.ChannelSetting; }

  void Show() {
    Grid->ShowDataLoggerStatic(&logger_);
    Refresh();
  }
  void Refresh() {
    Grid->RefreshData();
    const int col = Grid->ColOf(1);
    if (!Grid->Cells.empty() && col >= 0 && col < static_cast<int>(Grid->Cells[0].size()))
      Grid->Cells[0][static_cast<std::size_t>(col)] = "Select";
    ApplyRows();
  }
  void ApplyRows() { ShowRowsMatching(*Grid, Channels(), filter_, rows_); }
  void TimerTick() {
    if (!model_.FilterDue(CanDbSelectClock())) return;
    Timer->stop();
    ProtWrite("Filtering...");
    std::string text = FilterEdit->text().toStdString();
    int caret = 0;
    if (model_.CompleteFilter(text, caret, CanDbSelectClock())) {
      FilterEdit->setText(QString::fromStdString(text));
      FilterEdit->setCursorPosition(caret);
      Timer->start();
      return;
    }
    filter_ = text;
    ApplyRows();
  }
  void Switch(bool on, bool onlyMarked) {
    TCanDbSelectModel::SwitchVisible(Channels(), rows_, on, onlyMarked);
    Refresh();
  }
  void Load() {
    std::string dbc;
    if (!AskDbcFileName(dbc) || dbc.empty() || !std::filesystem::is_regular_file(dbc)) return;
    const std::string ldd = DbcConversionTarget(dbc);
    if (ldd.empty()) return;
    Grid->SetLoggerToNil();
    T_Channels current = std::move(Channels());
    model_.SwitchFile(current, ldd);
    CallConvertDbcToLdd(dbc, ldd);
    logger_.Setting.ChannelSetting.emplace();
    ReadLdd(ldd, Channels());
    model_.LoadSelection(Channels());
    Show();
  }

  TCanDbSelectModel model_;
  bool channelsOnly_;
  TBasicLogger logger_{nullptr, 0, false};
  std::string filter_ = "*";
  std::vector<bool> rows_;
};

bool Run(const std::string& lddPath, const TChannelGridFrame* sourceGrid, const TChannelArray& slotList,
         bool channelsOnly, T_Channels* picked) {
  if (!std::filesystem::is_regular_file(lddPath)) return false;
  QWidget* owner = FrameWidgets() ? FrameWidgets()->MainForm() : nullptr;
  TfCanDBSelect form(lddPath, sourceGrid, slotList, channelsOnly, owner);
  Zentrieren(&form);
  const bool ok = form.exec() == QDialog::Accepted;
  if (picked) *picked = form.Picked();
  return ok;
}

}  // namespace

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
  std::unordered_map<const T_Channel*, std::size_t> index;
  for (int i = 0; i < Channels.Count(); ++i) index[Channels[i]] = static_cast<std::size_t>(i);
  Visible.assign(static_cast<std::size_t>(Channels.Count()), false);
  QTableView* view = Grid.Grid();
  view->setUpdatesEnabled(false);
  for (int r = 1; r <= Grid.Count(); ++r) {
    const bool show = (*visible)[static_cast<std::size_t>(r - 1)];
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

bool ChooseChannelsFromLdd(const std::string& lddPath, const TChannelGridFrame* sourceGrid, T_Channels& picked) {
  return Run(lddPath, sourceGrid, {}, true, &picked);
}
