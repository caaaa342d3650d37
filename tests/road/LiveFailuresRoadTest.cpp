// The roads of the software dashboard, the live views and the telemetry
// server that end in a failure, one row each, driven through the main
// window against the simulated logger: a board file that is damaged, holds
// no board, names an instrument type or a channel that does not exist, or
// cannot be saved; a template whose file is gone or whose hot key is no
// number; a logger that stops sending; a dialog cancelled; a formula on a
// missing channel; an alarm sound that is missing; no logger selected, or
// one reached through CAN; a calibration cancelled and a value refused on
// the live bars; a ninth channel for the trend; the telemetry setting not
// entered, missing or without channels; a viewer program missing; the
// server's data port taken; a setting request without a refresh time; a
// viewer that drops; the radio input garbled. Each row checks what the
// user is told, that nothing is half done or lost, and that the program
// goes on working afterwards (a good board still shows live values, the
// search finds the logger again, the log still gets its lines).
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comm/PortDiscovery.h"
#include "frame/ParamHandler.h"
#include "gauges/AbAnalogGControl.h"
#include "frame/Translator.h"
#include "live/forms/InstrumentBoard.h"
#include "live/forms/Instruments.h"
#include "settings/SettingTextWriter.h"
#include "tests/live/RadioPackages.h"
#include "tests/road/BoardFileRoad.h"
#include "tests/road/RadioPort.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/settings/LogCapture.h"
#include "tests/support/ProgramWindow.h"
#include "tests/support/TempFolder.h"

