/*
 * Turns the raw data downloaded from a logger into decoded output, either in the caller's thread
 * or on one background worker. Starting from a setting file, both ways let a hook approve the
 * stream options, add extra stream channels, number the channels and then run a TZerteiler through
 * Init, Zerteilen and Write. The background way does its preparation in the thread that calls
 * Start and leaves decoding and clean-up to the worker, while a process-wide flag reports that it
 * is busy. The setting is written next to the output afterwards. The last functions compute vector
 * sizes and recording times and raise slow sampling rates until a vector fits 512.
 */
#include "recorded/ZerteilerThread.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "comm/BasicLogger.h"
#include "comm/LDataSourceFile.h"
#include "comm/LinkHelpers.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/MainWindowTexts.h"
#include "comm/ObjectIds.h"
#include "comm/SuspendStack.h"
#include "recorded/StreamOptions.h"
#include "frame/MessageBoxes.h"
#include "frame/ParamHandler.h"
#include "frame/SettingsHelpers.h"
#include "frame/Translator.h"
#include "settings/ChannelFunctions.h"
#include "settings/LogClient.h"
#include "settings/SettingTextReader.h"
#include "settings/SettingsServices.h"

namespace fs = std::filesystem;

namespace {

// Guards state of this process only.
std::timed_mutex decompressorMutex;
// Read and written through GetDecompressorRunning and SetDecompressorRunning, which try to take
// decompressorMutex first.
bool decompressorThreadRunning = false;

// Guards the two hooks below. It is held just long enough to copy or replace a hook, not while one
// runs.
std::mutex zerteilerThreadHookLock;
TStreamOptionsFunction streamOptions;
TOpenStreamReportFunction openStreamReport;

std::string ReadIniString(const std::string& section, const std::string& key, const std::string& def) {
  if (ParamHandler && ParamHandler->IniFile) return ParamHandler->IniFile->ReadString(section, key, def);
  return def;
}

// Waits at most ten seconds. The result tells the caller whether it owns the mutex and so has to
// unlock it.
bool LockDecompressorMutex() {
  if (decompressorMutex.try_lock_for(std::chrono::milliseconds(10000))) return true;
  ProtWarning("Timeout waiting for decompressor mutex!");
  return false;
}

std::string ReplaceExtension(const std::string& name, const std::string& ext) {
  fs::path p(name);
  p.replace_extension(ext);
  return p.string();
}

// Returns the folder with a closing slash, so callers can append a file name directly: "a/b/M1"
// gives "a/b/". A bare "M1" gives an empty string, which callers test before creating folders.
std::string ZerteilerThreadFolderOf(const std::string& name) {
  std::string folder = fs::path(name).parent_path().string();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// Does nothing unless the compression is 7 and the statistics are switched on. The report path
// lies under the application data path, or is relative when there is no Translator.
void OpenStreamReportIfWanted(TBasicLogger& logger) {
  if (logger.Setting.LoggerSetting.Memory.Compression != 7 || !GetShowStreamStatistics()) return;
  std::string path = (Translator ? Translator->AppDataPath() : std::string()) + "Protocol/StreamReport.txt";
  TOpenStreamReportFunction fn;
  {
    // The hook is copied under the lock and called after its release, so it may itself set or
    // query hooks without blocking on this non-recursive mutex.
    std::lock_guard<std::mutex> l(zerteilerThreadHookLock);
    fn = openStreamReport;
  }
  if (fn) fn(path);
}

// Writes the setting of the logger's data source to FileName.
void WriteSetting(TBasicLogger& logger, TLDataSourceFile& source, const std::string& fileName) {
  if (!source.WriteSettingToFile(logger.Setting, fileName)) ProtError("Cannot write setting file " + fileName);
}

// Either of the two type bits is enough.
bool IsCanChannel(const T_Channel& ch) { return (ch.Data.Status.Typ & (0x4 | 0x8)) != 0; }

}  // namespace

bool GetDecompressorRunning() {
  const bool locked = LockDecompressorMutex();
  const bool v = decompressorThreadRunning;
  // Unlocking a mutex that this thread does not hold is undefined behaviour, hence the check of
  // the lock result.
  if (locked) decompressorMutex.unlock();
  return v;
}

void SetDecompressorRunning(bool Value) {
  const bool locked = LockDecompressorMutex();
  decompressorThreadRunning = Value;
  if (locked) decompressorMutex.unlock();
  ProtWrite(Value ? "DecompressorThreadRunning-flag set to true!" : "DecompressorThreadRunning-flag set to false!");
}

void SetStreamOptionsFunction(TStreamOptionsFunction fn) {
  std::lock_guard<std::mutex> l(zerteilerThreadHookLock);
  streamOptions = std::move(fn);
}

TStreamOptionsFunction CurrentStreamOptionsFunction() {
  std::lock_guard<std::mutex> l(zerteilerThreadHookLock);
  return streamOptions;
}

TOpenStreamReportFunction CurrentOpenStreamReportFunction() {
  std::lock_guard<std::mutex> l(zerteilerThreadHookLock);
  return openStreamReport;
}

// Returns false when the hook declines, which makes the callers skip the decoding. With no hook
// installed the answer is true, so decompression goes ahead without asking.
bool ShowStreamOptions(TBasicLogger& Logger, const std::string& FileName) {
  TStreamOptionsFunction fn;
  {
    std::lock_guard<std::mutex> l(zerteilerThreadHookLock);
    fn = streamOptions;
  }
  return fn ? fn(Logger, FileName) : true;
}

void SetOpenStreamReportFunction(TOpenStreamReportFunction fn) {
  std::lock_guard<std::mutex> l(zerteilerThreadHookLock);
  openStreamReport = std::move(fn);
}

// The comparison ignores case, so "temp" and "Temp" count too. A missing entry reads as "NO",
// which keeps the raw files after decoding.
bool IsTempDownload() {
  std::string v = ReadIniString("COM", "LocalDownload", "NO");
  // The parameter is an unsigned char because toupper is undefined for negative values, which a
  // plain char can hold for non-ASCII text.
  std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return v == "TEMP";
}

// Merges the switched-on channels of an optional file into the logger's setting and returns how
// many were added. Compression other than 7, a setting without channels, or a file that is absent
// or unreadable gives 0 and leaves the setting unchanged.
int AddAdditionalStreamChannels(TBasicLogger& Logger, const std::string& SystemFolder) {
  if (Logger.Setting.LoggerSetting.Memory.Compression != 7 || !Logger.Setting.ChannelSetting) return 0;
  std::string folder = SystemFolder;
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  const std::string file = folder + "LddFiles/AdditionalStreamChannels.LDD";
  std::ifstream in(file, std::ios::binary);
  if (!in) return 0;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // The file is opened in binary mode and getline splits at the line feed, so Windows line ends
    // leave a carriage return to strip.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  T_Channels additional;
  if (!ReadChannelSettingText(lines, additional)) {
    ProtWarning("Cannot read the additional stream channels of " + file);
    return 0;
  }
  T_Channels& own = *Logger.Setting.ChannelSetting;
  // The time and identifier channels a download put into the setting stay
  // last: the decoder stores each bus's pair at the end of the used
  // channels, and they are added again when the second-last channel is not
  // a time channel.
  int insertAt = own.Count();
  // Each CAN interface accounts for two trailing channels. With 10 channels and 2 interfaces, new
  // ones go in from index 6, ahead of the last four. Without a "T_Ch" name in second-last place
  // they are appended at the end. The lower bound of 0 covers a setting with fewer channels than
  // the pairs would need.
  if (own.Count() >= 2 && own[own.Count() - 2]->Data.Name.Name.str().rfind("T_Ch", 0) == 0)
    insertAt = std::max(0, own.Count() - 2 * Logger.NumberOfCanInts());
  int added = 0;
  for (int i = 0; i < additional.Count(); ++i) {
    const T_Channel& a = *additional[i];
    if (!a.SwitchedOn()) continue;
    // The options window's copies of the logger's own CAN channels are
    // shown there, not extracted a second time.
    if (a.Data.Name.SensorInfo.str() == kOrgLoggerChannel) continue;
    // The search runs on the growing collection, so it also covers channels inserted earlier in
    // this loop.
    if (own.FindByNameAndSubTyp(a.Data.Name.Name, 0x80)) continue;
    const int n = own.Count();
    own.SetLength(n + 1);
    // Opens a gap by moving the Data records up one place, from the end downwards so that none is
    // overwritten before it is copied. With 10 channels and insertAt 6, records 9 to 6 move to 10
    // to 7 and slot 6 takes the new one. Advancing insertAt keeps the additional channels in file
    // order.
    for (int k = n; k > insertAt; --k) own[k]->Data = own[k - 1]->Data;
    own[insertAt++]->Data = a.Data;
    ++added;
  }
  return added;
}

// Run this after the additional channels are inserted: the file extension is built from the logger
// address and the channel number, so a later insertion would leave channels without a matching
// number and extension.
void NumberDecompressChannels(TBasicLogger& Logger) {
  if (!Logger.Setting.ChannelSetting) return;
  T_Channels& c = *Logger.Setting.ChannelSetting;
  c.NumberChannels();
  const int address = Logger.Setting.LoggerSetting.Comm.Adresse;
  for (int i = 0; i < c.Count(); ++i) {
    TLoggerChannel& d = c[i]->Data;
    d.User.Extension = ChannelFileExtension(address, d.User.ChannelNr);
  }
}

// Rounds the resolution of CAN channels up to whole 16-bit words. The bit count comes from bits 8
// to 14 of P2: 12 bits give (12 + 15) / 16 * 16 = 16, 16 stay 16, and 17 become 32. A count of 0
// leaves the resolution as it was.
void RoundCanResolutions(T_Channels& Channels) {
  for (int i = 0; i < Channels.Count(); ++i) {
    T_Channel& ch = *Channels[i];
    if (!IsCanChannel(ch)) continue;
    const int bits = (ch.Data.Params.P2 >> 8) & 0x7F;
    if (bits > 0) ch.Data.Status.Resolution = (bits + 15) / 16 * 16;
  }
}

// Removes the files named RawName plus exactly one extension. For "raw" that covers "raw.000" and
// "raw.001", but neither "raw" itself nor "raw.000.bak". The result is true once at least one file
// has gone, even if a later one could not be deleted.
bool DeleteTemporaryFiles(const std::string& RawName) {
  ProtWrite("Deleting temporary files.");
  const fs::path base(RawName);
  const fs::path folder = base.parent_path().empty() ? fs::path(".") : base.parent_path();
  const std::string stem = base.filename().string() + ".";
  std::error_code ec;
  // Names are collected first, because deleting entries while a directory_iterator runs may or may
  // not affect what it still returns. Sorting then fixes the order, which the iterator leaves
  // open.
  std::vector<fs::path> victims;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > stem.size() && name.compare(0, stem.size(), stem) == 0 && name.find('.', stem.size()) == std::string::npos)
      victims.push_back(entry.path());
  }
  std::sort(victims.begin(), victims.end());
  bool deleted = false;
  for (const fs::path& p : victims) {
    // remove also returns false for a file that no longer exists, so that ends the loop as well.
    if (!fs::remove(p, ec) || ec) {
      ProtWarning("Cannot delete temporary file " + p.string());
      break;
    }
    deleted = true;
  }
  return deleted;
}

