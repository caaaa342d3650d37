/*
 * Carries a bank transfer from setting up the link to putting it back. DownloadBlocks stamps the
 * transfer data around RunDownloadDialog, which picks the baud rate, builds a TBankDownload,
 * starts the collect thread and lets the installed dialog or RunAll drive the steps. InitDownload
 * must come first, as it sets the range that NextBank works through. NextBank reads the bank
 * AktBank, writes its file and moves on only when that file is written, so a failed bank is tried
 * again. The outcome is kept in result_, and once it leaves Running further steps do nothing.
 */
#include "recorded/BankDownload.h"
#include "settings/ChannelValues.h"

#include <sys/statvfs.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "comm/BasicLogger.h"
#include "comm/DataCollectThread.h"
#include "comm/DataSourceForwarders.h"
#include "comm/LDataSourceComm.h"
#include "comm/LinkHelpers.h"
#include "comm/PortDiscovery.h"
#include "comm/TcpCom.h"
#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "platform/AtomicFile.h"
#include "platform/LocalClock.h"
#include "platform/PathNames.h"
#include "platform/UiService.h"
#include "recorded/MeasurementFolders.h"
#include "recorded/TableFile.h"
#include "recorded/WaitClock.h"
#include "recorded/Zerteiler.h"
#include "recorded/ZerteilerThread.h"
#include "settings/FileHelpers.h"
#include "settings/LogClient.h"
#include "settings/SettingsServices.h"
#include "settings/TextHelpers.h"

namespace fs = std::filesystem;

std::atomic<int> LastGoodBank{-1};
std::atomic<bool> RunCalcAfterCancel{true};

namespace {

std::mutex hookLock;
TBankDownloadDialogFunction dialogFunction;

std::string Text(int n) { return SettingsServices().TranslatorText(n); }

// Gives the default when there is no ini file at all, so callers need no check of their own.
std::string IniString(const std::string& section, const std::string& key, const std::string& def) {
  if (ParamHandler && ParamHandler->IniFile) return ParamHandler->IniFile->ReadString(section, key, def);
  return def;
}

// Takes the text only if all of it is a number: " 38400 " gives 38400, while "38400 baud" gives
// the default.
int ToInt(std::string s, int def) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.erase(s.begin());
  // stoi throws for empty text and for numbers too large for an int; both end in the default.
  try {
    std::size_t used = 0;
    const int v = std::stoi(s, &used);
    return used == s.size() ? v : def;
  } catch (...) {
    return def;
  }
}

// Minutes and seconds with one decimal.
std::string Duration(std::int64_t ms) {
  if (ms < 0) ms = 0;
  // 83456 ms gives "1:23.5", and 65000 ms gives "1:05.0" because the seconds are padded to four
  // characters.
  return FormatC("%lld:%04.1f", static_cast<long long>(ms / 60000), static_cast<double>(ms % 60000) / 1000.0);
}

std::string UserLevelName() {
  if (!Translator) return "Profi";
  switch (Translator->UserLevel) {
    // The umlaut is written as one Latin-1 byte, not as UTF-8; the text has to stay in that
    // encoding.
    case lvBeginner: return "Anf\xE4nger";
    case lvAdvanced: return "Fortgeschrittener";
    case lvSupervisor: return "Supervisor";
    default: return "Profi";
  }
}

// The moment as days since 30 December 1899.
double NowAsDays() {
  using namespace std::chrono;
  const auto now = platform::LocalNow();
  // 25569 is the number of days from 30 December 1899 to 1 January 1970. Noon on 2 January 1970 is
  // 129600 seconds, so 1.5 + 25569 = 25570.5. Fractions of a second are dropped.
  return static_cast<double>(duration_cast<seconds>(now.time_since_epoch()).count()) / 86400.0 + 25569.0;
}

std::string OwnVersion() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  const std::string v = ec ? std::string() : GetFileVersionText(self.string());
  return v.empty() ? "0.0.0.0" : v;
}

}  // namespace

