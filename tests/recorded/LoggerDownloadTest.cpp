// The download of a logger system against the simulated logger over TCP
// and a pseudo-terminal: the measurement folder named by the template, raw
// banks byte-equal to the simulator's memory, channel files equal to the
// encoder's, the setting copies, the memory commands; the name template
// and folder rules as tables.
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "comm/BasicLogger.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/LDataSourceFile.h"
#include "comm/MessageNotModal.h"
#include "comm/ObjectIds.h"
#include "comm/DownloadService.h"
#include "comm/SuspendStack.h"
#include "frame/ParamHandler.h"
#include "frame/PrivateTemp.h"
#include "settings/FileHelpers.h"
#include "frame/ProcessExitCode.h"
#include "frame/Translator.h"
#include "platform/UiService.h"
#include "recorded/BankDownload.h"
#include "recorded/forms/DownloadDialog.h"
#include "recorded/LoggerDownload.h"
#include "recorded/MeasurementFolders.h"
#include "recorded/ZerteilerThread.h"
#include "tests/comm/DataSourceFixture.h"
#include "tests/live/LinkGuards.h"
#include "tests/recorded/ProgramRun.h"
#include "tests/recorded/DecoderFixture.h"
#include "platform/AtomicFile.h"
#include "settings/SettingTextReader.h"
#include "settings/SettingTextWriter.h"
#include "platform/PathNames.h"
#include "settings/IniDatei.h"
#include "tests/settings/LogCapture.h"

namespace LoggerDownloadTestFile {

namespace fs = std::filesystem;


using dsfix::LinkKind;

// A clock for the fixed waits: each sleep takes a real millisecond and
// moves the clock by the whole wait, so no test waits the fixed seconds
// and two threads may share it.
class FastClock : public TWaitClock {
 public:
  std::int64_t NowMs() override { return now_.load(); }
  void SleepMs(int ms) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    now_ += ms;
    if (ms >= 5000) ++longWaits;
  }
  std::atomic<int> longWaits{0};

 private:
  std::atomic<std::int64_t> now_{1};
};

using dec::ReadAll;

std::chrono::local_seconds At(int y, unsigned mo, unsigned d, int h, int mi) {
  using namespace std::chrono;
  return local_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi};
}

// ---------------------------------------------------------------- rules