// Decodes in the caller's thread with a logger whose setting is already loaded. Run, Reporter and
// Clock may be null: a local run record, a message box and the real clock take their place. An
// EZerteilerError is reported and turned into false, while other exceptions reach the caller.
bool DecompressLoggerData(TBasicLogger& Logger, const std::string& RawName, const std::string& FileName,
                          TDownloadInfo& Info, TDecompressRun* Run, TDecompressReporter* Reporter, TWaitClock* Clock) {
  TDecompressRun own;
  TDecompressRun& run = Run ? *Run : own;
  run.TempFilesDeleted = false;
  ProtWrite("Decompressing data of " + Logger.LoggerName() + ".");
  run.AddedStreamChannelCount = AddAdditionalStreamChannels(Logger, Translator ? Translator->SystemPath() : std::string());
  NumberDecompressChannels(Logger);
  bool result = false;
  std::error_code ec;
  // Raw data may be split into numbered banks or be one file without an extension, so either the
  // first bank or the plain name is enough to go on.
  if (!fs::exists(RawName + ".000", ec) && !fs::exists(RawName, ec)) {
    ProtWarning("No data to decompress!");
    if (Reporter)
      Reporter->Message(SettingsServices().TranslatorText(2000002));
    else
      ShowMessageHidingStatus(SettingsServices().TranslatorText(2000002));
  } else {
    TWaitClock& clock = Clock ? *Clock : RealWaitClock();
    const std::int64_t start = clock.NowMs();
    try {
      TZerteiler z(&Logger, RawName, FileName, Reporter, &clock);
      // The tables the lap shift copies from.
      z.LapSourceFile = run.LapSourceFile;
      z.SectionSourceFile = run.SectionSourceFile;
      z.Init();
      result = z.Zerteilen();
      // Write also runs when Zerteilen returned false. It is skipped only when an exception leaves
      // the block earlier.
      z.Write(true);
    } catch (const EZerteilerError& e) {
      if (Reporter)
        Reporter->Message(e.what());
      else
        ShowMessageHidingStatus(e.what());
      ProtError(e.what());
      result = false;
    }
    // Milliseconds for set-up, decoding and writing together, also stored after an
    // EZerteilerError. When there is no raw data the field keeps its previous value.
    Info.ZerteilerDauer = static_cast<std::int32_t>(clock.NowMs() - start);
    if (IsTempDownload() && result) run.TempFilesDeleted = DeleteTemporaryFiles(RawName);
  }
  ProtWrite("Decompress complete.");
  OpenStreamReportIfWanted(Logger);
  return result;
}

