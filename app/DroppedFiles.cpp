/*
 * Sorts dropped names by upper-cased extension and sends each to its handler. DropFiles walks the
 * list in order: setting files and the contents of a measurement folder go to the open hook, a
 * download folder or raw memory file to a decompression hook, and a table file to DropTable.
 * DropTable picks the target under the collection's lock, then imports with the lock released.
 * Names with other extensions are passed over silently.
 */
#include "app/DroppedFiles.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "app/MainWindowStart.h"
#include "comm/BasicLogger.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/ObjectIds.h"
#include "platform/UiService.h"
#include "settings/ChannelValues.h"
#include "settings/SettingsServices.h"
#include "platform/Cp1252Case.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTableNode = 33, kTableGroupNode = 34;
constexpr std::int32_t kImportableTable = 0x40;

std::string Text(int Number) { return SettingsServices().TranslatorText(Number); }

// Works for folders as well as files, since only the name is looked at: "run.mes" gives ".MES".
// The lambda takes unsigned char because toupper is undefined for negative values, which bytes
// above 127 would give with a signed char.
std::string DroppedFilesUpperExtension(const std::string& Name) {
  std::string ext = fs::path(Name).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return ext;
}

// The ".LDD" files of a measurement folder, then its ".DDD" files, each in name order.
std::vector<std::string> SettingFilesOf(const std::string& Folder) {
  std::vector<std::string> ldd, ddd;
  std::error_code ec;
  // A folder that cannot be opened sets ec and yields the end iterator, so the result is an empty
  // list instead of an exception.
  for (const auto& e : fs::directory_iterator(Folder, ec)) {
    if (!e.is_regular_file(ec)) continue;
    const std::string ext = DroppedFilesUpperExtension(e.path().string());
    if (ext == ".LDD") ldd.push_back(e.path().string());
    else if (ext == ".DDD") ddd.push_back(e.path().string());
  }
  std::sort(ldd.begin(), ldd.end());
  std::sort(ddd.begin(), ddd.end());
  ldd.insert(ldd.end(), ddd.begin(), ddd.end());
  return ldd;
}

// A table file onto a table node: a node with children stands for its
// first unnamed ("EMPTY") table.
void DropTable(TMainWindowStart& w, const std::string& File, TTreeNode* Node, const TDropHooks& Hooks) {
  if (!Node || (Node->Kind != kTableNode && Node->Kind != kTableGroupNode)) return;
  TLoggerSystemCollection* systems = w.Comm.Systems();
  if (!systems) return;
  TTreeNode* target = Node;
  // Filled under the lock and used after it, so that the import below runs without holding the
  // collection.
  TSetting* setting = nullptr;
  {
    auto lock = systems->Lock();
    if (Node->HasChildren()) {
      // Cleared first, so that a group in which no child resolves to an "EMPTY" table ends in the
      // message below, not in an import onto the group itself.
      target = nullptr;
      for (const auto& child : Node->Children) {
        TLoggerTable* table = ResolveTable(*systems, child->Data);
        if (table && platform::Cp1252UpperText(table->Name.str()) == "EMPTY") {
          target = child.get();
          break;
        }
      }
    }
    if (!target) {
      // The message box waits for the user; the lock is given up first so that other threads are
      // not held meanwhile.
      lock.unlock();
      platform::Ui().ShowMessage(Text(4006000));
      return;
    }
    TLoggerTable* table = ResolveTable(*systems, target->Data);
    TBasicLogger* logger = ResolveLogger(*systems, target->Data);
    if (!table || !logger || !(table->Typ & kImportableTable)) return;
    setting = &logger->Setting;
  }
  // The import pauses the search itself and may ask; the collection is not
  // held meanwhile (the window's thread alone removes loggers).
  const TObjectId tableId = target->Data;
  const bool imported = ImportTableFile(*setting, tableId.Index, File);
  Node = target;
  if (!imported) return;
  w.Tree.RefreshNodeTexts();
  if (Hooks.PostChanged) Hooks.PostChanged(tableId.ToMessageArgument());
  w.Tree.Selected = Node;
  if (w.View()) w.View()->SelectNode(Node);
}

}  // namespace

void DropFiles(TMainWindowStart& Window, const std::vector<std::string>& Names, TTreeNode* NodeAtPoint,
               const TDropHooks& Hooks) {
  for (const std::string& name : Names) {
    std::error_code ec;
    if (!fs::is_regular_file(name, ec) && !fs::is_directory(name, ec)) continue;
    const std::string ext = DroppedFilesUpperExtension(name);
    if (ext == ".DDD" || ext == ".LDD") {
      if (Hooks.OpenSettingFile) Hooks.OpenSettingFile(name);
    } else if (ext == ".MES") {
      for (const std::string& file : SettingFilesOf(name))
        if (Hooks.OpenSettingFile) Hooks.OpenSettingFile(file);
    } else if (ext == ".DL" || ext == ".000") {
      // The count covers all dropped names, not just those of this kind, and the return ends the
      // whole drop. With "a.ldd" and "b.dl", a.ldd is opened first, then the message appears.
      if (Names.size() != 1) {
        platform::Ui().ShowMessage("Please drop only one .DL-folder at a time!");
        return;
      }
      if (ext == ".DL" && Hooks.DecompressFolder) Hooks.DecompressFolder(name);
      if (ext == ".000" && Hooks.DecompressFile) Hooks.DecompressFile(name);
    } else if (ext == ".TBL") {
      if (Names.size() != 1) {
        platform::Ui().ShowMessage(Text(4006001));
        return;
      }
      DropTable(Window, name, NodeAtPoint, Hooks);
    }
  }
}
