#include "dexorn/DbcToLdd.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <random>
#include <type_traits>

#include <fcntl.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include "dexorn/DbcArena.h"
#include "frame/MessageBoxes.h"
#include "frame/StatusWindow.h"
#include "platform/Cp1252.h"
#include "platform/Cp1252Case.h"
#include "settings/ChannelFunctions.h"
#include "settings/SettingTextWriter.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

namespace {

constexpr int32_t kMainSampling = 400;
// Refused lines named in the closing message; the status window's text
// names them all.
constexpr std::size_t kRefusedNamed = 5;

std::string NotAnInteger(std::string_view text) {
  return "'" + std::string(text) + "' is not a valid integer value";
}

// A whole decimal integer with an optional sign; nothing else.
template <typename Int>
bool DecimalToInt(std::string_view text, Int& out) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out, 10);
  return ec == std::errc() && ptr == end;
}

// A message identifier as a DBC line writes it: bit 31 marks an extended
// identifier, the identifier itself is the low 29 bits.
bool ReadIdentifier(std::string_view text, int32_t& identifier, bool& extended) {
  int64_t v = 0;
  if (!DecimalToInt(text, v)) return false;
  const auto low = static_cast<uint32_t>(static_cast<uint64_t>(v));
  extended = (low & 0x80000000u) != 0;
  identifier = static_cast<int32_t>(low & 0x1FFFFFFFu);
  return true;
}

int32_t IdentifierOrZero(std::string_view text) {
  int32_t id = 0;
  bool extended = false;
  return ReadIdentifier(text, id, extended) ? id : 0;
}

// TextToReal without its copies for the plain numbers DBC files hold; the
// general rule (decimal commas and all) for anything else. Both round the
// same way: to the nearest double.
double ReadReal(std::string_view text) {
  const bool plain = !text.empty() && text.front() != '+' &&
                     std::all_of(text.begin(), text.end(), [](char c) {
                       return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
                     });
  if (plain) {
    double v = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v, std::chars_format::general);
    if (ec == std::errc() && ptr == end) return v;
  }
  return TextToReal(text);
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// StartsWith without regard to case; the prefix is given in upper case.
bool StartsWithUpper(std::string_view s, std::string_view upperPrefix) {
  if (s.size() < upperPrefix.size()) return false;
  // Most lines differ in their second letter (SG_ against SIG_VALTYPE_).
  if ((s[1] & ~0x20) != upperPrefix[1] && upperPrefix[1] >= 'A' && upperPrefix[1] <= 'Z') return false;
  for (std::size_t i = 0; i < upperPrefix.size(); ++i)
    if (platform::Cp1252Upper(s[i]) != upperPrefix[i]) return false;
  return true;
}

// A set of delimiter characters as a table, made at compile time.
struct Delimiters {
  std::array<bool, 256> in{};
  constexpr explicit Delimiters(std::string_view set) {
    for (char c : set) in[static_cast<unsigned char>(c)] = true;
  }
  bool operator()(char c) const { return in[static_cast<unsigned char>(c)]; }
};

constexpr Delimiters kBlank(" "), kBlankColon(" :"), kBlankBar(" |"), kBlankBarAt(" |@"),
    kBlankBarAtParen(" |@("), kParenComma("(,"), kParenCommaClose("(,)"), kBlankSemicolon(" ;"),
    kQuote("\"");

// Word n (from 1) of a text for a set of delimiters, as ExtractWord gives
// it, as a view into the text.
std::string_view Word(std::size_t n, std::string_view text, const Delimiters& delimiter) {
  std::size_t count = 0;
  std::size_t i = 0;
  const std::size_t size = text.size();
  const char* p = text.data();
  while (i < size) {
    while (i < size && delimiter(p[i])) ++i;
    if (i >= size) break;
    const std::size_t start = i;
    while (i < size && !delimiter(p[i])) ++i;
    if (++count == n) return text.substr(start, i - start);
  }
  return {};
}

// Word 1 for " " of the trimmed line is `word`.
bool FirstWordIs(std::string_view line, std::string_view word) {
  const std::string_view t = TrimView(line);
  return t.size() >= word.size() && t.compare(0, word.size(), word) == 0 &&
         (t.size() == word.size() || t[word.size()] == ' ');
}

// The text after the first ":", trimmed (the whole text when there is none).
std::string_view AfterColon(std::string_view s) {
  const std::size_t p = s.find(':');
  return TrimView(p == std::string_view::npos ? s : s.substr(p + 1));
}

// Characters after the first double quote up to the next one or the end;
// empty when there is no double quote.
std::string_view Quoted(std::string_view s) {
  const std::size_t q = s.find('"');
  if (q == std::string_view::npos) return {};
  const std::size_t e = s.find('"', q + 1);
  return s.substr(q + 1, e == std::string_view::npos ? std::string_view::npos : e - q - 1);
}

// The fields of one signal line:
// SG_ name [indicator] : start|length@order sign (factor,offset) [min|max] "unit" receivers
struct SignalLine {
  std::string_view name, unit;
  int32_t startBit = 0, length = 0, multiplexerValue = 0;
  bool isSwitch = false, multiplexed = false, intel = false, isSigned = false;
  float factor = 0, offset = 0;
  // Set when the line gives no channel: why, and whether that is one of
  // the reasons collected into the closing message.
  std::string error;
  bool refused = false;
  TDbcRefusal reason = TDbcRefusal::Count;
};

