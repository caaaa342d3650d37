/*
 * Keeps a device's setting as raw text lines grouped by section and merges incoming packets into
 * it field by field. Load fills the sections; Apply walks a packet line by line, finds or inserts
 * the section, and hands each key line to MergeLine, which overlays the sent values on the stored
 * ones and writes the line back as text. Apply also remembers the last ordinary key line by name,
 * across calls, so that a later continuation can extend it; Load clears that memory. The readers
 * and SetField work on the same stored lines, so they see each merge at once.
 */
#include "tools/loggersim/SettingStore.h"

#include <algorithm>
#include <cctype>

namespace loggersim {

namespace {

// Sets no limit on length, while ParseHex gives 0 for more than eight digits. The unsigned char
// parameter matters because isxdigit is undefined for negative values.
bool IsHexText(std::string_view t) {
  return !t.empty() && std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isxdigit(c); });
}

// Yields at least one part: empty text gives one empty string, and "1,2," gives "1", "2" and "".
// ParseValues tells its cases apart by this.
std::vector<std::string> SplitComma(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find(',', start);
    if (end == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      break;
    }
    parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// A key line's values: the comma fields, and whether the line ends in the
// comma that follows every value of a normal line.
struct ValueList {
  std::vector<std::string> Values;
  bool TrailingComma = false;
};

// Undone exactly by JoinValues. "1,2," becomes two values plus the comma flag, "5" one value
// without it, "" no values, and "," one empty value with the flag.
ValueList ParseValues(std::string_view text) {
  ValueList list;
  list.Values = SplitComma(text);
  if (list.Values.size() > 1 && list.Values.back().empty()) {
    list.Values.pop_back();
    list.TrailingComma = true;
  } else if (list.Values.size() == 1 && list.Values[0].empty()) {
    list.Values.clear();
  }
  return list;
}

std::string JoinValues(const ValueList& list) {
  std::string text;
  for (std::size_t i = 0; i < list.Values.size(); ++i) {
    if (i > 0) text += ',';
    text += list.Values[i];
  }
  // An empty list gives empty text even with the flag set; a lone comma would read back as one
  // empty value.
  if (list.TrailingComma && !list.Values.empty()) text += ',';
  return text;
}

// Table entries are run-length coded ("7#3" = four times 7); positions count
// the expanded values, as the packet splitter counts them.
constexpr std::size_t kMaxExpandedValues = 1u << 20;

// Works on a copy, so when the limit is passed it returns false with values untouched. An entry
// that is not hex digits on both sides of "#" passes through as it is.
bool ExpandRuns(std::vector<std::string>& values) {
  std::vector<std::string> out;
  for (const std::string& v : values) {
    auto hash = v.find('#');
    if (hash != std::string::npos && IsHexText(std::string_view(v).substr(0, hash)) &&
        IsHexText(std::string_view(v).substr(hash + 1)) && v.size() - hash - 1 <= 8) {
      // The count is stored less one, so "7#3" gives n = 4. The 64-bit sum keeps a count of
      // FFFFFFFF from wrapping to 0 before the limit is checked.
      std::uint64_t n = ParseHex(std::string_view(v).substr(hash + 1)) + 1ULL;
      if (out.size() + n > kMaxExpandedValues) return false;
      out.insert(out.end(), static_cast<std::size_t>(n), v.substr(0, hash));
    } else {
      if (out.size() + 1 > kMaxExpandedValues) return false;
      out.push_back(v);
    }
  }
  values = std::move(out);
  return true;
}

// Inverse of ExpandRuns: seventeen equal "7" become "7#10", the count less one in hex. Empty
// values stay separate, since "#3" without digits before it would not expand again. Values are
// compared as text, so "a" and "A" do not join.
void CompressRuns(std::vector<std::string>& values) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < values.size();) {
    std::size_t j = i + 1;
    while (j < values.size() && values[j] == values[i] && !values[i].empty()) ++j;
    std::size_t run = j - i;
    out.push_back(run == 1 ? values[i] : values[i] + "#" + Hex(static_cast<std::uint32_t>(run - 1)));
    i = j;
  }
  values = std::move(out);
}

// Rank of a section in the settings text, taken from the first character of its name. Unknown and
// empty names get 9 and so sort behind the tables.
int SectionClass(const std::string& name) {
  if (name.empty()) return 9;
  switch (name[0]) {
    case '1': return 0;
    case '2': return 1;
    case '3': return 2;
    case '4': return 3;
    default: return 9;
  }
}

