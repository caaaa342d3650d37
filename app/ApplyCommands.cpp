#include "app/ApplyCommands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "app/MainWindowStart.h"
#include "comm/BasicLogger.h"
#include "comm/LDataSourceFile.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/LinkHelpers.h"
#include "comm/MainThreadPump.h"
#include "comm/PermanentFile.h"
#include "comm/SettingDifferences.h"
#include "comm/ShadowSetting.h"
#include "comm/SingleParameter.h"
#include "comm/SuspendStack.h"
#include "frame/CodedSettingFile.h"
#include "frame/PrivateTemp.h"
#include "frame/MessageBoxes.h"
#include "frame/ParamHandler.h"
#include "frame/SettingsHelpers.h"
#include "frame/StatusWindow.h"
#include "frame/widgets/PictureEdit.h"
#include "frame/Translator.h"
#include "platform/Cp1252Case.h"
#include "platform/PathNames.h"
#include "platform/UiService.h"
#include "recorded/Upload.h"
#include "settings/Channels.h"
#include "settings/FileHelpers.h"
#include "settings/LogClient.h"
#include "settings/OversamplingRule.h"
#include "settings/SettingsServices.h"
#include "settings/TextHelpers.h"

namespace {

std::string T(int number) { return SettingsServices().TranslatorText(number); }

std::string Hex2(int value) {
  static const char digits[] = "0123456789ABCDEF";
  return std::string{digits[(value >> 4) & 15], digits[value & 15]};
}

std::string Fill(int number, const std::string& a1, const std::string& a2 = {}) {
  const std::string args[5] = {a1, a2, {}, {}, {}};
  return FillPlaceHolders(T(number), args);
}

bool CompareSentSetting() {
  return GetCompareSentSetting();
}

std::string FolderOf(const std::string& file) {
  const auto slash = file.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

std::string UpperExtension(const std::string& file) {
  const auto dot = file.find_last_of('.');
  const auto slash = file.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return platform::Cp1252UpperText(file.substr(dot));
}

bool ReadApplyFile(const std::string& file, std::string& text) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

// Removes a temporary file on every way out.
struct TRemoveOnExit {
  std::string path;
  ~TRemoveOnExit() {
    if (!path.empty()) ::unlink(path.c_str());
  }
};

// The ports of a stopped polling are taken for the duration; a running
// polling is paused instead.
class TApplyBracket {
 public:
  explicit TApplyBracket(TMainCommunication& comm) : comm_(comm), stopped_(!comm.PollingRunning()) {
    if (stopped_) comm_.ReAssignPorts();
    else PushSearchSuspend(CurrentSearchThread());
  }
  ~TApplyBracket() {
    if (stopped_) comm_.ReleasePorts();
    else PopSearchSuspend(CurrentSearchThread());
  }
  TApplyBracket(const TApplyBracket&) = delete;
  TApplyBracket& operator=(const TApplyBracket&) = delete;

 private:
  TMainCommunication& comm_;
  bool stopped_;
};

struct TStatusWindowGuard {
  TStatusWindowGuard(const std::string& caption, int lines) { OpenStatusWindow(caption, lines); }
  ~TStatusWindowGuard() { CloseStatusWindow(); }
};

}  // namespace

bool IsRecordingLocked(const TBasicLogger& Logger) {
  if (Logger.fConnected == TConnected::Via_File) return false;
  const TLoggerSetting& l = Logger.Setting.LoggerSetting;
  if (Logger.IsPandowLogger() && l.Memory.BankSize != 0 && l.Memory.AnzBank != 0) return true;
  return (l.Comm.Adresse & 1) != 0 && l.Memory.AnzBank != 0 && (l.Status.Status & 0x100) != 0;
}

bool HasRecordedData(const TBasicLogger& Logger) {
  const TLoggerMemory& m = Logger.Setting.LoggerSetting.Memory;
  return static_cast<std::int64_t>(m.AktBank) + m.Pointer >= 1;
}

TApplyCommands::TApplyCommands(TMainWindowStart& Window) : w_(Window) {
  hooks_.DuplicateSetting = [](const TSetting& Source, TSetting& Dest) { Dest = Source; };
  hooks_.AskOpenFileName = [](const std::string&, const std::string&, const std::string&, std::string&) {
    return false;
  };
  hooks_.ExcelSheetToSetting = [](TBasicLogger&, const std::string&) { return std::vector<std::string>{}; };
  hooks_.ShowUpload = [](TBasicLogger&, const std::string&) {};
  hooks_.CopySetting = [](TBasicLogger& Dest, TBasicLogger& Source, const std::vector<int>&) {
    // Without the setting-copy unit: the logger part's fields that the file
    // describes and the channels.
    Dest.Setting.ChannelSetting = Source.Setting.ChannelSetting;
    return true;
  };
  hooks_.ChoosePreviousSettings = [](const std::string&) { return std::vector<std::string>{}; };
  hooks_.ShowAutoSendWindow = [this] {
    if (w_.View()) w_.View()->ShowAutoSendWindow();
  };
  hooks_.WaitForBluetooth = [this](TBasicLogger& Logger) { w_.WaitForBluetooth(Logger); };
  hooks_.PostApplyAgain = [] { SettingsServices().PostMainWindowMessage(kMsgEvent, 4, 0); };
  hooks_.PrivateTempFolder = [] { return PrivateTempFolder(); };
  hooks_.ProcessEvents = [] { ProcessMainThreadMessages(); };
}

void TApplyCommands::Pump() const {
  if (hooks_.ProcessEvents) hooks_.ProcessEvents();
}

std::string TApplyCommands::TempFolder() const {
  return hooks_.PrivateTempFolder ? hooks_.PrivateTempFolder() : std::string();
}

TBasicLogger* TApplyCommands::SelectedLogger() const { return w_.Tree.GetLoggerFromNode(w_.Tree.Selected); }

int TApplyCommands::SystemIdOf(const TObjectId& LoggerId) const {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!systems) return 0;
  auto lock = systems->Lock();
  TBasicLogger* logger = ResolveLogger(*systems, LoggerId);
  if (!logger) return 0;
  for (int s = 1; s <= systems->Count(); ++s)
    if (TLoggerSystem* system = systems->GetLoggerSystem(s))
      if (system->Holds(logger)) return s;
  return 0;
}