TEST(MeasurementTemplate, FieldsAreFilledAndForeignCharactersDropped) {
  struct Row {
    const char* tmpl;
    const char* name;
    const char* serial;
    const char* expected;
  } rows[] = {
      {"TEST##_", "Car 12", "00001A2B", "TEST##2"},
      {"LONGDATE-##", "X", "0", "20260305-##"},
      {"longdate##", "X", "0", "20260305##"},
      {"DATE-TIME-##", "X", "0", "0305-1407-##"},
      {"R**##", "X", "00001A2B", "R2B##"},
      {"___##", "AB", "0", "AB##"},           // padded with blanks, which vanish
      {"__##", "Logger", "0", "er##"},         // the last characters of the name
      {"M.x y##", "X", "0", "Mxy##"},
      {"\xC4\xD6\xDC\xE4\xF6\xFC\xE9##", "X", "0", "\xC4\xD6\xDC\xE4\xF6\xFC##"},
      {"a+b-c#", "X", "0", "a+b-c#"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(ExpandMeasurementTemplate(r.tmpl, r.name, r.serial, At(2026, 3, 5, 14, 7)), r.expected) << r.tmpl;
}

class FoldersTest : public ::testing::Test {
 protected:
  FoldersTest() : logger(nullptr, 0x11, false) {
    logger.SetLoggerName("Car 12");
    logger.Setting.LoggerSetting.Comm.Adresse = 0x11;
    logger.Setting.LoggerSetting.Version.SerienNr = 0x1A2B;
  }
  std::string Event() { return Translator->EventPath(); }
  void Mkdir(const std::string& name) { fs::create_directories(Event() + name); }
  recfix::ProgramFolders folders;
  TBasicLogger logger;
  platform::ScriptedUi ui{[](const std::string& d) { ADD_FAILURE() << "unexpected dialog: " << d; }};
  platform::ScopedUi scope{ui};
};

TEST_F(FoldersTest, NumberingByTemplate) {
  struct Row {
    const char* tmpl;
    std::vector<const char*> existing;
    const char* expected;
  } rows[] = {
      {"TEST##2", {}, "TEST012.MES"},
      {"TEST##", {"TEST07.MES", "TEST12x.MES", "OTHER99.MES"}, "TEST13.MES"},
      {"RUN", {"RUN05.MES"}, "RUN01.MES"},       // no "##": numbering from 01
      {"RUN", {"RUN01.MES", "RUN02A.MES"}, "RUN03.MES"},
      {"", {}, "01.MES"},
      {"V###", {"V009.MES"}, "V010.MES"},
      // Past the field's last number the number takes a digit more.
      {"TEST##", {"TEST99.MES"}, "TEST100.MES"},
      {"TEST##", {"TEST99.MES", "TEST100.MES"}, "TEST101.MES"},
  };
  for (const Row& r : rows) {
    recfix::ProgramFolders own;
    for (const char* e : r.existing) Mkdir(e);
    std::string raw, name, mes;
    ASSERT_TRUE(PrepareMeasurementFolders(logger, false, r.tmpl, raw, name, mes)) << r.tmpl;
    EXPECT_EQ(fs::path(mes).filename().string(), r.expected) << r.tmpl;
    EXPECT_TRUE(fs::is_directory(mes));
    EXPECT_EQ(name + ".MES", r.expected);
    // "NO": the banks lie in the measurement folder.
    EXPECT_EQ(raw, mes + "/");
  }
}

TEST_F(FoldersTest, ARecentRawFolderIsSkipped) {
  ParamHandler->IniFile->WriteString("COM", "LocalDownload", "KEEP");
  Translator->IniFile->WriteString("ALL", "TEMP_DRV", folders.File("tmp"));
  fs::create_directories(folders.File("tmp/T01.DL"));
  std::ofstream(folders.File("tmp/T01.DL/11X.000")) << "x";
  fs::create_directories(folders.File("tmp/T02.DL"));
  std::ofstream(folders.File("tmp/T02.DL/11X.000")) << "x";
  fs::last_write_time(folders.File("tmp/T02.DL/11X.000"), fs::file_time_type::clock::now() - std::chrono::hours(80));
  EXPECT_FALSE(RawFolderIsFree(folders.File("tmp/T01.DL/")));
  EXPECT_TRUE(RawFolderIsFree(folders.File("tmp/T02.DL/")));
  std::string raw, name, mes;
  ASSERT_TRUE(PrepareMeasurementFolders(logger, false, "T##", raw, name, mes));
  EXPECT_EQ(name, "T02");
  EXPECT_EQ(raw, folders.File("tmp/T02.DL/"));
  // The old raw folder of that number is emptied.
  EXPECT_FALSE(fs::exists(folders.File("tmp/T02.DL/11X.000")));
}

TEST_F(FoldersTest, WithoutAPrivateTempFolderTheBanksStayInTheMeasurementFolder) {
  // A link planted where the private folder belongs is refused; the download
  // then keeps its banks beside its channel files instead.
  fs::create_directories(folders.File("planted"));
  fs::create_directory_symlink(folders.File("planted"), GetDataFolder() + "Temp");
  for (const char* mode : {"TEMP", "YES"}) {
    ParamHandler->IniFile->WriteString("COM", "LocalDownload", mode);
    std::string raw, name, mes;
    ASSERT_TRUE(PrepareMeasurementFolders(logger, false, "T##", raw, name, mes)) << mode;
    EXPECT_EQ(raw, mes + "/") << mode;
  }
  EXPECT_TRUE(fs::is_empty(folders.File("planted")));
}

TEST_F(FoldersTest, TempModeNeverUsesTheWorkingFolderAndKeepsOtherFiles) {
  for (const char* mode : {"TEMP", "temp", "Temp"}) {
    ParamHandler->IniFile->WriteString("COM", "LocalDownload", mode);
    const std::string tmp = PrivateTempFolder();
    std::ofstream(tmp + "11Car 12.000") << "old";
    std::ofstream(tmp + "keep.me") << "other";
    std::string raw, name, mes;
    ASSERT_TRUE(PrepareMeasurementFolders(logger, false, "T##", raw, name, mes));
    EXPECT_EQ(raw, tmp) << mode;
    EXPECT_NE(fs::path(raw), fs::current_path() / "");
    EXPECT_FALSE(fs::exists(tmp + "11Car 12.000"));
    EXPECT_TRUE(fs::exists(tmp + "keep.me"));
    fs::remove(tmp + "keep.me");
  }
}

TEST_F(FoldersTest, AFileInTheWayIsAFailureWithAMessage) {
  std::ofstream(Event() + "T01.MES") << "in the way";
  ui.ExpectMessage("Text 2000001");
  std::string raw, name, mes;
  EXPECT_FALSE(PrepareMeasurementFolders(logger, false, "T##", raw, name, mes));
  EXPECT_EQ(ui.Pending(), 0u);
}

TEST_F(FoldersTest, FirstMissingBankFile) {
  const std::string base = folders.File("B");
  EXPECT_EQ(FirstMissingBankFile(base), 0);
  for (int i : {0, 1, 3}) std::ofstream(base + BankExtension(i)) << "x";
  EXPECT_EQ(FirstMissingBankFile(base), 2);
  EXPECT_EQ(GetMainFileName(logger, folders.File("raw")), folders.File("raw/11Car 12"));
}

TEST_F(FoldersTest, ABreakNotBelowTheCurrentBankIsForgottenWithoutAQuestion) {
  logger.Setting.LoggerSetting.Memory.AktBank = 4;
  SetDownloadBreak(0x1A2B, 4);
  SetDownloadBreakPathMes(0x1A2B, folders.File("M.MES"));
  int start = -1;
  bool cont = true;
  AskContinuePreviousDownload(logger, start, cont);
  EXPECT_FALSE(cont);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(GetDownloadBreak(0x1A2B), 0);
  EXPECT_EQ(GetDownloadBreakPathMes(0x1A2B), "X");  // the key's default: gone
}

// ---------------------------------------------------------------- download

struct DownloadCase {
  const char* name;
  int kind;
  LinkKind link;
};

void PrintTo(const DownloadCase& c, std::ostream* os) { *os << c.name; }

dec::LayoutSpec DownloadLayout(int kind) {
  dec::LayoutSpec l;
  l.kind = kind;
  l.rate = 100;
  l.address = 0x11;
  l.bankSize = kind == 4 || kind == 5 ? 0 : 0x2000;
  dec::ChannelDef a;
  l.channels.push_back(a);
  dec::ChannelDef b;
  b.divider = 2;
  b.resolution = 24;
  l.channels.push_back(b);
  dec::ChannelDef can;
  can.typ = ChTypCanIn;
  can.canBits = 12;
  can.resolution = 16;
  can.p1 = 0x100;
  l.channels.push_back(can);
  return l;
}

class SystemDownload : public ::testing::TestWithParam<DownloadCase> {
 protected:
  SystemDownload() {
    InstallDecompressorVectorSize();
    SetDownloadClocks(&clock, &threadClock);
    SetDownloadDecompressReporter(&reporter);
    Translator->IniFile->WriteString("Start", "Mastername", "TEST##");
  }
  ~SystemDownload() override {
    JoinDecompressorThread();
    SetCurrentLoggerSystems(nullptr);
    SetDownloadClocks(nullptr, nullptr);
    SetDownloadDecompressReporter(nullptr);
    SetDownloadHooks({});
    CloseMessageNotModal();
    sim.Stop();
  }

  // The simulator holds the encoder's memory; the program's collection holds
  // the logger read from it.
  TLoggerSystem* Connect(dec::Recording& r) {
    loggersim::PutMemory(sim.AddLogger(r.store.PartText(0)), r.memory);
    auto ds = dsfix::Connect(sim, GetParam().link);
    TLoggerDataSource* source = ds.get();
    collection.AddDataSource(std::move(ds));
    auto logger = std::make_unique<TBasicLogger>(source, 0x11, true);
    EXPECT_EQ(logger->Connected(), TConnected::Via_Comm);
    EXPECT_TRUE(source->ReadCompleteSetting(logger->Setting));
    // The layouts carry no interface part: the logger is reached directly.
    logger->Setting.InterfaceRead = true;
    const int id = collection.AddSingleLogger(std::move(logger));
    SetCurrentLoggerSystems(&collection);
    return collection.GetLoggerSystem(id);
  }

  std::vector<std::string> Commands() {
    std::vector<std::string> c;
    for (const auto& f : sim.ReceivedFrames()) c.push_back(f.Command);
    return c;
  }

  recfix::DownloadRunState run;
  recfix::ProgramFolders folders;
  stateguard::LinkDefaults protocol;
  FastClock clock, threadClock;
  dec::RecordingReporter reporter{false};
  platform::ScriptedUi ui{[](const std::string& d) { ADD_FAILURE() << "unexpected dialog: " << d; }};
  platform::ScopedUi scope{ui};
  loggersim::LoggerSim sim;
  TLoggerSystemCollection collection{TLoggerSystemCollection::Empty{}};
};

TEST_P(SystemDownload, BanksAndChannelFilesAreWhatTheLoggerRecorded) {
  loggersim::EncodeOptions o;
  o.Vectors = 5000;
  dec::Recording r(DownloadLayout(GetParam().kind), o);
  ASSERT_GE(r.memory.Files.size(), 2u);
  TLoggerSystem* system = Connect(r);
  ASSERT_NE(system, nullptr);
  SetProcessExitCode(0);

  ASSERT_TRUE(DownloadLoggerSystem(system, false));
  EXPECT_FALSE(DownloadRunning);
  EXPECT_TRUE(DecompressorSucceeded);
  EXPECT_EQ(ProcessExitCode(), 0);

  const std::string mes = Translator->EventPath() + "TEST01.MES/";
  ASSERT_TRUE(fs::is_directory(mes));
  // Raw banks in the measurement folder ("NO"), byte-equal to the memory.
  for (std::size_t b = 0; b < r.memory.Files.size(); ++b)
    EXPECT_TRUE(ReadAll(mes + "11Recorder" + BankExtension(static_cast<int>(b))) == r.memory.Files[b]) << "bank " << b;
  EXPECT_FALSE(fs::exists(mes + "11Recorder" + BankExtension(static_cast<int>(r.memory.Files.size()))));
  // Channel files as the encoder says.
  int compared = 0;
  for (const auto& [position, ext] : r.memory.Extensions) {
    if (!r.memory.Expected.count(position)) continue;
    EXPECT_TRUE(ReadAll(mes + "TEST01." + ext) == r.memory.Expected.at(position)) << ext;
    ++compared;
  }
  EXPECT_EQ(compared, 3);
  for (const char* f : {"11Recorder.LDD", "TEST01.LDD"}) EXPECT_TRUE(fs::exists(mes + f)) << f;
  // The data sheet of the run, sealed.
  TIniDatei hed(mes + "TEST01.HED", true);
  EXPECT_EQ(hed.ReadString("DOWNLOAD", "Loggername", ""), "Recorder");
  EXPECT_EQ(hed.ReadString("INFO_ZORQ", "CRC", "").size(), 8u);
  EXPECT_EQ(Translator->IniFile->ReadString("Start", "Data", ""), "TEST01");
  EXPECT_EQ(GetDownloadBreak(static_cast<std::uint32_t>(system->GetLogger(-1)->Setting.LoggerSetting.Version.SerienNr)), 0);

  // Recording stopped before the first bank; the memory of the master
  // cleared only after the last one; the ready window shows.
  const std::vector<std::string> c = Commands();
  const auto firstAA = std::find(c.begin(), c.end(), "AA");
  const auto firstBank = std::find_if(c.begin(), c.end(), [](const std::string& s) { return s == "QQ" || s == "DL" || s == "QD" || s == "YK"; });
  const auto clear = std::find(c.begin(), c.end(), "RP");
  ASSERT_NE(firstBank, c.end());
  EXPECT_LT(firstAA, firstBank);
  ASSERT_NE(clear, c.end());
  EXPECT_EQ(std::count(c.begin(), c.end(), "RP"), 1);
  // Every bank acknowledged before the memory was cleared.
  const auto lastBank = std::find_if(c.rbegin(), c.rend(), [](const std::string& s) {
    return s == "QQ" || s == "DL" || s == "QD" || s == "YK";
  });
  EXPECT_LT(lastBank.base(), clear + 1);
  EXPECT_TRUE(MessageWindowVisible());
  EXPECT_TRUE(MessageNotModalOkVisible());
}

// The setting of a measurement file, as the decompressor reads it.
TSetting ReadLdd(const std::string& file) {
  TLDataSourceFile source(file);
  TSetting s;
  EXPECT_TRUE(source.LoadSettingFromFile(s, file, true)) << file;
  return s;
}

// The transfer dialog of the tests: runs the steps and acts at given banks.
struct ScriptedTransfer {
  int cancelAfterBank = -1;      // "Cancel and run Jastel" once this bank is done
  bool skipWhenOffered = false;  // "Skip this block" as soon as it shows
  TBankDownload::TWriter writer; // replaces the bank file writer
  int skipOffered = 0;
  TBankDownloadDialogFunction Function() {
    return [this](TBankDownload& d) {
      if (writer) d.Writer = writer;
      while (d.Result() == TBankDownload::TResult::Running) {
        d.NextBank();
        if (d.SkipVisible()) {
          ++skipOffered;
          if (skipWhenOffered) d.PressSkip();
        }
        if (cancelAfterBank >= 0 && d.AktBank > cancelAfterBank) d.PressCancelWith();
      }
      return d.Result();
    };
  }
};

class DownloadFaults : public SystemDownload {
 protected:
  ~DownloadFaults() override { SetBankDownloadDialogFunction({}); }
  std::string Mes() { return Translator->EventPath() + "TEST01.MES/"; }
  std::uint32_t Serial(TLoggerSystem* s) {
    return static_cast<std::uint32_t>(s->GetLogger(-1)->Setting.LoggerSetting.Version.SerienNr);
  }
  // The fault on the bank request, whichever of the two the link uses.
  std::vector<int> AddBankFault(loggersim::Fault f) {
    std::vector<int> ids;
    for (const char* cmd : {"DL", "YK"}) {
      f.Command = cmd;
      ids.push_back(sim.Logger(0).AddFault(f));
    }
    return ids;
  }
  int Hits(const std::vector<int>& ids) {
    int n = 0;
    for (int id : ids) n += sim.Logger(0).FaultHits(id);
    return n;
  }
  void ExpectChannelFiles(dec::Recording& r) {
    for (const auto& [position, ext] : r.memory.Extensions) {
      if (r.memory.Expected.count(position)) {
        EXPECT_TRUE(ReadAll(Mes() + "TEST01." + ext) == r.memory.Expected.at(position)) << ext;
      }
    }
  }
};

TEST_P(DownloadFaults, CancelBetweenBanksKeepsTheMemoryAndTheNextDownloadContinues) {
  loggersim::EncodeOptions o;
  o.Vectors = 11000;  // four banks
  dec::Recording r(DownloadLayout(5), o);
  ASSERT_EQ(r.memory.Files.size(), 4u);
  TLoggerSystem* system = Connect(r);
  ScriptedTransfer transfer;
  transfer.cancelAfterBank = 0;  // pressed while bank 1 is read: it is the last
  SetBankDownloadDialogFunction(transfer.Function());
  EXPECT_FALSE(DownloadLoggerSystem(system, false));
  EXPECT_TRUE(RunCalcAfterCancel);
  const std::uint32_t serial = Serial(system);
  EXPECT_EQ(GetDownloadBreak(serial), 2);
  EXPECT_EQ(LastGoodBank, 1);
  EXPECT_TRUE(fs::exists(Mes() + "11Recorder.001"));
  EXPECT_FALSE(fs::exists(Mes() + "11Recorder.002"));
  std::vector<std::string> c = Commands();
  EXPECT_EQ(std::count(c.begin(), c.end(), "RP"), 0);
  EXPECT_FALSE(MessageWindowVisible());

  // The next download asks, continues at bank 2 and completes the files.
  SetBankDownloadDialogFunction({});
  sim.ClearReceivedFrames();
  ui.ExpectQuestion(platform::Answer::Yes, "Text 2500002");
  ASSERT_TRUE(DownloadLoggerSystem(system, false));
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_EQ(GetDownloadBreak(serial), 0);
  for (int b = 0; b < 4; ++b) EXPECT_TRUE(ReadAll(Mes() + "11Recorder" + BankExtension(b)) == r.memory.Files[b]) << b;
  ExpectChannelFiles(r);
  EXPECT_FALSE(fs::exists(Translator->EventPath() + "TEST02.MES"));
  c = Commands();
  EXPECT_EQ(std::count(c.begin(), c.end(), "RP"), 1);
  EXPECT_EQ(std::count(c.begin(), c.end(), "DL") + std::count(c.begin(), c.end(), "YK"), 2);
}

TEST_P(DownloadFaults, ALinkDroppedMidBankReadsTheBankAgain) {
  loggersim::EncodeOptions o;
  o.Vectors = 5000;
  dec::Recording r(DownloadLayout(5), o);
  TLoggerSystem* system = Connect(r);
  const std::vector<int> faults = AddBankFault({loggersim::FaultKind::DropLink, "", 10000, 1});
  ASSERT_TRUE(DownloadLoggerSystem(system, false));
  EXPECT_EQ(Hits(faults), 1);
  for (std::size_t b = 0; b < r.memory.Files.size(); ++b)
    EXPECT_TRUE(ReadAll(Mes() + "11Recorder" + BankExtension(static_cast<int>(b))) == r.memory.Files[b]) << b;
  ExpectChannelFiles(r);
}

TEST_P(DownloadFaults, ABankFailingAgainAndAgainIsSkippedAsZeros) {
  loggersim::EncodeOptions o;
  o.Vectors = 5000;
  dec::Recording r(DownloadLayout(5), o);
  TLoggerSystem* system = Connect(r);
  // Bank 0 drops four times: three failures offer the skip, the fourth is skipped.
  AddBankFault({loggersim::FaultKind::DropLink, "", 100, 4});
  ScriptedTransfer transfer;
  transfer.skipWhenOffered = true;
  SetBankDownloadDialogFunction(transfer.Function());
  LogCapture log;
  EXPECT_TRUE(DownloadLoggerSystem(system, false));
  EXPECT_GE(transfer.skipOffered, 1);
  EXPECT_EQ(ReadAll(Mes() + "11Recorder.000"), std::vector<std::uint8_t>(32768, 0));
  EXPECT_TRUE(ReadAll(Mes() + "11Recorder.001") == r.memory.Files[1]);
  EXPECT_EQ(dsfix::LinesWith(log, "Block 1 was not downloadable! Error ignored by user! Block filled with 0x00!").size(), 1u);
}

TEST_P(DownloadFaults, AFailingBankWriteLeavesNoFileAndTheBankIsReadAgain) {
  loggersim::EncodeOptions o;
  o.Vectors = 5000;
  dec::Recording r(DownloadLayout(5), o);
  TLoggerSystem* system = Connect(r);
  ScriptedTransfer transfer;
  int failures = 1;
  std::vector<bool> existedWhenFailing;
  const std::string bank1 = Mes() + "11Recorder.001";
  transfer.writer = [&](const std::string& path, std::string_view bytes, std::string* error) {
    if (path == bank1 && failures > 0) {
      --failures;
      *error = "disk full";
      return false;
    }
    return platform::WriteFileAtomic(path, bytes, error);
  };
  SetBankDownloadDialogFunction(transfer.Function());
  ui.ExpectMessage("Text 1000905");
  ASSERT_TRUE(DownloadLoggerSystem(system, false));
  EXPECT_EQ(ui.Pending(), 0u);
  const std::vector<std::string> c = Commands();
  EXPECT_EQ(std::count(c.begin(), c.end(), "DL") + std::count(c.begin(), c.end(), "YK"),
            static_cast<long>(r.memory.Files.size()) + 1);
  EXPECT_TRUE(ReadAll(bank1) == r.memory.Files[1]);
  ExpectChannelFiles(r);
}

TEST_P(DownloadFaults, ExitCodesOfTheFailures) {
  loggersim::EncodeOptions o;
  o.Vectors = 5000;
  dec::Recording r(DownloadLayout(5), o);
  TLoggerSystem* system = Connect(r);
  TBasicLogger& logger = *system->GetLogger(-1);

  // A measurement folder that cannot be created: 4.
  std::ofstream(Translator->EventPath() + "TEST01.MES") << "in the way";
  ui.ExpectMessage("Text 2000001");
  SetProcessExitCode(0);
  EXPECT_FALSE(DownloadLoggerSystem(system, false));
  EXPECT_EQ(ProcessExitCode(), 4);
  fs::remove(Translator->EventPath() + "TEST01.MES");

  // A lost connection: 1, and the memory is not cleared.
  logger.fConnected = TConnected::Via_CommButLost;
  SetProcessExitCode(0);
  EXPECT_FALSE(DownloadLoggerSystem(system, false));
  EXPECT_EQ(ProcessExitCode(), 1);
  logger.fConnected = TConnected::Via_Comm;
  const std::vector<std::string> c = Commands();
  EXPECT_EQ(std::count(c.begin(), c.end(), "RP"), 0);

  // No blocks: 3.
  SetProcessExitCode(0);
  logger.Setting.LoggerSetting.Memory.AktBank = 0;
  logger.Setting.LoggerSetting.Memory.Pointer = 0;
  ui.ExpectMessage("Text 3010000");
  EXPECT_FALSE(DownloadLoggerSystem(system, false));
  EXPECT_EQ(ProcessExitCode(), 3);
  EXPECT_EQ(ui.Pending(), 0u);
}

TEST_P(DownloadFaults, ABankThatFailsDecodingIsExitCodeFiveAndNoSpecSheet) {
  loggersim::EncodeOptions o;
  o.Vectors = 5000;
  dec::Recording r(DownloadLayout(5), o);
  TLoggerSystem* system = Connect(r);
  int sheets = 0;
  TDownloadHooks h;
  h.SpecSheetWriter = [&](TSetting&, const std::string&, const TDownloadInfo&) { ++sheets; };
  SetDownloadHooks(h);
  // The last bank arrives whole but is stored cut short: its vectors cannot
  // be completed.
  ScriptedTransfer transfer;
  const std::string last = Mes() + "11Recorder" + BankExtension(static_cast<int>(r.memory.Files.size()) - 1);
  transfer.writer = [&](const std::string& path, std::string_view bytes, std::string* error) {
    if (path == last) bytes = bytes.substr(0, 100);
    return platform::WriteFileAtomic(path, bytes, error);
  };
  SetBankDownloadDialogFunction(transfer.Function());
  SetProcessExitCode(0);
  EXPECT_FALSE(DownloadLoggerSystem(system, false));
  EXPECT_FALSE(DecompressorSucceeded);
  EXPECT_EQ(ProcessExitCode(), 5);
  EXPECT_EQ(sheets, 0);
  EXPECT_FALSE(reporter.messages.empty());
}

TEST_P(DownloadFaults, ASingleLoggerAtAddressZeroKeepsItsMemory) {
  loggersim::EncodeOptions o;
  o.Vectors = 5000;
  dec::LayoutSpec l = DownloadLayout(5);
  l.address = 0;
  dec::Recording r(l, o);
  loggersim::PutMemory(sim.AddLogger(r.store.PartText(0)), r.memory);
  auto ds = dsfix::Connect(sim, GetParam().link);
  TLoggerDataSource* source = ds.get();
  collection.AddDataSource(std::move(ds));
  auto logger = std::make_unique<TBasicLogger>(source, 0, true);
  ASSERT_TRUE(source->ReadCompleteSetting(logger->Setting));
  logger->Setting.InterfaceRead = true;
  TLoggerSystem* system = collection.GetLoggerSystem(collection.AddSingleLogger(std::move(logger)));
  SetCurrentLoggerSystems(&collection);
  ASSERT_TRUE(DownloadLoggerSystem(system, false));
  const std::vector<std::string> c = Commands();
  EXPECT_EQ(std::count(c.begin(), c.end(), "RP"), 0);
  EXPECT_TRUE(MessageWindowVisible());  // ready all the same
  EXPECT_TRUE(fs::exists(Mes() + "00Recorder.000"));
  EXPECT_TRUE(fs::exists(Mes() + "TEST01.HED"));
}

TEST_P(DownloadFaults, TheServiceResolvesTheSystemByItsId) {
  loggersim::EncodeOptions o;
  o.Vectors = 5000;
  dec::Recording r(DownloadLayout(5), o);
  TLoggerSystem* system = Connect(r);
  InstallLoggerDownloadService();
  struct StandInBack {
    ~StandInBack() { SetDownloadService(nullptr); }
  } standInBack;
  const TObjectId id = SystemObjectId(collection, *system);
  ASSERT_FALSE(id.Empty());
  TObjectId stale = id;
  stale.DataSourceId += 1000;
  EXPECT_FALSE(DownloadService().DownloadLoggerSystem(stale, false));
  EXPECT_FALSE(fs::exists(Mes()));
  EXPECT_TRUE(DownloadService().DownloadLoggerSystem(id, false));
  EXPECT_EQ(DownloadSystem.load(), 0);
  EXPECT_FALSE(DownloadRunning);
  ExpectChannelFiles(r);
}

TEST_P(DownloadFaults, AStreamLoggerWithoutVectorSizeIsDownloaded) {
  dec::LayoutSpec l;
  l.kind = 7;
  l.rate = 100;
  l.bankSize = 0x2000;
  dec::ChannelDef can;
  can.typ = ChTypCanIn;
  can.canBits = 16;
  can.resolution = 16;
  can.p1 = 0x101;
  l.channels.push_back(can);
  loggersim::EncodeOptions o;
  for (int k = 1; k < 3000; ++k) {
    loggersim::StreamFrame f;
    f.Tick = 1000 * k;
    f.Bus = 0;
    f.Id = 0x101;
    f.Data = static_cast<std::uint64_t>(k) * 0x0101010101ull;
    o.Frames.push_back(f);
  }
  dec::Recording r(l, o);
  ASSERT_GE(r.memory.Files.size(), 2u);
  TLoggerSystem* system = Connect(r);
  ASSERT_TRUE(DownloadLoggerSystem(system, false));
  for (std::size_t b = 0; b < r.memory.Files.size(); ++b)
    EXPECT_TRUE(ReadAll(Mes() + "11Recorder" + BankExtension(static_cast<int>(b))) == r.memory.Files[b]) << b;
  for (const char* f : {"11Recorder.LDD", "TEST01.LDD", "TEST01.HED"}) EXPECT_TRUE(fs::exists(Mes() + f)) << f;
}

// The measurement folder of a stream download: the measurement's setting
// is the one the decompressor wrote, naming the rate the frames showed
// (800 Hz, where the logger's setting said 100), under the measurement's
// name alone; the logger's own copy stays beside it.
TEST_P(DownloadFaults, AStreamDownloadNamesTheRatesOfItsChannelFilesInTheMeasurementSetting) {
  dec::LayoutSpec l;
  l.kind = 7;
  l.rate = 100;
  l.bankSize = 0x2000;
  dec::ChannelDef can;
  can.typ = ChTypCanIn;
  can.canBits = 16;
  can.resolution = 16;
  can.p1 = 0x101;
  l.channels.push_back(can);
  loggersim::EncodeOptions o;  // 1000 ns per tick: a frame every 1.25 ms
  const int frames = 2999;
  for (int k = 1; k <= frames; ++k) {
    loggersim::StreamFrame f;
    f.Tick = 1250 * k;
    f.Id = 0x101;
    f.Data = static_cast<std::uint64_t>(k);
    o.Frames.push_back(f);
  }
  dec::Recording r(l, o);
  TLoggerSystem* system = Connect(r);
  ASSERT_TRUE(DownloadLoggerSystem(system, false));
  ASSERT_TRUE(DecompressorSucceeded);

  std::set<std::string> settings;
  for (const auto& e : fs::directory_iterator(Mes()))
    if (e.path().extension() == ".LDD") settings.insert(e.path().filename().string());
  EXPECT_EQ(settings, (std::set<std::string>{"11Recorder.LDD", "TEST01.LDD"}));
  TSetting s = ReadLdd(Mes() + "TEST01.LDD");
  ASSERT_TRUE(s.ChannelSetting);
  ASSERT_GE(s.ChannelSetting->Count(), 1);
  EXPECT_EQ((*s.ChannelSetting)[0]->Data.Name.Name, "Ch1");
  EXPECT_EQ((*s.ChannelSetting)[0]->Data.Status.Sampling, 800.0f);
  // Frame k at 1.25 k ms falls on sample k of the 800 Hz grid: samples 0 .. 2999.
  EXPECT_EQ(ReadAll(Mes() + "TEST01." + r.memory.Extensions.at(0)).size(), 2u * (frames + 1));
}

TEST_P(DownloadFaults, ASecondCallWhileDownloadingChangesNothing) {
  loggersim::EncodeOptions o;
  o.Vectors = 5000;
  dec::Recording r(DownloadLayout(5), o);
  TLoggerSystem* system = Connect(r);
  DownloadRunning = true;
  EXPECT_FALSE(DownloadLoggerSystem(system, false));
  EXPECT_TRUE(DownloadRunning);
  DownloadRunning = false;
  EXPECT_FALSE(fs::exists(Mes()));
  EXPECT_TRUE(sim.ReceivedFrames().size() <= 8u);  // only the setting read of the connection
}

TEST_P(DownloadFaults, WithoutEmptyingNothingIsClearedSentOrShown) {
  loggersim::EncodeOptions o;
  o.Vectors = 5000;
  dec::Recording r(DownloadLayout(5), o);
  TLoggerSystem* system = Connect(r);
  ParamHandler->IniFile->WriteBool("Special", "EmptyLoggerAfterDownload", false);
  SetSendSettingAfterDownload(Serial(system), folders.File("queued.LDD"), "Recorder");
  ASSERT_TRUE(DownloadLoggerSystem(system, false));
  const std::vector<std::string> c = Commands();
  EXPECT_EQ(std::count(c.begin(), c.end(), "RP"), 0);
  EXPECT_FALSE(MessageWindowVisible());
  EXPECT_TRUE(HasSendSettingAfterDownload(Serial(system)));
}

TEST_P(DownloadFaults, AQueuedSettingThatIsMissingIsReportedOnceAndDropped) {
  loggersim::EncodeOptions o;
  o.Vectors = 5000;
  dec::Recording r(DownloadLayout(5), o);
  TLoggerSystem* system = Connect(r);
  SetSendSettingAfterDownload(Serial(system), folders.File("missing.LDD"), "Recorder");
  LogCapture log;
  ASSERT_TRUE(DownloadLoggerSystem(system, false));
  EXPECT_FALSE(HasSendSettingAfterDownload(Serial(system)));
  EXPECT_EQ(dsfix::LinesWith(log, "missing.LDD not found!").size(), 1u);
}

// A queued setting file is checked as any setting file the user opens: one
// that is no setting is refused, a damaged one is sent only when the user
// confirms; either way the user is told once, the device keeps its setting
// unconfirmed and the entry leaves the queue.
TEST_P(DownloadFaults, AQueuedSettingThatIsDamagedIsToldAndSentOnlyWhenConfirmed) {
  loggersim::EncodeOptions o;
  o.Vectors = 5000;
  dec::Recording r(DownloadLayout(5), o);
  TLoggerSystem* system = Connect(r);
  loggersim::SettingStore renamed = r.store;
  renamed.SetField("200", "1", 0, "Queued");
  std::string sound = renamed.PartText(0);
  AppendSettingChecksum(sound);
  std::string wrongSum = sound;
  wrongSum.back() = wrongSum.back() == '0' ? '1' : '0';
  const std::string file = folders.File("queued.LDD");
  const std::string path = platform::PathToText(file);
  std::string noise;
  for (int i = 0; i < 300; ++i) noise.push_back(static_cast<char>(0x80 | ((i * 53) & 0x7F)));
  struct Case {
    const char* name;
    std::string text;
    std::string told;
    std::optional<platform::Answer> answer;  // a question; nothing: a message
    std::string deviceName;
  } cases[] = {
      {"random bytes", noise, "Can not load file " + path + "!\rIt is not a setting file.", std::nullopt, "Recorder"},
      {"without its checksum line, not confirmed", sound.substr(0, sound.size() - 4),
       "The setting file " + path + " is damaged: its checksum line is missing.\rSend what could be read to Recorder anyway?",
       platform::Answer::No, "Recorder"},
      {"a checksum that does not fit, confirmed", wrongSum,
       "The setting file " + path +
           " is damaged: its checksum does not fit its content (it was changed after it was saved).\rSend what could be "
           "read to Recorder anyway?",
       platform::Answer::Yes, "Queued"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Recorded again: the program reads where the memory stands now.
    loggersim::PutMemory(sim.Logger(0), r.memory);
    TBasicLogger* logger = system->GetLogger(-1);
    logger->LoggerDataSource()->ReadLoggerMemoryPointer(logger->Setting);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
    SetSendSettingAfterDownload(Serial(system), file, "Recorder");
    const std::size_t before = ui.History().size();
    if (c.answer) ui.ExpectQuestion(*c.answer, "is damaged");
    else ui.ExpectMessage("It is not a setting file");
    ASSERT_TRUE(DownloadLoggerSystem(system, false));
    CloseMessageNotModal();
    EXPECT_EQ(ui.Pending(), 0u);
    const auto history = ui.History();
    ASSERT_EQ(history.size(), before + 1);
    EXPECT_EQ(history.back().text, c.told);
    EXPECT_FALSE(HasSendSettingAfterDownload(Serial(system)));
    EXPECT_EQ(sim.Logger(0).Setting().Field("200", "1", 0), c.deviceName);
    EXPECT_EQ(system->GetLogger(-1)->LoggerName(), c.deviceName);
  }
}

TEST_P(DownloadFaults, TempModeDeletesTheRawBanksOnlyAfterAGoodDownload) {
  ParamHandler->IniFile->WriteString("COM", "LocalDownload", "TEMP");
  loggersim::EncodeOptions o;
  o.Vectors = 11000;
  dec::Recording r(DownloadLayout(5), o);
  TLoggerSystem* system = Connect(r);
  const std::string tmp = PrivateTempFolder();
  std::ofstream(tmp + "other.000") << "not ours";
  ScriptedTransfer transfer;
  transfer.cancelAfterBank = 0;
  SetBankDownloadDialogFunction(transfer.Function());
  EXPECT_FALSE(DownloadLoggerSystem(system, false));
  EXPECT_TRUE(fs::exists(tmp + "11Recorder.001"));  // kept for the continuation
  // The raw setting names the last good bank.
  TSetting raw;
  const std::vector<std::uint8_t> bytes = ReadAll(tmp + "11Recorder.LDD");
  ASSERT_TRUE(ReadSettingText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), raw));
  EXPECT_EQ(raw.LoggerSetting.Memory.AktBank, 1);
  EXPECT_FALSE(fs::exists(Mes() + "11Recorder.000"));
  SetBankDownloadDialogFunction({});
  ui.ExpectQuestion(platform::Answer::Yes, "Text 2500002");
  ASSERT_TRUE(DownloadLoggerSystem(system, false));
  ExpectChannelFiles(r);
  EXPECT_FALSE(fs::exists(tmp + "11Recorder.000"));
  EXPECT_TRUE(fs::exists(tmp + "other.000"));
  fs::remove(tmp + "other.000");
}

// Kind 4: memory channels are written with their stored width (P2 bytes) as
// element size and resolution; the logger keeps its own channel list.
TEST_P(DownloadFaults, Kind4MemoryChannelsAreSavedWithTheirStoredWidth) {
  dec::LayoutSpec l;
  l.kind = 4;
  l.rate = 100;
  l.bankSize = 0x8000;
  dec::ChannelDef analog;
  l.channels.push_back(analog);
  struct Mem {
    int resolution, p2, divider;
    bool isSigned;
    int savedStorage, savedResolution;  // in the measurement's settings
  } rows[] = {
      {12, 2, 1, true, -2, 16},  // a 12-bit signed value in two bytes: signed at bit 16
      {16, 4, 2, true, -4, 32},
      {8, 2, 1, false, 2, 16},
      {16, 3, 1, false, 2, 16},  // three stored bytes: no element size from P2, resolution kept
  };
  for (const Mem& m : rows) {
    dec::ChannelDef c;
    c.typ = ChTypMemory;
    c.resolution = m.resolution;
    c.p2 = m.p2;
    c.divider = m.divider;
    c.isSigned = m.isSigned;
    l.channels.push_back(c);
  }
  loggersim::EncodeOptions o;
  o.Vectors = 12000;
  dec::Recording r(l, o);
  ASSERT_GE(r.memory.Files.size(), 2u);
  TLoggerSystem* system = Connect(r);
  ASSERT_TRUE(DownloadLoggerSystem(system, false));
  EXPECT_TRUE(DecompressorSucceeded);

  for (const std::string& file : {Mes() + "11Recorder.LDD", Mes() + "TEST01.LDD"}) {
    TSetting s = ReadLdd(file);
    ASSERT_TRUE(s.ChannelSetting) << file;
    ASSERT_EQ(s.ChannelSetting->Count(), 5) << file;
    EXPECT_EQ((*s.ChannelSetting)[0]->Data.Status.Resolution, 16) << file;
    EXPECT_EQ((*s.ChannelSetting)[0]->Data.User.Storage, 2) << file;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
      const TLoggerChannel& d = (*s.ChannelSetting)[static_cast<int>(i) + 1]->Data;
      EXPECT_EQ(d.User.Storage, rows[i].savedStorage) << file << " channel " << i + 2;
      EXPECT_EQ(d.Status.Resolution, rows[i].savedResolution) << file << " channel " << i + 2;
    }
  }
  // The raw folder's copy (here the measurement folder) is the one a later
  // decompression reads.
  const std::string raw = CurrentRawDataPath() + "11Recorder.LDD";
  TSetting rawSetting = ReadLdd(raw);
  ASSERT_TRUE(rawSetting.ChannelSetting);
  EXPECT_EQ((*rawSetting.ChannelSetting)[1]->Data.Status.Resolution, 16);
  EXPECT_EQ((*rawSetting.ChannelSetting)[2]->Data.User.Storage, -4);
  // The logger's own list is put back.
  const T_Channels& own = *system->GetLogger(-1)->Setting.ChannelSetting;
  for (std::size_t i = 0; i < std::size(rows); ++i)
    EXPECT_EQ(own[static_cast<int>(i) + 1]->Data.Status.Resolution, rows[i].resolution) << i + 2;
  // Values signed at the stored width, as the decompressor reads the saved setting.
  ExpectChannelFiles(r);
}

