// The failure roads of recorded data a user meets, one row each, through the
// program's main window against the simulated logger over TCP: an upload
// cancelled between banks (button or Escape) or while the device no longer
// answers, a bank the device refuses, an upload without bank files; the
// stream block build with a missing input file or ended by a check; a
// spreadsheet that cannot be read or is not there; a video merge into a
// measurement without its channel list; the manual decompression's field
// errors, raw data that ends too soon and a setting without a channel. Each
// row checks what the user is told, that nothing is left half done and
// nothing lost, and the log lines of its failure where the user is told
// nothing more; every row ends with an ordinary step, the logger read
// again, that still works.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "comm/MessageNotModal.h"
#include "editors/channel/MsgNotModalForm.h"
#include "editors/logger/LoggerSettingFrame.h"
#include "recorded/forms/ManualDecompress.h"
#include "recorded/forms/StreamUpload.h"
#include "platform/PathNames.h"
#include "settings/IniDatei.h"
#include "settings/SettingTextWriter.h"
#include "settings/SettingsServices.h"
#include "tests/road/HeldSettings.h"
#include "tests/road/ProgramDialogs.h"
#include "tests/road/RecorderLogger.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/settings/LogCapture.h"
#include "tests/support/MeasurementFolder.h"
#include "tests/support/ProgramWindow.h"
#include "tools/loggersim/BankEncoder.h"

namespace RecordedFailureRoadsTestFile {

namespace fs = std::filesystem;

constexpr const char* kEvent = "Hockenheim";
constexpr int kUploadBanks = 6;

// The action camera of the logger: interface 1, kind 10, its sync text "AB".
constexpr const char* kCameraInterface =
    "[101]\r\n1=A,0,0,0,0,0,0,GoPro,\r\n2=0,0,0,0,0,0,0,\r\n3=0,C1,Hero,H9,\r\n4=Video,Photo,\r\nC=AB,\r\n";

// The recorder, with the action camera when asked.
loggersim::SettingStore Recorder(bool camera) {
  loggersim::SettingStore s = road::SimkartRecorder();
  if (!camera) return s;
  loggersim::SettingStore withCamera;
  withCamera.Load(s.PartText('1') + kCameraInterface + s.PartText('2') + s.PartText('3') + s.PartText('4'));
  return withCamera;
}

std::uint64_t Signal(int position, std::int64_t sample) {
  return static_cast<std::uint64_t>(position + 1) * 0x0101u + static_cast<std::uint64_t>(sample) * 7u;
}

std::string Words16(int count, int from) {
  std::string s;
  for (int i = 0; i < count; ++i) {
    s += static_cast<char>((from + i) & 0xFF);
    s += static_cast<char>(((from + i) >> 8) & 0xFF);
  }
  return s;
}

// The files of a folder, by name, each with its bytes.
std::vector<std::pair<std::string, std::string>> FolderFiles(const std::string& folder) {
  std::vector<std::pair<std::string, std::string>> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file())
      files.emplace_back(fs::relative(it->path(), folder).string(), testsupport::ReadFile(it->path().string()));
  std::sort(files.begin(), files.end());
  return files;
}

class RecordedFailureRoads;

struct Road {
  const char* name;
  std::function<void(RecordedFailureRoads&)> drive;
};
void PrintTo(const Road& road, std::ostream* out) { *out << road.name; }

class RecordedFailureRoads : public ::testing::TestWithParam<Road> {
 public:
  // The program on the recorder (with the camera when asked); `ini` adds
  // lines to the program settings; the simulator holds a recording of
  // `vectors` sampling vectors (none: an empty memory).
  void Start(bool camera = false, const std::string& ini = {}, std::int64_t vectors = 0) {
    setting = Recorder(camera);
    if (Adjust) Adjust(setting);
    if (vectors > 0) {
      loggersim::EncodeOptions o;
      o.Vectors = vectors;
      memory = loggersim::EncodeMemory(setting, Signal, o);
      loggersim::ApplyMemoryFields(setting, memory);
    }
    testsupport::ProgramWindowOptions options;
    options.Link = testsupport::SimLink::Tcp;
    options.Loggers = {setting.PartText(0)};
    options.ExtraIni = ini;
    options.ExtraMivo = std::string("[START]\r\nEVENT=") + kEvent + "\r\nMastername=DEMO##\r\n";
    log.emplace();
    program = std::make_unique<testsupport::ProgramWindow>(options);
    program->Main().resize(1280, 960);
    if (vectors > 0) loggersim::PutMemory(program->Sim().Logger(0), memory);
    fs::create_directory(EventFolder());
    ASSERT_TRUE(program->WaitForLogger());
    ShowLoggerPage();
  }

