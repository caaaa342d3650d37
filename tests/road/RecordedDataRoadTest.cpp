// Recorded data through the program's main window: a stream logger's
// download from the logger page's button against the simulated logger
// (the options window before the decompression, or none when its box is
// unticked, the time and identifier channels on the stream grid, the quick
// info of the new measurement), and
// Recorded data > Manual Decompress through the real open dialog (the lap
// table shifted by the values dropped at the start, a stream decompression
// cancelled in its options window), a raw file or its folder dropped on the window
// with temporary downloads (the template's measurement name proposed), and
// one recording downloaded with F9 and decompressed again by hand: the two
// measurements agree file by file.
// Every expected value is worked out by hand from the frames, tables and
// rates the test makes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "comm/MessageNotModal.h"
#include "editors/channel/MsgNotModalForm.h"
#include "editors/logger/LoggerSettingFrame.h"
#include "recorded/forms/ManualDecompress.h"
#include "recorded/forms/StreamOptions.h"
#include "settings/IniDatei.h"
#include "settings/SettingTextReader.h"
#include "settings/SettingTextWriter.h"
#include "tests/recorded/DecoderFixture.h"
#include "tests/road/ProgramDialogs.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"
#include "tools/loggersim/BankEncoder.h"

namespace RecordedDataRoadTestFile {

namespace fs = std::filesystem;

constexpr const char* kEvent = "Hockenheim";

std::vector<std::uint8_t> Bytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// 32-bit integers, least significant byte first (the table files).
std::vector<std::uint8_t> Int32s(const std::vector<std::int32_t>& values) {
  std::vector<std::uint8_t> b;
  for (std::int32_t v : values)
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
  return b;
}

std::uint32_t Int32At(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// ---------------------------------------------------------------- stream logger

// The fixture logger "Simkart" at address 0x11 with its one CAN interface,
// made a stream logger (kind 7, banks of 8 KiB) with one CAN input: 16 bits
// of identifier 0x101 on bus 0.
std::string StreamLoggerText() {
  TSetting s;
  EXPECT_TRUE(ReadSettingText(loggersim::WithSumTrailer(testsupport::SimkartLogger()), s));
  s.LoggerSetting.Memory.Compression = 7;
  s.LoggerSetting.Memory.BankSize = 0x2000;
  T_Channels& c = *s.ChannelSetting;
  c.SetLength(1);
  TLoggerChannel& d = c[0]->Data;
  d.Status.Typ = ChTypCanIn;
  d.Status.Mode = 0x80;
  d.Status.Resolution = 16;
  d.Status.Sampling = 100;
  d.Params.P1 = 0x101;
  d.Params.P2 = 16 << 8;
  d.Params.P3 = 0;
  d.Name.Name = "Speed";
  s.LoggerSetting.ChannelCount = 1;
  s.LoggerSetting.RecordableChannels = 1;
  std::string text;
  WriteSettingText(s, text);
  return text;
}

// Frame k (1 ... kFrames) at tick 1000 k of 1000 ns: every millisecond.
constexpr int kFrames = 1500;
constexpr std::uint32_t kId = 0x101;

struct StreamMemory {
  loggersim::SettingStore setting;
  loggersim::EncodedMemory memory;
};

StreamMemory RecordedStream() {
  StreamMemory m;
  m.setting.Load(StreamLoggerText());
  loggersim::EncodeOptions o;
  o.StreamTimeNs = 1000;
  for (int k = 1; k <= kFrames; ++k) {
    loggersim::StreamFrame f;
    f.Tick = 1000 * k;
    f.Bus = 0;
    f.Id = kId;
    f.Data = static_cast<std::uint64_t>(k);
    o.Frames.push_back(f);
  }
  m.memory = loggersim::EncodeMemory(m.setting, [](int, std::int64_t) { return std::uint64_t{0}; }, o);
  loggersim::ApplyMemoryFields(m.setting, m.memory);
  return m;
}

// The options window shown before a stream decompression: what it showed,
// then OK or Cancel clicked.
struct OptionsWindowHand {
  explicit OptionsWindowHand(bool ok, road::WhenShown::Must must = road::WhenShown::Must::Run)
      : hand(road::Named("fStreamOptions"), [this, ok](QWidget* w) {
          timeChannelsTicked = static_cast<TfStreamOptions*>(w)->TimeChannelBox->isChecked();
          road::AnswerWatch watch(w, ok ? "OK" : "Cancel");
          road::ClickButton(road::ButtonOf(w, ok ? "&OK" : "&Cancel"));
        }, must) {}
  road::WhenShown hand;
  bool timeChannelsTicked = false;
};

class StreamDownload : public ::testing::Test {
 protected:
  void Start(const std::string& extraIni) {
    stream = RecordedStream();
    testsupport::ProgramWindowOptions options;
    options.Link = testsupport::SimLink::Tcp;
    options.Loggers = {stream.setting.PartText(0)};
    options.ExtraMivo = std::string("[START]\r\nEVENT=") + kEvent + "\r\nMastername=Road##\r\n";
    options.ExtraIni = extraIni;
    const loggersim::EncodedMemory memory = stream.memory;
    options.SimReady = [memory](loggersim::LoggerSim& sim) { loggersim::PutMemory(sim.Logger(0), memory); };
    program = std::make_unique<testsupport::ProgramWindow>(options);
    fs::create_directory(EventFolder());
    ASSERT_TRUE(program->WaitForLogger());
    QTreeWidget* tree = program->Main().LoggerTree();
    auto shown = [&] { return program->Start().ActivePage == "LoggerSeite"; };
    for (int attempt = 0; attempt < 5 && !shown(); ++attempt) {
      QTreeWidgetItem* item = program->Item("Simkart");
      ASSERT_NE(item, nullptr);
      tree->scrollToItem(item);
      QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
      testsupport::ProcessEventsUntil(shown, 2000);
    }
    ASSERT_TRUE(shown());
  }

  std::string EventFolder() const { return program->DataFolder() + kEvent + "/"; }
  std::string Mes() const { return EventFolder() + "ROAD01.MES/"; }

  // The page's Download button; returns once the work is done and the
  // message window has been closed with OK.
  void Download() {
    QPushButton* button = program->Main().LoggerSettingFrame()->DownloadButton;
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return road::Usable(button); }));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(testsupport::ProcessEventsUntil([] { return MsgNotModalWindow() && MessageNotModalOkVisible(); }, 60000));
    road::ClickButton(MsgNotModalWindow()->btnOk);
    EXPECT_TRUE(testsupport::ProcessEventsUntil([] { return !MsgNotModalWindow(); }));
  }

  void TearDown() override {
    if (program) {
      EXPECT_EQ(program->Unexpected(), "");
    }
    program.reset();
  }

  StreamMemory stream;
  std::unique_ptr<testsupport::ProgramWindow> program;
};

