// A CAN stream's stores worked on by several threads: the same files, log
// lines and steps as one thread gives, the first failure in identifier
// order, and the files of an earlier decompression written over.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "frame/ParamHandler.h"
#include "recorded/BufferPool.h"
#include "recorded/ParallelJobs.h"
#include "settings/Interface.h"
#include "tests/recorded/DecoderFixture.h"
#include "tests/settings/LogCapture.h"

namespace StreamWorkersTestFile {

using Bytes = std::vector<std::uint8_t>;
using loggersim::StreamFrame;

using dec::ReadAll;

// Every log line a second after the one before: no burst guard drops lines
// of the long logs written here (nor, for a second after, of the next
// test's).
std::uint32_t SlowTicks() {
  static std::atomic<std::uint32_t> now{0};
  return now += 2000;
}

class UnhurriedLog {
 public:
  UnhurriedLog() { ProtSetTickSource(&SlowTicks); }
  ~UnhurriedLog() { ProtSetTickSource(nullptr); }
};

using dec::ProgramSettings;

// The lines a log holds while `run` runs, with `folder` written as "<F>".
std::vector<std::string> LinesOf(const std::string& folder, const std::function<void()>& run) {
  std::vector<std::string> lines;
  {
    LogCapture log;
    run();
    lines = log.Lines();
  }
  if (!folder.empty())
    for (std::string& line : lines)
      for (std::size_t at; (at = line.find(folder)) != std::string::npos;) line.replace(at, folder.size(), "<F>");
  return lines;
}

// ---------------------------------------------------------------------------
// The job runner

TEST(ParallelJobs, LinesMarkersAndStepsInJobOrderWhateverOrderJobsEnd) {
  UnhurriedLog unhurried;
  // Job i waits for job i + 1 to end: the jobs end last to first.
  constexpr std::size_t kJobs = 4;
  std::mutex m;
  std::condition_variable cv;
  std::vector<bool> ended(kJobs, false);
  std::vector<std::size_t> steps;
  std::vector<int> markers;
  const std::thread::id caller = std::this_thread::get_id();
  bool stepsOnCaller = true;
  std::vector<std::string> lines = LinesOf("", [&] {
    TParallelJobs jobs(4);
    ASSERT_EQ(jobs.Workers(), 4);
    jobs.Run(
        kJobs,
        [&](std::size_t i, int) {
          JobLogWrite("job " + std::to_string(i) + " begins");
          {
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return i + 1 == kJobs || ended[i + 1]; });
          }
          JobLogMarker(static_cast<int>(10 * i));
          JobLogWarning("job " + std::to_string(i) + " warns");
          JobLogError("job " + std::to_string(i) + " fails not");
          {
            std::lock_guard lock(m);
            ended[i] = true;
          }
          cv.notify_all();
        },
        [&](std::size_t i) {
          stepsOnCaller = stepsOnCaller && std::this_thread::get_id() == caller;
          steps.push_back(i);
        },
        [&](int code) {
          markers.push_back(code);
          ProtWrite("marker " + std::to_string(code));
        });
  });
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < kJobs; ++i) {
    const std::string n = std::to_string(i);
    expected.insert(expected.end(), {"job " + n + " begins", "marker " + std::to_string(10 * i), "job " + n + " warns",
                                     "job " + n + " fails not"});
  }
  // The log writes a level mark before warnings and errors: the texts are
  // compared by their ends.
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t k = 0; k < lines.size(); ++k)
    EXPECT_NE(lines[k].find(expected[k]), std::string::npos) << lines[k] << " / " << expected[k];
  EXPECT_EQ(steps, (std::vector<std::size_t>{0, 1, 2, 3}));
  EXPECT_EQ(markers, (std::vector<int>{0, 10, 20, 30}));
  EXPECT_TRUE(stepsOnCaller);
}