  void TearDown() override {
    if (program) {
      EXPECT_EQ(program->Unexpected(), "");
    }
    program.reset();
    log.reset();
  }

  std::string EventFolder() const { return program->DataFolder() + kEvent + "/"; }
  TLoggerSettingFrame* Page() { return program->Main().LoggerSettingFrame(); }
  loggersim::SimLogger& Device() { return program->Sim().Logger(0); }

  void ShowLoggerPage() { road::ShowLoggerPage(*program, "Simkart"); }

  int LogLinesWith(const std::string& part) const {
    const std::vector<std::string> lines = log->Lines();
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
  }

  // ---- uploads

  // A download as the program stores it: the logger's setting file and,
  // unless told otherwise, six bank files of a bank each, every bank with
  // bytes of its own.
  // `edit` changes the file's setting from the device's.
  std::string WriteDownload(int banks = kUploadBanks,
                            const std::function<void(loggersim::SettingStore&)>& edit = {}) {
    const std::string folder = program->Home().Path("replay/");
    fs::create_directories(folder);
    std::string text = Device().SettingText();
    if (edit) {
      loggersim::SettingStore s;
      s.Load(text);
      edit(s);
      text = s.PartText(0);
    }
    AppendSettingChecksum(text);
    testsupport::WriteFile(folder + "11Simkart.LDD", text);
    const int bankSize = Page()->Logger->Setting.LoggerSetting.Memory.BankSize;
    EXPECT_GT(bankSize, 0);
    bankFiles.clear();
    for (int b = 0; b < banks; ++b) {
      std::string bytes(static_cast<std::size_t>(bankSize), '\0');
      for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7 + static_cast<std::size_t>(b) * 31 + 1) & 0xFF);
      testsupport::WriteFile(folder + "11Simkart.00" + std::to_string(b), bytes);
      bankFiles.push_back(bytes);
    }
    return folder + "11Simkart.LDD";
  }

  // "Upload" on the logger page with the setting file of the download;
  // `told` adds what the user is to be told after the file prompt.
  void ClickUpload(const std::string& file, const std::function<void()>& told = {}) {
    ShowLoggerPage();
    program->Ui().ExpectPrompt(platform::PromptKind::OpenFile, file, "Select the logger setting file of the download!");
    if (told) told();
    road::ClickButton(Page()->UploadButton);
    EXPECT_EQ(program->Ui().Pending(), 0u);
  }

  // The banks the device holds from uploads: the first `count` as the files
  // hold them, none beyond.
  void ExpectUploadedBanks(int count) {
    for (int b = 0; b < kUploadBanks; ++b) {
      const std::vector<std::uint8_t> got = Device().UploadedBank(b);
      if (b < count)
        EXPECT_TRUE(std::string(got.begin(), got.end()) == bankFiles[static_cast<std::size_t>(b)]) << "bank " << b;
      else
        EXPECT_TRUE(got.empty()) << "bank " << b << " was sent";
    }
  }

  // The device's and the program's setting taken before an upload that is
  // to touch nothing; Expect: no memory clear, no bank, both as they were,
  // nothing left to apply.
  struct Untouched {
    explicit Untouched(RecordedFailureRoads& fixture)
        : t(fixture), device(fixture.Device().SettingText()), program(road::ProgramHolds(*fixture.program)) {}
    void Expect() const {
      road::Settle();
      EXPECT_EQ(t.Device().CommandCount("RP"), 0) << "the memory was cleared";
      EXPECT_EQ(t.Device().CommandCount("UL"), 0);
      EXPECT_EQ(t.Device().Counters().Uploads, 0);
      t.ExpectUploadedBanks(0);
      EXPECT_EQ(t.Device().SettingText(), device);
      EXPECT_EQ(road::ProgramHolds(*t.program), program);
      EXPECT_FALSE(t.program->Start().ApplyEnabled);
    }
    RecordedFailureRoads& t;
    std::string device, program;
  };

  // The ordinary upload of the same download runs whole, and the log gets
  // its line of the last bank.
  void UploadWhole(const std::string& file) {
    const int before = Device().Counters().Uploads;
    ClickUpload(file);
    EXPECT_EQ(Device().Counters().Uploads - before, kUploadBanks);
    ExpectUploadedBanks(kUploadBanks);
    EXPECT_EQ(LogLinesWith("Bank 7 duration = "), 1) << "the log got no line";
  }

  // ---- downloads

  // F9 in the main window downloads the logger; the message window of the
  // download closes with OK.
  void DownloadWithF9() {
    program->Main().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&program->Main()));
    QTest::keyClick(program->Main().LoggerTree(), Qt::Key_F9);
    ASSERT_TRUE(testsupport::ProcessEventsUntil([] { return MsgNotModalWindow() && MessageNotModalOkVisible(); }, 60000));
    road::ClickButton(MsgNotModalWindow()->btnOk);
    EXPECT_TRUE(testsupport::ProcessEventsUntil([] { return !MsgNotModalWindow(); }));
  }

  // After every row: the logger page's "(F5)" reads the logger again, as
  // ever.
  void StillWorks() {
    ShowLoggerPage();
    const int reads = Device().Counters().Frames;
    road::ClickButton(Page()->BitBtn1);
    EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return Device().Counters().Frames > reads; }, 20000));
    road::Settle();
    EXPECT_EQ(program->Start().ActivePage, "LoggerSeite");
  }

  // Changes to the recorder's setting before the program starts.
  std::function<void(loggersim::SettingStore&)> Adjust;
  loggersim::SettingStore setting;
  loggersim::EncodedMemory memory;
  std::vector<std::string> bankFiles;
  std::optional<LogCapture> log;
  std::unique_ptr<testsupport::ProgramWindow> program;
};