// With [CAN-Stream] "CreateStatisticChannels" on and [Special]
// "AutoQuickInfo" on: the options window shows before the decompression
// (its box for the time and identifier channels ticked) and OK goes on;
// the time channel T_Ch_1 (channel 2, ".A02") and the identifier channel
// ID_Ch_1 (".A03") are on the grid of 12800 samples per second: frame k at
// 1000 k ticks of 1 us falls on sample round(1000 k x 0.000001 x 12800) =
// round(12.8 k), which holds the low 32 bits of its stamp (1000 k) and its
// identifier; every other sample holds 0. No file of the measurement has
// the extension's dot twice. The quick info the download opens edits the
// measurement's spec sheet: the typed lines are its [Comment] 0 and 1.
TEST_F(StreamDownload, TheStatisticChannelsAreOnTheStreamGridAndTheQuickInfoEditsTheSpecSheet) {
  Start("[CAN-Stream]\r\nCreateStatisticChannels=1\r\n[Special]\r\nAutoQuickInfo=1\r\n");
  OptionsWindowHand options(true);
  std::string caption;
  road::WhenShown quickInfo(road::Named("FQuickInfo"), [&](QWidget* w) {
    caption = w->windowTitle().toStdString();
    auto* memo = w->findChild<QPlainTextEdit*>();
    ASSERT_TRUE(road::Usable(memo));
    road::AnswerWatch watch(w, "OK");
    QTest::mouseClick(memo->viewport(), Qt::LeftButton);
    QTest::keyClicks(memo, "Dry track");
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "New tyres");
    road::ClickButton(road::ButtonOf(w, "&OK"));
  });
  Download();
  EXPECT_TRUE(options.hand.Done()) << "the stream options window was not shown before the decompression";
  EXPECT_TRUE(options.timeChannelsTicked);

  EXPECT_TRUE(quickInfo.Done()) << "the quick info was not shown";
  EXPECT_EQ(caption, "ROAD01.HED / [Comment]");
  {
    TIniDatei hed(Mes() + "ROAD01.HED", true);
    EXPECT_EQ(hed.ReadString("Comment", "0", ""), "Dry track");
    EXPECT_EQ(hed.ReadString("Comment", "1", ""), "New tyres");
  }

  // The grid by hand.
  const std::size_t samples = static_cast<std::size_t>(std::nearbyint(12.8 * kFrames)) + 1;
  std::vector<std::uint32_t> stamps(samples, 0), ids(samples, 0);
  for (int k = 1; k <= kFrames; ++k) {
    const auto at = static_cast<std::size_t>(std::nearbyint(12.8 * k));
    stamps[at] = static_cast<std::uint32_t>(1000 * k);
    ids[at] = kId;
  }
  const std::vector<std::uint8_t> t = Bytes(Mes() + "ROAD01.A02"), id = Bytes(Mes() + "ROAD01.A03");
  std::string files;
  for (const auto& e : fs::directory_iterator(Mes())) files += " " + e.path().filename().string();
  ASSERT_EQ(t.size(), samples * 4) << "time channel; the measurement's files:" << files;
  ASSERT_EQ(id.size(), samples * 4) << "identifier channel";
  int wrong = 0;
  for (std::size_t i = 0; i < samples; ++i) {
    if (Int32At(t, 4 * i) != stamps[i] && ++wrong <= 3)
      ADD_FAILURE() << "T_Ch_1 sample " << i << ": " << Int32At(t, 4 * i) << ", not " << stamps[i];
    if (Int32At(id, 4 * i) != ids[i] && ++wrong <= 3)
      ADD_FAILURE() << "ID_Ch_1 sample " << i << ": " << Int32At(id, 4 * i) << ", not " << ids[i];
  }
  EXPECT_EQ(wrong, 0);
  for (const auto& e : fs::directory_iterator(Mes()))
    EXPECT_EQ(e.path().filename().string().find(".."), std::string::npos) << e.path();

}