TEST(ParallelJobs, TheFirstFailureInJobOrderEndsTheRunThoughALaterOneCameFirst) {
  UnhurriedLog unhurried;
  // Job 3 fails at once; job 1 fails only after job 3 has failed.
  std::mutex m;
  std::condition_variable cv;
  bool threeFailed = false;
  std::vector<std::size_t> steps;
  std::string what;
  const std::vector<std::string> lines = LinesOf("", [&] {
    try {
      TParallelJobs jobs(4);
      jobs.Run(
          4,
          [&](std::size_t i, int) {
            JobLogWrite("job " + std::to_string(i));
            if (i == 3) {
              {
                std::lock_guard lock(m);
                threeFailed = true;
              }
              cv.notify_all();
              throw std::runtime_error("three");
            }
            if (i == 1) {
              std::unique_lock lock(m);
              cv.wait(lock, [&] { return threeFailed; });
              throw std::runtime_error("one");
            }
          },
          [&](std::size_t i) { steps.push_back(i); });
    } catch (const std::runtime_error& e) {
      what = e.what();
    }
  });
  EXPECT_EQ(what, "one");
  // Job 0 with its step, job 1 up to its failure; nothing of jobs 2 and 3.
  EXPECT_EQ(steps, (std::vector<std::size_t>{0}));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("job 0"), std::string::npos);
  EXPECT_NE(lines[1].find("job 1"), std::string::npos);
}

TEST(ParallelJobs, WithoutWorkersTheJobsRunHereOneAfterTheOther) {
  std::vector<std::string> order;
  const std::thread::id caller = std::this_thread::get_id();
  bool onCaller = true;
  TParallelJobs none(0);
  none.Run(
      3,
      [&](std::size_t i, int worker) {
        onCaller = onCaller && std::this_thread::get_id() == caller && worker == 0;
        order.push_back("job " + std::to_string(i));
      },
      [&](std::size_t i) { order.push_back("step " + std::to_string(i)); });
  EXPECT_TRUE(onCaller);
  EXPECT_EQ(order, (std::vector<std::string>{"job 0", "step 0", "job 1", "step 1", "job 2", "step 2"}));
  EXPECT_EQ(TParallelJobs::WorkersFor(1), 0);
  EXPECT_EQ(TParallelJobs::WorkersFor(100, 1), 0);
  EXPECT_LE(TParallelJobs::WorkersFor(100), 4);
}

// ---------------------------------------------------------------------------
// Decoding

dec::ChannelDef CanCh(int id, int start, int bits) {
  dec::ChannelDef c;
  c.typ = ChTypCanIn;
  c.resolution = bits;
  c.canBits = bits;
  c.p1 = id;
  c.p2 = start;
  return c;
}

// Identifiers 0x100 ... 0x100 + ids - 1, a 16-bit signal each; every third
// one has a second, 8-bit signal, listed after all first ones, so that the
// channels of one identifier lie apart among the others'. A logger at a
// master address (0x11) has the old channel and store files cleared before
// a decompression; one at 0x12 has them written over.
dec::LayoutSpec ManyIdentifiers(int ids, int address = 0x11) {
  dec::LayoutSpec l;
  l.kind = 7;
  l.address = address;
  l.rate = 1000;
  for (int k = 0; k < ids; ++k) l.channels.push_back(CanCh(0x100 + k, 0, 16));
  for (int k = 0; k < ids; k += 3) l.channels.push_back(CanCh(0x100 + k, 16, 8));
  return l;
}

// Identifier k every 2 + k ms for `ms` milliseconds; its data counts up.
loggersim::EncodeOptions FramesFor(int ids, int ms) {
  loggersim::EncodeOptions o;
  o.StreamTimeNs = 1000;
  std::vector<std::int64_t> next(static_cast<std::size_t>(ids));
  for (int k = 0; k < ids; ++k) next[static_cast<std::size_t>(k)] = 1000 * (2 + k);
  for (std::uint64_t n = 0;; ++n) {
    const auto it = std::min_element(next.begin(), next.end());
    if (*it > 1000 * ms) break;
    const int k = static_cast<int>(it - next.begin());
    StreamFrame f;
    f.Tick = *it;
    f.Bus = 0;
    f.Id = static_cast<std::uint32_t>(0x100 + k);
    f.Data = n * 0x010203u + static_cast<std::uint64_t>(k);
    o.Frames.push_back(f);
    *it += 1000 * (2 + k);
  }
  return o;
}