// Reads a trimmed signal line; all checks but the one of the message's
// switch, which depends on the lines around it.
SignalLine ReadSignalLine(std::string_view s) {
  SignalLine l;
  auto integer = [&](std::string_view text, int32_t& out) {
    if (DecimalToInt(text, out)) return true;
    l.error = NotAnInteger(text);
    return false;
  };
  auto refuse = [&](TDbcRefusal reason, std::string why) {
    l.refused = true;
    l.reason = reason;
    l.error = std::move(why);
    return l;
  };
  l.name = Word(2, s, kBlank);
  const std::string_view indicator = Word(3, s, kBlankColon);
  l.isSwitch = indicator == "M";
  l.multiplexed = !l.isSwitch && indicator.size() > 1 && indicator[0] == 'm';
  if (l.multiplexed && !integer(TrimView(indicator.substr(1)), l.multiplexerValue)) return l;

  const std::string_view r = AfterColon(s);
  if (!integer(Word(1, r, kBlankBar), l.startBit)) return l;
  if (!integer(Word(2, r, kBlankBarAt), l.length)) return l;
  const std::string_view orderSign = Word(3, r, kBlankBarAtParen);
  l.intel = orderSign.find('1') != std::string_view::npos;
  l.isSigned = orderSign.find('-') != std::string_view::npos;
  // Factor and offset are kept as singles; a number beyond their range
  // cannot be stored.
  const double factor = ReadReal(Word(2, r, kParenComma));
  const double offset = ReadReal(Word(3, r, kParenCommaClose));
  if (!(std::fabs(factor) <= std::numeric_limits<float>::max()) ||
      !(std::fabs(offset) <= std::numeric_limits<float>::max()))
    return refuse(TDbcRefusal::SingleRange, "Floating point overflow");
  l.factor = static_cast<float>(factor);
  l.offset = static_cast<float>(offset);
  l.unit = Quoted(r);
  if (StartsWith(l.unit, "Unit_")) l.unit.remove_prefix(5);

  // The channel record holds the start bit in 8 bits, the length in 7 and
  // the multiplexer value in 8: a signal beyond that would land on another
  // signal's bits.
  if (l.length < 0 || l.length > 127)
    return refuse(TDbcRefusal::Length, "signal length " + std::to_string(l.length) + " outside 0..127");
  if (l.startBit > 255)
    return refuse(TDbcRefusal::StartBit, "start bit " + std::to_string(l.startBit) + " above 255");
  if (l.multiplexed && (l.multiplexerValue < 0 || l.multiplexerValue > 255))
    return refuse(TDbcRefusal::MultiplexerValue,
                  "multiplexer value " + std::to_string(l.multiplexerValue) + " outside 0..255");
  return l;
}

// Where the next CR or LF lies at or after `from`; `size` when none does.
std::size_t NextLineBreak(const char* data, std::size_t from, std::size_t size) {
  std::size_t i = from;
#if defined(__SSE2__)
  // Sixteen bytes at a time: lines of a DBC file are a few dozen bytes.
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (; i + 16 <= size; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf)));
    if (hits != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
  }
#endif
  for (; i < size; ++i)
    if (data[i] == '\r' || data[i] == '\n') return i;
  return size;
}

// The number of lines SplitLineViews finds (every LF, every CR not
// followed by LF, and a last line without an end), and how many of them
// are signal lines.
struct LineCount {
  std::size_t lines = 0;
  std::size_t signalLines = 0;
};

LineCount CountLines(std::string_view text) {
  const char* data = text.data();
  const std::size_t size = text.size();
  LineCount count;
  std::size_t start = 0;
  while (start < size) {
    const std::size_t end = NextLineBreak(data, start, size);
    ++count.lines;
    count.signalLines += FirstWordIs(std::string_view(data + start, end - start), "SG_") ? 1 : 0;
    start = end + (end + 1 < size && data[end] == '\r' && data[end + 1] == '\n' ? 2 : 1);
  }
  return count;
}

std::vector<std::string_view> SplitLineViews(std::string_view text) {
  std::vector<std::string_view> lines;
  lines.reserve(text.size() / 32 + 1);
  const char* data = text.data();
  const std::size_t size = text.size();
  std::size_t start = 0;
  while (start < size) {
    std::size_t i = NextLineBreak(data, start, size);
    lines.emplace_back(data + start, i - start);
    if (i < size && data[i] == '\r' && i + 1 < size && data[i + 1] == '\n') ++i;
    start = i + 1;
  }
  return lines;
}

std::string_view Cut(std::string_view text, std::size_t length) { return text.substr(0, length); }

const char* RefusalText(TDbcRefusal reason) {
  switch (reason) {
    case TDbcRefusal::StartBit: return "start bit above 255";
    case TDbcRefusal::Length: return "signal length outside 0..127";
    case TDbcRefusal::MultiplexerValue: return "multiplexer value outside 0..255";
    case TDbcRefusal::SwitchByte: return "multiplexer switch byte above 15";
    case TDbcRefusal::SwitchRefused: return "multiplexer switch line left out";
    case TDbcRefusal::SingleRange: return "factor or offset beyond the single range";
    case TDbcRefusal::Count: break;
  }
  return "";
}