// Cancel in the options window ends the decompression: the banks arrive,
// but no channel file is made of them.
TEST_F(StreamDownload, CancelInTheStreamOptionsWindowEndsTheDecompression) {
  Start("");
  OptionsWindowHand options(false);
  Download();
  EXPECT_TRUE(options.hand.Done()) << "the stream options window was not shown before the decompression";
  ASSERT_FALSE(stream.memory.Files.empty());
  for (std::size_t b = 0; b < stream.memory.Files.size(); ++b)
    EXPECT_TRUE(Bytes(Mes() + "11Simkart.00" + std::to_string(b)) == stream.memory.Files[b]) << "bank " << b;
  EXPECT_FALSE(fs::exists(Mes() + "ROAD01.A01"));
}

// With "Show options before decompress" unticked ([CAN-Stream]
// "ShowStreamOptions" off) the decompression runs without the options
// window: the channel's file is made. The fault: the window showed anyway.
TEST_F(StreamDownload, WithoutShowOptionsTheDecompressionRunsWithoutTheWindow) {
  Start("[CAN-Stream]\r\nShowStreamOptions=0\r\n");
  OptionsWindowHand options(true, road::WhenShown::Must::MayNotRun);  // it must not show
  Download();
  EXPECT_FALSE(options.hand.Done()) << "the stream options window was shown though its box is unticked";
  EXPECT_TRUE(fs::exists(Mes() + "ROAD01.A01"));
}

// ---------------------------------------------------------------- manual decompression

class ManualDecompression : public ::testing::Test {
 protected:
  void Open(const std::string& extraIni = {}, const std::string& extraMivo = {}) {
    testsupport::ProgramWindowOptions options;
    options.Link = testsupport::SimLink::None;
    options.ExtraMivo = std::string("[START]\r\nEVENT=") + kEvent + "\r\n" + extraMivo;
    options.ExtraIni = extraIni;
    program = std::make_unique<testsupport::ProgramWindow>(options);
    fs::create_directories(EventFolder());
  }
  void TearDown() override {
    if (program) {
      EXPECT_EQ(program->Unexpected(), "");
    }
    program.reset();
  }
  std::string EventFolder() const { return program->DataFolder() + kEvent + "/"; }