namespace LiveFailuresRoadTestFile {

using platform::Answer;
using platform::PromptKind;
using testsupport::ProgramWindow;
using testsupport::ProgramWindowOptions;

const std::vector<QString> kNewBoard = {"&View", "Software-Dashboard", "Create &New"};
const std::string kChangedQuestion = "The dashboard has been changed. Do you want to save it?";
const std::string kBoardClosed = "Received close-request for dashboard!";

// ---- boards ----

std::string BoardFolder() { return Translator->UserDataPath() + "SoftDash/"; }

// A 120° meter section of a board file; `position` is Left, Width, Top,
// Height.
std::string Meter(int index, const std::string& channel, const std::string& position = "16,256,16,160") {
  return "[" + std::to_string(index) + "]\r\nInstrumentType=1\r\nPosition=" + position +
         "\r\nDrawNames=1\r\nChannel1=" + channel +
         "\r\nNames1=,Front\r\nUnit1=V\r\nValueFormat1=###0.00\r\nDigitRange1=0,65535\r\n"
         "ValueRange1=0.000000,100.000000\r\nUseWarnForLimits1=1\r\nWarnRange1=0,1000,0.000000,100.000000\r\n"
         "AlarmRange1=0,1000,0.000000,100.000000\r\nMinAlarmTime1=100\r\n\r\n";
}
const std::string kWindow = "[WINDOW]\r\nLeft=20\r\nTop=20\r\nWidth=700\r\nHeight=500\r\n\r\n";

std::string WriteBoard(const std::string& relative, const std::string& text) {
  const std::string file = BoardFolder() + relative;
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  testsupport::WriteFile(file, text);
  return file;
}

// The program on the fixture logger "Simkart" with "Speed" switched on.
ProgramWindowOptions OnSimkart(const std::string& extraIni = {}) {
  ProgramWindowOptions o;
  o.Loggers = {testsupport::SimkartLoggerWithSpeedOn()};
  o.ExtraIni = extraIni;
  return o;
}

void SelectLogger(ProgramWindow& program) {
  road::ClickItem(program.Main().LoggerTree(), program.Item("Simkart"));
  road::Settle();
}

// The board the menu item opens, `steps` done on it, then left with
// File, Exit when it is still open.
bool OnBoard(ProgramWindow& program, const std::vector<QString>& menu,
             const std::function<void(TfInstrumentBoard&)>& steps) {
  road::WhenShown board(road::Named("fInstrumentBoard"), [&](QWidget* w) {
    steps(*static_cast<TfInstrumentBoard*>(w));
    if (w->isVisible()) road::ClickMenuBar(w, {"&File", "E&xit"});
  });
  road::ClickMenuBar(&program.Main(), menu);
  return board.Wait(15000);
}

// File, Load of `file`; `told`: part of the message the load then shows.
void LoadBoard(ProgramWindow& program, QWidget* board, const std::string& file, const std::string& told = {}) {
  program.Ui().ExpectPrompt(PromptKind::OpenFile, file);
  if (!told.empty()) program.Ui().ExpectMessage(told);
  road::ClickMenuBar(board, {"&File", "&Load"});
  road::Settle();
}

// The board runs: its menu offers "&Stop".
bool Running(QWidget* board) {
  for (QAction* a : board->findChild<QMenuBar*>()->actions())
    if (a->text() == "&Stop") return true;
  return false;
}
bool WaitRunning(QWidget* board) {
  return testsupport::WaitFor("the board to run", [&] { return Running(board); }, 10000);
}

// The logger sends live records again and again.
bool LiveRecordsFlow(ProgramWindow& program) {
  const int before = program.Sim().Logger(0).Counters().LiveRecords;
  return testsupport::WaitFor("live records from the logger",
                              [&] { return program.Sim().Logger(0).Counters().LiveRecords > before + 10; });
}

// The texts of the messages shown so far (questions and prompts left out).
std::vector<std::string> Told(ProgramWindow& program) {
  std::vector<std::string> out;
  for (const auto& s : program.Ui().History())
    if (!s.question && !s.prompt) out.push_back(s.text);
  return out;
}

bool LogHas(const LogCapture& log, const std::string& text) {
  const auto lines = log.Lines();
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// The view's values flow; the logger falls silent (one record an hour):
// the view logs `logLine` and sends the transmit list again; once the
// logger sends at its rate again, the values flow.
void SilenceRestarted(ProgramWindow& program, const LogCapture& log, const std::string& logLine) {
  auto& sim = program.Sim().Logger(0);
  EXPECT_TRUE(LiveRecordsFlow(program));
  const int transmitLists = sim.CommandCount("TL");
  sim.Knobs()->LiveIntervalMs = 3600000;
  EXPECT_TRUE(testsupport::WaitFor("the restart's log line", [&] { return LogHas(log, logLine); }, 30000));
  EXPECT_GT(sim.CommandCount("TL"), transmitLists) << "the transmission was not restarted";
  sim.Knobs()->LiveIntervalMs = 10;
  EXPECT_TRUE(LiveRecordsFlow(program));
}

// A new board of the logger loads a good file (a meter on "Speed"), runs
// and the logger sends the values its meter asks for; `then` on it; the
// board left. The file's name.
std::string OnGoodBoard(ProgramWindow& program, const std::function<void(TfInstrumentBoard&)>& then = {}) {
  const std::string good = WriteBoard("Good.BRD", Meter(0, "Speed,1") + kWindow);
  SelectLogger(program);
  EXPECT_TRUE(OnBoard(program, kNewBoard, [&](TfInstrumentBoard& b) {
    LoadBoard(program, &b, good);
    ASSERT_EQ(b.Instruments().size(), 1u);
    EXPECT_TRUE(WaitRunning(&b));
    EXPECT_TRUE(LiveRecordsFlow(program));
    if (then) then(b);
  }));
  return good;
}

// The following ordinary step: a good board shows live values and closes
// without a question.
void AGoodBoardStillShowsLiveValues(ProgramWindow& program) {
  SCOPED_TRACE("a good board afterwards");
  OnGoodBoard(program);
}

// A section that breaks off the loading: the meter before it stays, the
// damaged one and those after it are not built; the user is told which
// file and section; the board runs on what it has, nothing is written.
void DamagedBoardFile(ProgramWindow& program, const LogCapture& log) {
  const std::string file = WriteBoard("Damaged.BRD", Meter(0, "Speed,1") + Meter(1, "Rpm,2", "16,abc,176,160") +
                                                         Meter(2, "Temp,3", "288,256,16,160") + kWindow);
  const std::string before = road::FileText(file);
  SelectLogger(program);
  EXPECT_TRUE(OnBoard(program, kNewBoard, [&](TfInstrumentBoard& b) {
    LoadBoard(program, &b, file, "Error in board file");
    EXPECT_EQ(b.Instruments().size(), 1u);
    EXPECT_TRUE(WaitRunning(&b));
    EXPECT_TRUE(LiveRecordsFlow(program));
  }));
  const auto told = Told(program);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find(file), std::string::npos) << told[0];
  EXPECT_NE(told[0].find("[1]"), std::string::npos) << told[0];
  EXPECT_NE(told[0].find("'abc'"), std::string::npos) << told[0];
  EXPECT_EQ(road::FileText(file), before);
  EXPECT_TRUE(LogHas(log, kBoardClosed));
  AGoodBoardStillShowsLiveValues(program);
}

// A file that holds no board (a picture named .BRD): told, and the board
// keeps the instruments it had and goes on running.
void NotABoardFile(ProgramWindow& program, const LogCapture&) {
  const std::string good = WriteBoard("Lap.BRD", Meter(0, "Speed,1") + kWindow);
  const std::string picture = WriteBoard("Picture.BRD", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  SelectLogger(program);
  EXPECT_TRUE(OnBoard(program, kNewBoard, [&](TfInstrumentBoard& b) {
    LoadBoard(program, &b, good);
    ASSERT_EQ(b.Instruments().size(), 1u);
    QWidget* meter = b.Instruments()[0].Instrument;
    EXPECT_TRUE(WaitRunning(&b));
    LoadBoard(program, &b, picture, "is not a board file");
    ASSERT_EQ(b.Instruments().size(), 1u);
    EXPECT_EQ(b.Instruments()[0].Instrument, meter);
    EXPECT_TRUE(b.windowTitle().contains("Lap")) << b.windowTitle().toStdString();
    EXPECT_TRUE(WaitRunning(&b));
    EXPECT_TRUE(LiveRecordsFlow(program));
  }));
  EXPECT_EQ(Told(program), std::vector<std::string>{"The file " + picture + " is not a board file!"});
}

// A section of a type the board does not know makes no instrument; the
// sections around it are read; nothing is told.
void UnknownInstrumentType(ProgramWindow& program, const LogCapture&) {
  const std::string file =
      WriteBoard("Future.BRD", "[0]\r\nInstrumentType=25\r\nPosition=16,256,16,160\r\nDrawNames=1\r\n\r\n" +
                                   Meter(1, "Speed,1", "288,256,16,160") + kWindow);
  SelectLogger(program);
  EXPECT_TRUE(OnBoard(program, kNewBoard, [&](TfInstrumentBoard& b) {
    LoadBoard(program, &b, file);
    ASSERT_EQ(b.Instruments().size(), 1u);
    EXPECT_EQ(b.Instruments()[0].InstrumentType, 1);
    EXPECT_EQ(b.Instruments()[0].Instrument->x(), 288);
    EXPECT_TRUE(WaitRunning(&b));
    EXPECT_TRUE(LiveRecordsFlow(program));
  }));
  EXPECT_TRUE(Told(program).empty());
}

// A meter on a channel the logger lacks keeps the channel's name and asks
// the logger for nothing: the board runs without a transmit list and the
// device is never told to send.
void ChannelMissing(ProgramWindow& program, const LogCapture&) {
  const std::string file = WriteBoard("Oil.BRD", Meter(0, "Oil,9") + kWindow);
  SelectLogger(program);
  EXPECT_TRUE(OnBoard(program, kNewBoard, [&](TfInstrumentBoard& b) {
    program.Sim().ClearReceivedFrames();
    LoadBoard(program, &b, file);
    ASSERT_EQ(b.Instruments().size(), 1u);
    TInstrumentRecord* record = RecordOf(b.Instruments()[0].Instrument);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->Params.ParamArray.size(), 1u);
    EXPECT_EQ(record->Params.ParamArray[0].Channel, nullptr);
    EXPECT_EQ(record->Params.ParamArray[0].NameOfChannel.str(), "Oil");
    EXPECT_TRUE(WaitRunning(&b));
    road::Settle();
    for (const auto& f : program.Sim().ReceivedFrames()) {
      EXPECT_NE(f.Command, "TL") << "a transmit list was sent";
      EXPECT_FALSE(f.Command == "RA" && f.Param == "0") << "the logger was told to send";
    }
    EXPECT_FALSE(program.Sim().Logger(0).Streaming());
  }));
  EXPECT_TRUE(Told(program).empty());
  AGoodBoardStillShowsLiveValues(program);
}

// The folder of the board's file is gone (a stick pulled out): Save tells
// why and keeps the board changed; closing with Yes fails the same way and
// keeps the board open; No closes it. No file or folder is made.
void SaveFails(ProgramWindow& program, const LogCapture& log) {
  const std::string file = WriteBoard("Stick/Lap.BRD", Meter(0, "Speed,1") + kWindow);
  const std::string stick = BoardFolder() + "Stick";
  auto& ui = program.Ui();
  SelectLogger(program);
  bool openAfterRefusal = false;
  EXPECT_TRUE(OnBoard(program, kNewBoard, [&](TfInstrumentBoard& b) {
    LoadBoard(program, &b, file);
    ASSERT_EQ(b.Instruments().size(), 1u);
    EXPECT_TRUE(WaitRunning(&b));
    // A plain click on the meter marks the board as changed.
    QWidget* meter = b.Instruments()[0].Instrument;
    QTest::mouseClick(meter, Qt::LeftButton, {}, meter->rect().center());
    road::Settle();
    std::filesystem::remove_all(stick);
    ui.ExpectMessage("Stick");
    road::ClickMenuBar(&b, {"&File", "&Save"});
    ui.ExpectQuestion(Answer::Yes, kChangedQuestion).ExpectMessage("Stick");
    road::ClickMenuBar(&b, {"&File", "E&xit"});
    road::Settle();
    openAfterRefusal = b.isVisible();
    ui.ExpectQuestion(Answer::No, kChangedQuestion);
    road::ClickMenuBar(&b, {"&File", "E&xit"});
  }));
  EXPECT_TRUE(openAfterRefusal) << "the board closed although its save failed";
  const auto told = Told(program);
  ASSERT_EQ(told.size(), 2u);
  for (const std::string& t : told) EXPECT_NE(t.find(stick), std::string::npos) << t;
  EXPECT_FALSE(std::filesystem::exists(stick));
  EXPECT_TRUE(LogHas(log, kBoardClosed));
  // "Load last used" finds its file gone and opens an empty board.
  EXPECT_TRUE(OnBoard(program, {"&View", "Software-Dashboard", "&Load last used"},
                      [&](TfInstrumentBoard& b) { EXPECT_TRUE(b.Instruments().empty()); }));
  AGoodBoardStillShowsLiveValues(program);
}

// A template chosen from the board's "Template" menu after its file went:
// told with the file's name; the board keeps its instruments and runs on.
void TemplateGoneFromBoardMenu(ProgramWindow& program, const LogCapture&) {
  const std::string lap = WriteBoard("Lap.BRD", Meter(0, "Speed,1") + kWindow);
  SelectLogger(program);
  EXPECT_TRUE(OnBoard(program, kNewBoard, [&](TfInstrumentBoard& b) {
    road::ClickMenuBar(&b, {"Template", "Lap"});
    road::Settle();
    ASSERT_EQ(b.Instruments().size(), 1u);
    QWidget* meter = b.Instruments()[0].Instrument;
    EXPECT_TRUE(WaitRunning(&b));
    std::filesystem::remove(lap);
    program.Ui().ExpectMessage("not found");
    road::ClickMenuBar(&b, {"Template", "Lap"});
    road::Settle();
    ASSERT_EQ(b.Instruments().size(), 1u);
    EXPECT_EQ(b.Instruments()[0].Instrument, meter);
    EXPECT_TRUE(WaitRunning(&b));
    EXPECT_TRUE(LiveRecordsFlow(program));
  }));
  EXPECT_EQ(Told(program), std::vector<std::string>{"File " + lap + " not found!"});
  // The next board finds no template file: the hot key's line goes.
  EXPECT_TRUE(OnBoard(program, kNewBoard, [&](TfInstrumentBoard& b) {
    EXPECT_EQ(b.findChild<QMenu*>("TemplateItem"), nullptr);
  }));
  EXPECT_EQ(ParamHandler->IniFile->ReadString("SoftDashKeys", "Lap", "<none>"), "<none>");
  AGoodBoardStillShowsLiveValues(program);
}

// A template of the main window's dashboard menu whose file went after
// the menu was built: the board opens empty and says the file is missing.
void TemplateGoneFromMainMenu(ProgramWindow& program, const LogCapture&) {
  const std::string race = WriteBoard("Race.BRD", Meter(0, "Speed,1") + kWindow);
  SelectLogger(program);
  // A board opened and closed: the menu lists the boards of the folder.
  EXPECT_TRUE(OnBoard(program, kNewBoard, [](TfInstrumentBoard&) {}));
  std::filesystem::remove(race);
  program.Ui().ExpectMessage("not found");
  EXPECT_TRUE(OnBoard(program, {"&View", "Software-Dashboard", "Race"}, [&](TfInstrumentBoard& b) {
    EXPECT_TRUE(testsupport::WaitFor("the message", [&] { return program.Ui().Pending() == 0u; }, 10000));
    EXPECT_TRUE(b.Instruments().empty());
  }));
  EXPECT_EQ(Told(program), std::vector<std::string>{"File " + race + " not found!"});
  AGoodBoardStillShowsLiveValues(program);
}

// A hot-key line whose value is no whole number ends the "Template" menu
// there: the user is told, the board opens all the same, the line stays.
void TemplateKeyNotANumber(ProgramWindow& program, const LogCapture& log) {
  WriteBoard("Lap.BRD", Meter(0, "Speed,1") + kWindow);
  WriteBoard("Race.BRD", Meter(0, "Speed,1") + kWindow);
  program.Ui().ExpectMessage("is not a valid integer value");
  SelectLogger(program);
  EXPECT_TRUE(OnBoard(program, kNewBoard, [&](TfInstrumentBoard& b) {
    EXPECT_EQ(b.findChild<QMenu*>("TemplateItem"), nullptr) << "the menu went on past the bad line";
  }));
  EXPECT_EQ(Told(program), std::vector<std::string>{"'F5x' is not a valid integer value ([SoftDashKeys] Lap)"});
  EXPECT_TRUE(LogHas(log, "'F5x' is not a valid integer value"));
  EXPECT_EQ(ParamHandler->IniFile->ReadString("SoftDashKeys", "Lap", "<none>"), "F5x");
  EXPECT_EQ(ParamHandler->IniFile->ReadString("SoftDashKeys", "Race", "<none>"), "16500");
  // Every board tells it while the line is there.
  program.Ui().ExpectMessage("is not a valid integer value");
  AGoodBoardStillShowsLiveValues(program);
}

// The logger stops sending: after its silence the board restarts the
// transmission and logs it, keeping the last value meanwhile; once the
// logger sends again, the values flow.
void LoggerStopsSending(ProgramWindow& program, const LogCapture& log) {
  OnGoodBoard(program, [&](TfInstrumentBoard& b) {
    SilenceRestarted(program, log, "Logger Simkart stoped sending channeldata! Tried to restart it.");
    EXPECT_TRUE(Running(&b));
  });
  EXPECT_TRUE(Told(program).empty());
}

// The meter of a good board saved, its dialog opened with a double click
// and handled by `hand`, the board saved again: the board runs on, the
// logger still sends the meter's value ("Speed" lies in its first live
// record), and both saves wrote the same file.
void MeterDialogKeepsTheBoard(ProgramWindow& program, const std::function<void(QWidget*)>& hand) {
  const std::string file = BoardFolder() + "Good.BRD";
  std::string before, after;
  OnGoodBoard(program, [&](TfInstrumentBoard& b) {
    road::ClickMenuBar(&b, {"&File", "&Save"});
    before = road::FileText(file);
    road::WhenShown dialog(road::Named("fObIns_Meter"), hand);
    QWidget* meter = b.Instruments()[0].Instrument;
    QTest::mouseDClick(meter, Qt::LeftButton, {}, meter->rect().center());
    EXPECT_TRUE(dialog.Wait(15000));
    road::Settle();
    EXPECT_TRUE(WaitRunning(&b));
    EXPECT_TRUE(LiveRecordsFlow(program));
    const auto sent = program.Sim().Logger(0).TransmitList();
    EXPECT_NE(std::find(sent.begin(), sent.end(), std::uint8_t{0}), sent.end()) << "Speed's record left the list";
    road::ClickMenuBar(&b, {"&File", "&Save"});
    after = road::FileText(file);
  });
  EXPECT_FALSE(before.empty());
  EXPECT_TRUE(after == before) << "lines lost:" << road::LinesLost(before, after);
}

// The meter's dialog cancelled: the meter, its record and its channel
// stay.
void EditCancelled(ProgramWindow& program, const LogCapture&) {
  MeterDialogKeepsTheBoard(program, [](QWidget* d) { road::ClickButton(road::ButtonOf(d, "&Cancel")); });
  EXPECT_TRUE(Told(program).empty());
}

// A calculation formula on a channel the logger lacks: OK tells it and
// the dialog stays open on the formula; Cancel then leaves the meter as
// it was.
void FormulaNamesAMissingChannel(ProgramWindow& program, const LogCapture&) {
  bool stayedOpen = false;
  MeterDialogKeepsTheBoard(program, [&](QWidget* d) {
    QComboBox* channels = nullptr;
    for (auto* box : d->findChildren<QComboBox*>())
      if (box->findText("<Calculation Line>") >= 0) channels = box;
    ASSERT_NE(channels, nullptr);
    road::PickFromList(channels, "<Calculation Line>");
    QLineEdit* formula = nullptr;
    for (auto* label : d->findChildren<QLabel*>())
      if (label->text() == "Calculation formula") formula = label->parentWidget()->findChild<QLineEdit*>();
    ASSERT_TRUE(road::Usable(formula));
    road::TypeInto(formula, "#Oil*2");
    program.Ui().ExpectMessage("not found");
    road::ClickButton(road::ButtonOf(d, "&OK"));
    road::Settle();
    stayedOpen = d->isVisible();
    EXPECT_EQ(d->focusWidget(), formula);
    EXPECT_FALSE(formula->hasSelectedText());
    road::ClickButton(road::ButtonOf(d, "&Cancel"));
  });
  EXPECT_TRUE(stayedOpen) << "the dialog closed on a formula it could not read";
  EXPECT_EQ(Told(program), std::vector<std::string>{"Channel Oil not found!"});
}

// No logger in the tree (none connected): the board is refused with the
// program's text, each time it is asked for, and nothing opens.
void NoLoggerSelected(ProgramWindow& program, const LogCapture&) {
  for (const auto& menu : {kNewBoard, std::vector<QString>{"&View", "Software-Dashboard", "&Load last used"}}) {
    program.Ui().ExpectMessage("Select a logger");
    road::WhenShown board(road::Named("fInstrumentBoard"), [](QWidget* w) { w->close(); },
                          road::WhenShown::Must::MayNotRun);
    road::ClickMenuBar(&program.Main(), menu);
    road::Settle();
    EXPECT_FALSE(board.Done()) << "a board opened without a logger";
  }
  EXPECT_EQ(Told(program), std::vector<std::string>(2, "Select a logger in the tree first!"));
  EXPECT_TRUE(program.Main().isVisible());
}

// A meter whose low-alarm sound file is missing: the alarm is a log line
// only, nothing is told, and the board shows live values on. Sounds are
// off for a moment after a load and an alarm sounds once per stay in its
// range, so "Speed" leaves the range and comes back until the alarm is
// due.
void AlarmSoundMissing(ProgramWindow& program, const LogCapture& log) {
  auto low = std::make_shared<std::atomic<bool>>(false);
  program.Sim().Logger(0).SetSignal(
      [low](int position, std::uint64_t) -> std::uint32_t { return position == 0 ? (*low ? 5u : 50u) : 0u; });
  std::string meter = Meter(0, "Speed,1");
  for (const char* key : {"WarnRange1=", "AlarmRange1="}) {
    const std::size_t at = meter.find(key);
    meter.replace(at, meter.find('\r', at) - at, std::string(key) + "200,800,20.000000,80.000000");
  }
  meter.insert(meter.find("MinAlarmTime1="), "LowAlarmSound1=Gone.wav\r\n");
  const std::string file = WriteBoard("Alarm.BRD", meter + kWindow);
  const std::string line = "Could not play alarm sound: Gone.wav File not found!";
  SelectLogger(program);
  EXPECT_TRUE(OnBoard(program, kNewBoard, [&](TfInstrumentBoard& b) {
    LoadBoard(program, &b, file);
    ASSERT_EQ(b.Instruments().size(), 1u);
    auto* gauge = dynamic_cast<TAbAnalogGControl*>(b.Instruments()[0].Instrument);
    ASSERT_NE(gauge, nullptr);
    EXPECT_TRUE(WaitRunning(&b));
    for (int round = 0; round < 20 && !LogHas(log, line); ++round) {
      *low = true;
      EXPECT_TRUE(testsupport::WaitFor("the low value", [&] { return gauge->Value() < 20; }));
      testsupport::ProcessEventsUntil([&] { return LogHas(log, line); }, 1000);
      *low = false;
      EXPECT_TRUE(testsupport::WaitFor("the value back", [&] { return gauge->Value() > 20; }));
    }
    EXPECT_TRUE(LogHas(log, line));
    EXPECT_TRUE(Running(&b));
    EXPECT_TRUE(LiveRecordsFlow(program));
  }));
  EXPECT_TRUE(Told(program).empty());
}

// "Simkart" reached through its CAN interface (the communication part of
// its setting names interface 1, a CAN bus).
std::string CanReachedLogger() {
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLoggerWithSpeedOn());
  s.SetField("200", "5", 4, "1");
  return s.PartText(0);
}