void TApplyCommands::RebuildSystemOf(const TObjectId& LoggerId) {
  const int id = SystemIdOf(LoggerId);
  if (id > 0 && w_.Tree.UpdateLoggerTree(id) && w_.View()) w_.View()->TreeChanged();
}

void TApplyCommands::ReportFailedWrite(const std::string& Name, bool NotConfirmed) {
  const std::string text = NotConfirmed ? "The setting was written into the device " + Name +
                                              ", but it could not be read back: it is not confirmed. "
                                              "Apply again to complete it."
                                        : T(2000100) + " " + Name;
  ProtWarning(text);
  platform::Ui().ShowMessage(text, platform::MessageKind::Warning);
}

void TApplyCommands::StoreEditors(bool KeepInterfaceEditor) {
  if (w_.View()) w_.View()->StoreEditors(KeepInterfaceEditor);
  w_.Tree.RefreshNodeTexts();
}

void TApplyCommands::ApplyButtonClick() {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!systems) return;
  // Apply from the toolbar or its key leaves the focus in the field typed
  // in: the field is left first, so an entry it refuses is not stored.
  LeaveFocusedPictureEdit();
  failed_ = 0;
  const bool compare = CompareSentSetting();
  // Declared before the bracket: the kit frame reloads after the ports or
  // the search thread were given back, on every way out.
  struct TKitReload {
    TMainWindowStart& w;
    ~TKitReload() {
      if (w.View()) w.View()->SetKitReload();
    }
  } kitReload{w_};
  // Step 1: the grid on show is shown again afterwards as it stood.
  const bool gridShown = w_.ActivePage == "KanalGruppenSeite";
  const TGridPosition gridPosition = gridShown && w_.View() ? w_.View()->GridPosition() : TGridPosition{};
  TApplyBracket bracket(w_.Comm);
  if (w_.Tree.ActAsKitSystem) {
    if (w_.View()) w_.View()->KitFrameGetData();
  } else {
    StoreEditors(true);
  }

  // Step 4: who changed, and whether recorded data would be lost.
  std::vector<TObjectId> changed;
  bool ask = false;
  {
    auto lock = systems->Lock();
    for (int s = 1; s <= systems->Count(); ++s) {
      TLoggerSystem* system = systems->GetLoggerSystem(s);
      if (!system) continue;
      for (const auto& l : system->LoggerImSystem) {
        l->InvalidateTransmitList();
        if (!l->Setting.SettingChanged) continue;
        if (IsRecordingStartAdress(l->LoggerAdresse()) && l->LoggerDataSource())
          l->LoggerDataSource()->ReadLoggerMemoryPointer(l->Setting);
        changed.push_back(LoggerObjectId(*systems, *l));
        ask = ask || (HasRecordedData(*l) && l->fConnected != TConnected::Via_File);
      }
    }
  }
  if (changed.empty()) return;
  // Rates whose oversamplings do not divide each other would make memory
  // that cannot be decompressed: nothing is sent, the marks stay.
  std::string clash;
  {
    auto lock = systems->Lock();
    for (const TObjectId& id : changed)
      if (TBasicLogger* l = ResolveLogger(*systems, id); l && clash.empty())
        if (const TOversamplingClash c = FindOversamplingClash(l->Setting)) clash = OversamplingClashText(c);
  }
  if (!clash.empty()) {
    platform::Ui().ShowMessage(clash, platform::MessageKind::Warning);
    return;
  }
  // No ends the write part: nothing written, nothing cleared, marks stay.
  if (ask && !platform::Ui().AskYesNo(T(1009001), false)) return;

  for (const TObjectId& id : changed) {
    std::unique_ptr<TSetting> duplicate;
    std::string name;
    bool written = false;
    bool notConfirmed = false;
    bool bluetooth = false;
    {
      auto lock = systems->Lock();
      TBasicLogger* l = ResolveLogger(*systems, id);
      if (!l) continue;
      name = l->LoggerName();
      TLoggerDataSource* ds = l->LoggerDataSource();
      if (IsRecordingLocked(*l)) {
        // Said with the collection let go; the lock is looked at again
        // after the user's OK (the recording may have stopped meanwhile).
        lock.unlock();
        platform::Ui().ShowMessage(T(4090000) + "\r\r" + T(4090001), platform::MessageKind::Warning);
        lock.lock();
        l = ResolveLogger(*systems, id);
        ds = l ? l->LoggerDataSource() : nullptr;
        if (ds) ds->ReadLoggerMemoryPointer(l->Setting);
        if (l && !IsRecordingLocked(*l) && hooks_.PostApplyAgain) hooks_.PostApplyAgain();
        ++failed_;
        continue;
      }
      TLoggerSystem* system = nullptr;
      for (int s = 1; s <= systems->Count() && !system; ++s)
        if (TLoggerSystem* candidate = systems->GetLoggerSystem(s); candidate && candidate->Holds(l)) system = candidate;
      if (system && system->GetLogger(-1) == l) CheckPermanentFile(l);
      if (compare) {
        duplicate = std::make_unique<TSetting>();
        hooks_.DuplicateSetting(l->Setting, *duplicate);
      }
      TStatusWindowGuard status(T(1000001), 2);
      ShowStatusLine(1, T(1000002));
      ShowStatusLine(2, "Logger: " + name);
      written = ds && ds->WriteCompleteSetting(l->Setting, true);
      notConfirmed = !written && ds && ds->LastWriteNotConfirmed;
      bluetooth = written && l->IsBluetoothLogger();
    }
    if (bluetooth && hooks_.WaitForBluetooth) {
      TBasicLogger* l = nullptr;
      {
        auto lock = systems->Lock();
        l = ResolveLogger(*systems, id);
      }
      if (l) hooks_.WaitForBluetooth(*l);
    }
    if (!written) {
      ReportFailedWrite(name, notConfirmed);
      ++failed_;
    }
    {
      auto lock = systems->Lock();
      TBasicLogger* l = ResolveLogger(*systems, id);
      if (!l) continue;
      TLoggerDataSource* ds = l->LoggerDataSource();
      // A logger that refused the write keeps its recorded data.
      if (written && IsRecordingStartAdress(l->LoggerAdresse()) && ds) {
        if (l->Setting.LoggerSetting.Version.HardwareNr != 9) ds->LeereSpeicher(l->Setting);
        ds->ReadLoggerMemoryPointer(l->Setting);
      }
      if (l->IsTraskoLogger() && l->Channels()) {
        l->Channels()->UpdateRaPositions();
        if (l->Setting.Trasko_ChannelReSort)
          if (TTreeNode* node = w_.Tree.FindNodeByData(id))
            if (TTreeNode* branch = TLoggerTree::FindChildByKind(node, nodekind::Channels))
              while (!branch->Children.empty()) w_.Tree.DeleteNode(branch->Children.back().get());
      }
    }
    RebuildSystemOf(id);
    if (duplicate) {
      auto lock = systems->Lock();
      if (TBasicLogger* l = ResolveLogger(*systems, id)) {
        try {
          ReportSettingDifferences(*duplicate, l->Setting);
        } catch (const std::exception& e) {
          ProtError(std::string("The setting difference report could not be written: ") + e.what());
        }
      }
    }
  }
  if (failed_ == 0) {
    w_.Tree.UnmarkAllNodes();
    // A CAN channel moved to another port goes under that port's node.
    w_.Tree.ResortCanNodes();
    w_.Tree.RefreshNodeTexts();
    w_.ApplyEnabled = false;
    if (w_.View()) {
      w_.View()->EnableApply(false);
      w_.View()->TreeChanged();
    }
  }
  // Step 9: the editors show what the devices now hold (names and values
  // the devices answered with); the interface editor stays on show.
  if (!w_.View()) return;
  if (gridShown) {
    w_.LoggerTreeChange();
    if (w_.ActivePage == "KanalGruppenSeite") w_.View()->RestoreGridPosition(gridPosition);
  }
  // The logger page shows the values as stored (a border typed between two
  // digits shows the digit it became).
  if (w_.ActivePage == "LoggerSeite") w_.View()->ReloadShownEditors();
  w_.View()->ReloadInterfaceEditor();
}