// Runs `act` once, as the upload window's bank timer brings the next tick
// while `when` holds: a click the user made while a bank was on its way is
// handled as the next tick comes due.
class BeforeTick : public QObject {
 public:
  BeforeTick(QWidget* window, std::function<bool()> when, std::function<void()> act)
      : QObject(window), when_(std::move(when)), act_(std::move(act)) {
    QTimer* timer = window->findChild<QTimer*>();
    EXPECT_NE(timer, nullptr);
    if (timer) timer->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* e) override {
    if (!done_ && e->type() == QEvent::Timer && when_()) {
      done_ = true;
      act_();
    }
    return false;
  }

 private:
  std::function<bool()> when_;
  std::function<void()> act_;
  bool done_ = false;
};

// The upload window, once shown: its label with this text.
QLabel* LabelWith(QWidget* w, const QString& start) {
  for (QLabel* l : w->findChildren<QLabel*>())
    if (l->text().startsWith(start)) return l;
  return nullptr;
}

// ---------------------------------------------------------------- the rows

// Cancel between two banks ends the upload there, by its button or by
// Escape: the device gets no bank after it. The fault: the next bank's tick
// was already due and sent bank 3 after the window went.
void CancelBetweenBanks(RecordedFailureRoads& t, bool escape) {
  t.Start(false, "[Special]\r\nUploadWaitTime=400\r\n");
  const std::string file = t.WriteDownload();
  int atClick = -1;
  road::WhenShown cancel(road::Named("fUpload"), [&](QWidget* w) {
    new BeforeTick(w, [&t] { return t.Device().Counters().Uploads == 2; }, [&t, &atClick, w, escape] {
      atClick = t.Device().CommandCount("UL");
      if (escape) QTest::keyClick(w, Qt::Key_Escape);
      else road::ClickButton(road::ButtonOf(w, "&Cancel"));
    });
  });
  t.ClickUpload(file);
  EXPECT_TRUE(cancel.Done());
  EXPECT_EQ(t.Device().CommandCount("UL"), atClick) << "a bank was sent after Cancel";
  EXPECT_EQ(t.Device().Counters().Uploads, 2);
  t.ExpectUploadedBanks(2);
  t.UploadWhole(file);
}

// The device stops answering once it took bank 2: bank 3 is shown in red as
// "Retransmitting block 3!"; Cancel then ends the upload without another
// try. The fault: one more try (five seconds without a window) after the
// click.
void CancelWhileTheDeviceIsSilent(RecordedFailureRoads& t) {
  t.Start(false, "[Special]\r\nUploadWaitTime=400\r\n");
  const std::string file = t.WriteDownload();
  int triesAtClick = -1;
  std::string colour;
  road::WhenShown cancel(road::Named("fUpload"), [&](QWidget* w) {
    new BeforeTick(w, [&t] { return t.Device().Counters().Uploads == 2; },
                   [&t] { t.Device().AddFault({loggersim::FaultKind::StopAnswering, "", 0, 1, 0}); });
    new BeforeTick(w, [w] { return LabelWith(w, "Retransmitting block 3!") != nullptr; }, [&, w] {
      colour = LabelWith(w, "Retransmitting block 3!")->styleSheet().toStdString();
      triesAtClick = t.LogLinesWith("Received no ACK for data block!");
      road::ClickButton(road::ButtonOf(w, "&Cancel"));
    });
  });
  t.ClickUpload(file);
  EXPECT_TRUE(cancel.Done());
  EXPECT_EQ(colour, "color: red");
  EXPECT_GE(triesAtClick, 1);
  EXPECT_EQ(t.LogLinesWith("Received no ACK for data block!"), triesAtClick) << "bank 3 was tried again after Cancel";
  t.ExpectUploadedBanks(2);
  // The device answers again: the upload runs whole.
  t.Device().ClearFaults();
  t.Device().Revive();
  t.UploadWhole(file);
}