// Quick partial download: only the listed channels are taken. The logger
// is sent the list and then gives the memory of those channels alone; the
// saved setting has only them switched on and the memory fields scaled by
// their share of the vector, and the logger's setting is whole again after.
TEST_P(DownloadFaults, QuickPartialDownloadTakesOnlyTheListedChannels) {
  ParamHandler->IniFile->WriteBool("Special", "QuickPartlyDownload", true);
  ParamHandler->IniFile->WriteBool("Special", "EmptyLoggerAfterDownload", false);  // its fields are checked after
  loggersim::EncodeOptions o;
  o.Vectors = 11000;
  const dec::LayoutSpec fullLayout = DownloadLayout(5);
  dec::Recording full(fullLayout, o);
  dec::LayoutSpec quickLayout = fullLayout;
  quickLayout.channels[2].on = false;
  dec::Recording quick(quickLayout, o);
  // Vectors of 2 + 2 + 3 + 2 + 2 bytes in the whole memory, 2 + 2 + 3 in the quick one.
  ASSERT_EQ(full.memory.VectorSize, 11);
  ASSERT_EQ(quick.memory.VectorSize, 7);
  ASSERT_EQ(full.memory.AktBank, 3);
  ASSERT_EQ(full.memory.Pointer, 121000 - 3 * 32768);
  ASSERT_EQ(quick.memory.Files.size(), 3u);

  TLoggerSystem* system = Connect(full);
  for (std::size_t b = 0; b < quick.memory.Wire.size(); ++b) sim.Logger(0).SetBank(static_cast<int>(b), quick.memory.Wire[b]);
  TBasicLogger& logger = *system->GetLogger(-1);
  logger.Setting.LoggerSetting.Status.SubTyp |= 0x10000;
  logger.Setting.ChannelQuickDownList = {0, 1};
  // 4 banks of the whole memory, 4 x 7 / 11 = 2.55 of the quick one: 3.
  EXPECT_EQ(logger.BlocksToDownload(), 3);

  ASSERT_TRUE(DownloadLoggerSystem(system, false));
  EXPECT_TRUE(DecompressorSucceeded);
  EXPECT_EQ(sim.Logger(0).QuickList(), "0001");
  for (int b = 0; b < 3; ++b) EXPECT_TRUE(ReadAll(Mes() + "11Recorder" + BankExtension(b)) == quick.memory.Files[b]) << b;
  EXPECT_FALSE(fs::exists(Mes() + "11Recorder.003"));

  // Used = 3 x 32768 + 22696 = 121000 bytes; x 7 / 11 = 77000 bytes:
  // bank 2 (trunc 2.35) and 77000 - 2 x 32768 = 11464.
  for (const std::string& file : {Mes() + "TEST01.LDD", CurrentRawDataPath() + "11Recorder.LDD"}) {
    TSetting s = ReadLdd(file);
    EXPECT_EQ(s.LoggerSetting.Memory.AktBank, 2) << file;
    EXPECT_EQ(s.LoggerSetting.Memory.Pointer, 11464) << file;
    ASSERT_TRUE(s.ChannelSetting) << file;
    EXPECT_TRUE((*s.ChannelSetting)[0]->SwitchedOn()) << file;
    EXPECT_TRUE((*s.ChannelSetting)[1]->SwitchedOn()) << file;
    EXPECT_FALSE((*s.ChannelSetting)[2]->SwitchedOn()) << file;
  }
  // The listed channels decoded from the quick memory; none for the other.
  int compared = 0;
  for (const auto& [position, ext] : quick.memory.Extensions) {
    if (!quick.memory.Expected.count(position)) continue;
    EXPECT_TRUE(ReadAll(Mes() + "TEST01." + ext) == quick.memory.Expected.at(position)) << ext;
    ++compared;
  }
  EXPECT_EQ(compared, 2);
  EXPECT_FALSE(fs::exists(Mes() + "TEST01." + full.memory.Extensions.at(2)));

  // The logger's setting is whole again: every channel on, its memory fields.
  const TLoggerMemory& m = logger.Setting.LoggerSetting.Memory;
  EXPECT_EQ(m.AktBank, 3);
  EXPECT_EQ(m.Pointer, 22696);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE((*logger.Setting.ChannelSetting)[i]->SwitchedOn()) << i;
}

