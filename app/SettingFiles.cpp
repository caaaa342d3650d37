/*
 * Opens, reloads, saves and edits logger settings as files, mostly for the node selected in the
 * main window's tree. A logger is looked up under the lock of the system collection and then
 * carried as an object id; after a dialog or the text editor, which run without the lock, the id
 * is resolved again because the logger may be gone by then. Files that were opened or saved go
 * into a history list that is stored at each change. The open and save dialogs share their last
 * file names through openDialogFile_ and saveDialogFile_. Questions about files, folders and text
 * go through hooks_.
 */
#include "app/SettingFiles.h"

#include <filesystem>

#include "app/ApplyCommands.h"
#include "app/MainWindowStart.h"
#include "comm/BasicLogger.h"
#include "comm/LDataSourceFile.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/SuspendStack.h"
#include "frame/ParamHandler.h"
#include "frame/PrivateTemp.h"
#include "frame/SettingsHelpers.h"
#include "frame/StatusWindow.h"
#include "frame/Translator.h"
#include "platform/Cp1252Case.h"
#include "platform/PathNames.h"
#include "platform/TextEditor.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "settings/FileHelpers.h"
#include "settings/LogClient.h"
#include "settings/SettingTextWriter.h"
#include "settings/SettingsServices.h"
#include "platform/AtomicFile.h"

