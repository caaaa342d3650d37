/*
 * Sends numbered bank files to a logger, one bank for each call of Tick. SetParameters must come
 * first: it turns the files into a list of banks, each a file and an offset, and sizes the buffer
 * KP to one bank. FirstShow then prepares the labels and starts the clock. Tick is to be called
 * again while it returns true; CurrentBank moves on only after a successful transfer, so a failed
 * bank is read and sent once more.
 */
#include "recorded/Upload.h"

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "comm/BasicLogger.h"
#include "comm/LDataSourceComm.h"
#include "comm/LinkHelpers.h"
#include "comm/PortDiscovery.h"
#include "comm/TcpCom.h"
#include "frame/ParamHandler.h"
#include "platform/PathNames.h"
#include "settings/LogClient.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

namespace {

// The steady clock does not jump when the system time is set, so durations stay right.
std::int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// An empty file gives 0 and counts as present; -1 stands for a missing path or one that is no
// regular file.
std::int64_t FileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<std::int64_t>(st.st_size) : -1;
}

std::string Extension3(int n) {
  char text[8];
  std::snprintf(text, sizeof text, ".%03d", n);
  return text;
}

// The setting file's name without its extension: the bank files add
// theirs to it.
std::string BankFileStem(const std::string& FileName) {
  std::string name = platform::NativePath(FileName);
  // A dot in a folder name is no extension: /a.b/run.LDD gives /a.b/run, while /a.b/run stays as
  // it is.
  if (const auto dot = name.rfind('.'); dot != std::string::npos && name.find('/', dot) == std::string::npos)
    name.erase(dot);
  return name;
}

// Seconds of a duration in milliseconds, one decimal.
std::string UploadDuration(std::int64_t ms) { return DurationToText(static_cast<double>(ms), 1, 1000.0); }

}  // namespace

TUpload::TUpload(std::function<std::int64_t()> clock) : clock_(clock ? std::move(clock) : SteadyMs) {}

// Only the ".000" file is looked for, since the list in SetParameters starts there and stops at
// once without it.
bool TUpload::HasBankFiles(const std::string& FileName) { return FileSize(BankFileStem(FileName) + Extension3(0)) >= 0; }

void TUpload::SetParameters(TBasicLogger* aLogger, const std::string& FileName) {
  Logger = aLogger;
  const std::string name = BankFileStem(FileName);
  MainFileName = name;
  BlockSize = Logger ? Logger->Setting.LoggerSetting.Memory.BankSize : 0;
  FileList.clear();
  if (BlockSize > 0) {
    for (int n = 0; n <= 999; ++n) {
      const std::string file = name + Extension3(n);
      const std::int64_t size = FileSize(file);
      // The numbering must have no gap: with .000, .001 and .003 present, only the first two are
      // sent.
      if (size < 0) break;
      // A file of more than one bank (a replay) gives consecutive banks.
      const std::int64_t banks = std::max<std::int64_t>(1, (size + BlockSize - 1) / BlockSize);
      for (std::int64_t k = 0; k < banks; ++k) FileList.push_back({file, k * BlockSize});
    }
  } else {
    ProtError("Upload: the logger's bank size is " + std::to_string(BlockSize) + "; nothing can be sent");
  }
  TotalAmount = static_cast<std::int64_t>(FileList.size()) * BlockSize;
  KP_Alloc(KP, BlockSize > 0 ? BlockSize : 0, 1);
  MessageLabel = "Upload started";
}

void TUpload::FirstShow() {
  // Showing the window again must neither restart the times nor add the file name to the caption a
  // second time.
  if (!IsFirstShow) return;
  IsFirstShow = false;
  const std::string name = Logger ? Logger->LoggerName() : std::string();
  auto* ds = Logger ? dynamic_cast<TLDataSourceComm*>(Logger->LoggerDataSource()) : nullptr;
  TComm* comm = ds ? ds->Comm() : nullptr;
  if (comm && dynamic_cast<TTcpCom*>(comm)) {
    displayedRate_ = 0;
    ProtWrite("Starting upload of logger " + name + " over TCP!");
    PortLabel = "over TCP";
  } else {
    // As for a download, but only shown: the link keeps its rate.
    const int port = comm ? comm->ComPortNumber : -1;
    int rate = 115200;
    // The range is checked before the port sets are asked, because the port is -1 without a serial
    // link.
    const bool usbOrBluetooth = port >= 0 && port < 256 && (AtmelPorts().test(static_cast<std::size_t>(port)) ||
                                                            BluetoothPorts().test(static_cast<std::size_t>(port)));
    if (!usbOrBluetooth) {
      const std::string key = "WINDTXBAUD" + std::to_string(port);
      const std::string byDefault = std::to_string(kDownloadBaudDefault);
      rate = TextToInt(Trim(ParamHandler ? ParamHandler->IniFile->ReadString("COM", key, byDefault) : byDefault));
      // A stored 19200 stands for 1500000 here and is raised first, so that the minimum with the
      // port's default compares real speeds. With a default of 115200 the result is 115200; with
      // 1500000 it is turned back into 19200 before the mapping.
      if (rate == 19200) rate = 1500000;
      if (comm) rate = std::min(rate, GetPortDefaultBaud(*comm));
      if (rate == 1500000) rate = 19200;
    }
    displayedRate_ = MapAliasedBaud(rate);
    ProtWrite("Starting upload of logger " + name + " with " + std::to_string(displayedRate_) + " baud.");
    PortLabel = std::to_string(displayedRate_) + " baud at COM" + std::to_string(port);
  }
  Caption += " " + platform::PathToText(MainFileName);
  StartTime = TimeForBank = clock_();
}

