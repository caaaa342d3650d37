/*
 * Shows one table of a logger with its figures and lets the user load, show, unload or save it.
 * SetData chooses the table, refreshes the labels and decides which buttons are enabled; the click
 * handlers call it again after they change the table. Table points into the logger's own table
 * list, while Setting is this frame's member, assigned from the logger in SetData and used for the
 * decisions about buttons and reading. Loading and unloading also post a change message to the
 * main window. Loading, showing and saving keep the search paused until they return, dialogs
 * included.
 */
#include "editors/logger/TableFrame.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cctype>
#include <filesystem>

#include "frame/widgets/WidgetServices.h"
#include "comm/BasicLogger.h"
#include "comm/CommEvents.h"
#include "comm/LDataSourceComm.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/ObjectIds.h"
#include "comm/SuspendStack.h"
#include "editors/logger/TableFrameModel.h"
#include "frame/Translator.h"
#include "platform/AtomicFile.h"
#include "platform/PathNames.h"
#include "platform/UiService.h"
#include "settings/ChannelValues.h"
#include "settings/LogClient.h"
#include "settings/ProcessHelpers.h"
#include "settings/SettingTextWriter.h"
#include "settings/SettingsServices.h"
#include "settings/TableFiles.h"

// Empty until someone assigns it; ShowButtonClick tests it before the call.
std::function<void(const TLoggerTable&)> TTableFrame::ShowTableProc;
std::function<void(const std::string&, const std::vector<std::string>&)> TTableFrame::RunProgramProc =
    [](const std::string& program, const std::vector<std::string>& arguments) { RunProgram(program, arguments, false); };

namespace {

// Ties the push and pop of the search suspend to a scope, so that the many early returns in the
// handlers cannot leave the search suspended.
class TableFrameSearchPause {
 public:
  TableFrameSearchPause() { SettingsServices().PushSearchSuspend(); }
  ~TableFrameSearchPause() { SettingsServices().PopSearchSuspend(); }
  TableFrameSearchPause(const TableFrameSearchPause&) = delete;
  TableFrameSearchPause& operator=(const TableFrameSearchPause&) = delete;
};

// A device link whose port is released at the moment takes it again for
// the command and gives it back afterwards. Both happen while the search
// thread is paused, so that it never meets the port half taken.
class PortForCommand {
 public:
  explicit PortForCommand(TLoggerDataSource* Source) {
    // The cast gives null for a null source or another kind of source. link_ then stays null and
    // the destructor releases nothing, just as when the port was not released beforehand.
    auto* link = dynamic_cast<TLDataSourceComm*>(Source);
    if (link && link->Comm() && link->Comm()->ComReleased) {
      link_ = link;
      link_->ReAssignComInterface();
    }
  }
  ~PortForCommand() {
    if (link_) link_->ReleaseComInterface();
  }
  PortForCommand(const PortForCommand&) = delete;
  PortForCommand& operator=(const PortForCommand&) = delete;

 private:
  TLDataSourceComm* link_ = nullptr;
};

std::string TableFrameUpper(std::string t) {
  // The step through unsigned char is needed because toupper is undefined for negative char
  // values, which bytes above 127 can be.
  for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return t;
}

std::string TableFolder() {
  std::string f = SettingsServices().TablePath();
  // An empty path stays empty; adding the slash would turn it into the root folder.
  if (!f.empty() && f.back() != '/') f += '/';
  return f;
}

// The table's text as a table file: its section for table number 0.
std::string TableFileText(const TLoggerTable& Table) {
  // The number is changed on a copy, so the logger's table keeps its own.
  TLoggerTable copy = Table;
  copy.Number = 0;
  return BuildSingleTableCommmand(copy);
}

}  // namespace

TTableFrame::TTableFrame(QWidget* parent) : QFrame(parent) {
  setObjectName("TableFrame");
  auto* v = new QVBoxLayout(this);
  auto* box = new QGroupBox;
  auto* f = new QFormLayout(box);
  for (const char* c : {"Name", "Type", "Max Entries", "Current entries", "Entry size", "Usage count",
                        "Multiplicator", "Offset", "Number"}) {
    auto* value = new QLabel;
    f->addRow(c, value);
    // SetData finds the labels again by these captions, so they have to match the ones
    // TableFigures returns.
    Values[c] = value;
  }
  auto* buttons = new QHBoxLayout;
  LoadButton = new QPushButton("&Load from disk");
  ShowButton = new QPushButton("&Show");
  UnloadButton = new QPushButton("&Unload");
  SaveButton = new QPushButton("&Save to disk");
  for (QPushButton* b : {LoadButton, ShowButton, UnloadButton, SaveButton}) buttons->addWidget(b);
  f->addRow(buttons);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(box);
  row->addStretch();
  // The box stands 10 pixels from the top, centred.
  v->setContentsMargins(v->contentsMargins().left(), 10, v->contentsMargins().right(), v->contentsMargins().bottom());
  v->addLayout(row);
  v->addStretch();
  connect(LoadButton, &QPushButton::clicked, this, [this] { LoadButtonClick(); });
  connect(ShowButton, &QPushButton::clicked, this, [this] { ShowButtonClick(); });
  connect(UnloadButton, &QPushButton::clicked, this, [this] { UnloadButtonClick(); });
  connect(SaveButton, &QPushButton::clicked, this, [this] { SaveButtonClick(); });
  // Starts in the empty state: labels cleared and the four buttons disabled.
  SetData(nullptr, nullptr);
}

