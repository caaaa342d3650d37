#pragma once
// Layouts of recording loggers built as setting records, handed to the
// simulated logger's memory encoder as settings text, and decoded again by
// TZerteiler from the bank files the encoder made.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/BasicLogger.h"
#include "frame/ParamHandler.h"
#include "recorded/Zerteiler.h"
#include "settings/ChannelFunctions.h"
#include "settings/SettingTextReader.h"
#include "settings/SettingTextWriter.h"
#include "tests/support/TempFolder.h"
#include "tools/loggersim/BankEncoder.h"
#include "tools/loggersim/SettingStore.h"

namespace dec {

// A file's bytes; none when it cannot be read.
inline std::vector<std::uint8_t> ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What reached the reporter.
class RecordingReporter : public TDecompressReporter {
 public:
  explicit RecordingReporter(bool progress = true) : progress_(progress) {}
  bool WantsProgress() const override { return progress_; }
  void Step(int wParam, std::int64_t lParam, const std::string& text) override {
    steps.push_back({wParam, lParam, text});
    if (wParam == 10) messages.push_back(text);
  }
  void Message(const std::string& text) override { messages.push_back(text); }
  struct StepRecord {
    int w;
    std::int64_t l;
    std::string text;
  };
  std::vector<StepRecord> steps;
  std::vector<std::string> messages;
  int Count(int w) const {
    return static_cast<int>(std::count_if(steps.begin(), steps.end(), [w](const StepRecord& s) { return s.w == w; }));
  }

 private:
  bool progress_;
};

struct ChannelDef {
  int divider = 1;          // logger rate / channel rate
  int resolution = 16;
  std::int32_t typ = ChTypAnalog;
  bool isSigned = false;
  bool on = true;
  int canBits = 0;          // CAN inputs: signal length (P2 bits 8..14)
  int p2 = 0;               // other P2 bits (start bit, big-endian flag) or a memory channel's width
  int p1 = 0, p3 = 0;
  int mode = 0;             // extra mode bits
};

struct LayoutSpec {
  int kind = 4;
  int rate = 100;
  std::vector<ChannelDef> channels;
  int address = 0x11;
  // kind 11: group sizes and oversampling factor
  bool gotCounts = false;
  int over = 0, fast = 0, half = 0, quarter = 0, overFactor = 1;
  int bankSize = 0;
};

// Shorthands for the layouts the tests build.
inline ChannelDef Ch(int divider, int resolution, bool isSigned = false, std::int32_t typ = ChTypAnalog) {
  ChannelDef c;
  c.divider = divider;
  c.resolution = resolution;
  c.isSigned = isSigned;
  c.typ = typ;
  return c;
}

inline LayoutSpec Layout(int kind, int rate, std::vector<ChannelDef> channels, int bankSize = 0) {
  LayoutSpec l;
  l.kind = kind;
  l.rate = rate;
  l.channels = std::move(channels);
  l.bankSize = bankSize;
  return l;
}

inline loggersim::EncodeOptions Vectors(std::int64_t n) {
  loggersim::EncodeOptions o;
  o.Vectors = n;
  return o;
}

inline TSetting BuildSetting(const LayoutSpec& l) {
  TSetting s;
  TLoggerSetting& ls = s.LoggerSetting;
  ls.Name = "Recorder";
  ls.SamplingRate = l.rate;
  ls.Comm.Adresse = l.address;
  ls.Comm.COMBaud = ls.Comm.DTXBaud = 115200;
  ls.Comm.BufferSize = 0x100;
  ls.Memory.Compression = l.kind;
  ls.Memory.BankSize = l.bankSize > 0 ? l.bankSize : 0x8000;
  ls.Memory.AnzBank = 64;
  if (l.gotCounts) {
    ls.Memory.GotChannelCount = true;
    ls.Memory.OverSChCount = l.over;
    ls.Memory.FastChannels = l.fast;
    ls.Memory.HalfChannels = l.half;
    ls.Memory.QuarterChannels = l.quarter;
    ls.Memory.OverSampFactor = l.overFactor;
  }
  const int n = static_cast<int>(l.channels.size());
  ls.RecordableChannels = static_cast<std::uint16_t>(n);
  ls.ChannelCount = static_cast<std::uint16_t>(n);
  T_Channels& c = s.ChannelSetting.emplace();
  c.SetLength(n);
  for (int i = 0; i < n; ++i) {
    const ChannelDef& def = l.channels[static_cast<std::size_t>(i)];
    T_Channel& ch = *c[i];
    ClearChannel(ch, l.rate);
    TLoggerChannel& d = ch.Data;
    d.Status.Typ = def.typ;
    d.Status.Mode = (def.on ? 0x80 : 0) | def.mode;
    d.Status.Resolution = def.resolution;
    d.Status.MainSampling = l.rate;
    d.Status.Sampling = static_cast<float>(static_cast<double>(l.rate) / def.divider);
    d.Params.P1 = def.p1;
    d.Params.P2 = def.p2 | (def.canBits << 8);
    d.Params.P3 = def.p3;
    d.Calc.Multi = 1;
    d.Calc.Divi = 1;
    d.Calc.Calibration = {1.0f, 0.0f, 0.0f, 1.0f};
    d.Calc.GotDataType = true;
    d.Calc.DataType = def.isSigned ? 1 : 0;
    d.Name.Name = "Ch" + std::to_string(i + 1);
    d.User.ChannelNr = i + 1;
    d.User.Extension = ChannelFileExtension(l.address, i + 1).substr(1);
  }
  s.LoggerRead = s.ChannelRead = true;
  return s;
}

inline std::string SettingText(TSetting& s) {
  std::string text;
  WriteSettingText(s, text);
  return text;
}

// A default signal: distinct per channel, changing by small and large steps.
inline std::uint64_t DefaultSignal(int position, std::int64_t sample) {
  const std::uint64_t x = static_cast<std::uint64_t>(sample);
  return (static_cast<std::uint64_t>(position + 1) * 0x01030507u) + x * 37u + ((x % 7u) == 3u ? 0x5A5A5Au : 0u) +
         (x * x % 1000u) * 0x10001u;
}

// One encoded and decoded recording in its own folder.
class Recording {
 public:
  Recording(const LayoutSpec& layout, const loggersim::EncodeOptions& options,
            const loggersim::ChannelSignal& signal = DefaultSignal)
      : layout_(layout) {
    TSetting s = BuildSetting(layout);
    store.Load(SettingText(s));
    memory = loggersim::EncodeMemory(store, signal, options);
    loggersim::ApplyMemoryFields(store, memory);
    logger = std::make_unique<TBasicLogger>(nullptr, layout.address, false);
    EXPECT_TRUE(ReadSettingText(loggersim::WithSumTrailer(store.PartText(0)), logger->Setting));
  }

