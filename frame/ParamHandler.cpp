/*
 * Gives the program typed access to its settings: free getters and setters, each tied to a section
 * and key, over one ini object shared by all threads. A getter goes through ReadB, ReadI or ReadS
 * to Ini() and supplies the default itself; some then apply a limit, a kit-system rule or the
 * search mode override. Without a ParamHandler the getters answer with built-in values and the
 * setters do nothing. Two values are kept in the handler after their first read, so later changes
 * to the ini object do not reach them.
 */
#include "frame/ParamHandler.h"

#include "frame/Translator.h"
#include "platform/PathNames.h"
#include "platform/UiService.h"
#include "platform/WindowMessages.h"
#include "settings/FileHelpers.h"
#include "settings/IniDatei.h"
#include "settings/LogClient.h"
#include "settings/TextHelpers.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <ctime>

TParamHandler* ParamHandler = nullptr;
// While this is set, the stored COM choice is ignored: mode 0 means serial, 1 means TCP, and
// another value turns both off. The two variables are read one after the other, so the mode has to
// be stored before the flag is raised.
std::atomic<bool> SearchModeOverrideActive{false};
std::atomic<int> SearchModeOverride{0};

// --- the shared ini object --------------------------------------------------

namespace {

// Empty for a bare file name and for an entry directly under the root: "/a/b.ini" gives "/a", and
// "/a" gives an empty text. That empty result ends the recursion in EnsurePrivateFolder.
std::string FolderOf(const std::string& file) {
  const std::string path = platform::NativePath(file);
  const auto slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

// The data folder is private to the user: it holds logins and keys.
void EnsurePrivateFolder(const std::string& folder) {
  if (folder.empty()) return;
  struct stat st {};
  // Whatever already exists is left with the permissions it has; 0700 applies only to folders
  // created here.
  if (::stat(folder.c_str(), &st) == 0) return;
  // mkdir makes one level only, so the parents come first. EEXIST is no error because another
  // thread or program may have created the folder since the stat.
  EnsurePrivateFolder(FolderOf(folder));
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    ProtError("Unable to create folder: " + LogPath(folder));
}

}  // namespace

// The overrides hold FLock for a single call. A read followed by a write is therefore two steps,
// and another thread can change the value in between.
std::string TSharedProtIniDatei::ReadString(const std::string& Section, const std::string& Ident,
                                            const std::string& Default) const {
  std::lock_guard lock(FLock);
  return TProtIniDatei::ReadString(Section, Ident, Default);
}
void TSharedProtIniDatei::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) {
  std::lock_guard lock(FLock);
  TProtIniDatei::WriteString(Section, Ident, Value);
}
void TSharedProtIniDatei::ReadSection(const std::string& Section, std::vector<std::string>& Strings) const {
  std::lock_guard lock(FLock);
  TProtIniDatei::ReadSection(Section, Strings);
}
void TSharedProtIniDatei::ReadSections(std::vector<std::string>& Strings) const {
  std::lock_guard lock(FLock);
  TProtIniDatei::ReadSections(Strings);
}
void TSharedProtIniDatei::ReadSectionValues(const std::string& Section, std::vector<std::string>& Strings) const {
  std::lock_guard lock(FLock);
  TProtIniDatei::ReadSectionValues(Section, Strings);
}
void TSharedProtIniDatei::EraseSection(const std::string& Section) {
  std::lock_guard lock(FLock);
  TProtIniDatei::EraseSection(Section);
}
void TSharedProtIniDatei::DeleteKey(const std::string& Section, const std::string& Ident) {
  std::lock_guard lock(FLock);
  TProtIniDatei::DeleteKey(Section, Ident);
}
// An empty name means the object's own file, whose folder is created when missing. The failure is
// noted under the lock but told after it is released, since a message box can stay open for long
// and other threads would wait for their settings meanwhile.
bool TSharedProtIniDatei::SaveToFile(const std::string& FileName) {
  std::string failedFile, reason;
  bool written;
  {
    std::lock_guard lock(FLock);
    const std::string target = FileName.empty() ? this->FileName() : FileName;
    if (!target.empty()) EnsurePrivateFolder(FolderOf(target));
    written = TProtIniDatei::SaveToFile(FileName);
    // Only the first failure is told, so that repeated saves do not bring up a box each time.
    // ResetProgramSettingsSaveFailureTold arms the message again; a later successful save does
    // not.
    if (!written && !FSaveFailureTold) {
      FSaveFailureTold = true;
      failedFile = this->FileName();
      reason = LastSaveError();
    }
  }
  if (!failedFile.empty()) TellProgramSettingsSaveFailure(failedFile, reason);
  return written;
}