// Strips control characters as well as spaces. Without the unsigned casts, bytes from 0x80 up
// could count as negative and be stripped too.
std::string TrimText(std::string_view t) {
  std::size_t b = 0, e = t.size();
  while (b < e && static_cast<unsigned char>(t[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(t[e - 1]) <= ' ') --e;
  return std::string(t.substr(b, e - b));
}

}  // namespace

// Adds bytes as unsigned, so text beyond ASCII counts 128 to 255 per byte, and keeps the low 16
// bits.
std::uint16_t ByteSum16(std::string_view text) {
  std::uint32_t sum = 0;
  for (unsigned char c : text) sum += c;
  return static_cast<std::uint16_t>(sum & 0xFFFF);
}

// The line end is part of the sum: "1" becomes "1", CR, LF, which add up to 49 + 13 + 10 = 72, so
// the trailer is "0048".
std::string WithSumTrailer(std::string text) {
  if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) text += "\r\n";
  return text + Hex(ByteSum16(text), 4);
}

// A line end at the very end of the text adds no empty last line, but empty lines in between are
// kept.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::size_t stop = end;
    // The stop > start test keeps an empty line from looking at a byte before its own start.
    if (stop > start && text[stop - 1] == '\r') --stop;
    lines.emplace_back(text.substr(start, stop - start));
    start = end + 1;
  }
  return lines;
}

// Returns 0 for empty text, a non-hex character or more than eight digits; only ok tells these
// from a real zero. Callers here that pass no ok treat bad input as 0.
std::uint32_t ParseHex(std::string_view text, bool* ok) {
  std::uint64_t v = 0;
  bool good = !text.empty() && text.size() <= 8;
  for (char c : text) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else {
      good = false;
      break;
    }
    v = v * 16 + static_cast<std::uint64_t>(d);
  }
  if (ok) *ok = good;
  return good ? static_cast<std::uint32_t>(v) : 0;
}

std::string Hex(std::uint32_t value, int minDigits) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s;
  // Runs at least once, so 0 gives "0". minDigits only pads: Hex(26, 4) is "001A", and longer
  // values are not cut.
  do {
    s.insert(s.begin(), digits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  while (static_cast<int>(s.size()) < minDigits) s.insert(s.begin(), '0');
  return s;
}

void SettingStore::Load(std::string_view text) {
  sections_.clear();
  ForgetSplitLine();
  std::vector<std::string> lines = SplitLines(text);
  // The trailer: a last line of four hex digits that is no key line.
  while (!lines.empty() && TrimText(lines.back()).empty()) lines.pop_back();
  // Dropped by its shape alone; the sum is not compared with the text. Blank lines have to go
  // first, or the trailer would not be the last line.
  if (!lines.empty() && lines.back().size() == 4 && IsHexText(lines.back())) lines.pop_back();
  Section* current = nullptr;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      sections_.push_back({line.substr(1, line.size() - 2), {}});
      // Taken anew after each push_back, which may move the sections in memory.
      current = &sections_.back();
      continue;
    }
    // Lines before the first section header have nowhere to go and are dropped.
    if (current) current->Lines.push_back(line);
  }
}

std::string SettingStore::PartText(char prefix) const {
  std::string text;
  for (const Section& s : sections_) {
    if (prefix != 0 && (s.Name.empty() || s.Name[0] != prefix)) continue;
    text += "[" + s.Name + "]\r\n";
    for (const std::string& line : s.Lines) text += line + "\r\n";
  }
  return text;
}

std::string SettingStore::SectionText(const std::string& name) const {
  const Section* s = FindSection(name);
  if (!s) return {};
  std::string text = "[" + s->Name + "]\r\n";
  for (const std::string& line : s->Lines) text += line + "\r\n";
  return text;
}

bool SettingStore::HasSection(const std::string& name) const { return FindSection(name) != nullptr; }

// The first match wins. Load keeps repeated sections, so a later one of the same name shows in
// PartText but is not reached from here.
SettingStore::Section* SettingStore::FindSection(const std::string& name) {
  for (Section& s : sections_) {
    if (s.Name == name) return &s;
  }
  return nullptr;
}

const SettingStore::Section* SettingStore::FindSection(const std::string& name) const {
  for (const Section& s : sections_) {
    if (s.Name == name) return &s;
  }
  return nullptr;
}

