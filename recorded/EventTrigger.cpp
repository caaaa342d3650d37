/*
 * Decodes a stream of 16-bit words, each entry being an id, its payload and a check word, into
 * lists in memory and files beside the measurement. Decode walks the words, gives flag words to
 * Flags and the other values to Entry, and these fill the marker, lap, section, on/off and
 * start/stop lists. The .IST file is written while reading, the other files only afterwards from
 * the finished lists, which also refill the setting's tables. Log lines pass through Info and
 * Error, which limit their number. ShiftTableFile stands apart and works on finished table files.
 */
#include "recorded/EventTrigger.h"
#include "settings/ChannelValues.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>

#include "platform/PathNames.h"
#include "settings/ChannelValues.h"
#include "settings/KanalWertePtr.h"
#include "settings/LogClient.h"
#include "settings/TextHelpers.h"

namespace fs = std::filesystem;

namespace {

// Info and Error count separately up to this limit: 99 lines are written, the 100th is replaced by
// the notice that there are too many, and later ones are dropped.
constexpr int kLogLimit = 100;

struct FlagText {
  int bit;
  const char* start;
  const char* end;
};

constexpr FlagText kFlags[] = {
    {0, "Green flag", "End green flag"},
    {1, "Yellow and red striped flag", "End yellow and red striped flag"},
    {2, "White flag with diagonal red cross", "End white flag with diagonal red cross"},
    {3, "White flag", "End white flag"},
    {4, "Red flag", "End red flag"},
    {8, "Black flag", "End black flag"},
    {9, "Black flag with orange disk", "End Black flag with orange disk"},
    {10, "Blue flag", "End blue flag"},
    {11, "Checkered black/white flag", "End Checkered black/white flag"},
    {16, "Ride through penalty", "End Ride through penalty"},
    {17, "Penalty lose ", "End Penalty lose "},
};

// In hexadecimal these are 200 to 206, 210 to 216 and 220 to 226: the low digit and the one above
// it are the two numbers that Entry writes to the .IST file.
bool IsSectionId(int r) { return (r >= 512 && r <= 518) || (r >= 528 && r <= 534) || (r >= 544 && r <= 550); }

std::string Hex4(int r) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(r) & 0xFFFFu);
  return buf;
}

void PutInt32(std::FILE* f, std::int32_t v) {
  // Shifting an unsigned value fixes the byte order as low byte first, whatever the host uses, and
  // keeps negative values well defined.
  const std::uint32_t u = static_cast<std::uint32_t>(v);
  const unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                              static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
  std::fwrite(b, 1, 4, f);
}

