#pragma once
// An installation in a temporary tree, a local HTTPS server with its own
// certificate (trusted only through the tree's Version.Ini) and a
// TDownloader wired to both, with its log lines, started programs and
// dialogs recorded.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <memory>

#include "../support/TempFolder.h"
#include "TestServer.h"
#include "fetchora/Downloader.h"
#include "platform/UiService.h"

// Midnight of a day, local time (file dates of the installed tree).
inline std::time_t LocalMidnight(int y, int m, int d) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = m - 1;
  tm.tm_mday = d;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

struct RunRecord {
  std::string program;
  std::vector<std::string> arguments;
  std::string folder;
  bool wait;
};

class ProxyDouble : public TProxyDialog {
 public:
  bool Ask(std::string& server, std::int32_t& port, std::string& user, std::string& password) override {
    ++asked;
    shownServer = server;
    shownPort = port;
    shownUser = user;
    shownPassword = password;
    server = Server;
    port = Port;
    user = User;
    password = Password;
    return Ok;
  }
  std::string Server, User, Password;
  std::int32_t Port = 0;
  bool Ok = true;
  int asked = 0;
  std::string shownServer, shownUser, shownPassword;
  std::int32_t shownPort = -1;
};

class QWidget;

// What a run as the program's main runs it brought.
struct MainRunResult {
  int rc = -1;
  bool timedOut = false;  // the run did not end within a minute: its windows were closed
};

// Runs the program as its main runs it, with the widget side of the UI
// service; every 20 ms `hand` looks at each visible window of the program
// in turn until it answers true (it acted on that one). A run that does
// not end within a minute is a failure, not a hanging test.
MainRunResult RunAsMainRuns(TDownloaderEnvironment env, const std::function<bool(QWidget*)>& hand);

class TfDownloader;

// The button a user's hands click once the list is shown and "Update" can
// be clicked.
enum class FetchoraClick { None, Update, Close };

struct FetchoraHands {
  FetchoraHands(FetchoraClick clickIn = FetchoraClick::None, std::string closeAfterIn = {},
                std::function<void(TfDownloader&)> lookIn = {})
      : click(clickIn), closeAfter(std::move(closeAfterIn)), look(std::move(lookIn)) {}
  FetchoraClick click;
  // "Close" once a box whose text begins with this was answered.
  std::string closeAfter;
  // Looks at the window just before the hands click their button.
  std::function<void(TfDownloader&)> look;
};

// A box the program showed: its title and text.
struct Box {
  std::string title;
  std::string text;
};

// What a run with a user's hands brought.
struct RunResult {
  int rc = -1;
  std::vector<Box> boxes;
  bool updateClicked = false;
  bool closeClicked = false;
  bool timedOut = false;
};

// Runs the program with the widget side of the UI service; a user's hands
// answer each message box by its first button, cancel the proxy dialog and
// click as `hands` says.
RunResult RunWithHands(TDownloaderEnvironment env, const FetchoraHands& hands);

// An update archive built with libzip (traditional PKWARE encryption when a
// password is given).
struct ArchiveEntry {
  std::string name;
  std::string content;
  bool symlink = false;
};
void BuildTestArchive(const std::string& path, const std::vector<ArchiveEntry>& entries, const char* password);

// The run log files ("Downloader.log") below a folder.
std::vector<std::string> RunLogsBelow(const std::string& folder);

// The day of the run as the dated update folders name it (yyyymmdd).
std::string UpdateDayText();

class DownloaderFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // A downloader for the tree, started with the arguments.
  std::unique_ptr<TDownloader> Make(std::vector<std::string> args, const std::string& programName = "Fetchora");
  // What Make gives the downloader (the program's run takes it whole).
  TDownloaderEnvironment Environment(std::vector<std::string> args, const std::string& programName = "Fetchora");
  void WriteVersionIni(const std::string& internetPath, const std::string& extra = {});
  void Serve(const std::string& relative, TestAnswer answer) { server->Set("/Downloads/2017/" + relative, answer); }
  void ServeDescription(const std::string& text) { Serve("Software-Updates.txt", TestAnswer{200, text}); }
  int Count(const std::string& relative) const { return server->Count("/Downloads/2017/" + relative); }
  bool Logged(const std::string& part) const;
  static mode_t ModeOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
  }

  static TempFolder* certFolder;
  static TestCertificate certificate;
  static TestCertificate otherCertificate;

  TempFolder tree;
  std::string app, appData, user, data;
  std::unique_ptr<TestHttpsServer> server;
  std::vector<std::string> protocol;   // every log client line, level first
  std::vector<RunRecord> runs;
  std::function<void(const RunRecord&)> onRun;
  std::vector<std::string> unexpectedDialogs;
  std::unique_ptr<platform::ScriptedUi> ui;
  std::unique_ptr<platform::ScopedUi> scopedUi;
  ProxyDouble proxy;
  std::function<bool(const std::string&, const std::string&, std::string&)> askPassword;
  std::string archivePassword = "TideLumens";
  bool realPrograms = false;  // start programs for real instead of recording them
};
