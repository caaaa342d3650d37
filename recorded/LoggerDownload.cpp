/*
 * Downloads the recording of a logger system into a measurement folder and runs what follows. The
 * service locks the collection and calls DownloadLoggerSystem, which makes the folders and has
 * DownloadMainLogger read the tables, write the setting files, start the decompressor thread and
 * transfer the blocks. It then waits for that thread, writes the accompanying files, starts the
 * follow-up programs and makes the folder visible. rawDataPath must be set before
 * DownloadMainLogger runs, and the setting files must be written before the decompressor starts,
 * as it is given their path. DownloadRunning keeps a second download out.
 */
#include "recorded/LoggerDownload.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <optional>
#include <filesystem>
#include <mutex>
#include <utility>

#include "comm/BasicLogger.h"
#include "comm/LoggerSearchThread.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/MainThreadPump.h"
#include "comm/MessageNotModal.h"
#include "comm/ObjectIds.h"
#include "comm/PermanentFile.h"
#include "comm/SuspendStack.h"
#include "frame/MessageBoxes.h"
#include "frame/ParamHandler.h"
#include "frame/ProcessExitCode.h"
#include "frame/SettingsHelpers.h"
#include "frame/StatusWindow.h"
#include "frame/Translator.h"
#include "platform/PathNames.h"
#include "platform/UiService.h"
#include "recorded/AfterDownload.h"
#include "recorded/BankDownload.h"
#include "recorded/CalFile.h"
#include "recorded/MeasurementDivider.h"
#include "recorded/MeasurementFolders.h"
#include "recorded/SpecSheet.h"
#include "recorded/VideoMerger.h"
#include "recorded/WaitClock.h"
#include "recorded/Zerteiler.h"
#include "recorded/ZerteilerThread.h"
#include "settings/FileHelpers.h"
#include "settings/LogClient.h"
#include "settings/SettingsServices.h"
#include "settings/TableFiles.h"

namespace fs = std::filesystem;

