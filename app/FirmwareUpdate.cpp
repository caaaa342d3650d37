/*
 * Carries out a firmware update by running the separate program Harnock, with the helpers that
 * compare versions and build its arguments. UpdateFirmware copies the selected logger's data under
 * the lock, writes a backup of its setting, checks Harnock's version and asks for file and
 * consent. Polling is stopped while Harnock runs. Afterwards the stored setting files and the tree
 * entry are removed and a complete search is requested, so the device is found afresh. The outside
 * world is reached through hooks that the constructor presets.
 */
#include "app/FirmwareUpdate.h"

#include <cstdio>
#include <sys/stat.h>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "app/MainCommands.h"
#include "app/MainWindowStart.h"
#include "app/SiblingPrograms.h"
#include "comm/BasicLogger.h"
#include "comm/DataSourceForwarders.h"
#include "comm/LoggerDataSource.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/ObjectIds.h"
#include "comm/ShadowSetting.h"
#include "comm/SuspendStack.h"
#include "frame/ParamHandler.h"
#include "frame/StatusWindow.h"
#include "frame/Translator.h"
#include "platform/PathNames.h"
#include "platform/RegistryStore.h"
#include "platform/UiService.h"
#include "platform/VersionResource.h"
#include "settings/LogClient.h"
#include "settings/SettingsServices.h"
#include "settings/TextHelpers.h"

namespace {

// Empty fields are kept, so positions stay aligned: "3..1" gives "3", "" and "1". An empty text
// gives one empty field.
std::vector<std::string> Fields(const std::string& text) {
  std::vector<std::string> out;
  std::string::size_type start = 0;
  while (true) {
    const auto dot = text.find('.', start);
    out.push_back(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return out;
}

// A field as a number; anything that is not all digits counts as 0.
long long FieldValue(const std::vector<std::string>& fields, std::size_t i) {
  // Eighteen digits always fit into a long long, so the sum below cannot overflow; longer fields
  // count as 0.
  if (i >= fields.size() || fields[i].empty() || fields[i].size() > 18) return 0;
  long long v = 0;
  for (char c : fields[i]) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + (c - '0');
  }
  return v;
}

}  // namespace

bool IsVersionLower(const std::string& Version, const std::string& Reference) {
  if (Version.empty()) return false;
  const auto v = Fields(Version);
  const auto r = Fields(Reference);
  for (std::size_t i = 0; i < v.size(); ++i) {
    const long long a = FieldValue(v, i), b = FieldValue(r, i);
    if (a < b) return true;
    if (a > b) return false;
  }
  return false;
}

std::string HarnockPortArgument(const std::string& PortName) {
  std::string s = PortName;
  // "COM 12" is cut to "12". A name with neither "TCP" nor a digit becomes empty, while one with
  // "TCP" loses only its blanks.
  if (s.find("TCP") == std::string::npos) {
    const auto digit = s.find_first_of("0123456789");
    s = digit == std::string::npos ? std::string() : s.substr(digit);
  }
  std::string out;
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}

std::string HarnockRegistryPort(const std::string& PortText) {
  // "/dev/ttyS0" becomes "ttyS0"; a text without a separator is returned whole.
  const auto sep = PortText.find_last_of("/\\");
  return sep == std::string::npos ? PortText : PortText.substr(sep + 1);
}

std::vector<std::string> HarnockArguments(int Address, const std::string& FileName, const std::string& PortArgument) {
  char hex[8];
  // Only the low byte is kept, so two digits are always enough: 10 gives "0A", and 300 (0x12C)
  // gives "2C".
  std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(Address) & 0xFFu);
  return {std::string("-a:") + hex, "-f:" + FileName, "-p:" + PortArgument, "-i:AUTO"};
}

namespace {

std::string FirmwareText(int Number) { return SettingsServices().TranslatorText(Number); }

std::string Hex2Text(int Value) { return IntToHexText(Value & 0xFF, 2); }

// The file's modification time as date and time, or "unknown date".
std::string FileDateText(const std::string& File) {
  struct stat st {};
  if (::stat(File.c_str(), &st) != 0) return "unknown date";
  const std::time_t t = st.st_mtime;
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return "unknown date";
  char text[32];
  std::strftime(text, sizeof text, "%d.%m.%Y %H:%M:%S", &tm);
  return text;
}

// Closing in the destructor takes the status window down on every way out of the block, the early
// returns included.
struct TStatusBox {
  TStatusBox(const std::string& Caption) { OpenStatusWindow(Caption, 1); }
  ~TStatusBox() { CloseStatusWindow(); }
};

}  // namespace

