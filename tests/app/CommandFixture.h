/*
 * Runs the window's start logic and its command classes against a simulated logger, with a
 * scripted UI and a recording view in place of real windows. Start brings up the simulator, writes
 * an ini file that points to its port, lets the search find the logger and then clears the
 * received frames, so a test counts what follows. Tests call Start first, click a command, and
 * compare frames, view calls and messages. TearDown checks that the search thread is still the
 * same one and puts back the process-wide hooks and counts.
 */
#pragma once
// The main window's commands against the simulated logger over TCP: the
// window's logic started with one simulated device, the command classes
// beside it, and the counters the tests compare.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include "app/ApplyCommands.h"
#include "app/MainWindowStart.h"
#include "comm/BasicLogger.h"
#include "comm/CommEvents.h"
#include "comm/LinkHelpers.h"
#include "comm/SettingDifferences.h"
#include "comm/ShadowSetting.h"
#include "comm/SingleParameter.h"
#include "comm/SuspendStack.h"
#include "frame/CodedSettingFile.h"
#include "frame/FrameWidgets.h"
#include "frame/SecretSettings.h"
#include "frame/Translator.h"
#include "settings/TextHelpers.h"
#include "frame/StatusWindow.h"
#include "frame/ParamHandler.h"
#include "frame/SettingsHelpers.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "settings/FileHelpers.h"
#include "tests/comm/SimFixture.h"
#include "tests/app/ProcessState.h"
#include "tests/settings/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "app/DeviceCommands.h"
#include "editors/logger/ReSearch.h"
#include "comm/LinkHelpers.h"