namespace {

// Held while the hooks, clocks and reporter below are replaced, and while the hooks are copied
// out.
std::mutex stateLock;
TDownloadHooks hooks;
// The clocks and the reporter are not owned here; whoever sets them keeps them alive while a
// download may use them.
TWaitClock* downloadClock = nullptr;
TWaitClock* decompressorClock = nullptr;
TDecompressReporter* decompressReporter = nullptr;
std::string rawDataPath;  // GUI thread only
// Set by DownloadMainLogger so that DownloadLoggerSystem does not replace exit code 1 with 5.
bool connectionLost = false;  // of the current download

// Gives a copy, so the hooks are called without the lock held and one set stays in use even if
// another is installed meanwhile.
TDownloadHooks Hooks() {
  std::lock_guard<std::mutex> l(stateLock);
  return hooks;
}

bool SpecialFlag(const char* key, bool def) {
  return ParamHandler && ParamHandler->IniFile ? ParamHandler->IniFile->ReadBool("Special", key, def) : def;
}

// Without a clock set from outside, the waits run in real time.
TWaitClock& GuiClock() { return downloadClock ? *downloadClock : RealWaitClock(); }

std::string DownloadText(int n) { return SettingsServices().TranslatorText(n); }

// One byte as two digits, 17 as "11"; the mask keeps a larger or negative address from growing
// longer.
std::string AddressHex(int a) {
  char t[8];
  std::snprintf(t, sizeof t, "%02X", static_cast<unsigned>(a & 0xFF));
  return t;
}

// An empty path stays empty; adding the slash there would turn it into the root folder.
std::string Folder(const std::string& path) {
  std::string p = path;
  std::replace(p.begin(), p.end(), '\\', '/');
  if (!p.empty() && p.back() != '/') p += '/';
  return p;
}

// The base name shared by a logger's files in the measurement and raw folders. StartDecompression
// builds its paths with it, so it must match what DownloadMainLogger wrote.
std::string SettingFileName(TBasicLogger& Logger) { return AddressHex(Logger.LoggerAdresse()) + SanitizeFileName(Logger.LoggerName()); }

// The key under which the point to continue from and its folders are kept.
std::uint32_t SerialOf(TBasicLogger& Logger) {
  return static_cast<std::uint32_t>(Logger.Setting.LoggerSetting.Version.SerienNr);
}

// These are 11, 21, 31, 41 and 51 in hexadecimal. Together with address 0 they decide whether the
// .HED file is written.
bool IsMaster(int a) { return a == 17 || a == 33 || a == 49 || a == 65 || a == 81; }

// The setting as the decompressor reads it: kind-4 memory channels with
// their stored element size, kind 7 with its statistic channels and the
// stream rate. The changes are made to a copy that stands in for the
// logger's own setting meanwhile; the own one is put aside whole and comes
// back whole, so its channel objects, which the windows show, stay what
// they are (a copy assigned back would replace every one of them).
bool WriteDownloadSetting(TBasicLogger& Logger, const std::vector<std::string>& Files) {
  TLoggerDataSource* ds = Logger.LoggerDataSource();
  if (!ds) return false;
  // The copy stands in; the own setting waits aside and comes back on
  // every way out.
  TSetting aside = Logger.Setting;
  // Until here aside is the copy; after the swap it holds the logger's own setting and the copy is
  // live.
  std::swap(Logger.Setting, aside);
  // Declared after aside, so it is destroyed first and still finds both settings to swap.
  struct TPutBack {
    TSetting& Live;
    TSetting& Aside;
    ~TPutBack() { std::swap(Live, Aside); }
  } putBack{Logger.Setting, aside};
  const int kind = Logger.Setting.LoggerSetting.Memory.Compression;
  if (kind == 4 && Logger.Setting.ChannelSetting) {
    T_Channels& c = *Logger.Setting.ChannelSetting;
    for (int i = 0; i < c.Count(); ++i) {
      TLoggerChannel& d = c[i]->Data;
      if (!(d.Status.Typ & 0x400)) continue;
      // P2 is the element size in bytes: 2 gives a resolution of 16, 4 gives 32. Channels with
      // another size keep their values.
      if (d.Params.P2 == 2) d.User.Storage = (d.Calc.DataType & 1) ? -2 : 2;
      else if (d.Params.P2 == 4) d.User.Storage = -4;
      else continue;
      d.Status.Resolution = d.Params.P2 * 8;
    }
  } else if (kind == 7) {
    // Both helpers take the logger and not a setting, which is why the copy has to stand in as the
    // live one.
    SetStreamSampling(Logger);
    AddStatisticChannels(Logger);
  }
  bool ok = true;
  // The write comes before "&& ok", so the remaining files are still written after one has failed.
  for (const std::string& f : Files) ok = ds->WriteSettingToFile(Logger.Setting, f) && ok;
  return ok;
}

// The caller must have checked that the logger has a data source. A table that cannot be read is
// passed over and the others still follow.
void ReadTables(TBasicLogger& Logger, const TDownloadHooks& h) {
  struct Row {
    int Number;
    int Position;
    const char* Log;
    const char* Unit;
  } rows[] = {{255, 0, "Laptimes downloaded: ", " laps."},
              {254, 3, "Sectiontimes downloaded: ", " sections."},
              {253, 1, "On/Off table downloaded: ", " entries."},
              {252, 2, "Start/Stop table downloaded: ", " entries."}};
  TLoggerDataSource* ds = Logger.LoggerDataSource();
  TSetting& s = Logger.Setting;
  for (const Row& row : rows) {
    if (!ds->ReadTablesContent(s, row.Number)) continue;
    for (TLoggerTable& t : s.TableSetting) {
      if (t.Number != row.Number) continue;
      AdjustTimeTableAfterOverrun(s.LoggerSetting, t);
      // Taken after the adjustment, so the window and the log get the adjusted table. An empty
      // table is logged with 0 but not shown.
      const int count = t.Count;
      if (count > 0 && GetShowTable(t.Name.str()) && h.ShowTableAt) h.ShowTableAt(Logger, t, row.Position);
      ProtWrite(row.Log + std::to_string(count) + row.Unit);
    }
  }
}

// The edits of a logger not yet applied, kept over a download: the
// measurement is saved with the device's setting, read again for it; on
// every way out of the download the edits come back over it, still marked changed for a
// later Apply. What the device reported of its memory, and its setting
// text (what the next write is compared with), stay as read.
class TDownloadEditsKeeper {
 public:
  TDownloadEditsKeeper(TBasicLogger& Logger, const TDownloadHooks& Hooks) : logger_(Logger), hooks_(Hooks) {
    // Without pending edits edits_ stays empty and the destructor changes nothing.
    if (!Logger.Setting.SettingChanged) return;
    edits_ = hooks_.DuplicateSetting ? hooks_.DuplicateSetting(Logger.Setting) : Logger.Setting;
  }
  ~TDownloadEditsKeeper() {
    if (!edits_) return;
    TSetting& live = logger_.Setting;
    // Saved before either way of restoring and put back after it, so the memory state read from
    // the device wins over the older one in the edits.
    const TLoggerMemory memory = live.LoggerSetting.Memory;
    if (hooks_.RestoreSetting) {
      hooks_.RestoreSetting(live, *edits_);
      live.InterfaceSetting = edits_->InterfaceSetting;
    } else {
      // Moved out first, because the assignment of the whole setting would overwrite the text read
      // from the device.
      std::vector<std::string> text = std::move(live.SettingAsText);
      live = *edits_;
      live.SettingAsText = std::move(text);
    }
    live.LoggerSetting.Memory = memory;
    live.SettingChanged = true;
  }
  // A second keeper would put the same edits back twice, the later time over whatever had changed
  // in between.
  TDownloadEditsKeeper(const TDownloadEditsKeeper&) = delete;
  TDownloadEditsKeeper& operator=(const TDownloadEditsKeeper&) = delete;