namespace {

std::string SettingFilesT(int number) { return SettingsServices().TranslatorText(number); }

// Two digits of the low byte, higher bits dropped: 26 gives "1A", 300 (0x12C) gives "2C".
std::string SettingFilesHex2(int value) {
  static const char digits[] = "0123456789ABCDEF";
  return std::string{digits[(value >> 4) & 15], digits[value & 15]};
}

std::string Fill1(int number, const std::string& a) {
  const std::string args[5] = {a, {}, {}, {}, {}};
  return FillPlaceHolders(SettingFilesT(number), args);
}

// The trailing slash stays, so a file name can be appended directly: "/a/b.LDD" gives "/a/". A
// bare name has no folder and gives an empty string.
std::string SettingFilesFolderOf(const std::string& file) {
  const auto slash = file.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

bool Range(int k, int lo, int hi) { return k >= lo && k <= hi; }

// A name typed without extension gets ".LDD", as the setting dialogs add:
// without it the open dialog's filter would hide the file.
std::string WithSettingExtension(const std::string& File) {
  // The dot is looked for after the last slash, so a dot in a folder name does not count:
  // "/data.d/x" becomes "/data.d/x.LDD", while "x.1" and a path ending in a slash stay as they
  // are.
  const auto slash = File.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? File : File.substr(slash + 1);
  if (name.empty() || name.find('.') != std::string::npos) return File;
  return File + ".LDD";
}

// Ties the status window to a scope, so that the early returns of the methods using it close it
// too.
struct SettingFilesTStatusWindowGuard {
  SettingFilesTStatusWindowGuard(const std::string& caption, int lines) { OpenStatusWindow(caption, lines); }
  ~SettingFilesTStatusWindowGuard() { CloseStatusWindow(); }
};

}  // namespace

void AddToHistory(std::vector<std::string>& List, const std::string& FileName) {
  // A copy: the caller may pass an entry of the list itself, which the
  // erase below moves.
  const std::string name = FileName;
  // Names are compared in upper case, so a path typed in another case counts as the same entry;
  // the newest spelling is the one kept.
  const std::string key = platform::Cp1252UpperText(name);
  auto same = std::find_if(List.begin(), List.end(), [&](const std::string& e) { return platform::Cp1252UpperText(e) == key; });
  // A name already listed just moves to the front and the length stays. Otherwise a list of ten
  // loses its last entry here and has ten again after the insert.
  if (same != List.end()) List.erase(same);
  else if (List.size() > 9) List.erase(List.begin() + 9, List.end());
  List.insert(List.begin(), name);
}

// The word that ProposeNodeFileName puts into a file name for a node kind. The kind is the index
// into the table, so the entries must keep their places and the bound of 24 must grow with them.
std::string NodeKindWord(int Kind) {
  static const char* const words[] = {nullptr,   nullptr,   nullptr,  "Analog",    "Digital", "Time",
                                      "Count",   "Output",  "Event",  "CAN",       "CANOut",  "Channels",
                                      "File",    "Logger",  "Master", "Slave",     "System",  "MasterOff",
                                      "Display", "Unknown", "Interface", "IntSer", "IntCAN",  "Calc",
                                      "Page"};
  // The null entries for 0 to 2 fall through to the switch and end as "Channels", like other kinds
  // without a word.
  if (Kind >= 0 && Kind <= 24 && words[Kind]) return words[Kind];
  // Kinds the list does not name: outputs, alarms, GPS and PID channels.
  if (Range(Kind, 25, 31)) return "Output";
  switch (Kind) {
    case 49: return "Alarm";
    case 53: return "GPS";
    case 56: return "PID";
    case 58: case 59: case 60: return "PID2";
    default: return "Channels";
  }
}

// Finds the open logger that belongs to a setting file; the result is an empty id when there is
// none. The callers hold the collection's lock. Names are compared as text without regard to case,
// so two different spellings of one path, such as a relative and an absolute one, do not match
// here. Systems are numbered from 1.
TObjectId FileLoggerOfFile(const TLoggerSystemCollection& Systems, const std::string& File) {
  const std::string key = platform::Cp1252UpperText(File);
  for (int s = 1; s <= Systems.Count(); ++s) {
    TLoggerSystem* system = Systems.GetLoggerSystem(s);
    auto* file = system ? dynamic_cast<TLDataSourceFile*>(system->LoggerDataSource()) : nullptr;
    if (!file || platform::Cp1252UpperText(file->FileName()) != key) continue;
    if (const TBasicLogger* main = system->GetLogger(-1)) return LoggerObjectId(Systems, *main);
  }
  return {};
}

// Until real dialogs are set, the asking hooks answer false, which the commands take as a
// cancelled dialog. The histories are loaded here because adding an entry writes the whole list
// back.
TSettingFiles::TSettingFiles(TMainWindowStart& Window) : w_(Window) {
  hooks_.AskOpenFileName = hooks_.AskSaveFileName = [](const std::string&, const std::string&, const std::string&,
                                                       std::string&) { return false; };
  hooks_.AskFolderName = [](const std::string&, const std::string&, std::string&) { return false; };
  hooks_.AskText = [](const std::string&, const std::string&, std::string&) { return false; };
  hooks_.PrivateTempFolder = [] { return PrivateTempFolder(); };
  hooks_.TablePath = [] { return SettingsServices().TablePath(); };
  LoadFileHistory(FileHistoryList);
  LoadUpdateFileHistory(UpdateFileHistoryList);
}

void TSettingFiles::AddToFileHistory(const std::string& FileName) {
  AddToHistory(FileHistoryList, FileName);
  SaveFileHistory(FileHistoryList);
}

void TSettingFiles::AddToUpdateFileHistory(const std::string& FileName) {
  AddToHistory(UpdateFileHistoryList, FileName);
  SaveUpdateFileHistory(UpdateFileHistoryList);
}

// Returns true for a file newly opened and for one already open; the history is touched in these
// two cases and not after a failed open.
bool TSettingFiles::OpenSettingFile(const std::string& FileName, bool AddToHistoryList) {
  // A file open already is not opened twice: its logger is shown.
  TObjectId open;
  if (TLoggerSystemCollection* systems = w_.Comm.Systems()) {
    auto lock = systems->Lock();
    open = FileLoggerOfFile(*systems, FileName);
  }
  // The lock was needed for the lookup alone and is released by now. If the file's logger has no
  // node in the tree, the file is opened in the normal way below.
  if (TTreeNode* node = open.Empty() ? nullptr : w_.Tree.FindNodeByData(open)) {
    w_.Tree.Selected = node;
    if (w_.View()) w_.View()->SelectNode(node);
    w_.LoggerTreeChange();
    if (AddToHistoryList) AddToFileHistory(FileName);
    return true;
  }
  SettingFilesTStatusWindowGuard status(SettingFilesT(4000601), 1);
  ShowStatusLine(1, platform::PathToText(FileName));
  if (!w_.OpenSettingFile(FileName)) return false;
  if (AddToHistoryList) AddToFileHistory(FileName);
  return true;
}

// Reads an open file again into its logger, which replaces changes not yet saved. Returns false
// when the file is not open, so the caller can tell that nothing was reloaded.
bool TSettingFiles::ReloadOpenFile(const std::string& FileName) {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!systems) return false;
  int found = 0;
  TObjectId loggerId;
  {
    auto lock = systems->Lock();
    loggerId = FileLoggerOfFile(*systems, FileName);
    TBasicLogger* main = ResolveLogger(*systems, loggerId);
    auto* file = main ? dynamic_cast<TLDataSourceFile*>(main->LoggerDataSource()) : nullptr;
    if (file) {
      file->ReadCompleteSetting(main->Setting);
      // The setting has just been read from the file, so it no longer counts as changed.
      main->Setting.SettingChanged = false;
      found = systems->LoggerToSystemID(main);
    }
  }
  // found keeps 0 when no file logger matched; otherwise it is the system number that the window
  // message below carries.
  if (!found) return false;
  if (TTreeNode* node = w_.Tree.FindNodeByData(loggerId)) TLoggerTree::MarkSubtree(node, false);
  w_.HandleWindowMessage(1045, found, 0);
  w_.LoggerTreeChange();
  return true;
}