std::string BankFileName(const std::string& MainFileName, int Bank) { return MainFileName + BankExtension(Bank); }

void SetBankDownloadDialogFunction(TBankDownloadDialogFunction fn) {
  std::lock_guard<std::mutex> l(hookLock);
  dialogFunction = std::move(fn);
}

TBankDownloadDialogFunction CurrentBankDownloadDialogFunction() {
  std::lock_guard<std::mutex> l(hookLock);
  return dialogFunction;
}

// Without a view the object's own silent one is used, so the steps can call view_ without a null
// check. ownView_ is constructed after view_, so just its address may be used at this point. A
// view or clock passed in is not owned and must outlive its use here.
TBankDownload::TBankDownload(TBasicLogger& aLogger, const std::string& aMeasurementPath, const std::string& RawPath,
                             TBankDownloadView* View, TWaitClock* Clock)
    : Logger(aLogger),
      MainFileName(GetMainFileName(aLogger, RawPath)),
      MeasurementPath(aMeasurementPath),
      view_(View ? View : &ownView_),
      clock_(Clock ? Clock : &RealWaitClock()) {
  Writer = [](const std::string& Path, std::string_view Bytes, std::string* Error) {
    return platform::WriteFileAtomic(Path, Bytes, Error);
  };
  // Stays true for the life of this object; the destructor takes it back. A cancel choice left
  // over from the previous transfer is cleared with the next line.
  DownloadFormActive = true;
  RunCalcAfterCancel = true;
}

TBankDownload::~TBankDownload() { DownloadFormActive = false; }

bool TBankDownload::InitDownload(int Start, int Count) {
  KP = Kanal_Werte_Ptr{};
  view_->SetMessage("Download started", false);
  TSetting& s = Logger.Setting;
  s.LoggerVectorSize = GetVectorSize(Logger);
  const TLoggerMemory& m = s.LoggerSetting.Memory;
  // A vector size of zero stops the transfer except with compression 7, which is let through
  // without one.
  if (s.LoggerVectorSize == 0 && m.Compression != 7) {
    ProtError("Vectorsize is zero! Nothing to download!");
    return false;
  }
  // This is the end of the range, not its length: Start 10 and Count 5 give 15, and banks 10 to 14
  // are read.
  Blocks2ReadTotal = Start + Count;
  TheStartBlock = AktBank = Start;

  // Disk space for twice the memory, asked about only when the disk could
  // hold it at all.
  const double need = 2.0 * m.AnzBank * static_cast<double>(m.BankSize);
  struct statvfs st {};
  fs::path folder = fs::path(MainFileName).parent_path();
  // A file name without a folder means the current one, and statvfs needs a path. If statvfs
  // fails, the question is left out and the transfer goes on.
  if (folder.empty()) folder = ".";
  if (::statvfs(folder.c_str(), &st) == 0) {
    const double freeBytes = static_cast<double>(st.f_bavail) * st.f_frsize;
    const double total = static_cast<double>(st.f_blocks) * st.f_frsize;
    if (need > freeBytes && need < total &&
        !platform::Ui().AskYesNo(Text(1000901), false, Text(1000902))) {
      // Returns before the table files are written. The caller has to look at Result, since true
      // alone does not mean that banks are to be read.
      result_ = TResult::Cancel;
      return true;
    }
  }
  if (MemoryDumpMode) {
    const int last = GetLastDownload(static_cast<std::uint32_t>(s.LoggerSetting.Version.SerienNr));
    // A share of the whole end position: 30 banks last time and an end of 40 give 0.75. Without an
    // earlier download the mark stays at -1.
    if (last > 0 && Blocks2ReadTotal > 0) LastDownloadMark = static_cast<double>(last) / Blocks2ReadTotal;
  }
  WriteTableFiles();
  LeseVersuch = 0;
  return true;
}

