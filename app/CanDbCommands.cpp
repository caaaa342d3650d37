/*
 * Runs the CAN database commands: each one asks for its files, converts or exports, and reports
 * success as a bool. The DBC import places signals straight into the selected logger, while the
 * A2L and CCP commands run a converter with the logger search paused and then hand the resulting
 * setting file to OpenResult. Everything the commands need from the window comes through the
 * hooks, most of which are tested before use. InstallCanDbActions ties the commands to window
 * actions.
 */
#include "app/CanDbCommands.h"

#include <QAction>
#include <QWidget>

#include <filesystem>

#include "comm/BasicLogger.h"
#include "comm/SuspendStack.h"
#include "editors/channel/CanDbSelectForm.h"
#include "editors/channel/DbcExportCommands.h"
#include "editors/interface/DbcConverterBinding.h"
#include "editors/interface/DbcImport.h"
#include "editors/interface/DbcSlots.h"
#include "frame/MessageBoxes.h"
#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "platform/PathNames.h"

namespace {

// Replaces only the last extension and keeps the folder: "a/b.x.dbc" with ".LDD" gives
// "a/b.x.LDD".
std::string WithExtension(const std::string& path, const std::string& extension) {
  const std::filesystem::path p(path);
  return (p.parent_path() / p.stem()).string() + extension;
}

std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// The logger search pauses while a converter runs.
class SearchPaused {
 public:
  // Without a search thread nothing is pushed, and the destructor then pops nothing, so pushes and
  // pops stay paired.
  SearchPaused() : thread_(CurrentSearchThread()) {
    if (thread_) PushSearchSuspend(thread_);
  }
  // A restart of the communication meanwhile replaced the thread paused.
  ~SearchPaused() {
    if (thread_) PopSearchSuspend(CurrentSearchThread());
  }
  // A copy would pop a second time for a single push.
  SearchPaused(const SearchPaused&) = delete;
  SearchPaused& operator=(const SearchPaused&) = delete;

 private:
  platform::PausableThread* thread_;
};

// The result in the import folder is opened; the last CCP file is what a
// later update reads.
bool OpenResult(const TCanDbCommandHooks& Hooks, const std::string& source, const std::string& lastCcp) {
  // Only the file name of the source counts: "in/engine.a2l" leads to "engine.LDD" in the import
  // folder, wherever the source lies.
  const std::string result = ImportFolder() + WithExtension(FileNameOf(source), ".LDD");
  SetLastCCPFile(lastCcp);
  return Hooks.OpenSettingFile && Hooks.OpenSettingFile(result);
}

}  // namespace

bool DbcImportCommand(const TCanDbCommandHooks& Hooks) {
  TBasicLogger* logger = Hooks.SelectedLogger ? Hooks.SelectedLogger() : nullptr;
  if (!logger || !logger->Channels()) {
    ShowMessageHidingStatus(Translator ? Translator->GetStringConstant(2500001) : "2500001");
    return false;
  }
  std::string dbc;
  if (!AskDbcFileName(dbc)) return false;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(dbc, ec)) {
    ShowMessageHidingStatus("File " + platform::PathToText(dbc) + " not found!");
    return false;
  }
  // Into the private working folder: a setting file of the same name in the
  // LDD folder, or the user's own .LDD beside the DBC file, stays as it is.
  const std::string ldd = DbcConversionTarget(dbc);
  if (ldd.empty()) return false;
  CallConvertDbcToLdd(dbc, ldd);
  // The channel list was checked at the top, because the free CAN inputs are computed from it
  // here. A missing grid hook is passed on as null.
  const bool placed = SelectDbcChannelsForLogger(ldd, Hooks.Grid ? Hooks.Grid() : nullptr,
                                                 FreeCanInputChannels(*logger->Channels()));
  // The slots taken may differ in width from what they held before.
  if (placed) logger->Channels()->UpdateRaPositions();
  if (placed && Hooks.Refresh) Hooks.Refresh();
  return placed;
}