  // Writes the recording's setting file and banks as "11Recorder" into the folder.
  static std::string PutRecording(dec::Recording& r, const std::string& folder) {
    fs::create_directories(folder);
    const std::string base = folder + "11Recorder";
    std::ofstream(base + ".LDD", std::ios::binary) << loggersim::WithSumTrailer(r.store.PartText(0));
    for (std::size_t b = 0; b < r.memory.Files.size(); ++b)
      WriteBytes(base + BankExtension(static_cast<int>(b)), r.memory.Files[b]);
    return base + ".LDD";
  }

  // A stream logger's setting file and banks as "11Recorder" in the folder.
  static void PutStreamRecording(const std::string& folder) {
    StreamMemory m = RecordedStream();
    fs::create_directories(folder);
    std::ofstream(folder + "11Recorder.LDD", std::ios::binary) << loggersim::WithSumTrailer(m.setting.PartText(0));
    for (std::size_t b = 0; b < m.memory.Files.size(); ++b)
      WriteBytes(folder + "11Recorder" + BankExtension(static_cast<int>(b)), m.memory.Files[b]);
  }

  // Recorded data > Manual Decompress; "..." of the setting file, the file
  // typed into the real open dialog; `typed`, when given, typed over the
  // measurement name; then Decompress. `proposed` is the measurement name
  // the window proposed.
  void DecompressThroughTheMenu(const std::string& ldd, std::string& proposed, const std::string& typed = {}) {
    road::SeenDialog seen;
    program->Ui().ExpectShownPrompt(program->ProgramUi(), platform::PromptKind::OpenFile);
    road::WhenShown openDialog(road::AFileDialog(), road::TypeFileName(seen, QString::fromStdString(ldd)));
    bool shown = false;
    road::WhenShown form(road::Named("fManualDecompress"), [&](QWidget* w) {
      shown = true;
      auto* dialog = static_cast<TfManualDecompress*>(w);
      road::AnswerWatch watch(w, "Decompress");
      road::ClickButton(dialog->OvcAttachedButton1);
      EXPECT_TRUE(openDialog.Done()) << "the open dialog was not shown";
      proposed = dialog->MainEdit->text().toStdString();
      if (!typed.empty()) road::TypeInto(dialog->MainEdit, QString::fromStdString(typed));
      road::ClickButton(dialog->DecompressButton);
    });
    road::ClickMenuBar(&program->Main(), {"&Recorded data", "&Manual Decompress"});
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return shown && !road::Usable(QApplication::activeModalWidget()); }, 60000));
  }

  std::unique_ptr<testsupport::ProgramWindow> program;
};