 private:
  TBasicLogger& logger_;
  // A reference: the hooks must outlive the keeper, since the destructor calls RestoreSetting
  // through it.
  const TDownloadHooks& hooks_;
  std::optional<TSetting> edits_;
};

}  // namespace

void SetDownloadHooks(TDownloadHooks Hooks) {
  std::lock_guard<std::mutex> l(stateLock);
  hooks = std::move(Hooks);
}

TDownloadHooks CurrentDownloadHooks() {
  std::lock_guard<std::mutex> l(stateLock);
  return hooks;
}

void SetDownloadClocks(TWaitClock* Download, TWaitClock* Decompressor) {
  std::lock_guard<std::mutex> l(stateLock);
  downloadClock = Download;
  decompressorClock = Decompressor;
}

void SetDownloadDecompressReporter(TDecompressReporter* Reporter) {
  std::lock_guard<std::mutex> l(stateLock);
  decompressReporter = Reporter;
}

// Ends with "/" and keeps the folder of the last download after it has finished; empty before the
// first.
std::string CurrentRawDataPath() { return rawDataPath; }

// Needs rawDataPath and the logger's .LDD file in the measurement folder. False means that no
// decompression was started; DownloadMainLogger transfers the blocks all the same.
bool StartDecompression(TLoggerSystem& System, const std::string& MesPath, const std::string& MesName,
                        TDownloadInfo& Info) {
  TBasicLogger* logger = System.GetLogger(-1);
  if (!logger || logger->Connected() != TConnected::Via_Comm) return false;
  const std::string name = SettingFileName(*logger);
  TWaitClock* clock;
  TDecompressReporter* reporter;
  {
    // Only the pointers are fetched under the lock; it is free again before the thread is started.
    std::lock_guard<std::mutex> l(stateLock);
    clock = decompressorClock;
    reporter = decompressReporter;
  }
  if (!StartThreadedDecompression(Folder(MesPath) + name + ".LDD", rawDataPath + name, Folder(MesPath) + MesName, Info,
                                  reporter, clock)) {
    ProtError("Decompress not successfull.");
    return false;
  }
  return true;
}