void TellProgramSettingsSaveFailure(const std::string& FileName, const std::string& Reason) {
  const std::string text = "The program settings cannot be saved to " + platform::PathToText(FileName) + " (" +
                           Reason + ")! Changes are lost when the program ends.";
  ProtError(LogSafe(text));
  // The text is captured by copy because the queued call runs after this function has returned.
  auto show = [text] { platform::Ui().ShowMessage(text, platform::MessageKind::Error); };
  // Saving can happen on any thread, but a box belongs to the thread of the application object, so
  // the call is queued there. Without an application object there is no event loop to queue to,
  // and the box is shown directly.
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, show, Qt::QueuedConnection);
  else
    show();
}

void ResetProgramSettingsSaveFailureTold(TSharedProtIniDatei& Ini) {
  // SaveToFile tests and sets the flag under the same lock.
  std::lock_guard lock(Ini.FLock);
  Ini.FSaveFailureTold = false;
}
void TSharedProtIniDatei::WriteSection(const std::string& Gruppe, const std::vector<std::string>& List) {
  std::lock_guard lock(FLock);
  TProtIniDatei::WriteSection(Gruppe, List);
}
bool TSharedProtIniDatei::LoadFromFile(const std::string& FileName) {
  std::lock_guard lock(FLock);
  return TProtIniDatei::LoadFromFile(FileName);
}
// The lock is released when this returns, not held until EndUpdate, so writes of other threads can
// fall inside the update.
void TSharedProtIniDatei::BeginUpdate() {
  std::lock_guard lock(FLock);
  TProtIniDatei::BeginUpdate();
}
void TSharedProtIniDatei::EndUpdate() {
  std::lock_guard lock(FLock);
  TProtIniDatei::EndUpdate();
}

// --- the object --------------------------------------------------------------

TParamHandler::TParamHandler(const std::string& Inifilename) {
  // The ini object finds the file in any letter case ("telvano.Ini" for
  // "Telvano.Ini"); only a file it cannot find is reported.
  if (!platform::FindPathNoCase(Inifilename)) {
    ProtError("File with program settings " + LogPath(Inifilename) +
              " not found! Working with default settings!");
  }
  IniFile = new TSharedProtIniDatei(Inifilename, true);
  // Keys that hold secrets are never logged with their defaults, should an
  // older file still carry one.
  for (const char* key : {"StorePermanentPassword", "TimingsPassword", "CodedSettingFileKey", "Password", "PIN"}) {
    // Done before anything is read through this object, so that no default of these keys has been
    // logged by then.
    IniFile->MarkSecretKey("", key);
  }
  IniFile->SetChangesMadeCallBackProc(NotifySettingsChanged);
}

// The global ParamHandler is not cleared here. Whoever destroys the object it points to must reset
// it, or Ini() follows a dead pointer.
TParamHandler::~TParamHandler() { delete IniFile; }

// Tells the main window that settings have changed. The window of this process comes first, and
// another program's is sought only when there is none, as when this code runs in a separate
// program. The message does not say what changed, and without a window the notice is dropped.
void NotifySettingsChanged(TCustomIniFile*) {
  platform::WindowHandle h = platform::FindWindowInProcess("TfKirrowMain");
  if (!h) h = platform::FindWindowOfOtherProgram("TfKirrowMain");
  if (h) platform::PostWindowMessage(h, 1064, 0, 0);
}

// Builds the key of the per-logger sections. Getters and setters both use it, so a change in its
// form would cut off the values already stored.
std::string SerialKey(std::uint32_t serial) { return IntToHexText(serial, 8); }