// Writes the tables stored in the setting, next to the measurement and next to the raw bank files.
// It runs before the first bank is read. A file that cannot be written is reported, but stops
// neither the other files nor the transfer.
void TBankDownload::WriteTableFiles() {
  struct Row {
    int Number;
    const char* Extension;
    bool AlsoFolderName;
  } rows[] = {{255, ".LAP", false}, {254, ".SEC", false}, {253, ".ONO", true}, {252, ".STP", true}};
  TSetting& s = Logger.Setting;
  const std::string name = fs::path(MainFileName).filename().string();
  std::string folder = MeasurementPath;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // With a measurement folder "/data/M001/" the slash is cut first, so the stem is "M001"; with
  // the slash left on it would be empty.
  const std::string folderName = fs::path(folder).stem().string();
  for (const Row& row : rows) {
    TLoggerTable table;
    // A table that is missing or has no values leaves no file behind, not even an empty one.
    if (!GetTableByNumber(s.TableSetting, row.Number, table) || TableValueCount(table) <= 0) continue;
    const std::int32_t rate = TableFileRate(table, s.LoggerSetting.SamplingRate);
    std::vector<std::string> targets = {folder + "/" + name + row.Extension, MainFileName + row.Extension};
    if (row.AlsoFolderName) targets.push_back(folder + "/" + folderName + row.Extension);
    const Kanal_Werte_Ptr entries = TableEntries(table);
    for (const std::string& t : targets) {
      std::string reason;
      if (SaveValuesToFile(entries, t, rate, &reason)) continue;
      ProtError("Unable to write " + LogPath(t) + ": " + reason);
      platform::Ui().ShowMessage(Text(1000905) + platform::PathToText(t), platform::MessageKind::Warning, Text(2000011));
    }
  }
}

// Reads one bank into KP and returns the error code, 0 for success. Elapsed is set on failure too
// and counts from the first step of the transfer, retries included, whereas dt is the time of this
// one try.
int TBankDownload::ReadOneBank(int Bank, std::int64_t& Elapsed) {
  TLoggerDataSource* ds = Logger.LoggerDataSource();
  const std::int64_t t0 = clock_->NowMs();
  // A logger without a data source is treated like read error 2, so it takes the normal retry
  // path.
  const int err = ds ? ds->ReadBank(Logger.Setting, KP, static_cast<std::uint16_t>(Bank), FehlerAnzahl) : 2;
  const std::int64_t dt = clock_->NowMs() - t0;
  Elapsed = clock_->NowMs() - startTime_;
  if (err == 0) {
    // Banks done in this transfer, for the average time per bank: with a start at 10, bank 12 is
    // the third. The lower limit of 1 keeps the division from failing.
    const int done = std::max(Bank + 1 - TheStartBlock, 1);
    ProtOverWrite("Bank " + std::to_string(Bank + 1) + " " + Text(1000903) + " = " + std::to_string(dt) + " ms  " +
                  Duration(Elapsed) + " " + std::to_string(Elapsed / done));
    LastGoodBank = Bank;
  } else {
    ProtError("Bank " + std::to_string(Bank + 1) + " " + Text(2000008));
    // A cancel is looked at here only after an error; a bank that was read well is still written
    // by NextBank before the cancel takes effect.
    if (Cancelled()) {
      ProtError(Text(2000009));
      result_ = TResult::Cancel;
    } else if (err == 2) {
      DataSourceClearComm(ds);
    }
  }
  // Lets the view handle waiting input, so a press of skip or cancel during the read can already
  // be seen by the rest of this step.
  view_->ProcessMessages();
  return err;
}