// Transfers the main logger's blocks; the other loggers only get their setting files written. True
// when all the blocks came over, whatever the decompressor makes of them.
bool DownloadMainLogger(TLoggerSystem& System, const std::string& MesPath, const std::string& MesName,
                        TDownloadInfo& Info) {
  const TDownloadHooks h = Hooks();
  TBasicLogger* logger = System.GetLogger(-1);
  if (!logger || !logger->LoggerDataSource()) return false;
  TBasicLogger& Logger = *logger;
  TLoggerDataSource* ds = Logger.LoggerDataSource();
  if (h.AddDbcImportInclude) h.AddDbcImportInclude(h.NeedsDbcImportCalc ? h.NeedsDbcImportCalc(Logger) : false);

  ds->SendAufzeichnungAus(Logger.Setting);
  ds->ReadLoggerMemoryPointer(Logger.Setting);
  ReadTables(Logger, h);
  // Replaces pending edits with the device's setting, so the caller needs a TDownloadEditsKeeper
  // alive around this call to get them back.
  if (Logger.Setting.SettingChanged) ds->ReadCompleteSetting(Logger.Setting);

  const std::uint32_t serial = SerialOf(Logger);
  // The number of the first block still to fetch. With 100 blocks and a break at 40, 60 blocks are
  // transferred, starting from 40.
  const int start = GetDownloadBreak(serial);
  const int count = Logger.BlocksToDownload() - start;
  // Checked after the reads above, so a connection lost during them ends the download before any
  // file is written.
  if (Logger.Connected() != TConnected::Via_Comm) {
    ProtError("Download not successfull: lost connection to logger.");
    SetProcessExitCode(1);
    connectionLost = true;
    return false;
  }

  TLoggerMemory& m = Logger.Setting.LoggerSetting.Memory;
  // The bank and pointer are changed below only for the setting files; these kept values go back
  // before the transfer.
  const int keptBank = m.AktBank;
  const std::int32_t keptPointer = m.Pointer;
  if (MemoryDumpMode) {
    m.AktBank = m.AnzBank;
    m.Pointer = 0;
  }

  // The quick partial download takes only the listed channels: the memory
  // they fill is scaled by the share of the vector they have.
  std::optional<TSetting> copy;
  if (GetQuickPartlyDownload() && (Logger.Setting.LoggerSetting.Status.SubTyp & 0x10000)) {
    // Computed in 64 bits, since banks times bank size can exceed 32.
    const std::int64_t used = static_cast<std::int64_t>(m.AktBank) * m.BankSize + m.Pointer;
    const int vsFull = GetVectorSize(Logger);
    // Taken before the channels are switched off; it brings their selection back at the end of
    // this method.
    copy = h.DuplicateSetting ? h.DuplicateSetting(Logger.Setting) : Logger.Setting;
    if (T_Channels* c = Logger.Setting.ChannelSetting.get()) {
      // All channels go off first, then the listed ones on, so the second GetVectorSize counts
      // just those. Indices count from 0, and those outside the channels are passed over.
      for (int i = 0; i < c->Count(); ++i) (*c)[i]->SetSwitchedOn(false);
      for (int index : Logger.Setting.ChannelQuickDownList)
        if (index >= 0 && index < c->Count()) (*c)[index]->SetSwitchedOn(true);
    }
    const int vsQuick = GetVectorSize(Logger);
    TLoggerMemory& mm = Logger.Setting.LoggerSetting.Memory;
    if (vsFull != 0 && mm.BankSize > 0) {
      const double share = static_cast<double>(used) * vsQuick;
      // With banks of 1000 bytes, bank 3 and pointer 500, 3500 bytes are used. If the vector
      // shrinks from 20 to 10, 1750 bytes remain: bank 1, pointer 750.
      const std::int64_t bytes = static_cast<std::int64_t>(std::nearbyint(share / vsFull));
      mm.AktBank = static_cast<int>(std::trunc(share / (static_cast<double>(mm.BankSize) * vsFull)));
      mm.Pointer = static_cast<std::int32_t>(bytes - static_cast<std::int64_t>(mm.AktBank) * mm.BankSize);
    } else {
      mm.AktBank = 0;
      mm.Pointer = 0;
    }
  }

  const std::string own = SettingFileName(Logger);
  const std::string mes = Folder(MesPath);
  std::vector<std::string> files = {mes + own + ".LDD"};
  if (IsHobrinVersionSufficient()) files.push_back(mes + MesName + ".LDD");
  files.push_back(rawDataPath + own + ".LDD");
  // Has to happen while the setting still holds the dump or quick download values, and before the
  // decompressor starts.
  WriteDownloadSetting(Logger, files);

  // Loggers count from 1 here, while -1 gives the main one, which turns up again in this loop and
  // is skipped.
  for (int i = 1; i <= System.LoggerAnzahl(); ++i) {
    TBasicLogger* other = System.GetLogger(i);
    if (!other || other == logger || !other->LoggerDataSource()) continue;
    const std::string name = SettingFileName(*other) + (IsHobrinVersionSufficient() ? ".LDD" : ".TXT");
    other->LoggerDataSource()->WriteSettingToFile(other->Setting, mes + name);
    other->LoggerDataSource()->WriteSettingToFile(other->Setting, rawDataPath + name);
  }

  TLoggerMemory& mr = Logger.Setting.LoggerSetting.Memory;
  mr.AktBank = keptBank;
  mr.Pointer = keptPointer;
  // Stored before the transfer, so the folders are known even when it breaks off.
  SetDownloadBreakPathDL(serial, rawDataPath);
  SetDownloadBreakPathMes(serial, MesPath);

  // Runs beside the transfer below and shares Info with it.
  StartDecompression(System, MesPath, MesName, Info);
  bool result = DownloadBlocks(Logger, start, count, Info, MesPath, rawDataPath, downloadClock);
  if (result) {
    SetDownloadBreak(serial, 0);
  } else {
    ProtError("Download not successfull.");
    // The next download continues at the first bank whose file is missing; a complete one sets
    // this to 0 instead.
    SetDownloadBreak(serial, FirstMissingBankFile(rawDataPath + own));
    TLoggerMemory& mb = Logger.Setting.LoggerSetting.Memory;
    // The setting files in the raw folder are written again so that they describe only the banks
    // that arrived. The real bank and pointer return right after.
    mb.AktBank = LastGoodBank;
    mb.Pointer = 0;
    WriteDownloadSetting(Logger, {rawDataPath + own + ".LDD", rawDataPath + MesName + ".LDD"});
    mb.AktBank = keptBank;
    mb.Pointer = keptPointer;
  }
  // Comes last, because the setting files written after a failure still need the reduced channel
  // selection.
  if (copy) {
    if (h.RestoreSetting) h.RestoreSetting(Logger.Setting, *copy);
    else Logger.Setting = *copy;
  }
  return result;
}