namespace {

// Null until ParamHandler is set; the read and write helpers below test for it, so a setting can
// be asked for at any time.
TSharedProtIniDatei* Ini() { return ParamHandler ? ParamHandler->IniFile : nullptr; }

bool ReadB(const char* s, const std::string& k, bool d) { return Ini() ? Ini()->ReadBool(s, k, d) : d; }
int ReadI(const char* s, const std::string& k, int d) { return Ini() ? Ini()->ReadInteger(s, k, d) : d; }
std::string ReadS(const char* s, const std::string& k, const std::string& d) {
  return Ini() ? Ini()->ReadString(s, k, d) : d;
}
void WriteB(const char* s, const std::string& k, bool v) {
  if (Ini()) Ini()->WriteBool(s, k, v);
}
void WriteI(const char* s, const std::string& k, int v) {
  if (Ini()) Ini()->WriteInteger(s, k, v);
}
void WriteS(const char* s, const std::string& k, const std::string& v) {
  if (Ini()) Ini()->WriteString(s, k, v);
}
// Lifts values that are too small; there is no upper limit.
int AtLeast(int v, int minimum) { return v < minimum ? minimum : v; }

// The path defaults are asked for at each call because Translator may be set later than the first
// use of a setting; until then they are empty.
std::string AppDataDefault() { return Translator ? Translator->AppDataPath() : std::string(); }
std::string EventDefault() { return Translator ? Translator->EventPath() : std::string(); }
std::string LddDefault() { return Translator ? Translator->LDDPath() : std::string(); }

// The local time as a day count with the time of day as fraction. 25569 is 1 January 1970 counted
// from 30 December 1899, so noon on that day gives 25569.5.
double Now() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  // tm_gmtoff shifts the count from UTC to local time, and the last two terms add the part of a
  // second that time_t drops.
  const double seconds = static_cast<double>(t + local.tm_gmtoff) +
                         std::chrono::duration<double>(now.time_since_epoch()).count() - static_cast<double>(t);
  return seconds / 86400.0 + 25569.0;
}

bool KitSystem() { return GetActAsKitSystem(); }


}  // namespace

// These macros generate the plain accessors. The default expression is placed in the getter body
// and so evaluated at each call, which lets AppDataDefault() follow the Translator. Section and
// key are the format of the stored file: renaming one makes the user's saved value invisible.
#define TELVANO_BOOL_GET(Name, Section, Key, Default) \
  bool Get##Name() { return ReadB(Section, Key, Default); }
// The SETTING forms reuse the GET form and pass the same section and key to the setter, so the two
// cannot drift apart. Use GET alone for values the program only reads.
#define TELVANO_BOOL_SETTING(Name, Section, Key, Default) \
  TELVANO_BOOL_GET(Name, Section, Key, Default)           \
  void Set##Name(bool v) { WriteB(Section, Key, v); }
#define TELVANO_INT_GET(Name, Section, Key, Default) \
  int Get##Name() { return ReadI(Section, Key, Default); }
#define TELVANO_INT_SETTING(Name, Section, Key, Default) \
  TELVANO_INT_GET(Name, Section, Key, Default)           \
  void Set##Name(int v) { WriteI(Section, Key, v); }
#define TELVANO_TEXT_GET(Name, Section, Key, Default) \
  std::string Get##Name() { return ReadS(Section, Key, Default); }
#define TELVANO_TEXT_SETTING(Name, Section, Key, Default) \
  TELVANO_TEXT_GET(Name, Section, Key, Default)           \
  void Set##Name(const std::string& v) { WriteS(Section, Key, v); }

// --- COM
bool GetSerialCommunication() {
  if (SearchModeOverrideActive) return SearchModeOverride == 0;
  return ReadB("COM", "Serial Communication", true);
}
// Stores the choice even while the override is active; it shows in the getter once the override
// ends.
void SetSerialCommunication(bool v) { WriteB("COM", "Serial Communication", v); }
bool GetTCPCommunication() {
  if (SearchModeOverrideActive) return SearchModeOverride == 1;
  return ReadB("COM", "TCP Communication", false);
}
void SetTCPCommunication(bool v) { WriteB("COM", "TCP Communication", v); }
TELVANO_INT_GET(MaxWaitTime, "COM", "MaxWaitTime", kMaxWaitTimeDefault)
int GetTCPPingTimeout() { return AtLeast(ReadI("COM", "TCP PingTimeout", 100), 100); }
TELVANO_INT_GET(TCPDownloadTimeOut, "COM", "TCPDownloadTimeOut", 2000)
TELVANO_BOOL_GET(UsbDownloadWithoutChecksum, "COM", "UsbDownloadWithoutChecksum", false)
TELVANO_BOOL_SETTING(SearchOnNativeSIO, "COM", "SearchOnNativeSIO", false)
TELVANO_BOOL_SETTING(ReplacePortsOnScan, "COM", "ReplacePortsOnScan", true)
TELVANO_BOOL_SETTING(SearchOnBlueTooth, "COM", "SearchOnBlueTooth", false)
TELVANO_BOOL_SETTING(AutoScanPortsWanted, "COM", "AutoScanPortsWanted", false)
TELVANO_TEXT_SETTING(TCPIPAdresses, "COM", "TCP IP Adresses", ",,,,,,,,")
TELVANO_TEXT_SETTING(TCPUsage, "COM", "TCP Usage", kTCPUsageDefault)