void TTableFrame::SetData(TBasicLogger* aLogger, TLoggerTable* aTable) {
  Logger = aLogger;
  Table = aTable;
  if (!Logger || !Table) {
    Setting = TSetting();
    for (QPushButton* b : {LoadButton, ShowButton, UnloadButton, SaveButton}) b->setEnabled(false);
    for (auto& [caption, label] : Values) label->clear();
    return;
  }
  // Taken anew on each call, so SetData must run after the logger's setting changes or the button
  // and read decisions work on old values.
  Setting = Logger->Setting;
  for (const auto& [caption, value] : TableFigures(*Table)) Values[caption]->setText(WidgetText(value));
  const TTableButtons b = TableButtons(Setting, *Table);
  LoadButton->setEnabled(b.Load);
  ShowButton->setEnabled(b.Show);
  UnloadButton->setEnabled(b.Unload);
  SaveButton->setEnabled(b.Save);
}

// Finds the table's index by comparing addresses under the collection's lock. The message is
// posted even without a match, then with a default id. Logger must not be null when a collection
// exists.
void TTableFrame::ReportChange() {
  TObjectId id;
  if (TLoggerSystemCollection* systems = CurrentLoggerSystems()) {
    auto lock = systems->Lock();
    const auto& tables = Logger->Setting.TableSetting;
    for (std::size_t i = 0; i < tables.size(); ++i)
      if (&tables[i] == Table) id = TableObjectId(*systems, *Logger, static_cast<int>(i));
  }
  SettingsServices().PostMainWindowMessage(kMsgCommEvent, 1000, id.ToMessageArgument());
}

void TTableFrame::LoadButtonClick() {
  if (!Logger || !Table) return;
  TableFrameSearchPause pause;
  platform::FilePrompt prompt;
  prompt.filter = "Text-Tablefiles|*.TBL|Tablefiles|*.TAB|Comma separated files|*.CSV|Any Files|*.*";
  prompt.defaultExtension = "TBL";
  prompt.folder = TableFolder();
  const auto chosen = platform::Ui().AskOpenFileName(prompt);
  if (!chosen) return;
  std::string file = *chosen;
  if (TableFrameUpper(std::filesystem::path(file).extension().string()) == ".CSV") {
    // A CSV file is accepted only when bit 0x1000 of the type is set; it is first converted to a
    // TBL file, which then takes the same import path as the others.
    if ((Table->Typ & 0x1000) == 0) {
      platform::Ui().ShowMessage("CSV-Tables are only allowed for interpolating tables!");
      return;
    }
    std::string tbl;
    if (!ConvertCsvToTblFile(file, tbl)) return;
    file = tbl;
  }
  // Copied before the import, which may overwrite the name this view refers to.
  const std::string oldName(Table->Name.view());
  auto& tables = Logger->Setting.TableSetting;
  int index = -1;
  for (std::size_t i = 0; i < tables.size(); ++i)
    if (&tables[i] == Table) index = static_cast<int>(i);
  // The index is worked out before the import because Table is an address inside the vector;
  // afterwards the pointer is taken again from the index, in case the elements have moved.
  if (index < 0 || !ImportTableFile(Logger->Setting, index, file)) return;
  Table = &Logger->Setting.TableSetting[static_cast<std::size_t>(index)];
  // A table called GAP, in any case, keeps the name it had before the import.
  if (TableFrameUpper(oldName) == "GAP") Table->Name = oldName.substr(0, 20);
  SetData(Logger, Table);
  ReportChange();
}

bool TTableFrame::DeviceReachable() const {
  return Logger && (Logger->Connected() == TConnected::Via_Comm || Logger->Setting.TableRead);
}

// Needs Logger and Table set; both callers check this first. Always skips only the first filter:
// TableNeedsRead still has the last word. After a read SetData brings the labels, buttons and
// Setting up to date.
void TTableFrame::ReadContentsIfNeeded(bool Always) {
  if (!Logger->LoggerDataSource()) return;
  if (!(Always || TableHasToBeSend(Setting, *Table) || Table->Number >= 240)) return;
  if (!TableNeedsRead(Setting, *Table)) return;
  Logger->LoggerDataSource()->ReadTablesContent(Logger->Setting, Table->Number);
  SetData(Logger, Table);
}

