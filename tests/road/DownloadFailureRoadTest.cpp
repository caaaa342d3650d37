// The failure roads of a download, one row each, through the program's main
// window against the simulated logger: the user is told what the program
// says, nothing is half done, nothing is lost, and the program goes on
// working (a later download succeeds, its log still gets lines).
// - A download cut by "Cancel without Jastel" offers to continue it; Yes
//   completes the measurement, No starts a new one from the first bank. The
//   memory cleared with "Empty" forgets the cut (the fault: the next download
//   continued into the new run and the logger was cleared, its first banks
//   lost).
// - A setting queued for after the download goes to the logger after the
//   measurement is described (the fault: its header file named the queued
//   logger); one the device refuses, or whose file has gone, is logged and
//   leaves the queue all the same.
// - After measurement 99 comes 100 (the fault: "The folder could not be
//   created" for a folder never tried, at every later download).
// - A file where the measurement folder goes is told, nothing is read.
// - A cancelled name prompt names the measurement by its number.
// - An empty memory is told, nothing is made.
// - Too little free disk space, and a missing data folder, are asked about;
//   No reads nothing.
// - A bank refused again and again is skipped as zeros; a logger with no
//   channel switched on cannot be prepared.
// - The questions of the download (the header file's groups, a table's
//   name, the permanent sheet to use) end as the user answers them.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <sys/statvfs.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "comm/MessageNotModal.h"
#include "comm/PermanentFile.h"
#include "comm/SuspendStack.h"
#include "editors/channel/MsgNotModalForm.h"
#include "editors/logger/LoggerSettingFrame.h"
#include "frame/Translator.h"
#include "settings/IniDatei.h"
#include "settings/SettingTextWriter.h"
#include "tests/road/ProgramDialogs.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/settings/LogCapture.h"
#include "tests/support/ProgramWindow.h"
#include "tools/loggersim/BankEncoder.h"

namespace DownloadFailureRoadTestFile {

namespace fs = std::filesystem;

std::vector<std::uint8_t> FileBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The recorder "Simkart" at address 17 with its first two channels on: a
// vector of 4 bytes, 8192 to a bank; 30000 vectors fill three banks and
// part of a fourth.
loggersim::SettingStore Recorder() {
  loggersim::SettingStore s;
  s.Load(simfix::Ldd("basic.LDD"));
  s.SetHexField("200", "5", 0, 0x11);
  s.SetField("200", "1", 0, "Simkart");
  for (const char* channel : {"300", "301"}) s.SetHexField(channel, "1", 2, 0xC0);
  return s;
}
constexpr std::int64_t kVectors = 30000;
constexpr std::size_t kBanks = 4;

// A run of the device: its values differ from run to run.
loggersim::EncodedMemory Run(int run) {
  loggersim::EncodeOptions o;
  o.Vectors = kVectors;
  return loggersim::EncodeMemory(Recorder(),
                                 [run](int position, std::int64_t sample) {
                                   return static_cast<std::uint64_t>(position + run) * 0x0101u +
                                          static_cast<std::uint64_t>(sample) * static_cast<std::uint64_t>(run + 2);
                                 },
                                 o);
}

const QString kEmptyQuestion = "Clear the memory of the selected logger? All recorded data will be lost!";
const std::string kContinueQuestion = "An interrupted download can be continued. Continue it";

// How a row's program starts: with a name template or without, with the
// data folder of the test or without one, and what the device's setting
// holds beside its recorded run.
struct Setup {
  bool nameTemplate = true;
  bool dataFolder = true;
  std::function<void(loggersim::SettingStore&)> device;
  std::string ini;  // further lines of the program settings
};

Setup WithoutTemplate() {
  Setup s;
  s.nameTemplate = false;
  return s;
}
Setup WithoutDataFolder() {
  Setup s;
  s.dataFolder = false;
  return s;
}
Setup WithDevice(std::function<void(loggersim::SettingStore&)> device) {
  Setup s;
  s.device = std::move(device);
  return s;
}
Setup WithIni(std::string ini) {
  Setup s;
  s.ini = std::move(ini);
  return s;
}

// The download window while one of its labels reads `text`.
road::Fits DownloadWindowSaying(const QString& text) {
  return road::Fits(
      [text](QWidget* w) {
        if (w->objectName() != "frmDownload") return false;
        for (QLabel* l : w->findChildren<QLabel*>())
          if (l->text() == text) return true;
        return false;
      },
      "the download window saying \"" + text.toStdString() + "\"");
}

class DownloadRoad {
 public:
  // The program against the recorder holding run 1; the measurements of the
  // event "Track" are named "Road##" unless the row leaves the template out.
  explicit DownloadRoad(const Setup& setup) {
    options.Link = testsupport::SimLink::Tcp;
    options.Loggers = {Recorder().PartText(0)};
    options.DataFolder = setup.dataFolder;
    options.ExtraIni = setup.ini;
    options.ExtraMivo = std::string("[START]\r\nEVENT=Track\r\n") + (setup.nameTemplate ? "Mastername=Road##\r\n" : "");
    options.SimReady = [device = setup.device](loggersim::LoggerSim& sim) {
      loggersim::PutMemory(sim.Logger(0), Run(1));
      if (device) sim.Logger(0).EditSetting(device);
    };
    program = std::make_unique<testsupport::ProgramWindow>(options);
    SetSuspendWaitLimitMs(5000);
    if (setup.dataFolder) fs::create_directory(Event());
    EXPECT_TRUE(program->WaitForLogger());
    ShowLoggerPage();
  }