void TSettingFiles::LoadLoggerFromFile() {
  // The dialog starts with the last file. Cancelling forgets it, so the next call starts without a
  // proposal.
  std::string file = openDialogFile_;
  if (!hooks_.AskOpenFileName("Open", "Logger-Setting-File|*.LDD|Any File|*.*", GetLoadSettingPath(), file)) {
    openDialogFile_.clear();
    return;
  }
  openDialogFile_ = file;
  SetLoadSettingPath(SettingFilesFolderOf(file));
  // The save dialog offers the opened file next.
  saveDialogFile_ = file;
  OpenSettingFile(file, true);
}

// Works in two locked steps with the question to the user between them, so the lock is not held
// while a dialog waits. The first step reads the missing parts of the setting, the second resolves
// the id again and writes. Returns false when the logger cannot be resolved, the user declines or
// the write fails.
bool TSettingFiles::SaveOne(const TObjectId& Logger, const std::string& File) {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!systems) return false;
  std::string name;
  bool channelRead = false, tablesComplete = false;
  {
    auto lock = systems->Lock();
    TBasicLogger* l = ResolveLogger(*systems, Logger);
    TLoggerDataSource* ds = l ? l->LoggerDataSource() : nullptr;
    if (!ds) return false;
    // A missing table list triggers a read for a device connected via Comm but not for other
    // loggers.
    const bool device = l->Connected() == TConnected::Via_Comm;
    if (!l->Setting.LoggerRead || !l->Setting.ChannelRead || !l->Setting.InterfaceRead ||
        (device && !l->Setting.TableRead))
      ds->ReadRestOfIncompleteLogger(l->Setting);
    tablesComplete = ds->ReadTablesContentWhenNeeded(l->Setting);
    // A device whose list of tables could not be read holds none, so no
    // table content is missing either: its tables are still incomplete.
    if (device && !l->Setting.TableRead) tablesComplete = false;
    // Copied out because the logger may not be touched once the lock is released.
    channelRead = l->Setting.ChannelRead;
    name = l->LoggerName();
  }
  // At most one question is asked: missing channels come first, and incomplete tables are
  // mentioned when the channels are there. A complete setting is written without asking.
  bool proceed = channelRead;
  if (!proceed) proceed = platform::Ui().AskYesNo(Fill1(4009100, name), false);
  else if (!tablesComplete) proceed = platform::Ui().AskYesNo(SettingFilesT(4009101), false);
  if (!proceed) return false;
  // The first pointer is not reused: while the question was open the logger may have been removed,
  // and then nothing is written.
  auto lock = systems->Lock();
  TBasicLogger* l = ResolveLogger(*systems, Logger);
  TLoggerDataSource* ds = l ? l->LoggerDataSource() : nullptr;
  if (!ds) return false;
  if (T_Channels* channels = l->Channels()) {
    // The channels are numbered before the trigger is brought up to date and the setting is
    // written.
    channels->NumberChannels();
    if (T_Channel* trigger = channels->FindByNameAndTyp("Trigger", 16)) {
      const int index = trigger->Data.Params.P3;
      // The trigger refers to another channel by list index, and that channel's type and name are
      // copied into it so that the file agrees with the current list. With 10 channels, index 4 is
      // copied; -1 or 10 is out of range and leaves the trigger as it was.
      if (index >= 0 && index < channels->Count()) {
        const T_Channel* ref = channels->GetObject(index);
        trigger->Data.Params.P2 = ref->Data.Status.Typ;
        trigger->Data.Name.SensorInfo = ref->Data.Name.Name.str();
      }
    }
  }
  return ds->WriteSettingToFile(l->Setting, File);
}

