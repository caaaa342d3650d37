// Retrieval and installation against the local HTTPS server: the whole
// installation with backups, parked programs and the replacer list; faults
// the server injects; the proxy fallback; the run log.
#include "DownloaderFixture.h"

#include <QCryptographicHash>

#include <algorithm>
#include <ctime>

#include <fcntl.h>

#include "fetchora/UpdateDescription.h"
#include "settings/MyMemIniFile.h"

namespace DownloaderTestFile {


// A path that cannot be read gives 0, because the structure starts zeroed.
std::time_t MTime(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mtime;
}

// The digest as 64 lower-case hex digits, the form the tests write into SHA256 keys.
std::string Sha256(const std::string& bytes) {
  return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256).toHex().toStdString();
}

using Fetchora = DownloaderFixture;

// Follows five files through one interactive run: a program parked for later, the replacer swapped
// at once, a text file replaced in place, and a new program and a new text file. The server's last
// answer and the Tolvek call serve as points in time at which the tree is inspected.
TEST_F(Fetchora, InstallationWithBackupsParkedProgramsAndTheReplacer) {
  // The literal is split after \x7f because a hex escape takes all hex digits that follow, and the
  // E of ELF is one.
  const std::string elf = std::string("\x7f" "ELF", 4) + "new program";
  WriteBytes(app + "Telvano.exe", "old telvano");
  ::chmod((app + "Telvano.exe").c_str(), 0755);
  // A mode other than the usual 0755, so the check below can tell a kept mode from a default one.
  WriteBytes(app + "Wendrop.exe", "old replacer");
  ::chmod((app + "Wendrop.exe").c_str(), 0751);
  // Files without a version are judged by their dates.
  for (const char* f : {"Telvano.exe", "Wendrop.exe"}) {
    // Both dates lie before those in the description, which makes the two programs due for an
    // update.
    struct timespec old[2] = {{LocalMidnight(2016, 1, 1), 0}, {LocalMidnight(2016, 1, 1), 0}};
    ::utimensat(AT_FDCWD, (app + f).c_str(), old, 0);
  }
  std::filesystem::create_directories(app + "Lan");
  WriteBytes(app + "Lan/Telvano.lan", "; Version=1.2\r\nold texts\r\n");
  ::chmod((app + "Lan/Telvano.lan").c_str(), 0644);
  // Location is the folder on the server and Folder the one in the installation: New Tool.exe
  // comes from Bin and goes to Tools. <MivoDir> stands for the installation folder here, as the
  // file ends up in its Lan folder. FileSize=11 is the length of "new telvano".
  ServeDescription(
      "[Telvano.exe]\r\nDate=15.03.2017\r\nLocation=Bin\r\nFileSize=11\r\n"
      "[Wendrop.exe]\r\nDate=16.03.2017\r\nLocation=Bin\r\n"
      "[Telvano.lan]\r\nFolder=<MivoDir>\\Lan\\\r\nVersion=1.3\r\nDate=17.03.2017\r\n"
      "[New Tool.exe]\r\nFolder=Tools\r\nLocation=Bin\r\n"
      "[New.txt]\r\n");
  Serve("Bin/Telvano.ex_", {200, "new telvano"});
  Serve("Bin/Wendrop.ex_", {200, "new replacer"});
  Serve("Telvano.lan", {200, "; Version=1.3\r\nnew texts\r\n"});
  // The space must be escaped in the address; the same name on disk keeps it.
  Serve("Bin/New%20Tool.ex_", {200, elf});
  // The last answer is held until the installed tree was compared: nothing
  // is replaced while files are still being fetched.
  bool comparedDuringDownload = false;
  TestAnswer last{200, "brand new"};
  last.BeforeAnswer = [&] {
    comparedDuringDownload = true;
    EXPECT_EQ(ReadBytes(app + "Telvano.exe"), "old telvano");
    EXPECT_EQ(ReadBytes(app + "Wendrop.exe"), "old replacer");
    EXPECT_EQ(ReadBytes(app + "Lan/Telvano.lan"), "; Version=1.2\r\nold texts\r\n");
    EXPECT_FALSE(std::filesystem::exists(app + "New.txt"));
    // Even the parked copy is absent, so fetched files wait elsewhere until the last one has
    // arrived.
    EXPECT_FALSE(std::filesystem::exists(app + "Telvano.ex_"));
  };
  Serve("New.txt", last);
  // Looks at the tree at the moment Tolvek is called: the new replacer already lies beside the old
  // one, which is still in place.
  onRun = [&](const RunRecord& r) {
    if (r.program.find("Tolvek") != std::string::npos) {
      // Tolvek runs before the replacer is swapped.
      EXPECT_EQ(ReadBytes(app + "Wendrop.exe"), "old replacer");
      EXPECT_EQ(ReadBytes(app + "Wendrop.ex_"), "new replacer");
    }
  };

  auto d = Make({});
  ASSERT_TRUE(d->Start());
  d->Connect();
  ASSERT_FALSE(d->Terminated());
  ASSERT_EQ(d->UpdateList().size(), 5u);
  // All five files are selected without a click: three are newer than the installed ones and two
  // are not installed.
  EXPECT_EQ(d->DownloadCount(), 5);
  // The two messages UpdateClicked is to show; the second names the backup folder.
  ui->ExpectMessage("Files updated: 5");
  ui->ExpectMessage("Some files were updated! The original version of these files can be found in " + appData +
                    "System/Updates/2017." + UpdateDayText() + "/Original");
  d->UpdateClicked();
  EXPECT_TRUE(comparedDuringDownload);

  // Programs arrive parked beside the installed one, dated, listed for the replacer.
  EXPECT_EQ(ReadBytes(app + "Telvano.exe"), "old telvano");
  EXPECT_EQ(ReadBytes(app + "Telvano.ex_"), "new telvano");
  // The parked copy takes over the mode of the program it will replace, and its file time is the
  // description's Date.
  EXPECT_EQ(ModeOf(app + "Telvano.ex_"), 0755u);
  EXPECT_EQ(MTime(app + "Telvano.ex_"), LocalMidnight(2017, 3, 15));
  const std::string backup = appData + "System/Updates/2017." + UpdateDayText() + "/Original/";
  EXPECT_EQ(ReadBytes(backup + "Telvano.exe"), "old telvano");
  // The replacer itself went through Tolvek and was swapped directly.
  ASSERT_GE(runs.size(), 2u);
  // Tolvek gets the path of the installed replacer and "c". The downloader waits for it, since the
  // swap comes after it.
  EXPECT_EQ(runs[0].program, app + "Tolvek.exe");
  EXPECT_EQ(runs[0].arguments, (std::vector<std::string>{app + "Wendrop.exe", "c"}));
  EXPECT_EQ(runs[0].folder, app);
  EXPECT_TRUE(runs[0].wait);
  EXPECT_EQ(ReadBytes(app + "Wendrop.exe"), "new replacer");
  EXPECT_EQ(ModeOf(app + "Wendrop.exe"), 0751u);
  EXPECT_FALSE(std::filesystem::exists(app + "Wendrop.ex_"));
  EXPECT_EQ(ReadBytes(backup + "Wendrop.exe"), "old replacer");
  // A text file is replaced in place after its backup and keeps its mode.
  EXPECT_EQ(ReadBytes(app + "Lan/Telvano.lan"), "; Version=1.3\r\nnew texts\r\n");
  EXPECT_EQ(ModeOf(app + "Lan/Telvano.lan"), 0644u);
  EXPECT_EQ(ReadBytes(backup + "Lan/Telvano.lan"), "; Version=1.2\r\nold texts\r\n");
  EXPECT_EQ(MTime(app + "Lan/Telvano.lan"), LocalMidnight(2017, 3, 17));
  // New files: a program of the suite may run, a text file may not.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(ReadBytes(app + "Tools/New Tool.ex_"), elf);
  EXPECT_EQ(ModeOf(app + "Tools/New Tool.ex_"), 0755u & ~mask);
  EXPECT_EQ(ReadBytes(app + "New.txt"), "brand new");
  EXPECT_EQ(ModeOf(app + "New.txt"), 0644u & ~mask);
  // The replacer list holds the parked programs of this run only.
  TMyMemIniFile list(appData + "Wendrop.ini", false);
  // The keys count from 1 in the order of the description. The replacer is not listed, as it was
  // swapped directly.
  std::vector<std::string> keys;
  list.ReadSection("Replace", keys);
  EXPECT_EQ(keys, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(list.ReadString("Replace", "1", ""), app + "Telvano.ex_");
  EXPECT_EQ(list.ReadString("Replace", "2", ""), app + "Tools/New Tool.ex_");
  EXPECT_EQ(ModeOf(appData + "Wendrop.ini"), 0600u);
  // After the window closed the replacer is started, without waiting.
  EXPECT_EQ(runs.back().program, app + "Wendrop.exe");
  EXPECT_TRUE(runs.back().arguments.empty());
  EXPECT_FALSE(runs.back().wait);
  // Parked programs are what set this flag; in the next test, where only the replacer is updated,
  // it stays false.
  EXPECT_TRUE(d->ExeFilesUpdate());
  EXPECT_TRUE(Logged("W Downloaded 5 files."));
  EXPECT_TRUE(Logged("W Updated executable file replacer."));
  EXPECT_TRUE(Logged("W Added " + app + "Telvano.ex_ to replacer list!"));
  EXPECT_TRUE(Logged("W Filedate of " + app + "Telvano.ex_ set to 15.03.2017"));
  EXPECT_EQ(Count("Bin/New%20Tool.ex_"), 1);
}

// Runs a real shell script as Tolvek. The description says Wendrop.exe, while the installed files
// are "Wendrop" and "tolvek", without extension and the latter in lower case, and both are found.
TEST_F(Fetchora, ReplacerUpdateRunsTheRealTolvekFoundWithoutExtension) {
  // The script writes its arguments to a file beside itself, which lets the test see a call that
  // the recorder does not.
  WriteBytes(app + "tolvek", "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/tolvek.args\"\n");
  ::chmod((app + "tolvek").c_str(), 0755);
  WriteBytes(app + "Wendrop", "old replacer");
  ::chmod((app + "Wendrop").c_str(), 0755);
  ServeDescription("[Wendrop.exe]\r\nDate=01.02.2017\r\n");
  Serve("Wendrop.ex_", {200, "new replacer"});
  // Has to come before Make, which otherwise installs the recording callback.
  realPrograms = true;
  auto d = Make({"/SILENT"});
  ASSERT_TRUE(d->Start());
  ASSERT_TRUE(d->RetrieveUpdateList());
  EXPECT_TRUE(d->DownloadSelectedFiles());
  // The file can be read right after the download returns because the downloader waited for the
  // script.
  EXPECT_EQ(ReadBytes(app + "tolvek.args"), app + "Wendrop c\n");
  EXPECT_EQ(ReadBytes(app + "Wendrop"), "new replacer");
  EXPECT_FALSE(std::filesystem::exists(app + "Wendrop.ex_"));
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // Compares the three execute bits only; those the mask clears are not expected.
  EXPECT_EQ(ModeOf(app + "Wendrop") & 0111, 0111u & ~mask);
  EXPECT_FALSE(d->ExeFilesUpdate());  // the replacer itself is not on its own list
}

// One kind of server fault: the answer for a.txt, the keys added to its section, the requests
// expected and a part of a log line that must appear.
struct FaultRow {
  const char* name;
  TestAnswer answer;
  const char* extraKeys;
  int expectedGets;
  std::string logged;
};

// Whatever goes wrong in the transfer, the file is tried four times, the download reports failure
// and the installed file keeps its content.
TEST_F(Fetchora, ServerFaultsLeaveTheInstalledFileAlone) {
  const std::string body = "0123456789";
  // The target of the redirect row. It counts its requests, so the end of the test can show that
  // the redirect to plain http was not followed.
  TestPlainHttpServer plain;
  TestAnswer chunked{200, std::string(100000, 'x')};
  chunked.Chunked = true;
  TestAnswer dropped{200, body};
  dropped.DropAfter = 4;
  // The body has 10 bytes, so FileSize=11 cannot be met. "00" is no full SHA-256 value and cannot
  // match either. The chunked body declares no size, so the log can only say "more than 1000".
  const std::vector<FaultRow> rows = {
      {"size never matches", {200, body}, "FileSize=11\r\n", 4, "A Filesize of "},
      {"not found", {404, "gone"}, "", 4, "The requested URL returned error: 404"},
      {"server error", {500, "oops"}, "", 4, "The requested URL returned error: 500"},
      {"link dropped", dropped, "", 4, "E Error: Couldn't retrieve a.txt from the internet ! Error: "},
      {"chunked body past FileSize", chunked, "FileSize=1000\r\n", 4,
       "A Filesize of " + app + "a.txt does not fit to definition file! Size is: more than 1000 but should be: 1000"},
      {"wrong SHA256", {200, body}, "SHA256=00\r\n", 4, "does not match its SHA256 value"},
      {"redirect to http", TestAnswer::Redirect("http://127.0.0.1:" + std::to_string(plain.Port()) + "/a.txt"), "", 4,
       "E Error: Couldn't retrieve a.txt"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Logged searches all lines, so a message of the previous row would otherwise count for this
    // one.
    protocol.clear();
    // A new server starts its request counts at 0. Version.Ini is written again because it holds
    // the server's address.
    server = std::make_unique<TestHttpsServer>(certificate);
    WriteVersionIni(server->Base() + "Downloads/");
    WriteBytes(app + "a.txt", "; Version=1.0\r\ninstalled");
    // Version 2.0 against the installed 1.0 makes the file due in each row, so the fault is
    // reached.
    ServeDescription(std::string("[a.txt]\r\nVersion=2.0\r\n") + r.extraKeys);
    Serve("a.txt", r.answer);
    auto d = Make({"/SILENT"});
    ASSERT_TRUE(d->Start());
    ASSERT_TRUE(d->RetrieveUpdateList());
    EXPECT_FALSE(d->DownloadSelectedFiles());
    EXPECT_EQ(Count("a.txt"), r.expectedGets);
    EXPECT_EQ(ReadBytes(app + "a.txt"), "; Version=1.0\r\ninstalled");
    EXPECT_TRUE(Logged(r.logged));
    EXPECT_EQ(d->FilesInstalled(), 0);
    // No temporary file is left behind, and no backup was needed.
    for (const auto& e : std::filesystem::directory_iterator(app))
      EXPECT_EQ(e.path().filename().string().find(".~"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(appData + "System/Updates/2017." + UpdateDayText() + "/Original"));
  }
  EXPECT_EQ(plain.Requests(), 0);  // the redirect to http never reached it
}

// A complete transfer with the wrong size still counts as downloaded: "four" has 4 bytes instead
// of 10, and all four tries appear in the closing line.
TEST_F(Fetchora, SizeNeverMatchingCountsFourTransfers) {
  WriteBytes(app + "a.txt", "; Version=1.0\r\n");
  ServeDescription("[a.txt]\r\nVersion=2.0\r\nFileSize=10\r\n");
  Serve("a.txt", {200, "four"});
  auto d = Make({"/SILENT"});
  ASSERT_TRUE(d->Start());
  ASSERT_TRUE(d->RetrieveUpdateList());
  d->DownloadSelectedFiles();
  EXPECT_TRUE(Logged("W Downloaded 4 files."));
  EXPECT_TRUE(Logged("A Filesize of " + app + "a.txt does not fit to definition file! Size is: 4 but should be: 10"));
}

// A body that outgrows FileSize is stopped as it arrives; each stopped body
// is a transfer of the wrong size: the size warning, one of the four tries,
// counted in the closing line, and no box for the user.
TEST_F(Fetchora, OversizeBodiesAreSizeMismatchesNotFailedTransfers) {
  WriteBytes(app + "a.txt", "; Version=1.0\r\n");
  WriteBytes(app + "b.txt", "; Version=1.0\r\n");
  ServeDescription("[a.txt]\r\nVersion=2.0\r\nFileSize=1000\r\n[b.txt]\r\nVersion=2.0\r\nFileSize=1000\r\n");
  Serve("a.txt", {200, std::string(5000, 'x')});  // its size declared: 5000
  TestAnswer chunked{200, std::string(100000, 'y')};
  chunked.Chunked = true;  // no size declared
  Serve("b.txt", chunked);
  auto d = Make({});
  ASSERT_TRUE(d->Start());
  ASSERT_TRUE(d->RetrieveUpdateList());
  // The user learns which files stayed as they were.
  ui->ExpectMessage("These files could not be updated:\r\ra.txt\rb.txt");
  EXPECT_FALSE(d->DownloadSelectedFiles());
  EXPECT_EQ(Count("a.txt"), 4);
  EXPECT_EQ(Count("b.txt"), 4);
  // With a declared size the message can name it, 5000. Without one the transfer stops once it
  // passes 1000, and the real size stays unknown.
  const std::string a = "A Filesize of " + app + "a.txt does not fit to definition file! Size is: 5000 but should be: 1000";
  const std::string b =
      "A Filesize of " + app + "b.txt does not fit to definition file! Size is: more than 1000 but should be: 1000";
  // Counts whole lines including the level, so exactly one warning belongs to each try.
  EXPECT_EQ(std::count(protocol.begin(), protocol.end(), a), 4);
  EXPECT_EQ(std::count(protocol.begin(), protocol.end(), b), 4);
  // Four stopped bodies for each of the two files.
  EXPECT_TRUE(Logged("W Downloaded 8 files."));
  EXPECT_FALSE(Logged("Couldn't retrieve"));
  EXPECT_EQ(ReadBytes(app + "a.txt"), "; Version=1.0\r\n");
  EXPECT_EQ(ReadBytes(app + "b.txt"), "; Version=1.0\r\n");
  EXPECT_TRUE(d->Failed());
}

// The same 12 bytes are served for four files. a.txt has the digest of other bytes and is refused,
// b.txt has the right one, C.EXE has only its matching size, and d.txt has a value of full length
// whose first two characters are not hex digits.
TEST_F(Fetchora, Sha256DecidesWhereGivenAndSizeAloneElsewhere) {
  const std::string good = "good content";
  ServeDescription("[a.txt]\r\nSHA256=" + Sha256("other") + "\r\n[b.txt]\r\nSHA256=" + Sha256(good) +
                   "\r\n[C.EXE]\r\nFileSize=12\r\n[d.txt]\r\nSHA256=zz" + Sha256(good).substr(2) + "\r\n");
  Serve("a.txt", {200, good});
  Serve("b.txt", {200, good});
  // C.EXE is asked for as C.ex_: the ending is replaced whatever its case, and the rest of the
  // name is kept.
  Serve("C.ex_", {200, good});
  Serve("d.txt", {200, good});
  auto d = Make({"/SILENT"});
  ASSERT_TRUE(d->Start());
  ASSERT_TRUE(d->RetrieveUpdateList());
  EXPECT_FALSE(d->DownloadSelectedFiles());
  EXPECT_FALSE(std::filesystem::exists(app + "a.txt"));
  EXPECT_EQ(ReadBytes(app + "b.txt"), good);
  EXPECT_EQ(ReadBytes(app + "C.ex_"), good);
  EXPECT_FALSE(std::filesystem::exists(app + "d.txt"));  // a malformed value never matches
  EXPECT_EQ(d->FilesInstalled(), 2);
}

// The target lies outside the version's folder but is again https, so it is followed and the file
// is installed under its own name.
TEST_F(Fetchora, RedirectToHttpsIsFollowed) {
  ServeDescription("[a.txt]\r\n");
  Serve("a.txt", TestAnswer::Redirect(server->Base() + "elsewhere/a.txt"));
  server->Set("/elsewhere/a.txt", {200, "moved"});
  auto d = Make({"/SILENT"});
  ASSERT_TRUE(d->Start());
  ASSERT_TRUE(d->RetrieveUpdateList());
  EXPECT_TRUE(d->DownloadSelectedFiles());
  EXPECT_EQ(ReadBytes(app + "a.txt"), "moved");
}

// The headers of the first request, the one for the description, are compared. No file needs to be
// offered for that.
TEST_F(Fetchora, RequestsCarryTheUserAgentAndAccept) {
  ServeDescription("");
  auto d = Make({"/CHECK"});
  ASSERT_TRUE(d->Start());
  d->Connect();
  ASSERT_FALSE(server->Headers().empty());
  const std::string head = server->Headers().front();
  EXPECT_NE(head.find("GET /Downloads/2017/Software-Updates.txt HTTP/1.1\r\n"), std::string::npos);
  EXPECT_NE(head.find("User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"), std::string::npos);
  EXPECT_NE(head.find("Accept: text/html, */*\r\n"), std::string::npos);
}

// The server is replaced by one with the second certificate, while Version.Ini still names the
// first, so the connection fails.
TEST_F(Fetchora, AnotherSelfSignedCertificateIsRefused) {
  server = std::make_unique<TestHttpsServer>(otherCertificate);
  WriteVersionIni(server->Base() + "Downloads/");
  ServeDescription("[a.txt]\r\n");
  // Cancels the proxy dialog, which comes up after the failed retrieval.
  proxy.Ok = false;
  auto d = Make({"/CHECK"});
  ASSERT_TRUE(d->Start());
  d->Connect();
  EXPECT_TRUE(d->Terminated());  // a check run ends without a reply
  EXPECT_TRUE(d->UpdateList().empty());
  EXPECT_TRUE(Logged("E Unable to retrieve update list."));
  EXPECT_TRUE(Logged("E Unable to connect to Zorq-Brevik homepage"));
  EXPECT_EQ(proxy.asked, 1);
}

// The address is judged by its scheme before anything is sent, so neither the server nor the proxy
// dialog is reached. The interactive run shows the reason and stays open; the check run shows no
// box and ends.
TEST_F(Fetchora, HttpAddressIsRefusedBeforeAnyConnection) {
  WriteVersionIni("http://127.0.0.1:" + std::to_string(server->Port()) + "/Downloads/");
  ui->ExpectMessage("The update address is not an https address: http://127.0.0.1:");
  auto d = Make({});
  ASSERT_TRUE(d->Start());
  d->Connect();
  EXPECT_EQ(server->TotalCount(), 0);
  EXPECT_EQ(proxy.asked, 0);
  EXPECT_FALSE(d->Terminated());
  auto check = Make({"/CHECK"});
  ASSERT_TRUE(check->Start());
  check->Connect();
  EXPECT_TRUE(check->Terminated());
  EXPECT_EQ(server->TotalCount(), 0);
}

// 30 February does not exist, so the description is fetched but cannot be used. That counts like a
// lost connection: the proxy dialog comes up, is cancelled, and a second direct try makes it two
// requests.
TEST_F(Fetchora, InvalidDateCountsAsFailedRetrieval) {
  ServeDescription("[a.txt]\r\nDate=30.02.2017\r\n");
  proxy.Ok = false;
  auto d = Make({"/CHECK"});
  ASSERT_TRUE(d->Start());
  d->Connect();
  EXPECT_TRUE(d->Terminated());
  EXPECT_EQ(Count("Software-Updates.txt"), 2);
}

// The direct try has to fail for the dialog to appear. The dialog offers the stored values, its
// answers lead through the tunnel, and they are stored again without the password.
TEST_F(Fetchora, ProxyFallbackTunnelsAndKeepsNoPassword) {
  TestTunnelProxy tunnel("alice", "s3cr3t-proxy");
  // Names under .invalid are reserved and do not resolve, so the server can be reached through the
  // tunnel only.
  WriteVersionIni("https://updates.invalid:" + std::to_string(server->Port()) + "/Downloads/");
  WriteBytes(app + "Fetchora.INI", "[Proxy]\r\nServer=old.proxy\r\nPort=8080\r\nUser=bob\r\n");
  ServeDescription("[a.txt]\r\n");
  proxy.Server = "127.0.0.1";
  proxy.Port = tunnel.Port();
  proxy.User = "alice";
  proxy.Password = "s3cr3t-proxy";
  auto d = Make({"/CHECK"});
  ASSERT_TRUE(d->Start());
  d->Connect();
  EXPECT_EQ(proxy.asked, 1);
  EXPECT_EQ(proxy.shownServer, "old.proxy");
  EXPECT_EQ(proxy.shownPort, 8080);
  EXPECT_EQ(proxy.shownUser, "bob");
  // The password field is empty because the ini file never holds one.
  EXPECT_EQ(proxy.shownPassword, "");
  EXPECT_EQ(tunnel.Tunnels(), 1);
  EXPECT_EQ(d->UpdateList().size(), 1u);
  EXPECT_TRUE(Logged("W Update list successfully retrieved."));
  TMyMemIniFile ini(app + "Fetchora.INI", false);
  EXPECT_EQ(ini.ReadString("Proxy", "Server", ""), "127.0.0.1");
  EXPECT_EQ(ini.ReadInteger("Proxy", "Port", 0), tunnel.Port());
  EXPECT_EQ(ini.ReadString("Proxy", "User", ""), "alice");
  // The file just written, the log lines and the saved log are searched for the password.
  EXPECT_EQ(ReadBytes(app + "Fetchora.INI").find("s3cr3t"), std::string::npos);
  d->SaveRunLog();
  for (const std::string& line : protocol) EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;
  EXPECT_EQ(ReadBytes(appData + "Protocol/Downloader.log").find("s3cr3t"), std::string::npos);

  // Started as "Downloader" the run keeps its own file.
  proxy.asked = 0;
  // Under the program name Downloader the settings come from Downloader.INI. What the first run
  // stored in Fetchora.INI is not seen, so the dialog starts with an empty server.
  auto second = Make({"/CHECK"}, "Downloader");
  ASSERT_TRUE(second->Start());
  second->Connect();
  EXPECT_EQ(proxy.asked, 1);
  EXPECT_EQ(proxy.shownServer, "");
  EXPECT_TRUE(std::filesystem::exists(app + "Downloader.INI"));
}

// Two ways to fail: a proxy that refuses the login, and a cancelled dialog. Neither gives a list.
// The interactive run stays open, and the cancelled check run has tried the direct way twice.
TEST_F(Fetchora, ProxyWithWrongPasswordAndCancelLeadToASecondDirectTry) {
  TestTunnelProxy tunnel("alice", "right");
  WriteVersionIni("https://updates.invalid:" + std::to_string(server->Port()) + "/Downloads/");
  ServeDescription("[a.txt]\r\n");
  proxy.Server = "127.0.0.1";
  proxy.Port = tunnel.Port();
  proxy.User = "alice";
  proxy.Password = "wrong";
  ui->ExpectMessage("Unable to connect to Zorq-Brevik homepage");
  auto d = Make({});
  ASSERT_TRUE(d->Start());
  d->Connect();
  EXPECT_EQ(tunnel.Refused(), 1);
  EXPECT_TRUE(d->UpdateList().empty());
  EXPECT_FALSE(d->Terminated());  // the interactive window stays open

  // Later questions are answered with a cancel. The flag is read when the dialog is asked, so it
  // also holds for downloaders made afterwards.
  proxy.Ok = false;
  protocol.clear();
  auto cancelled = Make({"/CHECK"});
  ASSERT_TRUE(cancelled->Start());
  cancelled->Connect();
  int failures = 0;
  // A comparison adds 1 when true, so this counts the lines that match in full.
  for (const std::string& line : protocol) failures += line == "E Unable to retrieve update list.";
  EXPECT_EQ(failures, 2);
  // Still the one refusal from the first run: after a cancel the proxy is not contacted.
  EXPECT_EQ(tunnel.Refused(), 1);
  // Holds when the file is absent, or when it exists with the server given in the first run; a
  // cancel must not store anything else.
  EXPECT_FALSE(std::filesystem::exists(app + "Fetchora.INI") &&
               TMyMemIniFile(app + "Fetchora.INI", false).ReadString("Proxy", "Server", "") != "127.0.0.1");
}

TEST_F(Fetchora, CheckRunRepliesWithNewerAndAllowedMissingFiles) {
  WriteBytes(app + "old.txt", "; Version=1.0\r\n");
  WriteBytes(app + "same.txt", "; Version=1.0\r\n");
  ServeDescription(
      "[old.txt]\r\nVersion=1.1\r\n[same.txt]\r\nVersion=1.0\r\n[missing.txt]\r\n"
      "[onlythere.txt]\r\nExistingOnly=1\r\n");
  auto d = Make({"/CHECK"});
  ASSERT_TRUE(d->Start());
  d->Connect();
  EXPECT_TRUE(d->Terminated());
  EXPECT_EQ(d->DownloadCount(), 2);
  EXPECT_TRUE(Logged("W 2 files to update"));
  // Nothing runs at the end of a terminated run.
  d->CloseQuery();
  EXPECT_TRUE(runs.empty());
}

// Two runs write to one log. The first downloader is gone before the second starts, so the second
// must take the earlier lines from the file. The lower-case /check shows that switches ignore
// case.
TEST_F(Fetchora, RunLogContinuesAcrossRuns) {
  ServeDescription("[a.txt]\r\nComment=first\r\n");
  {
    auto d = Make({"/check", "/H=0"});
    ASSERT_TRUE(d->Start());
    d->Connect();
    d->SaveRunLog();
  }
  {
    auto d = Make({"/CHECK"});
    ASSERT_TRUE(d->Start());
    d->Connect();
    d->SaveRunLog();
    // The log is saved in two places, the dated update folder and Protocol, with the same content.
    EXPECT_EQ(ReadBytes(d->MainUpdateDir() + "Downloader.log"), ReadBytes(appData + "Protocol/Downloader.log"));
  }
  const std::vector<std::string> lines = SplitLines(ReadBytes(appData + "Protocol/Downloader.log"));
  int runs = 0, separators = 0, checkLines = 0, starts = 0, ends = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("Update run on ", 0) == 0) ++runs;
    if (lines[i] == std::string(79, '=')) {
      ++separators;
      // Keeps the next three indexes inside the list; a separator must be followed by two empty
      // lines and the head of the next run.
      ASSERT_LT(i + 3, lines.size());
      EXPECT_EQ(lines[i + 1], "");
      EXPECT_EQ(lines[i + 2], "");
      EXPECT_EQ(lines[i + 3].rfind("Update run on ", 0), 0u);
    }
    if (lines[i] == "Started in check mode.") ++checkLines;
    if (lines[i] == kDescriptionStartLine) {
      ++starts;
      // The description is copied into the log between its start and end lines, so its first
      // section follows at once.
      EXPECT_EQ(lines[i + 1], "[a.txt]");
    }
    if (lines[i] == kDescriptionEndLine) ++ends;
  }
  EXPECT_EQ(runs, 2);
  // The separator stands between runs and not after each, so two runs have one.
  EXPECT_EQ(separators, 1);
  EXPECT_EQ(checkLines, 4);  // each switch twice
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(ends, 2);
}

// Clicks each kind of entry twice and compares the selection before, after the first and after the
// second click. A file that is needed or not installed keeps its state; only the installed,
// current one toggles.
TEST_F(Fetchora, WindowRulesOfTheSelection) {
  WriteBytes(app + "installed.txt", "; Version=1.0\r\n");
  ServeDescription(
      "[absent_existing.txt]\r\nExistingOnly=1\r\nOptional=1\r\n"
      "[absent_optional.txt]\r\nOptional=1\r\n"
      "[absent_needed.txt]\r\n"
      "[installed.txt]\r\nVersion=1.0\r\n");
  auto d = Make({});
  ASSERT_TRUE(d->Start());
  d->Connect();
  struct Row {
    int row;
    bool before, afterOne, afterTwo;
  };
  const Row rows[] = {
      {1, false, false, false},  // not installed, ExistingOnly: never selected
      {2, true, true, true},     // not installed, optional: stays selected
      {3, true, true, true},     // needed: the click changes nothing
      {4, false, true, false},   // current, not needed: toggles
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.row);
    // Rows count from 1 as in the window, the list from 0. The reference lets the later checks see
    // the change ToggleEntry makes to the same entry.
    const auto& e = d->UpdateList()[static_cast<std::size_t>(r.row - 1)];
    EXPECT_EQ(e.uiDownload, r.before);
    d->ToggleEntry(r.row);
    EXPECT_EQ(e.uiDownload, r.afterOne);
    d->ToggleEntry(r.row);
    EXPECT_EQ(e.uiDownload, r.afterTwo);
  }
  // Rows 0 and 5 lie outside the four entries and change nothing, so rows 2 and 3 remain selected.
  d->ToggleEntry(0);
  d->ToggleEntry(5);
  EXPECT_EQ(d->DownloadCount(), 2);
}