// Loads the setting from LDDFile, decodes in the caller's thread and writes the setting back
// twice. Returns false before creating a folder or decoding if the setting file is missing or the
// stream options are declined.
bool DecompressFromSettingFile(const std::string& LDDFile, const std::string& RawName, const std::string& FileName,
                               TDownloadInfo& Info, TDecompressRun* Run, TDecompressReporter* Reporter,
                               TWaitClock* Clock) {
  std::error_code ec;
  if (!fs::exists(LDDFile, ec)) return false;
  TDecompressRun own;
  TDecompressRun& run = Run ? *Run : own;
  // The lap and section tables are expected beside the setting file under the same base name:
  // "M1.LDD" leads to "M1.LAP" and "M1.SEC".
  run.LapSourceFile = ReplaceExtension(LDDFile, ".LAP");
  run.SectionSourceFile = ReplaceExtension(LDDFile, ".SEC");
  TLDataSourceFile source(LDDFile);
  TBasicLogger logger(&source, 0, false);
  source.LoadSettingFromFile(logger.Setting, LDDFile, true);
  if (logger.Setting.ChannelSetting) logger.Setting.ChannelSetting->MarkFloatChannels();
  if (logger.Setting.LoggerSetting.Memory.Compression == 7 && GetShowStreamOptions() &&
      !ShowStreamOptions(logger, FileName))
    return false;
  const std::string folder = ZerteilerThreadFolderOf(FileName);
  if (!folder.empty()) fs::create_directories(folder, ec);
  const bool result = DecompressLoggerData(logger, RawName, FileName, Info, &run, Reporter, Clock);
  // This copy has to be written before the rounding below, which changes the setting in place. It
  // keeps the unrounded CAN resolutions, while the copy named after FileName gets the rounded ones
  // if the compression is above 3.
  WriteSetting(logger, source, folder + fs::path(LDDFile).filename().string());
  if (logger.Setting.LoggerSetting.Memory.Compression > 3 && logger.Setting.ChannelSetting)
    RoundCanResolutions(*logger.Setting.ChannelSetting);
  WriteSetting(logger, source, FileName + ".LDD");
  return result;
}