uint64_t Mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return h;
}

uint64_t KeyHash(int32_t identifier, std::string_view name) {
  uint64_t h = 0xCBF29CE484222325ull ^ static_cast<uint32_t>(identifier);
  for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
  return Mix(h);
}

}  // namespace

std::string DecodeDbcText(std::string_view bytes) {
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF)
    return platform::Utf8ToCp1252(bytes.substr(3));
  if (bytes.size() >= 2 && ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF))) {
    const bool little = at(0) == 0xFF;
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      const auto lo = little ? at(i) : at(i + 1);
      const auto hi = little ? at(i + 1) : at(i);
      units.push_back(static_cast<char16_t>(lo | (hi << 8)));
    }
    return platform::Utf16ToCp1252(units);
  }
  return std::string(bytes);
}

std::vector<std::string> SplitDbcLines(std::string_view text) {
  std::vector<std::string> lines;
  for (std::string_view line : SplitLineViews(text)) lines.emplace_back(line);
  return lines;
}

TDbcToLdd::TDbcToLdd(TDbcConversionUi& ui, std::pmr::memory_resource* memory)
    : ui_(ui), signals_(memory), byId_(memory), byName_(memory), byUpperName_(memory), upperNames_(memory) {}

void TDbcToLdd::ConvertText(std::string_view text, const std::string& caption) { Convert(text, caption); }

void TDbcToLdd::ConvertLines(const std::vector<std::string>& lines, const std::string& caption) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += '\n';
  }
  Convert(text, caption);
}

std::string_view TDbcToLdd::LineAt(std::size_t at, std::size_t* next) const {
  const std::size_t size = text_.size();
  if (at >= size) {
    if (next) *next = size;
    return {};
  }
  const std::size_t end = NextLineBreak(text_.data(), at, size);
  if (next) *next = end >= size ? size : end + (end + 1 < size && text_[end] == '\r' && text_[end + 1] == '\n' ? 2 : 1);
  return text_.substr(at, end - at);
}

void TDbcToLdd::Convert(std::string_view text, const std::string& caption) {
  // Nothing of the call's text is kept once it returns, however it ends.
  struct EndOfCall {
    TDbcToLdd& conv;
    ~EndOfCall() {
      conv.text_ = {};
      conv.byId_.Clear();
      conv.byName_.Clear();
      conv.byUpperName_.Clear();
      std::pmr::vector<std::pmr::string>(conv.upperNames_.get_allocator()).swap(conv.upperNames_);
      conv.upperIndexed_ = false;
    }
  } endOfCall{*this};
  text_ = text;
  pos_ = 0;
  DbcMultiplexerByte = 0;
  refusedSwitch_.clear();
  signals_.clear();
  channels_.SetLength(0);
  channelsMade_ = false;
  refusedTotal_ = 0;
  refusedBy_.fill(0);
  firstRefused_.clear();

  // The lines, counted first for the progress window, and the signal
  // lines, so the signals are stored in one piece.
  const LineCount counted = CountLines(text_);
  const std::size_t lines = counted.lines;
  signals_.reserve(counted.signalLines);

  ui_.OpenProgressWindow(caption);
  ui_.SetProgressMax(static_cast<int>(std::min<std::size_t>(lines, std::numeric_limits<int>::max())));
  while (!ListEmpty()) ParseDbcMessage();

  IndexSignals();
  for (std::size_t at = 0; at < text_.size();) {
    const std::string_view t = TrimView(LineAt(at, &at));
    if (t.empty()) continue;
    // Only three kinds of line matter here; the first letter tells most
    // others apart.
    switch (t.front()) {
      case 'C': ApplySignalComments(t); break;
      case 'B': case 'b': ApplyCycleTimes(t); break;
      case 'S': case 's': ApplySignalValueTypes(t); break;
      default: break;
    }
  }
}

void TDbcToLdd::SkipToNextMessage() {
  while (!ListEmpty()) {
    std::size_t next = 0;
    if (FirstWordIs(LineAt(pos_, &next), "BO_")) break;
    pos_ = next;
    ui_.StepProgress();
  }
}

void TDbcToLdd::ParseDbcMessage() {
  SkipToNextMessage();
  DbcMultiplexerByte = 0;
  refusedSwitch_.clear();
  if (ListEmpty()) return;
  // The switch of the message may follow the signals it switches, so the
  // message's own signal lines are looked through first.
  std::size_t at = pos_;
  LineAt(at, &at);
  while (at < text_.size()) {
    const std::string_view line = LineAt(at, &at);
    if (!FirstWordIs(line, "SG_")) break;
    FindMultiplexerByte(line);
  }

  const std::string_view head = TrimView(FirstLine());
  const std::string_view idText = Word(2, head, kBlank);
  int32_t identifier = 0;
  if (!ReadIdentifier(idText, identifier, DbcExtendedMessage))
    throw EDbcConversionError("Error converting message: " + std::string(head) + "  " + NotAnInteger(idText));
  DeleteFirstLine();
  while (!ListEmpty()) {
    std::size_t next = 0;
    const std::string_view line = LineAt(pos_, &next);
    if (!FirstWordIs(line, "SG_")) break;
    if (identifier != 0) ParseDbcSignal(identifier, line);
    ui_.StepProgress();
    pos_ = next;
  }
}