// May insert into the vector, which invalidates pointers and references to sections obtained
// earlier.
SettingStore::Section& SettingStore::GetOrAddSection(const std::string& name) {
  if (Section* s = FindSection(name)) return *s;
  // Keep the order of the settings text: interfaces, logger, channels
  // (interfaces and channels by number), tables.
  const int cls = SectionClass(name);
  const bool numbered = cls == 0 || cls == 2;
  // Numbers are hex: "30A" is 10 and goes before "310", which is 16.
  const std::uint32_t number = numbered ? ParseHex(std::string_view(name).substr(1)) : 0;
  auto pos = sections_.begin();
  for (; pos != sections_.end(); ++pos) {
    int c = SectionClass(pos->Name);
    // Stops at the first section that belongs behind the new one; with none, the new one goes to
    // the end. Adding "302" to "301", "305" puts it before "305".
    if (c > cls) break;
    if (c == cls && numbered && ParseHex(std::string_view(pos->Name).substr(1)) > number) break;
  }
  return *sections_.insert(pos, Section{name, {}});
}

std::string* SettingStore::FindLine(Section& s, const std::string& key) {
  for (std::string& line : s.Lines) {
    // The "=" must follow the key directly, so key "1" does not match a line "10=". The size test
    // keeps that index inside the line.
    if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == '=') return &line;
  }
  return nullptr;
}

bool SettingStore::IsWholeLineKey(const Section& s, const std::string& key) const {
  // Keys whose values end in free text: a write replaces the whole line.
  if (s.Name == "200") return key == "8" || key == "A" || (!key.empty() && key[0] == 'B');
  if (!s.Name.empty() && s.Name[0] == '1') {
    std::uint32_t kind = 0;
    for (const std::string& line : s.Lines) {
      if (line.rfind("1=", 0) != 0) continue;
      std::string_view v = std::string_view(line).substr(2);
      // The kind is the first field of the stored "1=" line, in hex, so kind 10 is written "A". A
      // packet that changes the kind affects only the lines merged after it.
      kind = ParseHex(TrimText(v.substr(0, v.find(','))));
    }
    return (kind == 4 && key == "4") || ((kind == 8 || kind == 9) && key == "3") || (kind == 10 && key == "C");
  }
  return false;
}

// start is the 0-based position of the first value sent: 0 for an ordinary line, higher for a
// continuation. Example: "1,2,3," merged with ",5," at start 0 gives "1,5,3,".
void SettingStore::MergeLine(Section& s, const std::string& key, const std::string& values, std::size_t start,
                             const std::vector<RejectEntry>& rejects, ApplyResult& result) {
  std::string* line = FindLine(s, key);
  if (!line) {
    s.Lines.push_back(key + "=");
    line = &s.Lines.back();
  }
  // A line ending in free text takes the length and the names of the line
  // sent, so a shorter list shortens it; but a field sent empty is one the
  // program left unchanged (a minimised write), and keeps its old value
  // like in every other line.
  const bool whole = start == 0 && IsWholeLineKey(s, key);
  ValueList oldList = ParseValues(std::string_view(*line).substr(key.size() + 1));
  // Has to be read before the merge fills oldList, since it decides below whose line ending is
  // kept.
  const bool hadValues = !oldList.Values.empty();
  ValueList newList = ParseValues(values);
  // Table values are merged in expanded form, so one position inside a run can change: "7#3" with
  // an 8 at position 1 becomes 7, 8, 7, 7 and is stored as "7,8,7#1".
  const bool runs = !s.Name.empty() && s.Name[0] == '4' && key == "2";
  const bool expanded = runs && ExpandRuns(oldList.Values) && ExpandRuns(newList.Values);
  for (std::size_t i = 0; i < newList.Values.size(); ++i) {
    std::size_t pos = start + i;
    // Happens before the empty and reject tests, so a skipped field still takes its place and
    // later values keep their positions.
    if (pos >= oldList.Values.size()) oldList.Values.resize(pos + 1);
    const std::string& v = newList.Values[i];
    if (v.empty()) continue;  // an empty field keeps its old value
    bool rejected = std::any_of(rejects.begin(), rejects.end(), [&](const RejectEntry& r) {
      return r.Section == s.Name && r.Key == key && r.Position == static_cast<int>(pos);
    });
    // The old value stays, or an empty one where the line had none. Empty fields never get here
    // and so are not counted as rejected.
    if (rejected) {
      ++result.ValuesRejected;
      continue;
    }
    oldList.Values[pos] = v;
  }
  if (whole) {
    // Cuts off old values beyond those sent: "a,b,c" written with "x,," becomes "x,b". A
    // continuation is not whole, so it extends the cut line instead of cutting it again.
    oldList.Values.resize(newList.Values.size());
    // The line keeps its own ending; a minimised write adds a comma after
    // every field, also after the free text.
    if (!hadValues) oldList.TrailingComma = newList.TrailingComma;
  } else {
    oldList.TrailingComma = oldList.TrailingComma || newList.TrailingComma;
  }
  if (expanded) CompressRuns(oldList.Values);
  *line = key + "=" + JoinValues(oldList);
}

