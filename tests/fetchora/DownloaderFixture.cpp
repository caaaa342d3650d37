/*
 * Builds the surroundings of the downloader tests and drives the program's windows in place of a
 * user. SetUp makes the folders, the server, the Version.Ini that points to it and the scripted
 * dialogs; Make and Environment then tie a downloader to the fixture's recorders, which the tests
 * read afterwards. RunAsMainRuns instead runs the whole program with real widgets, and a timer
 * hands its visible windows to a callback. RunWithHands is such a callback, which answers boxes
 * and clicks buttons.
 */
#include "DownloaderFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <zip.h>

#include "fetchora/forms/Downloader.h"

#include "fetchora/forms/FetchoraRun.h"
#include "frame/FrameWidgets.h"
#include "frame/widgets/WidgetServices.h"
#include "platform/AtomicFile.h"

// The hands' timer also fires inside the nested event loops of modal boxes, so it can answer a box
// while RunFetchora waits for it.
MainRunResult RunAsMainRuns(TDownloaderEnvironment env, const std::function<bool(QWidget*)>& hand) {
  MainRunResult r;
  // Takes the scripted dialogs out and keeps them, since the widget services are to show real
  // windows. Both earlier services are put back at the end for the rest of the test.
  platform::UiService* scripted = platform::SetUi(nullptr);
  TFrameWidgets* frameBefore = FrameWidgets();
  TQtFrameWidgets& widgets = InstallWidgetServices();
  QTimer hands;
  hands.setInterval(20);
  QObject::connect(&hands, &QTimer::timeout, [&] {
    // The list is a snapshot, and acting on a window may destroy others in it, so the round ends
    // at the first window acted on.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && hand(w)) return;
  });
  hands.start();
  QTimer watchdog;
  watchdog.setSingleShot(true);
  // Closing the windows may not end the event loop, so exit follows. The flag tells this case from
  // a run that itself returned 1.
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

// Message boxes must be tested before other dialogs, because a QMessageBox is a QDialog too.
// closeDue carries a matching box over to a later tick, in which the main window is closed.
RunResult RunWithHands(TDownloaderEnvironment env, const FetchoraHands& hands) {
  RunResult r;
  bool closeDue = false;
  bool clicked = false;
  const MainRunResult run = RunAsMainRuns(std::move(env), [&](QWidget* w) {
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
      // front() needs at least one button; a box without any is left alone.
      if (box->buttons().isEmpty()) return false;
      r.boxes.push_back({box->windowTitle().toStdString(), box->text().toStdString()});
      // rfind from position 0 tests for a prefix. An empty closeAfter would match any box, so it
      // is excluded first.
      if (!hands.closeAfter.empty() && r.boxes.back().text.rfind(hands.closeAfter, 0) == 0) closeDue = true;
      box->buttons().front()->click();
      return true;
    }
    if (auto* proxy = qobject_cast<QDialog*>(w)) {
      for (QPushButton* b : proxy->findChildren<QPushButton*>())
        if (b->text() == "Cancel") {
          b->click();
          return true;
        }
    }
    auto* window = dynamic_cast<TfDownloader*>(w);
    if (!window) return false;
    QPushButton* button = nullptr;
    // The enabled Update button is the sign that the list is ready. clicked is set for either
    // choice, so this branch acts once, and later ticks can reach the closeAfter branch.
    if (hands.click != FetchoraClick::None && !clicked && window->UpdateButton->isEnabled()) {
      clicked = true;
      if (hands.look) hands.look(*window);
      button = hands.click == FetchoraClick::Update ? window->UpdateButton : window->CloseButton;
      (hands.click == FetchoraClick::Update ? r.updateClicked : r.closeClicked) = true;
    } else if (closeDue && !r.closeClicked) {
      r.closeClicked = true;
      if (hands.look) hands.look(*window);
      button = window->CloseButton;
    }
    if (!button) return false;
    // Clicked from a timer of its own: the click's message boxes run nested
    // loops in which the hands' timer answers them.
    QTimer::singleShot(0, button, [button] { button->click(); });
    return true;
  });
  r.rc = run.rc;
  r.timedOut = run.timedOut;
  return r;
}