// Presets every hook except MinimiseWindow, which is why its calls are guarded. The Pause hook
// captures this, so a copied object would still pause through the first one.
TFirmwareUpdate::TFirmwareUpdate(TMainWindowStart& Window, TMainCommands& Commands) : w_(Window), c_(Commands) {
  hooks_.ProgramFolder = [] { return Translator ? Translator->AppPath() : std::string(); };
  hooks_.ProgramVersion = [](const std::string& Program) { return platform::ReadVersionNote(Program); };
  hooks_.Run = [](const std::string& Program, const std::vector<std::string>& Arguments) {
    return platform::RunProcess(Program, Arguments, true);
  };
  hooks_.ShowUpdateNotice = [](const std::string& Version) {
    platform::Ui().ShowMessage("Harnock " + Version + " is too old to update devices; version " +
                               kHarnockMinimumVersion + " or newer is needed.");
  };
  hooks_.RegistryFile = [] { return platform::RegistryStore::CurrentUserFilePath(); };
  hooks_.Pause = [this](int Ms) {
    if (w_.View()) w_.View()->PauseProcessingEvents(Ms);
  };
}

bool TFirmwareUpdate::UpdateFirmware(const std::string& GivenFile) {
  TLoggerSystemCollection* systems = w_.Comm.Systems();
  TObjectId id;
  std::string name, portName, idText;
  int address = 0;
  bool overCan = false, hiddenCan = false, deviceSource = false;
  {
    // The pointer is used only inside this block. What is needed later is copied out, and the
    // logger is looked up again by id, because it may be gone once the lock is released.
    TBasicLogger* l = nullptr;
    if (systems) {
      auto lock = systems->Lock();
      l = w_.Tree.GetLoggerFromNode(w_.Tree.Selected);
      if (l) {
        id = LoggerObjectId(*systems, *l);
        name = l->LoggerName();
        address = l->LoggerAdresse();
        overCan = l->IsConnectedOverCan();
        deviceSource = l->Connected() == TConnected::Via_Comm;
        portName = DataSourceCommName(l->LoggerDataSource());
        idText = LoggerIdText(l->Setting);
        // One matching interface is enough to bring up the extra question before anything is done
        // to the device.
        for (const auto& i : l->Setting.InterfaceSetting)
          if ((i.Data.Typ == 1 || i.Data.Typ == 6) && (i.Data.ModeNew & 0x40)) hiddenCan = true;
      }
    }
    if (!l) {
      platform::Ui().ShowMessage(FirmwareText(2500001));
      return false;
    }
  }
  // The refusal needs all three conditions: a logger reached over CAN, or one whose source is not
  // Via_Comm, passes even if the port name contains "TCP".
  if (deviceSource && !overCan && portName.find("TCP") != std::string::npos) {
    platform::Ui().ShowMessage(FirmwareText(4000300) + "\r\r" + FirmwareText(4000301), platform::MessageKind::Error);
    return false;
  }
  if (hiddenCan && !platform::Ui().AskYesNo(FirmwareText(4020000) + " " + name, false)) return false;
  const std::string harnock = FindSiblingProgram(hooks_.ProgramFolder(), "Harnock.Exe");
  if (harnock.empty()) return false;

  // Recording stops and the setting is read completely before it is kept.
  std::string backup, firmware, date, time;
  {
    // Destruction runs in reverse order: the lock is released first, then the status window
    // closes, and the suspension ends last.
    TSuspendGuard suspend;
    TStatusBox status(FirmwareText(1000003));
    ShowStatusLine(1, FirmwareText(1000004) + " 0x" + Hex2Text(address));
    // systems cannot be null here, since without it no logger was found and the method has already
    // returned. The logger itself may have vanished during the questions, so a failed lookup ends
    // the update.
    auto lock = systems->Lock();
    TBasicLogger* l = ResolveLogger(*systems, id);
    TLoggerDataSource* ds = l ? l->LoggerDataSource() : nullptr;
    if (!ds) return false;
    ds->SendAufzeichnungAus(l->Setting);
    // One missing part is enough to have the whole setting read; otherwise the backup would be
    // written with gaps.
    if (!l->Setting.LoggerRead || !l->Setting.ChannelRead || !l->Setting.InterfaceRead) ds->ReadCompleteSetting(l->Setting);
    ds->ReadTablesContentWhenNeeded(l->Setting);
    firmware = l->Setting.LoggerSetting.Version.FW_Name;
    date = l->Setting.LoggerSetting.Version.Date;
    time = l->Setting.LoggerSetting.Version.Time;
    const TShadowPaths paths = CurrentShadowPaths();
    const std::string folder = paths.DataFolderMissing ? paths.SystemLddFolder : paths.LddFolder;
    const auto component = platform::MakePathComponent(idText + "_RS.LDD");
    std::error_code mk;
    if (!folder.empty()) std::filesystem::create_directories(folder, mk);
    // Without the backup nothing is flashed.
    if (folder.empty() || !component || !ds->WriteSettingToFile(l->Setting, backup = folder + platform::PathFromText(*component))) {
      lock.unlock();
      platform::Ui().ShowMessage("The backup of the setting of " + name + " could not be written" +
                                     (backup.empty() ? std::string("!") : ": " + platform::PathToText(backup)),
                                 platform::MessageKind::Error);
      return false;
    }
  }
  // Done after the block, with the lock and the suspension released. The backup stays open as a
  // file logger even if a later step ends the update.
  w_.OpenSettingFile(backup);

  // A program without a version note gives an empty text, which IsVersionLower does not count as
  // lower, so the update goes on.
  const std::string version = hooks_.ProgramVersion(harnock).value_or(std::string());
  if (IsVersionLower(version, kHarnockMinimumVersion)) {
    hooks_.ShowUpdateNotice(version);
    return false;
  }
  std::string file = GivenFile;
  std::error_code ec;
  // A given name that is no regular file is dropped, and the user is asked as if none had been
  // given.
  if (!file.empty() && !std::filesystem::is_regular_file(file, ec)) file.clear();
  if (file.empty()) {
    platform::FilePrompt prompt;
    prompt.caption = "Firmware update";
    prompt.folder = GetUpdatePath();
    prompt.filter = "Firmware files|*.*";
    const auto chosen = platform::Ui().AskOpenFileName(prompt);
    if (!chosen || chosen->empty()) return false;
    file = *chosen;
  }
  const std::string question = FirmwareText(3030103) + " " + firmware + " [" + date + " " + time + "]\r\r" + FirmwareText(3030100) + " " +
                               name + " (0x" + Hex2Text(address) + ")\r" + FirmwareText(3030101) + " " + platform::PathToText(file) + "  [" +
                               FileDateText(file) + "]\r\r" + FirmwareText(3030102);
  if (!platform::Ui().AskYesNo(question, false)) return false;
  // The folder and the history are stored only after consent. parent_path has no trailing
  // separator, so one is added.
  SetUpdatePath(std::filesystem::path(file).parent_path().string() + "/");
  c_.Files.AddToUpdateFileHistory(file);
  platform::RegistryStore registry(hooks_.RegistryFile());
  registry.CreateKey(kHarnockRegistryKey);
  // Must be written before Harnock starts, because it reads its last address and port from this
  // key.
  registry.WriteValues(kHarnockRegistryKey, {{"AddrLast", Hex2Text(address)}, {"Port", HarnockRegistryPort(portName)}});

  // The same click call stops and starts polling, so the earlier state is remembered. Before
  // switching back, PollingRunning is asked again; if polling had been restarted meanwhile, a
  // blind click would stop it.
  const bool polling = w_.Comm.PollingRunning();
  auto switchPolling = [this] { w_.Comm.ThreadButtonClick(); };
  if (polling) switchPolling();
  if (hooks_.MinimiseWindow) hooks_.MinimiseWindow(true);
  const platform::ProcessResult run = hooks_.Run(harnock, HarnockArguments(address, file, HarnockPortArgument(portName)));
  if (hooks_.MinimiseWindow) hooks_.MinimiseWindow(false);
  if (!run.started) {
    // The device was not touched: its settings stay.
    platform::Ui().ShowMessage("Harnock could not be started: " + run.errorText, platform::MessageKind::Error);
    if (polling && !w_.Comm.PollingRunning()) switchPolling();
    return false;
  }
  ProtWrite("Firmware of " + name + " updated with " + LogPath(file));
  const TShadowPaths paths = CurrentShadowPaths();
  // The stored copies describe the device before the update and would be out of date. The backup
  // survives because its name ends in "_RS.LDD". With ec passed, a file that does not exist raises
  // no exception.
  if (const auto component = platform::MakePathComponent(idText + ".LDD")) {
    const std::string shadow = platform::PathFromText(*component);
    if (!paths.SubFolder.empty()) std::filesystem::remove(paths.SubFolder + shadow, ec);
    if (!paths.SystemLddFolder.empty()) std::filesystem::remove(paths.SystemLddFolder + shadow, ec);
  }
  // The device's node, wherever the selection went meanwhile.
  if (TTreeNode* node = w_.Tree.FindNodeByData(id)) {
    // RemoveLogger takes no argument, so the selection has to be set first.
    w_.Tree.Selected = node;
    c_.Tree.RemoveLogger();
  }
  hooks_.Pause(1000);
  // The collection is fetched again, as events were handled during the pause. Both flags are set
  // before polling resumes, so the restarted search finds them already in place.
  if (TLoggerSystemCollection* now = w_.Comm.Systems()) {
    now->KompletteSuche = true;
    now->SuchFlag = true;
  }
  if (polling && !w_.Comm.PollingRunning()) switchPolling();
  w_.SystemWasUpdated = true;
  return true;
}