void TDbcToLdd::FindMultiplexerByte(std::string_view line) {
  const std::string_view s = TrimView(line);
  const std::string_view indicator = Word(3, s, kBlankColon);
  const std::string_view startText = Word(1, AfterColon(s), kBlankBar);
  int32_t startBit = 0;
  if (!DecimalToInt(startText, startBit)) {
    ui_.ShowMessageHidingStatus("Error checking linefor multiplexor: " + std::string(s) + "  " +
                                NotAnInteger(startText));
    if (indicator == "M") refusedSwitch_.assign(s);
    return;
  }
  if (indicator != "M") return;
  // A switch line that gets no channel switches nothing.
  if (ReadSignalLine(s).error.empty()) {
    DbcMultiplexerByte = std::max(startBit, 0) / 8;
    refusedSwitch_.clear();
  } else {
    refusedSwitch_.assign(s);
  }
}

void TDbcToLdd::Refuse(TDbcRefusal reason, std::string_view line, const std::string& why) {
  std::string text = "Error converting line: " + std::string(line) + "  " + why;
  ui_.AddStatusText(text);
  ++refusedTotal_;
  ++refusedBy_[static_cast<std::size_t>(reason)];
  if (firstRefused_.size() < kRefusedNamed) firstRefused_.push_back(std::move(text));
}

void TDbcToLdd::ParseDbcSignal(int32_t identifier, std::string_view line) {
  const std::string_view s = TrimView(line);
  SignalLine l = ReadSignalLine(s);
  if (l.error.empty() && l.multiplexed) {
    if (!refusedSwitch_.empty()) {
      l.refused = true;
      l.reason = TDbcRefusal::SwitchRefused;
      l.error = "multiplexer switch line left out: " + refusedSwitch_;
    } else if (DbcMultiplexerByte > 15) {
      // The record holds the switch byte in 4 bits.
      l.refused = true;
      l.reason = TDbcRefusal::SwitchByte;
      l.error = "multiplexer switch byte " + std::to_string(DbcMultiplexerByte) + " above 15";
    }
  }
  if (!l.error.empty()) {
    // A refused switch line was marked by the look through the message.
    if (l.refused) Refuse(l.reason, s, l.error);
    else ui_.ShowMessageHidingStatus("Error converting line: " + std::string(s) + "  " + l.error);
    return;
  }
  if (l.isSwitch) {
    DbcMultiplexerByte = std::max(l.startBit, 0) / 8;
    refusedSwitch_.clear();
  }

  TDbcSignal& g = signals_.emplace_back();
  g.Name.assign(Cut(l.name, 128));
  g.Unit.assign(Cut(l.unit, 16));
  g.Identifier = identifier;
  const int32_t startBit = std::max(l.startBit, 0);
  g.Layout = (startBit & 0xFF) | (l.length << 8) | (l.intel ? 0 : 0x8000);
  g.Multiplex = l.multiplexed ? (l.multiplexerValue << 8) | (DbcMultiplexerByte << 4) : 0;
  g.Mode = 0x40 | (DbcExtendedMessage ? 0x800 : 0) | (l.multiplexed ? 0x400 : 0);
  g.Resolution = l.length > 16 ? 32 : 16;
  g.DataType = l.isSigned ? 1 : 0;
  g.GotDataType = l.isSigned;
  g.Factor = l.factor;
  g.Offset = l.offset;
  g.Sampling = 400.0f;
}

namespace {

// Fills a table over n signals; hash(i) and same(i, j) give a signal's key
// and compare two keys.
template <typename Hash, typename Same>
void BuildTable(auto& table, std::size_t n, Hash hash, Same same) {
  std::size_t size = 16;
  while (size < 2 * n) size *= 2;
  table.Slots.assign(size, -1);
  table.Next.assign(n, -1);
  table.Mask = size - 1;
  // From the last signal to the first, so each chain runs in file order.
  for (std::size_t i = n; i-- > 0;) {
    for (std::size_t slot = hash(i) & table.Mask;; slot = (slot + 1) & table.Mask) {
      int& first = table.Slots[slot];
      if (first < 0) {
        first = static_cast<int>(i);
        break;
      }
      if (same(static_cast<std::size_t>(first), i)) {
        table.Next[i] = first;
        first = static_cast<int>(i);
        break;
      }
    }
  }
}

// The first signal of a key, -1 when there is none.
template <typename Matches>
int FindFirst(const auto& table, uint64_t hash, Matches matches) {
  if (table.Slots.empty()) return -1;
  for (std::size_t slot = hash & table.Mask;; slot = (slot + 1) & table.Mask) {
    const int first = table.Slots[slot];
    if (first < 0 || matches(static_cast<std::size_t>(first))) return first;
  }
}

}  // namespace