// ---------------------------------------------------------------- thread

struct TZerteilerThread::Worker {
  std::thread thread;
};

TZerteilerThread::TZerteilerThread(const std::string& aLDDFilename, const std::string& aRawName,
                                   const std::string& aFileName, TDecompressReporter* Reporter, TWaitClock* Clock)
    : RawName(aRawName), FileName(aFileName), LDDFilename(aLDDFilename), reporter_(Reporter), clock_(Clock) {
  DecompressorSucceeded = true;
  if (!reporter_) {
    // Used when the caller passes no reporter. The lambda captures nothing, so it does not depend
    // on the lifetime of this object. The text is stored before the message is sent, because the
    // window fetches it while handling that message.
    ownReporter_ = std::make_unique<TThreadReporter>(
        [](const std::string& text) {
          // The window takes the text when it handles the message.
          SetMainWindowText(TMainWindowText::DecompressorText, text.substr(0, 255));
          SettingsServices().SendMainWindowMessage(1056, 10, 0);
        });
    reporter_ = ownReporter_.get();
  }
  if (!clock_) clock_ = &RealWaitClock();
}

// The worker uses this object's members, and destroying a joinable std::thread ends the program,
// so the destructor waits for it.
TZerteilerThread::~TZerteilerThread() { Join(); }

