// Setting files in the main window: the recent-file lists, saving a logger
// and a whole system, the proposed names by node kind, the text editor, and
// reloading an open file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>

#include "app/SettingFiles.h"
#include "app/MainWindowStart.h"
#include "comm/BasicLogger.h"
#include "comm/LDataSourceFile.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/SuspendStack.h"
#include "frame/ParamHandler.h"
#include "platform/ProcessService.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "tests/comm/SimFixture.h"
#include "tests/support/TestSupport.h"

#include "app/ApplyCommands.h"
#include "app/ChannelCommands.h"
#include "app/TreeEditing.h"
#include "tests/app/ProcessState.h"

namespace SettingFilesTestFile {

// The scripted answers, noting a question asked while the collection was
// held (the search would wait for it as long as the user takes).
struct HeldCheckUi : platform::ScriptedUi {
  using platform::ScriptedUi::ScriptedUi;
  // Notes whether this thread holds the collection, then lets the scripted answer run as usual.
  // CurrentLoggerSystems() may be null, which counts as not held.
  platform::Answer Ask(const std::string& text, platform::QuestionKind kind, platform::Answer defaultAnswer,
                       const std::string& caption) override {
    const TLoggerSystemCollection* systems = CurrentLoggerSystems();
    askedHeld = askedHeld || (systems && systems->LockedByThisThread());
    return ScriptedUi::Ask(text, kind, defaultAnswer, caption);
  }
  // Stays true once set, so one check at the end of a test covers the questions before it.
  bool askedHeld = false;
};

// Runs the setting-file commands on a TMainWindowStart without the real main window: a plain
// TMainWindowView stands in as its view, a message window gives the handle, and scripted hooks
// replace the dialogs. Open() puts a file logger into the collection and the tree; the tests then
// select a node and call the command.
class SettingFilesTest : public apptest::ProcessStateTest {
 protected:
  void SetUp() override {
    platform::SetUi(&ui);
    testsupport::WriteFile(home.Path("Telvano.Ini"), "");
    ParamHandler = new TParamHandler(home.Path("Telvano.Ini"));
    start.SetView(&view);
    // Starts without systems, so the first file a test opens becomes system 1, the default of
    // Logger() and LoggerNode().
    start.Comm.Adopt(std::make_unique<TLoggerSystemCollection>(TLoggerSystemCollection::Empty{}));
    start.Tree.SetSystems(start.Comm.Systems());
    // The folder lies inside the test's home and ends in "/", so tests can recognise the private
    // copy by its path and check afterwards that nothing is left.
    files.Hooks().PrivateTempFolder = [this] {
      std::filesystem::create_directories(home.Path("tmp"));
      return home.Path("tmp") + "/";
    };
  }
  void TearDown() override {
    // View and tree let go of their objects before the collection stops. The parameter handler
    // goes after that, so stopping can still use it, and the scripted UI is taken out last.
    start.SetView(nullptr);
    start.Tree.SetSystems(nullptr);  // the tree must not outlive the collection it shows
    start.Comm.Stop();
    delete ParamHandler;
    ParamHandler = nullptr;
    platform::SetUi(nullptr);
  }
  // A setting file opened as a file logger; its system's id.
  int Open(const std::string& name, const std::function<void(loggersim::SettingStore&)>& edit = {}) {
    loggersim::SettingStore s;
    s.Load(simfix::Ldd("basic.LDD"));
    // The edit comes before the text is taken from the store, so the file already holds the
    // changed fields when it is opened.
    if (edit) edit(s);
    testsupport::WriteFile(home.Path(name), s.PartText(0));
    const int id = start.Comm.OpenFileLogger(home.Path(name));
    // The message is handed over directly with the system's id, instead of waiting for an event
    // loop to deliver it. After this the tests can look up the logger's node.
    start.HandleWindowMessage(1045, id, 0);
    return id;
  }
  // Systems and loggers count from 1. The id that Open() returns can be passed as the system
  // number.
  TBasicLogger* Logger(int s = 1) { return start.Comm.Systems()->GetLoggerSystem(s)->GetLogger(1); }
  // Looked up anew at each call through the object id, so no node pointer is kept across a command
  // that may rebuild the tree.
  TTreeNode* LoggerNode(int s = 1) { return start.Tree.FindNodeByData(LoggerObjectId(*start.Comm.Systems(), *Logger(s))); }