void TApplyCommands::ResetToDefaults(bool ToMakerDefault) {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!systems) return;
  TObjectId id;
  std::string name;
  int address = 0;
  {
    auto lock = systems->Lock();
    TBasicLogger* l = SelectedLogger();
    if (!l) return;
    id = LoggerObjectId(*systems, *l);
    name = l->LoggerName();
    address = l->LoggerAdresse();
  }
  const std::string question = T(1090001) + " \"" + name + "\" " + T(1090002) + Hex2(address) + " " +
                               (ToMakerDefault ? T(1090005) : T(1090003)) + "\r" + T(1090004);
  if (!platform::Ui().AskYesNo(question, false)) return;
  TSuspendGuard suspend;
  std::string backup;
  bool read = false;
  {
    TStatusWindowGuard status(T(1000003), 1);
    ShowStatusLine(1, T(1000004) + " 0x" + Hex2(address));
    auto lock = systems->Lock();
    TBasicLogger* l = ResolveLogger(*systems, id);
    TLoggerDataSource* ds = l ? l->LoggerDataSource() : nullptr;
    if (!ds) return;
    if (!l->Setting.LoggerRead || !l->Setting.ChannelRead || !l->Setting.InterfaceRead) ds->ReadCompleteSetting(l->Setting);
    ds->ReadTablesContentWhenNeeded(l->Setting);

    const TShadowPaths paths = CurrentShadowPaths();
    const std::string idText = LoggerIdText(l->Setting);
    const std::string folder = paths.DataFolderMissing ? paths.SystemLddFolder : paths.LddFolder;
    const auto component = platform::MakePathComponent(idText + "_RS.LDD");
    if (folder.empty() || !component) {
      ProtError("Reset to defaults ended: no folder for the backup of " + name);
      return;
    }
    backup = folder + platform::PathFromText(*component);
    std::error_code mk;
    std::filesystem::create_directories(folder, mk);
    // The backup first: when it cannot be written the shadow copies stay and
    // nothing is sent.
    if (!ds->WriteSettingToFile(l->Setting, backup)) {
      ProtError("Reset to defaults ended: the backup " + backup + " could not be written");
      return;
    }
    const std::string shadowName = platform::PathFromText(ShadowFileNameOf(l->Setting));
    std::error_code ec;
    if (!paths.SubFolder.empty()) std::filesystem::remove(paths.SubFolder + shadowName, ec);
    if (!paths.SystemLddFolder.empty()) std::filesystem::remove(paths.SystemLddFolder + shadowName, ec);

    ShowStatusLine(1, "Device reset...");
    if (ToMakerDefault) ds->Reset(address, 9999);
    ds->Reset(address, 1);
    const std::uint32_t start = GetMilliseconds();
    std::string identifier;
    bool answered = false;
    while (!(answered = ds->ReadLoggerIdentifier(address, identifier)) && GetMilliseconds() - start < 6000) {
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (answered) read = ds->ReadCompleteSetting(l->Setting);
  }
  if (!read) {
    platform::Ui().ShowMessage(Fill(4000100, name, "0x" + Hex2(address)), platform::MessageKind::Warning);
    bool repaired = false;
    {
      auto lock = systems->Lock();
      TBasicLogger* l = ResolveLogger(*systems, id);
      TLoggerDataSource* ds = l ? l->LoggerDataSource() : nullptr;
      repaired = ds && ds->FixLoggerAdress(IntToHexText(l->Setting.LoggerSetting.Version.SerienNr, 8), address) &&
                 ds->ReadCompleteSetting(l->Setting);
    }
    if (repaired)
      platform::Ui().ShowMessage(Fill(4000101, name, "0x" + Hex2(address)));
    else
      platform::Ui().ShowMessage(Fill(4000102, name), platform::MessageKind::Warning);
  }
  {
    auto lock = systems->Lock();
    if (TBasicLogger* l = ResolveLogger(*systems, id))
      if (w_.View() && w_.ActivePage == "LoggerSeite") w_.View()->ShowLogger(l);
  }
  // The editor's fields are those of the setting before the reset: it loads
  // the channel the device holds now rather than storing them over it.
  w_.ReloadChannelEditor();
  w_.Tree.RefreshNodeTexts();
  w_.Tree.ResortCanNodes();
  if (w_.View()) w_.View()->TreeChanged();
  w_.LoggerTreeChange();
  // The previous setting stays at hand as a file logger.
  w_.OpenSettingFile(backup);
}