// A new board for a logger reached through CAN is refused with the
// program's text and nothing opens; the last board (none yet: an empty
// one) still opens for it.
void CanLoggerRefused(ProgramWindow& program, const LogCapture&) {
  SelectLogger(program);
  program.Ui().ExpectMessage("through CAN");
  {
    road::WhenShown board(road::Named("fInstrumentBoard"), [](QWidget* w) { w->close(); },
                          road::WhenShown::Must::MayNotRun);
    road::ClickMenuBar(&program.Main(), kNewBoard);
    road::Settle();
    EXPECT_FALSE(board.Done()) << "a board opened for a logger reached through CAN";
  }
  EXPECT_EQ(Told(program), std::vector<std::string>{"Not possible for a logger reached through CAN!"});
  EXPECT_TRUE(OnBoard(program, {"&View", "Software-Dashboard", "&Load last used"},
                      [](TfInstrumentBoard& b) { EXPECT_TRUE(b.Instruments().empty()); }));
}

// ---- the live views ----

// The bars of "01 Speed" (View, Graphic on the channel's node): the logger
// stops sending; after its silence the view restarts the transmission and
// logs it; once the logger sends again, the values flow.
void BarsLoggerStopsSending(ProgramWindow& program, const LogCapture& log) {
  for (const char* node : {"Digital", "01 Speed"}) {
    road::ClickItem(program.Main().LoggerTree(), program.Item(node));
    road::Settle();
  }
  road::WhenShown bars(road::Named("FGraphicMultiBar"), [&](QWidget* w) {
    SilenceRestarted(program, log, "Logger stoped sending channeldata! Tried to restart it.");
    w->close();
  });
  road::ClickMenuBar(&program.Main(), {"&View", "&Graphic"});
  EXPECT_TRUE(bars.Done());
  EXPECT_TRUE(Told(program).empty());
}

