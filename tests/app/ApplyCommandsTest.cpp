// Apply and the setting transfers of the main window against the simulated
// logger over TCP: edits written and read back, the marks, the question
// before recorded data is lost, the lock of a recording logger, refused
// writes, the difference report, and the commands that send a setting
// from outside (file, coded dealer/factory file, spreadsheet, single
// parameter, permanent storing, reset to defaults).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/start/ApplyCommands.h"
#include "app/start/MainWindowStart.h"
#include "comm/BasicLogger.h"
#include "comm/CommEvents.h"
#include "comm/SettingDifferences.h"
#include "comm/SingleParameter.h"
#include "comm/SuspendStack.h"
#include "frame/CodedSettingFile.h"
#include "frame/FrameWidgets.h"
#include "frame/StatusWindow.h"
#include "frame/ParamHandler.h"
#include "frame/SettingsHelpers.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "settings/FileHelpers.h"
#include "tests/comm/SimFixture.h"
#include "tests/settings/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace {

std::string LoggerAt(int address, const std::string& name, const std::function<void(loggersim::SettingStore&)>& edit = {}) {
  loggersim::SettingStore s;
  s.Load(simfix::Ldd("basic.LDD"));
  s.SetHexField("200", "5", 0, static_cast<std::uint32_t>(address));
  s.SetHexField("200", "4", 3, 0x1234);
  s.SetField("200", "1", 0, name);
  if (edit) edit(s);
  return s.PartText(0);
}

// A scripted UI that runs a callback when a message containing a text shows.
class HookedUi : public platform::ScriptedUi {
 public:
  HookedUi() : platform::ScriptedUi([](const std::string&) {}) {}
  std::string trigger;
  std::function<void()> onTrigger;
  void ShowMessage(const std::string& text, platform::MessageKind kind, const std::string& caption) override {
    platform::ScriptedUi::ShowMessage(text, kind, caption);
    if (!trigger.empty() && text.find(trigger) != std::string::npos && onTrigger) onTrigger();
  }
};

class ApplyView : public TMainWindowView {
 public:
  TApplyCommands* apply = nullptr;
  std::vector<std::string> calls;
  void ApplyButtonClick() override {
    if (apply) apply->ApplyButtonClick();
  }
  void EnableApply(bool on) override { calls.push_back(on ? "apply on" : "apply off"); }
  void ShowAutoSendWindow() override { calls.push_back("auto send window"); }
};