void TTableFrame::StartEditor(const std::string& File) {
  // Without a Translator both paths are empty and the bare program name is started.
  const std::string program = Translator ? FindNucket(Translator->AppPath()) : std::string();
  // A missing editor gets RunProgram's own message.
  RunProgramProc(program.empty() ? std::string(Translator ? Translator->AppPath() : std::string()) + "Nucket" : program,
                 {File});
}

// Picks one of three ways after reading the contents: a table window, a temporary file written
// from the device's data, or an existing file found on disk. The latter two end in StartEditor.
void TTableFrame::ShowButtonClick() {
  if (!Table || !DeviceReachable()) return;
  TableFrameSearchPause pause;
  // Must come after the pause: destruction runs in reverse, so the port is given back before the
  // search resumes.
  PortForCommand port(Logger->LoggerDataSource());
  ReadContentsIfNeeded(true);
  if (TableShownInWindow(*Table)) {
    if (Table->Count > 0 && ShowTableProc) ShowTableProc(*Table);
    return;
  }
  if (TableFromDevice(Setting, *Table)) {
    if (Table->Count <= 0) {
      platform::Ui().ShowMessage("Table is empty!");
      return;
    }
    const std::string file = TempTableFile(TableFolder(), std::string(Table->Name.view()));
    std::string error;
    // A fresh account may not have its table folder yet.
    std::error_code ec;
    if (!file.empty()) std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    // An empty file name skips the write and takes the same error path as a failed one.
    if (file.empty() || !platform::WriteFileAtomic(file, TableFileText(*Table), &error)) {
      const std::string text = "Error saving file " + platform::PathToText(file) + ": " + platform::PathToText(error);
      ProtError(text);
      platform::Ui().ShowMessage(text, platform::MessageKind::Error);
      return;
    }
    // Replaces the mode with exactly read and write for the owner (0600) before the editor opens
    // the file.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace);
    StartEditor(file);
    // The path is captured by value because the timer fires after this function has returned. The
    // callback uses no member, so it does not depend on the frame still existing. With the error
    // code, a file already gone raises no exception.
    QTimer::singleShot(TempFileLifeMs, [file] {
      std::error_code ec;
      std::filesystem::remove(file, ec);
    });
    return;
  }
  std::string file = std::string(Table->Name.view()) + ".TBL";
  const auto component = platform::MakePathComponent(file);
  bool found = false;
  if (component) {
    // The table folder is searched before the event folder and the first hit wins, ignoring case.
    // The tree below the table folder is tried only when both fail. A name that yields no path
    // component skips all of these.
    for (const std::string& folder : {TableFolder(), SettingsServices().EventPath()}) {
      std::string f = folder;
      if (!f.empty() && f.back() != '/') f += '/';
      if (const auto hit = platform::FindPathNoCase(f + *component)) {
        file = *hit;
        found = true;
        break;
      }
    }
    if (!found) {
      file = *component;
      found = SettingsServices().FindFileInTree(TableFolder(), file);
    }
  }
  if (found)
    StartEditor(file);
  else
    platform::Ui().ShowMessage(SettingsServices().TranslatorText(3006000) + " " + std::string(Table->Name.view()));
}

void TTableFrame::UnloadButtonClick() {
  if (!Logger || !Table) return;
  // The table is changed in place, so Table stays valid for the report and the refresh that
  // follow.
  UnloadTable(*Table);
  ReportChange();
  SetData(Logger, Table);
}

void TTableFrame::SaveButtonClick() {
  if (!Table || !DeviceReachable()) return;
  TableFrameSearchPause pause;
  // Comes before the tests below, since a read can change both Setting and the entry count.
  ReadContentsIfNeeded(false);
  platform::FilePrompt prompt;
  prompt.filter = "Text-Tablefiles|*.TBL|Tablefiles|*.TAB|Any Files|*.*";
  prompt.defaultExtension = "TBL";
  prompt.folder = TableFolder();
  prompt.fileName = prompt.folder + std::string(Table->Name.view()) + ".TBL";
  if (!TableHasToBeSend(Setting, *Table)) return;
  const auto chosen = platform::Ui().AskSaveFileName(prompt);
  if (!chosen) return;
  // Tested only after the dialog, so an empty table still asks for a name, but no file is written.
  if (Table->Count <= 0) {
    platform::Ui().ShowMessage("Table is empty!");
    return;
  }
  std::string error;
  if (!platform::WriteFileAtomic(*chosen, TableFileText(*Table), &error)) {
    const std::string text = "Error saving file " + platform::PathToText(*chosen) + ": " + platform::PathToText(error);
    ProtError(text);
    platform::Ui().ShowMessage(text, platform::MessageKind::Error);
  }
}