// The bars of "01 Speed" (View, Calibration) with the bar menu's `item`
// chosen and its dialog handled by `hand`: the channel stays as it was
// (nothing to apply, its calibration and fix formula in the program and
// the device as before), nothing is told, and the bars show values on.
void BarCommandLeavesTheChannel(ProgramWindow& program, const QString& item, const char* dialog,
                                const std::function<void(QWidget*)>& hand) {
  road::ClickItem(program.Main().LoggerTree(), program.Item("01 "));
  road::Settle();
  const loggersim::SettingStore before = program.Sim().Logger(0).Setting();
  road::WhenShown answer(road::Named(dialog), hand);
  road::WhenShown bars(road::Named("FGraphicMultiBar"), [&](QWidget* w) {
    EXPECT_TRUE(LiveRecordsFlow(program));
    road::BarMenu(w, item);
    EXPECT_TRUE(answer.Done());
    road::Settle();
    EXPECT_TRUE(LiveRecordsFlow(program));
    QTest::keyClick(w, Qt::Key_X, Qt::AltModifier);
  });
  road::ClickMenuBar(&program.Main(), {"&View", "&Calibration"});
  EXPECT_TRUE(bars.Done());
  testsupport::DrainPostedEvents();
  EXPECT_FALSE(program.Start().ApplyEnabled) << "the channel was changed";
  const loggersim::SettingStore device = program.Sim().Logger(0).Setting();
  for (const char* key : {"3", "9"}) {
    EXPECT_EQ(device.Values("300", key), before.Values("300", key)) << key;
    for (int i = 0; i < 7; ++i)
      EXPECT_EQ(road::ProgramField(program, "300", key, i), device.Field("300", key, i)) << key << "." << i;
  }
  EXPECT_TRUE(Told(program).empty());
}

