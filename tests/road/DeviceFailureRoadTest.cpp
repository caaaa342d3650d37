// The failure roads of the device link and of the main window's device
// commands, one row each, as a user meets them: the real main window against
// the simulated logger, the failure switched on in the simulator (a device
// that stops answering or refuses, a link that drops, an address or port
// that cannot be reached), the user's steps through the window, and then
// what the user must find: the message in the program's own words (or, where
// the program tells only its log, the log line), nothing half done on the
// device, and a program that goes on working: once the failure has gone, a
// channel renamed on its page and applied reaches the device, and the log
// still gets lines.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "comm/PortDiscovery.h"
#include "editors/channel/ChannelSettFrame.h"
#include "settings/SettingsServices.h"
#include "tools/loggersim/BankEncoder.h"
#include "tests/road/ProgramDialogs.h"
#include "tests/road/RoadSteps.h"

namespace DeviceFailureRoadTestFile {

using road::Settle;
using testsupport::ProcessEventsUntil;
using testsupport::ProgramWindow;
using testsupport::SimLink;

// The program's log, as far as this row wrote it (the log file of the test
// program is one for all its tests; a row reads what it added).
class LogSince {
 public:
  LogSince() : start_(Size()) {}
  std::string Text() const {
    const std::string all = testsupport::ReadFile(Path());
    return all.size() > start_ ? all.substr(start_) : std::string();
  }
  bool Has(const std::string& part) const { return Text().find(part) != std::string::npos; }
  static std::string Path() {
    const char* state = std::getenv("XDG_STATE_HOME");
    return std::string(state ? state : "") + "/Telvano/Protocol/telvano.log";
  }
  static std::size_t Size() {
    std::error_code ec;
    const auto n = std::filesystem::file_size(Path(), ec);
    return ec ? 0 : static_cast<std::size_t>(n);
  }

 private:
  std::size_t start_;
};

inline std::string T(int number) { return SettingsServices().TranslatorText(number); }

struct Road {
  ProgramWindow& Program;
  const LogSince& Log;
  // The simulator's number of the failure the row switched on before the
  // program started (-1: none).
  int StartFault = -1;
  loggersim::SimLogger& Device() { return Program.Sim().Logger(0); }
};

struct FailureRow {
  const char* Name;
  SimLink Link;
  // The program's start as this road needs it (more addresses or ports, the
  // logger's own setting, a recording).
  std::function<void(testsupport::ProgramWindowOptions&)> Setup;
  // The failure, the user's steps and the checks of what the user meets.
  std::function<void(Road&)> Steps;
  // A failure already there when the program first reads the logger.
  std::optional<loggersim::Fault> AtStart = std::nullopt;
};

loggersim::Fault FaultOf(loggersim::FaultKind kind, const char* command, int param = 0, int times = 1) {
  loggersim::Fault f;
  f.Kind = kind;
  f.Command = command;
  f.Param = param;
  f.Times = times;
  return f;
}

// The Simkart logger at another address.
std::string SimkartAt(int address) {
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLogger());
  s.SetHexField("200", "5", 0, static_cast<std::uint32_t>(address));
  return s.PartText(0);
}

// "01 Speed" switched on and 3000 vectors recorded.
void WithRecording(testsupport::ProgramWindowOptions& o) {
  o.Loggers = {testsupport::SimkartLoggerWithSpeedOn()};
  o.SimReady = [](loggersim::LoggerSim& sim) { loggersim::RecordLoggerMemory(sim.Logger(0), 3000); };
}

// Where the device's recording ends (its memory fields AktBank, Pointer).
std::string RecordingEnd(Road& r) {
  const loggersim::SettingStore s = r.Device().Setting();
  return s.Field("200", "3", 0) + "," + s.Field("200", "3", 1);
}

// The first channel's name field on its page, after a click on the channel.
QLineEdit* NameField(ProgramWindow& program) {
  road::ClickItem(program.Main().LoggerTree(), program.Item("01 "));
  Settle();
  return qobject_cast<QLineEdit*>(program.Main().ChannelSettFrame()->Control("NameEdit"));
}