bool DownloadLoggerSystem(TLoggerSystem* System, bool KeepSearchSuspended) {
  // The wait for the decompressor handles window messages, so a second request can arrive in the
  // middle of a download; it is refused here.
  if (DownloadRunning) {
    ProtWrite("Request for download, but already downloading!");
    return false;
  }
  ProtWrite("Request for download!");
  DownloadRunning = true;
  // Reset so that the success of an earlier run does not count for this one.
  DecompressorSucceeded = false;
  TDownloadHooks h = Hooks();
  // Hooks that were not set get the program's own functions. The remaining ones may stay empty and
  // are tested before each call.
  if (!h.SpecSheetWriter) h.SpecSheetWriter = SpecSheetWriter;
  if (!h.CalFileWriter) h.CalFileWriter = CalFileWriter;
  if (!h.RunHobrin) h.RunHobrin = RunHobrin;
  if (!h.RunJastel) h.RunJastel = RunJastel;
  if (!h.RunHobrinWithJastelCCF) h.RunHobrinWithJastelCCF = RunHobrinWithJastelCCF;
  if (!h.StartAfterDownloadPrograms)
    h.StartAfterDownloadPrograms = [](const std::string& p, const std::string& n, bool c) {
      StartAfterDownloadPrograms(p, n, c, downloadClock);
    };
  bool result = false;
  std::string mesPath;
  try {
    TBasicLogger* logger = System && System->LoggerAnzahl() > 0 ? System->GetLogger(-1) : nullptr;
    // The loop runs once: a break leads to the closing steps below with result still false. Inside
    // the nested loops a break leaves only those.
    if (logger) do {
      TBasicLogger& Logger = *logger;
      if (Logger.IsConnectedOverCan()) {
        platform::Ui().ShowMessage(DownloadText(2800101));
        break;
      }
      CheckPermanentFile(&Logger);
      std::string tmpl;
      GetMeasurementName(Logger.LoggerName(), SerialHex(Logger), tmpl);
      if (DataDirMissing && !platform::Ui().AskYesNo(DownloadText(2300001))) break;
      const std::string event = Translator ? Translator->EventPath() : std::string();
      // With an error code passed, is_directory reports a failure as false and does not throw.
      std::error_code ec;
      if (event.empty() || !fs::is_directory(event, ec)) {
        platform::Ui().ShowMessage(DownloadText(3050020), platform::MessageKind::Error);
        break;
      }
      if (Logger.IsVaroskUnit()) {
        // The list is emptied first, so it holds exactly the nine entries 16 to 24, also on a
        // repeated download.
        Logger.EmptyQuickDownList();
        for (int c = 16; c <= 24; ++c) Logger.AddChannelToQuickDownList(c);
      }
      if (Logger.BlocksToDownload() == 0) {
        platform::Ui().ShowMessage(DownloadText(3010000));
        ProtWrite("No blocks to download!");
        // The exit codes tell the outcomes apart: 1 for a lost connection, 3 for nothing to
        // download, 4 for folders that could not be prepared, 5 for a failed decompression.
        SetProcessExitCode(3);
        break;
      }
      int start = 0;
      bool cont = false;
      AskContinuePreviousDownload(Logger, start, cont);
      std::string raw, mesName;
      if (!PrepareMeasurementFolders(Logger, cont, tmpl, raw, mesName, mesPath)) {
        SetProcessExitCode(4);
        break;
      }
      rawDataPath = Folder(raw);
      connectionLost = false;
      TDownloadInfo info;
      // The whole measurement (setting files, spec sheet, calculation file)
      // is made with the device's setting; the edits come back afterwards.
      std::optional<TDownloadEditsKeeper> edits(std::in_place, Logger, h);
      bool ok = DownloadMainLogger(*System, mesPath, mesName, info);
      // Kept apart from ok, which also turns false when the decompression fails. The step after a
      // good download depends on the transfer alone.
      const bool transferred = ok;
      if (!ok) ProtWarning("Memory not cleared because of false result of download function!");
      else if (GetEmptyLoggerAfterDownload()) ClearLoggerMemories(*System);

      if (AutoDownloadMode && GetTerminate())
        if (TLoggerSystemCollection* c = System->LoggerSystemCollection)
          for (int i = 1; i <= c->DataSourceCount(); ++i)
            if (TLoggerDataSource* ds = c->GetLoggerDataSource(i)) ds->ReleaseComInterface();

      OpenStatusWindow("Decompressor running...", 1);
      ShowStatusLine(1, "Waiting for decompressor to finish...");
      // Messages are handled between the waits so that the windows stay alive.
      while (GetDecompressorRunning()) {
        GuiClock().SleepMs(500);
        ProcessMainThreadMessages();
      }
      CloseStatusWindow();
      // Joined before DecompressorSucceeded is read, so the thread has finished with it.
      const TDecompressRun run = JoinDecompressorThread();
      (void)run;
      ProtWrite(DecompressorSucceeded ? "DownloadLoggerSystem: DecompressorThread finished successfully!"
                                      : "DownloadLoggerSystem: DecompressorThread finished not successfully!");

      const std::string own = SettingFileName(Logger);
      const std::string mes = Folder(mesPath);
      // Where the decompressor dropped values it has made them already,
      // shifted; the logger's own tables are copied in only otherwise.
      for (const char* ext : {".LAP", ".SEC"}) {
        if (!fs::exists(mes + mesName + ext, ec)) CopyFileBuffered(rawDataPath + own + ext, mes + mesName + ext);
        ProtWrite(std::string("DownloadLoggerSystem: ") + (ext[1] == 'L' ? "Lap" : "Sec") + " file copied");
      }
      // From here on ok stands for both a complete transfer and a successful decompression.
      ok = ok && DecompressorSucceeded;
      if (DecompressorSucceeded) {
        const int a = Logger.LoggerAdresse();
        if (a == 0 || IsMaster(a)) {
          if (h.SpecSheetWriter) h.SpecSheetWriter(Logger.Setting, mes + mesName + ".HED", info);
          ProtWrite("DownloadLoggerSystem: Hed file updated");
        }
      } else if (!connectionLost) {
        // A lost connection keeps its own code: nothing was decoded.
        SetProcessExitCode(5);
      }

      ProtSetKeep(true);
      if (ok) {
        if (Translator && Translator->IniFile) Translator->IniFile->WriteString("Start", "Data", platform::PathToText(mesName));
        if (h.CalFileWriter) h.CalFileWriter(*System, mes + mesName);
        if (h.RunHobrin) h.RunHobrin(mesPath);
        // RunHobrinWithJastelCCF is the fallback for when RunJastel is not set or returns false.
        if (!(h.RunJastel && h.RunJastel(mesPath)) && h.RunHobrinWithJastelCCF) h.RunHobrinWithJastelCCF(mesPath);
        if (GetAutomaticVideoToDataCombination()) VideoMerger(mesPath);
      } else if (DecompressorSucceeded) {
        // The transfer was incomplete but what arrived was decompressed: the calculation file is
        // still written, while the Jastel step runs only with RunCalcAfterCancel.
        if (h.CalFileWriter) h.CalFileWriter(*System, mes + mesName);
        if (h.RunHobrin) h.RunHobrin(mesPath);
        if (RunCalcAfterCancel && !(h.RunJastel && h.RunJastel(mesPath)) && h.RunHobrinWithJastelCCF)
          h.RunHobrinWithJastelCCF(mesPath);
      }
      ProtSetKeep(false);
      result = ok;
      // The measurement describes the setting it was recorded with; a
      // setting queued for after the download goes to the logger only now,
      // over the edits that came back.
      if (transferred) {
        // Ends the keeper early. After a failed transfer its destructor does the same when this
        // block is left, also through an exception.
        edits.reset();
        AfterGoodDownload(*System, KeepSearchSuspended);
      }

      if (MemoryDumpMode && h.SwitchMemoryDump) h.SwitchMemoryDump(false);
      ProtSaveComplete(mes + "Protocol");
      ProtSaveComplete(rawDataPath + "Protocol");
      // The start/stop table goes first when both divisions are switched on; the measurement is
      // divided only once.
      if (GetDivideByStartStopTable()) DivideMeasurement(mesPath, false);
      else if (GetDivideByOnOffTable()) DivideMeasurement(mesPath, true);

      // Tried every 100 ms until 2500 ms have passed, about 26 attempts if each takes no time.
      // Giving up turns result false, so the programs after the download are not started.
      const std::int64_t t0 = GuiClock().NowMs();
      while (!SetFileHiddenResult(mesPath, false)) {
        const std::string msg = "Unable to set directory " + LogPath(mesPath) + " unhidden! Errorcode: " + std::to_string(errno);
        if (GuiClock().NowMs() - t0 >= 2500) {
          result = false;
          ProtError(msg);
          platform::Ui().ShowMessage("Timed out trying to set directory " + platform::PathToText(mesPath) + " unhidden! Errorcode: " +
                                     std::to_string(errno), platform::MessageKind::Error);
          break;
        }
        GuiClock().SleepMs(100);
        ProtError(msg);
      }
      if (result && h.StartAfterDownloadPrograms) h.StartAfterDownloadPrograms(mesPath, mesName, false);
    } while (false);
  } catch (const std::exception& e) {
    ProtError(e.what());
    result = false;
  }
  // Reached after success, a break and a caught exception alike; without it DownloadRunning would
  // stay set and refuse every later download.
  ProtWrite("Entering finally of DownloadLoggerSystem");
  DownloadRunning = false;
  DownloadSystem = 0;
  if (h.UnmarkAllNodes) h.UnmarkAllNodes();
  if (MessageWindowVisible()) {
    ProtWrite("Try to activate button in \"Ready to drive\"!");
    EnableMessageNotModalOk();
    // In automatic mode the window is left open with its button enabled.
    if (!AutoDownloadMode && SpecialFlag("AutoAnalyzer", false)) CloseMessageNotModal();
  } else {
    ProtWrite("NoModalWindowVisible-flag not set!");
  }
  return result;
}