// The preparation is finished before the worker exists. Creating the thread makes those writes
// visible to it, so Execute can read the members without a lock.
void TZerteilerThread::Start() {
  // The start-up belongs to the GUI thread, which is the caller here.
  InitDecompressorThread();
  worker_ = std::make_unique<Worker>();
  worker_->thread = std::thread([this] { Execute(); });
}

// May be called repeatedly and before Start, since a missing or already joined worker is skipped.
void TZerteilerThread::Join() {
  if (worker_ && worker_->thread.joinable()) worker_->thread.join();
}

void TZerteilerThread::InitDecompressorThread() {
  // Set first, so the process already counts as decompressing while the setting loads and the
  // stream options are shown.
  SetDecompressorRunning(true);
  ProtWrite("Decompressing thread initialized!");
  LDSource = std::make_unique<TLDataSourceFile>(LDDFilename);
  // The logger is given a raw pointer to the data source, so the source has to be created first
  // and released last.
  Logger = std::make_unique<TBasicLogger>(LDSource.get(), 0, false);
  LDSource->LoadSettingFromFile(Logger->Setting, LDDFilename, true);
  TSetting& s = Logger->Setting;
  if (s.ChannelSetting) s.ChannelSetting->MarkFloatChannels();
  if (Logger->IsVaroskUnit()) {
    Logger->EmptyQuickDownList();
    for (int i = 16; i <= 24; ++i) Logger->AddChannelToQuickDownList(i);
  }
  // Only a known list narrows the channels: a setting file does not carry
  // the list, and its switched-on channels are already those a quick
  // download took. An empty list would switch every channel off.
  if ((s.LoggerSetting.Status.SubTyp & 0x10000) != 0 && GetQuickPartlyDownload() && s.ChannelSetting &&
      !s.ChannelQuickDownList.empty()) {
    T_Channels& c = *s.ChannelSetting;
    for (int i = 0; i < c.Count(); ++i) c[i]->SetSwitchedOn(false);
    // Indexes outside the collection are ignored. With 4 channels, a list of 0, 2 and 9 leaves
    // channels 0 and 2 switched on.
    for (std::int32_t index : s.ChannelQuickDownList)
      if (index >= 0 && index < c.Count()) c[index]->SetSwitchedOn(true);
  }
  // When the options are declined no Zerteiler is created. The worker still starts, skips the
  // decoding and goes through the clean-up, which writes the setting and keeps the raw files.
  InitResult = true;
  if (s.LoggerSetting.Memory.Compression == 7 && GetShowStreamOptions()) InitResult = ShowStreamOptions(*Logger, FileName);
  Run.LapSourceFile = ReplaceExtension(LDDFilename, ".LAP");
  Run.SectionSourceFile = ReplaceExtension(LDDFilename, ".SEC");
  // Comes after the options hook has returned, so the channel file is read in the state the hook
  // left it in.
  Run.AddedStreamChannelCount = AddAdditionalStreamChannels(*Logger, Translator ? Translator->SystemPath() : std::string());
  ProtWrite("Decompressing data of " + Logger->LoggerName() + ".");
  NumberDecompressChannels(*Logger);
  if (InitResult) {
    // The channel files need their folder (a manual start may name a new one).
    std::error_code ec;
    const std::string folder = ZerteilerThreadFolderOf(FileName);
    if (!folder.empty()) fs::create_directories(folder, ec);
    Zerteiler = std::make_unique<TZerteiler>(Logger.get(), RawName, FileName, reporter_, clock_);
    Zerteiler->FThreaded = true;
    Zerteiler->LapSourceFile = Run.LapSourceFile;
    Zerteiler->SectionSourceFile = Run.SectionSourceFile;
  }
}

