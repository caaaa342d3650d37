#pragma once
// What a test of the recorded-data functions changes beyond its folders:
// the program's folders and settings with a HOME of their own, and the
// values a download or a decompression leaves for the next one. Each guard
// puts back what it found when the test ends, so that the test program runs
// whole in any order.
#include <atomic>
#include <string>

#include "comm/BasicLogger.h"
#include "frame/ProcessExitCode.h"
#include "frame/SettingsHelpers.h"
#include "frame/Translator.h"
#include "recorded/BankDownload.h"
#include "recorded/Zerteiler.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/live/StateGuards.h"
#include "tests/support/TempFolder.h"

namespace recfix {

namespace detail {
// Taken before the folders are made and put back after they are gone: the
// translator creates the documents folder in HOME, and its folder file's
// name outlives it.
class ProgramRunState {
 protected:
  ProgramRunState() : home_("HOME", homeFolder_.Path().c_str()) {}

 private:
  stateguard::Kept<std::string> mivoIni_{MivoIniFileName};
  stateguard::Kept<std::atomic<bool>> dataDirMissing_{DataDirMissing};
  TempFolder homeFolder_;
  ScopedEnv home_;
};
}  // namespace detail

// dsfix::ProgramFolders in a HOME of its own.
class ProgramFolders : private detail::ProgramRunState, public dsfix::ProgramFolders {};

// The values a download run leaves behind for the next: the last good bank,
// whether a cancelled download still calculates, the decompressor's result,
// the exit code and the vector size the decompressor lent the loggers.
class DownloadRunState {
 public:
  DownloadRunState() = default;
  ~DownloadRunState() {
    SetVectorSizeFunction({});
    SetProcessExitCode(exitCode_);
  }
  DownloadRunState(const DownloadRunState&) = delete;
  DownloadRunState& operator=(const DownloadRunState&) = delete;

 private:
  stateguard::Kept<std::atomic<int>> lastGoodBank_{LastGoodBank};
  stateguard::Kept<std::atomic<bool>> runCalcAfterCancel_{RunCalcAfterCancel};
  stateguard::Kept<std::atomic<bool>> decompressorSucceeded_{DecompressorSucceeded};
  stateguard::Kept<std::atomic<bool>> downloadFormActive_{DownloadFormActive};
  int exitCode_ = ProcessExitCode();
};

}  // namespace recfix