// A bank the device refuses is shown in red and sent again at the next
// tick; the upload then runs to its end, every bank as its file holds it.
void RefusedBankIsSentAgain(RecordedFailureRoads& t) {
  t.Start();
  const std::string file = t.WriteDownload();
  std::string colour;
  road::WhenShown watch(road::Named("fUpload"), [&](QWidget* w) {
    // The device refuses bank 2 once it took bank 1.
    new BeforeTick(w, [&t] { return t.Device().Counters().Uploads == 1; },
                   [&t] { t.Device().AddFault({loggersim::FaultKind::Refuse, "UL", 0, 1, 0}); });
    new BeforeTick(w, [w] { return LabelWith(w, "Retransmitting block 2!") != nullptr; },
                   [&colour, w] { colour = LabelWith(w, "Retransmitting block 2!")->styleSheet().toStdString(); });
  });
  t.ClickUpload(file);
  EXPECT_TRUE(watch.Done());
  EXPECT_EQ(colour, "color: red");
  EXPECT_EQ(t.Device().Counters().Uploads, kUploadBanks);
  t.ExpectUploadedBanks(kUploadBanks);
  EXPECT_EQ(t.LogLinesWith("Bank 7 duration = "), 1);
}

// The upload copies the file's CAN inputs and interfaces onto the logger; a
// copy the user stops ends the upload there: the logger's memory is not
// cleared, nothing is applied or sent, and the program holds the logger's
// setting as before. The logger has six 16-bit CAN inputs; the file's
// second one is 32 bits wide, and the copy asks whether it may take two
// 16-bit channels: No. The fault: the memory was cleared before the copy,
// and after the stopped copy the upload went on to Apply and the upload
// window.
void UploadWhoseCopyIsStoppedSendsNothing(RecordedFailureRoads& t) {
  t.Adjust = [](loggersim::SettingStore& s) {
    std::string inputs;
    for (int i = 0; i < 6; ++i)
      inputs += road::ChannelSection(4 + i, "4", "89C0", "C0", "10", "CAN#" + std::to_string(i), "0", "0");
    loggersim::SettingStore with;
    with.Load(s.PartText(0) + inputs);
    with.SetHexField("200", "1", 2, 10);
    with.SetField("303", "1", 5, "10");
    s = with;
  };
  t.Start();
  const std::string file = t.WriteDownload(kUploadBanks, [](loggersim::SettingStore& s) {
    s.SetField("305", "1", 5, "20");
    s.SetField("305", "4", 0, "Torque");
    s.SetField("305", "2", 0, "100");
    s.SetField("305", "2", 1, "2000");
  });
  const RecordedFailureRoads::Untouched before(t);
  t.ClickUpload(file, [&] {
    t.program->Ui().ExpectQuestion(platform::Answer::No, "needs two 16-bit destination channels");
  });
  before.Expect();
}

// The device refuses the setting of the download (another CAN baud rate):
// the user is told the write failed (text 2000100 and the logger's name),
// no bank is sent, and the change stays marked for the next Apply. The
// fault: the banks went on to a logger that kept its own setting, and the
// upload window said the upload was complete.
void UploadWhoseSettingIsRefusedSendsNoBank(RecordedFailureRoads& t) {
  t.Start();
  const std::string file =
      t.WriteDownload(kUploadBanks, [](loggersim::SettingStore& s) { s.SetField("100", "1", 4, "3D090"); });
  const int fault = t.Device().AddFault({loggersim::FaultKind::Refuse, "CW", 0, -1, 0});
  bool windowShown = false;
  road::WhenShown window(road::Named("fUpload"), [&](QWidget*) { windowShown = true; });
  t.ClickUpload(file,
                [&] { t.program->Ui().ExpectMessage(SettingsServices().TranslatorText(2000100) + " Simkart"); });
  road::Settle();
  EXPECT_GE(t.Device().FaultHits(fault), 1);
  EXPECT_FALSE(windowShown) << "the upload window was shown";
  EXPECT_EQ(t.Device().CommandCount("UL"), 0);
  t.ExpectUploadedBanks(0);
  EXPECT_EQ(t.Device().Setting().Field("100", "1", 4), "7A120") << "the device kept its baud rate";
  EXPECT_TRUE(t.program->Start().ApplyEnabled);
  // The device takes settings again: the upload runs whole.
  t.Device().ClearFaults();
  t.UploadWhole(file);
  EXPECT_EQ(t.Device().Setting().Field("100", "1", 4), "3D090");
}