// A budget whose channel buffers hold about 60 values of 16 bits: they
// fill several times while the identifiers' grids are cut out.
constexpr std::int64_t kSmallBudget = 120 * 3 * 8;

struct Outcome {
  bool ok = false;
  std::vector<std::string> lines, messages;
  std::vector<std::string> steps;
  std::map<std::string, Bytes> files;  // every file of the folder but the banks
};

class StreamJob {
 public:
  StreamJob(const dec::LayoutSpec& layout, const loggersim::EncodeOptions& options) {
    TSetting s = dec::BuildSetting(layout);
    AddInterface(s.InterfaceSetting, 1);
    setting = s;
    store.Load(dec::SettingText(s));
    memory = loggersim::EncodeMemory(store, [](int, std::int64_t) { return 0; }, options);
    loggersim::ApplyMemoryFields(store, memory);
  }
  void WriteBanks(const std::string& folder) const {
    for (std::size_t b = 0; b < memory.Files.size(); ++b) {
      std::ofstream out(folder + "/DATA01" + BankExtension(static_cast<int>(b)), std::ios::binary);
      out.write(reinterpret_cast<const char*>(memory.Files[b].data()), static_cast<std::streamsize>(memory.Files[b].size()));
    }
  }
  // Decodes into `folder` (the banks are written there first).
  Outcome Decode(const std::string& folder, int workers, std::int64_t budget) const {
    WriteBanks(folder);
    TBasicLogger logger(nullptr, setting.LoggerSetting.Comm.Adresse, false);
    logger.Setting = setting;
    TLoggerMemory& m = logger.Setting.LoggerSetting.Memory;
    m.AktBank = memory.AktBank;
    m.Pointer = memory.Pointer;
    m.BankSize = memory.BankSize;
    m.AnzBank = memory.AnzBank;
    dec::RecordingReporter reporter;
    TManualWaitClock clock;
    Outcome o;
    o.lines = LinesOf(folder, [&] {
      TZerteiler z(&logger, folder + "/DATA01", folder + "/MEAS", &reporter, &clock);
      z.ReportFolder = folder + "/Protocol";
      z.MemoryBudget = budget;
      z.StreamWorkers = workers;
      z.Init();
      o.ok = z.Zerteilen();
    });
    o.messages = reporter.messages;
    for (const auto& s : reporter.steps) {
      std::string text = s.text;
      if (const std::size_t at = text.find(folder); at != std::string::npos) text.replace(at, folder.size(), "<F>");
      o.steps.push_back(std::to_string(s.w) + " " + std::to_string(s.l) + " " + text);
    }
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
      const std::string name = std::filesystem::relative(e.path(), folder).string();
      if (e.is_regular_file() && name.rfind("DATA01.", 0) != 0) o.files[name] = ReadAll(e.path().string());
    }
    return o;
  }
  TSetting setting;
  loggersim::SettingStore store;
  loggersim::EncodedMemory memory;
};