std::string TCPSlotField(const std::string& List, int Slot) {
  // Walks past Slot commas and returns the text up to the next one: in "a,b,c" slot 1 starts at 2,
  // ends at 3 and gives "b". A slot beyond the list gives an empty text, just like an empty field.
  std::size_t from = 0;
  for (int i = 0; i < Slot; ++i) {
    const auto comma = List.find(',', from);
    if (comma == std::string::npos) return {};
    from = comma + 1;
  }
  const auto end = List.find(',', from);
  return List.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

std::string TCPSlotPort(const std::string& Ports, int Slot) {
  // Counts the fields, a trailing comma not opening a new one: "5000,5001," has two, so slot 2
  // takes its port from kTCPPortDefault. An empty field inside the list counts as present and is
  // returned empty, so "5000,,5002" gives no default for slot 1.
  int fields = Ports.empty() ? 0 : static_cast<int>(std::count(Ports.begin(), Ports.end(), ',')) + 1;
  if (!Ports.empty() && Ports.back() == ',') --fields;
  return Slot < fields ? TCPSlotField(Ports, Slot) : TCPSlotField(kTCPPortDefault, Slot);
}

// --- Special
bool GetFullLogIn() { return !KitSystem() && ReadB("Special", "FullLogIn", true); }
// The value is stored as given, but on a kit system the getter still answers false.
void SetFullLogIn(bool v) { WriteB("Special", "FullLogIn", v); }
TELVANO_BOOL_SETTING(Terminate, "Special", "Terminate", true)
TELVANO_INT_GET(ThreadPriority, "Special", "ThreadPriority", 3)
TELVANO_BOOL_SETTING(ReadFromAnalyzer, "Special", "ReadFromAnalyzer", false)
bool GetWriteToAnalyzer() { return !KitSystem() && ReadB("Special", "WriteToAnanlyzer", false); }
// The spelling of the key must stay the same as in the getter, odd as it is, because existing
// files carry it.
void SetWriteToAnalyzer(bool v) { WriteB("Special", "WriteToAnanlyzer", v); }
TELVANO_BOOL_GET(EmptyLoggerAfterDownload, "Special", "EmptyLoggerAfterDownload", true)
TELVANO_TEXT_SETTING(UpdatePath, "Special", "UpdatePath", AppDataDefault())
TELVANO_BOOL_GET(ShowTimer, "Special", "ShowTimer", true)
TELVANO_BOOL_GET(SingleChannelRead, "Special", "SingleChannelRead", false)
TELVANO_BOOL_GET(CheckFirmwareVersions, "Special", "CheckFirmwareVersions", true)
double GetClockTimer() {
  // With no stored time the answer is one day before now, worked out anew at each call.
  const double def = Now() - 1.0;
  return Ini() ? Ini()->ReadFloat("Special", "Timer", def) : def;
}
void SetClockTimer(double v) {
  if (Ini()) Ini()->WriteFloat("Special", "Timer", v);
}
// Sizes in bytes: 64 MiB when nothing is stored, never less than 8 MiB. A stored 1000 is thus read
// as 8388608. Without an ini object the lower limit is used and not the default.
int GetMemoryStreamSize() {
  if (!Ini()) return 8388608;
  return AtLeast(ReadI("Special", "MemoryStreamSize", 67108864), 8388608);
}
int GetDashBoardTimerInterval() { return AtLeast(ReadI("Special", "DashBoardTimerInterval", 25), 10); }
// At least one backup file is always asked for, even if the file says 0.
int GetBackupFileCount() { return AtLeast(ReadI("Special", "BackupFileCount", 9), 1); }
bool GetTerminateOnUSBRemoval() { return KitSystem() || ReadB("Special", "TerminateOnUSBRemoval", false); }
// Has no effect on the getter while the program acts as a kit system, where it always answers
// true.
void SetTerminateOnUSBRemoval(bool v) { WriteB("Special", "TerminateOnUSBRemoval", v); }
TELVANO_INT_GET(SpeedChannelNumber, "Special", "SpeedChannelNumber", 0)
TELVANO_BOOL_GET(BlockCheck, "Special", "BlockCheck", true)
TELVANO_TEXT_GET(ShadowSettingSubDir, "Special", "ShadowSettingSubDir", "")
TELVANO_BOOL_SETTING(CombineCanDBChannels, "Special", "CombineCanDBChannels", false)
TELVANO_BOOL_SETTING(CalibrationBeepWanted, "Special", "CalibrationBeepWanted", true)
TELVANO_TEXT_SETTING(TCPSearchStart, "Special", "TCPSearchStart", "192.168.1.40")
TELVANO_TEXT_SETTING(TCPSearchStop, "Special", "TCPSearchStop", "192.168.1.71")
int GetStreamPacketSize() {
  if (!ParamHandler) return 128;
  // A negative value means not read yet. The first call fills the field and later ones return it
  // without touching the ini object, so an edit of the key takes effect only after the field is
  // negative again.
  int kept = ParamHandler->StreamPacketSize;
  if (kept >= 0) return kept;
  // A missing key is written with its default, so that it appears in the file and can be edited
  // there. Ini() needs no test here because ParamHandler was checked above and its constructor
  // creates the ini object.
  if (!Ini()->ValueExists("Special", "StreamPacketSize")) WriteI("Special", "StreamPacketSize", 128);
  kept = ReadI("Special", "StreamPacketSize", 128);
  ParamHandler->StreamPacketSize = kept;
  return kept;
}
TELVANO_INT_GET(ReadChannelValueCycleTime, "Special", "ReadChannelValueCycleTime", 25)
double GetCalibSamplingTime() { return ReadI("Special", "CalibSamplingTime", 2500) / 1000.0; }
void SetCalibSamplingTime(double seconds) {
  // Kept in whole milliseconds. Rounding matters: 1.005 * 1000 comes out slightly below 1005 in
  // binary, and a plain cast would store 1004.
  WriteI("Special", "CalibSamplingTime", static_cast<int>(std::nearbyint(seconds * 1000.0)));
}
TELVANO_INT_SETTING(SendIDIncrement, "Special", "SendIDIncrement", 1)
int GetUploadWaitTime() {
  if (!ParamHandler) return 10;
  int kept = ParamHandler->UploadWaitTime;
  if (kept >= 0) return kept;
  // The limit is applied before the value is kept, so it is at least 10 and one read is enough; a
  // negative number in the file cannot pass for "not read yet".
  kept = AtLeast(ReadI("Special", "UploadWaitTime", 10), 10);
  ParamHandler->UploadWaitTime = kept;
  return kept;
}
TELVANO_BOOL_SETTING(AutoExchangeUsbPorts, "Special", "AutoExchangeUsbPorts", true)
TELVANO_BOOL_GET(QuickPartlyDownload, "Special", "QuickPartlyDownload", false)
TELVANO_BOOL_GET(LoadFileAndSendWanted, "Special", "LoadFileAndSendWanted", false)
TELVANO_BOOL_GET(FillSpecGroupAtDownload, "Special", "FillSpecGroupAtDownload", false)
TELVANO_BOOL_GET(SpecGroupAtDownloadHaveToBeFilled, "Special", "SpecGroupAtDownloadHaveToBeFilled", true)
TELVANO_BOOL_GET(AskNoPermanentFileQuestion, "Special", "AskNoPermanentFileQuestion", false)
TELVANO_BOOL_GET(FreqNotTwoPower, "Special", "FreqNotTwoPower", false)
TELVANO_BOOL_GET(CompleteProtocol, "Special", "CompleteProtocol", true)
TELVANO_BOOL_GET(CompareSentSetting, "Special", "CompareSentSetting", false)
TELVANO_BOOL_GET(AutoDLReturn, "Special", "AutoDLReturn", kAutoDLReturnDefault)

// --- User Interface
TFontSetting ReadFontSetting(const std::string& Prefix) {
  // The prefix is part of the key, as in "LoggerTree FontName". Only the logger tree has defaults
  // of its own; any other prefix gets the fixed-width font at size 9.
  const bool tree = Prefix == "LoggerTree";
  TFontSetting f;
  f.Name = ReadS("User Interface", Prefix + " FontName", tree ? "MS Sans Serif" : "FixedSys");
  f.Size = ReadI("User Interface", Prefix + " FontSize", tree ? 8 : 9);
  f.Style = ReadI("User Interface", Prefix + " FontStyle", 0);
  f.Color = ReadI("User Interface", Prefix + " FontColor", 0);
  return f;
}
// Must write the same four keys that ReadFontSetting reads.
void WriteFontSetting(const std::string& Prefix, const TFontSetting& Font) {
  WriteS("User Interface", Prefix + " FontName", Font.Name);
  WriteI("User Interface", Prefix + " FontSize", Font.Size);
  WriteI("User Interface", Prefix + " FontStyle", Font.Style);
  WriteI("User Interface", Prefix + " FontColor", Font.Color);
}
TELVANO_INT_SETTING(GridCellHeight, "User Interface", "GridCellHeight", 20)
TELVANO_BOOL_SETTING(RightAlignValues, "User Interface", "RightAlignValues", true)
TELVANO_BOOL_SETTING(ActAsKitSystem, "User Interface", "ActAsKitSystem", false)
TELVANO_BOOL_SETTING(SimultaneousSampling, "User Interface", "SimultaneousSampling", false)
TELVANO_INT_SETTING(BlockBackGroundColor, "User Interface", "BlockBackGroundColor", 0xFFF0FF)

// --- Appearance
TELVANO_BOOL_SETTING(FilterActive, "Appearance", "FilterActive", false)
TELVANO_INT_SETTING(FilterDepth, "Appearance", "FilterDepth", 5)
bool GetShowTable(const std::string& Name) { return ReadB("Appearance", "ShowTable_" + Name, true); }
TELVANO_BOOL_SETTING(ShowDeviceGraphic, "Appearance", "ShowDeviceGraphic", true)
int GetProtocolWidth(int Maximum) {
  // Maximum is both the default and the upper limit. A stored 900 with a Maximum of 600 gives 600,
  // while the file keeps 900 for a wider window.
  const int v = ReadI("Appearance", "ProtocolWidth", Maximum);
  return v > Maximum ? Maximum : v;
}
void SetProtocolWidth(int v) { WriteI("Appearance", "ProtocolWidth", v); }
TELVANO_BOOL_SETTING(ProtocolDocked, "Appearance", "ProtocolDocked", false)

// --- Telemetry
TELVANO_INT_GET(SettingPort, "Telemetry", "SettingPort", 20001)
TELVANO_INT_GET(DataPort, "Telemetry", "DataPort", 20000)
TELVANO_INT_GET(TelemetryCOM, "Telemetry", "COM", 1)
TELVANO_INT_GET(TelemetryCOMBaudrate, "Telemetry", "COM Baudrate", 115200)
TELVANO_INT_GET(MaxTimeWithoutData, "Telemetry", "MaxTimeWithoutData", 5000)
TELVANO_TEXT_SETTING(TelemetrySetting, "Telemetry", "Setting", "")
TELVANO_BOOL_SETTING(ShowSpeedButtons, "Telemetry", "Show speed buttons", false)
TELVANO_BOOL_GET(UseTeleServerRingBuffer, "Telemetry", "UseTeleServerRingBuffer", false)
TELVANO_BOOL_GET(WriteErrorsToProtocol, "Telemetry", "WriteErrorsToProtocol", true)

// --- Decompressor
TELVANO_INT_SETTING(MinimumRunLength, "Decompressor", "Minimum Run Length", 10)
int MultiplyByMinimumRunLength(int n) { return n * GetMinimumRunLength(); }
bool GetDivideByOnOffTable() {
  // The key spelled "Devide" is read as the default of the one spelled "Divide", so a file with
  // only that spelling still counts. Setting the value writes "Divide" alone, which wins from then
  // on.
  return ReadB("Decompressor", "DivideByOnOffTable", ReadB("Decompressor", "DevideByOnOffTable", false));
}
void SetDivideByOnOffTable(bool v) { WriteB("Decompressor", "DivideByOnOffTable", v); }
bool GetDivideByStartStopTable() {
  // The same fallback between the two spellings as for the on/off table.
  return ReadB("Decompressor", "DivideByStartStopTable", ReadB("Decompressor", "DevideByStartStopTable", false));
}
void SetDivideByStartStopTable(bool v) { WriteB("Decompressor", "DivideByStartStopTable", v); }

// --- CAN-Stream
TELVANO_BOOL_SETTING(CreateStatisticChannels, "CAN-Stream", "CreateStatisticChannels", false)
TELVANO_BOOL_SETTING(ShowStreamStatistics, "CAN-Stream", "ShowStreamStatistics", true)
TELVANO_BOOL_SETTING(ShowStreamOptions, "CAN-Stream", "ShowStreamOptions", true)

// --- Sio2CAN
TELVANO_BOOL_GET(Sio2CANAutoDetect, "Sio2CAN", "AutoDetect", true)

std::string Stream2TextIniFileName() {
  if (!Ini()) return {};
  const std::string& own = Ini()->FileName();
  // Uses the folder of the settings file. When its name has no slash, rfind gives npos and npos +
  // 1 wraps to 0, so the prefix is empty and the bare name remains.
  return platform::ResolvePathNoCase(own.substr(0, own.rfind('/') + 1) + "Stream2Text.Ini");
}

namespace {
void WriteStream2Text(const std::string& section, const std::string& key, const std::string& value) {
  if (!Ini()) return;
  // A separate object that lives for this one write. It is not the shared one, so FLock does not
  // cover it.
  TIniDatei stream2Text(Stream2TextIniFileName(), true);
  stream2Text.WriteString(section, key, value);
}
}  // namespace

// The value goes to both files, and the two copies agree only as long as changes are made through
// this setter.
void SetSio2CANTextFileIds(const std::string& v) {
  WriteS("Sio2CAN", "TextFileIds", v);
  WriteStream2Text("Sio2CAN", "TextFileIds", v);
}
void SetSio2CANPairing(const std::string& v) {
  WriteS("Sio2CAN", "Pairing", v);
  WriteStream2Text("Sio2CAN", "Pairing", v);
}
void SetStream2TextDeviceName(std::uint32_t Identifier, const std::string& Name) {
  // Held in "Stream2Text.Ini" only. The key is asked for with a minimum of one digit, unlike the
  // eight of SerialKey, so the two forms are not interchangeable.
  WriteStream2Text("DeviceNames", IntToHexText(Identifier, 1), Name);
}

// --- Recent
TELVANO_TEXT_SETTING(LastDash, "Recent", "LastDash", "")
TELVANO_TEXT_SETTING(LastDBCFile, "Recent", "LastDBCFile", "")
TELVANO_TEXT_SETTING(LastA2LFile, "Recent", "LastA2LFile", "")
TELVANO_TEXT_SETTING(LastCCPFile, "Recent", "LastCCPFile", "")
TELVANO_TEXT_GET(LastDBCExportPath, "Recent", "LastDBCExportPath", "")
void SetLastDBCExportPath(const std::string& FileName) {
  // Takes a file name and keeps its folder with the separator: "/data/x.dbc" is stored as
  // "/data/". Both kinds of slash count, and a name without one stores an empty text.
  const auto sep = FileName.find_last_of("/\\");
  WriteS("Recent", "LastDBCExportPath", sep == std::string::npos ? std::string() : FileName.substr(0, sep + 1));
}
TELVANO_TEXT_SETTING(LastSoundPath, "Recent", "LastSoundPath", AppDataDefault())
TELVANO_TEXT_SETTING(FactoryDealerpath, "Recent", "Factory/Dealerpath", "")
TELVANO_TEXT_SETTING(StreamDDDPath, "Recent", "StreamDDDPath", EventDefault())
TELVANO_TEXT_SETTING(StreamLDDPath, "Recent", "StreamLDDPath", EventDefault())

namespace {
std::string GetPathWithLddFlag(const char* key, const char* flag) {
  // While the flag is set, which is also the default, the stored path is ignored and the current
  // LDD folder is returned. The setting thus follows that folder if it moves, instead of pointing
  // to its old place.
  if (ReadB("Recent", flag, true)) return LddDefault();
  return ReadS("Recent", key, LddDefault());
}
void SetPathWithLddFlag(const char* key, const char* flag, const std::string& v) {
  WriteS("Recent", key, v);
  // The flag is set again at each write, so choosing another folder switches the getter to the
  // stored path and choosing the LDD folder switches it back. Letter case makes no difference.
  WriteB("Recent", flag, SameTextNoCase(v, LddDefault()));
}
}  // namespace

std::string GetLoadSettingPath() { return GetPathWithLddFlag("LoadSettingPath", "LoadSettingPathWasLddFiles"); }
// The path key and its flag key belong together; the getter and setter must name the same pair.
void SetLoadSettingPath(const std::string& v) { SetPathWithLddFlag("LoadSettingPath", "LoadSettingPathWasLddFiles", v); }
std::string GetSaveSettingPath() { return GetPathWithLddFlag("SaveSettingPath", "SaveSettingPathWasLddFiles"); }
void SetSaveSettingPath(const std::string& v) { SetPathWithLddFlag("SaveSettingPath", "SaveSettingPathWasLddFiles", v); }

// --- VideoHandling, TrendGrid
TELVANO_BOOL_GET(AutomaticVideoToDataCombination, "VideoHandling", "AutomaticVideoToDataCombination", false)
TELVANO_INT_GET(HystereseCount, "TrendGrid", "HystereseCount", 20)
TELVANO_INT_GET(HystereseTime, "TrendGrid", "HystereseTime", 500)

// --- per calibration name and per logger
namespace {
std::string UpperText(std::string s) {
  for (auto& c : s) {
    const auto u = static_cast<unsigned char>(c);
    // Works on single bytes and not by locale: a to z and the Latin-1 letters 0xE0 to 0xFE lie 32
    // above their capitals, so 0xE4 becomes 0xC4. 0xF7 is left out because it is the division
    // sign, not a letter.
    if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7)) c = static_cast<char>(u - 32);
  }
  return s;
}
}  // namespace