// A download without its bank files: "No raw blocks for upload found!"
// before anything of the logger is touched: its memory is not cleared, the
// file's setting (another channel name) is not applied, no bank is sent.
void UploadWithoutBankFiles(RecordedFailureRoads& t) {
  t.Start();
  const std::string file =
      t.WriteDownload(0, [](loggersim::SettingStore& s) { s.SetField("300", "4", 0, "Velo"); });
  const RecordedFailureRoads::Untouched before(t);
  t.ClickUpload(file, [&] { t.program->Ui().ExpectMessage("No raw blocks for upload found!"); });
  EXPECT_EQ(t.program->Ui().Pending(), 0u);
  before.Expect();
}

// The stream block build with a calibration file or a logger setting file
// that is not there says which, keeps the window open with the entries as
// typed and builds nothing; "&Exit" then closes it.
void StreamBuildWithAMissingFile(RecordedFailureRoads& t) {
  t.Start();
  const std::string ddd = t.program->Home().Path("stream/RUN.DDD");
  testsupport::WriteMeasurementFolder(t.program->Home().Path("stream/RUN.MES"), {{"Speed", "A01", 2, 100, Words16(10, 1)}});
  fs::copy_file(t.program->Home().Path("stream/RUN.MES/RUN.DDD"), ddd);
  const std::string missing = t.program->Home().Path("stream/gone.DDD");
  const std::string ldd = t.program->Home().Path("stream/gone.LDD");
  std::string destination;
  bool stayed[2] = {false, false};
  std::string focus;
  road::WhenShown build(road::Named("fStreamUpload"), [&](QWidget* w) {
    auto* dialog = static_cast<TfStreamUpload*>(w);
    destination = dialog->DestDirEdit->text().toStdString();
    road::TypeInto(dialog->DDDEdit, QString::fromStdString(missing));
    road::TypeInto(dialog->LddEdit, QString::fromStdString(ldd));
    t.program->Ui().ExpectMessage("Calibration file not found!");
    road::ClickButton(dialog->BuildButton);
    road::Settle();
    stayed[0] = dialog->isVisible() && dialog->BuildButton->isEnabled() && dialog->DDDEdit->text() == QString::fromStdString(missing);
    if (QApplication::focusWidget() == dialog->DDDEdit) focus = "DDD";
    road::TypeInto(dialog->DDDEdit, QString::fromStdString(ddd));
    t.program->Ui().ExpectMessage("Logger setting  file not found!");
    road::ClickButton(dialog->BuildButton);
    road::Settle();
    stayed[1] = dialog->isVisible() && dialog->BuildButton->isEnabled() && dialog->LddEdit->text() == QString::fromStdString(ldd);
    road::ClickButton(dialog->Button2);
  });
  road::ClickMenuBar(&t.program->Main(), {"&Device", "Build stream blocks for upload"});
  ASSERT_TRUE(build.Wait());
  road::Settle();
  EXPECT_EQ(t.program->Ui().Pending(), 0u);
  EXPECT_TRUE(stayed[0]) << "the window did not stay as it was after the missing calibration file";
  EXPECT_TRUE(stayed[1]) << "the window did not stay as it was after the missing setting file";
  EXPECT_EQ(focus, "DDD");
  ASSERT_FALSE(destination.empty());
  EXPECT_TRUE(FolderFiles(destination).empty()) << "blocks were built into " << destination;
}

