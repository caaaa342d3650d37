/*
 * Runs an update from the command line to the closing log, with the files taken from a server or
 * from an update archive. Start reads the settings and must come first; Show then calls Connect or
 * LoadUpdateArchive, and both hand the description to TakeDescription, which fills list_.
 * UpdateClicked fetches and installs the selected entries, triggers the closing actions and starts
 * the replacer for files that were only parked. The terminated, failed and closing flags steer
 * what later steps may still do, and logFile_ gathers the lines that SaveRunLog writes.
 */
#include "fetchora/Downloader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "fetchora/CurlHttpClient.h"
#include "fetchora/UpdateActions.h"
#include "fetchora/UpdateArchive.h"
#include "fetchora/UpdateDescription.h"
#include "fetchora/VersionFolder.h"
#include "frame/SecretSettings.h"
#include "platform/AtomicFile.h"
#include "platform/ConvertError.h"
#include "platform/PathNames.h"
#include "platform/RegistryStore.h"
#include "platform/UiService.h"
#include "platform/WindowMessages.h"
#include "settings/FileHelpers.h"
#include "settings/LogClient.h"
#include "settings/ProcessHelpers.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

namespace {

// All attempts for one file, the first included.
constexpr int kTries = 4;
// Fetchora's boxes carry its own name, not the main program's.
constexpr char kFetchoraCaption[] = "Fetchora";

// Changes ASCII letters only and does not depend on the locale, so comparisons of names come out
// the same everywhere.
std::string Upper(const std::string& text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Accepts both separators, since paths may arrive in either form; FolderOf knows only "/".
std::string FileNameOf(const std::string& path) {
  const std::size_t sep = path.find_last_of("/\\");
  return sep == std::string::npos ? path : path.substr(sep + 1);
}

// Keeps the trailing "/", so a file name can be appended directly; a path without one gives an
// empty folder.
std::string FolderOf(const std::string& path) {
  const std::size_t sep = path.find_last_of('/');
  return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
}

std::string ChangeExtension(const std::string& path, const std::string& ext) {
  const std::size_t dot = path.find_last_of('.');
  const std::size_t sep = path.find_last_of('/');
  // A dot before the last "/" belongs to a folder: "/a/v1.2/prog" with ".INI" becomes
  // "/a/v1.2/prog.INI", not "/a/v1.INI".
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return path + ext;
  return path.substr(0, dot) + ext;
}

std::tm LocalTm(std::chrono::system_clock::time_point t) {
  const std::time_t tt = std::chrono::system_clock::to_time_t(t);
  std::tm local{};
  ::localtime_r(&tt, &local);
  return local;
}

std::string TwoDigits(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

bool IsLowerHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// The file's content matches the expected SHA-256 (64 hexadecimal digits,
// any letter case); a malformed value never matches.
bool Sha256Matches(const std::string& path, const std::string& expected) {
  std::string want;
  // Brought to lower case because toHex() below yields lower-case digits.
  for (char c : Trim(expected)) want.push_back(static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c));
  if (want.size() != 64) return false;
  for (char c : want)
    if (!IsLowerHexDigit(c)) return false;
  QCryptographicHash hash(QCryptographicHash::Sha256);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[65536];
  for (;;) {
    // Read in pieces, so the size of the file does not matter for memory. A read error counts as
    // no match.
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    hash.addData(QByteArrayView(buffer, n));
  }
  ::close(fd);
  return hash.result().toHex().toStdString() == want;
}

// Tells programs from data by the first four bytes; a file shorter than that is no ELF file.
// InstallFetched chooses the permissions of new files with it.
bool IsElf(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char magic[4] = {0, 0, 0, 0};
  const bool elf = ::read(fd, magic, 4) == 4 && magic[0] == 0x7f && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
  ::close(fd);
  return elf;
}

// Sets the modification (and access) time to 00:00 local time of the date.
bool SetFileDateFromText(const std::string& path, const std::string& dateText) {
  const auto date = DateTextToDate(dateText);
  std::tm tm{};
  // struct tm counts years from 1900 and months from 0. DateTextToDate may throw; the caller
  // catches that.
  tm.tm_year = static_cast<int>(date.year()) - 1900;
  tm.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
  tm.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
  // Lets mktime find out whether daylight saving time holds on that day; a fixed value could shift
  // midnight by an hour.
  tm.tm_isdst = -1;
  const std::time_t t = ::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return false;
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = t;
  times[0].tv_nsec = times[1].tv_nsec = 0;
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

}  // namespace

std::string ReadArchivePassword() {
  platform::RegistryStore store(SecretSettingsFile());
  auto value = store.ReadValue("Secrets", "UpdateArchivePassword");
  // A missing or empty stored value falls back to the built-in one.
  return value && !value->empty() ? *value : std::string("TideLumens");
}

// Members of the environment that the caller left empty get their normal implementation here, so
// the other methods call them without testing. AskPassword is the exception and is tested where it
// is used. Now has to be in place before the heading of the run is written below.
TDownloader::TDownloader(TDownloaderEnvironment env) : env_(std::move(env)), description_("", true) {
  if (!env_.Now) env_.Now = [] { return std::chrono::system_clock::now(); };
  if (!env_.Protocol) {
    env_.Protocol = [](char level, const std::string& text) {
      // 'E' is an error, 'A' a warning, and any other letter plain information.
      if (level == 'E') ProtError(text);
      else if (level == 'A') ProtWarning(text);
      else ProtWrite(text);
    };
  }
  if (!env_.Run) {
    env_.Run = [](const std::string& program, const std::vector<std::string>& arguments, const std::string& folder,
                  bool wait, int show) {
      // The two helpers take wait and show in opposite order.
      if (folder.empty()) RunProgram(program, arguments, wait, show);
      else RunProgramIn(program, arguments, folder, show, wait);
    };
  }
  if (!env_.MakeHttpClient) {
    env_.MakeHttpClient = [](const std::string& caFile) { return std::make_unique<TCurlHttpClient>(caFile); };
  }
  if (!env_.ArchivePassword) env_.ArchivePassword = ReadArchivePassword;

  // The run log continues the one of earlier runs.
  std::string bytes;
  if (auto old = platform::FindPathNoCase(env_.Folders.AppDataPath + "Protocol/Downloader.log");
      old && platform::ReadWholeFile(*old, bytes)) {
    // The old lines are kept in memory and written again by SaveRunLog together with the new ones;
    // a ruler of 79 characters separates the runs.
    logFile_ = SplitLines(bytes);
    if (!logFile_.empty()) {
      logFile_.push_back(std::string(79, '='));
      logFile_.push_back("");
      logFile_.push_back("");
    }
  }
  const std::tm now = LocalTm(env_.Now());
  logFile_.push_back("Update run on " + TwoDigits(now.tm_mday) + "." + TwoDigits(now.tm_mon + 1) + "." +
                     std::to_string(now.tm_year + 1900) + " at " + TwoDigits(now.tm_hour) + ":" +
                     TwoDigits(now.tm_min) + ":" + TwoDigits(now.tm_sec));
}

TDownloader::~TDownloader() = default;

// Writes to the protocol and to the run log. Error and Warning reach the protocol only, which is
// why some callers also add their text to logFile_ themselves.
void TDownloader::LogLine(const std::string& text) {
  env_.Protocol('W', text);
  logFile_.push_back(text);
}

void TDownloader::Error(const std::string& text) { env_.Protocol('E', text); }
void TDownloader::Warning(const std::string& text) { env_.Protocol('A', text); }

void TDownloader::Message(const std::string& text) {
  if (terminated_) return;  // the program is ending: no box can be seen
  platform::Ui().ShowMessage(text, platform::MessageKind::Information, kFetchoraCaption);
}

void TDownloader::Terminate() {
  // Set before the callback, so whatever it triggers already sees the program as ending: Message
  // stays silent and CloseQuery runs no actions.
  terminated_ = true;
  if (OnTerminate) OnTerminate();
}

// Gives "Updates/<name>.YYYYMMDD/" below the system path, by local date. Runs for the same name on
// the same day share the folder and what lies in it.
std::string TDownloader::DatedFolder(const std::string& name) const {
  const std::tm now = LocalTm(env_.Now());
  return env_.SystemPath + "Updates/" + name + "." + std::to_string(now.tm_year + 1900) + TwoDigits(now.tm_mon + 1) +
         TwoDigits(now.tm_mday) + "/";
}

std::string TDownloader::ProxyIniPath() const {
  // The proxy settings lie beside the program under its own name: "/a/prog.exe" gives
  // "/a/prog.INI".
  return ChangeExtension(env_.ProgramPath, ".INI");
}

// Creates the client at first use and keeps it, so a proxy set later holds for the following
// requests. caFile_ is handed over only at creation; Start must have filled it before.
THttpClient& TDownloader::HttpClient() {
  if (!http_) {
    http_ = env_.MakeHttpClient(caFile_);
    http_->SetProgress([this](std::int64_t total, std::int64_t now) {
      // OnProgress is looked up at each report, so it may be set after the client was created.
      if (OnProgress) OnProgress(total, now);
    });
  }
  return *http_;
}

// Prepares the run without contacting the server. False means the run cannot go on: the archive is
// missing or belongs to another version, and the user has been told.
bool TDownloader::Start() {
  cl_ = ParseFetchoraCommandLine(env_.Arguments);
  if (cl_.UpdateByFile && !FileExistsText(cl_.ArchivePath)) {
    failed_ = true;
    const std::string text = "Updatefile " + platform::PathToText(cl_.ArchivePath) + " not Found!";
    logFile_.push_back(text);
    Message(text);
    return false;
  }
  const std::string iniPath = VersionIniPath(env_.Folders.AppPath, &developIni_);
  TMyMemIniFile versionIni(iniPath, true);
  internetPath_ = GetInternetPath(versionIni);
  versionFolder_ = GetVersionFolder(versionIni, env_.ProgramPath);
  const std::string ca = versionIni.ReadString("Update", "CAFile", "");
  if (!ca.empty()) {
    caFile_ = platform::PathFromText(ca);
    // A relative certificate path counts from the program folder.
    if (caFile_.front() != '/') caFile_ = env_.Folders.AppPath + platform::NativePath(caFile_);
  }
  logFile_.push_back("Version to update: " + versionFolder_);
  if (cl_.UpdateByFile) {
    logFile_.push_back("Update done by file " + cl_.ArchivePath + "!");
    const std::string name = FileNameOf(cl_.ArchivePath);
    // The archive's name must begin with the version folder, in any letter case: for "V12",
    // "v12_new.zip" fits and "V11.zip" does not. A name shorter than the version cannot match
    // either.
    if (Upper(name.substr(0, versionFolder_.size())) != Upper(versionFolder_)) {
      failed_ = true;
      const std::string text = "Version of update file does not fit to software version! Update not possible!";
      logFile_.push_back(text);
      Message(text);
      return false;
    }
  }
  for (const std::string& line : cl_.LogLines) {
    LogLine(line);
    logFile_.push_back(line);
  }
  // Done after the archive check above, which compares with the ordinary version folder.
  if (cl_.TelvanoMode) versionFolder_ = GetLatestTelvanoFolder(versionIni);
  return true;
}

void TDownloader::Show() {
  if (cl_.UpdateByFile) {
    LoadUpdateArchive();
    // A check run shows nothing and has nothing to wait for.
    if (cl_.CheckMode && !terminated_) Terminate();
  } else {
    Connect();
  }
  if (developIni_) Message("This update is based on a development file Version_Develop.ini!");
}

void TDownloader::NotifyCaller() {
  // Only a check run replies, and only when the command line named both a window and a message.
  // The number of selected files travels as the last parameter.
  if (!cl_.CheckMode || cl_.HandleToInform == 0 || cl_.MessageToSend == 0) return;
  platform::PostWindowMessage(cl_.HandleToInform, static_cast<std::uint32_t>(cl_.MessageToSend), 0, downloadCount_);
}

// Recounts from the list instead of adjusting the old number. It has to follow each change of
// uiDownload, because the reply to the caller and the silent mode decide by downloadCount_.
void TDownloader::UpdateSelectionCount() {
  int count = 0;
  for (const TUpdateInfo& e : list_)
    if (e.uiDownload) ++count;
  downloadCount_ = count;
  if (OnSelectionText) OnSelectionText(std::to_string(count) + " files selected to update");
  LogLine(std::to_string(count) + " files to update");
}

// Replaces the list by the entries of a description. When parsing throws, the earlier list is
// still in place, as it is cleared only afterwards; the exception goes on to the caller.
void TDownloader::TakeDescription(const std::string& text) {
  TParsedDescription parsed;
  try {
    parsed = ParseUpdateDescription(text, env_.Folders, description_);
  } catch (...) {
    // A refused description runs none of its closing actions.
    description_.SetStrings({});
    throw;
  }
  // Taken over on success only; the lines are moved out, since parsed is not used for them again.
  for (std::string& line : parsed.LogLines) logFile_.push_back(std::move(line));
  for (const std::string& refused : parsed.Refused) {
    Error(refused);
    logFile_.push_back(refused);
  }
  // A Location must lie below the version folder (or the unpacked archive).
  list_.clear();
  for (TUpdateInfo& e : parsed.List) {
    // The added "x" stands for some file in that folder, so the location is tested as a parent and
    // not as a file. A refused entry is logged and skipped; the others remain.
    if (!TUpdateArchive::EntryPathBelow(FolderForm(platform::NativePath(e.uiLocation)) + "x")) {
      const std::string refused = "Update entry " + e.uiFileName + " refused: its location leaves the update folder.";
      Error(refused);
      logFile_.push_back(refused);
      continue;
    }
    list_.push_back(std::move(e));
  }
  // The preview cache is keyed by address and path; under a new description the same keys may
  // stand for other content.
  lastPreviewUrl_.clear();
  lastPreviewFileName_.clear();
  lastPreviewCurrent_.clear();
  lastPreviewInternet_.clear();
  if (OnListChanged) OnListChanged();
  UpdateSelectionCount();
}

// True when the description arrived and was accepted, even if it offers nothing; false makes
// Connect ask for a proxy and try again. The program may already be terminated when this returns
// true, so the caller has to look at terminated_ as well.
bool TDownloader::RetrieveUpdateList() {
  if (OnBusy) OnBusy(true);
  bool result = false;
  try {
    mainUpdateDir_ = DatedFolder(platform::PathFromText(versionFolder_));
    ForceFolder(mainUpdateDir_);
    LogLine("Trying to retrieve update list.");
    std::string text, error;
    if (!HttpGetText(HttpClient(), internetPath_ + versionFolder_ + "/Software-Updates.txt", text, error))
      throw std::runtime_error(error);
    // Parsed before the test for emptiness, so an empty description also clears the list and
    // brings the count to 0 before NotifyCaller sends it.
    TakeDescription(text);
    if (Trim(text).empty()) {
      result = true;
      if (!cl_.CheckMode) Message("No updates available!");
      LogLine("Update list empty.");
      // The reply is sent before Terminate, which may end the program.
      NotifyCaller();
      Terminate();
    } else {
      LogLine("Update list successfully retrieved.");
      result = true;
      // A description with entries can still select none of them; for the user and the caller that
      // is the same as no update.
      if (downloadCount_ == 0) {
        LogLine("Update list contained no newer files!");
        if (!cl_.CheckMode) Message("No updates available!");
        NotifyCaller();
        Terminate();
      } else if (cl_.CheckMode) {
        NotifyCaller();
        Terminate();
      }
    }
  } catch (const std::exception& e) {
    Error("Unable to retrieve update list.");
    // The exception ends here, so the busy state below is taken back after a failure too.
    Error("Reason: " + std::string(e.what()));
  }
  if (OnBusy) OnBusy(false);
  return result;
}

// Shows the stored settings and returns what the user entered. The password starts empty and is
// not written to the file. Without a dialog object the result is false, as if the user had
// cancelled.
bool TDownloader::ShowProxyDialog(std::string& server, std::string& user, std::string& password, std::int32_t& port) {
  const std::string iniPath = platform::ResolvePathNoCase(ProxyIniPath());
  TMyMemIniFile ini(iniPath, false);
  server = ini.ReadString("Proxy", "Server", "");
  port = ini.ReadInteger("Proxy", "Port", 0);
  user = ini.ReadString("Proxy", "User", "");
  password.clear();
  const bool ok = ProxyDialog && ProxyDialog->Ask(server, port, user, password);
  // Only what the user changed is written: a confirmed entry left as it
  // was shown leaves the file as it was (its other lines, its spelling of
  // the port).
  bool changed = false;
  // Each comparison reads its key before that key is written, so it still sees the stored value.
  const auto put = [&](const char* key, const std::string& value, bool same) {
    if (same) return;
    ini.WriteString("Proxy", key, value);
    changed = true;
  };
  if (ok) {
    put("Server", server, server == ini.ReadString("Proxy", "Server", ""));
    put("Port", std::to_string(port), port == ini.ReadInteger("Proxy", "Port", 0));
    put("User", user, user == ini.ReadString("Proxy", "User", ""));
  }
  if (changed) {
    std::string error;
    // A failed save is only logged; the entered values are still used for this run.
    if (!platform::WriteFileAtomic(iniPath, ini.FileText(), &error))
      Error("Unable to save the proxy settings to " + iniPath + ": " + error);
  }
  return ok;
}

// Fetches the list, with one second try after the proxy dialog, and then decides how the run goes
// on: show the list, update at once in silent mode, or end. The address is checked before anything
// is sent.
void TDownloader::Connect() {
  if (!IsHttpsAddress(internetPath_)) {
    failed_ = true;
    const std::string text = "The update address is not an https address: " + internetPath_;
    Error(text);
    logFile_.push_back(text);
    // An invisible check run shows no box: it ends without a reply.
    if (!cl_.SilentMode && !cl_.CheckMode) Message(text);
    if (cl_.CheckMode || cl_.SilentMode) Terminate();
    return;
  }
  bool ok = RetrieveUpdateList();
  if (!ok && !terminated_) {
    std::string server, user, password;
    std::int32_t port = 0;
    // A cancelled dialog leaves the client as it was, but the second try is made all the same.
    if (ShowProxyDialog(server, user, password, port)) {
      THttpProxy proxy;
      proxy.Server = server;
      proxy.Port = port;
      proxy.User = user;
      proxy.Password = password;
      HttpClient().SetProxy(proxy);
    }
    std::fill(password.begin(), password.end(), '\0');
    ok = RetrieveUpdateList();
  }
  // The list was empty, or this was a check run that has replied; no more may be shown.
  if (terminated_) return;
  if (ok) {
    if (OnListShown) OnListShown();
  } else {
    failed_ = true;
    if (!cl_.SilentMode && !cl_.CheckMode) Message("Unable to connect to Zorq-Brevik homepage");
    Error("Unable to connect to Zorq-Brevik homepage");
    // A check run is invisible: it ends instead of waiting for nobody.
    if (cl_.CheckMode) {
      Terminate();
      return;
    }
  }
  if (cl_.SilentMode) {
    // A silent run has nobody to press the button: it ends when there is nothing to fetch and
    // otherwise starts the update itself.
    if (downloadCount_ == 0 || cl_.CheckMode) Terminate();
    else UpdateClicked();
  }
}

void TDownloader::ToggleEntry(int row) {
  // Row 0 is the header, so row 1 is entry 0.
  const int index = row - 1;
  if (index < 0 || index >= static_cast<int>(list_.size())) return;
  TUpdateInfo& e = list_[static_cast<std::size_t>(index)];
  // An entry that is needed and not optional keeps its selection.
  if (e.uiOptional || !e.uiNeeded) {
    e.uiDownload = !e.uiDownload;
    // For a file that is not installed this overrides the toggle: it is selected unless the entry
    // may only update existing files.
    if (!e.uiLocalAvailable) e.uiDownload = !e.uiUpdateOnlyExisting;
  }
  if (OnListChanged) OnListChanged();
  UpdateSelectionCount();
}

// Returns the installed and the offered text of one row. Both are cached by path and address, so
// showing a row again neither reads the file nor asks the server. A row outside the list gives a
// result with Valid unset.
TPreview TDownloader::ShowPreview(int row) {
  TPreview p;
  const int index = row - 1;
  if (index < 0 || index >= static_cast<int>(list_.size())) return p;
  const TUpdateInfo& e = list_[static_cast<std::size_t>(index)];
  p.Valid = true;
  p.FileName = e.uiFileName;
  const std::size_t dot = e.uiFileName.find_last_of('.');
  const std::string ext = dot == std::string::npos ? std::string() : Upper(e.uiFileName.substr(dot));
  // Other kinds of file have no text to show; only the name is returned, and the cache is emptied.
  if (ext != ".TXT" && ext != ".LAN" && ext != ".INI" && ext != ".CAL") {
    lastPreviewUrl_.clear();
    lastPreviewFileName_.clear();
    lastPreviewCurrent_.clear();
    lastPreviewInternet_.clear();
    return p;
  }
  p.Text = true;
  if (FileExistsText(e.uiLocalPath)) {
    if (e.uiLocalPath != lastPreviewFileName_) {
      std::string bytes;
      platform::ReadWholeFile(e.uiLocalPath, bytes);
      // Cut to the same limit that HttpGetText sets for the offered text.
      lastPreviewCurrent_ = bytes.substr(0, kTextBodyLimit);
      lastPreviewFileName_ = e.uiLocalPath;
    }
  } else {
    lastPreviewCurrent_.clear();
    lastPreviewFileName_.clear();
  }
  const std::string src = BuildSourceUrl(static_cast<std::size_t>(index));
  if (src != lastPreviewUrl_) {
    std::string text, error;
    bool ok = false;
    // In an update by file nothing is fetched here, and the offered text stays empty.
    if (!cl_.UpdateByFile) {
      if (OnBusy) OnBusy(true);
      ok = HttpGetText(HttpClient(), src, text, error);
      if (OnBusy) OnBusy(false);
    }
    if (ok) {
      lastPreviewInternet_ = text;
      lastPreviewUrl_ = src;
    } else {
      // An empty key differs from the address, so the next call tries the download again.
      lastPreviewInternet_.clear();
      lastPreviewUrl_.clear();
    }
  }
  p.Current = lastPreviewCurrent_;
  p.Internet = lastPreviewInternet_;
  return p;
}

// Programs and libraries are stored under a parked name: "app.exe" becomes "app.ex_" and "x.dll"
// becomes "x.dl_". Other names, and dots that belong to a folder, stay unchanged. The source and
// the target are both formed this way, so the two agree.
std::string TDownloader::TargetFileName(const std::string& path) {
  const std::size_t dot = path.find_last_of('.');
  const std::size_t sep = path.find_last_of('/');
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return path;
  const std::string ext = Upper(path.substr(dot));
  if (ext == ".EXE") return path.substr(0, dot) + ".ex_";
  if (ext == ".DLL") return path.substr(0, dot) + ".dl_";
  return path;
}

// Where an entry's file comes from: a path in the unpacked archive or an address on the server.
// ShowPreview and FetchEntry both ask here and so see the same source.
std::string TDownloader::BuildSourceUrl(std::size_t index) const {
  const TUpdateInfo& e = list_.at(index);
  const std::string target = TargetFileName(platform::PathFromText(e.uiFileName));
  if (cl_.UpdateByFile) {
    const std::string rel = TUpdateArchive::EntryPathBelow(FolderForm(platform::NativePath(e.uiLocation)) + target)
                                .value_or(target);
    const std::string path = FolderForm(mainUpdateDir_) + rel;
    auto found = platform::FindPathNoCase(path);
    // The plain path is returned when nothing was found; the copy then fails and names it.
    return found ? *found : path;
  }
  std::string url = internetPath_ + versionFolder_ + "/" + FolderForm(e.uiLocation) + TargetFileName(e.uiFileName);
  // Only blanks are encoded, and backslashes become "/": location "Sub\" with "My Tool.exe" ends
  // in "Sub/My%20Tool.ex_".
  url = ReplaceAllText(url, " ", "%20");
  return ReplaceChar(url, '\\', '/');
}

// Files below the program folder keep their path from there. Others go under their base name, if
// they have one, so that equal relative paths from different places do not meet in one backup.
std::string TDownloader::BackupPathOf(const TUpdateInfo& e) const {
  std::string relative = e.uiRelativePath;
  if (!IsBelowFolder(e.uiLocalPath, env_.Folders.AppPath) && !e.uiBaseName.empty())
    relative = platform::PathFromText(e.uiBaseName) + "/" + relative;
  else if (IsBelowFolder(e.uiLocalPath, env_.Folders.AppPath))
    relative = e.uiLocalPath.substr(env_.Folders.AppPath.size());
  // Normalised because the text also serves as the key in backups_; "a/./b" and "a/b" must count
  // as one file.
  return std::filesystem::path(FolderForm(mainUpdateDir_) + "Original/" + relative).lexically_normal().string();
}

bool TDownloader::HasBackup(const TUpdateInfo& e) const { return backups_.count(BackupPathOf(e)) != 0; }

// Copies the installed file into the "Original" folder of this update. Throws when the copy fails;
// InstallFetched then leaves the installed file alone.
void TDownloader::BackupInstalledFile(const TUpdateInfo& e) {
  backupFolder_ = FolderForm(mainUpdateDir_) + "Original";
  const std::string backup = BackupPathOf(e);
  ForceFolder(FolderOf(backup));
  const int rc = CopyFileBuffered(e.uiLocalPath, backup);
  if (rc != 0) throw std::runtime_error("the backup copy " + backup + " could not be made (" + std::to_string(rc) + ")");
  // Recorded only after a successful copy, since HasBackup makes later entries for this file skip
  // theirs.
  backups_.insert(backup);
}

// Looks for the bare name first and then for the ".exe" name, in any letter case. If neither
// exists the ".exe" path is returned all the same, and starting it is left to fail.
std::string TDownloader::FindProgram(const std::string& name) const {
  if (auto found = platform::FindPathNoCase(env_.Folders.AppPath + name)) return *found;
  if (auto found = platform::FindPathNoCase(env_.Folders.AppPath + name + ".exe")) return *found;
  return env_.Folders.AppPath + name + ".exe";
}

// Brings one file into temp and checks it; the target appears only in messages. True means that
// temp is complete and matches the size and hash given in the description, as far as they are
// checked for that source. temp must already exist, and the caller removes it after a failure.
bool TDownloader::FetchEntry(const TUpdateInfo& e, const std::string& target, const std::string& temp) {
  // The index is worked out from the address, so e has to be an element of list_ itself and not a
  // copy.
  const std::string src = BuildSourceUrl(static_cast<std::size_t>(&e - list_.data()));
  if (cl_.UpdateByFile) {
    // A local copy is tried once; repeating it would read the same unpacked file.
    const int rc = CopyFileBuffered(src, temp);
    if (rc != 0) {
      Error("Error: Couldn't copy " + src + " to " + target + " (" + std::to_string(rc) + ")");
      return false;
    }
    if (!e.uiSha256.empty() && !Sha256Matches(temp, e.uiSha256)) {
      Error("The content of " + src + " does not match its SHA256 value!");
      return false;
    }
    return true;
  }
  for (int attempt = 0; attempt < kTries; ++attempt) {
    // Emptied at each attempt, so no bytes of a broken transfer remain in front of the new ones.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
      Error("Error: Couldn't write " + temp);
      return false;
    }
    std::int64_t written = 0;
    bool writeFailed = false;
    std::string error;
    // The expected size is also the limit of the transfer; without one, 0 lets the body be of any
    // length.
    const bool complete = HttpClient().Get(
        src,
        [&](const char* data, std::size_t size) {
          while (size > 0) {
            // write() may take only part of the data, so the loop goes on with the rest. Returning
            // false makes the client stop the transfer.
            const ssize_t w = ::write(fd, data, size);
            if (w <= 0) {
              writeFailed = true;
              return false;
            }
            data += w;
            size -= static_cast<std::size_t>(w);
            written += w;
          }
          return true;
        },
        e.uiFileSize > 0 ? e.uiFileSize : 0, error);
    // The file is closed before it is checked, and a failing close counts as a failed attempt
    // because write errors may show up only there.
    const bool closed = ::close(fd) == 0;
    if (!complete && e.uiFileSize > 0 && HttpClient().LastBodyTooLarge()) {
      // Stopped as it outgrew FileSize: a transfer of the wrong size.
      ++filesFetched_;
      // With an expected size of 1000 and a declared one of 1500 the warning says 1500; without a
      // declared size it can only say "more than 1000".
      const std::int64_t declared = HttpClient().LastDeclaredSize();
      Warning("Filesize of " + target + " does not fit to definition file! Size is: " +
              (declared > e.uiFileSize ? std::to_string(declared) : "more than " + std::to_string(e.uiFileSize)) +
              " but should be: " + std::to_string(e.uiFileSize));
      continue;
    }
    if (!complete || writeFailed || !closed) {
      if (!cl_.SilentMode) Message("Error: Couldn't retrieve " + e.uiFileName + " from the internet !\r\r" + error);
      Error("Error: Couldn't retrieve " + e.uiFileName + " from the internet ! Error: " + error);
      continue;
    }
    ++filesFetched_;
    // Finds bodies that ended too short; those that were too long were stopped above. A FileSize
    // of 0 means the size is not checked.
    if (e.uiFileSize != 0 && written != e.uiFileSize) {
      Warning("Filesize of " + target + " does not fit to definition file! Size is: " + std::to_string(written) +
              " but should be: " + std::to_string(e.uiFileSize));
      continue;
    }
    // The hash comes last, as it needs the whole file; a mismatch uses up an attempt like any
    // other failure.
    if (!e.uiSha256.empty() && !Sha256Matches(temp, e.uiSha256)) {
      Error("The content of " + target + " does not match its SHA256 value!");
      continue;
    }
    LogLine("File " + target + " successfully downloaded.");
    return true;
  }
  return false;
}

// The replacer in use beside its parked update: named with or without
// ".exe" (letter case ignored); the ".exe" name when there is none.
static std::string InstalledReplacer(const std::string& target) {
  const std::string folder = FolderOf(target);
  // "wendrop.ex_" is reduced to "wendrop" before the two spellings are tried.
  const std::string base = FileNameOf(ChangeExtension(target, ""));
  if (auto found = platform::FindPathNoCase(folder + base)) return *found;
  if (auto foundExe = platform::FindPathNoCase(folder + base + ".exe")) return *foundExe;
  return ChangeExtension(target, ".exe");
}

// Puts the new replacer in place at once, since the replacer cannot exchange its own file. The
// helper program is waited for, so the installed file is removed only after it has finished.
void TDownloader::SwapReplacer(const std::string& target) {
  const std::string installed = InstalledReplacer(target);
  env_.Run(FindProgram("Tolvek"), {installed, "c"}, env_.Folders.AppPath, true, kShowMinimised);
  std::remove(installed.c_str());
  if (::rename(target.c_str(), installed.c_str()) == 0) LogLine("Updated executable file replacer.");
  else Error("Unable to put " + target + " in place of " + installed);
}

// Puts one checked file in place: backup, permissions, rename, date, and then the replacer list if
// the name is a parked one. False is returned only before the rename has succeeded, so the
// installed file is then unchanged and temp is still there for the caller to remove.
bool TDownloader::InstallFetched(const TUpdateInfo& e, const std::string& target, const std::string& temp) {
  const std::string& p = e.uiLocalPath;
  struct stat st {};
  // A file listed twice was backed up by its first entry: that copy holds
  // the original, the installed file is by now the new one.
  if (FileExistsText(p) && !HasBackup(e)) {
    LogLine("Creating backup copy of " + p);
    try {
      BackupInstalledFile(e);
    } catch (const std::exception& ex) {
      Error("Error: " + std::string(ex.what()) + "; " + p + " not updated.");
      return false;
    }
  }
  // The new file keeps the permissions of the one it replaces (a parked
  // file those of the file the replacer puts it over).
  mode_t mode = 0;
  const bool replacer = Upper(FileNameOf(target)) == "WENDROP.EX_";
  if (::stat(replacer ? InstalledReplacer(target).c_str() : p.c_str(), &st) == 0) {
    // Permission bits only, with set-id and sticky bits; the file type is masked out.
    mode = st.st_mode & 07777;
  } else {
    // The umask can be read only by setting it, so it is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a umask of 022 a new program gets 0755 and other files 0644; with 077 they get 0700 and
    // 0600.
    mode = (IsElf(temp) ? 0755 : 0644) & ~mask;
  }
  ::chmod(temp.c_str(), mode);
  // temp lies in the target's folder, so the rename replaces the old file in one step and no
  // half-written file appears under the name.
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    Error("Error: Couldn't put " + target + " in place.");
    return false;
  }
  logFile_.push_back(p + " updated.");
  ++filesInstalled_;
  if (!e.uiInternetDateStr.empty()) {
    try {
      // Set after the rename, on the final name. A date that cannot be set does not undo the
      // installation.
      if (SetFileDateFromText(target, e.uiInternetDateStr))
        LogLine("Filedate of " + target + " set to " + e.uiInternetDateStr);
    } catch (const std::exception&) {
      // an invalid date was refused at parse time; nothing to set
    }
  }
  const std::string upperName = Upper(FileNameOf(target));
  if (replacer) {
    SwapReplacer(target);
  } else {
    const std::string ext = upperName.size() >= 4 ? upperName.substr(upperName.size() - 4) : std::string();
    if (ext == ".EX_" || ext == ".DL_") {
      // The list index is kept so that DownloadSelectedFiles can name the entry and take it back
      // if the replacer list cannot be saved.
      replaceList_.push_back({target, static_cast<std::size_t>(&e - list_.data())});
      exeFilesUpdate_ = true;
      LogLine("Added " + target + " to replacer list!");
    }
  }
  return true;
}

