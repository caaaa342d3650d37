// The failure roads of the update downloader a user meets, one row each,
// run as the program's main runs it against the local server with a user's
// hands on its window: the boxes the user is shown (all carrying the
// program's name), what is left of the installation (nothing half done,
// no original lost), the exit code and the run log; where the fault can be
// taken away, an ordinary run after it does its work.
#include "DownloaderFixture.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include <fcntl.h>

#include <filesystem>
#include <ostream>

#include "fetchora/forms/Downloader.h"
#include "settings/MyMemIniFile.h"

namespace FailureRoadTestFile {

namespace fs = std::filesystem;

// What the hands saw of the window before they clicked.
struct WindowSeen {
  bool looked = false;
  std::string current;   // the installed version's preview
  std::string internet;  // the offered version's preview
  bool updateEnabled = false;
  std::size_t entries = 0;
};

class FetchoraFailureRoad;

struct Road {
  const char* name;
  std::vector<std::string> args;  // "{tree}" stands for the temporary tree
  // The installation, the server's answers and the fault.
  void (*setUp)(FetchoraFailureRoad&);
  FetchoraClick click;
  std::string closeAfter;
  // The texts the user is shown, in order ("{app}", "{appData}", "{today}"
  // stand for the tree's folders and the day); a text ending in "..." is
  // the beginning of the text shown.
  std::vector<std::string> boxes;
  int rc;
  // Nothing half done, nothing lost.
  void (*check)(FetchoraFailureRoad&, const WindowSeen&);
  // Takes the fault away (nullptr: no ordinary run follows), and what the
  // ordinary run then did.
  void (*repair)(FetchoraFailureRoad&) = nullptr;
  void (*repaired)(FetchoraFailureRoad&) = nullptr;
};

void PrintTo(const Road& road, std::ostream* out) { *out << road.name; }

class FetchoraFailureRoad : public DownloaderFixture, public ::testing::WithParamInterface<Road> {
 public:
  using DownloaderFixture::app;
  using DownloaderFixture::appData;
  using DownloaderFixture::Logged;
  using DownloaderFixture::realPrograms;
  using DownloaderFixture::runs;
  using DownloaderFixture::Serve;
  using DownloaderFixture::ServeDescription;
  using DownloaderFixture::tree;

  // An installed file from long ago (files without a version are judged
  // by their dates).
  void InstallOld(const std::string& name, const std::string& bytes) {
    WriteBytes(app + name, bytes);
    const struct timespec old[2] = {{LocalMidnight(2016, 1, 1), 0}, {LocalMidnight(2016, 1, 1), 0}};
    ::utimensat(AT_FDCWD, (app + name).c_str(), old, 0);
  }
  std::string UpdateFolder() const { return appData + "System/Updates/2017." + UpdateDayText() + "/"; }
  std::string Expand(std::string text) const {
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"{appData}", appData},
                                     {"{app}", app},
                                     {"{today}", UpdateDayText()},
                                     {"{tree}", tree.Path()}})
      for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
  }
};

// The replacer list's entries.
std::vector<std::string> ReplacerList(const std::string& appData) {
  TMyMemIniFile list(appData + "Wendrop.ini", false);
  std::vector<std::string> keys, values;
  list.ReadSection("Replace", keys);
  for (const std::string& key : keys) values.push_back(list.ReadString("Replace", key, ""));
  return values;
}

bool StartedReplacer(const std::vector<RunRecord>& runs) {
  for (const RunRecord& r : runs)
    if (r.program.find("Wendrop") != std::string::npos) return true;
  return false;
}