  testsupport::TempHome home;
  HeldCheckUi ui{[](const std::string&) {}};
  TMainWindowView view;
  // Declared before start, which takes its handle in its initialiser; members are built in the
  // order of declaration. The handler ignores its messages.
  std::unique_ptr<platform::MessageWindow> window =
      std::make_unique<platform::MessageWindow>("TestSettingFiles", [](const platform::WindowMessage&) { return 0; });
  TMainWindowStart start{window->Handle(), {}};
  TSettingFiles files{start};
};


// The list holds ten entries, newest first. Adding f1 to f11 leaves f11 at the front and f2 at the
// back, since the eleventh entry pushes f1 out.
TEST(FileHistory, TenEntriesMostRecentFirstCaseVariantsReplaceTheirEntry) {
  std::vector<std::string> list;
  for (int i = 1; i <= 11; ++i) AddToHistory(list, "/s/f" + std::to_string(i) + ".LDD");
  ASSERT_EQ(list.size(), 10u);
  EXPECT_EQ(list.front(), "/s/f11.LDD");
  EXPECT_EQ(list.back(), "/s/f2.LDD") << "the oldest dropped";
  // An entry that exists already moves to the front, so the size stays at ten and nothing is
  // dropped.
  AddToHistory(list, "/s/f5.LDD");
  EXPECT_EQ(list.size(), 10u);
  EXPECT_EQ(list[0], "/s/f5.LDD");
  EXPECT_EQ(std::count(list.begin(), list.end(), "/s/f5.LDD"), 1);
  // Matches f7.LDD without regard to case: the old spelling goes and the new one takes the front.
  AddToHistory(list, "/s/F7.ldd");
  EXPECT_EQ(list.size(), 10u);
  EXPECT_EQ(list[0], "/s/F7.ldd") << "kept as given";
  EXPECT_EQ(std::count(list.begin(), list.end(), "/s/f7.LDD"), 0);
}

TEST_F(SettingFilesTest, AHistoryItemReopensAMixedCasePath) {
  Open("Mixed Case.LDD");
  start.Tree.SetSystems(nullptr);  // the tree must not outlive the collection it shows
  start.Comm.Stop();
  // The fixture's own start gets an empty collection again, so TearDown finds one to stop.
  start.Comm.Adopt(std::make_unique<TLoggerSystemCollection>(TLoggerSystemCollection::Empty{}));
  TMainWindowStart again{window->Handle(), {}};
  again.Comm.Adopt(std::make_unique<TLoggerSystemCollection>(TLoggerSystemCollection::Empty{}));
  TSettingFiles files2{again};
  files2.AddToFileHistory(home.Path("Mixed Case.LDD"));
  // A new object knows nothing of the list in files2, so the entry it shows has come back from the
  // stored settings with its capitals intact.
  TSettingFiles files3{again};
  ASSERT_FALSE(files3.FileHistoryList.empty());
  EXPECT_EQ(files3.FileHistoryList.front(), home.Path("Mixed Case.LDD"));
  EXPECT_TRUE(files3.OpenSettingFile(files3.FileHistoryList.front(), true));
  // This start has a collection of its own, which TearDown does not stop.
  again.Comm.Stop();
}

TEST_F(SettingFilesTest, SavingTheWholeSystemNamesFilesAfterPrefixAddressAndName) {
  Open("sys.LDD", [](loggersim::SettingStore& s) {
    s.SetField("200", "1", 0, "a/b");
    s.SetHexField("200", "5", 0, 0x11);
  });
  start.Tree.Selected = LoggerNode();
  // The comma expression fills in the answer and returns true, as if the user had confirmed the
  // text.
  files.Hooks().AskText = [](const std::string&, const std::string&, std::string& t) { return t = "Run", true; };
  files.Hooks().AskFolderName = [this](const std::string&, const std::string&, std::string& f) {
    f = home.Path("out");
    std::filesystem::create_directories(f);
    return true;
  };
  files.SaveWholeSystem();
  // The name is built from the prefix "Run", the address 0x11 written in hex as 11, and the
  // logger's name, in which the "/" of "a/b" turns into "_" because it would otherwise be read as
  // a folder.
  EXPECT_TRUE(std::filesystem::exists(home.Path("out/Run - 11 a_b.LDD")));
}

TEST_F(SettingFilesTest, SaveLoggerAsksForMissingChannelsAndCopiesTheTriggersReference) {
  Open("one.LDD", [](loggersim::SettingStore& s) {
    s.SetField("303", "4", 0, "Trigger");
    s.SetHexField("303", "1", 0, 16);
    s.SetHexField("303", "2", 2, 2);  // P3: channel index 2 ("Temp")
    s.SetHexField("302", "1", 0, 2);  // "Temp" analog
  });
  start.Tree.Selected = LoggerNode();
  std::string target = home.Path("saved.LDD");
  // The hook captures target by reference, so changing the variable later changes the answer to
  // the next dialog.
  files.Hooks().AskSaveFileName = [&](const std::string&, const std::string& filter, const std::string&, std::string& f) {
    EXPECT_EQ(filter, "Logger-Setting-File|*.LDD|Any File|*.*");
    f = target;
    return true;
  };
  files.SaveLoggerToFile();
  // The save also changes the logger in memory: the trigger takes over the type and the name of
  // the channel that its third parameter points to.
  const T_Channel* trigger = Logger()->Channels()->FindByName("Trigger");
  ASSERT_NE(trigger, nullptr);
  EXPECT_EQ(trigger->Data.Params.P2, 2);  // type of "Temp": analog
  EXPECT_EQ(trigger->Data.Name.SensorInfo.str(), "Temp");
  EXPECT_TRUE(std::filesystem::exists(target));
  EXPECT_EQ(files.FileHistoryList.front(), target);

  // Channels not read: question 4009100 with the name; No writes nothing but
  // keeps the history entry.
  Logger()->Setting.ChannelRead = false;
  // From here on the dialog answers with a second name, so a file written in spite of No would be
  // seen.
  target = home.Path("skipped.LDD");
  ui.ExpectQuestion(platform::Answer::No, "Text 4009100");
  files.SaveLoggerToFile();
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_EQ(files.FileHistoryList.front(), target);
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_FALSE(ui.askedHeld) << "the question was asked with the collection held";
}

TEST_F(SettingFilesTest, ProposedNamesByNodeKind) {
  Open("prop.LDD", [](loggersim::SettingStore& s) { s.SetField("200", "1", 0, "Kart"); });
  // One made-up node per row. A number of -1 leaves no trace in the name, while 1 gives "Port1".
  // Kinds 39 and 12 propose the logger's name alone, and kind 72 adds the text of the node itself.
  struct Row {
    int kind;
    bool children;
    int number;
    std::string want;
  } rows[] = {
      {39, true, -1, "Kart"},          {12, true, -1, "Kart"},
      {3, true, -1, "Kart-Analog"},    {9, true, -1, "Kart-CAN"},
      {11, true, -1, "Kart-Text 1000011"}, {20, true, -1, "Kart-Text 1000012"},
      {32, true, -1, "Kart-Text 1000015"}, {38, true, 1, "Kart-CAN-In-Port1"},
      {51, true, 2, "Kart-RF-CAN-In-Port2"}, {72, true, -1, "Kart-Group 3"},
  };
  // The made-up nodes hang below a real logger's node, because the proposed name begins with that
  // logger's name.
  TTreeNode* loggerNode = LoggerNode();
  for (const Row& r : rows) {
    TTreeNode* n = loggerNode->AddChild(r.kind, r.kind == 72 ? "Group 3" : "x");
    n->Number = r.number;
    if (r.children) n->AddChild(3, "c");
    start.Tree.Selected = n;
    EXPECT_EQ(files.ProposeNodeFileName(), r.want) << r.kind;
  }
  // A single channel adds its name.
  TTreeNode* channel = start.Tree.FindNodeByData(ChannelObjectId(*start.Comm.Systems(), *Logger(), 0));
  ASSERT_NE(channel, nullptr);
  start.Tree.Selected = channel;
  // Channel 0 is "Speed". The word in the middle is taken from the node's own kind, so the check
  // does not depend on a fixed kind number.
  EXPECT_EQ(files.ProposeNodeFileName(), "Kart-" + NodeKindWord(channel->Kind) + "-Speed");
}

// The programs outside: the editor, which renames "Speed" to "Fast" in the
// file it is given and is closed, and xdg-mime with its answer.
class EditorProcesses : public platform::ProcessService {
 public:
  std::optional<std::string> MimeAnswer;  // nothing: xdg-mime cannot run
  std::set<std::string> Missing;          // programs that cannot start
  // One entry per attempt, the program first and then its arguments. Attempts that fail to start
  // are noted too, which lets a test check the order of the fallbacks.
  std::vector<std::vector<std::string>> Runs;
  int Queries = 0;
  std::string EditFolder;  // the editor writes only a file in it
  std::optional<std::string> Leaves;  // the text the editor leaves (else Speed renamed Fast)
  // Plays the editor in three ways: a missing program returns an error and is not started, a call
  // without a file in EditFolder starts but changes nothing, and a call with such a file rewrites
  // it and ends with exit code 0.
  platform::ProcessResult Run(const std::string& Program, const std::vector<std::string>& Arguments, bool Wait) override {
    std::vector<std::string> call{Program};
    call.insert(call.end(), Arguments.begin(), Arguments.end());
    Runs.push_back(call);
    platform::ProcessResult r;
    if (Missing.count(Program)) {
      r.errorNumber = 2;
      r.errorText = "No such file or directory";
      return r;
    }
    // The caller must wait for the editor, since it reads the file back as soon as Run returns.
    EXPECT_TRUE(Wait);
    r.started = r.finished = true;
    if (Arguments.empty() || Arguments.back().rfind(EditFolder, 0) != 0) return r;
    std::string text = testsupport::ReadFile(Arguments.back());
    // Replaces the first "Speed" alone, five characters, and leaves a text without that word as it
    // is.
    if (const auto at = text.find("Speed"); at != std::string::npos) text.replace(at, 5, "Fast");
    if (Leaves) text = *Leaves;
    testsupport::WriteFile(Arguments.back(), text);
    r.exitCode = 0;
    return r;
  }
  // Accepts one query, the default application for text/plain, and counts it. An unset MimeAnswer
  // is returned as no output.
  std::optional<std::string> Output(const std::string& Program, const std::vector<std::string>& Arguments,
                                    int) override {
    EXPECT_EQ(Program, "xdg-mime");
    EXPECT_EQ(Arguments, (std::vector<std::string>{"query", "default", "text/plain"}));
    ++Queries;
    return MimeAnswer;
  }
};

// $VISUAL for the test's time.
class VisualVariable {
 public:
  // The old value is copied into a string before setenv, because the pointer from getenv may not
  // stay valid after the variable changes.
  explicit VisualVariable(const char* value) {
    if (const char* old = std::getenv("VISUAL")) old_ = old;
    if (value) setenv("VISUAL", value, 1);
    else unsetenv("VISUAL");
  }
  // Puts back the earlier state, including the case that the variable was not set at all.
  ~VisualVariable() {
    if (old_) setenv("VISUAL", old_->c_str(), 1);
    else unsetenv("VISUAL");
  }

