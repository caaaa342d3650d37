/*
 * Runs the modal dialog that edits the options of a stream decompression and its list of
 * additional channels. The list exists twice: options_.Channels, which the decisions work on, and
 * the channel setting of the scratch logger list_, which the grid shows. Every command that
 * changes the list goes through Edit, which takes the grid's list into options_, applies the
 * change and shows the result again. OK also takes the check boxes over and saves; Cancel closes
 * without that step.
 */
#include "recorded/forms/StreamOptions.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "frame/widgets/FormCentring.h"
#include "frame/widgets/WidgetServices.h"
#include "comm/BasicLogger.h"
#include "editors/channel/ChannelGridFrame.h"
#include "editors/channel/CanDbSelectForm.h"
#include "editors/interface/DbcConverterBinding.h"
#include "editors/interface/DbcImport.h"
#include "frame/FrameWidgets.h"
#include "frame/Translator.h"
#include "platform/UiService.h"
#include "recorded/ZerteilerThread.h"

// Builds the widgets, prepares the grid columns, loads the options for Logger, fills the empty
// hooks and shows the list. The buttons are connected last, so no click can run Edit before list_
// holds a channel setting.
TfStreamOptions::TfStreamOptions(TBasicLogger* Logger, const std::string& FileName, QWidget* parent)
    : QDialog(parent), list_(std::make_unique<TBasicLogger>(nullptr, 0, false)) {
  // The grid shades the logger's own channels while the window exists.
  MarkOrgChannels = true;
  setObjectName("fStreamOptions");
  setWindowTitle(WidgetText(TStreamOptions::Caption(FileName)));
  auto* GroupBox1 = new QGroupBox("Stream analysis", this);
  TimeChannelBox = new QCheckBox("Create time and ID channels", GroupBox1);
  StreamContentBox = new QCheckBox("Show information about stream content", GroupBox1);
  auto* g1 = new QHBoxLayout(GroupBox1);
  g1->addWidget(TimeChannelBox);
  g1->addWidget(StreamContentBox);
  auto* GroupBox4 = new QGroupBox("Channels to extract additionally", this);
  ChannelGridFrame = new TChannelGridFrame(GroupBox4);
  auto* g4 = new QVBoxLayout(GroupBox4);
  g4->addWidget(ChannelGridFrame);

  btnOk = new QPushButton("&OK", this);
  btnCancel = new QPushButton("&Cancel", this);
  LoadButton = new QPushButton("Load CAN-DB", this);
  SelectAllButton = new QPushButton("Select &all", this);
  UnSelectAllButton = new QPushButton("&Unselect all", this);
  ShowOptionsBox = new QCheckBox("Show options before decompress", this);
  Button1 = new QPushButton("Load setting", this);
  AddButton = new QPushButton("Add Channel", this);
  RemoveButton = new QPushButton("Remove selected channels", this);
  auto* Panel1 = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{LoadButton, Button1, AddButton, RemoveButton, SelectAllButton,
                                                     UnSelectAllButton, ShowOptionsBox})
    Panel1->addWidget(w);
  Panel1->addStretch();
  Panel1->addWidget(btnOk);
  Panel1->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GroupBox1);
  layout->addWidget(GroupBox4, 1);
  layout->addLayout(Panel1);
  resize(900, 500);
  if (Translator) Translator->TranslateForm(this);

  // The switches.
  TimeChannelBox->setChecked(options_.CreateStatisticChannels);
  StreamContentBox->setChecked(options_.ShowStreamStatistics);
  ShowOptionsBox->setChecked(options_.ShowOptions);

  // The grid: no live values, the columns of the stream list.
  ChannelGridFrame->LoadColumns();
  const TGridColumns columns = TStreamOptions::StreamGridColumns();
  ChannelGridFrame->ColOrder = GridColumnOrder(columns);
  // Column 2 takes over the width of column 3 and must do so before the loop sets that width to 0.
  // With widths 80 and 60, column 2 becomes 140; after the loop it would stay at 80.
  ChannelGridFrame->ColWidths[2] += ChannelGridFrame->ColWidths[3];
  for (int hidden : {3, 5, 6, 16, 18}) ChannelGridFrame->ColWidths[static_cast<std::size_t>(hidden)] = 0;
  ChannelGridFrame->ComputeUpdateMessage = false;
  // Lets eventFilter see the grid's keys before the grid handles them.
  ChannelGridFrame->Grid()->installEventFilter(this);

  options_.Load(Logger);
  // This hook and the two below are set only where still empty, so one already present in options_
  // stays in use.
  if (!options_.ConvertDbcToLdd)
    options_.ConvertDbcToLdd = [](const std::string& dbc) {
      // Into the private working folder of every DBC conversion, so that no
      // setting file of the user is deleted.
      const std::string target = DbcConversionTarget(dbc);
      // With no target folder the conversion is skipped and the empty name goes back to the
      // caller.
      if (!target.empty()) CallConvertDbcToLdd(dbc, target);
      return target;
    };
  if (!options_.AskDbcFileName)
    options_.AskDbcFileName = []() -> std::optional<std::string> {
      std::string name;
      // A refused choice becomes nullopt, which the caller can tell apart from a file name.
      if (!::AskDbcFileName(name)) return std::nullopt;
      return name;
    };
  if (!options_.ChooseChannelsFromLdd)
    options_.ChooseChannelsFromLdd = [this](const std::string& ldd, T_Channels& picked) {
      // The hook captures the window because it needs the grid frame. It is stored in the window's
      // own options_; a copy of it must not be called after the window is gone.
      return ::ChooseChannelsFromLdd(ldd, ChannelGridFrame, picked);
    };
  // Fills list_ for the first time; from here on TakeList finds a channel setting to read.
  ShowList();

  connect(btnOk, &QPushButton::clicked, this, &TfStreamOptions::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(LoadButton, &QPushButton::clicked, this, [this] { Edit([this] { options_.LoadCanDb(); }); });
  connect(SelectAllButton, &QPushButton::clicked, this, [this] { Edit([this] { options_.SwitchAll(true); }); });
  connect(UnSelectAllButton, &QPushButton::clicked, this, [this] { Edit([this] { options_.SwitchAll(false); }); });
  connect(Button1, &QPushButton::clicked, this, [this] {
    platform::FilePrompt p;
    p.caption = "Load setting";
    p.folder = Translator ? Translator->LDDPath() : std::string();
    p.filter = "Logger-Setting-File|*.LDD|Any File|*.*";
    // The file is asked for before Edit starts, so a cancelled prompt leaves list and grid
    // untouched.
    if (const auto file = platform::Ui().AskOpenFileName(p)) Edit([this, f = *file] { options_.LoadSetting(f); });
  });
  // The click moved the focus to the button; the second argument true gives it back to the grid,
  // so that Insert and Delete work there at once.
  connect(AddButton, &QPushButton::clicked, this, [this] { Edit([this] { options_.AddStreamChannel(); }, true); });
  connect(RemoveButton, &QPushButton::clicked, this,
          [this] { Edit([this] { options_.RemoveSelectedStreamChannels(); }, true); });
}