void TDbcToLdd::IndexSignals() {
  const TDbcSignals& g = signals_;
  BuildTable(
      byId_, g.size(), [&](std::size_t i) { return Mix(static_cast<uint32_t>(g[i].Identifier)); },
      [&](std::size_t a, std::size_t b) { return g[a].Identifier == g[b].Identifier; });
  BuildTable(
      byName_, g.size(), [&](std::size_t i) { return KeyHash(g[i].Identifier, g[i].Name); },
      [&](std::size_t a, std::size_t b) { return g[a].Identifier == g[b].Identifier && g[a].Name == g[b].Name; });
}

void TDbcToLdd::ApplySignalComments(std::string_view t) {
  static constexpr std::string_view kKey = "CM_ SG_ ";
  if (!StartsWith(t, kKey)) return;
  std::string_view r = TrimView(t.substr(kKey.size()));
  const int32_t identifier = IdentifierOrZero(Word(1, r, kBlank));
  const std::size_t blank = r.find(' ');
  r = blank == std::string_view::npos ? std::string_view() : r.substr(blank + 1);
  const std::string_view name = TrimView(Word(1, r, kQuote));
  const std::string_view comment = Cut(TrimView(Quoted(r)), 255);
  const int first = FindFirst(byName_, KeyHash(identifier, name), [&](std::size_t i) {
    return signals_[i].Identifier == identifier && signals_[i].Name == name;
  });
  for (int i = first; i >= 0; i = byName_.Next[static_cast<std::size_t>(i)])
    signals_[static_cast<std::size_t>(i)].Comment.assign(comment);
}

void TDbcToLdd::ApplyCycleTimes(std::string_view t) {
  static constexpr std::string_view kKey = "BA_ \"GENMSGCYCLETIME\" BO_ ";
  if (!StartsWithUpper(t, kKey)) return;
  const std::string_view r = TrimView(t.substr(kKey.size()));
  const int32_t identifier = IdentifierOrZero(Word(1, r, kBlank));
  int32_t cycle = 10;
  if (!DecimalToInt(Word(2, r, kBlankSemicolon), cycle)) cycle = 10;
  // A cycle of 0 or less says nothing about the rate; the default stays.
  if (cycle <= 0) return;
  const int first = FindFirst(byId_, Mix(static_cast<uint32_t>(identifier)),
                              [&](std::size_t i) { return signals_[i].Identifier == identifier; });
  for (int i = first; i >= 0; i = byId_.Next[static_cast<std::size_t>(i)])
    signals_[static_cast<std::size_t>(i)].Sampling = static_cast<float>(1000.0 / cycle);
}

void TDbcToLdd::ApplySignalValueTypes(std::string_view t) {
  static constexpr std::string_view kKey = "SIG_VALTYPE_";
  if (!StartsWithUpper(t, kKey)) return;
  const std::string_view r = TrimView(t.substr(std::min<std::size_t>(13, t.size())));
  const int32_t identifier = IdentifierOrZero(Word(1, r, kBlank));
  if (Word(4, r, kBlankSemicolon) != "1") return;
  if (!upperIndexed_) {
    // Names match without regard to case here; most files have no such
    // line, so this index is made at the first one.
    const std::size_t n = signals_.size();
    upperNames_.resize(n);
    for (std::size_t i = 0; i < n; ++i) upperNames_[i].assign(platform::Cp1252UpperText(signals_[i].Name));
    BuildTable(
        byUpperName_, n, [&](std::size_t i) { return KeyHash(signals_[i].Identifier, upperNames_[i]); },
        [&](std::size_t a, std::size_t b) {
          return signals_[a].Identifier == signals_[b].Identifier && upperNames_[a] == upperNames_[b];
        });
    upperIndexed_ = true;
  }
  const std::string name = platform::Cp1252UpperText(Word(2, r, kBlank));
  const int first = FindFirst(byUpperName_, KeyHash(identifier, name), [&](std::size_t i) {
    return signals_[i].Identifier == identifier && std::string_view(upperNames_[i]) == name;
  });
  for (int i = first; i >= 0; i = byUpperName_.Next[static_cast<std::size_t>(i)]) {
    TDbcSignal& g = signals_[static_cast<std::size_t>(i)];
    g.DataType |= 0x2;
    g.GotDataType = true;
  }
}

void TDbcToLdd::FillChannel(const TDbcSignal& s, TLoggerChannel& c) {
  c.Status.Typ = ChTypCanIn;
  c.Status.SubTyp = 0xCCF;
  c.Status.Mode = s.Mode;
  c.Status.Status = 0;
  c.Status.Sampling = s.Sampling;
  c.Status.Resolution = s.Resolution;
  c.Name.Name = s.Name;
  c.Name.Dimension = s.Unit;
  c.Name.SensorInfo = s.Comment;
  c.Calc.Calibration = TCalibration{s.Factor, s.Offset, 0, 1};
  c.Calc.DataType = s.DataType;
  c.Calc.GotDataType = s.GotDataType;
  c.Format.Format.Post = 1;
  c.Format.Format.Pre = 6;
  c.Params.P1 = s.Identifier;
  c.Params.P2 = s.Layout;
  c.Params.P3 = s.Multiplex;
  const uint64_t key = static_cast<uint64_t>(std::bit_cast<uint32_t>(s.Factor)) << 32 |
                       std::bit_cast<uint32_t>(s.Offset);
  const auto known = integerCalibration_.find(key);
  if (known != integerCalibration_.end()) {
    c.Calc.Multi = known->second[0];
    c.Calc.Divi = known->second[1];
    c.Calc.Offset = known->second[2];
    return;
  }
  CalibrationToMultiDivi(c, false);
  integerCalibration_.emplace(key, std::array<int32_t, 3>{c.Calc.Multi, c.Calc.Divi, c.Calc.Offset});
}

