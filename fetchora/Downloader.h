#pragma once
// The update downloader's run, without widgets: start and modes, the
// update list and its selection, the previews, the retrieval of the update
// description (with the proxy fallback), the installation of the selected
// files, the archive mode, the closing actions and the run log. The window
// (TfDownloader) shows its state and forwards its events here; tests drive
// it directly.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fetchora/FetchoraCommandLine.h"
#include "fetchora/HttpClient.h"
#include "fetchora/UpdateInfo.h"
#include "fetchora/UpdatePaths.h"
#include "settings/MyMemIniFile.h"

// The proxy question after a failed direct connection. The fields come in
// filled with the last confirmed entry (password empty); true for
// "Connect using proxy", false for "Cancel"; the fields are returned either
// way.
class TProxyDialog {
 public:
  virtual ~TProxyDialog() = default;
  virtual bool Ask(std::string& server, std::int32_t& port, std::string& user, std::string& password) = 0;
};

struct TDownloaderEnvironment {
  TUpdateFolders Folders;
  std::string SystemPath;    // the system folder ("Updates/" lies below it)
  std::string ProgramPath;   // full path of the running program as started
  std::vector<std::string> Arguments;  // without the program name
  // The local time (run log, dated update folders).
  std::function<std::chrono::system_clock::time_point()> Now;
  // Makes the HTTP client once the version file named the certificate of
  // the update server's authority ("" for the system's store).
  std::function<std::unique_ptr<THttpClient>(const std::string& caFile)> MakeHttpClient;
  // The log client's line calls (level 'W' write, 'A' warning, 'E' error).
  std::function<void(char level, const std::string& text)> Protocol;
  // Starts a program with an argument list; `wait` blocks until it ended.
  std::function<void(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& workingFolder, bool wait, int showMode)> Run;
  // The archive password prompt (caption, prompt); false when cancelled.
  std::function<bool(const std::string& caption, const std::string& prompt, std::string& text)> AskPassword;
  // The archive password tried first.
  std::function<std::string()> ArchivePassword;
};

// What the two previews show.
struct TPreview {
  bool Valid = false;          // the row holds an entry
  std::string FileName;
  bool Text = false;           // a text file: both memos are filled
  std::string Current;         // the installed file's text
  std::string Internet;        // the offered file's text
};

class TDownloader {
 public:
  explicit TDownloader(TDownloaderEnvironment env);
  ~TDownloader();

  // Start steps: command line, version file, version folder, archive name
  // check. False when the program must end at once.
  bool Start();
  // The window's show: loads the archive or connects; the development
  // notice last.
  void Show();

  void Connect();
  bool RetrieveUpdateList();
  bool ShowProxyDialog(std::string& server, std::string& user, std::string& password, std::int32_t& port);
  // Installs the selected files; true when every selected one was installed.
  bool DownloadSelectedFiles();
  // The Update button: install, close the window, start the replacer.
  void UpdateClicked();
  void LoadUpdateArchive();

  // Grid row r (entry r - 1).
  void ToggleEntry(int row);
  TPreview ShowPreview(int row);

  // The window closes: actions (unless the program is terminating), then
  // the backup notice.
  void CloseQuery();
  void Closed();
  // Saves the run log ("Downloader.log" in the protocol folder and in the
  // update folder).
  void SaveRunLog();
  // The end of the program: the log library's text is appended to
  // "trc_DownloaderLog.txt" of the protocol folder.
  static void EndOfProgram(const std::string& appDataPath);

  std::string BuildSourceUrl(std::size_t index) const;
  static std::string TargetFileName(const std::string& path);
  void BackupInstalledFile(const TUpdateInfo& entry);
  void UpdateSelectionCount();
  void LogLine(const std::string& text);

  // Hooks of the window.
  std::function<void()> OnTerminate;           // the program ends (terminate request)
  std::function<void()> OnCloseWindow;         // the window closes by program
  std::function<void()> OnListChanged;         // the grid shows the list anew
  std::function<void(const std::string&)> OnSelectionText;  // status panel 0
  std::function<void(const std::string&)> OnStatusFile;     // status panel 1
  std::function<void()> OnListShown;           // focus the grid, preview of its row
  std::function<void(bool)> OnBusy;            // hourglass cursor
  std::function<void(bool visible, int done, int count)> OnArchiveProgress;
  std::function<void(std::int64_t total, std::int64_t now)> OnProgress;  // the running transfer
  TProxyDialog* ProxyDialog = nullptr;

  // State, for the window and for tests.
  const TFetchoraCommandLine& CommandLine() const { return cl_; }
  const TUpdateList& UpdateList() const { return list_; }
  const TMyMemIniFile& Description() const { return description_; }
  const std::vector<std::string>& LogFile() const { return logFile_; }
  const std::string& VersionFolder() const { return versionFolder_; }
  const std::string& InternetPath() const { return internetPath_; }
  const std::string& MainUpdateDir() const { return mainUpdateDir_; }
  const std::string& BackupFolder() const { return backupFolder_; }
  std::string ProxyIniPath() const;
  bool IsDevelopVersionIni() const { return developIni_; }
  bool Terminated() const { return terminated_; }
  bool ExeFilesUpdate() const { return exeFilesUpdate_; }
  int DownloadCount() const { return downloadCount_; }
  int FilesFetched() const { return filesFetched_; }
  int FilesInstalled() const { return filesInstalled_; }
  bool Closing() const { return closing_; }
  // The run did not do what it was asked: the update description or a
  // selected file could not be fetched or installed (the exit code 1).
  bool Failed() const { return failed_; }
  THttpClient* Http() const { return http_.get(); }

 private:
  void Terminate();
  void NotifyCaller();
  void Message(const std::string& text);
  void Error(const std::string& text);
  void Warning(const std::string& text);
  std::string DatedFolder(const std::string& name) const;
  void TakeDescription(const std::string& text);
  THttpClient& HttpClient();
  struct Fetched;
  bool FetchEntry(const TUpdateInfo& e, const std::string& target, const std::string& temp);
  bool InstallFetched(const TUpdateInfo& e, const std::string& target, const std::string& temp);
  void SwapReplacer(const std::string& target);
  std::string FindProgram(const std::string& name) const;
  std::string BackupPathOf(const TUpdateInfo& e) const;
  bool HasBackup(const TUpdateInfo& e) const;

  TDownloaderEnvironment env_;
  TFetchoraCommandLine cl_;
  std::unique_ptr<THttpClient> http_;
  TMyMemIniFile description_;
  TUpdateList list_;
  std::vector<std::string> logFile_;
  std::string versionFolder_;
  std::string internetPath_;
  std::string caFile_;
  std::string mainUpdateDir_;
  std::string backupFolder_;
  std::string lastPreviewUrl_;
  std::string lastPreviewFileName_;
  std::string lastPreviewCurrent_;
  std::string lastPreviewInternet_;
  // A parked file installed for the replacer, and its entry.
  struct TParked {
    std::string target;
    std::size_t index;
  };
  std::vector<TParked> replaceList_;
  std::set<std::string> backups_;  // the backup copies this run made
  bool developIni_ = false;
  bool backupMade_ = false;
  bool terminated_ = false;
  bool terminating_ = false;
  bool firstPasswordQuery_ = true;
  bool exeFilesUpdate_ = false;
  bool closing_ = false;
  bool failed_ = false;
  int downloadCount_ = 0;
  int filesFetched_ = 0;
  int filesInstalled_ = 0;
};

// The default environment parts of the program.
std::string ReadArchivePassword();  // the secret setting, default "TideLumens"