  std::string Event() const { return program->DataFolder() + "Track/"; }
  std::string QueuedFile() const { return program->Home().Path("queued/Queued.LDD"); }
  std::string Mes(const std::string& name) const { return Event() + name + ".MES/"; }
  loggersim::SimLogger& Device() { return program->Sim().Logger(0); }
  TLoggerSettingFrame* Page() { return program->Main().LoggerSettingFrame(); }

  void ShowLoggerPage() { road::ShowLoggerPage(*program, "Simkart"); }

  // The user presses the page's Download button, or F9 where the button is
  // off (nothing recorded); the download has run when the key returns.
  void Download() {
    ShowLoggerPage();
    program->Sim().ClearReceivedFrames();
    if (Page()->DownloadButton->isEnabled()) {
      road::ClickButton(Page()->DownloadButton);
    } else {
      program->Main().activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&program->Main()));
      QTest::keyClick(program->Main().LoggerTree(), Qt::Key_F9);
    }
    road::Settle();
  }

  // The download's message window says the loggers are ready; OK closes it.
  void CloseReadyWindow() {
    ASSERT_TRUE(testsupport::ProcessEventsUntil([] { return MsgNotModalWindow() && MessageNotModalOkVisible(); }))
        << "no ready window";
    road::ClickButton(MsgNotModalWindow()->btnOk);
    ASSERT_TRUE(testsupport::ProcessEventsUntil([] { return !MsgNotModalWindow(); }));
  }

  // A download that goes through: the ready window, closed.
  void GoodDownload() {
    Download();
    CloseReadyWindow();
  }

  // The device refuses the bank requests from the third (bank 2) on.
  void RefuseFromBank2() {
    for (const char* command : {"DL", "YK"}) Device().AddFault({loggersim::FaultKind::Refuse, command, 0, -1, 2});
  }

  // A download cut while bank 2 is refused: once the window says it sends
  // that bank again, the user presses "Cancel without Jastel", or Escape.
  void CutDownload(bool byKey = false) {
    RefuseFromBank2();
    road::WhenShown cut(DownloadWindowSaying("Retransmitting block 3!"), [byKey](QWidget* w) {
      if (byKey) QTest::keyClick(w, Qt::Key_Escape);
      else road::ClickButton(road::ButtonOf(w, "Cancel without Jastel"));
    });
    Download();
    EXPECT_TRUE(cut.Done());
    Device().ClearFaults();
    EXPECT_FALSE(MsgNotModalWindow()) << "a cut download says the loggers are ready";
  }

  // The user clears the memory with "Empty" and Yes.
  void Empty() {
    ShowLoggerPage();
    program->Ui().ExpectQuestion(platform::Answer::Yes, kEmptyQuestion.toStdString());
    road::ClickButton(Page()->EmptyButton);
    road::Settle();
  }

  // The device records again: run `run` in its memory; "(F5)" reads the
  // logger, so the page offers the download.
  void Record(int run) {
    loggersim::PutMemory(Device(), Run(run));
    ShowLoggerPage();
    road::ClickButton(Page()->BitBtn1);
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return Page()->DownloadButton->isEnabled(); }));
  }

  std::pair<std::uint32_t, std::uint32_t> DeviceMemory() {
    const loggersim::SettingStore s = Device().Setting();
    return {s.HexField("200", "3", 0), s.HexField("200", "3", 1)};
  }
  std::pair<std::uint32_t, std::uint32_t> Recorded(int run) {
    const loggersim::EncodedMemory m = Run(run);
    return {static_cast<std::uint32_t>(m.AktBank), static_cast<std::uint32_t>(m.Pointer)};
  }

  int Count(const std::string& command) {
    int n = 0;
    for (const auto& f : program->Sim().ReceivedFrames()) n += f.Command == command;
    return n;
  }
  int BankRequests() { return Count("QQ") + Count("DL") + Count("QD") + Count("YK"); }

  // The bank files of a measurement folder, from `from` on, are those of the run.
  void ExpectBanks(const std::string& name, int run, std::size_t count, std::size_t from = 0) {
    const loggersim::EncodedMemory m = Run(run);
    ASSERT_EQ(m.Files.size(), kBanks);
    for (std::size_t b = from; b < from + count; ++b)
      EXPECT_TRUE(FileBytes(Mes(name) + "11Simkart.00" + std::to_string(b)) == m.Files[b])
          << name << " bank " << b << " is not bank " << b << " of run " << run;
  }
  // A whole measurement: every bank, a channel file of every value, the header file.
  void ExpectWhole(const std::string& name, int run) {
    ASSERT_TRUE(fs::is_directory(Mes(name))) << name;
    ExpectBanks(name, run, kBanks);
    EXPECT_FALSE(fs::exists(Mes(name) + "11Simkart.00" + std::to_string(kBanks)));
    EXPECT_EQ(fs::file_size(Mes(name) + name + ".A01"), static_cast<std::uintmax_t>(kVectors) * 2) << name;
    TIniDatei hed(Mes(name) + name + ".HED", true);
    EXPECT_EQ(hed.ReadString("DOWNLOAD", "Loggername", ""), "Simkart") << name;
  }

  // The interrupted download the program remembers for the device
  // ([DownloadBreak] of its serial number), as its settings file holds it.
  std::string Break(const std::string& suffix = "") {
    char serial[16];
    std::snprintf(serial, sizeof serial, "%08X", Device().Serial());
    TIniDatei ini(program->ProgramSettingsFile(), true);
    return ini.ReadString("DownloadBreak", serial + suffix, "");
  }

  std::vector<std::string> Measurements() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Event())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  bool Logged(const std::string& part) {
    for (const std::string& line : log.Lines())
      if (line.find(part) != std::string::npos) return true;
    return false;
  }

  LogCapture log;
  testsupport::ProgramWindowOptions options;
  std::unique_ptr<testsupport::ProgramWindow> program;
};