// The calibration's sampling prompt cancelled.
void BarsCalibrationCancelled(ProgramWindow& program, const LogCapture&) {
  BarCommandLeavesTheChannel(program, "&Calibrate Channel", "FBeepMessage",
                             [](QWidget* w) { road::ClickButton(road::ButtonOf(w, "&Cancel")); });
}

// "01 Speed" calibrated over its fix formula (1, 1, 0) sends 100: the
// value 100000 would need the fix offset 99900, beyond 32767, and is
// refused without a word.
void BarsValueRefused(ProgramWindow& program, const LogCapture&) {
  program.Sim().Logger(0).SetSignal([](int position, std::uint64_t) { return position == 0 ? 100u : 0u; });
  BarCommandLeavesTheChannel(program, "Set Channel to &Value", "fGetRealValue", [](QWidget* w) {
    road::TypeInto(w->findChild<QLineEdit*>(), "100000");
    road::ClickButton(road::ButtonOf(w, "&OK"));
  });
}

// The fixture logger with twenty 16-bit channels "Ch0" … "Ch19" as
// "Simkart", the first nine switched on: "Ch8" lies in the second live
// record, the others in the first.
std::string NineChannelLogger() {
  loggersim::SettingStore s;
  s.Load(simfix::Ldd("kind4.LDD"));
  s.SetHexField("200", "5", 0, 0x11);
  s.SetField("200", "1", 0, "Simkart");
  for (int i = 0; i < 9; ++i) s.SetField(std::to_string(300 + i), "1", 2, "80");
  return s.PartText(0);
}