// A stream block build that a check ends (the user's No to the channels
// that cannot be sent, or no word channel left after Yes) builds nothing,
// says so, closes the window and leaves the blocks of the last build in the
// destination. The fault: the destination was emptied before the checks.
void StreamBuildRefused(RecordedFailureRoads& t, bool yes) {
  t.Start();
  const std::string run = t.program->Home().Path("stream/RUN.MES");
  testsupport::WriteMeasurementFolder(run, {{"Distance", "A01", 4, 100, std::string(40, '\x01')}});
  std::string text = t.Device().SettingText();
  AppendSettingChecksum(text);
  const std::string ldd = t.program->Home().Path("stream/11Simkart.LDD");
  testsupport::WriteFile(ldd, text);
  const std::string destination = t.program->Home().Path("stream/Built.DL");
  fs::create_directories(destination);
  testsupport::WriteFile(destination + "/Play0001.000", std::string(64, '\x07'));
  testsupport::WriteFile(destination + "/Play0001.LDD", "the last build");
  const auto before = FolderFiles(destination);
  bool closed = false;
  road::WhenShown build(road::Named("fStreamUpload"), [&](QWidget* w) {
    auto* dialog = static_cast<TfStreamUpload*>(w);
    road::TypeInto(dialog->DDDEdit, QString::fromStdString(run + "/RUN.DDD"));
    road::TypeInto(dialog->LddEdit, QString::fromStdString(ldd));
    road::TypeInto(dialog->DestDirEdit, QString::fromStdString(destination));
    t.program->Ui().ExpectQuestion(yes ? platform::Answer::Yes : platform::Answer::No,
                                   "The following channels will not be part of the built blocks due to data type: \r"
                                   "Distance\r\rContinue anyway?");
    if (yes)
      t.program->Ui().ExpectMessage(
          "No usable word channels in calibration file! Building blocks from that measurement is not possible!");
    road::ClickButton(dialog->BuildButton);
    closed = testsupport::ProcessEventsUntil([dialog] { return !dialog->isVisible(); }, 20000);
  });
  road::ClickMenuBar(&t.program->Main(), {"&Device", "Build stream blocks for upload"});
  ASSERT_TRUE(build.Wait());
  road::Settle();
  EXPECT_EQ(t.program->Ui().Pending(), 0u);
  EXPECT_TRUE(closed);
  EXPECT_EQ(FolderFiles(destination), before) << "the last build's blocks were lost";
  EXPECT_EQ(t.LogLinesWith("Stream blockbuilder finished!"), 1);
}

// "Send Zorq Excel file to device" with a workbook that cannot be read
// (an old binary ".xls") says "Could not start MS-Excel!" once and sends
// nothing; with a file that is not there it sends nothing and says nothing.
void SpreadsheetNotReadable(RecordedFailureRoads& t) {
  t.Start();
  const std::string before = t.Device().SettingText();
  const std::string xls = t.program->Home().Path("Changes.xls");
  testsupport::WriteFile(xls, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'));
  QTreeWidget* tree = t.program->Main().LoggerTree();
  t.program->Ui().ExpectPrompt(platform::PromptKind::OpenFile, xls, "Spreadsheet");
  t.program->Ui().ExpectMessage("Could not start MS-Excel!");
  road::ClickPopupItem(tree, t.program->Item("Simkart"), "Send Zorq Excel file to device");
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return t.program->Ui().Pending() == 0; }));
  road::Settle();
  EXPECT_EQ(t.Device().SettingText(), before);
  t.program->Ui().ExpectPrompt(platform::PromptKind::OpenFile, t.program->Home().Path("gone.xlsx"), "Spreadsheet");
  road::ClickPopupItem(tree, t.program->Item("Simkart"), "Send Zorq Excel file to device");
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return t.program->Ui().Pending() == 0; }));
  road::Settle();
  EXPECT_EQ(t.Device().SettingText(), before);
  EXPECT_FALSE(t.program->Start().ApplyEnabled);
}

// A video merge after a download whose measurement has no channel list
// ("DEMO01.DDD") merges nothing: the measurement keeps what the download
// wrote, the camera's measurement is not marked as merged, and the user is
// told. The fault: empty camera channel files, a channel list of the
// camera's channels alone and the camera recorded as merged, so that a
// later merge skipped it.
void VideoMergeWithoutChannelList(RecordedFailureRoads& t) {
  t.Start(true, "[VideoHandling]\r\nAutomaticVideoToDataCombination=1\r\n", 2000);
  const std::string camera = t.EventFolder() + "CAM01.MES";
  std::string scans;
  for (std::int32_t v : {0, 0, 300, 310})
    for (int b = 0; b < 4; ++b) scans += static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * b));
  testsupport::WriteMeasurementFolder(camera, {{"RecScans", "b01", -4, 10, scans}, {"Cam", "b02", 2, 100, Words16(500, 5000)}});
  testsupport::WriteFile(camera + "/VideoInfo.ini",
                         "[VideoDataInjection]\r\nInjectionMarker=ZORQ_0005\r\n[Logger info]\r\nVideo time stamp=AB\r\n");
  testsupport::WriteFile(camera + "/GOPR0001.MP4", "a clip");
  const auto cameraBefore = FolderFiles(camera);
  const std::string mes = t.EventFolder() + "DEMO01.MES/";
  t.program->Ui().ExpectMessage("Video recordings not combined with " + platform::PathToText(t.EventFolder() + "DEMO01.MES") +
                                " (a channel list is missing or unreadable):\r" + platform::PathToText(camera));
  t.DownloadWithF9();
  EXPECT_EQ(t.program->Ui().Pending(), 0u) << "the user was not told";
  ASSERT_TRUE(fs::is_directory(mes));
  TIniDatei hed(mes + "DEMO01.HED", true);
  EXPECT_EQ(hed.ReadString("DOWNLOAD", "RTC_Sync_Stamp", ""), "AB") << "the merge never ran";
  EXPECT_EQ(hed.ReadString("VideoInsertion", "0", ""), "") << "recorded as merged";
  EXPECT_FALSE(fs::exists(mes + "DEMO01.DDD"));
  EXPECT_FALSE(fs::exists(mes + "DEMO01.XXX"));
  EXPECT_FALSE(fs::exists(mes + "DEMO01.Xb02"));
  EXPECT_FALSE(fs::exists(mes + "Video_0_0.MP4"));
  EXPECT_EQ(FolderFiles(camera), cameraBefore);
  EXPECT_GE(t.LogLinesWith("missing or unreadable! Video recording"), 1);
}

