#include "DownloaderFixture.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "fetchora/forms/FetchoraRun.h"
#include "frame/FrameWidgets.h"
#include "frame/widgets/WidgetServices.h"
#include "platform/AtomicFile.h"

MainRunResult RunAsMainRuns(TDownloaderEnvironment env, const std::function<bool(QWidget*)>& hand) {
  MainRunResult r;
  platform::UiService* scripted = platform::SetUi(nullptr);
  TFrameWidgets* frameBefore = FrameWidgets();
  TQtFrameWidgets& widgets = InstallWidgetServices();
  QTimer hands;
  hands.setInterval(20);
  QObject::connect(&hands, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && hand(w)) return;
  });
  hands.start();
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    r.timedOut = true;
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    QCoreApplication::exit(1);
  });
  watchdog.start(60000);
  r.rc = RunFetchora(std::move(env), widgets);
  watchdog.stop();
  hands.stop();
  platform::SetUi(scripted);
  InstallFrameWidgets(frameBefore);
  return r;
}

TempFolder* DownloaderFixture::certFolder = nullptr;
TestCertificate DownloaderFixture::certificate;
TestCertificate DownloaderFixture::otherCertificate;

void DownloaderFixture::SetUpTestSuite() {
  if (certFolder) return;
  certFolder = new TempFolder;
  std::filesystem::create_directories(certFolder->Path() + "/trusted");
  std::filesystem::create_directories(certFolder->Path() + "/other");
  ASSERT_TRUE(certificate.Make(certFolder->Path() + "/trusted"));
  ASSERT_TRUE(otherCertificate.Make(certFolder->Path() + "/other"));
}

void DownloaderFixture::TearDownTestSuite() {}

void DownloaderFixture::SetUp() {
  app = tree.Path() + "/app/";
  appData = tree.Path() + "/appdata/";
  user = tree.Path() + "/user/";
  data = tree.Path() + "/data/";
  for (const std::string& d : {app, appData, user, data}) std::filesystem::create_directories(d);
  server = std::make_unique<TestHttpsServer>(certificate);
  WriteVersionIni(server->Base() + "Downloads/");
  ui = std::make_unique<platform::ScriptedUi>([this](const std::string& d) { unexpectedDialogs.push_back(d); });
  scopedUi = std::make_unique<platform::ScopedUi>(*ui);
}

void DownloaderFixture::TearDown() {
  scopedUi.reset();
  EXPECT_TRUE(unexpectedDialogs.empty()) << unexpectedDialogs.front();
  EXPECT_EQ(ui->Pending(), 0u);
  server.reset();
}

void DownloaderFixture::WriteVersionIni(const std::string& internetPath, const std::string& extra) {
  WriteBytes(app + "Version.Ini", "[Update]\r\nInternetPath=" + internetPath + "\r\nCAFile=" + certificate.CertFile +
                                      "\r\n" + extra);
}

std::unique_ptr<TDownloader> DownloaderFixture::Make(std::vector<std::string> args, const std::string& programName) {
  auto d = std::make_unique<TDownloader>(Environment(std::move(args), programName));
  d->ProxyDialog = &proxy;
  return d;
}

TDownloaderEnvironment DownloaderFixture::Environment(std::vector<std::string> args, const std::string& programName) {
  TDownloaderEnvironment env;
  env.Folders.AppPath = app;
  env.Folders.AppDataPath = appData;
  env.Folders.UserDataPath = user;
  env.Folders.DataPath = data;
  env.SystemPath = appData + "System/";
  env.ProgramPath = app + programName;
  env.Arguments = std::move(args);
  env.Protocol = [this](char level, const std::string& text) { protocol.push_back(std::string(1, level) + " " + text); };
  if (!realPrograms) env.Run = [this](const std::string& p, const std::vector<std::string>& a, const std::string& folder, bool wait, int) {
    runs.push_back({p, a, folder, wait});
    if (onRun) onRun(runs.back());
  };
  env.AskPassword = [this](const std::string& caption, const std::string& prompt, std::string& text) {
    return askPassword ? askPassword(caption, prompt, text) : false;
  };
  env.ArchivePassword = [this] { return archivePassword; };
  return env;
}

bool DownloaderFixture::Logged(const std::string& part) const {
  for (const std::string& line : protocol)
    if (line.find(part) != std::string::npos) return true;
  return false;
}