// The trend takes eight channels: the ninth is refused with the message,
// stays unticked and is not asked of the logger; the eight go on; with
// one of them unticked the ninth goes in.
void TrendNinthChannel(ProgramWindow& program, const LogCapture&) {
  SelectLogger(program);
  auto& sim = program.Sim().Logger(0);
  road::WhenShown trend(road::Named("FGraphicTrend"), [&](QWidget* w) {
    auto* tree = w->findChild<QTreeWidget*>("tvwLogger");
    const auto click = [&](int i) -> QTreeWidgetItem* {
      const auto found = tree->findItems(QString("Ch%1").arg(i), Qt::MatchExactly | Qt::MatchRecursive);
      EXPECT_EQ(found.size(), 1) << "Ch" << i;
      if (found.size() != 1) return nullptr;
      road::ClickItem(tree, found.front());
      road::Settle();
      return found.front();
    };
    for (int i = 0; i < 8; ++i) click(i);
    EXPECT_TRUE(LiveRecordsFlow(program));
    const auto sent = sim.TransmitList();
    program.Ui().ExpectMessage("Maximum number of channels reached!");
    QTreeWidgetItem* ninth = click(8);
    ASSERT_NE(ninth, nullptr);
    EXPECT_EQ(ninth->checkState(0), Qt::Unchecked);
    EXPECT_EQ(sim.TransmitList(), sent) << "the refused channel was asked of the logger";
    EXPECT_TRUE(LiveRecordsFlow(program));
    click(0);
    click(8);
    EXPECT_EQ(ninth->checkState(0), Qt::Checked);
    w->close();
  });
  road::ClickMenuBar(&program.Main(), {"&View", "Tren&d"});
  EXPECT_TRUE(trend.Done());
  EXPECT_EQ(Told(program), std::vector<std::string>{"Maximum number of channels reached!"});
}

// ---- the telemetry server ----

// A free port of this machine for a server of the program.
int FreePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

// The telemetry server's setting: the fixture logger, its first channel
// switched on when `channelOn` (Mode bit 7), as a whole file.
std::string RadioSetting(bool channelOn) {
  loggersim::SettingStore radio;
  radio.Load(simfix::Ldd("basic.LDD"));
  if (channelOn) radio.SetField("300", "1", 2, "80");
  std::string text = radio.PartText(0);
  AppendSettingChecksum(text);
  return text;
}

struct Telemetry {
  TempFolder files;
  road::RadioPort radio;
  int settingPort = FreePort();
  int dataPort = FreePort();
  // Another program's server on the data port, when a row takes it.
  std::unique_ptr<QTcpServer> other;
  // The program settings' [Telemetry] section naming `setting` (a file of
  // `files`; empty: none entered).
  std::string Ini(const std::string& setting) const {
    return "[Telemetry]\r\nCOM=9\r\nSettingPort=" + std::to_string(settingPort) + "\r\nDataPort=" +
           std::to_string(dataPort) + "\r\nSetting=" + setting + "\r\n";
  }
};

// View, "Start telemetrie server" on the radio port; `hand` acts on the
// server window when it shows (when `server` is set it must show).
bool RunTelemetry(ProgramWindow& program, const road::RadioPort& radio, bool server,
                  const std::function<void(QWidget*)>& hand) {
  auto map = GetPortMap();
  map[9] = radio.Path();
  SetPortMap(map);
  road::WhenShown window(road::Named("FTeleServer"), hand,
                         server ? road::WhenShown::Must::Run : road::WhenShown::Must::MayNotRun);
  road::ClickMenuBar(&program.Main(), {"&View", "Start telemetrie server"});
  return window.Done();
}

QString Memo(QWidget* server) { return server->findChild<QPlainTextEdit*>()->toPlainText(); }
bool MemoHas(QWidget* server, const QString& text) { return Memo(server).contains(text); }

// "Stop Server", and Yes to its question.
void StopServer(ProgramWindow& program, QWidget* server) {
  program.Ui().ExpectQuestion(Answer::Yes, "Stop the telemetry server?");
  road::ClickButton(road::ButtonOf(server, "Stop Server"));
}

// The telemetry run ended: the main window is back and the search finds
// the logger again.
void MainWindowGoesOn(ProgramWindow& program) {
  EXPECT_TRUE(program.Main().isVisible());
  EXPECT_TRUE(program.WaitForLogger());
}

// A telemetry setting never entered, or a file that is gone: told, no
// server window, the program takes its ports back.
void TelemetrySettingMissing(ProgramWindow& program, Telemetry& t, const std::string& text) {
  program.Ui().ExpectMessage("telemetry");
  EXPECT_FALSE(RunTelemetry(program, t.radio, false, [](QWidget* w) { w->close(); }));
  EXPECT_EQ(Told(program), std::vector<std::string>{text});
  MainWindowGoesOn(program);
}

// A viewer's data connection: what it received so far.
struct Viewer {
  QTcpSocket socket;
  QByteArray received;
  bool Connect(int port) {
    QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    return testsupport::WaitFor("the viewer's connection",
                                [&] { return socket.state() == QAbstractSocket::ConnectedState; }, 10000);
  }
  bool Receives(int bytes) {
    const int from = static_cast<int>(received.size());
    return testsupport::WaitFor("data packages", [&] { return received.size() >= from + bytes; }, 10000);
  }
};

// The server window as it serves: both servers listen.
bool Listening(QWidget* server) {
  return testsupport::WaitFor("the servers to listen", [&] { return MemoHas(server, "Started listening for setting request!"); },
                              10000);
}