// "X" typed after the first channel's name: Apply is offered.
void RenameFirstChannel(Road& r) {
  road::TypeAtEnd(NameField(r.Program), "X");
  ASSERT_TRUE(ProcessEventsUntil([&] { return r.Program.Start().ApplyEnabled; }, 5000));
}

// What the program said so far, for a failure's message.
std::string Seen(ProgramWindow& program) {
  std::string all;
  for (const auto& h : program.Ui().History()) all += "said: " + h.text + "\n";
  return all;
}

// Apply pressed; returns once the program said all the row expects.
void PressApply(Road& r) {
  road::ClickToolButton(&r.Program.Main(), "ApplyButton");
  ASSERT_TRUE(ProcessEventsUntil([&] { return r.Program.Ui().Pending() == 0; }, 30000)) << Seen(r.Program);
  Settle();
}

bool Marked(ProgramWindow& program) {
  bool any = false;
  program.Start().Tree.ForEach([&](TTreeNode& n) { any = any || n.Changed; });
  return any;
}

// How the program holds its first logger connected.
TConnected Connection(ProgramWindow& program) {
  TLoggerSystemCollection* systems = program.Start().Comm.Systems();
  if (!systems) return TConnected::Via_Nothing;
  auto lock = systems->Lock();
  TLoggerSystem* system = systems->GetLoggerSystem(1);
  TBasicLogger* logger = system ? system->GetLogger(1) : nullptr;
  return logger ? logger->Connected() : TConnected::Via_Nothing;
}

// The links (data sources) the program keeps.
int Links(ProgramWindow& program) {
  TLoggerSystemCollection* systems = program.Start().Comm.Systems();
  if (!systems) return 0;
  auto lock = systems->Lock();
  return systems->DataSourceCount();
}

// The logger stops answering: the log names it, it keeps its place in the
// tree; it answers again: the log says so and it is connected again.
void StopAndRevive(Road& r) {
  r.Device().AddFault(FaultOf(loggersim::FaultKind::StopAnswering, ""));
  ASSERT_TRUE(testsupport::WaitFor("the log to say the logger does not answer",
                                   [&] { return r.Log.Has("Error: " + T(2000012) + ": Simkart"); }, 60000));
  Settle();
  EXPECT_NE(r.Program.Item("Simkart"), nullptr) << road::TreeShown(r.Program);
  EXPECT_NE(r.Program.Item("01 "), nullptr) << road::TreeShown(r.Program);
  EXPECT_EQ(Connection(r.Program), TConnected::Via_Nothing);
  r.Device().Revive();
  ASSERT_TRUE(testsupport::WaitFor("the log to say the logger answers again",
                                   [&] { return r.Log.Has(T(1000908) + ": Simkart"); }, 60000));
  EXPECT_TRUE(testsupport::WaitFor("the logger to be connected again",
                                   [&] { return Connection(r.Program) == TConnected::Via_Comm; }));
}

// After a failure at the first read: the logger shows whole.
void ReadWhole(Road& r) {
  EXPECT_EQ(r.Device().FaultHits(r.StartFault), 1);
  EXPECT_NE(r.Program.Item("Simkart"), nullptr) << road::TreeShown(r.Program);
  EXPECT_NE(r.Program.Item("04 "), nullptr) << road::TreeShown(r.Program);
}

