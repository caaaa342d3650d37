// The program itself, run as a process the way Telvano starts its check:
// it posts 1080 with the number of files it would install to a window of
// this test and ends; a failed retrieval ends it without a reply. Its logs
// end up where they belong.
#include <gtest/gtest.h>

#include <QProcess>

#include <filesystem>
#include <optional>

#include "../support/TestSupport.h"
#include "TestServer.h"
#include "platform/WindowMessages.h"

namespace ProcessTestFile {


struct CheckRow {
  const char* name;
  int status;
  const char* description;
  bool sendHandle;
  std::optional<std::int64_t> reply;
  bool plainHttp = false;
  int exitCode = 0;
};

class FetchoraProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    app = home.Path("app/");
    std::filesystem::create_directories(app + "LANDIR");
    const std::string bin = TELVANO_BIN_DIR;
    std::filesystem::copy_file(bin + "/Fetchora", app + "Fetchora");
    std::filesystem::permissions(app + "Fetchora", std::filesystem::perms(0755));
    std::filesystem::copy_file(bin + "/LANDIR/DownloaderENG.LAN", app + "LANDIR/DownloaderENG.LAN");
    std::filesystem::copy_file(bin + "/Prot_Zorq.so", app + "Prot_Zorq.so");
    std::filesystem::create_directories(home.Path("certs"));
    ASSERT_TRUE(certificate.Make(home.Path("certs")));
    server = std::make_unique<TestHttpsServer>(certificate);
    testsupport::WriteFile(app + "Version.Ini", "[Update]\r\nInternetPath=" + server->Base() +
                                                    "Downloads/\r\nCAFile=" + certificate.CertFile + "\r\n");
  }

  // Runs the program to its end; false when it did not end in time.
  bool Run(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", QString::fromStdString(home.Root()));
    p.setProcessEnvironment(env);
    p.start(QString::fromStdString(app + "Fetchora"), args);
    const bool ended = testsupport::ProcessEventsUntil(
        [&] { return p.state() == QProcess::NotRunning || p.waitForFinished(1); }, 60000);
    // A reply posted just before the end is handled by now, or a moment later.
    testsupport::ProcessEventsUntil([] { return false; }, 200);
    if (!ended) p.kill();
    p.waitForFinished();
    exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return ended;
  }

  int exitCode = -1;

  testsupport::TempHome home;
  std::string app;
  TestCertificate certificate;
  std::unique_ptr<TestHttpsServer> server;
};

TEST_F(FetchoraProcess, CheckRunRepliesWithTheCountOrNothing) {
  const std::vector<CheckRow> rows = {
      {"newer and missing", 200, "[old.txt]\r\nVersion=2.0\r\n[new.txt]\r\n[only.txt]\r\nExistingOnly=1\r\n", true, 2},
      {"empty description", 200, "", true, 0},
      {"nothing selected", 200, "[only.txt]\r\nExistingOnly=1\r\n", true, 0},
      {"no handle", 200, "[new.txt]\r\n", false, std::nullopt},
      // A failed retrieval asks for a proxy first (in-process tests answer
      // that); an address that is not https ends the check before any try.
      {"not an https address", 200, "[new.txt]\r\n", true, std::nullopt, true, 1},
  };
  testsupport::WriteFile(app + "old.txt", "; Version=1.0\r\n");
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    server->Set("/Downloads/LatestTelvano/Software-Updates.txt", TestAnswer(r.status, r.description));
    std::string base = server->Base();
    if (r.plainHttp) base.replace(0, 5, "http");
    testsupport::WriteFile(app + "Version.Ini",
                           "[Update]\r\nInternetPath=" + base + "Downloads/\r\nCAFile=" + certificate.CertFile + "\r\n");
    std::vector<platform::WindowMessage> got;
    platform::MessageWindow telvano("TfFetchoraTestCaller", [&](const platform::WindowMessage& m) -> std::int64_t {
      got.push_back(m);
      return 0;
    });
    ASSERT_TRUE(telvano.ListenForOtherPrograms());
    const QString handle = QString::number(r.sendHandle ? telvano.Handle() : 0);
    ASSERT_TRUE(Run({"/Telvano", "/Check", "/H=" + handle, "/M=1080"}));
    // 0 when it did what it was asked, "nothing to update" included.
    EXPECT_EQ(exitCode, r.exitCode);
    if (r.reply) {
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].Msg, 1080u);
      EXPECT_EQ(got[0].WParam, 0);
      EXPECT_EQ(got[0].LParam, *r.reply);
      EXPECT_TRUE(got[0].FromOtherProgram);
    } else {
      EXPECT_TRUE(got.empty());
    }
  }
  EXPECT_EQ(server->Count("/Downloads/LatestTelvano/Software-Updates.txt"), 4);
}

// A silent installation run ends with 0 when every selected file was
// installed and with 1 when one could not be fetched.
TEST_F(FetchoraProcess, ExitCodeTellsWhetherTheInstallationWorked) {
  struct Row {
    const char* name;
    int fileStatus;
    int exitCode;
  } rows[] = {{"installed", 200, 0}, {"file not found", 404, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::filesystem::remove(app + "new.txt");
    server->Set("/Downloads/LatestTelvano/Software-Updates.txt", TestAnswer(200, "[new.txt]\r\n"));
    server->Set("/Downloads/LatestTelvano/new.txt", TestAnswer(r.fileStatus, "new file"));
    ASSERT_TRUE(Run({"/Telvano", "/Silent"}));
    EXPECT_EQ(exitCode, r.exitCode);
    EXPECT_EQ(std::filesystem::exists(app + "new.txt"), r.fileStatus == 200);
  }
}

TEST_F(FetchoraProcess, LogsOfARun) {
  server->Set("/Downloads/LatestTelvano/Software-Updates.txt", TestAnswer(200, "[a.txt]\r\n"));
  ASSERT_TRUE(Run({"/telvano", "/check"}));
  const std::string protocol = home.Path("data/Telvano/Protocol/");
  EXPECT_FALSE(std::filesystem::exists(protocol + "Downloader$$$.txt"));
  const std::string trace = testsupport::ReadFile(protocol + "trc_DownloaderLog.txt");
  EXPECT_NE(trace.find("Started in check mode."), std::string::npos);
  const std::string log = testsupport::ReadFile(protocol + "Downloader.log");
  EXPECT_NE(log.find("Started in Telvano mode.\r\nStarted in Telvano mode.\r\n"), std::string::npos);
  EXPECT_NE(log.find("Version to update: 2017"), std::string::npos);
  ASSERT_TRUE(Run({"/telvano", "/check"}));
  const std::string again = testsupport::ReadFile(protocol + "trc_DownloaderLog.txt");
  EXPECT_GT(again.size(), trace.size());
  EXPECT_EQ(again.substr(0, trace.size()), trace);
  EXPECT_NE(testsupport::ReadFile(protocol + "Downloader.log").find(std::string(79, '=') + "\r\n\r\n\r\nUpdate run on "),
            std::string::npos);
}


}  // namespace ProcessTestFile