void TSettingFiles::SaveLoggerToFile() {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!w_.Tree.Selected || !systems) {
    platform::Ui().ShowMessage(SettingFilesT(1000009));
    return;
  }
  std::string file = saveDialogFile_;
  if (!hooks_.AskSaveFileName("Save", "Logger-Setting-File|*.LDD|Any File|*.*", GetSaveSettingPath(), file)) {
    saveDialogFile_.clear();
    return;
  }
  // The extension is added before the name is remembered, so both dialogs later propose the name
  // really used.
  file = WithSettingExtension(file);
  saveDialogFile_ = file;
  // The open dialog offers the saved file next.
  openDialogFile_ = file;
  SetSaveSettingPath(SettingFilesFolderOf(file));
  {
    // This block ends before the history is stored: the status window closes first, then the
    // suspension ends, in reverse order of their declaration.
    TSuspendGuard suspend;
    TObjectId id;
    int address = 0;
    {
      auto lock = systems->Lock();
      TBasicLogger* l = w_.Tree.GetLoggerFromNode(w_.Tree.Selected);
      if (!l) return;
      // Just the id and the address leave the locked block, since SaveOne takes the lock itself
      // and resolves the id.
      id = LoggerObjectId(*systems, *l);
      address = l->LoggerAdresse();
    }
    SettingFilesTStatusWindowGuard status(SettingFilesT(1000003), 1);
    ShowStatusLine(1, SettingFilesT(1000004) + " 0x" + SettingFilesHex2(address));
    SaveOne(id, file);
  }
  AddToFileHistory(file);
}

// Saves each logger of the selected logger's system to a file of its own. Both questions come
// before the suspension and the status window, so cancelling either leaves nothing to undo.
void TSettingFiles::SaveWholeSystem() {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!systems || !w_.Tree.Selected) return;
  std::string prefix, folder;
  if (!hooks_.AskText(SettingFilesT(4002010), SettingFilesT(4002011), prefix)) return;
  if (!hooks_.AskFolderName(SettingFilesT(4002012), Translator ? Translator->LDDPath() : std::string(), folder)) return;
  // The file names are appended directly, so the folder needs its slash. An empty folder stays
  // empty, as a slash would turn it into the root.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  TSuspendGuard suspend;
  SettingFilesTStatusWindowGuard status(SettingFilesT(1000003), 1);
  struct TMember {
    TObjectId Id;
    int Address = 0;
    std::string Name;
  };
  // A copy of what the loop needs, taken under one lock. SaveOne then locks per logger and may ask
  // the user in between, so the system's own list must not be walked meanwhile.
  std::vector<TMember> members;
  {
    auto lock = systems->Lock();
    TBasicLogger* selected = w_.Tree.GetLoggerFromNode(w_.Tree.Selected);
    TLoggerSystem* system = nullptr;
    for (int s = 1; s <= systems->Count() && !system; ++s)
      if (TLoggerSystem* candidate = systems->GetLoggerSystem(s); candidate && candidate->Holds(selected)) system = candidate;
    if (!system) return;
    for (const auto& l : system->LoggerImSystem)
      members.push_back({LoggerObjectId(*systems, *l), l->LoggerAdresse(), l->LoggerName()});
  }
  // Prefix "Test", address 26 and name "Box" ask for the file name "Test - 1A Box.LDD". The
  // address keeps loggers of the same name apart.
  for (const TMember& m : members) {
    ShowStatusLine(1, SettingFilesT(1000004) + " 0x" + SettingFilesHex2(m.Address));
    // The device's name becomes part of a file name: one path component.
    const auto name = platform::MakePathComponent(prefix + " - " + SettingFilesHex2(m.Address) + " " + m.Name + ".LDD");
    // A logger whose name yields no file name is logged and skipped; the others are still saved.
    if (!name) {
      ProtError("No file name can be made for " + m.Name);
      continue;
    }
    SaveOne(m.Id, folder + platform::PathFromText(*name));
  }
}