const Road kRoads[] = {
    // The second section of a file listed twice is an entry of its own; its
    // backup must not replace the original the first one kept.
    {"FileListedTwiceKeepsItsOriginal", {},
     [](FetchoraFailureRoad& f) {
       f.InstallOld("Notes.txt", "; Version=1.0\r\nold notes");
       f.ServeDescription("[Notes.txt]\r\nVersion=2.0\r\n[Other.txt]\r\n[Notes.txt]\r\nVersion=3.0\r\n");
       f.Serve("Notes.txt", {200, "; Version=3.0\r\nnew notes"});
       f.Serve("Other.txt", {200, "other"});
     },
     FetchoraClick::Update, "",
     {"Files updated: 3",
      "Some files were updated! The original version of these files can be found in "
      "{appData}System/Updates/2017.{today}/Original"},
     0,
     [](FetchoraFailureRoad& f, const WindowSeen& seen) {
       EXPECT_EQ(seen.entries, 3u);
       EXPECT_EQ(ReadBytes(f.app + "Notes.txt"), "; Version=3.0\r\nnew notes");
       EXPECT_EQ(ReadBytes(f.app + "Other.txt"), "other");
       EXPECT_EQ(ReadBytes(f.UpdateFolder() + "Original/Notes.txt"), "; Version=1.0\r\nold notes");
     }},
    // The new program is parked but the replacer list naming it cannot be
    // saved: it was not handed over, so it counts as not updated.
    {"ReplacerListCannotBeSaved", {},
     [](FetchoraFailureRoad& f) {
       f.InstallOld("Telvano.exe", "old telvano");
       f.ServeDescription("[Telvano.exe]\r\nDate=15.03.2017\r\nLocation=Bin\r\n");
       f.Serve("Bin/Telvano.ex_", {200, "new telvano"});
       fs::create_directories(f.appData + "Wendrop.ini/kept");
     },
     FetchoraClick::Update, "",
     {"Unable to save the replacer list {appData}Wendrop.ini: ...", "These files could not be updated:\n\nTelvano.exe"},
     1,
     [](FetchoraFailureRoad& f, const WindowSeen&) {
       EXPECT_EQ(ReadBytes(f.app + "Telvano.exe"), "old telvano");
       EXPECT_FALSE(fs::exists(f.app + "Telvano.ex_"));
       EXPECT_TRUE(fs::is_directory(f.appData + "Wendrop.ini/kept"));
       EXPECT_FALSE(StartedReplacer(f.runs));
       EXPECT_TRUE(f.Logged("E Unable to save the replacer list " + f.appData + "Wendrop.ini: "));
     },
     [](FetchoraFailureRoad& f) { fs::remove_all(f.appData + "Wendrop.ini"); },
     [](FetchoraFailureRoad& f) {
       EXPECT_EQ(ReadBytes(f.app + "Telvano.ex_"), "new telvano");
       EXPECT_EQ(ReplacerList(f.appData), std::vector<std::string>{f.app + "Telvano.ex_"});
       EXPECT_TRUE(StartedReplacer(f.runs));
     }},
    // The run log of the protocol folder cannot be written: an error line,
    // the copy in the update folder, and the run ends as it would.
    {"RunLogCannotBeSaved", {},
     [](FetchoraFailureRoad& f) {
       f.ServeDescription("[New.txt]\r\n");
       f.Serve("New.txt", {200, "new"});
       fs::create_directories(f.appData + "Protocol/Downloader.log/kept");
     },
     FetchoraClick::Update, "", {"Files updated: 1"}, 0,
     [](FetchoraFailureRoad& f, const WindowSeen&) {
       EXPECT_EQ(ReadBytes(f.app + "New.txt"), "new");
       EXPECT_TRUE(f.Logged("E Error saving downloader.log: "));
       EXPECT_NE(ReadBytes(f.UpdateFolder() + "Downloader.log").find("File " + f.app + "New.txt successfully downloaded."),
                 std::string::npos);
     },
     [](FetchoraFailureRoad& f) { fs::remove_all(f.appData + "Protocol/Downloader.log"); },
     [](FetchoraFailureRoad& f) {
       EXPECT_NE(ReadBytes(f.appData + "Protocol/Downloader.log").find("Update run on "), std::string::npos);
     }},
    // A preview whose offered text cannot be fetched stays empty; no box.
    {"PreviewCannotBeFetched", {},
     [](FetchoraFailureRoad& f) {
       WriteBytes(f.app + "Notes.txt", "; Version=1.0\r\nold notes");
       f.ServeDescription("[Notes.txt]\r\nVersion=2.0\r\n");
       f.Serve("Notes.txt", {404, "gone"});
     },
     FetchoraClick::Close, "", {}, 0,
     [](FetchoraFailureRoad& f, const WindowSeen& seen) {
       ASSERT_TRUE(seen.looked);
       EXPECT_EQ(seen.current, "; Version=1.0\nold notes");
       EXPECT_EQ(seen.internet, "");
       EXPECT_TRUE(seen.updateEnabled);
       EXPECT_EQ(ReadBytes(f.app + "Notes.txt"), "; Version=1.0\r\nold notes");
     },
     [](FetchoraFailureRoad& f) { f.Serve("Notes.txt", {200, "; Version=2.0\r\nnew notes"}); },
     [](FetchoraFailureRoad& f) { EXPECT_EQ(ReadBytes(f.app + "Notes.txt"), "; Version=2.0\r\nnew notes"); }},
    // Every try of a transfer fails: each failure is shown, then the file
    // that stayed as it was.
    {"FileTransferFails", {},
     [](FetchoraFailureRoad& f) {
       WriteBytes(f.app + "Notes.txt", "; Version=1.0\r\nold notes");
       f.ServeDescription("[Notes.txt]\r\nVersion=2.0\r\n");
       f.Serve("Notes.txt", {404, "gone"});
     },
     FetchoraClick::Update, "",
     {"Error: Couldn't retrieve Notes.txt from the internet !\n\n...",
      "Error: Couldn't retrieve Notes.txt from the internet !\n\n...",
      "Error: Couldn't retrieve Notes.txt from the internet !\n\n...",
      "Error: Couldn't retrieve Notes.txt from the internet !\n\n...", "These files could not be updated:\n\nNotes.txt"},
     1,
     [](FetchoraFailureRoad& f, const WindowSeen&) {
       EXPECT_EQ(ReadBytes(f.app + "Notes.txt"), "; Version=1.0\r\nold notes");
       EXPECT_FALSE(fs::exists(f.UpdateFolder() + "Original"));
     },
     [](FetchoraFailureRoad& f) { f.Serve("Notes.txt", {200, "; Version=2.0\r\nnew notes"}); },
     [](FetchoraFailureRoad& f) { EXPECT_EQ(ReadBytes(f.app + "Notes.txt"), "; Version=2.0\r\nnew notes"); }},
    // The replacer's own update without Tolvek: the start error, and the
    // replacer is still swapped.
    {"TolvekCannotBeStarted", {},
     [](FetchoraFailureRoad& f) {
       f.realPrograms = true;
       f.InstallOld("Wendrop.exe", "old replacer");
       f.ServeDescription("[Wendrop.exe]\r\nDate=16.03.2017\r\n");
       f.Serve("Wendrop.ex_", {200, "new replacer"});
     },
     FetchoraClick::Update, "",
     {"Error executing {app}Tolvek.exe", "Files updated: 1",
      "Some files were updated! The original version of these files can be found in "
      "{appData}System/Updates/2017.{today}/Original"},
     0,
     [](FetchoraFailureRoad& f, const WindowSeen&) {
       EXPECT_EQ(ReadBytes(f.app + "Wendrop.exe"), "new replacer");
       EXPECT_FALSE(fs::exists(f.app + "Wendrop.ex_"));
       EXPECT_EQ(ReadBytes(f.UpdateFolder() + "Original/Wendrop.exe"), "old replacer");
     }},
    // An archive the zip reader cannot read: the error, an empty list, and
    // Update stays disabled.
    {"ArchiveCannotBeRead", {"/F:{tree}/2017.zip"},
     [](FetchoraFailureRoad& f) { WriteBytes(f.tree.Path() + "/2017.zip", "this is no zip archive"); },
     FetchoraClick::None, "Invalid update archive! ", {"Invalid update archive! ..."}, 1,
     [](FetchoraFailureRoad& f, const WindowSeen& seen) {
       ASSERT_TRUE(seen.looked);
       EXPECT_FALSE(seen.updateEnabled);
       EXPECT_EQ(seen.entries, 0u);
       EXPECT_EQ(ReadBytes(f.tree.Path() + "/2017.zip"), "this is no zip archive");
     }},
    // A listed file the archive does not hold is not installed, and the
    // user learns which.
    {"ArchiveLacksAListedFile", {"/F:{tree}/2017.zip"},
     [](FetchoraFailureRoad& f) {
       BuildTestArchive(f.tree.Path() + "/2017.zip",
                        {{"Software-Updates.txt", "[Telvano.exe]\r\nLocation=Bin\r\n[a.txt]\r\n"}, {"a.txt", "archived"}},
                        "TideLumens");
     },
     FetchoraClick::Update, "", {"These files could not be updated:\n\nTelvano.exe"}, 1,
     [](FetchoraFailureRoad& f, const WindowSeen&) {
       EXPECT_EQ(ReadBytes(f.app + "a.txt"), "archived");
       EXPECT_FALSE(fs::exists(f.app + "Telvano.ex_"));
       EXPECT_TRUE(ReplacerList(f.appData).empty());
       EXPECT_FALSE(StartedReplacer(f.runs));
     }},
    // The install folder cannot be made (a file of its name is in the way).
    {"InstallFolderCannotBeMade", {},
     [](FetchoraFailureRoad& f) {
       WriteBytes(f.app + "Tools", "in the way");
       f.ServeDescription("[Tool.txt]\r\nFolder=Tools\r\n");
       f.Serve("Tool.txt", {200, "tool"});
     },
     FetchoraClick::Update, "", {"These files could not be updated:\n\nTool.txt"}, 1,
     [](FetchoraFailureRoad& f, const WindowSeen&) { EXPECT_EQ(ReadBytes(f.app + "Tools"), "in the way"); },
     [](FetchoraFailureRoad& f) { fs::remove(f.app + "Tools"); },
     [](FetchoraFailureRoad& f) { EXPECT_EQ(ReadBytes(f.app + "Tools/Tool.txt"), "tool"); }},
    // An installed file whose backup cannot be made is not replaced.
    {"BackupCannotBeMade", {},
     [](FetchoraFailureRoad& f) {
       WriteBytes(f.app + "Notes.txt", "; Version=1.0\r\nold notes");
       f.ServeDescription("[Notes.txt]\r\nVersion=2.0\r\n");
       f.Serve("Notes.txt", {200, "; Version=2.0\r\nnew notes"});
       fs::create_directories(f.UpdateFolder());
       WriteBytes(f.UpdateFolder() + "Original", "in the way");
     },
     FetchoraClick::Update, "", {"These files could not be updated:\n\nNotes.txt"}, 1,
     [](FetchoraFailureRoad& f, const WindowSeen&) {
       EXPECT_EQ(ReadBytes(f.app + "Notes.txt"), "; Version=1.0\r\nold notes");
       EXPECT_EQ(ReadBytes(f.UpdateFolder() + "Original"), "in the way");
     },
     [](FetchoraFailureRoad& f) { fs::remove(f.UpdateFolder() + "Original"); },
     [](FetchoraFailureRoad& f) {
       EXPECT_EQ(ReadBytes(f.app + "Notes.txt"), "; Version=2.0\r\nnew notes");
       EXPECT_EQ(ReadBytes(f.UpdateFolder() + "Original/Notes.txt"), "; Version=1.0\r\nold notes");
     }},
};