// The dialog itself, offscreen: it runs the banks from its own queue and
// closes with OK; a cancel button stops the transfer between banks.
QApplication& App() {
  static int argc = 1;
  static char name[] = "test_recorded";
  static char* argv[] = {name, nullptr};
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app) app = new QApplication(argc, argv);
  return *app;
}

TEST_P(DownloadFaults, TheDialogRunsTheBanksAndItsCancelButtonStopsThem) {
  App();
  loggersim::EncodeOptions o;
  o.Vectors = 11000;
  dec::Recording r(DownloadLayout(5), o);
  TLoggerSystem* system = Connect(r);
  ParamHandler->IniFile->WriteBool("Special", "EmptyLoggerAfterDownload", false);  // the memory stays for the second run
  InstallBankDownloadDialog();
  ASSERT_TRUE(DownloadLoggerSystem(system, false));
  ExpectChannelFiles(r);

  // Again, cancelled by the button as soon as the dialog shows.
  SetDownloadBreak(Serial(system), 0);
  bool clicked = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = dynamic_cast<TfrmDownload*>(w); d && d->isVisible() && !clicked) {
        d->ButtonCancelWithout->click();
        clicked = true;
      }
  });
  poll.start(1);
  EXPECT_FALSE(DownloadLoggerSystem(system, false));
  EXPECT_TRUE(clicked);
  EXPECT_FALSE(RunCalcAfterCancel);
  EXPECT_FALSE(DownloadFormActive);
  EXPECT_FALSE(fs::exists(Translator->EventPath() + "TEST02.MES/11Recorder.003"));
}