void TApplyCommands::MakeSettingPermanent() {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!systems) return;
  TObjectId id;
  {
    auto lock = systems->Lock();
    TBasicLogger* l = SelectedLogger();
    if (!l) return;
    id = LoggerObjectId(*systems, *l);
  }
  if (!CheckStorePermanentPassword()) return;
  bool ok = false;
  {
    TStatusWindowGuard status("Communication", 1);
    ShowStatusLine(1, "Sending command to store setting...!");
    TSuspendGuard suspend;
    auto lock = systems->Lock();
    TBasicLogger* l = ResolveLogger(*systems, id);
    if (l && l->LoggerDataSource()) ok = l->LoggerDataSource()->MakeSettingPermanent(l->Setting, IsKitTevrin(l));
  }
  platform::Ui().ShowMessage(ok ? T(3040000) : T(3040001), ok ? platform::MessageKind::Information
                                                               : platform::MessageKind::Warning);
}

void TApplyCommands::DealerOrFactoryCommand(bool Factory) {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  TObjectId id;
  if (systems) {
    auto lock = systems->Lock();
    if (TBasicLogger* l = SelectedLogger()) id = LoggerObjectId(*systems, *l);
  }
  if (id.Empty()) {
    platform::Ui().ShowMessage("Select a device first!");
    return;
  }
  std::string file;
  if (!hooks_.AskOpenFileName(Factory ? "Factory setting" : "Dealer setting",
                              "Setting files|*.LDD;*.CSF|All files|*.*", GetFactoryDealerpath(), file))
    return;
  SetFactoryDealerpath(FolderOf(file));
  // The search stands still while the device is written, so that the
  // logger stays what it is; its boxes come without the collection held.
  TSuspendGuard suspend;
  TBasicLogger* l = nullptr;
  {
    auto lock = systems->Lock();
    l = ResolveLogger(*systems, id);
  }
  if (!l) return;
  if (UpperExtension(file) == ".CSF" && !CheckCodedSettingFile(*l, file)) {
    platform::Ui().ShowMessage(Factory ? "Coded factory setting file does not fit to device!"
                                       : "Coded dealer setting file does not fit to device!",
                               platform::MessageKind::Warning);
    return;
  }
  SendStoredSetting(*l, file, Factory);
}