// Works in two passes, fetching first and installing second, and then writes the list for the
// replacer. Returns true only when each selected file was installed; otherwise failed_ is set too.
// A file that fails in the first pass does not keep the others from being installed.
bool TDownloader::DownloadSelectedFiles() {
  if (OnBusy) OnBusy(true);
  replaceList_.clear();
  filesFetched_ = 0;
  filesInstalled_ = 0;
  if (mainUpdateDir_.empty()) mainUpdateDir_ = DatedFolder(platform::PathFromText(versionFolder_));

  // A fetched file between the passes: its place in list_, its final name and the temporary file
  // that holds it.
  struct Pending {
    std::size_t index;
    std::string target;
    std::string temp;
  };
  std::vector<Pending> passed;
  std::vector<std::string> notUpdated;
  int selected = 0;
  // First every selected file is fetched into a temporary file beside its
  // target and checked; nothing installed is touched yet.
  for (std::size_t i = 0; i < list_.size(); ++i) {
    const TUpdateInfo& e = list_[i];
    if (!e.uiDownload) {
      logFile_.push_back("File " + e.uiLocalPath + " not updated.");
      continue;
    }
    ++selected;
    const std::string target = TargetFileName(e.uiLocalPath);
    if (!cl_.UpdateByFile) LogLine("Trying to retrieve file: " + target);
    const std::string folder = FolderOf(target);
    ForceFolder(folder);
    if (OnStatusFile) OnStatusFile(e.uiFileName + " ...");
    // Created in the target's folder, because a rename cannot cross file systems.
    std::string temp = folder + ".~fetchora-XXXXXX";
    // Replaces the six X by a unique ending within temp itself and creates the file; FetchEntry
    // opens it again by that name.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
      Error("Error: Couldn't create a temporary file in " + folder);
      notUpdated.push_back(e.uiFileName);
      continue;
    }
    ::close(fd);
    if (FetchEntry(e, target, temp)) {
      passed.push_back({i, target, temp});
    } else {
      ::unlink(temp.c_str());
      Error("File " + target + " could not be fetched; " + e.uiLocalPath + " not updated.");
      notUpdated.push_back(e.uiFileName);
    }
  }
  // Then the files that passed are put in place, in the list's order.
  std::vector<std::size_t> installed;
  for (const Pending& p : passed) {
    if (InstallFetched(list_[p.index], p.target, p.temp)) {
      installed.push_back(p.index);
      continue;
    }
    ::unlink(p.temp.c_str());
    notUpdated.push_back(list_[p.index].uiFileName);
  }

  // The replacer list names only the parked files this run installed. A
  // parked file the list cannot name is never put in place: it is taken
  // away again and counts as not updated.
  const std::string listPath = platform::ResolvePathNoCase(env_.Folders.AppDataPath + "Wendrop.ini");
  // An existing file is loaded first, so its other sections survive; only "Replace" is built anew.
  TMyMemIniFile replacer(FileExistsText(listPath) ? listPath : std::string(), false);
  replacer.EraseSection("Replace");
  // The keys count from 1. With no parked files the section stays empty, which also removes the
  // entries of an earlier run.
  for (std::size_t i = 0; i < replaceList_.size(); ++i)
    replacer.WriteString("Replace", std::to_string(i + 1), platform::PathToText(replaceList_[i].target));
  std::string error;
  ForceFolder(env_.Folders.AppDataPath);
  std::string listError;
  // The list counts as saved only if its permissions could be set as well.
  if (!platform::WriteFileAtomic(listPath, replacer.FileText(), &error) || ::chmod(listPath.c_str(), 0600) != 0) {
    listError = "Unable to save the replacer list " + listPath + ": " + error;
    Error(listError);
    logFile_.push_back(listError);
    for (const TParked& parked : replaceList_) {
      ::unlink(parked.target.c_str());
      logFile_.push_back(list_[parked.index].uiLocalPath + " not updated.");
      notUpdated.push_back(list_[parked.index].uiFileName);
      // The index is always found: a file is parked only on the way to a successful
      // InstallFetched, whose index was added to installed.
      installed.erase(std::find(installed.begin(), installed.end(), parked.index));
      --filesInstalled_;
    }
    if (replaceList_.empty()) listError.clear();  // no file waits for the list
    replaceList_.clear();
    // Keeps UpdateClicked from starting the replacer without a valid list.
    exeFilesUpdate_ = false;
  }
  // The backup notice speaks of files this run updated.
  backupMade_ = std::any_of(installed.begin(), installed.end(),
                            [this](std::size_t i) { return HasBackup(list_[i]); });

  if (OnBusy) OnBusy(false);
  if (OnStatusFile) OnStatusFile("");
  // An update by file gives no count of the files; failures below are still shown.
  if (!cl_.SilentMode && !cl_.UpdateByFile && filesInstalled_ > 0)
    Message("Files updated: " + std::to_string(filesInstalled_));
  if (!cl_.SilentMode && !listError.empty()) Message(listError);
  if (!cl_.SilentMode && !notUpdated.empty()) {
    std::string text = "These files could not be updated:\r";
    for (const std::string& name : notUpdated) text += "\r" + name;
    Message(text);
  }
  LogLine("Downloaded " + std::to_string(filesFetched_) + " files.");
  if (filesInstalled_ != selected) failed_ = true;
  return filesInstalled_ == selected;
}

