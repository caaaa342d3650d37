// Every signal of the project's CAN database files, imported into a float
// slot and into a slot that splits through mask and divider, comes out of
// the CAN channel export as it stands in the original file; one recorded as
// raw CAN words comes out of the lines of "DBC_Import.CAL" with the value
// the file's factor, offset and sign give.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <regex>
#include <string>
#include <vector>

#include "editors/interface/DbcConverterBinding.h"
#include "editors/interface/DbcExport.h"
#include "editors/interface/DbcSlots.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "settings/SettingTextReader.h"
#include "settings/SettingTextWriter.h"
#include "tests/editors/CalSections.h"
#include "tests/settings/TestSettingsServices.h"
#include "tests/support/TempFolder.h"

namespace DbcExportSweepTestFile {

namespace fs = std::filesystem;

// What an SG_ line says, with the message it stands in.
struct SignalLine {
  std::string message;  // the BO_ identifier as written
  int start = 0, length = 0;
  char order = '1', sign = '+';
  double factor = 0, offset = 0;
};

std::map<std::string, SignalLine> ParseSignals(const std::string& text) {
  static const std::regex bo(R"(^BO_\s+(\d+)\s)");
  static const std::regex sg(R"(^\s*SG_\s+(\w+)\s*(?:\w+\s*)?:\s*(\d+)\|(\d+)@([01])([+-])\s*\(([^,]+),([^)]+)\))");
  std::map<std::string, SignalLine> out;
  std::string message;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    std::smatch m;
    if (std::regex_search(line, m, bo)) {
      message = m[1];
    } else if (std::regex_search(line, m, sg)) {
      SignalLine s;
      s.message = message;
      s.start = std::stoi(m[2]);
      s.length = std::stoi(m[3]);
      s.order = m[4].str()[0];
      s.sign = m[5].str()[0];
      s.factor = std::stod(m[6]);
      s.offset = std::stod(m[7]);
      out[m[1]] = s;
    }
  }
  return out;
}

bool Near(double a, double b) { return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(b)); }

constexpr int kExtended = 0x800;
constexpr int kFloatSlot = 0x1000 | kExtended;
constexpr int kSplitSlot = 0x100 | 0x8000 | kExtended;

class DbcExportSweep : public testing::Test {
 protected:
  std::vector<std::string> unexpected;
  platform::ScriptedUi ui{[this](const std::string& d) { unexpected.push_back(d); }};
  platform::ScopedUi scope{ui};
  TestSettingsServices services;
  TempFolder dir;
};

TEST_F(DbcExportSweep, EverySignalPlacedInAFloatOrSplitSlotExportsAsWritten) {
  const std::string library = std::string(TELVANO_BIN_DIR) + "/Dexorn.so";
  if (!fs::exists(library)) GTEST_SKIP() << "Dexorn.so not built";
  TDbcConverterBinding binding(library, [&](const std::string& m) { unexpected.push_back(m); });
  int compared = 0, files = 0;
  for (const auto& entry : fs::directory_iterator(std::string(TELVANO_FIXTURES) + "/dbc")) {
    if (entry.path().extension() != ".dbc") continue;
    ++files;
    const std::string name = entry.path().filename().string();
    const std::map<std::string, SignalLine> original = ParseSignals(ReadBytes(entry.path().string()));
    ASSERT_FALSE(original.empty()) << name;
    const std::string ldd = dir.File(name + ".LDD");
    binding.CallConvertDbcToLdd(entry.path().string(), ldd);
    T_Channels signalList;
    ASSERT_TRUE(ReadChannelSettingText(SplitSettingLines(ReadBytes(ldd)), signalList)) << name;
    ASSERT_EQ(signalList.Count(), static_cast<int>(original.size())) << name;

    for (const int kind : {kFloatSlot, kSplitSlot}) {
      for (int i = 0; i < signalList.Count(); ++i) {
        const std::string signal = signalList[i]->Data.Name.Name.str();
        SCOPED_TRACE(name + " " + signal + (kind == kFloatSlot ? " in a float slot" : " in a split slot"));
        // A free 16-bit and a free 32-bit input of that kind, as the device
        // reports them: a float slot without a mask in its correction words.
        T_Channels freeSlots;
        freeSlots.SetLength(2);
        TChannelArray free;
        for (int s = 0; s < 2; ++s) {
          TLoggerChannel& d = freeSlots[s]->Data;
          d.Status.Typ = ChTypCanIn;
          d.Status.SubTyp = kind | 0xC0;
          d.Status.Resolution = s == 0 ? 16 : 32;
          d.TempCorrection = TTempCorrection{0, 0, 0, -1, true};
          d.Name.Name = "free";
          free.push_back(freeSlots[s]);
        }
        T_Channels picked;
        picked.SetLength(1);
        picked[0]->Data = signalList[i]->Data;
        TDbcSlotAssigner assigner(free, false);
        assigner.AssignChannelsToSlots(picked);
        // Signals the slot cannot cut out become raw words; they come back
        // through the calculation file, not through the slot.
        if (!picked[0]->Data.IsExported) continue;
        const auto lines = BuildCanChannelsDbc(assigner.Channels, false, {});
        ASSERT_TRUE(lines);
        std::string text;
        for (const std::string& l : *lines) text += l + "\n";
        const std::map<std::string, SignalLine> exported = ParseSignals(text);
        const auto want = original.find(signal);
        ASSERT_NE(want, original.end());
        const auto got = exported.find(signal);
        // Wide aligned values may take a Lo and a Hi slot; the export then
        // holds the two halves, which the calculation joins again.
        if (got == exported.end()) {
          EXPECT_TRUE(exported.count(signal + "Lo") && exported.count(signal + "Hi")) << text;
          continue;
        }
        const SignalLine& w = want->second;
        const SignalLine& g = got->second;
        EXPECT_EQ(g.message, w.message) << text;
        EXPECT_EQ(g.start, w.start) << text;
        EXPECT_EQ(g.length, w.length) << text;
        EXPECT_EQ(g.order, w.order) << text;
        EXPECT_EQ(g.sign, w.sign) << text;
        EXPECT_TRUE(Near(g.factor, w.factor)) << g.factor << " " << w.factor;
        EXPECT_TRUE(Near(g.offset, w.offset)) << g.offset << " " << w.offset;
        ++compared;
      }
    }
  }
  EXPECT_GE(files, 2);
  // Kart.dbc (4) and Layouts.dbc (13), each in both kinds of slot, less
  // those the freeSlots cannot cut out.
  EXPECT_GE(compared, 24);
  EXPECT_TRUE(unexpected.empty()) << unexpected.front();
}