bool TLoggerDownloadService::DownloadLoggerSystem(const TObjectId& System, bool KeepSearchSuspended) {
  TLoggerSystemCollection* c = CurrentLoggerSystems();
  // Even without a collection the call goes through, so the request is logged and the closing
  // steps run; the result is false.
  if (!c) return ::DownloadLoggerSystem(nullptr, KeepSearchSuspended);
  // The collection stays locked while its system is downloaded: a search
  // pass cannot free the loggers meanwhile (the search thread is paused).
  auto lock = c->Lock();
  TLoggerSystem* system = ResolveSystem(*c, System);
  // Only when no download is running: a request about to be refused must not replace the system
  // noted for the running one.
  if (!DownloadRunning) DownloadSystem = System.ToMessageArgument();
  return ::DownloadLoggerSystem(system, KeepSearchSuspended);
}

// The leading "::" is needed in these forwarding methods; without it the name would mean the
// method itself, which would call itself without end.
void TLoggerDownloadService::GetRecordingTimes(TBasicLogger& Logger, int& VectorSize, int& MaxSeconds,
                                               int& RecordedSeconds) {
  ::GetRecordingTimes(Logger, VectorSize, MaxSeconds, RecordedSeconds);
}

void TLoggerDownloadService::FitVectorIntoSector(TBasicLogger& Logger) { ::FitVectorIntoSector(Logger); }

void InstallLoggerDownloadService() {
  // Static, because SetDownloadService is given its address; the object lasts until the program
  // ends, and a repeated call uses the same one.
  static TLoggerDownloadService service;
  InstallDecompressorVectorSize();
  SetDownloadService(&service);
}