// The ASSERT macros return from this function only; a test that calls it goes on after a failure
// here.
void BuildTestArchive(const std::string& path, const std::vector<ArchiveEntry>& entries, const char* password) {
  int error = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(z, nullptr);
  for (const ArchiveEntry& e : entries) {
    // The 0 leaves the buffer with the caller. libzip reads it no sooner than zip_close, so the
    // entries must live until then.
    zip_source_t* src = zip_source_buffer(z, e.content.data(), e.content.size(), 0);
    const zip_int64_t index = zip_file_add(z, e.name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    ASSERT_GE(index, 0);
    if (password) {
      ASSERT_EQ(zip_file_set_encryption(z, static_cast<zip_uint64_t>(index), ZIP_EM_TRAD_PKWARE, password), 0);
    }
    // Unix keeps the file mode in the upper 16 bits of the attributes: octal 120777 is 0xA1FF,
    // stored as 0xA1FF0000. The entry's content serves as the link's target.
    if (e.symlink)
      zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
  }
  ASSERT_EQ(zip_close(z), 0);
}

// A folder that does not exist sets ec and gives an empty list. The order of the results is not
// defined.
std::vector<std::string> RunLogsBelow(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename() == "Downloader.log" && it->is_regular_file()) found.push_back(it->path().string());
  return found;
}

std::string UpdateDayText() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  char text[16];
  std::strftime(text, sizeof text, "%Y%m%d", &tm);
  return text;
}

TempFolder* DownloaderFixture::certFolder = nullptr;
TestCertificate DownloaderFixture::certificate;
TestCertificate DownloaderFixture::otherCertificate;

// Runs once for each suite built on the fixture, but the certificates are made only the first time
// and then shared.
void DownloaderFixture::SetUpTestSuite() {
  if (certFolder) return;
  certFolder = new TempFolder;
  std::filesystem::create_directories(certFolder->Path() + "/trusted");
  std::filesystem::create_directories(certFolder->Path() + "/other");
  ASSERT_TRUE(certificate.Make(certFolder->Path() + "/trusted"));
  ASSERT_TRUE(otherCertificate.Make(certFolder->Path() + "/other"));
}

// Left empty so that the certificate folder stays in place for the next suite.
void DownloaderFixture::TearDownTestSuite() {}

// The server comes before Version.Ini, which holds its address.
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
  // Takes the scripted dialogs out before their records are checked. Pending counts the expected
  // messages that were never shown.
  scopedUi.reset();
  EXPECT_TRUE(unexpectedDialogs.empty()) << unexpectedDialogs.front();
  EXPECT_EQ(ui->Pending(), 0u);
  server.reset();
}

// The CAFile line is what makes the server trusted. It names the first certificate even when a
// test starts its server with the other one.
void DownloaderFixture::WriteVersionIni(const std::string& internetPath, const std::string& extra) {
  WriteBytes(app + "Version.Ini", "[Update]\r\nInternetPath=" + internetPath + "\r\nCAFile=" + certificate.CertFile +
                                      "\r\n" + extra);
}

std::unique_ptr<TDownloader> DownloaderFixture::Make(std::vector<std::string> args, const std::string& programName) {
  auto d = std::make_unique<TDownloader>(Environment(std::move(args), programName));
  d->ProxyDialog = &proxy;
  return d;
}

// The callbacks hold a pointer to the fixture, so a downloader must not outlive its test.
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
  // realPrograms is read here and not at the start of a program, so it has to be set before Make.
  // onRun sees its call already recorded.
  if (!realPrograms) env.Run = [this](const std::string& p, const std::vector<std::string>& a, const std::string& folder, bool wait, int) {
    runs.push_back({p, a, folder, wait});
    if (onRun) onRun(runs.back());
  };
  // Looked up at the time of the question, so a test may set askPassword after Make. Without one
  // the box counts as cancelled.
  env.AskPassword = [this](const std::string& caption, const std::string& prompt, std::string& text) {
    return askPassword ? askPassword(caption, prompt, text) : false;
  };
  env.ArchivePassword = [this] { return archivePassword; };
  return env;
}

// Searches all lines since the last protocol.clear(); the text may begin with the level, as in "W
// Downloaded".
bool DownloaderFixture::Logged(const std::string& part) const {
  for (const std::string& line : protocol)
    if (line.find(part) != std::string::npos) return true;
  return false;
}