// Builds a name from the logger and the selected node, without folder or extension; SaveNodeAsText
// adds both. Empty when nothing is selected or the node has no logger.
std::string TSettingFiles::ProposeNodeFileName() {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  const TTreeNode* node = w_.Tree.Selected;
  if (!systems || !node) return {};
  auto lock = systems->Lock();
  TBasicLogger* l = w_.Tree.GetLoggerFromNode(node);
  if (!l) return {};
  // The channel's name may become part of the result, so channels not yet read are fetched first.
  if (TLoggerDataSource* ds = l->LoggerDataSource(); ds && !l->Setting.ChannelRead) ds->ReadRestOfIncompleteLogger(l->Setting);
  const std::string n = l->LoggerName();
  const int k = node->Kind;
  // These kinds add nothing to the logger's name.
  if (Range(k, 0, 2) || Range(k, 12, 18) || k == 39 || k == 47) return n;
  if (Range(k, 3, 10) || k == 23 || Range(k, 25, 31) || k == 49 || k == 56 || Range(k, 58, 60)) {
    std::string p = n + "-" + NodeKindWord(k);
    // A group node stops at the kind word, a single channel adds its own name: for logger "Box",
    // kind 3 gives "Box-Analog" for the group and "Box-Analog-Temp" for a channel "Temp".
    if (!node->HasChildren())
      if (T_Channel* c = ResolveChannel(*systems, node->Data)) p += "-" + c->Data.Name.Name.str();
    return p;
  }
  if (k == 11) return n + "-" + SettingFilesT(1000011);
  if (k == 20) return n + "-" + SettingFilesT(1000012);
  if (k == 21 || k == 22 || k == 37 || k == 50 || k == 52 || k == 57) return n + "-" + SettingFilesT(1000012) + std::to_string(node->Data.Index);
  if (k == 32) return n + "-" + SettingFilesT(1000015);
  if (Range(k, 33, 35) || k == 46) {
    // A node with children is named by its own text. A leaf also carries its parent's text, so
    // equally named leaves under different parents get different names.
    if (node->HasChildren()) return n + "-" + SettingFilesT(1000015) + "-" + node->Text;
    return n + "-" + SettingFilesT(1000015) + "-" + (node->Parent ? node->Parent->Text : std::string()) + "-" + node->Text;
  }
  if (k == 38) return n + "-CAN-In-Port" + std::to_string(node->Number);
  if (k == 51) return n + "-RF-CAN-In-Port" + std::to_string(node->Number);
  if (Range(k, 70, 102) && node->HasChildren()) return n + "-" + node->Text;
  return n;
}