TEST(StreamWorkers, FourThreadsGiveTheFilesLogAndStepsOfOne) {
  UnhurriedLog unhurried;
  struct Case {
    const char* name;
    bool completeProtocol;
    bool statistics;
  };
  const Case cases[] = {{"CompleteProtocolWithStatistics", true, true}, {"ShortProtocol", false, false}};
  for (const Case& c : cases) {
    ProgramSettings settings;
    ParamHandler->IniFile->WriteString("Special", "CompleteProtocol", c.completeProtocol ? "1" : "0");
    SetCreateStatisticChannels(c.statistics);
    const StreamJob job(ManyIdentifiers(6), FramesFor(6, 400));
    TempFolder one, four;
    const Outcome a = job.Decode(one.Path(), 0, kSmallBudget);
    const Outcome b = job.Decode(four.Path(), 4, kSmallBudget);
    ASSERT_TRUE(a.ok) << c.name;
    ASSERT_TRUE(b.ok) << c.name;
    EXPECT_EQ(a.lines, b.lines) << c.name;
    EXPECT_EQ(a.steps, b.steps) << c.name;
    EXPECT_EQ(a.files, b.files) << c.name;
    // The case is what it should be: flushes while the grids are cut out,
    // with lines of other identifiers' channels among them.
    const auto count = [&](const std::string& part) {
      return std::count_if(a.lines.begin(), a.lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    EXPECT_GE(count("Writing decompressed channels"), 6) << c.name;
    if (c.completeProtocol) {
      EXPECT_GE(count("Writing channel Ch1 to file"), 3) << c.name;
    }
    EXPECT_EQ(a.files.count("0x105.TME"), 1u) << c.name;
    EXPECT_EQ(a.files.count("0x105.rec"), 1u) << c.name;
  }
}

TEST(StreamWorkers, AFailedFileWriteGivesTheErrorAndLogOfOneThread) {
  UnhurriedLog unhurried;
  ProgramSettings settings;
  ParamHandler->IniFile->WriteString("Special", "CompleteProtocol", "1");
  const StreamJob job(ManyIdentifiers(6), FramesFor(6, 400));
  // A folder in the way of a store's file, and of a channel file (Ch4, of
  // 0x103) written first at that identifier's first flush.
  struct Case {
    const char* name;
    std::string inTheWay;
  };
  const std::string ch4 = "MEAS." + ChannelFileExtension(0x11, 4).substr(1);
  const Case cases[] = {{"StoreFile", "0x103.rec"}, {"ChannelFile", ch4}};
  for (const Case& c : cases) {
    TempFolder one, four;
    for (const TempFolder* f : {&one, &four}) {
      // Not empty: no clearing of old channel files removes it.
      std::filesystem::create_directory(f->File(c.inTheWay));
      std::ofstream(f->File(c.inTheWay + "/kept")) << "x";
    }
    const Outcome a = job.Decode(one.Path(), 0, kSmallBudget);
    const Outcome b = job.Decode(four.Path(), 4, kSmallBudget);
    EXPECT_FALSE(a.ok) << c.name;
    EXPECT_FALSE(b.ok) << c.name;
    ASSERT_EQ(a.messages.size(), 1u) << c.name;
    // The system's own text, in the user's language.
    EXPECT_EQ(a.messages[0], std::strerror(EISDIR)) << c.name;
    EXPECT_EQ(a.messages, b.messages) << c.name;
    EXPECT_EQ(a.steps, b.steps) << c.name;
    // The same lines up to the failure's. (Then the stores go: the frames
    // one thread had not yet written go to their files; the workers had
    // written those of later identifiers already.)
    const auto failure = [&](const std::vector<std::string>& lines) {
      return std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("Decompress-error:") != std::string::npos; });
    };
    ASSERT_NE(failure(a.lines), a.lines.end()) << c.name;
    ASSERT_NE(failure(b.lines), b.lines.end()) << c.name;
    EXPECT_EQ(std::vector<std::string>(a.lines.begin(), failure(a.lines) + 1),
              std::vector<std::string>(b.lines.begin(), failure(b.lines) + 1))
        << c.name;
  }
}