// The manual decompression's field errors, each told with its text, keep
// the window open with the fields as typed (the measurement name as
// corrected); a measurement folder that cannot be made is told with the
// folder; nothing is written anywhere until "&Exit" closes the window.
void ManualDecompressFieldErrors(RecordedFailureRoads& t) {
  t.Start();
  const std::string cards = t.program->Home().Path("cards/");
  fs::create_directories(cards);
  std::string text = t.Device().SettingText();
  AppendSettingChecksum(text);
  testsupport::WriteFile(cards + "11Simkart.LDD", text);
  testsupport::WriteFile(cards + "11Simkart.000", std::string(512, '\x55'));
  const auto cardsBefore = FolderFiles(cards);
  const std::string out = t.program->Home().Path("out/");
  fs::create_directories(out);
  struct Step {
    const char* field;  // the field typed into
    std::string typed;
    std::string told;
    std::string mainAfter;  // the measurement name the window then shows
  };
  const std::vector<Step> steps = {
      {"", "", "The logger setting file does not exist!", ""},
      {"LDD", cards + "11Simkart.LDD", "The raw files do not exist!", ""},
      {"Raw", cards + "11Simkart", "Please enter the name of the decompressed data!", ""},
      {"Main", out + "Run5",
       "The name of the measurement was corrected. Please check it and press \"Decompress\" again.",
       out + "Run5.Mes/Run5"},
      {"Main", out + "Run5.MES/Other",
       "The name of the measurement was corrected. Please check it and press \"Decompress\" again.",
       out + "Run5.MES/Run5"},
      {"Main", out + "none/Run5.MES/Run5", "The folder could not be created: " + platform::PathToText(out + "none/Run5.MES"),
       out + "none/Run5.MES/Run5"},
  };
  std::vector<std::string> stayed;
  road::WhenShown form(road::Named("fManualDecompress"), [&](QWidget* w) {
    auto* dialog = static_cast<TfManualDecompress*>(w);
    for (const Step& step : steps) {
      QLineEdit* field = std::string(step.field) == "LDD" ? dialog->LDDEdit
                         : std::string(step.field) == "Raw" ? dialog->RawEdit
                         : std::string(step.field) == "Main" ? dialog->MainEdit : nullptr;
      if (field) road::TypeInto(field, QString::fromStdString(step.typed));
      t.program->Ui().ExpectMessage(step.told);
      road::ClickButton(dialog->DecompressButton);
      road::Settle();
      EXPECT_EQ(t.program->Ui().Pending(), 0u) << step.told;
      if (dialog->isVisible() && dialog->DecompressButton->isEnabled()) stayed.push_back(step.told);
      EXPECT_EQ(dialog->MainEdit->text().toStdString(), step.mainAfter) << step.told;
    }
    road::ClickButton(dialog->Button2);
  });
  road::ClickMenuBar(&t.program->Main(), {"&Recorded data", "&Manual Decompress"});
  ASSERT_TRUE(form.Wait());
  road::Settle();
  EXPECT_EQ(stayed.size(), steps.size()) << "the window closed or kept its button off";
  EXPECT_TRUE(FolderFiles(out).empty()) << "something was written";
  EXPECT_FALSE(fs::exists(out + "Run5.Mes"));
  EXPECT_EQ(FolderFiles(cards), cardsBefore);
}