// Lets the user edit the setting of a file logger as text and loads the result back. Other loggers
// are silently left alone. Once the temporary file exists, each return below removes it first.
void TSettingFiles::EditWithNotepad() {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!systems || !w_.Tree.Selected) return;
  TObjectId id;
  std::string temp;
  {
    auto lock = systems->Lock();
    TBasicLogger* l = w_.Tree.GetLoggerFromNode(w_.Tree.Selected);
    auto* file = l ? dynamic_cast<TLDataSourceFile*>(l->LoggerDataSource()) : nullptr;
    if (!file) return;
    id = LoggerObjectId(*systems, *l);
    // One private file is written, edited and loaded back.
    temp = MakePrivateTempFile(hooks_.PrivateTempFolder(), "EditSett", ".Txt");
    // The setting is written from memory, so the editor also shows changes not yet saved to the
    // logger's file.
    if (temp.empty() || !file->WriteSettingToFile(l->Setting, temp)) {
      if (!temp.empty()) std::filesystem::remove(temp);
      return;
    }
  }
  // The user's editor, waited for: the text is read back once it ends.
  std::vector<std::string> tried;
  if (!platform::EditTextFile(temp, tried)) {
    std::string list;
    for (const auto& t : tried) list += "\r" + t;
    ProtError("No text editor could be started");
    platform::Ui().ShowMessage("No text editor could be started. Tried:" + list, platform::MessageKind::Error);
    std::filesystem::remove(temp);
    return;
  }
  // These carry the outcome out of the locked block, since the messages and the tree update follow
  // without the lock. They keep 0 and false if the logger has vanished during the edit, and then
  // just the temporary file is removed.
  int systemIndex = 0;
  bool refused = false;
  std::string fileName;
  {
    auto lock = systems->Lock();
    TBasicLogger* l = ResolveLogger(*systems, id);
    auto* file = l ? dynamic_cast<TLDataSourceFile*>(l->LoggerDataSource()) : nullptr;
    if (file) fileName = file->FileName();
    refused = file && !file->LoadSettingFromFile(l->Setting, temp, true);
    if (file && !refused) {
      std::error_code ec;
      // An accepted edit goes to the logger's own file at once and is read back from there, but a
      // file that no longer exists is not created anew.
      if (std::filesystem::is_regular_file(file->FileName(), ec)) {
        file->WriteSettingToFile(l->Setting, file->FileName());
        file->LoadSettingFromFile(l->Setting, file->FileName(), true);
      }
      for (int s = 1; s <= systems->Count(); ++s)
        if (TLoggerSystem* system = systems->GetLoggerSystem(s); system && system->Holds(l)) systemIndex = s;
    }
  }
  std::filesystem::remove(temp);
  if (refused) {
    // The edited text could not be taken: the logger and its file stay as
    // they were, and the user learns why the edit left no trace.
    ProtError("The edited setting of " + platform::PathToText(fileName) + " is no setting text; nothing was changed");
    platform::Ui().ShowMessage("The edited text is not a setting: " + platform::PathToText(fileName) +
                                   " and the open setting were left as they were.",
                               platform::MessageKind::Error);
    return;
  }
  if (systemIndex > 0) {
    // The child nodes still stem from the setting before the edit, so they are removed before the
    // tree is updated for this system. Taking the last one each time lets the loop run until none
    // is left.
    if (TTreeNode* node = w_.Tree.FindNodeByData(id))
      while (!node->Children.empty()) w_.Tree.DeleteNode(node->Children.back().get());
    if (w_.Tree.UpdateLoggerTree(systemIndex) && w_.View()) w_.View()->TreeChanged();
  }
}