// Returns false when the file could not be written, after logging it and telling the user.
// NextBank then leaves AktBank where it is.
bool TBankDownload::WriteBankFile(const std::string& FileName, const std::uint8_t* Data, std::size_t Size) {
  view_->SetFileLabel(Text(1000602) + " " + platform::PathToText(FileName));
  view_->ProcessMessages();
  BankBeingWritten = AktBank;
  std::string error;
  const bool ok = Writer(FileName, std::string_view(reinterpret_cast<const char*>(Data), Size), &error);
  // Reset before the error is handled, so the bank no longer counts as being written while the
  // message is on screen.
  BankBeingWritten = -1;
  if (!ok) {
    ProtError("Unable to write " + LogPath(FileName) + ": " + error);
    platform::Ui().ShowMessage(Text(1000905) + platform::PathToText(FileName), platform::MessageKind::Warning, Text(2000011));
  }
  return ok;
}

// Starts the error count anew with each bank that is read or skipped, so the button needs three
// failures of the same bank. The view is told only when the visibility changes.
void TBankDownload::HideSkipButton() {
  IncompleteBlockCount = 0;
  if (skipVisible_) {
    skipVisible_ = false;
    view_->SetSkipVisible(false);
  }
}

void TBankDownload::CountIncompleteBlock() {
  ++IncompleteBlockCount;
  if (IncompleteBlockCount >= 3 && !skipVisible_) {
    skipVisible_ = true;
    view_->SetSkipVisible(true);
  }
}

// Makes one try of the current bank and returns, so that a dialog can handle its events between
// tries. The number of calls can exceed the number of banks, as a retry is a call of its own.
TBankDownload::TResult TBankDownload::NextBank() {
  if (result_ != TResult::Running) return result_;
  // Zero means not started yet. The clock starts with the first step, so the wait before it does
  // not count towards the times shown.
  if (startTime_ == 0) startTime_ = clock_->NowMs();
  ++LeseVersuch;
  view_->SetBankLabel("BANK " + std::to_string(AktBank + 1) + "/" + std::to_string(Blocks2ReadTotal) +
                      " Try:" + std::to_string(LeseVersuch));
  std::int64_t elapsed = 0;
  // A cancel seen with a failed bank still releases and re-assigns the
  // port below, so that the link is usable after the transfer.
  const int err = ReadOneBank(AktBank, elapsed);
  bool done = false;
  const std::string fileName = BankFileName(MainFileName, AktBank);
  if (err == 0) {
    HideSkipButton();
    // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
    // size.
    done = WriteBankFile(fileName, KP.Buffer.data(), static_cast<std::size_t>(std::max(KP.Count, 0)));
    LeseVersuch = 0;
  } else {
    TLoggerDataSource* ds = Logger.LoggerDataSource();
    // The port is given up after a failed read and taken again below, on the skip path as well as
    // on the retry path.
    if (ds) ds->ReleaseComInterface();
    if (!IgnoreErrorPressed) {
      CountIncompleteBlock();
      // The bar stays at the banks already finished and turns red; AktBank is not moved, so the
      // next call asks for the same bank.
      view_->SetPercent(AktBank * 100 / std::max(Blocks2ReadTotal, 1), true);
      view_->SetMessage("Retransmitting block " + std::to_string(AktBank + 1) + "!", true);
    } else {
      // The skipped bank is kept as zeros of the bank's size, so the banks
      // after it stay in place.
      const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(std::max(Logger.Setting.LoggerSetting.Memory.BankSize, 0)), 0);
      done = WriteBankFile(fileName, zeros.data(), zeros.size());
      // One press skips one bank. Left set, it would also zero the next bank at its first error.
      IgnoreErrorPressed = false;
      ProtWarning("Block " + std::to_string(AktBank + 1) +
                  " was not downloadable! Error ignored by user! Block filled with 0x00!");
      HideSkipButton();
    }
    if (ds) ds->ReAssignComInterface();
  }
  if (done) {
    // At least 1, as it divides the elapsed time to give the average behind the remaining time.
    const int finished = std::max(AktBank + 1 - TheStartBlock, 1);
    const std::int64_t remaining =
        static_cast<std::int64_t>(std::nearbyint(static_cast<double>(elapsed) * (Blocks2ReadTotal - AktBank) / finished));
    view_->SetRemainingLabel(Text(1002001) + " " + Duration(remaining));
    ++AktBank;
    // Counted from bank 0 and not from the start of the range: for banks 10 to 19 the first
    // finished bank gives 11 of 20, which is 55 percent.
    view_->SetPercent(static_cast<int>(std::nearbyint(AktBank * 100.0 / std::max(Blocks2ReadTotal, 1))), false);
    view_->SetMessage("", false);
  }
  // Tested before the end of the range, so a cancel during the last bank still ends as Cancel, and
  // the last download is not recorded.
  if (Cancelled()) {
    ProtError(Text(2000009));
    result_ = TResult::Cancel;
  } else if (AktBank >= Blocks2ReadTotal) {
    result_ = TResult::Ok;
    // AktBank now stands one past the last bank. InitDownload reads this number back for the mark
    // in memory dump mode.
    SetLastDownload(static_cast<std::uint32_t>(Logger.Setting.LoggerSetting.Version.SerienNr), AktBank);
  }
  return result_;
}