// A manual decompression that fails: the decompressor's text is told and
// the window closes; the raw files stay as they were. Raw files shorter
// than their setting says, the second bank ending inside a sector, give
// "The raw data is shorter than expected" (a bank file missing from the run
// is skipped without a word); a setting without a switched-on channel gives
// "No usable channel to decompress".
void ManualDecompressFails(RecordedFailureRoads& t, bool noChannel) {
  t.Start(false, "", 20000);
  ASSERT_EQ(t.memory.Files.size(), 3u);
  const std::string cards = t.program->Home().Path("short/");
  fs::create_directories(cards);
  loggersim::SettingStore recorded = t.setting;
  if (noChannel)
    for (const char* channel : {"300", "301"}) recorded.SetHexField(channel, "1", 2, 0);
  std::string text = recorded.PartText(0);
  AppendSettingChecksum(text);
  testsupport::WriteFile(cards + "11Simkart.LDD", text);
  const auto& banks = t.memory.Files;
  testsupport::WriteFile(cards + "11Simkart.000", std::string(banks[0].begin(), banks[0].end()));
  const std::size_t second = noChannel ? banks[1].size() : banks[1].size() / 2 + 100;
  testsupport::WriteFile(cards + "11Simkart.001", std::string(banks[1].begin(), banks[1].begin() + second));
  const auto cardsBefore = FolderFiles(cards);
  fs::create_directories(t.program->Home().Path("out"));
  const std::string main = t.program->Home().Path("out/Run5.MES/Run5");
  const std::string told = noChannel ? "No usable channel to decompress" : "The raw data is shorter than expected";
  bool closed = false;
  road::WhenShown form(road::Named("fManualDecompress"), [&](QWidget* w) {
    auto* dialog = static_cast<TfManualDecompress*>(w);
    road::TypeInto(dialog->LDDEdit, QString::fromStdString(cards + "11Simkart.LDD"));
    road::TypeInto(dialog->RawEdit, QString::fromStdString(cards + "11Simkart"));
    road::TypeInto(dialog->MainEdit, QString::fromStdString(main));
    t.program->Ui().ExpectMessage(told);
    road::ClickButton(dialog->DecompressButton);
    closed = testsupport::ProcessEventsUntil([dialog] { return !dialog->isVisible(); }, 60000);
  });
  road::ClickMenuBar(&t.program->Main(), {"&Recorded data", "&Manual Decompress"});
  ASSERT_TRUE(form.Wait(60000));
  road::Settle();
  EXPECT_EQ(t.program->Ui().Pending(), 0u) << "the user was not told";
  EXPECT_TRUE(closed);
  EXPECT_EQ(FolderFiles(cards), cardsBefore);
  EXPECT_GE(t.LogLinesWith(told), 1);
}

const Road kRoads[] = {
    {"UploadCancelBetweenBanksSendsNoFurtherBank", [](RecordedFailureRoads& t) { CancelBetweenBanks(t, false); }},
    {"UploadEscapeBetweenBanksSendsNoFurtherBank", [](RecordedFailureRoads& t) { CancelBetweenBanks(t, true); }},
    {"UploadCancelWhileTheDeviceIsSilentTriesNoMore", CancelWhileTheDeviceIsSilent},
    {"UploadBankRefusedIsShownRedAndSentAgain", RefusedBankIsSentAgain},
    {"UploadWithoutBankFilesSaysSoAndSendsNothing", UploadWithoutBankFiles},
    {"UploadWhoseCopyIsStoppedSendsNothing", UploadWhoseCopyIsStoppedSendsNothing},
    {"UploadWhoseSettingIsRefusedSendsNoBank", UploadWhoseSettingIsRefusedSendsNoBank},
    {"StreamBuildWithAMissingFileSaysWhichAndStaysOpen", StreamBuildWithAMissingFile},
    {"StreamBuildRefusedByTheUserKeepsTheLastBlocks", [](RecordedFailureRoads& t) { StreamBuildRefused(t, false); }},
    {"StreamBuildWithoutWordChannelsKeepsTheLastBlocks", [](RecordedFailureRoads& t) { StreamBuildRefused(t, true); }},
    {"SpreadsheetNotReadableOrMissingSendsNothing", SpreadsheetNotReadable},
    {"VideoMergeWithoutChannelListRecordsNothingAndTellsTheUser", VideoMergeWithoutChannelList},
    {"ManualDecompressFieldErrorsKeepTheWindowOpenAndWriteNothing", ManualDecompressFieldErrors},
    {"ManualDecompressOfShortRawDataTellsAndCloses", [](RecordedFailureRoads& t) { ManualDecompressFails(t, false); }},
    {"ManualDecompressWithoutAChannelTellsAndCloses", [](RecordedFailureRoads& t) { ManualDecompressFails(t, true); }},
};

TEST_P(RecordedFailureRoads, EndsAsTheUserIsToldAndTheProgramGoesOn) {
  GetParam().drive(*this);
  if (HasFatalFailure() || !program) return;
  StillWorks();
}

INSTANTIATE_TEST_SUITE_P(Rows, RecordedFailureRoads, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

}  // namespace RecordedFailureRoadsTestFile