TEST_F(DbcExportSweep, RawWordSignalsComputedWithTheirSignFactorAndOffset) {
  const std::string library = std::string(TELVANO_BIN_DIR) + "/Dexorn.so";
  if (!fs::exists(library)) GTEST_SKIP() << "Dexorn.so not built";
  TDbcConverterBinding binding(library, [&](const std::string& m) { unexpected.push_back(m); });
  const std::string dbc = std::string(TELVANO_FIXTURES) + "/dbc/Layouts.dbc";
  const std::map<std::string, SignalLine> original = ParseSignals(ReadBytes(dbc));
  binding.CallConvertDbcToLdd(dbc, dir.File("Layouts.LDD"));
  T_Channels picked;
  ASSERT_TRUE(ReadChannelSettingText(SplitSettingLines(ReadBytes(dir.File("Layouts.LDD"))), picked));
  ASSERT_EQ(picked.Count(), static_cast<int>(original.size()));
  // Plain 16-bit inputs that cannot cut a signal out: what is not whole
  // bytes is recorded as raw words.
  T_Channels freeSlots;
  freeSlots.SetLength(24);
  TChannelArray free;
  for (int s = 0; s < freeSlots.Count(); ++s) {
    freeSlots[s]->Data.Status.Typ = ChTypCanIn;
    freeSlots[s]->Data.Status.SubTyp = kExtended | 0xC0;
    freeSlots[s]->Data.Status.Resolution = 16;
    free.push_back(freeSlots[s]);
  }
  TDbcSlotAssigner assigner(free, true);
  assigner.AssignChannelsToSlots(picked);
  const std::vector<std::string> cal = DbcImportCalLines(picked, assigner.NameList, assigner.Channels);

  // Signals computed from raw words: every signed one shorter than 16 bits
  // among them, which the calculation program's Signed alone cannot sign.
  const std::set<std::string> computed = {"TwoBits", "NineBits",   "Twelve",    "Nibble",
                                          "MotoTwelve", "MotoNibble", "MotoSeven", "ExtTen"};
  int checked = 0;
  for (int i = 0; i < picked.Count(); ++i) {
    const TLoggerChannel& c = picked[i]->Data;
    const std::string name = c.Name.Name.str();
    EXPECT_EQ(!c.IsExported, computed.count(name) == 1) << name;
    if (c.IsExported) continue;
    const auto head = std::find(cal.begin(), cal.end(), "[" + name + "]");
    ASSERT_NE(head, cal.end()) << name;
    const std::vector<std::string> section(head + 1, std::find(head, cal.end(), std::string()));
    const SignalLine& w = original.at(name);
    const bool extended = w.message.size() > 9;  // the 2^31 of an extended identifier
    const std::uint32_t id = static_cast<std::uint32_t>(std::stoull(w.message) & 0x1FFFFFFF);
    const std::int64_t top = std::int64_t{1} << w.length;
    for (const std::int64_t value : {std::int64_t{0}, std::int64_t{1}, top / 2 - 1, top / 2, top - 1, top / 3}) {
      std::uint8_t frame[8];
      for (auto& b : frame) b = 0xA5;
      EncodeCanSignal(frame, w.start, w.length, w.order == '0', static_cast<std::uint64_t>(value));
      std::map<std::string, TCalValue> words;
      for (int o = 0; o < 8; o += 2) words[RawWordName(id, extended, o)] = {frame[o] + 256 * frame[o + 1], 2};
      // The value as the file defines it: two's complement for "-".
      const std::int64_t raw = w.sign == '-' && value >= top / 2 ? value - top : value;
      const std::optional<TCalOutcome> run = RunCalSection(section, words);
      ASSERT_TRUE(run && run->Result) << name;
      const std::optional<double> got = run->Result;
      EXPECT_NEAR(*got, w.factor * static_cast<double>(raw) + w.offset, 1e-6 * std::max(1.0, std::fabs(*got)))
          << name << " raw " << value;
      ++checked;
    }
  }
  EXPECT_EQ(checked, 8 * 6);
  EXPECT_TRUE(unexpected.empty()) << unexpected.front();
}

}  // namespace DbcExportSweepTestFile