// Builds the setting text for the selected node: the whole setting for a logger node, otherwise
// the sections "1" for interfaces, "3" for channels or "4" for tables. The text is empty without a
// selection and for kinds that have none. TableName may be null; it is filled for a single table
// alone, which SaveNodeAsText uses to decide about a table file.
std::string TSettingFiles::NodeText(std::string* TableName) {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  const TTreeNode* node = w_.Tree.Selected;
  if (!systems || !node) return {};
  auto lock = systems->Lock();
  TBasicLogger* l = w_.Tree.GetLoggerFromNode(node);
  if (!l) return {};
  TSetting& s = l->Setting;
  TLoggerDataSource* ds = l->LoggerDataSource();
  const int k = node->Kind;
  std::string text;
  auto channelSection = [&](const TTreeNode& n) {
    // Group nodes carry no channel and add nothing, so the loops below can pass each node they
    // meet.
    if (n.Data.Kind != TObjectKind::Channel) return;
    // ChannelNr counts from 1, the section index from 0: channel 5 is asked for as 4.
    if (T_Channel* c = ResolveChannel(*systems, n.Data)) text += BuildSettingText(s, "3", c->Data.User.ChannelNr - 1);
  };
  if (k == 19 || k == 24 || k == 36 || Range(k, 40, 45) || k == 48 || Range(k, 61, 69)) {
    return {};
  } else if (IsLoggerNodeKind(k)) {
    WriteSettingText(s, text);
  } else if (k == 3 || k == 9) {
    // These two kinds can hold their channels one level deeper, so grandchildren are visited as
    // well.
    for (const auto& child : node->Children) {
      channelSection(*child);
      for (const auto& grandchild : child->Children) channelSection(*grandchild);
    }
  } else if (k == nodekind::Channels) {
    // An index of -1 stands for the whole section instead of one entry.
    text = BuildSettingText(s, "3", -1);
  } else if (k == nodekind::Interfaces) {
    text = BuildSettingText(s, "1", -1);
  } else if (k == 21 || k == 22 || k == 37 || k == 50 || k == 52 || k == 57) {
    text = BuildSettingText(s, "1", node->Data.Index);
  } else if (k == nodekind::Tables) {
    // The text is built from the setting in memory, so the contents of the tables have to be read
    // into it first.
    if (ds)
      for (std::size_t t = 0; t < s.TableSetting.size(); ++t) ds->ReadTablesContent(s, s.TableSetting[t].Number);
    text = BuildSettingText(s, "4", -1);
  } else if (Range(k, 33, 35) || k == 46) {
    auto tableSection = [&](const TTreeNode& n) {
      if (TLoggerTable* t = ResolveTable(*systems, n.Data)) {
        if (ds) ds->ReadTablesContent(s, t->Number);
        text += BuildSettingText(s, "4", t->Number);
      }
    };
    if (node->HasChildren()) {
      for (const auto& child : node->Children) tableSection(*child);
    } else {
      tableSection(*node);
      // Tables numbered 254 and up leave TableName unset, so no table file is made for them.
      if (const TLoggerTable* t = ResolveTable(*systems, node->Data); t && t->Number < 254 && TableName)
        *TableName = t->Name.str();
    }
  } else if (node->HasChildren()) {
    for (const auto& child : node->Children) channelSection(*child);
  } else {
    channelSection(*node);
  }
  return text;
}

// Writes the text of the selected node to a chosen file. For a single table it then writes the
// same text to the table folder too.
void TSettingFiles::SaveNodeAsText() {
  if (!w_.Tree.Selected) return;
  std::string file = ProposeNodeFileName();
  // Logger, channel and table names may hold characters that a file name cannot, so the proposal
  // is turned into one path component before the folder goes in front.
  if (const auto component = platform::MakePathComponent(file)) file = platform::PathFromText(*component);
  // In the folder of the dialog's last file.
  file = SettingFilesFolderOf(saveDialogFile_) + file;
  if (!hooks_.AskSaveFileName("Save subtree in file", "Logger-Setting-File|*.LDD|Any File|*.*", GetSaveSettingPath(), file)) {
    saveDialogFile_.clear();
    return;
  }
  file = WithSettingExtension(file);
  saveDialogFile_ = file;
  SetSaveSettingPath(SettingFilesFolderOf(file));
  std::string table;
  // The table name stays empty unless one single table is selected, and that ends the method after
  // the history entry.
  const std::string text = NodeText(&table);
  std::string error;
  if (!platform::WriteFileAtomic(file, text, &error)) {
    // The reason names the file: a path, not yet a text of the system.
    ProtError("Writing " + LogPath(file) + " failed: " + platform::PathToText(error));
    platform::Ui().ShowMessage(platform::PathToText(error), platform::MessageKind::Error);
    return;
  }
  AddToFileHistory(file);
  // A single table also becomes a table file, unless one of that name is
  // there already.
  const std::string folder = hooks_.TablePath();
  const auto component = platform::MakePathComponent(table + ".TBL");
  if (table.empty() || folder.empty() || !component) return;
  // A table "Curve1" goes to "Curve1.TBL" in the table folder.
  const std::string tableFile = folder + platform::PathFromText(*component);
  if (FileExistsText(tableFile)) return;
  std::error_code ec;
  // The error code is not looked at: if the folder cannot be made, the write below fails and is
  // logged.
  std::filesystem::create_directories(folder, ec);
  if (!platform::WriteFileAtomic(tableFile, text, &error))
    ProtError("Error writing table file " + tableFile + "\r\r" + error);
}