// The name is put in upper case for reading and writing alike, so names that differ only in case
// share one entry. An unknown name gives type 2.
int GetCalibrationType(const std::string& Name) { return ReadI("CalibrationTypes", UpperText(Name), 2); }
void SetCalibrationType(const std::string& Name, int v) { WriteI("CalibrationTypes", UpperText(Name), v); }
int GetLastDownload(std::uint32_t Serial) { return ReadI("LastDownload", SerialKey(Serial), 0); }
void SetLastDownload(std::uint32_t Serial, int v) { WriteI("LastDownload", SerialKey(Serial), v); }
int GetDownloadBreak(std::uint32_t Serial) { return ReadI("DownloadBreak", SerialKey(Serial), 0); }
// Storing 0 ends the record of a break: the number and both paths are deleted together, so no old
// path is left for the next break of this logger. The getter then answers 0 again.
void SetDownloadBreak(std::uint32_t Serial, int v) {
  const std::string key = SerialKey(Serial);
  if (v != 0) {
    WriteI("DownloadBreak", key, v);
    return;
  }
  if (!Ini()) return;
  Ini()->DeleteKey("DownloadBreak", key);
  Ini()->DeleteKey("DownloadBreak", key + "_Path_DL");
  Ini()->DeleteKey("DownloadBreak", key + "_Path_Mes");
}
std::string GetDownloadBreakPathDL(std::uint32_t Serial) {
  // "X" stands for no stored path, so callers must compare with it and not test for an empty text.
  return ReadS("DownloadBreak", SerialKey(Serial) + "_Path_DL", "X");
}
void SetDownloadBreakPathDL(std::uint32_t Serial, const std::string& v) {
  WriteS("DownloadBreak", SerialKey(Serial) + "_Path_DL", v);
}
std::string GetDownloadBreakPathMes(std::uint32_t Serial) {
  return ReadS("DownloadBreak", SerialKey(Serial) + "_Path_Mes", "X");
}
void SetDownloadBreakPathMes(std::uint32_t Serial, const std::string& v) {
  WriteS("DownloadBreak", SerialKey(Serial) + "_Path_Mes", v);
}
std::string GetSendSettingAfterDownload(std::uint32_t Serial, std::string* Name) {
  // Name is optional; when it is given but no name is stored, it receives "unknown".
  if (Name) *Name = GetSendSettingNameOfKey(SerialKey(Serial));
  return GetSendSettingOfKey(SerialKey(Serial));
}
void SetSendSettingAfterDownload(std::uint32_t Serial, const std::string& File, const std::string& Name) {
  const std::string key = SerialKey(Serial);
  // An empty file name withdraws the order. Both keys are deleted rather than blanked, because
  // AnySendSettingAfterDownload looks for entries in the section and a blank one could still be
  // counted.
  if (File.empty()) {
    if (!Ini()) return;
    Ini()->DeleteKey("SendSettingAfterDownload", key);
    Ini()->DeleteKey("SendSettingAfterDownload", key + "_Name");
    return;
  }
  WriteS("SendSettingAfterDownload", key, File);
  WriteS("SendSettingAfterDownload", key + "_Name", Name);
}
bool HasSendSettingAfterDownload(std::uint32_t Serial) { return !GetSendSettingAfterDownload(Serial).empty(); }
// Takes the finished key, for callers that have a key and no serial number.
std::string GetSendSettingOfKey(const std::string& Key) { return ReadS("SendSettingAfterDownload", Key, ""); }
std::string GetSendSettingNameOfKey(const std::string& Key) {
  return ReadS("SendSettingAfterDownload", Key + "_Name", "unknown");
}
bool AnySendSettingAfterDownload() {
  if (!Ini()) return false;
  std::vector<std::string> lines;
  // Looks at the section as a whole without regard to the logger, so a leftover "_Name" entry
  // alone would also count.
  Ini()->ReadSection("SendSettingAfterDownload", lines);
  return !lines.empty();
}
// Tells a logger listed with false from one that is not listed; GetQQTestList answers false for
// both.
bool IsInQQTestList(std::uint32_t Serial) { return Ini() && Ini()->ValueExists("QQ_TestList", SerialKey(Serial)); }
bool GetQQTestList(std::uint32_t Serial) { return ReadB("QQ_TestList", SerialKey(Serial), false); }
void SetQQTestList(std::uint32_t Serial, bool v) { WriteB("QQ_TestList", SerialKey(Serial), v); }