// The ending decides whether a preview has text, regardless of case: b.LAN counts as text. A
// preview already fetched is kept and not requested again.
TEST_F(Fetchora, PreviewOnlyForTextFilesEachAddressFetchedOnce) {
  WriteBytes(app + "a.txt", "installed a");
  ServeDescription("[a.txt]\r\n[b.LAN]\r\n[c.exe]\r\n[d.ini]\r\n[e.cal]\r\n[f.dat]\r\n");
  for (const char* f : {"a.txt", "b.LAN", "c.ex_", "d.ini", "e.cal", "f.dat"}) Serve(f, {200, std::string("offered ") + f});
  auto d = Make({});
  ASSERT_TRUE(d->Start());
  d->Connect();
  TPreview p = d->ShowPreview(1);
  EXPECT_TRUE(p.Valid && p.Text);
  EXPECT_EQ(p.Current, "installed a");
  EXPECT_EQ(p.Internet, "offered a.txt");
  d->ShowPreview(1);
  EXPECT_EQ(Count("a.txt"), 1);
  struct Row {
    int row;
    bool text;
    const char* path;
  };
  // Programs and .dat files still give a valid preview, but an empty one, and the server is not
  // asked for them. These five files are not installed, so Current is empty in each row.
  const Row rows[] = {{2, true, "b.LAN"}, {3, false, "c.ex_"}, {4, true, "d.ini"}, {5, true, "e.cal"}, {6, false, "f.dat"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.path);
    p = d->ShowPreview(r.row);
    EXPECT_TRUE(p.Valid);
    EXPECT_EQ(p.Text, r.text);
    EXPECT_EQ(p.Current, "");
    EXPECT_EQ(p.Internet, r.text ? std::string("offered ") + r.path : "");
    EXPECT_EQ(Count(r.path), r.text ? 1 : 0);
  }
  // There are six entries, so 7 and 0 lie just outside and give an invalid preview.
  EXPECT_FALSE(d->ShowPreview(7).Valid);
  EXPECT_FALSE(d->ShowPreview(0).Valid);
}