// A kind-4 logger at 100 values per second with a channel at 100 and one
// at 25: the fast channel drops (4 / 1 - 1) = 3 values at the start to
// align with the slow one, so the lap table is shifted by S = 1 x 3 = 3
// ticks: the laps 500, 1000, 1502 of the setting's table become 497, 997,
// 1499 in the measurement's table, and its spec sheet's first lap is
// 497 / 100 s = 0:04.970. The same when the table beside the setting file
// is named in small letters (as a card written elsewhere may hold it). The
// fault there: the table was copied in, found in any letter case, but left
// unshifted.
TEST_F(ManualDecompression, TheLapTableAndTheSpecSheetsLapTimesAreShiftedByTheDroppedValues) {
  Open();
  dec::Recording r(dec::Layout(4, 100, {dec::Ch(1, 16), dec::Ch(4, 16)}), dec::Vectors(3000));
  const struct {
    const char* measurement;
    const char* table;
  } cases[] = {{"Run7", "11Recorder.LAP"}, {"Run9", "11Recorder.lap"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    const std::string name = c.measurement;
    const std::string folder = EventFolder() + name + ".MES/";
    const std::string ldd = PutRecording(r, folder);
    WriteBytes(folder + c.table, Int32s({3, 100, 0, 500, 1000, 1502}));
    std::string proposed;
    DecompressThroughTheMenu(ldd, proposed);
    EXPECT_EQ(proposed, folder + name);
    EXPECT_TRUE(Bytes(folder + name + ".LAP") == Int32s({3, 100, 0, 497, 997, 1499}))
        << testing::PrintToString(Bytes(folder + name + ".LAP"));
    TIniDatei hed(folder + name + ".HED", true);
    EXPECT_EQ(hed.ReadString("Laptimes", "1", ""), "0:04.970");
    EXPECT_EQ(hed.ReadString("Laptimes", "2", ""), "0:05.000");
    EXPECT_EQ(hed.ReadString("Laptimes", "3", ""), "0:05.020");
  }
}

// A recording whose second channel is the event channel EVENTTRG: its
// words give the laps 600 and 1200 (entry 511, V low and high word, the
// check word) and one start/stop value 7 (entry 508). The setting's lap
// table has room for 64 laps and held 500, 1000, 1502 at the download. The
// measurement's setting file holds the two laps as 32-bit entries (258h,
// 4B0h, count 2) and the start/stop table the setting lacked, with the
// value 7 and the event channel's M1 1.0 (3F800000).
TEST_F(ManualDecompression, TheMeasurementsSettingKeepsTheEventTablesEntries) {
  Open();
  const std::vector<std::uint16_t> words = {0, 511, 600, 0, static_cast<std::uint16_t>(~511u), 0, 511, 1200, 0,
                                            static_cast<std::uint16_t>(~511u), 508, 7, 0,
                                            static_cast<std::uint16_t>(~508u)};
  dec::Recording r(dec::Layout(4, 100, {dec::Ch(1, 16), dec::Ch(1, 16)}), dec::Vectors(3000),
                   [&words](int position, std::int64_t sample) -> std::uint64_t {
                     if (position != 1) return dec::DefaultSignal(position, sample);
                     return static_cast<std::size_t>(sample) < words.size() ? words[static_cast<std::size_t>(sample)] : 0;
                   });
  r.store.SetField("301", "4", 0, "EVENTTRG");
  loggersim::SettingStore withTable;
  withTable.Load(r.store.PartText(0) +
                 "[4FF]\r\n1=40,3,20,Laptime,0,0,0,\r\n2=1F4,3E8,5DE,0#3C,\r\n3=1,1,0,3C23D70A,0,0,3F800000,0,\r\n");
  r.store = withTable;
  const std::string folder = EventFolder() + "Run8.MES/";
  const std::string ldd = PutRecording(r, folder);
  std::string proposed;
  DecompressThroughTheMenu(ldd, proposed);
  ASSERT_EQ(proposed, folder + "Run8");
  loggersim::SettingStore written;
  written.Load(testsupport::ReadFile(folder + "Run8.LDD"));
  EXPECT_EQ(written.Values("4FF", "1").value_or(""), "40,2,20,Laptime,0,0,0,");
  EXPECT_EQ(written.Values("4FF", "2").value_or(""), "258,4B0,");
  EXPECT_EQ(written.Values("4FC", "1").value_or(""), "1,1,20,StartStop,0,0,0,");
  EXPECT_EQ(written.Values("4FC", "2").value_or(""), "7,");
  EXPECT_EQ(written.Values("4FC", "3").value_or(""), "0,0,0,3F800000,0,0,0,0,");
}

// A stream logger's banks: the options window shows before the
// decompression ([CAN-Stream] "ShowStreamOptions" is on by default) and
// Cancel there ends it: no channel file is made.
TEST_F(ManualDecompression, TheStreamOptionsWindowShowsBeforeAStreamDecompressionAndCancelEndsIt) {
  Open();
  const std::string folder = EventFolder() + "Stream.MES/";
  PutStreamRecording(folder);
  OptionsWindowHand options(false);
  std::string proposed;
  DecompressThroughTheMenu(folder + "11Recorder.LDD", proposed);
  EXPECT_TRUE(options.hand.Done()) << "the stream options window was not shown before the decompression";
  EXPECT_EQ(proposed, folder + "Stream");
  EXPECT_FALSE(fs::exists(folder + "Stream.A01"));
}

// The same with the box unticked: no window, the channel file is made.
TEST_F(ManualDecompression, WithTheOptionsBoxUntickedAStreamDecompressesWithoutTheWindow) {
  Open("[CAN-Stream]\r\nShowStreamOptions=0\r\n");
  const std::string folder = EventFolder() + "Stream.MES/";
  PutStreamRecording(folder);
  OptionsWindowHand options(true, road::WhenShown::Must::MayNotRun);  // it must not show
  std::string proposed;
  DecompressThroughTheMenu(folder + "11Recorder.LDD", proposed);
  EXPECT_FALSE(options.hand.Done()) << "the stream options window showed although its box is unticked";
  EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return fs::exists(folder + "Stream.A01"); }, 30000));
}

