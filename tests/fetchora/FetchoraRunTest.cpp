// The program's run as its main runs it, with the widget side of the UI
// service: the user clicks "Update", the program installs, closes its
// window, shows its notices and fails to start the replacer, and then ends
// (its run log written) instead of running on without a window.
#include "DownloaderFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>

#include "fetchora/forms/Downloader.h"
#include "fetchora/forms/FetchoraRun.h"
#include "frame/FrameWidgets.h"
#include "frame/widgets/WidgetServices.h"

namespace FetchoraRunTestFile {

namespace fs = std::filesystem;

// The run log files below a folder, by name.
std::vector<std::string> RunLogsBelow(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename() == "Downloader.log") found.push_back(it->path().string());
  return found;
}

using FetchoraRun = DownloaderFixture;

TEST_F(FetchoraRun, EndsThroughItsClosedWindowWhenTheReplacerCannotBeStartedAndWritesItsRunLog) {
  // An installed program older than the offered one: it arrives parked, so
  // the replacer is due, and its backup brings the backup notice.
  WriteBytes(app + "Telvano.exe", "old telvano");
  ::chmod((app + "Telvano.exe").c_str(), 0755);
  const struct timespec old[2] = {{LocalMidnight(2016, 1, 1), 0}, {LocalMidnight(2016, 1, 1), 0}};
  ::utimensat(AT_FDCWD, (app + "Telvano.exe").c_str(), old, 0);
  ServeDescription("[Telvano.exe]\r\nDate=15.03.2017\r\nLocation=Bin\r\n");
  Serve("Bin/Telvano.ex_", {200, "new telvano"});
  // Programs start for real: there is no Wendrop to start.
  realPrograms = true;

  // Message boxes as the program shows them, answered by a click.
  platform::UiService* scripted = platform::SetUi(nullptr);
  TFrameWidgets* frameBefore = FrameWidgets();
  TQtFrameWidgets& widgets = InstallWidgetServices();

  std::vector<std::string> boxes;
  bool updateClicked = false;
  QTimer hands;
  hands.setInterval(20);
  QObject::connect(&hands, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible()) continue;
      if (auto* box = qobject_cast<QMessageBox*>(w)) {
        if (box->buttons().isEmpty()) continue;
        boxes.push_back(box->text().toStdString());
        box->buttons().front()->click();
        return;
      }
      auto* window = dynamic_cast<TfDownloader*>(w);
      if (window && !updateClicked && window->UpdateButton->isEnabled()) {
        updateClicked = true;
        // Clicked from a timer of its own: the click's message boxes run
        // nested loops in which this timer answers them.
        QTimer::singleShot(0, window->UpdateButton, [b = window->UpdateButton] { b->click(); });
        return;
      }
    }
  });
  hands.start();
  // A run that does not end is a failure, not a hanging test.
  bool timedOut = false;
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    timedOut = true;
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    QCoreApplication::exit(1);
  });
  watchdog.start(60000);

  const int rc = RunFetchora(Environment({}), widgets);
  watchdog.stop();
  hands.stop();
  platform::SetUi(scripted);
  InstallFrameWidgets(frameBefore);

  EXPECT_FALSE(timedOut) << "the program ran on after its window had closed";
  EXPECT_TRUE(updateClicked);
  EXPECT_EQ(rc, 0);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0], "Files updated: 1");
  EXPECT_EQ(boxes[1].rfind("Some files were updated!", 0), 0u) << boxes[1];
  EXPECT_NE(boxes[2].find("Wendrop"), std::string::npos) << boxes[2];
  EXPECT_EQ(ReadBytes(app + "Telvano.ex_"), "new telvano");
  // The run log, in the protocol folder and in this run's update folder.
  const std::vector<std::string> protocolLog = RunLogsBelow(appData + "Protocol");
  const std::vector<std::string> updateLog = RunLogsBelow(appData + "System/Updates");
  ASSERT_EQ(protocolLog.size(), 1u);
  ASSERT_EQ(updateLog.size(), 1u);
  for (const std::string& log : {protocolLog[0], updateLog[0]})
    EXPECT_NE(ReadBytes(log).find("Starting executable replacer to update program files."), std::string::npos) << log;
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(dynamic_cast<TfDownloader*>(w)) << "window left";
}

}  // namespace FetchoraRunTestFile
