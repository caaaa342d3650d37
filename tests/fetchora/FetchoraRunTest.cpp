// The program's run as its main runs it, with the widget side of the UI
// service: the user clicks "Update", the program installs, closes its
// window, shows its notices and fails to start the replacer, and then ends
// (its run log written) instead of running on without a window.
#include "DownloaderFixture.h"

#include <QApplication>

#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>

#include "fetchora/forms/Downloader.h"

namespace FetchoraRunTestFile {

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

  const RunResult run = RunWithHands(Environment({}), {FetchoraClick::Update});
  const bool timedOut = run.timedOut, updateClicked = run.updateClicked;
  const int rc = run.rc;
  std::vector<std::string> boxes;
  for (const Box& b : run.boxes) boxes.push_back(b.text);

  EXPECT_FALSE(timedOut) << "the program ran on after its window had closed";
  EXPECT_TRUE(updateClicked);
  EXPECT_EQ(rc, 0);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0], "Files updated: 1");
  EXPECT_EQ(boxes[1].rfind("Some files were updated!", 0), 0u) << boxes[1];
  EXPECT_NE(boxes[2].find("Wendrop"), std::string::npos) << boxes[2];
  // Every box carries the program's own name.
  for (const Box& b : run.boxes) EXPECT_EQ(b.title, "Fetchora") << b.text;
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

// A list the program refuses (an entry's date 31.02.2017 is no date) runs
// none of its closing actions: the user sees the failure, clicks Close,
// and the file the list's [_Delete_] names is still there.
TEST_F(FetchoraRun, ARefusedListRunsNoClosingActionWhenTheUserCloses) {
  WriteBytes(app + "Keep.dat", "kept");
  ServeDescription("[_Delete_]\r\n1=Keep.dat\r\n[Telvano.exe]\r\nDate=31.02.2017\r\nLocation=Bin\r\n");

  const RunResult run = RunWithHands(Environment({}), {FetchoraClick::None, "Unable to connect to Zorq-Brevik homepage"});
  EXPECT_FALSE(run.timedOut);
  EXPECT_TRUE(run.closeClicked);
  ASSERT_EQ(run.boxes.size(), 1u);
  EXPECT_EQ(run.boxes[0].text, "Unable to connect to Zorq-Brevik homepage");
  EXPECT_EQ(run.boxes[0].title, "Fetchora");
  EXPECT_EQ(ReadBytes(app + "Keep.dat"), "kept");
  EXPECT_EQ(run.rc, 1);
}

// A file whose size never fits the list's FileSize (11) in four tries is
// not installed, and the user is told which file was not updated; no
// "Files updated" box counts it, and the exit code says the run failed.
TEST_F(FetchoraRun, AFileWhoseSizeNeverFitsIsNamedToTheUser) {
  TestAnswer huge(200, std::string(1 << 20, 'x'));
  huge.Chunked = true;
  const struct {
    const char* name;
    TestAnswer answer;
  } rows[] = {
      {"another file", {200, "another file, not the one listed"}},
      {"short Content-Length", {200, "short"}},
      {"huge body", huge},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    WriteBytes(app + "Notes.txt", "; Version=1.0\r\nold notes");
    ServeDescription("[Notes.txt]\r\nVersion=2.0\r\nFileSize=11\r\n");
    Serve("Notes.txt", row.answer);

    const int before = Count("Notes.txt");
    const RunResult run = RunWithHands(Environment({}), {FetchoraClick::Update});
    EXPECT_FALSE(run.timedOut);
    EXPECT_TRUE(run.updateClicked);
    // One request for the preview of the first row, then the four tries.
    EXPECT_EQ(Count("Notes.txt") - before, 1 + 4);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].text, "These files could not be updated:\n\nNotes.txt");
    EXPECT_EQ(run.boxes[0].title, "Fetchora");
    EXPECT_EQ(ReadBytes(app + "Notes.txt"), "; Version=1.0\r\nold notes");
    EXPECT_EQ(run.rc, 1);
    server->Set("/Downloads/2017/Notes.txt", {404, ""});
  }
}

// A file fetched whole and checked that cannot be put in place (a folder
// of its name stands where it goes) is named to the user like a file that
// could not be fetched; nothing counts it as updated, and the exit code
// says the run failed.
TEST_F(FetchoraRun, AFileThatCouldNotBePutInPlaceIsNamedToTheUser) {
  std::filesystem::create_directories(app + "Notes.txt/kept");
  ServeDescription("[Notes.txt]\r\nVersion=2.0\r\nFileSize=9\r\n");
  Serve("Notes.txt", {200, "new notes"});

  const RunResult run = RunWithHands(Environment({}), {FetchoraClick::Update});
  EXPECT_FALSE(run.timedOut);
  EXPECT_TRUE(run.updateClicked);
  ASSERT_EQ(run.boxes.size(), 1u);
  EXPECT_EQ(run.boxes[0].text, "These files could not be updated:\n\nNotes.txt");
  EXPECT_EQ(run.boxes[0].title, "Fetchora");
  EXPECT_TRUE(std::filesystem::is_directory(app + "Notes.txt/kept"));
  EXPECT_EQ(run.rc, 1);
}

}  // namespace FetchoraRunTestFile