class ApplyCommandsTest : public ::testing::Test {
 protected:
  void Start(const std::function<void(loggersim::SettingStore&)>& edit = {}) {
    platform::SetUi(&ui);
    sim.AddLogger(LoggerAt(0x11, "Simkart", edit));
    const int port = sim.StartTcp(0);
    testsupport::WriteFile(home.Path("Telvano.Ini"),
                           "[COM]\r\nSerial Communication=0\r\nTCP Communication=1\r\nTCP IP Adresses=127.0.0.1\r\n"
                           "TCP Usage=1\r\nTCP Port=" + std::to_string(port) + "\r\nSearchAdress=17,\r\n");
    ParamHandler = new TParamHandler(home.Path("Telvano.Ini"));
    SetSearchSuspendCount(0);
    SetCommEventSink([h = window->Handle()](std::uint32_t m, std::int64_t w, std::int64_t l) {
      platform::PostWindowMessage(h, m, w, l);
    });
    CommunicationHooks() = {};
    view.apply = &apply;
    start.SetView(&view);
    apply.Hooks().PostApplyAgain = [this] { ++applyAgainPosted; };
    apply.Hooks().PrivateTempFolder = [this] {
      std::filesystem::create_directories(home.Path("tmp"));
      std::filesystem::permissions(home.Path("tmp"), std::filesystem::perms::owner_all);
      return home.Path("tmp") + "/";
    };
    start.HandleMainEvent(11, 0);
    ASSERT_TRUE(WaitForLogger());
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !InSearch; }, 60000));
    start.Tree.Selected = LoggerNode();
    sim.ClearReceivedFrames();
  }
  void TearDown() override {
    start.Close();
    SetCommEventSink({});
    SetSearchSuspendCount(0);
    delete ParamHandler;
    ParamHandler = nullptr;
    platform::SetUi(nullptr);
    SetDocumentOpener({});
    sim.Stop();
  }
  TTreeNode* LoggerNode() {
    for (auto& r : start.Tree.Roots)
      if (IsLoggerNodeKind(r->Kind)) return r.get();
    return nullptr;
  }
  bool WaitForLogger() {
    return testsupport::ProcessEventsUntil([&] {
      TTreeNode* n = LoggerNode();
      return n && TLoggerTree::FindChildByKind(n, nodekind::Channels) &&
             TLoggerTree::FindChildByKind(n, nodekind::Channels)->HasChildren();
    }, 60000);
  }
  TBasicLogger* Logger() {
    auto lock = start.Comm.Systems()->Lock();
    return start.Tree.GetLoggerFromNode(LoggerNode());
  }
  // Renames the first channel as the channel editor would (event 1000 on it).
  void RenameFirstChannel(const std::string& name) {
    TBasicLogger* l = Logger();
    ASSERT_NE(l, nullptr);
    (*l->Channels())[0]->Data.Name.Name = name;
    start.MarkChanged(ChannelObjectId(*start.Comm.Systems(), *l, 0));
  }
  int Count(const std::string& command) {
    int n = 0;
    for (const auto& f : sim.ReceivedFrames()) n += f.Command == command;
    return n;
  }
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    for (const auto& s : ui.History()) out.push_back(s.text);
    return out;
  }
  int MarkedNodes() {
    int n = 0;
    start.Tree.ForEach([&](TTreeNode& node) { n += node.Changed; });
    return n;
  }

  testsupport::TempHome home;
  HookedUi ui;
  loggersim::LoggerSim sim;
  ApplyView view;
  int applyAgainPosted = 0;
  TMainWindowStart* startPtr = nullptr;
  std::unique_ptr<platform::MessageWindow> window = std::make_unique<platform::MessageWindow>(
      "TestApplyCommands", [this](const platform::WindowMessage& m) {
        return startPtr ? startPtr->HandleWindowMessage(m.Msg, m.WParam, m.LParam) : 0;
      });
  TMainWindowStart start{window->Handle(), {}};
  TApplyCommands apply{start};
  bool hooked = [this] {
    startPtr = &start;
    return true;
  }();
};

}  // namespace

TEST_F(ApplyCommandsTest, AnEditIsWrittenReadBackAndTheMarksClear) {
  Start();
  RenameFirstChannel("Drehzahl");
  EXPECT_TRUE(start.ApplyEnabled);
  EXPECT_GT(MarkedNodes(), 0);
  apply.ApplyButtonClick();
  EXPECT_EQ(sim.Logger(0).Setting().Field("300", "4", 0), "Drehzahl");
  EXPECT_EQ(MarkedNodes(), 0);
  EXPECT_FALSE(start.ApplyEnabled);
  EXPECT_EQ(view.calls.back(), "apply off");
  EXPECT_FALSE(Logger()->Setting.SettingChanged);
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0);
  EXPECT_TRUE(ui.History().empty());

  // A second edit and a close answered Yes: applied, the window may close.
  RenameFirstChannel("Tempo");
  ui.ExpectQuestion(platform::Answer::Yes, "Text 1300002");
  EXPECT_TRUE(start.CloseQuery());
  EXPECT_EQ(sim.Logger(0).Setting().Field("300", "4", 0), "Tempo");
}