// Installs, closes and only then starts the replacer, so the closing actions are triggered before
// it. The replacer is not waited for, which lets this program end and release its files.
void TDownloader::UpdateClicked() {
  DownloadSelectedFiles();
  if (OnCloseWindow) OnCloseWindow();
  else {
    // Without a window to close, the two closing steps are called here directly and in this order.
    CloseQuery();
    Closed();
  }
  if (exeFilesUpdate_) {
    LogLine("Starting executable replacer to update program files.");
    env_.Run(FindProgram("Wendrop"), {}, std::string(), false, kShowNormal);
  }
}

// Runs the closing actions of the description, at most once. After Terminate they are skipped, and
// as closing_ is already set by then, a later call does not catch up on them.
void TDownloader::CloseQuery() {
  if (closing_) return;
  closing_ = true;
  if (terminated_) return;
  // The actions get functions of this object for logging, starting programs and messages; programs
  // are started without a folder of their own.
  TUpdateActions actions(
      description_, env_.Folders, [this](const std::string& text) { LogLine(text); },
      [this](const std::string& program, const std::vector<std::string>& arguments, bool wait, int show) {
        env_.Run(program, arguments, std::string(), wait, show);
      },
      [this](const std::string& text) { Message(text); });
  actions.RunAll();
}

// Uses the folder noted by the last backup. backupMade_ is set only if a file installed in this
// run has a backup.
void TDownloader::Closed() {
  if (backupMade_) Message("Some files were updated! The original version of these files can be found in " + platform::PathToText(backupFolder_));
}