bool A2LImportCommand(const TCanDbCommandHooks& Hooks) {
  std::string a2l;
  if (!AskA2LFileName(a2l)) return false;
  bool ok;
  {
    // The inner block ends the pause before the result is opened, so opening it runs with the
    // search going again. The other two converter commands do the same.
    SearchPaused paused;
    ok = ImportA2L(a2l);
  }
  // The converter's success is tested first; after a failure neither the remembered CCP file nor
  // the open setting changes.
  return ok && OpenResult(Hooks, a2l, ImportFolder() + WithExtension(FileNameOf(a2l), ".CCP"));
}

bool CcpImportCommand(const TCanDbCommandHooks& Hooks) {
  std::string ccp;
  if (!AskCcpFileName(ccp)) return false;
  bool ok;
  {
    SearchPaused paused;
    ok = ImportCcp(ccp);
  }
  // Here the file the user picked is itself the CCP file to remember, not one in the import
  // folder.
  return ok && OpenResult(Hooks, ccp, ccp);
}

bool A2LUpdateCommand(const TCanDbCommandHooks& Hooks) {
  std::string a2l, previous;
  // Both files are asked for before anything runs, so cancelling either question leaves everything
  // as it was.
  if (!AskA2LFileName(a2l) || !AskCcpFileName(previous)) return false;
  bool ok;
  {
    SearchPaused paused;
    ok = ImportA2LWithCcp(a2l, previous);
  }
  return ok && OpenResult(Hooks, a2l, ImportFolder() + WithExtension(FileNameOf(a2l), ".CCP"));
}

bool DbcExportCommand(const TCanDbCommandHooks& Hooks, int kind, bool onlySelected) {
  TBasicLogger* logger = Hooks.SelectedLogger ? Hooks.SelectedLogger() : nullptr;
  if (!logger) {
    ShowMessageHidingStatus(Translator ? Translator->GetStringConstant(2500001) : "2500001");
    return false;
  }
  if (kind == 0) return ExportDbc(*logger, onlySelected);
  // With the hook the export works on copies of the channels and the logger's name; without it the
  // logger itself is read. A kind other than 0 ends up here.
  if (Hooks.ExportChannels) return ExportCanChannelsDbc(logger->LoggerName(), Hooks.ExportChannels(onlySelected));
  return ExportCanChannelsDbc(*logger, onlySelected);
}

void InstallCanDbActions(QWidget* Window, TCanDbCommandHooks Hooks) {
  // The window is parent of the action and context of the connection, so both end with it. Each
  // command's lambda holds its own copy of the hooks, so the caller's object need not live on.
  const auto add = [&](const char* name, const char* caption, std::function<void()> fn) {
    auto* a = new QAction(QString::fromLatin1(caption), Window);
    a->setObjectName(name);
    QObject::connect(a, &QAction::triggered, Window, [fn = std::move(fn)] { fn(); });
    Window->addAction(a);
  };
  add("DbcImport", "CAN-DB (DBC)", [Hooks] { DbcImportCommand(Hooks); });
  // The window's own "ASAP2 (A2L)" entry, shown when both converters are there.
  if (auto* asap2 = Window->findChild<QAction*>("Asap2Import"))
    QObject::connect(asap2, &QAction::triggered, Window, [Hooks] { A2LImportCommand(Hooks); });
  else
    add("A2LImport", "ASAP2 (A2L)", [Hooks] { A2LImportCommand(Hooks); });
  add("CcpImport", "CCP", [Hooks] { CcpImportCommand(Hooks); });
  add("A2LUpdate", "Update ASAP2 (A2L)", [Hooks] { A2LUpdateCommand(Hooks); });
  add("ExportSendDbc", "Send identifiers as DBC", [Hooks] { DbcExportCommand(Hooks, 0, false); });
  add("ExportSendDbcSelected", "Marked send identifiers as DBC", [Hooks] { DbcExportCommand(Hooks, 0, true); });
  add("ExportCanDbc", "CAN channels as DBC", [Hooks] { DbcExportCommand(Hooks, 1, false); });
  add("ExportCanDbcSelected", "Marked CAN channels as DBC", [Hooks] { DbcExportCommand(Hooks, 1, true); });
}