// Body of the worker. An exception leaving a thread function would end the program, so decoding
// and clean-up each have their own handlers. Clean-up therefore also runs after a failed decoding.
void TZerteilerThread::Execute() {
  try {
    if (InitResult) {
      ProtWrite("Decompressing thread: Init of decompressor!");
      Zerteiler->Init();
      ProtWrite("Decompressing thread: decompressor started!");
      // A failed decoding is a failure of the download.
      decoded_ = Zerteiler->Zerteilen();
      if (!decoded_) DecompressorSucceeded = false;
      ProtWrite("Decompressing thread: writing files!");
      Zerteiler->Write(true);
    } else {
      SetDecompressorRunning(false);
    }
  } catch (const EZerteilerError& e) {
    // These errors are shown to the user through the reporter, cut to 255 characters. Other
    // exceptions go to the protocol alone.
    reporter_->Message(std::string(e.what()).substr(0, 255));
    ProtError(e.what());
    DecompressorSucceeded = false;
    SetDecompressorRunning(false);
  } catch (const std::exception& e) {
    ProtError(std::string("Decompressing thread: ") + e.what());
    DecompressorSucceeded = false;
    SetDecompressorRunning(false);
  }
  // Has to come before the clean-up, which releases Logger.
  if (Logger) OpenStreamReportIfWanted(*Logger);
  try {
    DeInitDecompressorThread();
  } catch (const std::exception& e) {
    ProtError(std::string("Decompressing thread: ") + e.what());
    DecompressorSucceeded = false;
  }
  // Repeated here because an exception in the clean-up can skip the reset at its end, which would
  // leave the flag set.
  SetDecompressorRunning(false);
  ProtWrite("Decompressing thread: terminating!");
  ProtWrite("Decompress complete.");
}