bool TUpload::Tick() {
  const int count = static_cast<int>(FileList.size());
  if (count == 0) {
    Notice = kNoBankFiles;
    return false;
  }
  if (CurrentBank >= count) return false;
  const TUploadBank& bank = FileList[static_cast<std::size_t>(CurrentBank)];
  // The buffer still holds the bank before; without clearing it, a short file would be sent with
  // the end of that bank.
  std::fill(KP.Buffer.begin(), KP.Buffer.end(), 0);
  // A short file is sent as a whole bank, its rest zero; a file that
  // cannot be read is not sent at all.
  std::string failure;
  if (std::FILE* f = std::fopen(bank.File.c_str(), "rb")) {
    if (fseeko(f, static_cast<off_t>(bank.Offset), SEEK_SET) != 0) {
      failure = std::generic_category().message(errno);
    } else {
      (void)std::fread(KP.Buffer.data(), 1, KP.Buffer.size(), f);
      // Fewer bytes than a bank are normal at the end of a file, so only the stream's error flag
      // counts as a failure.
      if (std::ferror(f)) failure = std::generic_category().message(errno);
    }
    std::fclose(f);
  } else {
    failure = std::generic_category().message(errno);
  }
  BankLabel = "BANK " + std::to_string(CurrentBank + 1) + "/" + std::to_string(count);
  FileLabel = "Uploading " + platform::PathToText(bank.File.substr(bank.File.rfind('/') + 1));
  // The labels are set already and name the bank concerned. A read error ends the upload with
  // false, unlike a failed transfer, which is tried again.
  if (!failure.empty()) {
    const std::string name = platform::PathToText(bank.File);
    ProtError("Upload stopped: " + name + " could not be read: " + failure);
    Failed = true;
    MessageLabel = "Upload stopped at block " + std::to_string(CurrentBank + 1) + "!";
    Notice = "Upload stopped: " + name + " could not be read (" + failure + ").";
    return false;
  }

  std::int64_t elapsed = 0;
  auto* ds = Logger ? Logger->LoggerDataSource() : nullptr;
  if (ds && ds->UploadDataBlock(Logger->Setting, CurrentBank, KP)) {
    ++CurrentBank;
    Failed = false;
    MessageLabel.clear();
    const std::int64_t now = clock_();
    const std::int64_t duration = now - TimeForBank;
    // Moves on only after a success, so the duration of a bank includes its failed attempts.
    TimeForBank = now;
    elapsed = now - StartTime;
    ProtOverWrite("Bank " + std::to_string(CurrentBank + 1) + " duration = " + std::to_string(duration) + " ms  " +
                  UploadDuration(elapsed) + " " + std::to_string(elapsed / (CurrentBank + 1)));
  } else {
    Failed = true;
    MessageLabel = "Retransmitting block " + std::to_string(CurrentBank + 1) + "!";
    elapsed = clock_() - StartTime;
  }
  // Counts the banks already sent: 1 of 4 gives 25, and a retransmission leaves the value
  // unchanged.
  Percent = static_cast<int>(std::nearbyint(CurrentBank * 100.0 / count));
  // The time so far is divided by CurrentBank + 1, which is never 0 even when the first bank
  // fails. With 3 of 10 banks sent after 8000 ms this gives 8000 * 7 / 4 = 14000 ms.
  RemainingTimeLabel =
      "Remaining time approx. " +
      UploadDuration(static_cast<std::int64_t>(std::nearbyint(static_cast<double>(elapsed) * (count - CurrentBank) /
                                                         (CurrentBank + 1))));
  // Every bank is sent, the last one too; a failed one again next time.
  return CurrentBank < count;
}