bool TApplyCommands::SendStoredSetting(TBasicLogger& Logger, const std::string& FileName, bool Factory) {
  const std::string word = Factory ? "factory" : "dealer";
  const int available = Factory ? Logger.Setting.LoggerSetting.Memory.FactorySettSize
                                : Logger.Setting.LoggerSetting.Memory.DealerSettSize;
  if (available == 0) {
    platform::Ui().ShowMessage("This device has not the " + word + " setting feature!");
    return false;
  }
  TRemoveOnExit decoded;
  std::string source = FileName;
  if (UpperExtension(FileName) == ".CSF") {
    // Decoded into a fresh private file, removed on every way out.
    decoded.path = MakePrivateTempFile(TempFolder(), "Coded", ".$$$");
    std::string error;
    if (decoded.path.empty() || !DecodeCodedSettingFile(FileName, decoded.path, &error)) {
      ProtError("Decoding " + FileName + " failed: " + error);
      platform::Ui().ShowMessage("Error decoding coded setting file!", platform::MessageKind::Error);
      return false;
    }
    source = decoded.path;
  }
  std::string text;
  if (!ReadApplyFile(source, text)) {
    platform::Ui().ShowMessage(Fill(4000600, platform::PathToText(FileName)), platform::MessageKind::Warning);
    return false;
  }
  const long long size = static_cast<long long>(text.size()) + 10;
  if (available < size) {
    platform::Ui().ShowMessage("Selected setting file is larger than the available space in the device! Size: " +
                                   std::to_string(size) + "Available: " + std::to_string(available),
                               platform::MessageKind::Warning);
    return false;
  }
  TLoggerDataSource* ds = Logger.LoggerDataSource();
  bool ok = false;
  {
    TStatusWindowGuard status(Factory ? "Sending of factory setting" : "Sending of dealer setting", 1);
    ShowStatusLine(1, "Sending setting file...");
    ok = ds && (Factory ? ds->SendFactorySetting(Logger.Setting, text) : ds->SendDealerSetting(Logger.Setting, text));
    if (ok) {
      ShowStatusLine(1, "Device reset...");
      ds->Reset(Logger.LoggerAdresse(), -1);
      ds->ReadCompleteSetting(Logger.Setting);
      if (TLoggerSystemCollection* systems = w_.Comm.Systems()) {
        TObjectId id;
        {
          auto lock = systems->Lock();
          id = LoggerObjectId(*systems, Logger);
        }
        RebuildSystemOf(id);
      }
    }
  }
  if (ok)
    platform::Ui().ShowMessage(Factory ? "Factory setting sucessfully sent!" : "Dealer setting sucessfully sent!");
  else
    platform::Ui().ShowMessage(Factory ? "Error sending factory setting!" : "Error sending dealer setting!",
                               platform::MessageKind::Error);
  return ok;
}

