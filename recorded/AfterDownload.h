#pragma once
// The steps after a good download: the memory of the recording loggers is
// cleared, a setting queued for a logger is sent, and the user is told
// that the loggers are ready.
#include <cstdint>
#include <functional>
#include <string>

class QWidget;
class TLoggerSystem;
class TWaitClock;

// The system's exclamation sound before the ready window (the program
// installs its sound service; without one nothing sounds).
void SetExclamationBeepFunction(std::function<void()> fn);
std::function<void()> CurrentExclamationBeepFunction();
// The window the ready message is shown over (the main window while it
// exists; none: the message stands alone).
void SetReadyWindowOwner(QWidget* Owner);
QWidget* ReadyWindowOwner();

// Only with [Special] "EmptyLoggerAfterDownload" on: sends the settings
// queued for the loggers of the system and says that they are ready. The
// memories were cleared before (ClearLoggerMemories), and the measurement is
// described already: a queued setting loaded into a logger would otherwise
// stand in its header file and calculation file.
void AfterGoodDownload(TLoggerSystem& System, bool KeepSearchSuspended);
// Stops and clears every logger of the system at a recording start address
// that is not reached over CAN.
void ClearLoggerMemories(TLoggerSystem& System);

// ---- the sibling programs after a download

// The folder the sibling programs are looked for in (default: the
// program's own folder); tests point it elsewhere.
void SetSiblingProgramFolder(const std::string& Folder);
// The program of that name in the folder, in any letter case, with or
// without ".exe"; empty when there is none.
std::string FindSiblingProgram(const std::string& Name);

// The windows of the analysis and customer programs (class names
// "TfAnalyzer", "TfDorlish"), reached through the inter-program layer the
// main window installs; without it no such window exists.
struct TSiblingWindows {
  std::function<bool(const std::string& ClassName)> Exists;
  std::function<void(const std::string& ClassName, int Msg, std::int64_t WParam, std::int64_t LParam)> Post;
};
void SetSiblingWindows(TSiblingWindows Windows);
TSiblingWindows CurrentSiblingWindows();
// The quick info of a measurement (shown with [Special] "AutoQuickInfo").
void SetQuickInfoFunction(std::function<void(const std::string& MesPath)> fn);
std::function<void(const std::string& MesPath)> CurrentQuickInfoFunction();

// Each true when a program was started (and, for the calculation, waited for).
bool RunHobrin(const std::string& MesPath);
bool RunJastel(const std::string& MesPath);
bool RunHobrinWithJastelCCF(const std::string& MesPath);
void StartAfterDownloadPrograms(const std::string& MesPath, const std::string& MesName, bool RunCustomer,
                                TWaitClock* Clock = nullptr);