TEST_F(ApplyCommandsTest, ARefusedWriteIsReportedAndKeepsTheMarksAndTheWindowOpen) {
  Start();
  LogCapture log;
  RenameFirstChannel("Drehzahl");
  sim.Logger(0).AddFault({loggersim::FaultKind::Refuse, "CW", 0, -1});
  ui.ExpectMessage("Text 2000100 Simkart");
  apply.ApplyButtonClick();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Text 2000100 Simkart"}));
  bool warned = false;
  for (const auto& line : log.Lines()) warned = warned || line.find("Text 2000100 Simkart") != std::string::npos;
  EXPECT_TRUE(warned);
  EXPECT_GT(MarkedNodes(), 0);
  EXPECT_TRUE(start.ApplyEnabled);
  EXPECT_TRUE(Logger()->Setting.SettingChanged);
  EXPECT_EQ(sim.Logger(0).Setting().Field("300", "4", 0), "Speed");
  EXPECT_EQ(apply.FailedInLastApply(), 1);

  ui.ExpectQuestion(platform::Answer::Yes, "Text 1300002");
  ui.ExpectMessage("Text 2000100 Simkart");
  EXPECT_FALSE(start.CloseQuery());
  EXPECT_EQ(SearchSuspendStack.SuspendCount(), 0);
}

TEST_F(ApplyCommandsTest, NothingChangedWritesNothing) {
  Start();
  apply.ApplyButtonClick();
  EXPECT_EQ(Count("CW"), 0);
  EXPECT_EQ(Count("RP"), 0);
  EXPECT_TRUE(ui.History().empty());
}

// A recording logger holding data: one question; No writes and clears
// nothing; Yes writes and then clears the memory unless hardware 9; a
// refused write keeps the data.
TEST_F(ApplyCommandsTest, RecordedDataAsksOnceAndIsClearedOnlyAfterAGoodWrite) {
  struct Row {
    const char* what;
    platform::Answer answer;
    int hardware;
    bool refuse;
    int writes, clears;
    bool marksStay;
  } rows[] = {
      {"No ends the write part", platform::Answer::No, 1, false, 0, 0, true},
      {"Yes writes, then clears", platform::Answer::Yes, 1, false, 1, 1, false},
      {"hardware 9 keeps its memory", platform::Answer::Yes, 9, false, 1, 0, false},
      {"a refused write keeps the data", platform::Answer::Yes, 1, true, 1, 0, true},
  };
  Start([](loggersim::SettingStore& s) {
    s.SetHexField("200", "3", 0, 1);  // bank 1
    s.SetHexField("200", "3", 1, 5);  // pointer 5
  });
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    sim.Logger(0).EditSetting([](loggersim::SettingStore& s) {
      s.SetHexField("200", "3", 0, 1);
      s.SetHexField("200", "3", 1, 5);
    });
    sim.Logger(0).ClearFaults();
    Logger()->Setting.LoggerSetting.Version.HardwareNr = r.hardware;
    RenameFirstChannel("Drehzahl");
    sim.ClearReceivedFrames();
    if (r.refuse) sim.Logger(0).AddFault({loggersim::FaultKind::Refuse, "CW", 0, -1});
    ui.ExpectQuestion(r.answer, "Text 1009001");
    if (r.refuse) ui.ExpectMessage("Text 2000100");
    apply.ApplyButtonClick();
    EXPECT_EQ(ui.Pending(), 0u);
    EXPECT_TRUE(ui.Unexpected().empty());
    EXPECT_EQ(Count("CW") > 0 ? 1 : 0, r.writes);
    EXPECT_EQ(Count("RP"), r.clears);
    EXPECT_EQ(MarkedNodes() > 0, r.marksStay);
    EXPECT_EQ(start.ApplyEnabled, r.marksStay);
    if (r.clears) EXPECT_EQ(sim.Logger(0).Setting().HexField("200", "3", 1), 0u);
    else EXPECT_EQ(sim.Logger(0).Setting().HexField("200", "3", 1), 5u);
    // Clear the state for the next row.
    Logger()->Setting.SettingChanged = false;
    start.Tree.UnmarkAllNodes();
    start.ApplyEnabled = false;
  }
}