bool TApplyCommands::CheckCodedSettingFile(TBasicLogger& Logger, const std::string& FileName) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(FileName, ec)) return false;
  TRemoveOnExit decoded{MakePrivateTempFile(TempFolder(), "Coded", ".$$$")};
  std::string error;
  if (decoded.path.empty() || !DecodeCodedSettingFile(FileName, decoded.path, &error)) {
    ProtError("Decoding " + FileName + " failed: " + error);
    platform::Ui().ShowMessage("Error decoding coded setting file!", platform::MessageKind::Error);
    return false;
  }
  TLDataSourceFile file(decoded.path);
  TBasicLogger reader(&file, 0, false);
  reader.Setting.LoggerRead = false;
  reader.Setting.RunNoChecker = true;
  if (!file.ReadCompleteSetting(reader.Setting)) return false;
  return reader.Setting.LoggerSetting.Version.SerienNr == Logger.Setting.LoggerSetting.Version.SerienNr;
}

void TApplyCommands::SendSingleParameter() {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!systems) return;
  TObjectId id;
  {
    auto lock = systems->Lock();
    if (TBasicLogger* l = SelectedLogger()) id = LoggerObjectId(*systems, *l);
  }
  if (id.Empty()) return;
  TSuspendGuard suspend;
  int group = 0, groupIndex = 0, row = 0, entry = 0;
  std::string value;
  if (!AskSingleParameter(nullptr, group, groupIndex, row, entry, value)) return;
  auto lock = systems->Lock();
  TBasicLogger* l = ResolveLogger(*systems, id);
  if (!l || !l->LoggerDataSource()) return;
  TSingleParameter p;
  p.Group = group;
  p.GroupIndex = groupIndex;
  p.Row = row;
  p.Entry = entry;
  p.Value = value;
  const bool sent = ::SendSingleParameter(*l->LoggerDataSource(), l->LoggerAdresse(), p);
  const std::string name = l->LoggerName();
  lock.unlock();
  if (!sent) {
    // The user is told, not only the log: "sent" would be a false report.
    const std::string text = "The parameter was not taken by " + name + "!";
    ProtWarning(text);
    platform::Ui().ShowMessage(text, platform::MessageKind::Error);
    return;
  }
  platform::Ui().ShowMessage("Parameter sent!");
}

void TApplyCommands::LoadFileAndSend() {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!systems) return;
  TObjectId id;
  {
    auto lock = systems->Lock();
    if (TBasicLogger* l = SelectedLogger()) id = LoggerObjectId(*systems, *l);
  }
  if (id.Empty()) return;
  if (!platform::Ui().AskYesNo(T(1090010), false)) return;
  std::string file;
  if (!hooks_.AskOpenFileName("Load setting", "Setting files|*.LDD|All files|*.*", GetLoadSettingPath(), file))
    return;
  SetLoadSettingPath(FolderOf(file));
  std::string name;
  {
    auto lock = systems->Lock();
    TBasicLogger* l = ResolveLogger(*systems, id);
    if (!l) return;
    name = l->LoggerName();
  }
  // Checked before anything of the logger is cleared, and asked without
  // the collection held: a file that is no setting is refused, a damaged
  // one is sent only when the user says so.
  if (!SettingFileFitToSend(file, name)) return;
  bool ok = false;
  bool loaded = false;
  bool notConfirmed = false;
  {
    TSuspendGuard suspend;
    auto lock = systems->Lock();
    TBasicLogger* l = ResolveLogger(*systems, id);
    TLoggerDataSource* ds = l ? l->LoggerDataSource() : nullptr;
    if (!ds) return;
    ds->LastWriteNotConfirmed = false;
    loaded = ds->LoadSettingFromFile(l->Setting, file, true);
    ok = loaded && ds->WriteCompleteSetting(l->Setting, true);
    notConfirmed = !ok && ds->LastWriteNotConfirmed;
    if (w_.View() && w_.ActivePage == "LoggerSeite") w_.View()->ShowLogger(l);
  }
  // The loaded setting may name and sort its channels anew: the logger's
  // branch is built again from what it holds now.
  w_.Tree.DeleteChildren(w_.Tree.FindNodeByData(id));
  RebuildSystemOf(id);
  if (!loaded) {
    // Nothing of the logger was touched; the file could not be read.
    platform::Ui().ShowMessage("The setting file " + platform::PathToText(file) + " could not be read!",
                               platform::MessageKind::Error);
    return;
  }
  if (!ok) {
    // The loaded setting is not the device's: it stays marked for Apply.
    ReportFailedWrite(name, notConfirmed);
    w_.MarkChanged(id);
  }
}