TEST(StreamWorkers, ASecondDecompressionWritesTheOldFilesOverAndCutsThem) {
  UnhurriedLog unhurried;
  // A longer recording first, then a shorter one into the same folder: the
  // files are those of the shorter one alone.
  for (int address : {0x11, 0x12}) {
    const StreamJob longer(ManyIdentifiers(6, address), FramesFor(6, 600));
    const StreamJob shorter(ManyIdentifiers(6, address), FramesFor(6, 300));
    for (int workers : {0, 4}) {
      // A small budget as well: channel files written in several pieces.
      for (std::int64_t budget : {std::int64_t{1} << 20, kSmallBudget}) {
        TempFolder fresh, reused;
        const Outcome expected = shorter.Decode(fresh.Path(), workers, budget);
        ASSERT_TRUE(longer.Decode(reused.Path(), workers, budget).ok);
        for (const auto& e : std::filesystem::directory_iterator(reused.Path()))
          if (e.path().filename().string().rfind("DATA01.", 0) == 0) std::filesystem::remove(e.path());
        const Outcome again = shorter.Decode(reused.Path(), workers, budget);
        ASSERT_TRUE(again.ok) << workers;
        EXPECT_EQ(again.files, expected.files) << address << " " << workers << " " << budget;
      }
    }
  }
}

TEST(StreamWorkers, ALinkOrASecondNameInThePlaceOfAFileIsReplacedNotWrittenThrough) {
  UnhurriedLog unhurried;
  const StreamJob job(ManyIdentifiers(6, 0x12), FramesFor(6, 300));
  TempFolder folder, outside;
  const std::string ch1 = "MEAS." + ChannelFileExtension(0x12, 1).substr(1);
  const Bytes old = {1, 2, 3};
  std::ofstream(outside.File("target"), std::ios::binary).write("\1\2\3", 3);
  std::ofstream(outside.File("linked"), std::ios::binary).write("\1\2\3", 3);
  ASSERT_EQ(::symlink(outside.File("target").c_str(), folder.File("0x100.TME").c_str()), 0);
  ASSERT_EQ(::link(outside.File("linked").c_str(), folder.File(ch1).c_str()), 0);
  ASSERT_TRUE(job.Decode(folder.Path(), 4, 1 << 20).ok);
  EXPECT_EQ(ReadAll(outside.File("target")), old);
  EXPECT_EQ(ReadAll(outside.File("linked")), old);
  EXPECT_FALSE(std::filesystem::is_symlink(folder.File("0x100.TME")));
  EXPECT_GT(std::filesystem::file_size(folder.File("0x100.TME")), 3u);
  EXPECT_GT(std::filesystem::file_size(folder.File(ch1)), 3u);
}

TEST(StreamWorkers, StoresOnBuffersOfAnEarlierDecompressionGiveTheFilesOfFreshOnes) {
  UnhurriedLog unhurried;
  // The earlier decompression leaves its frames in the buffers the stores
  // give back; the later one, with other frames and identifiers, takes them.
  const StreamJob earlier(ManyIdentifiers(9), FramesFor(9, 900));
  const StreamJob later(ManyIdentifiers(6), FramesFor(6, 500));
  for (int workers : {0, 4}) {
    for (std::int64_t budget : {std::int64_t{1} << 20, kSmallBudget}) {
      StreamStoreBuffers().Clear();
      TempFolder fresh, first, second;
      const Outcome expected = later.Decode(fresh.Path(), workers, budget);
      ASSERT_TRUE(expected.ok);
      StreamStoreBuffers().Clear();
      ASSERT_TRUE(earlier.Decode(first.Path(), workers, budget).ok);
      // The stores gave their buffers back.
      EXPECT_GT(StreamStoreBuffers().HeldBlocks(), 0u);
      EXPECT_LE(StreamStoreBuffers().HeldBytes(), StreamStoreBuffers().CapBytes());
      const std::size_t held = StreamStoreBuffers().HeldBytes();
      const Outcome again = later.Decode(second.Path(), workers, budget);
      ASSERT_TRUE(again.ok);
      EXPECT_EQ(again.files, expected.files) << workers << " " << budget;
      EXPECT_EQ(again.lines, expected.lines) << workers << " " << budget;
      // A smaller decompression takes no memory beyond what was held.
      EXPECT_LE(StreamStoreBuffers().HeldBytes(), held);
    }
  }
}

}  // namespace StreamWorkersTestFile