// A ".000", and then the ".DL" folder that holds it, dropped on the main window
// with [COM] "LocalDownload" = TEMP: the measurement name is the
// template's ("Run", [Start] "Mastername") with the first number whose
// folder (Run01.MES) and parameter file (Run02.Par) are not there yet:
// Run03.MES/Run03 in the event folder, both times. The fault: a folder
// dropped proposed the folder's own numbering ("01.MES/01").
TEST_F(ManualDecompression, ADroppedRawFileOrFolderWithTemporaryDownloadsProposesTheTemplatesName) {
  Open("LocalDownload=TEMP\r\n", "Mastername=Run\r\n");
  dec::Recording r(dec::Layout(4, 100, {dec::Ch(1, 16)}), dec::Vectors(100));
  const std::string raw = program->Home().Path("temp/Raw.DL/");
  PutRecording(r, raw);
  fs::create_directories(EventFolder() + "Run01.MES");
  testsupport::WriteFile(EventFolder() + "Run02.Par", "");
  for (const std::string& dropped : {raw + "11Recorder.000", program->Home().Path("temp/Raw.DL")}) {
    SCOPED_TRACE(dropped);
    std::string proposed;
    road::WhenShown form(road::Named("fManualDecompress"), [&](QWidget* w) {
      auto* dialog = static_cast<TfManualDecompress*>(w);
      proposed = dialog->MainEdit->text().toStdString();
      road::AnswerWatch watch(w, "Exit");
      road::ClickButton(dialog->Button2);
    });
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(dropped))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&program->Main(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&program->Main(), &drop);
    EXPECT_TRUE(form.Done()) << "the manual decompression was not opened";
    EXPECT_EQ(proposed, EventFolder() + "Run03.MES/Run03");
  }
}

// ---------------------------------------------------------------- a download and its manual decompression

// The lap table (255) and the section table (254): room for 40h = 64
// entries of 32 bits, 3 used, the other 61 (3Ch + 1) zero; M1 0.01 s
// (3C23D70Ah) gives the files' rate round(1 / 0.01) = 100. Laps 500, 1000,
// 1502 (1F4h, 3E8h, 5DEh); sections 2, 750, 1500 (2h, 2EEh, 5DCh).
const char kTables[] =
    "[4FF]\r\n1=40,3,20,Laptime,0,0,0,\r\n2=1F4,3E8,5DE,0#3C,\r\n3=1,1,0,3C23D70A,0,0,3F800000,0,\r\n"
    "[4FE]\r\n1=40,3,20,Sectime,0,0,0,\r\n2=2,2EE,5DC,0#3C,\r\n3=1,1,0,3C23D70A,0,0,3F800000,0,\r\n";

// A kind-4 logger at 100 values per second with one channel at 100 and one
// at 25 (no event channel), 3000 values recorded, its tables as above,
// downloaded with F9 against the simulated logger; the measurement
// template Road## names the download ROAD01. The raw files the download
// left in its measurement folder are then decompressed again through
// Recorded data > Manual Decompress into a second measurement.
class DownloadAndManualDecompression : public ManualDecompression {
 protected:
  DownloadAndManualDecompression()
      : recording(dec::Layout(4, 100, {dec::Ch(1, 16), dec::Ch(4, 16)}), dec::Vectors(3000)) {}

  void Start() {
    loggersim::SettingStore setting;
    setting.Load(recording.store.PartText(0) + kTables);
    testsupport::ProgramWindowOptions options;
    options.Link = testsupport::SimLink::Tcp;
    options.Loggers = {setting.PartText(0)};
    options.ExtraMivo = std::string("[START]\r\nEVENT=") + kEvent + "\r\nMastername=Road##\r\n";
    const loggersim::EncodedMemory memory = recording.memory;
    options.SimReady = [memory](loggersim::LoggerSim& sim) { loggersim::PutMemory(sim.Logger(0), memory); };
    program = std::make_unique<testsupport::ProgramWindow>(options);
    fs::create_directories(EventFolder());
    ASSERT_TRUE(program->WaitForLogger());
  }

  // The logger selected in the tree, F9 pressed in the main window; the
  // message window that says the work is done closed with OK.
  void DownloadWithF9() {
    road::ClickItem(program->Main().LoggerTree(), program->Item("Recorder"));
    ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program->Start().ActivePage == "LoggerSeite"; }));
    program->Main().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&program->Main()));
    QTest::keyClick(program->Main().LoggerTree(), Qt::Key_F9);
    ASSERT_TRUE(
        testsupport::ProcessEventsUntil([] { return MsgNotModalWindow() && MessageNotModalOkVisible(); }, 60000));
    road::ClickButton(MsgNotModalWindow()->btnOk);
    ASSERT_TRUE(testsupport::ProcessEventsUntil([] { return !MsgNotModalWindow(); }));
  }

  dec::Recording recording;
};