// Nothing of a transfer is left in the installation.
void ExpectNoTemporaryFiles(const std::string& app) {
  std::error_code ec;
  for (fs::recursive_directory_iterator it(app, ec), end; !ec && it != end; it.increment(ec))
    EXPECT_NE(it->path().filename().string().rfind(".~", 0), 0u) << it->path();
}

TEST_P(FetchoraFailureRoad, EndsAsTheUserIsTold) {
  const Road& road = GetParam();
  road.setUp(*this);
  std::vector<std::string> args;
  for (const std::string& a : road.args) args.push_back(Expand(a));

  WindowSeen seen;
  FetchoraHands hands{road.click, road.closeAfter, [&seen](TfDownloader& w) {
                        seen.looked = true;
                        seen.current = w.MemoPreviewCurrent->toPlainText().toStdString();
                        seen.internet = w.MemoPreviewInternet->toPlainText().toStdString();
                        seen.updateEnabled = w.UpdateButton->isEnabled();
                        for (int r = 0; r < w.Grid->rowCount(); ++r)
                          seen.entries += w.Grid->item(r, 1) && !w.Grid->item(r, 1)->text().isEmpty();
                      }};
  const RunResult run = RunWithHands(Environment(args), hands);
  EXPECT_FALSE(run.timedOut) << "the program ran on";
  EXPECT_EQ(run.rc, road.rc);
  std::string shown;
  for (const Box& b : run.boxes) shown += "[" + b.text + "] ";
  ASSERT_EQ(run.boxes.size(), road.boxes.size()) << shown;
  for (std::size_t i = 0; i < road.boxes.size(); ++i) {
    const std::string want = Expand(road.boxes[i]);
    if (want.size() > 3 && want.compare(want.size() - 3, 3, "...") == 0)
      EXPECT_EQ(run.boxes[i].text.rfind(want.substr(0, want.size() - 3), 0), 0u) << run.boxes[i].text;
    else
      EXPECT_EQ(run.boxes[i].text, want);
    EXPECT_EQ(run.boxes[i].title, "Fetchora") << run.boxes[i].text;
  }
  road.check(*this, seen);
  ExpectNoTemporaryFiles(app);
  // The run log of this run was written.
  bool logged = false;
  for (const std::string& log : RunLogsBelow(appData))
    logged |= ReadBytes(log).find("Update run on ") != std::string::npos;
  EXPECT_TRUE(logged);
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(dynamic_cast<TfDownloader*>(w)) << "window left";

  if (!road.repair) return;
  road.repair(*this);
  runs.clear();
  const RunResult again = RunWithHands(Environment(args), {FetchoraClick::Update});
  EXPECT_FALSE(again.timedOut);
  EXPECT_EQ(again.rc, 0);
  for (const Box& b : again.boxes)
    for (const char* failure : {"These files could not be updated", "Unable", "Error"})
      EXPECT_NE(b.text.rfind(failure, 0), 0u) << b.text;
  road.repaired(*this);
}

INSTANTIATE_TEST_SUITE_P(Roads, FetchoraFailureRoad, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

}  // namespace FailureRoadTestFile