T_Channels& TDbcToLdd::Channels() {
  if (!channelsMade_) {
    const int n = static_cast<int>(signals_.size());
    channels_.SetLength(n);
    for (int i = 0; i < n; ++i) {
      T_Channel& channel = *channels_.GetObject(i);
      ClearChannel(channel, kMainSampling);
      FillChannel(signals_[static_cast<std::size_t>(i)], channel.Data);
    }
    channelsMade_ = true;
  }
  return channels_;
}

void TDbcToLdd::FillLddRecord(int index, TLoggerChannel& record) {
  // The file is read back as a setting file, and the settings text reader
  // numbers the channels, settles each storage type (whole-byte integers:
  // "I" signed, "W" unsigned) and reads a sampling divider of 0 as 1 (a
  // channel is never sampled faster than the main rate; a 1 ms cycle would
  // give 0). Written in that form already, the file never changes when it
  // is read and written again.
  static const int32_t clearedStorage = [] {
    auto cleared = std::make_unique<TLoggerChannel>();
    ClearLoggerChannel(*cleared, kMainSampling);
    return cleared->User.Storage;
  }();
  const TDbcSignal& s = signals_[static_cast<std::size_t>(index)];
  FillChannel(s, record);
  record.User.Storage = clearedStorage;  // the writer corrects it to the resolution
  record.User.StorageType = (s.DataType & 1) ? "I" : "W";
  record.User.ChannelNr = index + 1;
  record.Status.Sampling = std::min(s.Sampling, static_cast<float>(record.Status.MainSampling));
}

namespace {

// A channel section as the settings text writer writes it: hexadecimal
// values in upper case, each followed by ",", lines ending in CR LF. Built
// in place and appended once: a section is well under 1 KB (its texts are
// at most 128, 16 and 255 bytes).
class SectionText {
public:
  void Raw(std::string_view s) {
    std::memcpy(p_, s.data(), s.size());
    p_ += s.size();
  }
  void Hex(uint32_t v, int minDigits = 1) {
    static constexpr char digits[] = "0123456789ABCDEF";
    int n = v == 0 ? 1 : (35 - std::countl_zero(v)) / 4;
    n = std::max(n, minDigits);
    for (int i = n - 1; i >= 0; --i) {
      p_[i] = digits[v & 0xF];
      v >>= 4;
    }
    p_ += n;
  }
  void Value(uint32_t v) {
    Hex(v);
    *p_++ = ',';
  }
  void Int(int32_t v) { Value(static_cast<uint32_t>(v)); }
  void Single(float f) { Value(std::bit_cast<uint32_t>(f)); }
  void Low16Signed(int32_t v) { Int(static_cast<int16_t>(v)); }
  void Low16Unsigned(int32_t v) { Value(static_cast<uint32_t>(v) & 0xFFFF); }
  // Trailing blanks and control characters removed; empty becomes 0x7F.
  void Padded(std::string_view t, bool quoted) {
    while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ') t.remove_suffix(1);
    if (quoted) *p_++ = '"';
    if (t.empty()) *p_++ = '\x7F';
    else Raw(t);
    if (quoted) *p_++ = '"';
    *p_++ = ',';
  }
  template <class Text>
  void AppendTo(Text& text) const {
    text.append(buffer_, static_cast<std::size_t>(p_ - buffer_));
  }

private:
  char buffer_[1024];
  char* p_ = buffer_;
};

// Texts the writer takes as they are: nothing that would end a line, and
// for the fields other than the sensor text no comma and no double quote.
bool CleanText(std::string_view t, bool quoted) {
  for (char c : t) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\r' || c == '\n' || (u >= 2 && u <= 5)) return false;
    if (!quoted && (c == ',' || c == '"')) return false;
  }
  return true;
}

uint32_t SamplingDividerOf(float sampling, int32_t mainSampling) {
  if (!(sampling > 0)) return 0;
  const double d = std::nearbyint(static_cast<double>(mainSampling) / sampling);
  if (!(d >= 0)) return 0;
  return d > 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(d);
}

}  // namespace

void TDbcToLdd::AppendLddSection(int index, std::string& text) { AppendSection(index, text); }
void TDbcToLdd::AppendLddSection(int index, std::pmr::string& text) { AppendSection(index, text); }