namespace cmdtest {


inline std::string LoggerAt(int address, const std::string& name, const std::function<void(loggersim::SettingStore&)>& edit = {}) {
  loggersim::SettingStore s;
  s.Load(simfix::Ldd("basic.LDD"));
  s.SetHexField("200", "5", 0, static_cast<std::uint32_t>(address));
  s.SetHexField("200", "4", 3, 0x1234);
  s.SetField("200", "1", 0, name);
  // The edit runs last, so it can overwrite the address and the name set above as well as fields
  // of the basic file.
  if (edit) edit(s);
  return s.PartText(0);
}

// A scripted UI that runs a callback when a message containing a text shows.
class HookedUi : public platform::ScriptedUi {
 public:
  HookedUi() : platform::ScriptedUi([](const std::string&) {}) {}
  std::string trigger;
  std::function<void()> onTrigger;
  // The base handles the message first, so the callback finds it already dealt with. The test for
  // an empty trigger is needed because an empty text is found in every message.
  void ShowMessage(const std::string& text, platform::MessageKind kind, const std::string& caption) override {
    platform::ScriptedUi::ShowMessage(text, kind, caption);
    if (!trigger.empty() && text.find(trigger) != std::string::npos && onTrigger) onTrigger();
  }
};

// Records what the commands ask of the window as plain texts in call order; tests compare these
// texts exactly. The apply click is not recorded but passed on to the real command.
class ApplyView : public TMainWindowView {
 public:
  // Null until Start sets it; a click before that does nothing.
  TApplyCommands* apply = nullptr;
  std::vector<std::string> calls;
  void ApplyButtonClick() override {
    if (apply) apply->ApplyButtonClick();
  }
  void EnableApply(bool on) override { calls.push_back(on ? "apply on" : "apply off"); }
  void ShowAutoSendWindow() override { calls.push_back("auto send window"); }
  void Terminate() override { calls.push_back("terminate"); }
  void RefreshLiveValues() override { calls.push_back("refresh grid"); }
  void SetPollingShown(bool on) override { calls.push_back(on ? "polling on" : "polling off"); }
  void StoreEditors(bool) override { calls.push_back("store editors"); }
  void KitFrameGetData() override { calls.push_back("kit values"); }
  // Whether the search thread was running again when the kit frame was told.
  void SetKitReload() override {
    calls.push_back(SearchSuspendStack.SuspendCount() == 0 ? "kit reload" : "kit reload while paused");
  }
};

class CommandFixture : public apptest::ProcessStateTest {
 protected:
  // The address and the search list must name the same device, one in hexadecimal and the other in
  // decimal: 0x11 goes with "17,", 0x30 with "48,".
  void Start(const std::function<void(loggersim::SettingStore&)>& edit = {}, int address = 0x11,
             const std::string& search = "17,") {
    platform::SetUi(&ui);
    // "Nothing found" is a question to the user: here a failure of the
    // test, answered Cancel, never a dialog that waits for nobody.
    SetReSearchWindow([](QWidget*, TReSearch&) {
      ADD_FAILURE() << "the search found no logger (the \"Nothing found\" dialog was asked for)";
      return TReSearch::TResult::Cancel;
    });
    sim.AddLogger(LoggerAt(address, "Simkart", edit));
    // Port 0 lets the system pick a free port. The simulator therefore has to run before the ini
    // file is written, which needs the number.
    const int port = sim.StartTcp(0);
    testsupport::WriteFile(home.Path("Telvano.Ini"),
                           "[COM]\r\nSerial Communication=0\r\nTCP Communication=1\r\nTCP IP Adresses=127.0.0.1\r\n"
                           "TCP Usage=1\r\nTCP Port=" + std::to_string(port) + "\r\nSearchAdress=" + search + "\r\n");
    ParamHandler = new TParamHandler(home.Path("Telvano.Ini"));
    // The count is shared by the whole process, so a pause left by an earlier test would keep this
    // search from running.
    SetSearchSuspendCount(0);
    // Events are posted, not handled on the spot, so they reach the start logic when the event
    // loop delivers them to the window.
    SetCommEventSink([h = window->Handle()](std::uint32_t m, std::int64_t w, std::int64_t l) {
      platform::PostWindowMessage(h, m, w, l);
    });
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
    // The channels can appear in the tree while the search is still going on; the selection and
    // the frame count need it finished.
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return !InSearch; }, 60000));
    start.Tree.Selected = LoggerNode();
    sim.ClearReceivedFrames();
    // A command that locks the collection before pausing the search thread
    // would wait for the pause in vain: the thread would be replaced.
    SetSuspendWaitLimitMs(5000);
    // Remembered as the last step. If Start gave up earlier this stays null and TearDown leaves
    // out the comparison.
    searchThread = start.Comm.SearchThread();
  }
  void TearDown() override {
    if (searchThread) {
      EXPECT_EQ(start.Comm.SearchThread(), searchThread) << "the search thread did not pause";
    }
    SetSuspendWaitLimitMs(30000);
    // Closed while the ini handler, the UI and the simulator still exist; they are taken away
    // after it.
    start.Close();
    SetCommEventSink({});
    SetSearchSuspendCount(0);
    delete ParamHandler;
    ParamHandler = nullptr;
    platform::SetUi(nullptr);
    SetDocumentOpener({});
    SetReSearchWindow(nullptr);
    sim.Stop();
  }
  // Looks at the root nodes alone and gives the first logger, or null. The tree owns the node, so
  // look it up again after the tree may have changed.
  TTreeNode* LoggerNode() {
    for (auto& r : start.Tree.Roots)
      if (IsLoggerNodeKind(r->Kind)) return r.get();
    return nullptr;
  }
  bool WaitForLogger() {
    // The node is fetched anew on each try because the search is still building the tree. A logger
    // node without channels below it does not count yet.
    return testsupport::WaitFor("the logger's channels in the tree", [&] {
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
    // Marked after the new name is in place; the 0 is the index of the channel renamed above.
    start.MarkChanged(ChannelObjectId(*start.Comm.Systems(), *l, 0));
  }
  // Counts exact matches since the frames were last cleared; each comparison adds 0 or 1.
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

  // The order of these members matters: they are built from the top down and destroyed from the
  // bottom up, so the command objects go before the start logic, and that goes before the window,
  // view and simulator.
  testsupport::TempHome home;
  HookedUi ui;
  loggersim::LoggerSim sim;
  ApplyView view;
  int applyAgainPosted = 0;
  void* searchThread = nullptr;
  TMainWindowStart* startPtr = nullptr;
  // The window is needed to build the start logic, yet its handler forwards to that logic. The
  // pointer bridges this: until it is set, messages are answered with 0.
  std::unique_ptr<platform::MessageWindow> window = std::make_unique<platform::MessageWindow>(
      "TestApplyCommands", [this](const platform::WindowMessage& m) {
        return startPtr ? startPtr->HandleWindowMessage(m.Msg, m.WParam, m.LParam) : 0;
      });
  TMainWindowStart start{window->Handle(), {}};
  TApplyCommands apply{start};
  TDeviceCommands device{start, apply};
  // Exists for the side effect of its initializer. Being the last member, it sets the pointer when
  // the start logic and the commands are complete.
  bool hooked = [this] {
    startPtr = &start;
    return true;
  }();
};


}  // namespace cmdtest