// Writes the setting, releases the objects in reverse order of creation and deletes the raw files
// where that is wanted. It also runs without a Zerteiler, when the stream options were declined.
void TZerteilerThread::DeInitDecompressorThread() {
  ProtWrite("Decompressing thread: Deinit of decompressor: Start");
  // Raw files stay until the measurement is complete: every bank of the
  // transfer present and decoded.
  bool complete = false;
  // Evaluated before Zerteiler is released, because it holds the bank count. The loop stops at the
  // first missing bank: with three banks and the second one absent, complete is false after b = 1.
  if (Zerteiler) {
    complete = decoded_;
    std::error_code ec;
    for (int b = 0; complete && b < Zerteiler->BlockCount; ++b) complete = fs::exists(RawName + BankExtension(b), ec);
  }
  Zerteiler.reset();
  ProtWrite("Decompressing thread: Deinit Decompressor released!");
  const std::string folder = ZerteilerThreadFolderOf(FileName);
  std::error_code ec;
  if (!folder.empty()) fs::create_directories(folder, ec);
  if (IsHobrinVersionSufficient()) {
    // The measurement's own setting: the folder's name without its ".MES",
    // the file the download wrote before the rates of a stream were known.
    const std::string own = fs::path(folder).parent_path().stem().string();
    WriteSetting(*Logger, *LDSource, folder + own + ".LDD");
  }
  if (Logger->Setting.ChannelSetting) RoundCanResolutions(*Logger->Setting.ChannelSetting);
  // From here on the member names the copy in the output folder, no longer the file the setting
  // was loaded from.
  LDDFilename = folder + fs::path(LDDFilename).filename().string();
  WriteSetting(*Logger, *LDSource, LDDFilename);
  ProtWrite("Decompressing thread: Deinit setting written!");
  Logger.reset();
  LDSource.reset();
  ProtWrite("Decompressing thread: Deinit memory released!");
  // Both conditions count: if Zerteilen succeeds but Write throws, complete can be true while
  // DecompressorSucceeded is false, and the raw files stay.
  if (complete && DecompressorSucceeded && IsTempDownload()) Run.TempFilesDeleted = DeleteTemporaryFiles(RawName);
  SetDecompressorRunning(false);
  ProtWrite("Decompressing thread: Deinit of decompressor finished!");
}

namespace {
// Protects the pointer below, not the thread object it owns.
std::mutex currentLock;
std::unique_ptr<TZerteilerThread> currentThread;
}  // namespace

// Waits for the current worker and returns its run record. Ownership is taken under the lock, but
// the wait happens outside it, so other callers are not held up for the whole decoding. If no
// thread is stored, for instance on a second call, the result is an empty record.
TDecompressRun JoinDecompressorThread() {
  std::unique_ptr<TZerteilerThread> t;
  {
    std::lock_guard<std::mutex> l(currentLock);
    t = std::move(currentThread);
  }
  if (!t) return {};
  t->Join();
  // The worker has ended by now, so its record can be read without a lock. It is copied out before
  // t destroys the thread object.
  return t->Run;
}

// Blocks until an earlier worker has finished, so two decodings started here one after the other
// do not overlap. The result true means that the worker was started and says nothing about whether
// the decoding succeeds.
bool CreateDecompressorThread(const std::string& LDDFile, const std::string& RawName, const std::string& FileName,
                              TDownloadInfo& /*Info*/, TDecompressReporter* Reporter, TWaitClock* Clock) {
  JoinDecompressorThread();
  auto t = std::make_unique<TZerteilerThread>(LDDFile, RawName, FileName, Reporter, Clock);
  TZerteilerThread* raw = t.get();
  {
    std::lock_guard<std::mutex> l(currentLock);
    currentThread = std::move(t);
  }
  // Called after the lock is released, since the preparation inside Start may show the stream
  // options and take long.
  raw->Start();
  return true;
}

bool StartThreadedDecompression(const std::string& LDDFile, const std::string& RawName, const std::string& FileName,
                                TDownloadInfo& Info, TDecompressReporter* Reporter, TWaitClock* Clock) {
  std::error_code ec;
  if (!fs::exists(LDDFile, ec)) return false;
  return CreateDecompressorThread(LDDFile, RawName, FileName, Info, Reporter, Clock);
}

// ---------------------------------------------------------------- sizes

int GetVectorSize(TBasicLogger& Logger) {
  TZerteiler z(&Logger, "", "");
  z.RaiseExceptions = false;
  z.SortChannels();
  z.ExamineChannels();
  return z.VectorSize;
}

// The period is that of the slowest switched-on channel: rates of 100 and 10 give 1 / 10 = 0.1.
// Rates of 0 are left out, which also rules out a division by zero. With no usable channel the
// start value of 10000 remains and gives 0.0001.
void GetVectorSizeAndPeriod(TBasicLogger& Logger, int& VectorSize, double& Period) {
  VectorSize = GetVectorSize(Logger);
  double slowest = 10000;
  if (Logger.Setting.ChannelSetting) {
    const T_Channels& c = *Logger.Setting.ChannelSetting;
    for (int i = 0; i < c.Count(); ++i) {
      const double r = c[i]->Data.Status.Sampling;
      if (c[i]->SwitchedOn() && r > 0 && r < slowest) slowest = r;
    }
  }
  Period = 1.0 / slowest;
}