template <class Text>
void TDbcToLdd::AppendSection(int index, Text& text) {
  const TDbcSignal& g = signals_[static_cast<std::size_t>(index)];
  const std::string_view name = Cut(g.Name, 128), unit = Cut(g.Unit, 16), comment = Cut(g.Comment, 255);
  if (!CleanText(name, false) || !CleanText(unit, false) || !CleanText(comment, true)) {
    if (!writerRecord_) {
      writerRecord_ = std::make_unique<TLoggerChannel>();
      ClearLoggerChannel(*writerRecord_, kMainSampling);
      writerContext_ = std::make_unique<TSettingTextContext>();
    }
    FillLddRecord(index, *writerRecord_);
    if constexpr (std::is_same_v<Text, std::string>) {
      AppendChannelSection(text, *writerRecord_, index, *writerContext_);
    } else {
      std::string section;
      AppendChannelSection(section, *writerRecord_, index, *writerContext_);
      text.append(section);
    }
    return;
  }
  // The integer calibration, as FillChannel finds it.
  const uint64_t key = static_cast<uint64_t>(std::bit_cast<uint32_t>(g.Factor)) << 32 |
                       std::bit_cast<uint32_t>(g.Offset);
  auto known = integerCalibration_.find(key);
  if (known == integerCalibration_.end()) {
    if (!writerRecord_) {
      writerRecord_ = std::make_unique<TLoggerChannel>();
      ClearLoggerChannel(*writerRecord_, kMainSampling);
      writerContext_ = std::make_unique<TSettingTextContext>();
    }
    FillChannel(g, *writerRecord_);
    known = integerCalibration_.find(key);
  }
  const std::array<int32_t, 3>& integer = known->second;

  SectionText w;
  w.Raw("[3");
  w.Hex(static_cast<uint32_t>(index), 2);
  w.Raw("]\r\n1=");
  w.Int(ChTypCanIn);
  w.Int(0xCCF);
  w.Int(g.Mode);
  w.Int(0);
  w.Value(SamplingDividerOf(std::min(g.Sampling, static_cast<float>(kMainSampling)), kMainSampling));
  w.Int(g.Resolution);
  w.Int(kMainSampling);
  w.Raw("0,0,0,\r\n2=");
  w.Int(g.Identifier);
  w.Int(g.Layout);
  w.Int(g.Multiplex);
  w.Raw("0,0,0,0,\r\n3=");
  w.Low16Signed(integer[0]);
  w.Low16Unsigned(integer[1]);
  w.Low16Signed(integer[2]);
  w.Single(g.Factor);
  w.Single(g.Offset);
  w.Single(0);
  w.Single(1);
  if (g.GotDataType) {
    w.Low16Signed(g.DataType);
    w.Raw("0,");
  }
  w.Raw("\r\n4=");
  w.Padded(name, false);
  w.Padded(unit, false);
  w.Raw("\x7F,0,");
  w.Padded(comment, true);
  w.Raw("0,\x7F,\r\n5=0,61,0,0,0,0,\r\n6=");
  // Whole bytes of the resolution: 2, or 4 written as -4.
  w.Int(g.Resolution > 16 ? -4 : 2);
  w.Raw((g.DataType & 1) ? "I,Zorq,,," : "W,Zorq,,,");
  w.Int(index + 1);
  w.Raw("\r\n7=0,0,0,0,0,\r\n");
  w.AppendTo(text);
}

std::string TDbcToLdd::RefusedSummary() const {
  if (refusedTotal_ == 0) return {};
  std::string text = std::to_string(refusedTotal_) +
                     (refusedTotal_ == 1 ? " signal was left out:" : " signals were left out:");
  for (std::size_t k = 0; k < refusedBy_.size(); ++k)
    if (refusedBy_[k] > 0)
      text += "\r" + std::to_string(refusedBy_[k]) + " " + RefusalText(static_cast<TDbcRefusal>(k));
  text += "\r\r";
  for (const std::string& line : firstRefused_) text += line + "\r";
  const int more = refusedTotal_ - static_cast<int>(firstRefused_.size());
  if (more > 0) text += "and " + std::to_string(more) + " more";
  else text.pop_back();
  return text;
}

namespace {

std::string ShownPath(const std::string& path) { return platform::Utf8ToCp1252(path); }

std::string ErrorText(const char* what, const std::string& path, int err) {
  return std::string(what) + ShownPath(path) + " :" + std::strerror(err);
}

// The DBC file, open for reading, with the size its entry gives (0 when
// it gives none).
class TDbcFile {
public:
  explicit TDbcFile(const std::string& path) : path_(path), fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (fd_ < 0) throw EDbcConversionError(ErrorText("Error reading file ", path, errno));
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) size_ = static_cast<std::size_t>(st.st_size);
  }
  ~TDbcFile() { ::close(fd_); }
  TDbcFile(const TDbcFile&) = delete;
  TDbcFile& operator=(const TDbcFile&) = delete;
  std::size_t Size() const { return size_; }

  // All its bytes, read straight into `bytes` (a file that grew meanwhile
  // is read to its end).
  void ReadAll(std::pmr::string& bytes) const {
    bytes.clear();
    bytes.reserve(size_ + 1);
    for (;;) {
      if (bytes.size() == bytes.capacity()) bytes.reserve(bytes.capacity() * 2 + 65536);
      const std::size_t had = bytes.size();
      bytes.resize(bytes.capacity());
      const ssize_t n = ::read(fd_, bytes.data() + had, bytes.size() - had);
      bytes.resize(had + (n > 0 ? static_cast<std::size_t>(n) : 0));
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        throw EDbcConversionError(ErrorText("Error reading file ", path_, errno));
      }
    }
  }

private:
  std::string path_;
  int fd_;
  std::size_t size_ = 0;
};

bool HasByteOrderMark(std::string_view bytes) {
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  return (bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) ||
         (bytes.size() >= 2 && ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF)));
}