// Writes the whole log, earlier runs included, to the protocol folder and, once an update folder
// is known, there as well. The two are independent: if one fails, the other is still tried.
void TDownloader::SaveRunLog() {
  std::string text;
  for (const std::string& line : logFile_) text += line + "\r\n";
  std::vector<std::string> targets;
  targets.push_back(platform::ResolvePathNoCase(env_.Folders.AppDataPath + "Protocol/Downloader.log"));
  if (!mainUpdateDir_.empty()) targets.push_back(mainUpdateDir_ + "Downloader.log");
  for (const std::string& path : targets) {
    // The preset text serves the case where the folder fails, since the write that would fill in
    // error is then not reached.
    std::string error = "the folder cannot be created";
    if (!ForceFolder(FolderOf(path)) || !platform::WriteFileAtomic(path, text, &error))
      Error("Error saving downloader.log: " + error);
  }
}

// Appends this run's protocol to a trace file that grows over the runs. The protocol goes into an
// intermediate file first, is closed, and is then copied over. appDataPath must end in "/", as the
// folder name is appended directly.
void TDownloader::EndOfProgram(const std::string& appDataPath) {
  ProtWrite("");
  ProtWrite("");
  const std::string folder = platform::ResolvePathNoCase(appDataPath + "Protocol") + "/";
  ForceFolder(folder);
  const std::string dollar = folder + "Downloader$$$.txt";
  ProtSave(dollar);
  ProtClose();
  std::string bytes;
  if (platform::ReadWholeFile(dollar, bytes)) {
    const std::string trace = platform::ResolvePathNoCase(folder + "trc_DownloaderLog.txt");
    // Opened for appending, so earlier content stays; a new file gets access for its owner only.
    const int fd = ::open(trace.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
      const char* p = bytes.data();
      std::size_t left = bytes.size();
      while (left > 0) {
        // Continues after a partial write and gives up at the first error; the trace then lacks
        // the rest.
        const ssize_t w = ::write(fd, p, left);
        if (w <= 0) break;
        p += w;
        left -= static_cast<std::size_t>(w);
      }
      ::close(fd);
    }
    // Reached only when the intermediate file could be read; otherwise it stays where it is.
    std::remove(dollar.c_str());
  }
}