class PtyFaults : public DownloadFaults {};

// Cancel pressed while a bank fails: the transfer ends, and the port is
// released and re-assigned around that failed try as around every other.
TEST_P(PtyFaults, ACancelDuringAFailedBankStillReleasesAndReassignsThePort) {
  loggersim::EncodeOptions o;
  o.Vectors = 5000;
  dec::Recording r(DownloadLayout(5), o);
  TLoggerSystem* system = Connect(r);
  AddBankFault({loggersim::FaultKind::DropLink, "", 100, 1});
  SetBankDownloadDialogFunction([](TBankDownload& d) {
    d.PressCancelWith();
    while (d.Result() == TBankDownload::TResult::Running) d.NextBank();
    return d.Result();
  });
  LogCapture log;
  EXPECT_FALSE(DownloadLoggerSystem(system, false));
  EXPECT_FALSE(fs::exists(Mes() + "11Recorder.000"));
  const std::vector<std::string> lines = log.Lines();
  const auto failed = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("Bank 1 Text 2000008") != std::string::npos;
  });
  ASSERT_NE(failed, lines.end());
  const auto released = std::find_if(failed, lines.end(), [](const std::string& l) {
    return l.find(" released!") != std::string::npos;
  });
  ASSERT_NE(released, lines.end());
  EXPECT_NE(std::find_if(released, lines.end(), [](const std::string& l) {
              return l.find(" reassigned!") != std::string::npos;
            }),
            lines.end());
}