// The flag lives outside the window, so it has to be cleared here; it goes off whatever its value
// was before the window opened.
TfStreamOptions::~TfStreamOptions() { MarkOrgChannels = false; }

// Brings the grid's list into options_. Without a channel setting in list_ the former
// options_.Channels stay.
void TfStreamOptions::TakeList() {
  if (list_->Setting.ChannelSetting) options_.Channels = *list_->Setting.ChannelSetting;
}

void TfStreamOptions::ShowList() {
  // emplace starts a fresh channel setting in place of the old one, so the grid must be given the
  // logger again right after.
  list_->Setting.ChannelSetting.emplace() = options_.Channels;
  ChannelGridFrame->ShowDataLoggerStatic(list_.get());
}

// The order matters: without TakeList first, ShowList would overwrite what the user typed into the
// grid with the older list. The row is read before the change because showing the list again may
// move it.
void TfStreamOptions::Edit(const std::function<void()>& change, bool focusGrid) {
  TakeList();
  const int row = ChannelGridFrame->Row();
  change();
  ShowList();
  const int rows = options_.Channels.Count();
  // Keeps the cursor on a channel row, counted from 1, or on 0 for an empty list. From row 5 of 5
  // with two channels removed, min(max(5, 1), 3) gives row 3.
  ChannelGridFrame->CurRow = rows == 0 ? 0 : std::min(std::max(row, 1), rows);
  if (focusGrid) ChannelGridFrame->Grid()->setFocus();
}

// Cells may have been edited since the last Edit, so the list is taken once more before saving.
// The base accept comes last, as it ends exec.
void TfStreamOptions::accept() {
  TakeList();
  options_.CreateStatisticChannels = TimeChannelBox->isChecked();
  options_.ShowStreamStatistics = StreamContentBox->isChecked();
  options_.ShowOptions = ShowOptionsBox->isChecked();
  options_.Save();
  QDialog::accept();
}

// Acts on keys sent to the grid itself, so a Delete that a cell editor handles removes no channel.
// The key is not swallowed; it passes on to the base class after the edit.
bool TfStreamOptions::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ChannelGridFrame->Grid() && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Delete) Edit([this] { options_.RemoveSelectedStreamChannels(); });
    else if (key == Qt::Key_Insert) Edit([this] { options_.AddStreamChannel(); });
  }
  return QDialog::eventFilter(watched, event);
}

bool ShowStreamOptionsWindow(TBasicLogger* Logger, const std::string& FileName) {
  TfStreamOptions form(Logger, FileName, FrameWidgets() ? FrameWidgets()->MainForm() : nullptr);
  Zentrieren(&form);
  return form.exec() == QDialog::Accepted;
}

void InstallStreamOptionsWindow() {
  // Each call builds its own window and blocks until it is closed, so Logger has to stay alive
  // only for the call.
  SetStreamOptionsFunction([](TBasicLogger& Logger, const std::string& FileName) {
    return ShowStreamOptionsWindow(&Logger, FileName);
  });
}