// The development file has the same content as Version.Ini, so the run reaches the same server,
// and the message is the difference under test. Start already sets the flag; Show brings the
// message.
TEST_F(Fetchora, DevelopVersionIniIsAnnounced) {
  WriteBytes(app + "Version_Develop.Ini", ReadBytes(app + "Version.Ini"));
  ServeDescription("[a.txt]\r\n");
  ui->ExpectMessage("This update is based on a development file Version_Develop.ini!");
  auto d = Make({});
  ASSERT_TRUE(d->Start());
  EXPECT_TRUE(d->IsDevelopVersionIni());
  d->Show();
}

// Blank text counts as an empty description. The interactive run ends by itself after the message,
// and closing it afterwards starts no program.
TEST_F(Fetchora, EmptyDescriptionEndsTheRun) {
  ServeDescription(" \r\n");
  ui->ExpectMessage("No updates available!");
  auto d = Make({});
  ASSERT_TRUE(d->Start());
  d->Connect();
  EXPECT_TRUE(d->Terminated());
  EXPECT_TRUE(d->UpdateList().empty());
  EXPECT_TRUE(Logged("W Update list empty."));
  d->CloseQuery();
  EXPECT_TRUE(runs.empty());
}

// The actions depend on how a run ends and not on a download. First x.txt is current, the run
// terminates and gone.txt stays. Then x.txt is set back to 1.0, the window stays open, and closing
// it deletes gone.txt although Update was never clicked.
TEST_F(Fetchora, ActionsRunOnEveryInteractiveCloseEvenWithoutDownload) {
  WriteBytes(app + "x.txt", "; Version=2.0\r\n");
  WriteBytes(app + "gone.txt", "x");
  ServeDescription("[x.txt]\r\nVersion=2.0\r\n[_Delete_]\r\n1=gone.txt\r\n[_ShowText_]\r\n0=Done\r\n");
  ui->ExpectMessage("No updates available!");
  auto d = Make({});
  ASSERT_TRUE(d->Start());
  d->Connect();
  EXPECT_TRUE(d->Terminated());  // nothing newer: the run ends through terminate
  d->CloseQuery();
  EXPECT_TRUE(std::filesystem::exists(app + "gone.txt"));

  WriteBytes(app + "x.txt", "; Version=1.0\r\n");
  auto interactive = Make({});
  ASSERT_TRUE(interactive->Start());
  interactive->Connect();
  ASSERT_FALSE(interactive->Terminated());
  // The closing text is shown while CloseQuery runs the actions, so it is queued just before.
  ui->ExpectMessage("Done\r");
  interactive->CloseQuery();
  interactive->Closed();
  EXPECT_FALSE(std::filesystem::exists(app + "gone.txt"));
  EXPECT_TRUE(Logged("W File " + app + "gone.txt deleted!"));
}


}  // namespace DownloaderTestFile