// The .LDD file under a temporary name beside the target until it is
// complete; then it takes the target's name. Anything else removes it.
class TLddFile {
public:
  TLddFile(std::string target, TDbcWriteFunction write)
      : target_(std::move(target)), write_(write ? write : &::write) {
    const std::size_t slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    std::random_device random;
    for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
      char suffix[24];
      std::snprintf(suffix, sizeof suffix, ".%08x%08x", random(), random());
      temp_ = folder + "." + name + suffix;
      // Created new, never through an existing file or link, with the
      // permissions any new file of the user gets.
      fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) Fail(errno);
  }
  ~TLddFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
  }
  TLddFile(const TLddFile&) = delete;
  TLddFile& operator=(const TLddFile&) = delete;

  void Write(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = write_(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) Fail(n < 0 ? errno : EIO);
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  void Commit() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Fail(errno);
    if (::rename(temp_.c_str(), target_.c_str()) != 0) Fail(errno);
    committed_ = true;
  }

private:
  [[noreturn]] void Fail(int err) { throw EDbcConversionError(ErrorText("Error writing file ", target_, err)); }

  std::string target_;
  std::string temp_;
  TDbcWriteFunction write_;
  int fd_ = -1;
  bool committed_ = false;
};

// The channel sections leave in pieces of about this size.
constexpr std::size_t kWriteChunk = 64 * 1024;

void WriteChannelFile(TDbcToLdd& conv, const std::string& lddPath, TDbcWriteFunction write,
                      std::pmr::memory_resource* memory) {
  TLddFile file(lddPath, write);
  std::pmr::string text(memory);
  text.reserve(kWriteChunk + 8192);
  const int n = static_cast<int>(conv.Signals().size());
  for (int i = 0; i < n; ++i) {
    conv.AppendLddSection(i, text);
    if (text.size() >= kWriteChunk) {
      file.Write(text);
      text.clear();
    }
  }
  file.Write(text);
  file.Commit();
}

}  // namespace

bool ConvertDbcFileToLdd(const std::string& dbcPath, const std::string& lddPath, TDbcConversionUi& ui,
                         TDbcWriteFunction write) {
  struct CloseProgress {
    TDbcConversionUi& ui;
    ~CloseProgress() { ui.CloseProgressWindow(); }
  } closeProgress{ui};
  std::string failure;
  try {
    const TDbcFile file(dbcPath);
    // The file's bytes and what the conversion makes of them come from one
    // arena: about twice the file's size, taken as it is touched.
    TDbcArena memory(2 * file.Size() + TDbcArena::kBlockAlignment);
    std::pmr::string bytes(&memory);
    file.ReadAll(bytes);
    const bool marked = HasByteOrderMark(bytes);
    const std::string decoded = marked ? DecodeDbcText(bytes) : std::string();
    TDbcToLdd conv(ui, &memory);
    conv.ConvertText(marked ? std::string_view(decoded) : std::string_view(bytes),
                     "Importing " + ShownPath(dbcPath) + "...");
    WriteChannelFile(conv, lddPath, write, &memory);
    // The lines left out for a reason of their own, in one message.
    const std::string summary = conv.RefusedSummary();
    if (!summary.empty()) ui.ShowMessageHidingStatus(summary);
    return true;
  } catch (const EDbcConversionError& e) {
    failure = e.what();
  } catch (const std::bad_alloc&) {
    failure = "Error converting file " + ShownPath(dbcPath) + " :Out of memory";
  } catch (const std::exception& e) {
    failure = "Error converting file " + ShownPath(dbcPath) + " :" + e.what();
  }
  // Nothing is left that could pass for a result.
  ::unlink(lddPath.c_str());
  ui.ShowMessageHidingStatus(failure);
  return false;
}

TFrameDbcConversionUi::TFrameDbcConversionUi(Clock clock) : clock_(std::move(clock)) {}

std::chrono::steady_clock::time_point TFrameDbcConversionUi::Now() const {
  return clock_ ? clock_() : std::chrono::steady_clock::now();
}

void TFrameDbcConversionUi::OpenProgressWindow(const std::string& caption) {
  steps_ = shown_ = 0;
  ::OpenProgressWindow(caption);
  lastUpdate_ = Now();
}

void TFrameDbcConversionUi::SetProgressMax(int max) { ::SetProgressMax(max); }

void TFrameDbcConversionUi::StepProgress() {
  ++steps_;
  // The clock is read every 64 lines only; reading it costs more than a
  // line of the conversion.
  if ((steps_ & 63) == 0 && Now() - lastUpdate_ >= kUpdateInterval) UpdateWindow();
}

void TFrameDbcConversionUi::UpdateWindow() {
  if (steps_ != shown_) {
    ::SetProgressValue(steps_);
    shown_ = steps_;
  }
  lastUpdate_ = Now();
}

void TFrameDbcConversionUi::CloseProgressWindow() {
  UpdateWindow();
  ::CloseProgressWindow();
}

void TFrameDbcConversionUi::ShowMessageHidingStatus(const std::string& text) { ::ShowMessageHidingStatus(text); }

void TFrameDbcConversionUi::AddStatusText(const std::string& text) { ::AddStatusText(text); }