// All three results are 0 unless both the logger and the channel settings have been read. An
// exception resets them to 0 as well, so callers do not see a partly filled set.
void GetRecordingTimes(TBasicLogger& Logger, int& VectorSize, int& MaxSeconds, int& RecordedSeconds) {
  VectorSize = MaxSeconds = RecordedSeconds = 0;
  if (!Logger.Setting.LoggerRead || !Logger.Setting.ChannelRead) return;
  try {
    TZerteiler z(&Logger, "", "");
    z.RaiseExceptions = false;
    z.SortChannels();
    z.ExamineChannels();
    VectorSize = z.VectorSize;
    MaxSeconds = z.MaxRecordingTimeInSeconds;
    RecordedSeconds = z.RecordedTimeInSeconds;
  } catch (const std::exception& e) {
    ProtError(std::string("Recording times: ") + e.what());
    VectorSize = MaxSeconds = RecordedSeconds = 0;
  }
}

// Doubles the rate of one channel, the first with the lowest positive rate, capped at the logger's
// own rate. With 100, 10 and 10 the second channel goes to 20 and the next call takes the third.
// Returns false when there is no usable channel or all positive rates are equal, which tells the
// caller that nothing is left to raise.
bool DoubleSlowestRate(TBasicLogger& Logger) {
  if (!Logger.Setting.ChannelSetting) return false;
  T_Channels& c = *Logger.Setting.ChannelSetting;
  double highest = 0, lowest = 100000000;
  int slowest = -1;
  for (int i = 0; i < c.Count(); ++i) {
    if (!c[i]->SwitchedOn()) continue;
    const double r = c[i]->Data.Status.Sampling;
    if (r > highest) highest = r;
    if (r > 0 && r < lowest) {
      lowest = r;
      slowest = i;
    }
  }
  if (slowest < 0 || lowest == highest) return false;
  const double logger = Logger.Setting.LoggerSetting.SamplingRate;
  // With a lowest rate of 60 and a logger rate of 100, the cap gives 100 instead of 120.
  c[slowest]->Data.Status.Sampling = static_cast<float>(std::min(2 * lowest, logger));
  // The channel by id: the running collection names it; a logger outside
  // one (a setting file being decompressed) has no id to give.
  TObjectId id;
  if (TLoggerSystemCollection* systems = CurrentLoggerSystems()) {
    const auto lock = systems->Lock();
    id = ChannelObjectId(*systems, Logger, slowest);
  }
  SettingsServices().PostMainWindowMessage(1046, 6003, id.ToMessageArgument());
  return true;
}

// Raises the slowest rates step by step until the vector size is at most 512 or nothing can be
// raised. With rates of 100 and 10 and a logger rate of 100, the slow channel goes 20, 40, 80, 100
// at most, and then the equal rates end the loop. A size of 0 from an unread setting or a failed
// calculation ends it too.
void FitVectorIntoSector(TBasicLogger& Logger) {
  bool changed = false;
  for (;;) {
    int vectorSize = 0, maxSeconds = 0, recorded = 0;
    GetRecordingTimes(Logger, vectorSize, maxSeconds, recorded);
    if (vectorSize <= 512 || !DoubleSlowestRate(Logger)) break;
    changed = true;
  }
  // Sent once after the loop, whereas DoubleSlowestRate posts its own message for each raised
  // channel.
  if (changed) SettingsServices().PostMainWindowMessage(1046, 6004, 0);
}

// Registers GetVectorSize as the function behind SetVectorSizeFunction, so code using that hook
// gets its sizes from the same channel examination as here.
void InstallDecompressorVectorSize() {
  SetVectorSizeFunction([](TBasicLogger& Logger) { return GetVectorSize(Logger); });
}