void TApplyCommands::SendExcelItemClick() {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!systems) return;
  TObjectId id;
  {
    auto lock = systems->Lock();
    if (TBasicLogger* logger = SelectedLogger()) id = LoggerObjectId(*systems, *logger);
  }
  if (id.Empty()) return;
  std::string sheet;
  if (!hooks_.AskOpenFileName("Spreadsheet", "Spreadsheet files|*.XLS;*.XLSX;*.CSV|All files|*.*", "", sheet)) return;
  // The spreadsheet application runs for a while: the logger is found again
  // after the prompt, and the search stands still until it is written.
  TSuspendGuard suspend;
  TBasicLogger* logger = nullptr;
  {
    auto lock = systems->Lock();
    logger = ResolveLogger(*systems, id);
  }
  if (!logger) return;
  std::vector<std::string> lines;
  try {
    lines = hooks_.ExcelSheetToSetting(*logger, sheet);
  } catch (const std::exception& e) {
    // A row that cannot be taken ends the import before anything is sent;
    // the user learns which row and field.
    ProtError("The spreadsheet " + LogPath(sheet) + " was not sent: " + e.what());
    platform::Ui().ShowMessage("The spreadsheet " + platform::PathToText(sheet) + " was not sent to the device:\r" +
                                   e.what(),
                               platform::MessageKind::Error);
    return;
  }
  if (lines.empty()) return;
  std::string name;
  bool ok = false;
  {
    TStatusWindowGuard status(T(1000001), 2);
    auto lock = systems->Lock();
    TBasicLogger* l = ResolveLogger(*systems, id);
    TLoggerDataSource* ds = l ? l->LoggerDataSource() : nullptr;
    if (!ds) return;
    name = l->LoggerName();
    ShowStatusLine(1, T(1000002));
    ShowStatusLine(2, "Logger: " + name);
    TRemoveOnExit temp{MakePrivateTempFile(TempFolder(), "ExcelImp", ".LDD")};
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    if (!temp.path.empty()) {
      std::ofstream out(temp.path, std::ios::binary | std::ios::trunc);
      out << text;
      out.close();
      ok = out.good() && ds->LoadSettingFromFile(l->Setting, temp.path, false) &&
           ds->WriteCompleteSetting(l->Setting, true);
    }
  }
  // The editors and the tree show what the logger holds now (a page left
  // with the old fields would write them back on the next Apply).
  if (w_.View()) {
    w_.View()->ReloadShownEditors();
    w_.View()->RefreshGrid();
  }
  w_.ReloadChannelEditor();
  w_.Tree.RefreshNodeTexts();
  if (w_.View()) w_.View()->TreeChanged();
  if (!ok) {
    ReportFailedWrite(name);
    w_.MarkChanged(id);
  }
}

void TApplyCommands::LoadLatestSetting() {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!systems) return;
  std::string loggerId;
  {
    auto lock = systems->Lock();
    TBasicLogger* l = SelectedLogger();
    if (!l) return;
    loggerId = LoggerIdText(l->Setting);
  }
  const std::vector<std::string> files = hooks_.ChoosePreviousSettings(loggerId);
  for (const auto& f : files) w_.OpenSettingFile(f);
}

void TApplyCommands::SelectSendAfterDownload() {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!systems) return;
  std::uint32_t serial = 0;
  std::string name;
  {
    auto lock = systems->Lock();
    TBasicLogger* l = SelectedLogger();
    if (!l) return;
    serial = static_cast<std::uint32_t>(l->Setting.LoggerSetting.Version.SerienNr);
    name = l->LoggerName();
  }
  std::string file;
  if (!hooks_.AskOpenFileName("Setting sent after download", "Setting files|*.LDD|All files|*.*",
                              GetLoadSettingPath(), file))
    return;
  SetLoadSettingPath(FolderOf(file));
  SetSendSettingAfterDownload(serial, file, name);
  if (hooks_.ShowAutoSendWindow) hooks_.ShowAutoSendWindow();
}

void TApplyCommands::RemoveSendAfterDownload() {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!systems) return;
  std::uint32_t serial = 0;
  std::string name;
  {
    auto lock = systems->Lock();
    TBasicLogger* l = SelectedLogger();
    if (!l) return;
    serial = static_cast<std::uint32_t>(l->Setting.LoggerSetting.Version.SerienNr);
    name = l->LoggerName();
  }
  SetSendSettingAfterDownload(serial, "", name);
  if (hooks_.ShowAutoSendWindow) hooks_.ShowAutoSendWindow();
}