 private:
  // Empty optional: the variable was not set, which differs from being set to an empty text.
  std::optional<std::string> old_;
};

// "@FILE@" stands for the edited file in the expected command.
struct EditorCase {
  // Becomes part of the test's name, so it may hold letters and digits but no spaces or dashes.
  const char* name;
  const char* visual;                   // null: not set
  std::optional<std::string> mimeAnswer;  // xdg-mime's answer; nothing: it cannot run
  std::set<std::string> missing;
  std::vector<std::vector<std::string>> runs;
  bool edited;
  std::vector<std::string> message;  // parts of the message when no editor started
};

// GoogleTest finds this function by the argument's type and prints the case's name instead of its
// raw bytes.
void PrintTo(const EditorCase& c, std::ostream* os) { *os << c.name; }

// The first case shows the splitting: quotes group "two words" and "a;b" into one argument each,
// and $HOME stays as typed because no shell expands it. The others go through the fallback to the
// desktop's default and the ways in which that can fail too.
const EditorCase kEditorCases[] = {
    {"VisualSplitIntoWordsWithoutAShell", "my-editor --wait 'two words' \"a;b\" $HOME", std::nullopt, {},
     {{"my-editor", "--wait", "two words", "a;b", "$HOME", "@FILE@"}}, true, {}},
    {"DesktopDefaultWhenVisualIsUnset", nullptr, "telvano-test-editor.desktop\n", {},
     {{"test-editor", "--new-window", "@FILE@"}}, true, {}},
    {"DesktopDefaultWhenVisualCannotStart", "gone-editor", "telvano-test-editor.desktop\n", {"gone-editor"},
     {{"gone-editor", "@FILE@"}, {"test-editor", "--new-window", "@FILE@"}}, true, {}},
    {"NoneStartsAndTheMessageNamesWhatWasTried", "gone-editor -w", std::nullopt, {"gone-editor"},
     {{"gone-editor", "-w", "@FILE@"}}, false,
     {"No text editor could be started", "$VISUAL \"gone-editor -w\"", "No such file or directory",
      "xdg-mime query default text/plain: could not be run"}},
    {"NoDefaultForTextAndNoVisual", nullptr, "\n", {}, {}, false,
     {"$VISUAL: not set", "xdg-mime query default text/plain: no default application"}},
    {"DesktopDefaultWithoutItsEntry", nullptr, "telvano-missing-editor.desktop\n", {}, {}, false,
     {"telvano-missing-editor.desktop: its desktop entry was not found"}},
    {"DesktopDefaultThatCannotStart", nullptr, "telvano-test-editor.desktop\n", {"test-editor"},
     {{"test-editor", "--new-window", "@FILE@"}}, false,
     {"telvano-test-editor.desktop: test-editor could not be started"}},
};

class SettingFilesEditor : public SettingFilesTest, public ::testing::WithParamInterface<EditorCase> {};

// "Edit with notepad" started a fixed gedit; now the user's editor:
// $VISUAL, else the desktop's default for text/plain, waited for; when none
// can be started the message says what was tried.
TEST_P(SettingFilesEditor, TheUsersEditorChangesTheFileLoggerAndItsFile) {
  const EditorCase& c = GetParam();
  // The Exec line gives the command, with %F standing for the file. The second group has an Exec
  // line of its own; "--other" must not turn up in a run, so the reader has to stop at the main
  // group.
  testsupport::WriteFile(home.Path("data/applications/telvano-test-editor.desktop"),
                         "[Desktop Entry]\nName=Test Editor\nExec=test-editor --new-window %F\nType=Application\n"
                         "[Desktop Action new]\nExec=test-editor --other %F\n");
  VisualVariable visual(c.visual);
  EditorProcesses processes;
  processes.MimeAnswer = c.mimeAnswer;
  processes.Missing = c.missing;
  processes.EditFolder = home.Path("tmp/");
  platform::ScopedProcesses scoped(processes);
  Open("edit.LDD");
  start.Tree.Selected = LoggerNode();
  const std::string before = testsupport::ReadFile(home.Path("edit.LDD"));
  std::string message;
  // Queued just for the cases in which no editor starts; the check of Pending() at the end shows
  // that it was used.
  if (!c.edited) ui.ExpectMessage("No text editor could be started");
  files.EditWithNotepad();
  ASSERT_EQ(processes.Runs.size(), c.runs.size());
  for (std::size_t i = 0; i < c.runs.size(); ++i) {
    ASSERT_EQ(processes.Runs[i].size(), c.runs[i].size());
    // Leaves out the last word, the "@FILE@" mark, as the real path is known only at run time and
    // is checked separately below. Writing w + 1 keeps the unsigned count from wrapping when a run
    // is empty.
    for (std::size_t w = 0; w + 1 < c.runs[i].size(); ++w) EXPECT_EQ(processes.Runs[i][w], c.runs[i][w]);
    // The editor is given the private copy of the setting, not the file.
    EXPECT_NE(processes.Runs[i].back(), home.Path("edit.LDD"));
    EXPECT_EQ(processes.Runs[i].back().rfind(home.Path("tmp/"), 0), 0u) << processes.Runs[i].back();
  }
  // The desktop is asked only when $VISUAL did not do the job. The first case has a working
  // $VISUAL and gives 0; an unset variable or a program that cannot start gives 1.
  EXPECT_EQ(processes.Queries, c.visual && c.edited && c.missing.empty() ? 0 : 1);
  if (c.edited) {
    // The edit has to arrive in two places, the open logger's channels and the setting file
    // itself.
    EXPECT_EQ((*Logger()->Channels())[0]->Data.Name.Name.str(), "Fast");
    EXPECT_NE(testsupport::ReadFile(home.Path("edit.LDD")).find("Fast"), std::string::npos);
  } else {
    EXPECT_EQ((*Logger()->Channels())[0]->Data.Name.Name.str(), "Speed");
    EXPECT_EQ(testsupport::ReadFile(home.Path("edit.LDD")), before);
    // The last entry of the history is the message just shown. Its text must hold each part listed
    // for the case, so the user learns what was tried.
    const auto shown = ui.History();
    ASSERT_FALSE(shown.empty());
    for (const std::string& part : c.message) EXPECT_NE(shown.back().text.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(ui.Pending(), 0u);
  // The private copy must be gone whether the edit worked or not.
  EXPECT_TRUE(std::filesystem::is_empty(home.Path("tmp")));
}

INSTANTIATE_TEST_SUITE_P(, SettingFilesEditor, ::testing::ValuesIn(kEditorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The editor leaves a text that is no setting: the file logger keeps its
// channels and its file stays as it was, and the user is told once. The
// fault: the edit ended without a word.
TEST_F(SettingFilesTest, AnEditedTextThatIsNoSettingIsToldAndChangesNothing) {
  VisualVariable visual("my-editor");
  EditorProcesses processes;
  processes.EditFolder = home.Path("tmp/");
  processes.Leaves = std::string("\x89PNG\r\n\x1a\nno setting at all\r\n", 24);
  platform::ScopedProcesses scoped(processes);
  Open("edit.LDD");
  start.Tree.Selected = LoggerNode();
  const std::string before = testsupport::ReadFile(home.Path("edit.LDD"));
  ui.ExpectMessage("The edited text is not a setting");
  files.EditWithNotepad();
  // The editor ran once: a text that is refused does not open it again.
  EXPECT_EQ(processes.Runs.size(), 1u);
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_EQ((*Logger()->Channels())[0]->Data.Name.Name.str(), "Speed");
  EXPECT_EQ(testsupport::ReadFile(home.Path("edit.LDD")), before);
  EXPECT_TRUE(std::filesystem::is_empty(home.Path("tmp")));
}

TEST_F(SettingFilesTest, ReloadingAnOpenFileClearsTheMarks) {
  Open("re.LDD");
  start.Tree.Selected = LoggerNode();
  (*Logger()->Channels())[0]->Data.Name.Name = "Changed";
  start.MarkChanged(LoggerObjectId(*start.Comm.Systems(), *Logger()), true);
  EXPECT_TRUE(files.ReloadOpenFile(home.Path("RE.LDD"))) << "names compared without regard to case";
  EXPECT_FALSE(Logger()->Setting.SettingChanged);
  // The channel was renamed in memory alone, so reading "Speed" here shows that the file's content
  // has replaced it.
  EXPECT_EQ((*Logger()->Channels())[0]->Data.Name.Name.str(), "Speed");
  // Adds up the flags over the whole tree, since marking a logger may also have marked other
  // nodes.
  int marked = 0;
  start.Tree.ForEach([&](TTreeNode& n) { marked += n.Changed; });
  EXPECT_EQ(marked, 0);
  // A file that no logger has open is not opened by this call; it just returns false.
  EXPECT_FALSE(files.ReloadOpenFile(home.Path("other.LDD")));
}

// Channel commands on file loggers: a channel added to a setting file is
// read again by the file logger of that file; a channel removed from a file
// logger leaves its file; a channel copied to all open files is dropped
// onto every other file logger.

TEST_F(SettingFilesTest, ChannelsAddedToRemovedFromAndCopiedToOpenFiles) {
  const int a = Open("a.LDD");
  const int sensors = Open("sensors.LDD");
  const int c = Open("c.LDD");
  TChannelCommands channels{start};
  TApplyCommands apply{start};
  TTreeEditing edit{start, channels};
  // Finds the node by system and channel index at the moment of the call, as indexes and nodes can
  // change when a command adds or removes a channel.
  auto channelNode = [&](int system, int index) {
    return start.Tree.FindNodeByData(ChannelObjectId(*start.Comm.Systems(), *Logger(system), index));
  };
  const int before = Logger(sensors)->Channels()->Count();
  start.Tree.Selected = channelNode(a, 1);
  channels.AddChannelToFile(home.Path("sensors.LDD"));
  EXPECT_EQ(Logger(sensors)->Channels()->Count(), before + 1) << "the open file logger read its file again";
  // Indexes count from 0, so the old number of channels is the index of the one added at the end.
  // "Rpm" is channel 1 of a.LDD, selected above.
  EXPECT_EQ((*Logger(sensors)->Channels())[before]->Data.Name.Name.str(), "Rpm");

  start.Tree.Selected = channelNode(c, 0);
  channels.RemoveChannelFromFile();
  EXPECT_EQ(Logger(c)->Channels()->Count(), 3);
  // The later channels move up by one, so "Rpm" now stands where "Speed" was.
  EXPECT_EQ((*Logger(c)->Channels())[0]->Data.Name.Name.str(), "Rpm");
  EXPECT_EQ(testsupport::ReadFile(home.Path("c.LDD")).find("Speed"), std::string::npos);

  std::vector<std::string> targets;
  // Takes the place of the real copying and only notes the target, so the test sees which loggers
  // would receive the channel without changing them.
  edit.Hooks().CopySetting = [&](TBasicLogger&, TBasicLogger& target, int kind, bool, int, int source) {
    targets.push_back(target.LoggerName() + " " + std::to_string(kind) + " " + std::to_string(source));
    return true;
  };
  start.Tree.Selected = channelNode(a, 2);
  edit.CopyChannelToAllOpenFiles();
  // Three files are open and the channel's own logger is left out, which makes two targets.
  EXPECT_EQ(targets.size(), 2u);
  EXPECT_EQ(start.Tree.Selected, channelNode(a, 2)) << "the channel's node is selected again";
}

TEST_F(SettingFilesTest, TheTextOfANodeByItsKind) {
  Open("node.LDD");
  auto has = [](const std::string& text, const char* part) { return text.find(part) != std::string::npos; };
  start.Tree.Selected = LoggerNode();
  std::string text = files.NodeText();
  // The logger's node gives the whole setting: its general sections as well as the channels.
  EXPECT_TRUE(has(text, "[200]") && has(text, "[300]") && has(text, "[100]"));
  start.Tree.Selected = TLoggerTree::FindChildByKind(LoggerNode(), nodekind::Channels);
  ASSERT_NE(start.Tree.Selected, nullptr);
  text = files.NodeText();
  EXPECT_TRUE(has(text, "[300]") && has(text, "[303]"));
  EXPECT_FALSE(has(text, "[200]"));
  start.Tree.Selected = start.Tree.FindNodeByData(ChannelObjectId(*start.Comm.Systems(), *Logger(), 1));
  text = files.NodeText();
  EXPECT_TRUE(has(text, "[301]"));
  // A channel's text is its own section alone. Channel index 1 belongs to [301], so neither
  // neighbour may appear.
  EXPECT_FALSE(has(text, "[300]") || has(text, "[302]"));
  TTreeNode* unknown = LoggerNode()->AddChild(19, "x");
  start.Tree.Selected = unknown;
  // A kind without a text of its own gives an empty string.
  EXPECT_EQ(files.NodeText(), "");

  // Saved under the chosen name, which joins the history.
  start.Tree.Selected = LoggerNode();
  std::string proposed;
  files.Hooks().AskSaveFileName = [&](const std::string&, const std::string&, const std::string&, std::string& f) {
    // The name arrives in f as the proposal and leaves in it as the user's choice, so it has to be
    // noted before it is overwritten.
    proposed = f;
    f = home.Path("part.LDD");
    return true;
  };
  files.SaveNodeAsText();
  EXPECT_EQ(proposed, "Sim Logger");
  EXPECT_TRUE(has(testsupport::ReadFile(home.Path("part.LDD")), "[200]"));
  EXPECT_EQ(files.FileHistoryList.front(), home.Path("part.LDD"));
}

TEST_F(SettingFilesTest, AFileLoggerIsNamedAfterItsFileUnlessItsSettingNamesIt) {
  const std::string text = simfix::Ldd("basic.LDD");
  // Stops the test here if the section is missing, since substr would throw at npos.
  ASSERT_NE(text.find("[300]"), std::string::npos);
  // Begins at the channels, leaving out the earlier sections with the logger's name, so the file
  // name has to supply one.
  const std::string channels = text.substr(text.find("[300]"));
  // Only the last extension is cut off: "Run.2024.ldd" gives "Run.2024". The third row keeps the
  // name from its setting, although the file is called Kart.
  struct Row {
    const char* file;
    std::string text;
    const char* name;
  } rows[] = {
      {"CustomSensors.LDD", channels, "CustomSensors"},
      {"Run.2024.ldd", channels, "Run.2024"},
      {"Kart.LDD", text, "Sim Logger"},
  };
  int system = 0;
  for (const Row& r : rows) {
    testsupport::WriteFile(home.Path(r.file), r.text);
    ASSERT_GT(start.Comm.OpenFileLogger(home.Path(r.file)), 0) << r.file;
    ++system;
    EXPECT_EQ(Logger(system)->Setting.LoggerSetting.Name, r.name) << r.file;
  }
}

// "Save subtree in file" on one table also keeps it as a table file in the
// table folder (made when missing), never over an existing one; a branch of
// tables, or a table numbered 254 or above, gives none.
TEST_F(SettingFilesTest, ASingleSavedTableAlsoBecomesATableFile) {
  Open("tables.LDD");
  // Neither of the two folder levels exists yet, so the first table saved has to create both.
  const std::string tables = home.Path("fresh/tables") + "/";
  files.Hooks().TablePath = [&] { return tables; };
  files.Hooks().AskSaveFileName = [&](const std::string&, const std::string&, const std::string&, std::string& f) {
    f = home.Path("part.LDD");
    return true;
  };
  TTreeNode* branch = TLoggerTree::FindChildByKind(LoggerNode(), nodekind::Tables);
  ASSERT_NE(branch, nullptr);
  // The branch holds a group of the two tables.
  auto table = [&](std::size_t i) {
    // Starts from the logger's node at each call instead of keeping a pointer. at() throws on a
    // missing child rather than reading past the end.
    return TLoggerTree::FindChildByKind(LoggerNode(), nodekind::Tables)->Children.at(0)->Children.at(i).get();
  };
  ASSERT_EQ(branch->Children.size(), 1u);
  ASSERT_EQ(branch->Children[0]->Children.size(), 2u);
  // Both levels above the tables are tried, the branch and the group inside it. The folder itself
  // must still be missing afterwards.
  for (TTreeNode* several : {branch, branch->Children[0].get()}) {
    start.Tree.Selected = several;
    files.SaveNodeAsText();
    EXPECT_FALSE(std::filesystem::exists(tables)) << "several tables give no table file, kind " << several->Kind;
  }

  start.Tree.Selected = table(0);
  files.SaveNodeAsText();
  const std::string written = testsupport::ReadFile(tables + "Table0.TBL");
  EXPECT_NE(written.find("[400]"), std::string::npos);
  EXPECT_EQ(written, testsupport::ReadFile(home.Path("part.LDD"))) << "the same text as the saved subtree";

  // Put there beforehand with other content, so an overwrite would show.
  testsupport::WriteFile(tables + "Table1.TBL", "old");
  start.Tree.Selected = table(1);
  files.SaveNodeAsText();
  EXPECT_EQ(testsupport::ReadFile(tables + "Table1.TBL"), "old") << "an existing table file stays";
  // The subtree file is still written with the second table, [401]; just the extra table file is
  // left out.
  EXPECT_NE(testsupport::ReadFile(home.Path("part.LDD")).find("[401]"), std::string::npos);

  // Removes the result of the first save, so that the file's existence below depends on the table
  // number alone.
  std::filesystem::remove(tables + "Table0.TBL");
  Logger()->Setting.TableSetting[0].Number = 254;
  start.Tree.Selected = table(0);
  files.SaveNodeAsText();
  EXPECT_FALSE(std::filesystem::exists(tables + "Table0.TBL")) << "table 254";
  // 253 is the highest number that still gives a file. The file keeps the name Table0.TBL, so the
  // name does not follow this number.
  Logger()->Setting.TableSetting[0].Number = 253;
  files.SaveNodeAsText();
  EXPECT_TRUE(std::filesystem::exists(tables + "Table0.TBL")) << "table 253";
}

}  // namespace SettingFilesTestFile