TEST_F(ApplyCommandsTest, ALoggerLockedByRecordingIsNotWrittenAndApplyRunsAgainOnceTheLockIsGone) {
  Start([](loggersim::SettingStore& s) { s.SetHexField("200", "2", 3, 0x100); });
  RenameFirstChannel("Drehzahl");
  // Still locked at the second look: nothing posted.
  ui.ExpectMessage("Text 4090000\r\rText 4090001");
  apply.ApplyButtonClick();
  EXPECT_EQ(Count("CW"), 0);
  EXPECT_EQ(applyAgainPosted, 0);
  EXPECT_GT(MarkedNodes(), 0);
  EXPECT_TRUE(Logger()->Setting.SettingChanged);

  // The recording stops while the message is shown: Apply is posted again.
  ui.trigger = "Text 4090000";
  ui.onTrigger = [this] { sim.Logger(0).EditSetting([](loggersim::SettingStore& s) { s.SetHexField("200", "2", 3, 0); }); };
  ui.ExpectMessage("Text 4090000");
  apply.ApplyButtonClick();
  EXPECT_EQ(applyAgainPosted, 1);
  EXPECT_EQ(Count("CW"), 0);
  apply.ApplyButtonClick();
  EXPECT_GT(Count("CW"), 0);
  EXPECT_EQ(MarkedNodes(), 0);
}

TEST_F(ApplyCommandsTest, TheDifferenceReportIsWrittenAndAnUnwritableOneIsLogged) {
  Start();
  ParamHandler->IniFile->WriteBool("Special", "CompareSentSetting", true);
  std::vector<std::string> opened;
  SetDocumentOpener([&](const std::string& path) { opened.push_back(path); });
  // The copy taken before the write wants a unit the device does not keep.
  apply.Hooks().DuplicateSetting = [](const TSetting& source, TSetting& dest) {
    dest = source;
    (*dest.ChannelSetting)[0]->Data.Name.Dimension = "km/h";
  };
  RenameFirstChannel("Drehzahl");
  apply.ApplyButtonClick();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(SettingDifferenceFileName()));

  // The report's folder cannot be made: logged, Apply finishes.
  LogCapture log;
  const std::string folder = std::filesystem::path(SettingDifferenceFileName()).parent_path();
  std::filesystem::remove_all(folder);
  testsupport::WriteFile(folder, "in the way");
  RenameFirstChannel("Tempo");
  apply.ApplyButtonClick();
  EXPECT_EQ(sim.Logger(0).Setting().Field("300", "4", 0), "Tempo");
  EXPECT_EQ(MarkedNodes(), 0);
  bool logged = false;
  for (const auto& line : log.Lines()) logged = logged || line.find("difference report") != std::string::npos;
  EXPECT_TRUE(logged);
  std::filesystem::remove(folder);
}

TEST_F(ApplyCommandsTest, MakeSettingPermanentReportsTheDevicesAnswer) {
  Start();
  ResetPasswordGrants();
  struct Password : TFrameWidgets {
    int asked = 0;
    std::unique_ptr<TStatusWindowView> CreateStatusWindow(QWidget*) override { return nullptr; }
    void SetWaitCursor(bool) override {}
    void SetDialogOwner(QWidget*) override {}
    QWidget* MainForm() override { return nullptr; }
    bool AskPassword(const std::string&, const std::string&, std::string& text) override {
      ++asked;
      text = "mohra";  // the default store-permanent password
      return true;
    }
  } widgets;
  TFrameWidgets* previous = FrameWidgets();
  InstallFrameWidgets(&widgets);
  ui.ExpectMessage("Text 3040000");
  apply.MakeSettingPermanent();
  EXPECT_EQ(Count("FC") + Count("FK"), 1);
  sim.Logger(0).AddFault({loggersim::FaultKind::Refuse, "", 0, -1});
  ui.ExpectMessage("Text 3040001");
  apply.MakeSettingPermanent();
  sim.Logger(0).ClearFaults();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Text 3040000", "Text 3040001"}));
  EXPECT_EQ(widgets.asked, 1);
  InstallFrameWidgets(previous);
  ResetPasswordGrants();
}