// A setting without a switched-on channel: told, and the server window
// closes by itself without a question.
void TelemetryWithoutChannels(ProgramWindow& program, Telemetry& t, const LogCapture&) {
  program.Ui().ExpectMessage("No channels to transmit");
  bool closedByItself = false;
  EXPECT_TRUE(RunTelemetry(program, t.radio, true, [&](QWidget* w) {
    closedByItself = testsupport::WaitFor("the window to close", [&] { return !w->isVisible(); }, 15000);
  }));
  EXPECT_TRUE(closedByItself);
  EXPECT_EQ(Told(program), std::vector<std::string>{"No channels to transmit! No channels of the device are turned on!"});
  MainWindowGoesOn(program);
}

// A viewer program that is not there: told with its full path; nothing
// starts and the server serves on.
void ViewerProgramMissing(ProgramWindow& program, Telemetry& t, const LogCapture&) {
  EXPECT_TRUE(RunTelemetry(program, t.radio, true, [&](QWidget* w) {
    ASSERT_TRUE(Listening(w));
    program.Ui().ExpectMessage("not found");
    road::ClickButton(road::ButtonOf(w, "Client Dashboard"));
    road::Settle();
    EXPECT_TRUE(w->isVisible());
    Viewer viewer;
    EXPECT_TRUE(viewer.Connect(t.dataPort));
    EXPECT_TRUE(viewer.Receives(64));
    StopServer(program, w);
  }));
  EXPECT_EQ(Told(program), std::vector<std::string>{"File " + std::string(TELVANO_BIN_DIR) + "/Kirrow.exe not found!"});
  MainWindowGoesOn(program);
}

// Another program holds the data port: the memo and the log say so; the
// setting server still answers a viewer.
void DataPortTaken(ProgramWindow& program, Telemetry& t, const LogCapture& log) {
  const QString taken = "Unable to listen on port " + QString::number(t.dataPort);
  EXPECT_TRUE(RunTelemetry(program, t.radio, true, [&](QWidget* w) {
    EXPECT_TRUE(testsupport::WaitFor("the memo line", [&] { return MemoHas(w, taken); }, 10000)) << Memo(w).toStdString();
    EXPECT_TRUE(MemoHas(w, "Started listening for setting request!"));
    Viewer viewer;
    ASSERT_TRUE(viewer.Connect(t.settingPort));
    viewer.socket.write("GetSetting 100");
    EXPECT_TRUE(testsupport::WaitFor("the setting", [&] { return viewer.received.contains("Supported RefreshTime: 100"); },
                                     15000));
    StopServer(program, w);
  }));
  EXPECT_TRUE(LogHas(log, "TeleServer: " + taken.toStdString()));
  EXPECT_TRUE(Told(program).empty());
  MainWindowGoesOn(program);
}

// Setting requests without a refresh time in whole milliseconds are not
// answered; the next good one is, once.
void GetSettingWithoutNumber(ProgramWindow& program, Telemetry& t, const LogCapture&) {
  EXPECT_TRUE(RunTelemetry(program, t.radio, true, [&](QWidget* w) {
    ASSERT_TRUE(Listening(w));
    Viewer viewer;
    ASSERT_TRUE(viewer.Connect(t.settingPort));
    int requests = 0;
    for (const char* request : {"GetSetting", "GetSetting fast", "GetSetting 120"}) {
      viewer.socket.write(request);
      ++requests;
      EXPECT_TRUE(testsupport::WaitFor("the request in the memo",
                                       [&] { return Memo(w).count(" Received: GetSetting") == requests; }, 10000));
    }
    EXPECT_TRUE(testsupport::WaitFor("the setting",
                                     [&] { return viewer.received.contains("Supported RefreshTime: 120"); }, 15000));
    EXPECT_EQ(QString::fromLatin1(viewer.received).count("Supported RefreshTime: "), 1) << viewer.received.toStdString();
    EXPECT_EQ(Memo(w).count(" Setting sent!"), 1);
    StopServer(program, w);
  }));
  EXPECT_TRUE(Told(program).empty());
  MainWindowGoesOn(program);
}

// A viewer that drops: its connection is released and the next viewer is
// served as the first was.
void ViewerDrops(ProgramWindow& program, Telemetry& t, const LogCapture&) {
  EXPECT_TRUE(RunTelemetry(program, t.radio, true, [&](QWidget* w) {
    ASSERT_TRUE(Listening(w));
    {
      Viewer first;
      ASSERT_TRUE(first.Connect(t.dataPort));
      EXPECT_TRUE(first.Receives(64));
      first.socket.abort();
    }
    EXPECT_TRUE(testsupport::WaitFor("the release",
                                     [&] { return MemoHas(w, "Datasocket found and released! Remaining connections: 0"); },
                                     10000))
        << Memo(w).toStdString();
    Viewer second;
    ASSERT_TRUE(second.Connect(t.dataPort));
    EXPECT_TRUE(second.Receives(64));
    EXPECT_EQ(Memo(w).count("Started sending data. Connection number: 1"), 2);
    EXPECT_FALSE(MemoHas(w, "not found"));
    StopServer(program, w);
  }));
  EXPECT_TRUE(Told(program).empty());
  MainWindowGoesOn(program);
}

// The counter labels of the server window: good and bad packages.
QString LabelText(QWidget* server, int index) {
  auto* area = server->findChild<QWidget*>("LabelArea");
  const auto labels = area->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
  return index < labels.size() ? labels[index]->text() : QString();
}

// The radio input garbled: noise, then a package whose check word is off,
// then good packages. The bad one is counted and logged, the noise
// dropped, the good ones counted after it.
void RadioGarbled(ProgramWindow& program, Telemetry& t, const LogCapture& log) {
  // The one switched-on 16-bit channel: a vector of two bytes.
  const std::string vector = RadioVector({0x1234});
  EXPECT_TRUE(RunTelemetry(program, t.radio, true, [&](QWidget* w) {
    ASSERT_TRUE(Listening(w));
    Viewer viewer;
    ASSERT_TRUE(viewer.Connect(t.dataPort));
    EXPECT_TRUE(viewer.Receives(64));
    std::string bytes = std::string("\x13\x77\x00\x01", 4) + WithCheckOffBy(RadioPackage(1, vector), 1);
    for (int n = 2; n <= 7; ++n) bytes += RadioPackage(n, vector);
    ASSERT_TRUE(t.radio.Send(bytes));
    EXPECT_TRUE(testsupport::WaitFor("the packages counted",
                                     [&] { return LabelText(w, 3) == "1" && LabelText(w, 2).toInt() >= 4; }, 15000))
        << "OK " << LabelText(w, 2).toStdString() << ", bad " << LabelText(w, 3).toStdString();
    StopServer(program, w);
  }));
  EXPECT_TRUE(LogHas(log, "CRC in Datapackage wrong!"));
  EXPECT_TRUE(Told(program).empty());
  MainWindowGoesOn(program);
}

