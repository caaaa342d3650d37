#pragma once
// The upload of raw bank files into a logger's memory, the reverse of a
// download: one bank per step of the upload window's timer. The window is a
// thin view over this class; it shows the texts kept here and calls Tick
// from its timer while Tick asks for another round.
//
// The banks are the files of a name with the extensions ".000", ".001", ...
// as long as they follow without a gap. A file longer than the logger's bank
// size (a replay of several blocks) gives consecutive banks, bank k from
// byte k x the bank size, so nothing of it is left behind; every bank,
// the last one included, is sent.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "settings/KanalWertePtr.h"

class TBasicLogger;

struct TUploadBank {
  std::string File;
  std::int64_t Offset = 0;  // byte of the file where the bank starts
};

class TUpload {
 public:
  // The milliseconds of a monotonic clock; tests give their own.
  explicit TUpload(std::function<std::int64_t()> clock = {});

  void SetParameters(TBasicLogger* aLogger, const std::string& FileName);
  // The bank files of a download's setting file are its name with the
  // extensions .000, .001, ...; true when the first is there.
  static bool HasBankFiles(const std::string& FileName);
  static constexpr const char* kNoBankFiles = "No raw blocks for upload found!";
  // The first show: the rate the link runs at (worked out as for a
  // download, never sent to the logger), the log line and the port label.
  void FirstShow();
  // One bank; false when the window is to close.
  bool Tick();

  // The rate shown for a serial link; 0 over TCP.
  int DisplayedRate() const { return displayedRate_; }

  TBasicLogger* Logger = nullptr;
  std::vector<TUploadBank> FileList;
  Kanal_Werte_Ptr KP;
  std::string MainFileName;
  int CurrentBank = 0;
  int BlockSize = 0;
  std::int64_t TotalAmount = 0;
  std::int64_t StartTime = 0, TimeForBank = 0;
  bool IsFirstShow = true;

  // What the window shows.
  std::string Caption = "Upload";
  std::string FileLabel, RemainingTimeLabel, BankLabel = "Uploading...", MessageLabel, PortLabel = "PortLabel";
  int Percent = 0;
  bool Failed = false;  // the meter and the message in red
  // A message box the window shows before it closes (the window owns the
  // modal part); empty when there is none.
  std::string Notice;

 private:
  std::function<std::int64_t()> clock_;
  int displayedRate_ = 0;
};