  // Writes the bank files under the given numbers (default 0, 1, 2, ...).
  void WriteBanks(std::vector<int> numbers = {}) {
    for (std::size_t b = 0; b < memory.Files.size(); ++b) {
      const int n = b < numbers.size() ? numbers[b] : static_cast<int>(b);
      std::ofstream out(RawName() + BankExtension(n), std::ios::binary);
      out.write(reinterpret_cast<const char*>(memory.Files[b].data()), static_cast<std::streamsize>(memory.Files[b].size()));
    }
  }

  std::string RawName() const { return folder.File("DATA01"); }
  std::string MeasName() const { return folder.File("MEAS"); }

  // Init, Zerteilen, Write(true); the result of Zerteilen.
  bool Decode(TDecompressReporter* reporter = nullptr, std::int64_t budget = 0) {
    RecordingReporter own;
    TZerteiler z(logger.get(), RawName(), MeasName(), reporter ? reporter : &own, &clock);
    if (budget > 0) z.MemoryBudget = budget;
    z.Init();
    const bool ok = z.Zerteilen();
    z.Write(true);
    vectorSize = z.VectorSize;
    return ok;
  }

  std::vector<std::uint8_t> File(int position) const { return ReadAll(MeasName() + "." + memory.Extensions.at(position)); }

  bool FileExists(int position) const {
    return std::filesystem::exists(MeasName() + "." + memory.Extensions.at(position));
  }

  // Every expected channel file byte-equal; no file for a channel without one.
  void ExpectFilesAsEncoded() const {
    for (const auto& [position, ext] : memory.Extensions) {
      auto it = memory.Expected.find(position);
      if (it == memory.Expected.end()) {
        EXPECT_FALSE(FileExists(position)) << "channel " << position;
        continue;
      }
      const std::vector<std::uint8_t> got = File(position);
      EXPECT_EQ(got.size(), it->second.size()) << "channel " << position;
      EXPECT_TRUE(got == it->second) << "channel " << position;
    }
  }

  TempFolder folder;
  loggersim::SettingStore store;
  loggersim::EncodedMemory memory;
  std::unique_ptr<TBasicLogger> logger;
  TManualWaitClock clock;
  int vectorSize = 0;

 private:
  LayoutSpec layout_;
};

// Program settings on a file of the test's own, for switches such as
// [CAN-Stream]; the program's own settings come back after.
class ProgramSettings {
 public:
  ProgramSettings() {
    old_ = ParamHandler;
    ParamHandler = new TParamHandler(folder_.File("Telvano.Ini"));
  }
  ~ProgramSettings() {
    delete ParamHandler;
    ParamHandler = old_;
  }

 private:
  TempFolder folder_;
  TParamHandler* old_;
};

}  // namespace dec