std::vector<FailureRow> Rows() {
  using loggersim::FaultKind;
  return {
      // The logger stops answering while the program polls it over the
      // serial line: nothing is removed, and once it answers again the
      // program works with it as before.
      {"DeviceStopsAnsweringAndIsTakenBackWhenItAnswersAgain", SimLink::Pty, nullptr, StopAndRevive},
      // The same for the logger whose live values the channel page shows:
      // once it answers again its live values move again.
      {"LiveLoggerStopsAnsweringAndComesBack", SimLink::Tcp,
       [](testsupport::ProgramWindowOptions& o) { o.Loggers = {testsupport::SimkartLoggerWithSpeedOn()}; },
       [](Road& r) {
         road::ClickItem(r.Program.Main().LoggerTree(), r.Program.Item("01 "));
         Settle();
         const std::uint32_t first = road::FirstChannelValue(r.Program);
         ASSERT_TRUE(testsupport::WaitFor("live values", [&] { return road::FirstChannelValue(r.Program) != first; }));
         StopAndRevive(r);
         if (::testing::Test::HasFatalFailure()) return;
         const std::uint32_t back = road::FirstChannelValue(r.Program);
         EXPECT_TRUE(
             testsupport::WaitFor("live values again", [&] { return road::FirstChannelValue(r.Program) != back; }));
       }},
      // The connection drops in the middle of the channels' answer while the
      // search reads the logger: the log says so, the link is made again and
      // the logger shows with all its channels.
      {"TcpLinkDropsWhileTheSettingIsRead", SimLink::Tcp, nullptr,
       [](Road& r) {
         EXPECT_TRUE(r.Log.Has("127.0.0.1 Disconnected!")) << r.Log.Text();
         ReadWhole(r);
       },
       FaultOf(FaultKind::DropLink, "CR", 40)},
      // One byte of the channels' answer comes garbled: the log says what
      // was wrong with the answer (the sums and the command), the read is
      // asked again and the logger shows with all its channels.
      {"GarbledAnswerWhileTheSettingIsRead", SimLink::Pty, nullptr,
       [](Road& r) {
         EXPECT_TRUE(r.Log.Has("Error: CRC-error reading setting block! CRC from logger: ")) << r.Log.Text();
         EXPECT_TRUE(r.Log.Has("Last block-command: CR Adress: 0x11")) << r.Log.Text();
         ReadWhole(r);
       },
       FaultOf(FaultKind::GarbleByte, "CR", -1)},
      // A second TCP address where no logger listens (127.0.0.2: the
      // simulator serves 127.0.0.1 only, so the connection is refused on any
      // machine): the program gives up the connection after its wait and
      // says so in its log; the logger of the first address is found and
      // used.
      {"TcpAddressWhereNoLoggerListens", SimLink::Tcp,
       [](testsupport::ProgramWindowOptions& o) {
         o.TcpAddresses = "127.0.0.1,127.0.0.2,";
         o.TcpUsage = "1,1,";
       },
       [](Road& r) {
         EXPECT_TRUE(r.Log.Has("Installing socket for 127.0.0.2...")) << r.Log.Text();
         EXPECT_TRUE(r.Log.Has("Error: TCP Connection timeout!")) << r.Log.Text();
         EXPECT_TRUE(r.Log.Has("Error: 127.0.0.2 WriteCom failed!")) << r.Log.Text();
         EXPECT_EQ(Links(r.Program), 2) << "the address is kept for the next search";
       }},
      // A second serial port whose device node does not exist: the port is
      // kept as one that does not work, the logger on the first port is
      // found and used.
      {"SerialPortThatCannotBeOpened", SimLink::Pty,
       [](testsupport::ProgramWindowOptions& o) { o.MoreSerialPorts = {{8, "/nonexistent/ttyTelvano8"}}; },
       [](Road& r) {
         const auto& failed = r.Program.Start().NotWorkingCOM;
         EXPECT_NE(std::find(failed.begin(), failed.end(), 8), failed.end());
         EXPECT_EQ(Links(r.Program), 2) << "the port is kept";
       }},
      // The device, holding a recording, refuses the write: after the
      // question about the recorded data (text 1009001, Yes) the user is told
      // in the program's words (text 2000100 and the logger's name), the log
      // keeps it as a warning, the device keeps its setting and its
      // recording (nothing is cleared), and the marks and Apply stay for the
      // next try.
      {"DeviceRefusesTheWrite", SimLink::Tcp, WithRecording,
       [](Road& r) {
         const std::string recording = RecordingEnd(r);
         ASSERT_NE(recording, "0,0") << "the device holds a recording";
         RenameFirstChannel(r);
         const int fault = r.Device().AddFault(FaultOf(FaultKind::Refuse, "CW", 0, -1));
         const std::string said = T(2000100) + " Simkart";
         r.Program.Ui().ExpectQuestion(platform::Answer::Yes, T(1009001)).ExpectMessage(said);
         PressApply(r);
         EXPECT_GE(r.Device().FaultHits(fault), 1);
         EXPECT_EQ(road::DeviceField(r.Program, "300", "4", 0), "Speed") << "the device kept its setting";
         EXPECT_EQ(r.Device().CommandCount("RP"), 0) << "the recording was cleared";
         EXPECT_EQ(RecordingEnd(r), recording);
         EXPECT_TRUE(r.Log.Has("Warning: " + said)) << r.Log.Text();
         EXPECT_TRUE(r.Program.Start().ApplyEnabled);
         EXPECT_TRUE(r.Program.Main().Action("ApplyButton")->isEnabled());
         EXPECT_TRUE(Marked(r.Program));
         EXPECT_NE(r.Program.Item("01 SpeedX"), nullptr) << "the change is kept for the next Apply";
       }},
      // The setting is written but the device refuses to clear its
      // recording afterwards: the log says so, the user is told with the
      // device's address (text 2000023, "0x11!"), the device keeps its
      // recording and holds the new name, and nothing is left to apply.
      {"DeviceRefusesToClearItsMemoryAfterTheWrite", SimLink::Tcp, WithRecording,
       [](Road& r) {
         const std::string recording = RecordingEnd(r);
         RenameFirstChannel(r);
         const int fault = r.Device().AddFault(FaultOf(FaultKind::Refuse, "RP", 0, -1));
         r.Program.Ui().ExpectQuestion(platform::Answer::Yes, T(1009001)).ExpectMessage(T(2000023) + " 0x11!");
         PressApply(r);
         EXPECT_GE(r.Device().FaultHits(fault), 1);
         EXPECT_TRUE(r.Log.Has("Error: Unable to clear memory of logger Simkart")) << r.Log.Text();
         EXPECT_EQ(road::DeviceField(r.Program, "300", "4", 0), "SpeedX");
         EXPECT_EQ(RecordingEnd(r), recording);
         EXPECT_FALSE(r.Program.Main().Action("ApplyButton")->isEnabled());
         EXPECT_FALSE(Marked(r.Program));
       }},
      // Apply while the device records (bit 8 of its status; its memory has
      // blocks): the user is told (texts 4090000 and 4090001) and nothing is
      // written; the recording stops while the box is up, and once it is
      // answered Apply runs again by itself and writes.
      {"ApplyWhileTheDeviceRecords", SimLink::Tcp,
       [](testsupport::ProgramWindowOptions& o) {
         loggersim::SettingStore s;
         s.Load(testsupport::SimkartLogger());
         s.SetHexField("200", "2", 3, 0x100);
         o.Loggers = {s.PartText(0)};
       },
       [](Road& r) {
         RenameFirstChannel(r);
         const int writes = r.Device().CommandCount("CW");
         r.Program.Ui().ExpectShownMessage(r.Program.ProgramUi(), T(4090000) + "\r\r" + T(4090001));
         road::SeenDialog seen;
         int writesWhileShown = -1;
         road::WhenShown box(road::MessageBoxWith(QString::fromStdString(T(4090000))), [&](QWidget* w) {
           writesWhileShown = r.Device().CommandCount("CW");
           r.Device().EditSetting([](loggersim::SettingStore& s) { s.SetHexField("200", "2", 3, 0); });
           road::AnswerBox(seen, Qt::Key_Return)(w);
         });
         road::ClickToolButton(&r.Program.Main(), "ApplyButton");
         ASSERT_TRUE(box.Wait()) << Seen(r.Program) << r.Log.Text();
         EXPECT_EQ(writesWhileShown, writes) << "written while locked";
         ASSERT_TRUE(
             testsupport::WaitFor("the Apply that follows to end", [&] { return !r.Program.Start().ApplyEnabled; }));
         Settle();
         EXPECT_EQ(road::DeviceField(r.Program, "300", "4", 0), "SpeedX");
         EXPECT_FALSE(Marked(r.Program));
       }},
      // The logger is to move to address 12h ("&Fix loggeradresses") but
      // refuses the command: it does not answer at the new address, so the
      // user is told that its address could not be changed from 0x11 to
      // 0x12 (text 1006007), the log says so, and the device and the
      // program keep address 11h.
      {"DeviceDoesNotTakeItsNewAddress", SimLink::Tcp, nullptr,
       [](Road& r) {
         road::ClickItem(r.Program.Main().LoggerTree(), r.Program.Item("Simkart"));
         Settle();
         r.Device().Knobs()->FaRefused = true;
         r.Program.Ui()
             .ExpectQuestion(platform::Answer::Yes, T(3050001))
             .ExpectMessage("The address of Simkart could not be changed from 0x11 to 0x12!");
         road::WhenShown dialog(road::Named("FFixAdress"), [&](QWidget* w) {
           QComboBox* addresses = nullptr;
           for (QComboBox* c : w->findChildren<QComboBox*>())
             if (!c->isEditable()) addresses = c;
           ASSERT_NE(addresses, nullptr);
           QString entry;
           for (int i = 0; i < addresses->count(); ++i)
             if (addresses->itemText(i).endsWith("(18)")) entry = addresses->itemText(i);
           road::PickFromList(addresses, entry);
           road::ClickButton(road::ButtonOf(w, "&OK"));
         });
         road::ClickMenuBar(&r.Program.Main(), {"&Device", "&Fix loggeradresses"});
         ASSERT_TRUE(dialog.Wait());
         ASSERT_TRUE(testsupport::WaitFor("the dialog to close", [&] { return !QApplication::activeModalWidget(); }));
         Settle();
         EXPECT_EQ(r.Program.Ui().Pending(), 0u) << Seen(r.Program);
         EXPECT_EQ(r.Device().Address(), 0x11);
         EXPECT_EQ(road::ProgramField(r.Program, "200", "5", 0), "11");
         EXPECT_TRUE(r.Log.Has("Setting the address of logger Simkart to 0x12 failed! Device does not answer!"))
             << r.Log.Text();
         EXPECT_NE(r.Program.Item("Simkart"), nullptr) << road::TreeShown(r.Program);
       }},
      // The export of the send identifiers once every logger was removed
      // from the tree ("&System", "Remove &All"): the user is told to select
      // a device ("Select a device first!"); nothing else is asked. The
      // search then finds the logger again.
      {"ExportWithNoDeviceInTheTree", SimLink::Tcp, nullptr,
       [](Road& r) {
         road::ClickMenuBar(&r.Program.Main(), {"&System", "Remove &All"});
         ASSERT_TRUE(ProcessEventsUntil([&] { return r.Program.Item("Simkart") == nullptr; }, 10000))
             << road::TreeShown(r.Program);
         r.Program.Ui().ExpectMessage("Select a device first!");
         road::ClickMenuBar(&r.Program.Main(), {"&File", "Ex&port", "Send identifiers", "All"});
         ASSERT_TRUE(ProcessEventsUntil([&] { return r.Program.Ui().Pending() == 0; }, 10000)) << Seen(r.Program);
         Settle();
         EXPECT_EQ(r.Program.Ui().History().size(), 1u) << Seen(r.Program);
         ASSERT_TRUE(r.Program.WaitForLogger());
       }},
      // F9 on a logger that is no recording logger (address 12h): the user is
      // told that it is none and that a download is not possible (texts
      // 3002000, 3002001); no bank is asked for, nothing is cleared.
      {"DownloadOnADeviceThatIsNoRecordingLogger", SimLink::Tcp,
       [](testsupport::ProgramWindowOptions& o) {
         o.Loggers = {SimkartAt(0x12)};
         o.SearchAddresses = "18,";
       },
       [](Road& r) {
         road::ClickItem(r.Program.Main().LoggerTree(), r.Program.Item("Simkart"));
         Settle();
         r.Program.Ui().ExpectMessage(T(3002000) + "\r\r" + T(3002001));
         r.Program.Main().activateWindow();
         ASSERT_TRUE(QTest::qWaitForWindowActive(&r.Program.Main()));
         QTest::keyClick(r.Program.Main().LoggerTree(), Qt::Key_F9);
         ASSERT_TRUE(ProcessEventsUntil([&] { return r.Program.Ui().Pending() == 0; }, 30000)) << Seen(r.Program);
         Settle();
         for (const char* bank : {"YK", "QD", "QQ", "DL", "RP"}) {
           EXPECT_EQ(r.Device().CommandCount(bank), 0) << bank;
         }
       }},
      // The bars of a channel that cannot be edited (a sub-kind of 64 and
      // more, mode below 64: "03 Temp"): the user is told to select a channel
      // (text 1000010); no bar window opens.
      {"LiveBarsOfAChannelThatCannotBeEdited", SimLink::Tcp,
       [](testsupport::ProgramWindowOptions& o) {
         loggersim::SettingStore s;
         s.Load(testsupport::SimkartLogger());
         s.SetHexField("302", "1", 1, 0x40);
         s.SetHexField("302", "1", 2, 0);
         o.Loggers = {s.PartText(0)};
       },
       [](Road& r) {
         road::ClickItem(r.Program.Main().LoggerTree(), r.Program.Item("03 "));
         Settle();
         r.Program.Ui().ExpectMessage(T(1000010));
         road::ClickMenuBar(&r.Program.Main(), {"&View", "&Graphic"});
         ASSERT_TRUE(ProcessEventsUntil([&] { return r.Program.Ui().Pending() == 0; }, 10000)) << Seen(r.Program);
         Settle();
         for (QWidget* w : QApplication::topLevelWidgets()) {
           EXPECT_FALSE(w->isVisible() && w->objectName() == "FGraphicMultiBar") << "a bar window opened";
         }
       }},
  };
}