// ---- the table ----

struct Row {
  const char* name;
  // The program's settings for the row (a telemetry row names its setting).
  std::function<ProgramWindowOptions(Telemetry&)> options;
  std::function<void(ProgramWindow&, Telemetry&, const LogCapture&)> run;
  // The search finds the logger before the row's steps.
  bool loggerFound = true;
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

// A board row: the logger's program alone.
Row Board(const char* name, void (*run)(ProgramWindow&, const LogCapture&), const std::string& extraIni = {}) {
  return Row{name, [extraIni](Telemetry&) { return OnSimkart(extraIni); },
             [run](ProgramWindow& p, Telemetry&, const LogCapture& log) { run(p, log); }};
}

// A telemetry row whose server setting has its channel on (or off).
Row Server(const char* name, void (*run)(ProgramWindow&, Telemetry&, const LogCapture&), bool channelOn = true) {
  return Row{name,
             [channelOn](Telemetry& t) {
               testsupport::WriteFile(t.files.File("Radio.LDD"), RadioSetting(channelOn));
               return OnSimkart(t.Ini(t.files.File("Radio.LDD")));
             },
             run};
}

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      Board("DamagedBoardFile", DamagedBoardFile),
      Board("NotABoardFile", NotABoardFile),
      Board("UnknownInstrumentType", UnknownInstrumentType),
      Board("ChannelMissing", ChannelMissing),
      Board("SaveFails", SaveFails),
      Board("TemplateGoneFromBoardMenu", TemplateGoneFromBoardMenu, "[SoftDashKeys]\r\nLap=16500\r\n"),
      Board("TemplateGoneFromMainMenu", TemplateGoneFromMainMenu),
      Board("TemplateKeyNotANumber", TemplateKeyNotANumber, "[SoftDashKeys]\r\nLap=F5x\r\nRace=16500\r\n"),
      Board("LoggerStopsSending", LoggerStopsSending),
      Board("EditCancelled", EditCancelled),
      Board("FormulaNamesAMissingChannel", FormulaNamesAMissingChannel),
      Row{"NoLoggerSelected",
          [](Telemetry&) {
            ProgramWindowOptions o;
            o.Link = testsupport::SimLink::None;
            return o;
          },
          [](ProgramWindow& p, Telemetry&, const LogCapture& log) { NoLoggerSelected(p, log); }, false},
      Row{"CanLoggerRefused",
          [](Telemetry&) {
            ProgramWindowOptions o;
            o.Loggers = {CanReachedLogger()};
            return o;
          },
          [](ProgramWindow& p, Telemetry&, const LogCapture& log) { CanLoggerRefused(p, log); }},
      Board("AlarmSoundMissing", AlarmSoundMissing),
      Board("BarsLoggerStopsSending", BarsLoggerStopsSending),
      Board("BarsCalibrationCancelled", BarsCalibrationCancelled),
      Row{"BarsValueRefused",
          [](Telemetry&) {
            ProgramWindowOptions o;
            o.Loggers = {testsupport::SimkartLoggerWithFixpointSpeed()};
            return o;
          },
          [](ProgramWindow& p, Telemetry&, const LogCapture& log) { BarsValueRefused(p, log); }},
      Row{"TrendNinthChannel",
          [](Telemetry&) {
            ProgramWindowOptions o;
            o.Loggers = {NineChannelLogger()};
            return o;
          },
          [](ProgramWindow& p, Telemetry&, const LogCapture& log) { TrendNinthChannel(p, log); }},
      Row{"TelemetrySettingNotEntered", [](Telemetry& t) { return OnSimkart(t.Ini("")); },
          [](ProgramWindow& p, Telemetry& t, const LogCapture&) {
            TelemetrySettingMissing(p, t, "No default setting for telemetry entered in options!");
          }},
      Row{"TelemetrySettingFileGone", [](Telemetry& t) { return OnSimkart(t.Ini(t.files.File("Gone.LDD"))); },
          [](ProgramWindow& p, Telemetry& t, const LogCapture&) {
            TelemetrySettingMissing(p, t, "Default setting for telemetry not found! " + t.files.File("Gone.LDD"));
          }},
      Server("TelemetryWithoutChannels", TelemetryWithoutChannels, false),
      Server("ViewerProgramMissing", ViewerProgramMissing),
      Row{"DataPortTaken",
          [](Telemetry& t) {
            t.other = std::make_unique<QTcpServer>();
            EXPECT_TRUE(t.other->listen(QHostAddress::Any, static_cast<quint16>(t.dataPort)));
            testsupport::WriteFile(t.files.File("Radio.LDD"), RadioSetting(true));
            return OnSimkart(t.Ini(t.files.File("Radio.LDD")));
          },
          DataPortTaken},
      Server("GetSettingWithoutNumber", GetSettingWithoutNumber),
      Server("ViewerDrops", ViewerDrops),
      Server("RadioGarbled", RadioGarbled),
  };
  return rows;
}

class LiveFailuresRoad : public ::testing::TestWithParam<Row> {};

TEST_P(LiveFailuresRoad, TheUserIsToldNothingIsLostAndTheProgramGoesOn) {
  LogCapture log;
  Telemetry telemetry;
  ProgramWindow program(GetParam().options(telemetry));
  if (GetParam().loggerFound) {
    ASSERT_TRUE(program.WaitForLogger());
  }
  GetParam().run(program, telemetry, log);
  EXPECT_EQ(program.Ui().Pending(), 0u);
  EXPECT_EQ(program.Unexpected(), "");
}

INSTANTIATE_TEST_SUITE_P(Rows, LiveFailuresRoad, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row>& i) { return std::string(i.param.name); });

}  // namespace LiveFailuresRoadTestFile