// Unpacks the archive into a dated folder named after it and reads the description found there.
// From then on mainUpdateDir_ is the source of the files as well as the place for backups.
void TDownloader::LoadUpdateArchive() {
  const std::string name = FileNameOf(cl_.ArchivePath);
  const std::size_t dot = name.find_last_of('.');
  // Only the last extension is dropped: "V1.2.zip" gives "V1.2".
  mainUpdateDir_ = DatedFolder(dot == std::string::npos ? name : name.substr(0, dot));
  ForceFolder(mainUpdateDir_);
  if (OnArchiveProgress) OnArchiveProgress(true, 0, 0);
  std::string detail;
  const TUpdateArchive::TResult result = TUpdateArchive::Extract(
      cl_.ArchivePath, mainUpdateDir_, env_.ArchivePassword(),
      [this]() -> std::optional<std::string> {
        // The first query asks the user, and a cancelled box counts as an empty password. A
        // further query means that this one did not fit either: the run is ended and no password
        // is returned.
        if (firstPasswordQuery_) {
          firstPasswordQuery_ = false;
          std::string typed;
          if (!env_.AskPassword || !env_.AskPassword("Spcecial password needed!", "Please enter the password!", typed))
            typed.clear();
          LogLine("Spcecial password needed!");
          return typed;
        }
        // The message and Terminate come once, however often the password is asked for again.
        if (!terminating_) {
          Message("Wrong password. Update not possible!");
          LogLine("Wrong password. Update not possible!");
          terminating_ = true;
          Terminate();
        }
        return std::nullopt;
      },
      [this](int done, int count) {
        if (OnArchiveProgress) OnArchiveProgress(true, done, count);
      },
      detail);
  if (OnArchiveProgress) OnArchiveProgress(false, 0, 0);
  // Until its description is read the archive gave nothing to install.
  failed_ = true;
  switch (result) {
    case TUpdateArchive::TResult::Extracted:
      break;
    case TUpdateArchive::TResult::Stopped:
      return;
    case TUpdateArchive::TResult::Refused: {
      const std::string text = "Invalid update archive! " + detail + " lies outside the update folder.";
      Error(text);
      logFile_.push_back(text);
      Message(text);
      return;
    }
    default: {
      const std::string text = "Invalid update archive! " + detail;
      Error(text);
      logFile_.push_back(text);
      Message(text);
      return;
    }
  }
  // The name is looked up without regard to letter case, as archives may spell it differently.
  auto description = platform::FindPathNoCase(FolderForm(mainUpdateDir_) + "Software-Updates.txt");
  std::string text;
  if (!description || !platform::ReadWholeFile(*description, text)) {
    Message("Invalid update archive! Missing description file!");
    return;
  }
  try {
    // Throws on a refused description; failed_ then stays set, and the reason is shown to the
    // user.
    TakeDescription(text);
    failed_ = false;
  } catch (const std::exception& e) {
    Error("Invalid update description: " + std::string(e.what()));
    Message("Invalid update archive! " + std::string(e.what()));
  }
}