TEST_P(PtyFaults, ARefusedRateChangeShowsNoDialogAndTheDownloadStillWaitsForTheThread) {
  loggersim::EncodeOptions o;
  o.Vectors = 5000;
  dec::Recording r(DownloadLayout(5), o);
  TLoggerSystem* system = Connect(r);
  sim.Logger(0).AddFault({loggersim::FaultKind::Refuse, "TX", 0, -1});
  int dialogs = 0;
  SetBankDownloadDialogFunction([&](TBankDownload& d) {
    ++dialogs;
    return d.RunAll();
  });
  SetProcessExitCode(0);
  EXPECT_FALSE(DownloadLoggerSystem(system, false));
  EXPECT_EQ(dialogs, 0);
  EXPECT_FALSE(GetDecompressorRunning());
  EXPECT_FALSE(DecompressorSucceeded);
  EXPECT_FALSE(fs::exists(Mes() + "11Recorder.000"));
  const std::vector<std::string> c = Commands();
  EXPECT_EQ(std::count(c.begin(), c.end(), "RP"), 0);
  EXPECT_EQ(ProcessExitCode(), 5);
}

INSTANTIATE_TEST_SUITE_P(, PtyFaults, ::testing::Values(DownloadCase{"Pty", 5, LinkKind::Pty}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(, DownloadFaults,
                         ::testing::Values(DownloadCase{"Tcp", 5, LinkKind::Tcp}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(, SystemDownload,
                         ::testing::Values(DownloadCase{"Kind5Tcp", 5, LinkKind::Tcp},
                                           DownloadCase{"Kind5Pty", 5, LinkKind::Pty},
                                           DownloadCase{"Kind2Tcp", 2, LinkKind::Tcp},
                                           DownloadCase{"Kind4Pty", 4, LinkKind::Pty}),
                         [](const auto& info) { return std::string(info.param.name); });


}  // namespace LoggerDownloadTestFile
