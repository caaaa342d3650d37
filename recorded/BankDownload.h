#pragma once
// The transfer of a range of memory banks of one logger into raw bank
// files, one step per bank, while the decompressor thread reads the files
// as they appear. The decisions of the transfer dialog live here; the
// dialog shows them (TBankDownloadView) and runs the steps one by one
// from its own event queue, so it stays responsive and can be cancelled
// between banks. Without a dialog the steps run one after the other.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "settings/KanalWertePtr.h"
#include "settings/Setting.h"

class TBasicLogger;
class TWaitClock;

// Number of the last bank read without error; -1 before each transfer.
extern std::atomic<int> LastGoodBank;
// False after "Cancel without Jastel" of the last transfer.
extern std::atomic<bool> RunCalcAfterCancel;

// What the dialog shows.
class TBankDownloadView {
 public:
  virtual ~TBankDownloadView() = default;
  virtual void SetBankLabel(const std::string&) {}
  virtual void SetFileLabel(const std::string&) {}
  virtual void SetRemainingLabel(const std::string&) {}
  virtual void SetMessage(const std::string&, bool /*Red*/) {}
  virtual void SetPercent(int, bool /*Red*/) {}
  virtual void SetSkipVisible(bool) {}
  virtual void ProcessMessages() {}
};

class TBankDownload {
 public:
  enum class TResult { Running, Ok, Cancel };

  TBankDownload(TBasicLogger& Logger, const std::string& MeasurementPath, const std::string& RawPath,
                TBankDownloadView* View = nullptr, TWaitClock* Clock = nullptr);
  ~TBankDownload();
  TBankDownload(const TBankDownload&) = delete;
  TBankDownload& operator=(const TBankDownload&) = delete;

  // Vector size, range, disk space, the table files. False: nothing can be
  // transferred (logged). A "No" to the disk question leaves the result
  // Cancel with true.
  bool InitDownload(int Start, int Count);
  // One try of the current bank (the dialog's message 1037).
  TResult NextBank();
  // Runs the steps until the transfer ends.
  TResult RunAll();

  // The buttons.
  void PressSkip() { IgnoreErrorPressed = true; }
  void PressCancelWithout() {
    RunCalcAfterCancel = false;
    cancelWithout_ = true;
  }
  void PressCancelWith() { cancelWith_ = true; }

  TResult Result() const { return result_; }
  // The dialog that shows this transfer (null: nothing shown).
  void SetView(TBankDownloadView* View) { view_ = View ? View : &ownView_; }
  bool SkipVisible() const { return skipVisible_; }

  // The bank file writer (tests inject a failing one).
  using TWriter = std::function<bool(const std::string& Path, std::string_view Bytes, std::string* Error)>;
  TWriter Writer;

  TBasicLogger& Logger;
  // Shown by the dialog: its caption, the link, and in memory-dump mode the
  // share of the range the last normal download reached (-1: none).
  std::string Caption = "Download", PortLabel;
  double LastDownloadMark = -1;
  int Blocks2ReadTotal = 0, TheStartBlock = 0, AktBank = 0;
  int FehlerAnzahl = 0;
  std::string MainFileName, MeasurementPath;
  Kanal_Werte_Ptr KP;
  bool IgnoreErrorPressed = false;
  int IncompleteBlockCount = 0;
  int LeseVersuch = 0;

 private:
  int ReadOneBank(int Bank, std::int64_t& Elapsed);
  bool WriteBankFile(const std::string& FileName, const std::uint8_t* Data, std::size_t Size);
  void HideSkipButton();
  void CountIncompleteBlock();
  void WriteTableFiles();
  bool Cancelled() const { return cancelWith_ || cancelWithout_; }

  TBankDownloadView* view_;
  TBankDownloadView ownView_;
  TWaitClock* clock_;
  std::int64_t startTime_ = 0;
  TResult result_ = TResult::Running;
  bool cancelWith_ = false, cancelWithout_ = false;
  bool skipVisible_ = false;
};

// The dialog: shows the transfer and runs its steps until it ends; returns
// the result. Until a window installs one, the steps run without a window.
using TBankDownloadDialogFunction = std::function<TBankDownload::TResult(TBankDownload& Download)>;
void SetBankDownloadDialogFunction(TBankDownloadDialogFunction fn);
TBankDownloadDialogFunction CurrentBankDownloadDialogFunction();

// The raw bank file of a bank: base + "." + at least three digits.
std::string BankFileName(const std::string& MainFileName, int Bank);

// The whole transfer: rate, collect thread, dialog, rate back; Info's
// transfer fields. True when every bank of the range is on disk.
bool DownloadBlocks(TBasicLogger& Logger, int Start, int Count, TDownloadInfo& Info, const std::string& MeasurementPath,
                    const std::string& RawPath, TWaitClock* Clock = nullptr);