void TApplyCommands::UploadButtonClick(TBasicLogger* FrameLogger,
                                       const std::function<std::optional<std::string>()>& ChooseFile) {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!systems || !FrameLogger) return;
  TObjectId id;
  bool connected = false, overCan = false;
  {
    auto lock = systems->Lock();
    connected = FrameLogger->fConnected == TConnected::Via_Comm;
    overCan = FrameLogger->IsConnectedOverCan();
    id = LoggerObjectId(*systems, *FrameLogger);
  }
  if (!connected) {
    platform::Ui().ShowMessage(T(1000008));
    return;
  }
  if (overCan) {
    platform::Ui().ShowMessage(
        "The upload function is only available for directely connected devices (USB, serial, ethernet)!");
    return;
  }
  const std::optional<std::string> file = ChooseFile ? ChooseFile() : std::nullopt;
  if (!file || file->empty()) return;
  UploadToDevice(id, *file);
}

void TApplyCommands::UploadToDevice(const TObjectId& Id, const std::string& FileName) {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  if (!systems) return;
  TStatusWindowGuard status(T(4000601), 1);
  ShowStatusLine(1, platform::PathToText(FileName));
  std::error_code ec;
  if (!std::filesystem::is_regular_file(FileName, ec)) {
    platform::Ui().ShowMessage(Fill(4000600, platform::PathToText(FileName)), platform::MessageKind::Warning);
    return;
  }
  // The file's setting reaches the device with Apply: a file that is no
  // setting is refused, a damaged one goes only when the user says so,
  // before the device's memory is cleared.
  std::string name;
  {
    auto lock = systems->Lock();
    TBasicLogger* l = ResolveLogger(*systems, Id);
    if (!l) return;
    name = l->LoggerName();
  }
  if (!SettingFileFitToSend(FileName, name)) return;
  // Without bank files nothing can be uploaded: said before the device's
  // memory is cleared or its setting replaced, not after.
  if (!TUpload::HasBankFiles(FileName)) {
    ProtWarning("Upload of " + LogPath(FileName) + ": no bank files beside it; the logger was not touched");
    ShowMessageHidingStatus(TUpload::kNoBankFiles);
    return;
  }
  TSuspendGuard suspend;
  TLDataSourceFile fileSource(FileName);
  TBasicLogger fileLogger(&fileSource, 0, false);
  bool recorded = false;
  {
    auto lock = systems->Lock();
    TBasicLogger* l = ResolveLogger(*systems, Id);
    TLoggerDataSource* ds = l ? l->LoggerDataSource() : nullptr;
    if (!ds) return;
    ds->ReadCompleteSetting(l->Setting);
    recorded = HasRecordedData(*l);
  }
  if (recorded && !platform::Ui().AskYesNo("This function will destroy data stored in the device!\r\rContinue?", false))
    return;
  {
    auto lock = systems->Lock();
    TBasicLogger* l = ResolveLogger(*systems, Id);
    TLoggerDataSource* ds = l ? l->LoggerDataSource() : nullptr;
    if (!ds) return;
    if (!fileSource.ReadCompleteSetting(fileLogger.Setting)) {
      // The file's reading told the user why; nothing of the device was
      // touched yet.
      ProtError("The setting of " + FileName + " could not be read for the upload");
      return;
    }
    // The copy first: one the user stops or that is refused leaves the
    // logger as it was, its recording included, and ends the upload.
    if (!hooks_.CopySetting(*l, fileLogger, {5, 18})) {
      ProtWarning("The upload of " + LogPath(FileName) + " to " + name +
                  " was not started: the file's setting was not copied whole");
      return;
    }
    ds->LeereSpeicher(l->Setting);
    l->Setting.SettingChanged = true;
  }
  ApplyButtonClick();
  {
    // The upload window works on the logger while the search stands still
    // (nothing else frees it meanwhile); the collection is not held.
    TBasicLogger* l = nullptr;
    bool applied = false;
    {
      auto lock = systems->Lock();
      l = ResolveLogger(*systems, Id);
      applied = l && failed_ == 0 && !l->Setting.SettingChanged;
    }
    if (!l) return;
    // Banks recorded with the file's setting are no recording of a logger
    // that kept its own: an Apply that did not write it ends the upload
    // (the user was told why; the change stays marked for the next Apply).
    if (!applied) {
      ProtWarning("The upload of " + LogPath(FileName) + " to " + name +
                  " was not started: the file's setting was not written");
      return;
    }
    hooks_.ShowUpload(*l, FileName);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  auto lock = systems->Lock();
  if (TBasicLogger* l = ResolveLogger(*systems, Id)) {
    if (l->LoggerDataSource()) l->LoggerDataSource()->ReadLoggerSetting(l->Setting);
    if (w_.View()) w_.View()->ShowLogger(l);
  }
}