// The fast channel drops 4 / 1 - 1 = 3 values at the start to align with
// the slow one (its file starts with sample 3 of the default signal:
// 01030507h + 3 x 37 + 5A5A5Ah + 9 x 10001h = 01665FD9h, 16 bits D9 5F),
// so every lap and section mark moves S = 1 x 3 = 3 ticks earlier: laps
// 497, 997, 1499; sections 0 (2 - 3 is below 0), 747, 1497; lap times
// 497 / 100 = 0:04.970, 500 / 100 = 0:05.000, 502 / 100 = 0:05.020. The
// download and the manual decompression of its raw files give these same
// files. The fault: the download copied the logger's tables in unshifted
// (500, 1000, 1502; lap 1 0:05.000) after the decompressor had found no
// measurement table to shift.
TEST_F(DownloadAndManualDecompression, BothMeasurementsHoldTheSameShiftedLapAndSectionMarks) {
  Start();
  DownloadWithF9();
  const std::string road = EventFolder() + "ROAD01.MES/";
  ASSERT_TRUE(fs::exists(road + "11Recorder.000")) << "the raw files stay in the measurement folder";
  const std::string again = EventFolder() + "AGAIN.MES/";
  std::string proposed;
  DecompressThroughTheMenu(road + "11Recorder.LDD", proposed, again + "AGAIN");
  EXPECT_EQ(proposed, road + "ROAD01") << "raw files in a measurement folder decompress into it";

  const struct {
    const char* name;
    std::string base;
  } measurements[] = {{"download", road + "ROAD01"}, {"manual decompression", again + "AGAIN"}};
  for (const auto& m : measurements) {
    SCOPED_TRACE(m.name);
    EXPECT_EQ(Bytes(m.base + ".LAP"), Int32s({3, 100, 0, 497, 997, 1499}));
    EXPECT_EQ(Bytes(m.base + ".SEC"), Int32s({3, 100, 0, 0, 747, 1497}));
    TIniDatei hed(m.base + ".HED", true);
    EXPECT_EQ(hed.ReadString("Laptimes", "0", ""), "0:00.000");
    EXPECT_EQ(hed.ReadString("Laptimes", "1", ""), "0:04.970");
    EXPECT_EQ(hed.ReadString("Laptimes", "2", ""), "0:05.000");
    EXPECT_EQ(hed.ReadString("Laptimes", "3", ""), "0:05.020");
    EXPECT_EQ(hed.ReadString("Laptimes", "4", "none"), "none");
    const std::vector<std::uint8_t> fast = Bytes(m.base + "." + recording.memory.Extensions.at(0));
    ASSERT_GE(fast.size(), 2u);
    EXPECT_EQ(fast[0], 0xD9);
    EXPECT_EQ(fast[1], 0x5F);
  }

  // File by file, the two measurements agree; the channel files are those
  // the simulated logger's memory encodes.
  std::vector<std::string> extensions = {"LAP", "SEC"};
  for (const auto& [position, ext] : recording.memory.Extensions) {
    extensions.push_back(ext);
    EXPECT_EQ(Bytes(road + "ROAD01." + ext), recording.memory.Expected.at(position)) << ext;
  }
  for (const std::string& ext : extensions) {
    SCOPED_TRACE(ext);
    const std::vector<std::uint8_t> downloaded = Bytes(road + "ROAD01." + ext);
    EXPECT_FALSE(downloaded.empty());
    EXPECT_EQ(downloaded, Bytes(again + "AGAIN." + ext));
  }
  TIniDatei downloadedSheet(road + "ROAD01.HED", true), decompressedSheet(again + "AGAIN.HED", true);
  std::vector<std::string> downloadedLaps, decompressedLaps;
  downloadedSheet.ReadSectionValues("Laptimes", downloadedLaps);
  decompressedSheet.ReadSectionValues("Laptimes", decompressedLaps);
  EXPECT_FALSE(downloadedLaps.empty());
  EXPECT_EQ(downloadedLaps, decompressedLaps);
}

}  // namespace RecordedDataRoadTestFile