ApplyResult SettingStore::Apply(std::string_view text, const std::vector<RejectEntry>& rejects) {
  ApplyResult result;
  Section* current = nullptr;
  for (const std::string& line : SplitLines(text)) {
    if (TrimText(line).empty()) continue;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      current = &GetOrAddSection(line.substr(1, line.size() - 2));
      continue;
    }
    auto eq = line.find('=');
    // A line needs a section header earlier in the same packet, even a continuation, although that
    // one is merged into the remembered section.
    if (eq == std::string::npos || eq == 0 || !current) {
      ++result.LinesIgnored;
      continue;
    }
    std::string key = line.substr(0, eq);
    std::string values = line.substr(eq + 1);
    // "2:5" continues key "2" from its fifth value, which is start 4 for MergeLine.
    if (key.size() >= 3 && key[1] == ':' && IsHexText(std::string_view(key).substr(2))) {
      // A continuation: the rest of the line just split, from the 1-based
      // value index given.
      std::uint32_t index = ParseHex(std::string_view(key).substr(2));
      Section* target = lastKey_.empty() ? nullptr : FindSection(lastSection_);
      // Only the first character of the key is compared, as a continuation carries no more of it.
      // Index 0, also the result of too many digits, is refused because index - 1 would wrap.
      if (!target || lastKey_[0] != key[0] || index == 0) {
        ++result.OrphanContinuations;
        continue;
      }
      MergeLine(*target, lastKey_, values, index - 1, rejects, result);
      ++result.LinesApplied;
      continue;
    }
    MergeLine(*current, key, values, 0, rejects, result);
    // The sections vector may have grown: remember by name.
    lastSection_ = current->Name;
    // Continuations leave this unchanged, so several in a row extend the same line.
    lastKey_ = key;
    ++result.LinesApplied;
  }
  return result;
}

std::optional<std::string> SettingStore::Values(const std::string& section, const std::string& key) const {
  const Section* s = FindSection(section);
  if (!s) return std::nullopt;
  for (const std::string& line : s->Lines) {
    if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == '=')
      return line.substr(key.size() + 1);
  }
  return std::nullopt;
}

// Counts the fields as stored: a run such as "7#3" is one field here, unlike the positions in
// MergeLine.
std::string SettingStore::Field(const std::string& section, const std::string& key, int index) const {
  auto values = Values(section, key);
  if (!values || index < 0) return {};
  std::vector<std::string> parts = SplitComma(*values);
  return static_cast<std::size_t>(index) < parts.size() ? parts[static_cast<std::size_t>(index)] : std::string();
}

std::uint32_t SettingStore::HexField(const std::string& section, const std::string& key, int index) const {
  return ParseHex(TrimText(Field(section, key, index)));
}

// Sets the value directly, without a reject list, and an empty value clears the field. Needs an
// index of 0 or more; missing fields are filled with empty ones, so index 3 on "5," gives
// "5,,,x,".
void SettingStore::SetField(const std::string& section, const std::string& key, int index,
                            const std::string& value) {
  Section& s = GetOrAddSection(section);
  std::string* line = FindLine(s, key);
  if (!line) {
    s.Lines.push_back(key + "=");
    line = &s.Lines.back();
  }
  ValueList list = ParseValues(std::string_view(*line).substr(key.size() + 1));
  if (static_cast<std::size_t>(index) >= list.Values.size()) list.Values.resize(static_cast<std::size_t>(index) + 1);
  list.Values[static_cast<std::size_t>(index)] = value;
  list.TrailingComma = true;
  *line = key + "=" + JoinValues(list);
}

void SettingStore::SetHexField(const std::string& section, const std::string& key, int index, std::uint32_t value) {
  SetField(section, key, index, Hex(value));
}

std::vector<SettingStore::ChannelInfo> SettingStore::Channels() const {
  std::vector<ChannelInfo> channels;
  for (const Section& s : sections_) {
    if (s.Name.empty() || s.Name[0] != '3') continue;
    ChannelInfo info;
    // The digits after the "3" are hex, so section "30A" is position 10.
    info.Position = static_cast<int>(ParseHex(std::string_view(s.Name).substr(1)));
    info.Resolution = static_cast<int>(HexField(s.Name, "1", 5));
    info.Name = Field(s.Name, "4", 0);
    channels.push_back(info);
  }
  // Stable, so sections with equal positions keep their order in the text.
  std::stable_sort(channels.begin(), channels.end(),
                   [](const ChannelInfo& a, const ChannelInfo& b) { return a.Position < b.Position; });
  return channels;
}

}  // namespace loggersim