TBankDownload::TResult TBankDownload::RunAll() {
  while (result_ == TResult::Running) NextBank();
  return result_;
}

namespace {

// Gives true only when the transfer ended with Ok. It needs a source with an open comm object and
// a logger connected over it; otherwise it returns before anything is sent to change the rate.
bool RunDownloadDialog(TBasicLogger& Logger, int Start, int Count, TDownloadInfo& Info,
                       const std::string& MeasurementPath, const std::string& RawPath, TWaitClock* Clock) {
  auto* ds = dynamic_cast<TLDataSourceComm*>(Logger.LoggerDataSource());
  if (!ds || !ds->Comm()) return false;
  int rate = 115200;
  int normalRate = 115200;
  DataSourceClearComm(ds);
  TComm& comm = *ds->Comm();
  const bool isTcp = dynamic_cast<TTcpCom*>(&comm) != nullptr;
  const int n = PortNumberOfName(comm.CommName);
  bool isUsbBt = false;
  if (!isTcp) {
    const TPortSet usb = AtmelPorts();
    const TPortSet bt = BluetoothPorts();
    // The number is checked before the cast, because a negative one would become a huge index into
    // the port sets.
    isUsbBt = n >= 0 && n < 256 && (usb.test(static_cast<std::size_t>(n)) || bt.test(static_cast<std::size_t>(n)));
  }
  const bool serial = !isTcp && !isUsbBt;
  // Only a plain serial port has a download rate of its own, stored under the port number, such as
  // WINDTXBAUD3 for port 3.
  if (serial) rate = ToInt(IniString("COM", "WINDTXBAUD" + std::to_string(n), std::to_string(kDownloadBaudDefault)), kDownloadBaudDefault);
  const TLoggerComm& lc = Logger.Setting.LoggerSetting.Comm;
  if (GetActAsKitSystem() && !lc.PossibleRates.empty()) {
    const int largest = *std::max_element(lc.PossibleRates.begin(), lc.PossibleRates.end());
    // 19200 stands for 1500000 here, so it is replaced by the largest rate the logger offers. With
    // 19200 set and 921600 as the largest, the rate becomes 921600; if the largest is 1500000, the
    // next line turns it back into 19200.
    if (largest < rate || rate == 19200) rate = largest;
    if (rate == 1500000) rate = 19200;
  }
  if (serial) {
    if (rate == 19200) rate = 1500000;
    rate = std::min(rate, GetPortDefaultBaud(comm));
    if (rate == 1500000) rate = 19200;
    normalRate = ToInt(IniString("COM", "WINCOMBAUD" + std::to_string(n), "38400"), 38400);
  }
  const std::string name = Logger.LoggerName();
  if (isTcp) ProtWrite("Starting download of logger " + name + " over TCP!");
  else if (isUsbBt) ProtWrite("Starting download of logger " + name + " over USB/BT!");
  else ProtWrite("Starting download of logger " + name + " with " + std::to_string(MapAliasedBaud(rate)) + " baud.");
  if (Logger.Connected() != TConnected::Via_Comm) return false;

  bool result = false;
  bool ready = true;
  // The list is sent only if the option is on and the bit is set in SubTyp. If sending fails, no
  // bank is read.
  if (GetQuickPartlyDownload() && (Logger.Setting.LoggerSetting.Status.SubTyp & 0x10000) &&
      !ds->SendQuickDownList(Logger.Setting))
    ready = false;
  if (ready && serial && !ds->SetDTXRate(lc.Adresse, rate)) ready = false;
  if (ready) {
    // Cleared before the transfer object exists, so a value from the last transfer cannot be taken
    // for progress of this one.
    LastGoodBank = -1;
    TBankDownload download(Logger, MeasurementPath, RawPath, nullptr, Clock);
    if (isTcp) download.PortLabel = "over TCP";
    else if (isUsbBt) download.PortLabel = "over USB/BT baud at COM" + std::to_string(n);
    else download.PortLabel = std::to_string(MapAliasedBaud(rate)) + " baud at COM" + std::to_string(n);
    std::string folder = MeasurementPath;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    download.Caption += " " + platform::PathToText(fs::path(folder).filename().string());
    if (!download.InitDownload(Start, Count)) {
      platform::Ui().ShowMessage(Text(3050004), platform::MessageKind::Warning);
    } else {
      // Started only after InitDownload succeeded and stopped below on the same path, also when
      // the user refused at the disk question and no bank is read.
      CreateDataCollectThread(ds->Comm());
      if (download.Result() == TBankDownload::TResult::Running) {
        (Clock ? *Clock : RealWaitClock()).SleepMs(500);
        TBankDownloadDialogFunction fn;
        {
          // The dialog function is copied and then called without the lock, since it can run for
          // the whole transfer.
          std::lock_guard<std::mutex> l(hookLock);
          fn = dialogFunction;
        }
        if (fn) fn(download);
        else download.RunAll();
      }
      FreeDataCollectThread();
      // Read from the object and not from the dialog's return value, so both ways of running the
      // steps are judged alike. Any end other than Ok is noted as a user break.
      result = download.Result() == TBankDownload::TResult::Ok;
      Info.UserBreak = !result;
      Info.Fehleranzahl = download.FehlerAnzahl;
    }
  }
  // Runs after the transfer object is gone, and also when the preparation failed, so a serial link
  // returns to its normal rate in either case.
  if (serial) ds->SetDTXRate(lc.Adresse, normalRate);
  return result;
}

}  // namespace

bool DownloadBlocks(TBasicLogger& Logger, int Start, int Count, TDownloadInfo& Info, const std::string& MeasurementPath,
                    const std::string& RawPath, TWaitClock* Clock) {
  // An empty range leaves Info as the caller passed it; the reset comes after this check.
  if (Count <= 0) {
    platform::Ui().ShowMessage(Text(3010000));
    ProtWrite("No blocks to download!");
    return false;
  }
  Info = TDownloadInfo{};
  Info.Start = NowAsDays();
  bool result = false;
  // A logger whose source is not a comm source gives false, but the times, user level, identifier
  // and program version are still filled in.
  if (dynamic_cast<TLDataSourceComm*>(Logger.LoggerDataSource()))
    result = RunDownloadDialog(Logger, Start, Count, Info, MeasurementPath, RawPath, Clock);
  Info.Ende = NowAsDays();
  Info.Userlevel = UserLevelName();
  Info.SystemID = Logger.Identifier();
  Info.ProgrammVersion = OwnVersion();
  ProtWrite("Download complete.");
  return result;
}
