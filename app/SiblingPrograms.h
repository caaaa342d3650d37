#pragma once
// The family's other programs as the main window starts them: the remote
// desktop (Sultrip), the data-sheet viewer (Quillet), the measurement
// chooser library (Gorvin), the update check (Fetchora) and the update
// download (Downloader, a link to Fetchora). Programs are found in the
// program folder as "Name" or "Name.exe" in any letter case and get their
// arguments as a list. Widget-free; tests replace the hooks.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/ProcessRunner.h"

// "Sultrip.exe" in Folder as "Sultrip" or "Sultrip.exe", any case; "" when
// there is none.
std::string FindSiblingProgram(const std::string& Folder, const std::string& Name);

struct TSiblingFileStatus {
  uid_t Owner = 0;
  mode_t Mode = 0;
};

struct TSiblingHooks {
  std::function<std::string()> ProgramFolder;  // with a trailing "/"
  std::function<platform::ProcessResult(const std::string& Program, const std::vector<std::string>& Arguments)> Start;
  // The file a link names (itself when it is none); "" when it does not resolve.
  std::function<std::string(const std::string& Path)> Resolve;
  std::function<std::optional<TSiblingFileStatus>(const std::string& Path)> Status;
  std::function<bool(const std::string& Folder)> UserCanWrite;
  // A polkit action lets pkexec start exactly this absolute path with a window.
  std::function<bool(const std::string& Path)> ElevationPolicyFor;
  // The measurement chooser library's entry; null when missing.
  std::function<void*()> ChooseMeasurementsEntry;
  std::function<std::string()> EventPath;
  // The main window leaves the screen while the chooser's dialog runs
  // (true), and comes back to its place and to the front (false).
  std::function<void(bool Aside)> MainWindowAside;
};

class TSiblingPrograms {
 public:
  TSiblingPrograms();
  TSiblingHooks& Hooks() { return hooks_; }

  // Sultrip, or "Sultrip.exe not found! Remote desktop not possible!".
  bool RemoteDesktop();
  // Quillet with the logger's permanent data sheet as one argument, or
  // "Permanentfile not found!".
  bool ShowSpecSheet(const std::string& LoggerName);
  // The Gorvin dialog with Caption without "&" plus three blanks; the chosen
  // folders. "File Gorvin.DLL missing!" without the library.
  std::optional<std::vector<std::string>> ChooseMeasurements(const std::string& Caption);

  // After question 4070000: Fetchora asked to check, replying with 1080 to
  // WindowHandle. True when it started.
  bool StartUpdateCheck(std::int64_t WindowHandle);
  // Message 1080 from SenderPid: taken only while a check is pending, from
  // the process that was started for it, and once; anything else is logged
  // and ignored. False when ignored.
  bool UpdateReply(int SenderPid, std::int64_t NewFiles);
  // The update download: unelevated when the program folder is writable,
  // through pkexec only for a root-owned program no other user can replace
  // and with its polkit action; otherwise refused with a message.
  bool StartDownloader();
  bool UpdatesAvailable = false;
  bool CheckPending() const { return pendingPid_ != 0; }

 private:
  TSiblingHooks hooks_;
  int pendingPid_ = 0;
};

// The polkit action file that lets pkexec start Program with a window.
std::string DownloaderPolicyText(const std::string& Program);
// Whether a policy in Folder (default the system's actions folder) names
// Program with allow_gui.
bool PolicyFolderAllows(const std::string& Folder, const std::string& Program);