class DeviceFailureRoad : public ::testing::TestWithParam<FailureRow> {
 protected:
  void TearDown() override {
    if (program) {
      EXPECT_EQ(program->Unexpected(), "");
    }
    program.reset();
  }
  std::unique_ptr<ProgramWindow> program;
};

TEST_P(DeviceFailureRoad, TheUserMeetsWhatTheFailureMeansAndTheProgramGoesOn) {
  const FailureRow& row = GetParam();
  const LogSince log;
  testsupport::ProgramWindowOptions options;
  options.Link = row.Link;
  options.ExtraMivo = "[telvano]\r\nPROTOCOL=ON\r\n";
  if (row.Setup) row.Setup(options);
  int startFault = -1;
  if (row.AtStart) {
    options.SimReady = [&startFault, fault = *row.AtStart, before = options.SimReady](loggersim::LoggerSim& sim) {
      if (before) before(sim);
      startFault = sim.Logger(0).AddFault(fault);
    };
  }
  program = std::make_unique<ProgramWindow>(options);
  program->Main().resize(1280, 960);
  ASSERT_TRUE(program->WaitForLogger());
  Settle();
  Road road{*program, log, startFault};
  row.Steps(road);
  if (HasFatalFailure()) return;

  // The failure has gone: a channel renamed on its page and applied reaches
  // the device, and the log still gets lines.
  road.Device().ClearFaults();
  road.Device().Revive();
  ASSERT_TRUE(testsupport::WaitFor("the search to end", [] { return !InSearch; }, 60000));
  Settle();
  const std::size_t logged = LogSince::Size();
  QLineEdit* name = NameField(*program);
  ASSERT_NE(name, nullptr);
  const std::string expected = name->text().toStdString() + "Z";
  road::TypeAtEnd(name, "Z");
  if (road::DeviceHexField(*program, "200", "3", 0) + road::DeviceHexField(*program, "200", "3", 1) > 0)
    program->Ui().ExpectQuestion(platform::Answer::Yes, T(1009001));
  road::Apply(*program);
  EXPECT_EQ(road::DeviceField(*program, "300", "4", 0), expected);
  EXPECT_FALSE(program->Main().Action("ApplyButton")->isEnabled());
  EXPECT_FALSE(Marked(*program));
  EXPECT_GT(LogSince::Size(), logged) << "the log got no line";
}

INSTANTIATE_TEST_SUITE_P(Roads, DeviceFailureRoad, ::testing::ValuesIn(Rows()),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace DeviceFailureRoadTestFile