struct Row {
  const char* name;
  Setup setup;
  std::function<void(DownloadRoad&)> run;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// ---------------------------------------------------------------- the rows

// The cut measurement: banks 0 and 1 of run 1 in ROAD01, no bank 2.
void ExpectCutKept(DownloadRoad& r) {
  r.ExpectBanks("ROAD01", 1, 2);
  EXPECT_FALSE(fs::exists(r.Mes("ROAD01") + "11Simkart.002"));
}

// Cut at bank 2: the break is bank 2, the memory is kept.
void ExpectCut(DownloadRoad& r) {
  ASSERT_EQ(r.Measurements(), (std::vector<std::string>{"ROAD01.MES"}));
  ExpectCutKept(r);
  EXPECT_EQ(r.Break(), "2");
  EXPECT_EQ(r.Count("RP"), 0);
  EXPECT_EQ(r.DeviceMemory(), r.Recorded(1));
}

// After the cut a new measurement of every bank of the run; the cut one
// stays as it was and the break is forgotten.
void ExpectFreshAfterCut(DownloadRoad& r, int run) {
  EXPECT_EQ(r.Measurements(), (std::vector<std::string>{"ROAD01.MES", "ROAD02.MES"}));
  r.ExpectWhole("ROAD02", run);
  ExpectCutKept(r);
  EXPECT_EQ(r.Break(), "");
}

// Cut by Escape, then Yes to the question at the next download: banks 2 and 3 are
// read into ROAD01, which is then whole; the break is forgotten.
void ContinueOnYes(DownloadRoad& r) {
  r.CutDownload(true);
  ExpectCut(r);
  r.program->Ui().ExpectQuestion(platform::Answer::Yes, kContinueQuestion);
  r.GoodDownload();
  EXPECT_EQ(r.BankRequests(), 2);
  EXPECT_EQ(r.Measurements(), (std::vector<std::string>{"ROAD01.MES"}));
  r.ExpectWhole("ROAD01", 1);
  EXPECT_EQ(r.Break(), "");
  EXPECT_EQ(r.DeviceMemory(), (std::pair<std::uint32_t, std::uint32_t>{0, 0}));
}

// Cut, then No: a new measurement of every bank; the cut one stays as it was.
void FreshOnNo(DownloadRoad& r) {
  r.CutDownload();
  ExpectCut(r);
  r.program->Ui().ExpectQuestion(platform::Answer::No, kContinueQuestion);
  r.GoodDownload();
  ExpectFreshAfterCut(r, 1);
}

// Cut, the memory cleared with "Empty", a new run of four banks recorded,
// the program started again: the download asks nothing and makes ROAD02 of
// the whole new run; ROAD01 keeps what it had.
void ClearedMemoryForgetsTheCut(DownloadRoad& r) {
  r.CutDownload();
  ExpectCut(r);
  r.Empty();
  EXPECT_EQ(r.DeviceMemory(), (std::pair<std::uint32_t, std::uint32_t>{0, 0}));
  EXPECT_EQ(r.Break(), "") << "the cleared memory's break is still kept";
  EXPECT_EQ(r.Break("_Path_Mes"), "");
  loggersim::PutMemory(r.Device(), Run(2));
  r.program->Restart();
  ASSERT_TRUE(r.program->WaitForLogger());
  r.GoodDownload();
  ExpectFreshAfterCut(r, 2);
}

// A setting of the logger named "Queued" chosen in the tree's popup menu to
// be sent after the download.
void QueueSetting(DownloadRoad& r) {
  loggersim::SettingStore queued;
  queued.Load(r.Device().SettingText());
  queued.SetField("200", "1", 0, "Queued");
  std::string text = queued.PartText(0);
  AppendSettingChecksum(text);
  testsupport::WriteFile(r.QueuedFile(), text);
  r.program->Ui().ExpectPrompt(platform::PromptKind::OpenFile, r.QueuedFile(), "Setting sent after download");
  road::ClickPopupItem(r.program->Main().LoggerTree(), r.program->Item("Simkart"),
                       "Select setting to send after download");
  ASSERT_EQ(r.program->Ui().Pending(), 0u);
}

// After the download the measurement is the one "Simkart" recorded: its
// header and setting files say so; the queue is empty, and the log
// says how the queued setting went; the device holds `device` afterwards.
void ExpectQueueDone(DownloadRoad& r, const std::string& device, const std::string& logged) {
  r.ExpectWhole("ROAD01", 1);
  for (const char* setting : {"11Simkart.LDD", "ROAD01.LDD"}) {
    loggersim::SettingStore saved;
    saved.Load(testsupport::ReadFile(r.Mes("ROAD01") + setting));
    EXPECT_EQ(saved.Field("200", "1", 0), "Simkart") << setting;
  }
  EXPECT_EQ(r.Device().Setting().Field("200", "1", 0), device);
  EXPECT_EQ(road::ProgramField(*r.program, "200", "1", 0), device) << "the program holds another setting";
  EXPECT_FALSE(r.program->Start().ApplyEnabled) << "Apply would send what the queue dropped";
  EXPECT_TRUE(r.Logged("Auto send setting after download: " + logged)) << logged;
  char serial[16];
  std::snprintf(serial, sizeof serial, "%08X", r.Device().Serial());
  EXPECT_EQ(TIniDatei(r.program->ProgramSettingsFile(), true).ReadString("SendSettingAfterDownload", serial, ""), "");
}

void QueuedSettingAfterTheMeasurement(DownloadRoad& r) {
  QueueSetting(r);
  r.GoodDownload();
  ExpectQueueDone(r, "Queued", r.QueuedFile() + " successfully sent");
  // The calculation program is not there: logged, and the download goes on.
  EXPECT_TRUE(r.Logged("Could not find Hobrin.Exe!"));
}

// The device refuses the queued setting: the logger keeps its own.
void QueuedSettingRefused(DownloadRoad& r) {
  QueueSetting(r);
  r.Device().AddFault({loggersim::FaultKind::Refuse, "CW", 0, -1});
  r.GoodDownload();
  r.Device().ClearFaults();
  ExpectQueueDone(r, "Simkart", "Failed to send " + r.QueuedFile());
}

// The queued file has gone by the end of the download.
void QueuedSettingGone(DownloadRoad& r) {
  QueueSetting(r);
  fs::remove(r.QueuedFile());
  r.GoodDownload();
  ExpectQueueDone(r, "Simkart", r.QueuedFile() + " not found!");
}

// Bank 2 refused again and again: from the third try on the user may skip
// it, and does; the bank is stored as zeros and logged, the transfer goes on
// (bank 3 comes once the device answers again) and ends as a good download.
void BankSkipped(DownloadRoad& r) {
  r.RefuseFromBank2();
  road::WhenShown skip(road::Fits(
                           [](QWidget* w) {
                             return w->objectName() == "frmDownload" && road::FindButton(w, "&Skip this block");
                           },
                           "the download window offering to skip the bank"),
                       [](QWidget* w) { road::ClickButton(road::ButtonOf(w, "&Skip this block")); });
  road::WhenShown answering(DownloadWindowSaying("Retransmitting block 4!"), [&](QWidget*) { r.Device().ClearFaults(); });
  r.GoodDownload();
  EXPECT_TRUE(skip.Done());
  EXPECT_TRUE(answering.Done());
  r.ExpectBanks("ROAD01", 1, 2);
  r.ExpectBanks("ROAD01", 1, 1, 3);
  const std::vector<std::uint8_t> zeros(Run(1).Files[2].size(), 0);
  EXPECT_TRUE(FileBytes(r.Mes("ROAD01") + "11Simkart.002") == zeros) << "the skipped bank is not zeros";
  EXPECT_TRUE(r.Logged("Block 3 was not downloadable! Error ignored by user! Block filled with 0x00!"));
  EXPECT_EQ(r.Break(), "");
  EXPECT_EQ(r.DeviceMemory(), (std::pair<std::uint32_t, std::uint32_t>{0, 0}));
}

// No channel switched on, though the memory holds banks: there is no vector
// to read, the download window cannot be prepared and says so, as the
// decompressor says it has no channel (from its own thread, so the two
// come in either order); nothing is read or cleared and no break is kept.
void NoChannelOn(loggersim::SettingStore& s) {
  for (const char* channel : {"300", "301"}) s.SetHexField(channel, "1", 2, 0x40);
}
void NothingToPrepare(DownloadRoad& r) {
  r.program->Ui().ExpectMessage().ExpectMessage();
  r.Download();
  std::vector<std::string> told;
  for (const auto& shown : r.program->Ui().History()) told.push_back(shown.text);
  std::sort(told.begin(), told.end());
  EXPECT_EQ(told, (std::vector<std::string>{"No usable channel to decompress", "The download could not be prepared."}));
  EXPECT_EQ(r.BankRequests(), 0);
  EXPECT_EQ(r.Count("RP"), 0);
  EXPECT_EQ(r.DeviceMemory(), r.Recorded(1));
  EXPECT_FALSE(MsgNotModalWindow());
  EXPECT_EQ(r.Break(), "");
}

// The header file's group "Vehicle" is asked for after the download and its
// "Driver" is empty: Cancel and OK are both refused with "Please enter a
// value!" and the empty field gets the focus; typed in, OK takes it into
// the measurement's header file.
void SpecSheetGroupEmpty(DownloadRoad& r) {
  testsupport::WriteFile(r.program->DataFolder() + "P_Simkart.HED", "[Vehicle]\r\nChassis=Kart 7\r\nDriver=\r\n");
  r.program->Ui().ExpectMessage("Please enter a value!").ExpectMessage("Please enter a value!");
  road::WhenShown groups(road::Named("fSpecSheetUserEntry"), [](QWidget* w) {
    auto* driver = w->findChild<QLineEdit*>("Edit1_1");
    ASSERT_NE(driver, nullptr);
    for (const char* button : {"&Cancel", "&OK"}) {
      road::ClickButton(road::ButtonOf(w, button));
      road::Settle();
      ASSERT_TRUE(w->isVisible()) << button << " closed the groups with an empty field";
      EXPECT_TRUE(driver->hasFocus()) << button;
    }
    road::TypeInto(driver, "Kim");
    road::ClickButton(road::ButtonOf(w, "&OK"));
  });
  r.GoodDownload();
  EXPECT_TRUE(groups.Done());
  r.ExpectWhole("ROAD01", 1);
  TIniDatei hed(r.Mes("ROAD01") + "ROAD01.HED", true);
  EXPECT_EQ(hed.ReadString("Vehicle", "Driver", ""), "Kim");
  EXPECT_EQ(hed.ReadString("Vehicle", "Chassis", ""), "Kart 7");
}

// "01 Speed" a table channel whose table number names no table: the
// program asks for the table's name; Cancel leaves the channel out of the
// calculation file and its setting unchanged.
void SpeedWithoutTable(loggersim::SettingStore& s) {
  s.SetHexField("300", "1", 2, 0xC1);
  s.SetHexField("300", "5", 0, 0x7F);
}
void TableNameCancelled(DownloadRoad& r) {
  road::WhenShown tableName(road::Named("fGetTableName"),
                            [](QWidget* w) { road::ClickButton(road::ButtonOf(w, "&Cancel")); });
  r.GoodDownload();
  EXPECT_TRUE(tableName.Done());
  r.ExpectWhole("ROAD01", 1);
  const std::string cal = testsupport::ReadFile(r.Mes("ROAD01") + "ROAD01.CAL");
  EXPECT_EQ(cal.find("[Speed]"), std::string::npos) << cal;
  EXPECT_FALSE(r.program->Start().ApplyEnabled) << "the cancelled question changed the setting";
}

// Only another logger's permanent sheet is there: the program asks which
// sheet to use. OK before a sheet is chosen is told to choose one (the
// fault: the list's current entry, set when it took the focus, counted as
// chosen, and OK copied that sheet). A double click on the sheet would show
// it in the sheet viewer, which is not there: said so. Cancel asks whether
// to go on without a sheet, No keeps the choice open, Yes goes on. The
// download goes on with a header file of its own facts; no sheet is copied.
void PermanentSheetNotChosen(DownloadRoad& r) {
  ForgetCancelledPermanentFile();
  testsupport::WriteFile(r.program->DataFolder() + "P_OTHER.HED", "[Vehicle]\r\nChassis=Kart 7\r\n");
  const std::string question = "Cancel without choosing a permanent spec sheet?";
  r.program->Ui()
      .ExpectMessage("Please select a permanent spec sheet.")
      .ExpectMessage("Quillet.exe not found!")
      .ExpectQuestion(platform::Answer::No, question)
      .ExpectQuestion(platform::Answer::Yes, question);
  road::WhenShown choice(road::Named("fAskPermanent"), [](QWidget* w) {
    auto* list = w->findChild<QListWidget*>();
    ASSERT_TRUE(road::Usable(list));
    ASSERT_EQ(list->count(), 1);
    road::ClickButton(road::ButtonOf(w, "&OK"));
    road::Settle();
    ASSERT_TRUE(w->isVisible()) << "OK without a chosen sheet closed the choice";
    const QPoint at = list->visualItemRect(list->item(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    road::Settle();
    ASSERT_TRUE(w->isVisible()) << "the double click closed the choice";
    road::ClickButton(road::ButtonOf(w, "&Cancel"));
    road::Settle();
    ASSERT_TRUE(w->isVisible()) << "No closed the choice";
    road::ClickButton(road::ButtonOf(w, "&Cancel"));
  });
  r.GoodDownload();
  ForgetCancelledPermanentFile();
  EXPECT_TRUE(choice.Done());
  r.ExpectWhole("ROAD01", 1);
  EXPECT_EQ(testsupport::ReadFile(r.Mes("ROAD01") + "ROAD01.HED").find("[Vehicle]"), std::string::npos);
  EXPECT_FALSE(fs::exists(r.program->DataFolder() + "P_Simkart.HED"));
  // The missing permanent sheet and weather file are logged.
  EXPECT_TRUE(r.Logged("Error updating Spec-Sheet! Could not find file"));
  EXPECT_TRUE(r.Logged("Weather-file Weather.Ini not found!"));
}

// ROAD99 is there: the download makes ROAD100, and the next one ROAD101.
void NumberPast99(DownloadRoad& r) {
  fs::create_directory(r.Event() + "ROAD99.MES");
  r.GoodDownload();
  r.ExpectWhole("ROAD100", 1);
  r.Record(2);
  r.GoodDownload();
  r.ExpectWhole("ROAD101", 2);
  EXPECT_EQ(r.Measurements(), (std::vector<std::string>{"ROAD100.MES", "ROAD101.MES", "ROAD99.MES"}));
}

// A file stands where ROAD01.MES goes: the folder is named in the message,
// nothing is read or cleared; once the file is moved away the download goes.
void FileInTheWay(DownloadRoad& r) {
  testsupport::WriteFile(r.Event() + "ROAD01.MES", "not a folder");
  r.program->Ui().ExpectMessage("The folder could not be created: " + r.Event() + "ROAD01.MES");
  r.Download();
  EXPECT_EQ(r.BankRequests(), 0);
  EXPECT_EQ(r.Count("RP"), 0);
  EXPECT_EQ(r.DeviceMemory(), r.Recorded(1));
  EXPECT_FALSE(MsgNotModalWindow());
  fs::rename(r.Event() + "ROAD01.MES", r.program->Home().Path("ROAD01.MES"));
  r.GoodDownload();
  r.ExpectWhole("ROAD01", 1);
}

// No template yet and the name prompt cancelled: the measurement is named
// by its number alone.
void NamePromptCancelled(DownloadRoad& r) {
  r.program->Ui().ExpectPrompt(platform::PromptKind::Text, std::nullopt, "Name of the measurement");
  r.GoodDownload();
  r.ExpectWhole("01", 1);
}

// The memory emptied: F9 is told there is nothing to download; no folder is
// made and nothing read. Recorded again, the download goes.
void NothingRecorded(DownloadRoad& r) {
  r.Empty();
  ASSERT_FALSE(r.Page()->DownloadButton->isEnabled());
  r.program->Ui().ExpectMessage("There is nothing to download.");
  r.Download();
  EXPECT_EQ(r.BankRequests(), 0);
  EXPECT_EQ(r.Measurements(), std::vector<std::string>{});
  r.Record(2);
  r.GoodDownload();
  r.ExpectWhole("ROAD01", 2);
}

// Twice the memory is more than the disk has free, less than it holds:
// No ends the transfer before a bank is read; the memory is kept, the
// measurement folder holds the setting files alone. Yes reads it.
void DiskSpaceAsked(DownloadRoad& r) {
  r.program->Ui().ExpectQuestion(platform::Answer::No, "The free disk space may not be enough for the download.");
  r.Download();
  EXPECT_EQ(r.BankRequests(), 0);
  EXPECT_EQ(r.Count("RP"), 0);
  EXPECT_EQ(r.DeviceMemory(), r.Recorded(1));
  EXPECT_FALSE(MsgNotModalWindow());
  EXPECT_FALSE(fs::exists(r.Mes("ROAD01") + "11Simkart.000"));
  EXPECT_EQ(r.Break(), "");
  r.program->Ui().ExpectQuestion(platform::Answer::Yes, "The free disk space may not be enough for the download.");
  r.GoodDownload();
  r.ExpectWhole("ROAD02", 1);
}

// The room for twice the memory lies halfway between what the disk of the
// program's private home (where its measurements go) has free and what it
// holds.
void MemoryBeyondTheFreeDisk(loggersim::SettingStore& s) {
  struct statvfs st {};
  const char* home = std::getenv("HOME");
  ASSERT_NE(home, nullptr);
  ASSERT_EQ(::statvfs(home, &st), 0);
  const double free = static_cast<double>(st.f_bavail) * st.f_frsize;
  const double total = static_cast<double>(st.f_blocks) * st.f_frsize;
  ASSERT_LT(free, total);
  const double bankSize = s.HexField("200", "3", 5);
  s.SetHexField("200", "3", 6, static_cast<std::uint32_t>((free + total) / 2 / (2 * bankSize)));
}

// No data folder: the download asks first; No reads nothing and makes
// nothing; Yes finds no event folder and says so.
void DataFolderMissing(DownloadRoad& r) {
  const std::string event = Translator->EventPath();
  r.program->Ui().ExpectQuestion(platform::Answer::No, "The data folder does not exist. Download anyway?");
  r.Download();
  EXPECT_EQ(r.BankRequests(), 0);
  r.program->Ui().ExpectQuestion(platform::Answer::Yes, "The data folder does not exist. Download anyway?");
  r.program->Ui().ExpectMessage("The event folder does not exist.");
  r.Download();
  EXPECT_EQ(r.BankRequests(), 0);
  EXPECT_EQ(r.Count("RP"), 0);
  EXPECT_EQ(r.DeviceMemory(), r.Recorded(1));
  EXPECT_FALSE(fs::exists(event));
}

const Row kRows[] = {
    {"ACutDownloadIsContinuedIntoItsMeasurementOnYes", {}, ContinueOnYes},
    {"ACutDownloadRefusedWithNoIsReadAgainWhole", {}, FreshOnNo},
    {"ACutDownloadIsForgottenWhenTheMemoryIsCleared", {}, ClearedMemoryForgetsTheCut},
    {"AQueuedSettingIsSentAfterTheMeasurementIsDescribed", {}, QueuedSettingAfterTheMeasurement},
    {"AQueuedSettingTheDeviceRefusesLeavesTheQueue", {}, QueuedSettingRefused},
    {"AQueuedSettingWhoseFileHasGoneLeavesTheQueue", {}, QueuedSettingGone},
    {"ABankRefusedAgainAndAgainIsSkippedAsZeros", {}, BankSkipped},
    {"WithNothingSwitchedOnTheDownloadCannotBePrepared",
     WithDevice(NoChannelOn), NothingToPrepare},
    {"ASpecSheetGroupLeftEmptyIsRefusedUntilItIsFilled",
     WithIni("[Special]\r\nFillSpecGroupAtDownload=1\r\n[SpecGroupsToEnterAfterDL]\r\n1=Vehicle\r\n"), SpecSheetGroupEmpty},
    {"ACancelledTableNameLeavesTheChannelOutOfTheCalculation", WithDevice(SpeedWithoutTable), TableNameCancelled},
    {"ACancelledPermanentSheetChoiceIsAskedAndTheDownloadGoesOn", {}, PermanentSheetNotChosen},
    {"AfterMeasurement99ComesMeasurement100", {}, NumberPast99},
    {"AFileWhereTheFolderGoesIsToldAndNothingIsRead", {}, FileInTheWay},
    {"ACancelledNamePromptNamesTheMeasurementByItsNumber", WithoutTemplate(), NamePromptCancelled},
    {"AnEmptyMemoryIsToldAndNothingIsMade", {}, NothingRecorded},
    {"ALackOfDiskSpaceIsAskedAndNoReadsNothing", WithDevice(MemoryBeyondTheFreeDisk), DiskSpaceAsked},
    {"AMissingDataFolderIsAskedAndNoReadsNothing", WithoutDataFolder(), DataFolderMissing},
};

class DownloadFailures : public ::testing::TestWithParam<Row> {};

TEST_P(DownloadFailures, EndAsTheProgramSays) {
  DownloadRoad r(GetParam().setup);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  GetParam().run(r);
  road::Settle();
  // Every dialog came as the row expected it, and the log went on.
  EXPECT_EQ(r.program->Ui().Pending(), 0u);
  EXPECT_EQ(r.program->Unexpected(), "");
  EXPECT_TRUE(r.Logged("Entering finally of DownloadLoggerSystem"));
  for (const std::string& line : r.log.Lines())
    EXPECT_EQ(line.find("Unable to suspend thread"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Rows, DownloadFailures, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace DownloadFailureRoadTestFile