std::int32_t GetInt32(const unsigned char* b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                                   (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
}

std::string TrimBlanks(const std::string& s) {
  const std::size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

}  // namespace

std::string CountSuffix(int n) { return n > 1 ? " (" + std::to_string(n) + ")" : std::string(); }

bool SaveTableValues(const std::string& FileName, const std::vector<std::int32_t>& Values, std::int32_t Rate) {
  Kanal_Werte_Ptr k;
  if (!KP_Alloc(k, static_cast<std::int64_t>(Values.size()), -4)) return false;
  // Low byte first: 0x01020304 is stored as 04 03 02 01.
  for (std::size_t i = 0; i < Values.size(); ++i)
    for (int b = 0; b < 4; ++b)
      k.Buffer[4 * i + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(Values[i]) >> (8 * b));
  return SaveValuesToFile(k, FileName, Rate);
}

void TEventTrigger::Info(const std::string& line) {
  if (infoLines_ >= kLogLimit) return;
  ++infoLines_;
  if (infoLines_ == kLogLimit) {
    const std::string w = "Too many entries in EventTrg to write all in protocol!";
    LogWarning ? LogWarning(w) : ProtWarning(w);
  } else {
    Log ? Log(line) : ProtWrite(line);
  }
}

void TEventTrigger::Error(const std::string& line) {
  if (errorLines_ >= kLogLimit) return;
  ++errorLines_;
  const std::string text =
      errorLines_ == kLogLimit ? std::string("Too many errors in EventTrg to write all in protocol!") : line;
  LogError ? LogError(text) : ProtError(text);
}

// Counts by key and not by text, so texts that differ only in a number share one count. The first
// use of a key adds nothing, the second gives " (2)".
std::string TEventTrigger::Suffix(const std::string& key) {
  for (auto& [k, n] : counts_)
    if (k == key) return CountSuffix(++n);
  counts_.emplace_back(key, 1);
  return CountSuffix(1);
}

void TEventTrigger::AddMarker(const std::string& line) { Markers.push_back(line); }

// Compares the flag word with the previous one and makes a marker for each listed bit that
// changed. A bit that stays set gives nothing, however often the word is repeated.
void TEventTrigger::Flags(std::int32_t F, std::int64_t tick) {
  const std::uint32_t now = static_cast<std::uint32_t>(F), before = static_cast<std::uint32_t>(lastFlags_);
  for (const FlagText& t : kFlags) {
    const std::uint32_t mask = 1u << t.bit;
    if ((now & mask) == (before & mask)) continue;
    const bool started = (now & mask) != 0;
    std::string text = started ? t.start : t.end;
    // The top byte holds the number of positions. At the end of the penalty the new word may no
    // longer carry it, so it is taken from the word before: 0x03020000 followed by 0 gives "3
    // positions" both times.
    if (t.bit == 17) text += std::to_string(((started ? now : before) >> 24) & 0xFF) + " positions";
    // Start and end have keys of their own, S17 and E17 for example, and are numbered
    // independently.
    const std::string line = text + Suffix(std::string(started ? "S" : "E") + std::to_string(t.bit)) + "=" +
                             std::to_string(tick);
    AddMarker(line);
    Info("New user defined marker: " + line);
  }
  // Must follow the loop, which still needs the old word for its comparisons.
  lastFlags_ = F;
}

// The value V is itself the time stamp here, so the tick worked out from the file position is not
// used.
void TEventTrigger::Entry(int R, std::int32_t V, std::int64_t, std::FILE* ist) {
  const std::string key = "R" + std::to_string(R);
  auto marker = [&](const char* text, bool logged) {
    const std::string line = text + Suffix(key) + "=" + std::to_string(V);
    AddMarker(line);
    if (logged) Info("Added marker: " + line);
  };
  auto stamp = [&] {
    Info("ID" + Hex4(R) + " Stamp: " + std::to_string(V) + "  " + DurationToText(V, 1, Rate));
  };
  switch (R) {
    case 504: marker("LT", false); return;
    case 505: marker("Pit exit", false); return;
    case 506: marker("Pit entry", true); return;
    case 507: marker("Topspeed measurement", true); return;
    case 508: StartStop.push_back(V); stamp(); return;
    case 509: OnOff.push_back(V); stamp(); return;
    case 511: Laps.push_back(V); stamp(); return;
    default: break;
  }
  // Ids that are neither in the switch nor section ids are passed over without a log line.
  if (!IsSectionId(R)) return;
  Sections.push_back(V);
  stamp();
  if (ist) {
    // One record is four 32-bit words. Id 530, hexadecimal 212, with V 9000 gives 2, 1, 9000, 0.
    PutInt32(ist, R & 15);
    PutInt32(ist, (R >> 4) & 15);
    PutInt32(ist, V);
    PutInt32(ist, 0);
    ++IstCount;
  }
}

void TEventTrigger::Save(const std::string& ext, const std::vector<std::int32_t>& values) {
  const std::string file = FileName + ext;
  // A failed table does not stop Decode; the files after it are still written.
  if (!(SaveTable ? SaveTable(file, values, Rate) : SaveTableValues(file, values, Rate)) && TableFailed)
    TableFailed(file);
}

void TEventTrigger::Decode() {
  const double m1 = M1 == 0 ? 1.0 : static_cast<double>(M1);
  // Rounding removes the error of the float: an M1 of 0.01 gives slightly more than 100 and
  // becomes 100. M1 of 0 counts as 1, and a result that is not finite or does not fit 32 bits
  // gives way to LoggerSamplingRate.
  const double r = std::nearbyint(1.0 / m1);
  Rate = std::isfinite(r) && r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max()
             ? static_cast<std::int32_t>(r)
             : LoggerSamplingRate;
  Markers = {"[User defined markers]"};
  Laps.clear();
  Sections.clear();
  OnOff.clear();
  StartStop.clear();
  IstCount = 0;
  const std::string udm = FileName + ".UDM";
  std::error_code ec;
  // Asked before anything is written: an existing .UDM file is kept as it is, and the new markers
  // then stay in Markers and the log.
  const bool udmExisted = fs::exists(udm, ec);
  // Main ticks per word of the event file; with a Sampling of 0 every position-based tick is 0.
  const double tickFactor = Sampling != 0 ? MainSampling / static_cast<double>(Sampling) : 0.0;

  std::ifstream in(EventFile, std::ios::binary);
  // Without a readable event file the lists stay empty and no .IST file is made, but the steps
  // after this block still run.
  if (in) {
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An odd last byte belongs to no word and is ignored.
    const std::size_t words = bytes.size() / 2;
    auto word = [&](std::size_t i) { return static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)); };
    const std::string istName = FileName + ".IST";
    std::FILE* ist = std::fopen(istName.c_str(), "wb");
    if (ist) {
      // The header is count, rate and 0. The count is not known yet, so its place is held by 0 and
      // filled in after the loop.
      PutInt32(ist, 0);
      PutInt32(ist, Rate);
      PutInt32(ist, 0);
    } else {
      Error("Unable to create " + istName);
    }
    std::size_t p = 0;
    while (p < words) {
      const int R = word(p++);
      // Zero words are filler between entries.
      if (R == 0) continue;
      const std::size_t position = p;
      // With MainSampling 1000 and Sampling 100 the factor is 10, so an id at word index 24 has
      // position 25 and tick 250.
      const std::int64_t tick = static_cast<std::int64_t>(std::nearbyint(static_cast<double>(position) * tickFactor));
      // Words after the id, check word included: four of text for 465, otherwise two for the
      // value.
      const std::size_t length = R == 465 ? 5 : 3;
      if (p + length > words) break;  // cut by the end of the file
      const std::uint16_t check = word(p + length - 1);
      // The check word is the id with all bits inverted: 0x01D0 needs 0xFE2F. The cast back to 16
      // bits is needed because ~ works on the wider type.
      if (check != static_cast<std::uint16_t>(~static_cast<unsigned>(R))) {
        Error("Bad entry in event trigger channel. Not(ID) is wrong! FilePos: " + std::to_string(position));
        // Skips the length that the id calls for, so reading goes on at the next expected entry.
        p += length;
        continue;
      }
      if (R == 465) {
        std::string text;
        for (std::size_t i = 0; i < 4; ++i) {
          const std::uint16_t w = word(p + i);
          text += static_cast<char>(w & 0xFF);
          text += static_cast<char>(w >> 8);
        }
        // A marker stays one line of the marker file.
        for (char& c : text)
          if (static_cast<unsigned char>(c) < 32) c = ' ';
        // Runs after control characters became blanks, so zero bytes that pad a short text are
        // trimmed as well.
        text = TrimBlanks(text);
        const std::string line = "Pellow: " + text + "=" + std::to_string(tick);
        AddMarker(line);
        Info("New user defined marker: " + line + "  " + DurationToText(static_cast<double>(tick), 1, Rate));
      } else {
        // Low word first: 0x86A0 then 0x0001 gives 100000.
        const std::int32_t V = static_cast<std::int32_t>(
            static_cast<std::uint32_t>(word(p)) | (static_cast<std::uint32_t>(word(p + 1)) << 16));
        if (R == 464)
          Flags(V, tick);
        else
          Entry(R, V, tick, ist);
      }
      p += length;
    }
    if (ist) {
      std::fseek(ist, 0, SEEK_SET);
      PutInt32(ist, IstCount);
      if (std::fclose(ist) != 0) Error("Unable to write " + istName);
    }
  }

  if (!udmExisted) {
    std::ofstream out(udm, std::ios::binary | std::ios::trunc);
    for (const std::string& line : Markers) out << line << "\r\n";
    if (!out) Error("Unable to write " + udm);
  }

  Save(".LAP", Laps);
  Save(".SEC", Sections);
  auto anyNonZero = [](const std::vector<std::int32_t>& v) {
    for (std::int32_t x : v)
      if (x != 0) return true;
    return false;
  };
  // Unlike the lap and section files, these two are written only if they hold a value other than
  // 0.
  if (anyNonZero(OnOff)) Save(".ONO", OnOff);
  if (anyNonZero(StartStop)) Save(".STP", StartStop);

  if (Tables) {
    const struct {
      int number;
      const char* name;
      const std::vector<std::int32_t>* values;
    } refill[] = {{255, "Laptime", &Laps}, {254, "Sectime", &Sections}, {253, "OnOff", &OnOff}, {252, "StartStop", &StartStop}};
    for (const auto& t : refill) {
      // A missing table is appended before the refill loop starts, because push_back may move the
      // tables that loop refers to.
      const bool known = std::any_of(Tables->begin(), Tables->end(), [&](const TLoggerTable& x) { return x.Number == t.number; });
      if (!known) {
        TLoggerTable own;
        own.Number = t.number;
        own.Name = t.name;
        own.Calc.M1 = M1;
        own.Calc.CalcRead = true;
        Tables->push_back(own);
      }
      const std::int32_t n = static_cast<std::int32_t>(t.values->size());
      // No break after a match: every table with this number is refilled.
      for (TLoggerTable& table : *Tables) {
        if (table.Number != t.number) continue;
        // 32-bit entries, as the setting text writes them and reads them
        // back; the table's count and room follow what it now holds.
        const Kanal_Werte_Ptr header = table.Values;
        KP_Alloc(table.Values, n, 4);
        table.Values.SampleRate = header.SampleRate;
        for (std::size_t i = 0; i < t.values->size(); ++i)
          for (int b = 0; b < 4; ++b)
            table.Values.Buffer[4 * i + static_cast<std::size_t>(b)] =
                static_cast<std::uint8_t>(static_cast<std::uint32_t>((*t.values)[i]) >> (8 * b));
        table.Count = n;
        table.Values.Count = n;
        table.Resolution = 32;
        // The room only grows: 100 entries stay 100 for 20 values and become 120 for 120.
        table.MaxEntries = std::max(table.MaxEntries, n);
        table.ContentsRead = true;
      }
    }
  }
}

void ShiftTableFile(const std::string& Target, const std::string& Source, std::int64_t Shift) {
  // The setting file's tables may come from a card or another computer in
  // any letter case, as the manual decompression finds them.
  const std::optional<std::string> source = platform::FindPathNoCase(Source);
  if (!source) return;
  std::ifstream in(*source, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A download copies the logger's tables into the measurement only after
  // the decompressor has ended: the shifted table is made here then, so a
  // download and a manual decompression of one recording give the same one.
  std::error_code ec;
  // An existing target is overwritten in place from its start, not cut to zero length first.
  std::FILE* f = std::fopen(Target.c_str(), fs::exists(Target, ec) ? "r+b" : "wb");
  if (!f) {
    ProtError("Unable to shift " + Target);
    return;
  }
  for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    std::int64_t v = GetInt32(&bytes[i]);
    // Byte 12 is where the fourth record starts. With a Shift of 500, 1200 becomes 700 and 300
    // becomes 0, while zero and negative values stay unchanged.
    if (i >= 12 && v > 0) v = std::max<std::int64_t>(v - Shift, 0);
    PutInt32(f, static_cast<std::int32_t>(v));
  }
  if (std::fclose(f) != 0) ProtError("Unable to shift " + Target);
}
