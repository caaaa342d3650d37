/*
 * Decodes a settings text into the records of a TSetting and offers some edits on such texts as
 * lists of lines. The text is cut into sections of key=value lines, the sections are sorted by
 * their hexadecimal names, and the first character of a name picks the decoder for interfaces,
 * logger, channels or tables. The order matters, because channels are decoded with the sampling
 * rate, channel count and LED count that the logger section sets. One Reader accompanies the whole
 * read and knows the current section and line for log messages. Unreadable numbers become 0 and
 * entries beyond a limit are dropped with a warning, so a bad item does not end the read.
 */
#include "settings/SettingTextReader.h"

#include <atomic>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <exception>

#include "platform/HeapPolicy.h"
#include "settings/ChannelFunctions.h"
#include "settings/LogClient.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

namespace {

// ---- the text as sections of key=value lines --------------------------------

struct IniLine {
  // Both views point into the text handed to Add. Nothing is copied, so that text has to stay
  // alive and unchanged as long as the parsed form is in use.
  std::string_view name;   // text before the first "=", trimmed
  std::string_view value;  // text after it, trimmed
};

struct IniSection {
  std::string_view name;
  std::int32_t order = 0;  // the name read as hexadecimal
  std::size_t first = 0, last = 0;
};

// Parsed as an ini text without comment removal: trailing blanks go, empty
// lines and lines before the first section are dropped, "[name]" opens a
// section (duplicates stay). Lines without "=" carry no key (the checksum
// trailer is one of them) and are left out.
struct SettingIniText {
  // One list shared by all sections. They refer to it by index, so its growth while parsing does
  // not upset them.
  std::vector<IniLine> lines;
  std::vector<IniSection> sections;

  void Add(std::string_view raw) {
    while (!raw.empty() && static_cast<unsigned char>(raw.back()) <= ' ') raw.remove_suffix(1);
    if (raw.empty()) return;
    if (raw.front() == '[') {
      // Text behind the "]" is ignored. A "[" without "]" is no header and goes on as an ordinary
      // line. Leading blanks are not removed before this test, so an indented header is not
      // recognised either.
      const std::size_t close = raw.find(']');
      if (close != std::string_view::npos) {
        sections.push_back({raw.substr(1, close - 1), 0, lines.size(), lines.size()});
        return;
      }
    }
    if (sections.empty()) return;
    const std::size_t eq = raw.find('=');
    if (eq == std::string_view::npos) return;
    // Only the first "=" divides: "4=a=b" has the key "4" and the value "a=b".
    lines.push_back({TrimView(raw.substr(0, eq)), TrimView(raw.substr(eq + 1))});
    // A line belongs to the section opened last, so that section's end moves along with the list.
    sections.back().last = lines.size();
  }

  // Accepts CR, LF and CR LF as line ends, also mixed.
  void AddText(std::string_view text) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c != '\r' && c != '\n') continue;
      Add(text.substr(start, i - start));
      // Skips the LF of a CR LF pair, so that the pair counts as one line end.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
    // The last line needs no line end to count.
    if (start < text.size()) Add(text.substr(start));
  }

  // An element may itself hold several lines. The views point into the strings of the list, so the
  // list must not change during the read.
  void AddLines(const std::vector<std::string>& list) {
    for (const std::string& l : list) AddText(l);
  }

  // The first of several sections with the same name wins here, whereas ReadSections decodes all
  // of them. The pointer holds only until another section is added.
  const IniSection* Find(std::string_view name) const {
    for (const IniSection& s : sections)
      if (SameTextNoCase(s.name, name)) return &s;
    return nullptr;
  }

  std::string_view Value(const IniSection& s, std::string_view key) const {
    for (std::size_t i = s.first; i < s.last; ++i)
      if (SameTextNoCase(lines[i].name, key)) return lines[i].value;
    return {};
  }
};

// The next comma from i, or npos. Items are a few characters long: a plain
// loop beats a library search call per item.
inline std::size_t NextComma(std::string_view v, std::size_t i) {
  // A start at the end of the text gives npos as well; this is how the loops below finish after a
  // trailing comma.
  const char* p = v.data();
  for (const std::size_t n = v.size(); i < n; ++i)
    if (p[i] == ',') return i;
  return std::string_view::npos;
}

// Calls f(position, item) for every non-empty item that is followed by a
// comma; text after the last comma is not a value.
template <class F>
void ForEachItem(std::string_view v, std::int64_t position, F&& f) {
  // An empty item is not passed on but still takes up a position: "A,,C,D" from position 0 calls
  // f(0, "A") and f(2, "C"), and D is lost for want of a comma. A field sent empty therefore keeps
  // its old value, which is what lets a text reduced to its changed fields be read.
  std::size_t i = 0;
  for (;;) {
    const std::size_t comma = NextComma(v, i);
    if (comma == std::string_view::npos) return;
    if (comma > i) f(position, v.substr(i, comma - i));
    ++position;
    i = comma + 1;
  }
}

// The non-empty pieces between commas, the last piece included.
std::vector<std::string_view> Pieces(std::string_view v) {
  // Positions are lost here, unlike in ForEachItem: "A,,C" gives the two pieces A and C. Use it
  // only where empty items carry no meaning.
  std::vector<std::string_view> out;
  std::size_t i = 0;
  for (;;) {
    const std::size_t comma = NextComma(v, i);
    const std::size_t end = comma == std::string_view::npos ? v.size() : comma;
    if (end > i) out.push_back(v.substr(i, end - i));
    if (comma == std::string_view::npos) return out;
    i = comma + 1;
  }
}

std::size_t CountCommas(std::string_view v) { return static_cast<std::size_t>(std::count(v.begin(), v.end(), ',')); }

// The text after the second comma.
std::string_view AfterSecondComma(std::string_view v) {
  // For values that end in a list with commas of its own: "3,1,Run,Stop," gives "Run,Stop,". With
  // fewer than two commas the result is empty.
  std::size_t c = v.find(',');
  if (c != std::string_view::npos) c = v.find(',', c + 1);
  return c == std::string_view::npos ? std::string_view() : v.substr(c + 1);
}

// Takes off one leading 0x7F at most; any further one stays part of the text.
std::string_view DropMarker(std::string_view t) {
  if (!t.empty() && t.front() == '\x7F') t.remove_prefix(1);
  return t;
}

std::string_view TrimRightView(std::string_view t) {
  while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ') t.remove_suffix(1);
  return t;
}

// HexTextToInt with a digit table: the reader's most frequent call.
constexpr std::array<std::int8_t, 256> MakeHexDigitValues() {
  // Entries for characters that are no digits hold -1, which is why the element type is signed.
  // The table is built at compile time.
  std::array<std::int8_t, 256> d{};
  for (auto& c : d) c = -1;
  for (int c = '0'; c <= '9'; ++c) d[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - '0');
  for (int c = 'A'; c <= 'F'; ++c) d[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'A' + 10);
  for (int c = 'a'; c <= 'f'; ++c) d[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'a' + 10);
  return d;
}
constexpr std::array<std::int8_t, 256> kHexDigitValues = MakeHexDigitValues();

// Invalid text and values beyond 32 bits read as 0, as HexTextToInt does.
inline std::int32_t ReaderHex(std::string_view t) {
  // There is no place for a sign, a blank or "0x": such text reads as 0, and so does empty text.
  // "FFFFFFFF" gives -1, because the 32 bits are taken over as they are.
  std::uint64_t value = 0;
  for (char c : t) {
    // The cast to unsigned char is needed: characters from 0x80 on could otherwise give a negative
    // index.
    const int digit = kHexDigitValues[static_cast<unsigned char>(c)];
    if (digit < 0) return 0;
    value = value * 16 + static_cast<std::uint64_t>(digit);
    // Checked after each digit, so the 64-bit sum stays far below its own limit however long the
    // text is.
    if (value > 0xFFFFFFFFu) return 0;
  }
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::uint64_t Hex64(std::string_view t) {
  if (t.empty() || t.size() > 16) {
    // more than 16 digits can still be a number with leading zeros
    while (t.size() > 16 && t.front() == '0') t.remove_prefix(1);
    if (t.empty() || t.size() > 16) return 0;
  }
  std::uint64_t v = 0;
  for (char c : t) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else return 0;
    v = v << 4 | static_cast<std::uint64_t>(d);
  }
  return v;
}

// A long list can be spread over several lines: the key "7:5" splits into text "7" and start 5,
// the position of that line's first item. Without a colon, hasStart is false and the callers begin
// at 0.
struct KeyName {
  std::string_view text;  // before ":"
  bool hasStart = false;
  std::int64_t start = 0;
};

KeyName SplitKey(std::string_view name) {
  const std::size_t colon = name.find(':');
  if (colon == std::string_view::npos) return {name, false, 0};
  return {name.substr(0, colon), true, TextToInt(name.substr(colon + 1))};
}

std::string Bracketed(std::string_view name) { return "[" + std::string(name) + "]"; }

// ---- the reader ------------------------------------------------------------------

class Reader {
public:
  // Keeps a reference only, so the context has to outlive the reader.
  explicit Reader(TSettingTextContext& ctx) : ctx_(ctx) {}

  // Takes the hexadecimal digits as the bit pattern of a 32-bit float: "3F800000" is 1.0. Text
  // that is no hexadecimal number gives the bits 0 and so 0.0, without an error line.
  float Float(std::string_view t) {
    const std::uint32_t bits = static_cast<std::uint32_t>(ReaderHex(t));
    const float f = std::bit_cast<float>(bits);
    // Infinity and NaN, such as "7F800000", are logged and replaced by 0, so that later
    // calculations do not spread them.
    if (!std::isfinite(f)) {
      ProtError("Received invalid hexadecimal float number! Group: " + std::string(section_) + " Line: " + LineText());
      return 0;
    }
    // Magnitudes under 1e-20 become exactly 0, which the comparisons with 0 in the calibration
    // code rely on.
    if (std::fabs(f) < 1e-20f) return 0;
    return f;
  }

  // Forgets the line of the section before, so that a message raised ahead of this section's first
  // line does not quote it.
  void Enter(std::string_view section) {
    section_ = section;
    line_ = nullptr;
    hidden_ = false;
  }
  // Ends the hiding of the line before. Hide therefore has to be called after At, anew for each
  // line with a secret.
  void At(const IniLine& l) {
    line_ = &l;
    hidden_ = false;
  }
  // The current line holds a secret: it is never shown.
  void Hide() { hidden_ = true; }

  // The line being read, for error lines (built only when needed).
  std::string LineText() const {
    // Asked first, so that neither the log nor the context gets to see a hidden line.
    if (hidden_) return "<hidden>";
    if (!line_) return fixedLine_;
    std::string t(line_->name);
    t += '=';
    t += line_->value;
    return t;
  }

  // Copies into strings of the context, because the views are worth nothing once the caller's text
  // is gone. For a hidden last line the context receives "<hidden>".
  void Finish() {
    ctx_.CurrentSection.assign(section_);
    ctx_.CurrentLine = LineText();
  }

  // A count or position from the text beyond what the record holds.
  void Dropped(std::string_view what) {
    ProtWarning("Settings text: " + std::string(what) + " in " + Bracketed(section_) + " beyond the limit dropped");
  }

  TSettingTextContext& ctx_;
  std::string_view section_;
  std::string fixedLine_;  // the line when it does not come from a parsed text

private:
  // Points into the parsed lines, so that list must not grow while a read is running.
  const IniLine* line_ = nullptr;
  bool hidden_ = false;
};

// Puts v at position p of a list that grows up to the limit.
template <class T>
bool PutAt(std::vector<T>& list, std::int64_t p, const T& v) {
  // A position can be negative, since it may come from the text behind a key's colon.
  if (p < 0 || p >= MaxTextListEntries) return false;
  // Grows but does not shrink. With two entries present, writing position 5 makes the list six
  // long, and positions 2 to 4 hold default values.
  if (static_cast<std::size_t>(p) >= list.size()) list.resize(static_cast<std::size_t>(p) + 1);
  list[static_cast<std::size_t>(p)] = v;
  return true;
}

// List keys: the non-empty pieces from the start position on.
template <class T>
void FillList(Reader& r, std::vector<T>& list, std::string_view value, std::int64_t start) {
  // Collected in a flag, so that a line with many surplus entries gives one warning.
  bool dropped = false;
  std::int64_t p = start;
  // Empty pieces take no position: "A,,B" from start 0 fills entries 0 and 1. The last piece
  // counts even without a comma, and entries behind the last one written keep their old value.
  for (std::string_view piece : Pieces(value)) dropped |= !PutAt(list, p++, static_cast<T>(ReaderHex(piece)));
  if (dropped) r.Dropped("list entries");
}

// ---- logger section ----------------------------------------------------------------

bool RateDivKey(std::string_view key, std::int64_t& list) {
  // Recognises "11" followed by a decimal list number: "110" is list 0 and "1112" is list 12.
  // Plain "11" is too short for this and stays the key 0x11 of the base rates.
  if (key.size() < 3 || key.substr(0, 2) != "11") return false;
  std::int64_t n = 0;
  for (char c : key.substr(2)) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
    // Keeps n from overflowing. The remaining characters need no check, because the caller refuses
    // a number this large anyway.
    if (n > 1000000) break;
  }
  list = n;
  return true;
}

void ReadLoggerLine(Reader& r, TLoggerSetting& l, const KeyName& k, std::string_view v) {
  std::int64_t divList;
  // Has to come before the key is read as hexadecimal, where "110" would be 0x110 and match no
  // case.
  if (RateDivKey(k.text, divList)) {
    // One list per base rate; the record has room for as many as there are
    // base-rate slots.
    if (divList >= PossibleBaseRateSlots) {
      r.Dropped("rate divider list");
      return;
    }
    // Makes the array end at this list and cuts off any above it, so the lines have to arrive in
    // rising order of their list numbers.
    l.RateDivArrayArray.resize(static_cast<std::size_t>(divList) + 1);
    TLoggerRateDivArray& list = l.RateDivArrayArray.back();
    const std::vector<std::string_view> pieces = Pieces(v);
    // The number of commas sets the length: "4,2,1," gives three dividers, while "4,2,1" gives 4
    // and 2. Where an item is empty the later ones move up and the end is filled with 0.
    list.assign(CountCommas(v), 0);
    for (std::size_t i = 0; i < list.size() && i < pieces.size(); ++i) list[i] = ReaderHex(pieces[i]);
    return;
  }
  const std::int32_t key = ReaderHex(k.text);
  const std::int64_t start = k.hasStart ? k.start : 0;
  bool dropped = false;
  switch (key) {
    case 0x1:
      ForEachItem(v, start, [&](std::int64_t p, std::string_view t) {
        switch (p) {
          case 0: l.Name = TrimRightView(t); break;
          case 1: l.SamplingRate = ReaderHex(t); break;
          case 2: l.RecordableChannels = static_cast<std::uint16_t>(ReaderHex(t)); break;
          case 3: l.AdditionalChannels = static_cast<std::uint16_t>(ReaderHex(t)); break;
          case 4: l.Zabrin1 = static_cast<std::uint16_t>(ReaderHex(t)); break;
          case 5: l.Zabrin2 = static_cast<std::uint16_t>(ReaderHex(t)); break;
          case 6: l.TabellenAnzahl = static_cast<std::uint16_t>(ReaderHex(t)); break;
          case 7:
            l.InfoLine = DropMarker(t);
            l.GotInfoLine = true;
            break;
          default: break;
        }
      });
      // Done after the loop, so that it is right even when the line brought only one of the two
      // counts. ReadChannelSection measures channel numbers against it, which is why the logger
      // section has to be read first.
      l.ChannelCount = static_cast<std::uint16_t>(l.RecordableChannels + l.AdditionalChannels);
      break;
    case 0x2: {
      // Maps the position in the line to its field. The order is that of the text, and the bound
      // in the loop has to match the table's length.
      std::int32_t* f[] = {&l.Status.Typ,   &l.Status.SubTyp, &l.Status.Mode,        &l.Status.Status,
                           &l.Status.Error, &l.Status.Resets, &l.Status.TotalResets, &l.Status.RateDivSelection};
      ForEachItem(v, start, [&](std::int64_t p, std::string_view t) {
        if (p >= 0 && p < 8) *f[p] = ReaderHex(t);
      });
      break;
    }
    case 0x3: {
      TLoggerMemory& m = l.Memory;
      // Unlike the other records, this one starts afresh: an item left empty ends as 0 and does
      // not keep its old value. VectorSize and VectorTime, which the line does not carry, are
      // cleared as well.
      m = TLoggerMemory{};
      std::int32_t* f[] = {&m.AktBank,      &m.Pointer,      &m.Error,          &m.StopAdresse,     &m.SpeicherLaeufe,
                           &m.BankSize,     &m.AnzBank,      &m.Compression,    &m.DealerSettSize,  &m.FactorySettSize,
                           &m.FastChannels, &m.HalfChannels, &m.QuarterChannels, &m.MaxSpread,      &m.OverSChCount,
                           &m.OverSampFactor};
      ForEachItem(v, start, [&](std::int64_t p, std::string_view t) {
        if (p < 0 || p >= 16) return;
        *f[p] = ReaderHex(t);
        // Item 10 is the first of the six channel-count fields. If it does not come, the flag
        // stays false and tells zeros that were not received from real ones.
        if (p == 10) m.GotChannelCount = true;
      });
      if (m.AnzBank == 0xFFFF) m.AnzBank = 0;
      break;
    }
    case 0x4: {
      TLoggerVersion& ver = l.Version;
      // Once a serial number is known, the whole line is skipped, so another text read into the
      // same setting does not replace the version data. To read them again, SerienNr has to be 0
      // first.
      if (ver.SerienNr != 0) break;
      ver.GotFWDef = false;
      ForEachItem(v, start, [&](std::int64_t p, std::string_view t) {
        switch (p) {
          case 0: ver.Date = t; break;
          case 1: ver.Time = t; break;
          case 2: ver.Typ = ReaderHex(t); break;
          case 3: ver.SerienNr = ReaderHex(t); break;
          case 4: ver.SoftwareNr = ReaderHex(t); break;
          case 5: ver.Quarz = ReaderHex(t); break;
          case 6: ver.HardwareNr = ReaderHex(t); break;
          case 7: ver.RevisionsNr = ReaderHex(t); break;
          case 8: ver.BootVer = ReaderHex(t); break;
          case 9: ver.BootType = ReaderHex(t); break;
          case 10: ver.CompilerNr = ReaderHex(t); break;
          case 11:
            ver.HW_Typ = ReaderHex(t);
            ver.GotFWDef = true;
            break;
          case 12: ver.FW_Version = ReaderHex(t); break;
          case 13: ver.FW_Revision = ReaderHex(t); break;
          case 14: ver.FW_Number = ReaderHex(t); break;
          case 15: ver.FW_Name = t; break;
          case 16: ver.MinTelvanover = ReaderHex(t); break;
          case 17: ver.KernelVer = ReaderHex(t); break;
          case 18: ver.BootRevision = ReaderHex(t); break;
          case 19: ver.Boot_Name = t; break;
          case 20: ver.BootDate = t; break;
          case 21: ver.BootTime = t; break;
          default: break;
        }
      });
      break;
    }
    case 0x5: {
      TLoggerComm& c = l.Comm;
      // Set ahead of the loop so that a line without the fifth item ends as "none sent"; the other
      // fields keep their values when left empty.
      c.ComType = -1;
      ForEachItem(v, start, [&](std::int64_t p, std::string_view t) {
        switch (p) {
          case 0: c.Adresse = ReaderHex(t); break;
          case 1: c.COMBaud = RateCodeToBaud(ReaderHex(t)); break;
          case 2: c.DTXBaud = RateCodeToBaud(ReaderHex(t)); break;
          case 3: c.BufferSize = ReaderHex(t); break;
          case 4: c.ComType = static_cast<std::int8_t>(ReaderHex(t)); break;
          default: break;
        }
      });
      break;
    }
    case 0x6: {
      TLoggerComm& c = l.Comm;
      // Each line replaces the list, and a start position in the key is ignored, so one line has
      // to carry all the rates.
      c.PossibleRates.clear();
      ForEachItem(v, 0, [&](std::int64_t, std::string_view t) {
        const std::int32_t rate = ReaderHex(t);
        // Depends on the address that key 5 sets, so the line with key 5 has to stand before this
        // one. From address 0xF0 on, the numbers are kept as sent and not decoded.
        c.PossibleRates.push_back(c.Adresse < 0xF0 ? RateCodeToBaud(rate) : rate);
      });
      break;
    }
    case 0x7:
      ForEachItem(v, start, [&](std::int64_t p, std::string_view t) { dropped |= !PutAt(l.Debug, p, ReaderHex(t)); });
      if (dropped) r.Dropped("debug words");
      break;
    case 0x8: l.FormatFunc = v; break;
    case 0x9: {
      TLoggerDisplay& d = l.Display;
      std::int32_t* f[] = {&d.Status, &d.AktPage, &d.BackLight, &d.Contrast, &d.Brightness};
      ForEachItem(v, start, [&](std::int64_t p, std::string_view t) {
        if (p >= 0 && p < 5) {
          *f[p] = ReaderHex(t);
          return;
        }
        if (p < 5) return;
        // From position 5 on, masks and times alternate: 5 and 6 belong to entry 0, and position 8
        // is the time of entry 1.
        const std::int64_t k = (p - 5) / 2;
        if (k >= MaxTextListEntries) {
          dropped = true;
          return;
        }
        // A mask sets the length to exactly its own entry, which removes leftovers of a longer
        // list read earlier. A time only extends the list, for the case that its mask was sent
        // empty.
        if ((p - 5) % 2 == 0) d.AlarmFlashRecs.resize(static_cast<std::size_t>(k) + 1);
        else if (d.AlarmFlashRecs.size() <= static_cast<std::size_t>(k))
          d.AlarmFlashRecs.resize(static_cast<std::size_t>(k) + 1);
        TFlashRec& rec = d.AlarmFlashRecs[static_cast<std::size_t>(k)];
        ((p - 5) % 2 == 0 ? rec.Mask : rec.Time) = ReaderHex(t);
      });
      d.Line9Received = true;
      if (dropped) r.Dropped("alarm flash entries");
      break;
    }
    case 0xA: l.Display.DimensionList = v; break;
    case 0xB:
      ForEachItem(v, start, [&](std::int64_t p, std::string_view t) {
        if (p == 0) l.OpModes.PossibleOpModes = ReaderHex(t);
        else if (p == 1) l.OpModes.CurrentOpMode = ReaderHex(t);
      });
      // The names are separated by commas too, so they are kept as one text and not taken item by
      // item.
      l.OpModes.OpModeList = AfterSecondComma(v);
      l.OpModes.GotOpModes = true;
      break;
    case 0xC: {
      TLoggerStrLength& s = l.StrLength;
      std::int32_t* f[] = {&s.Name, &s.Dimension, &s.Prefix, &s.SensorInfo, &s.SensorSerNum};
      ForEachItem(v, start, [&](std::int64_t p, std::string_view t) {
        if (p < 0 || p >= 5) return;
        *f[p] = ReaderHex(t);
        s.GotStrLength = true;
      });
      // Applies even when the line has no usable item. It is the same 8 that
      // RestoreLongChannelNames assumes when no lengths were received.
      if (s.Name < 8) s.Name = 8;
      break;
    }
    case 0xD: {
      TLoggerTimeRec& t = l.TimeRec;
      ForEachItem(v, start, [&](std::int64_t p, std::string_view x) {
        switch (p) {
          case 0: t.YearStr = x; break;
          case 1: t.MonthStr = x; break;
          case 2: t.DayStr = x; break;
          case 3: t.HourStr = x; break;
          case 4: t.MinStr = x; break;
          case 5: t.SecStr = x; break;
          default: break;
        }
      });
      t.GotTimeRec = true;
      break;
    }
    case 0xE: {
      TLoggerMountPos& m = l.MountPos;
      ForEachItem(v, start, [&](std::int64_t p, std::string_view t) {
        switch (p) {
          case 0: m.AngleX = static_cast<std::int16_t>(ReaderHex(t)); break;
          case 1: m.AngleY = static_cast<std::int16_t>(ReaderHex(t)); break;
          case 2: m.AngleZ = static_cast<std::int16_t>(ReaderHex(t)); break;
          case 3: m.Regression = ReaderHex(t); break;
          default: return;
        }
        // Positions outside the record return before this, so the flag means that at least one
        // real field came.
        m.GotMountPos = true;
      });
      break;
    }
    // Only the presence of the line is noted; its value is not read.
    case 0xF: l.Version.GotKitLine = true; break;
    case 0x10: {
      TLoggerLEDLine& led = l.LEDLine;
      std::int32_t* f[] = {&led.LEDCount, &led.PosLEDColors, &led.UsableLEDColors, &led.MaxSecondChSteps};
      ForEachItem(v, start, [&](std::int64_t p, std::string_view t) {
        if (p < 0) return;
        // Positions 0 to 3 are the counts and 4 to 23 the colours. LEDCount decides how key B of
        // the channels is divided up.
        if (p < 4) *f[p] = ReaderHex(t);
        else if (p < 4 + LEDLineColors) led.PosLEDColorArray[static_cast<std::size_t>(p - 4)] = ReaderHex(t);
        else {
          dropped = true;
          return;
        }
        led.GotLEDLine = true;
      });
      if (dropped) r.Dropped("LED colours");
      break;
    }
    case 0x11:
      ForEachItem(v, start, [&](std::int64_t p, std::string_view t) {
        if (p < 0 || p >= PossibleBaseRateSlots) {
          dropped = true;
          return;
        }
        // Slots that the line leaves out keep what an earlier read put there.
        l.PossibleBaseRates[static_cast<std::size_t>(p)] = ReaderHex(t);
        l.GotPossibleRates = true;
      });
      if (dropped) r.Dropped("base rates");
      break;
    case 0x13: {
      TLoggerFirmwareModuleList& m = l.FirmwareModuleList;
      m.GotFirmwareModuleList = true;
      const std::vector<std::string_view> pieces = Pieces(v);
      // Sized by the commas, filled from the non-empty pieces: "A,,B," makes three entries, which
      // hold A, B and an empty text.
      m.ModuleList.assign(CountCommas(v), std::string());
      for (std::size_t i = 0; i < m.ModuleList.size() && i < pieces.size(); ++i) m.ModuleList[i] = pieces[i];
      break;
    }
    default:
      // Sixteen keys for the sixteen groups of the record: 0xB3 goes to index 3. Any other unknown
      // key is ignored.
      if (key >= 0xB0 && key <= 0xBF) {
        TLoggerAddOpModes& a = l.AdditionalOpModes[static_cast<std::size_t>(key - 0xB0)];
        ForEachItem(v, start, [&](std::int64_t p, std::string_view t) {
          if (p == 0) a.OpModeName = t;
          else if (p == 1) a.CurrentOpMode = ReaderHex(t);
        });
        a.OpModeList = AfterSecondComma(v);
        a.GotOpModes = true;
      }
      break;
  }
}

// ---- interface sections ------------------------------------------------------------

void ReadCanLoad(Reader& r, TCanLoad& load, std::string_view v, std::int64_t start) {
  bool dropped = false;
  ForEachItem(v, start, [&](std::int64_t p, std::string_view t) {
    const std::int32_t x = ReaderHex(t);
    switch (p) {
      case 0:
        load.BusLoad = x;
        load.Received = true;
        return;
      case 1: load.MaxLoad = x; return;
      case 2: {
        // NumberOfIDs keeps the number as sent, even where the array is cut to the limit; a
        // negative number makes the array empty.
        load.NumberOfIDs = x;
        std::int64_t n = std::max<std::int64_t>(x, 0);
        if (n > MaxTextListEntries) {
          n = MaxTextListEntries;
          dropped = true;
        }
        load.LoadArray.resize(static_cast<std::size_t>(n));
        return;
      }
      default: break;
    }
    if (p < 3) return;
    // Three items make an entry: position 7 gives entry 1 and remainder 1, thus its AvgRecTime.
    const std::int64_t e = (p - 3) / 3;
    // The array has the length that item 2 announced, in this line or an earlier one. Items beyond
    // it are ignored without a warning.
    if (e >= static_cast<std::int64_t>(load.LoadArray.size())) return;
    TSingleCanLoadEntry& entry = load.LoadArray[static_cast<std::size_t>(e)];
    switch ((p - 3) % 3) {
      case 0: entry.ID = x; break;
      case 1: entry.AvgRecTime = x; break;
      default: entry.Count = x; break;
    }
  });
  if (dropped) r.Dropped("CAN load entries");
}

// Applies one key line to whichever interface record std::visit finds. The same key means
// something else in each overload: key 3 holds send ids for CAN but the gateway for TCP. The
// object lives for one line only, since it holds a reference and a view.
struct InterfaceLine {
  Reader& r;
  std::int32_t key;
  std::string_view v;
  std::int64_t start;

  template <class F>
  void Positions(F&& f) {
    ForEachItem(v, start, std::forward<F>(f));
  }

  // An interface without a record of its own ignores the keys from 2 on.
  void operator()(std::monostate&) {}

  void operator()(TCanInterface& c) {
    switch (key) {
      case 2: {
        int values = 0;
        // Slots 3 and 4 are empty because the timing registers are bytes. The loop handles these
        // two positions before it uses the table.
        std::int32_t* f[] = {&c.GlobalMaskShort, &c.GlobalMaskLong, &c.MaskLastMessage, nullptr, nullptr,
                             &c.BaseCanId,       &c.CanParam,       &c.SendCycleTime,   &c.MaxIdsPerCycle,
                             &c.CurIdsPerCycle};
        Positions([&](std::int64_t p, std::string_view t) {
          ++values;
          if (p == 3) c.BitTimingRegister[0] = static_cast<std::uint8_t>(ReaderHex(t));
          else if (p == 4) c.BitTimingRegister[1] = static_cast<std::uint8_t>(ReaderHex(t));
          else if (p >= 0 && p < 10) *f[p] = ReaderHex(t);
        });
        // Counts the non-empty items, not the positions, so eight values have to be present. A
        // line reduced to a few changed fields leaves the flag as it was.
        if (values > 7) c.HasCycleData = true;
        break;
      }
      case 3: FillList(r, c.SendIds, v, start); break;
      case 8: FillList(r, c.RoutingIds, v, start); break;
      case 9: ReadCanLoad(r, c.CanLoad, v, start); break;
      default: break;
    }
  }

  void operator()(TSerialInterface& s) {
    switch (key) {
      case 2: {
        std::int32_t* f[] = {&s.FrameHeader, &s.FrameLength, &s.FrameOffset, &s.PageOffset, &s.ChecksumType};
        // A second table because these fields are one byte wide. It starts at position 5, so
        // position 7 is b[2], ByteOrWord0.
        std::uint8_t* b[] = {&s.PageId0, &s.PageId1, &s.ByteOrWord0, &s.ByteOrWord1, &s.ByteOrWord2, &s.ByteOrWord3};
        Positions([&](std::int64_t p, std::string_view t) {
          if (p >= 0 && p < 5) *f[p] = ReaderHex(t);
          else if (p >= 5 && p < 11) *b[p - 5] = static_cast<std::uint8_t>(ReaderHex(t));
          else if (p == 11) s.IntelEncoded = ReaderHex(t);
        });
        s.HasSerialFrame = true;
        break;
      }
      case 3: {
        std::int32_t* f[] = {&s.SioToCanId, &s.CanToSioId, &s.RoutingInterface};
        Positions([&](std::int64_t p, std::string_view t) {
          if (p >= 0 && p < 3) *f[p] = ReaderHex(t);
        });
        break;
      }
      case 4: {
        std::int32_t* f[] = {&s.XonXoff, &s.RtsCts, &s.SioBufferSize, &s.SioWaitTime};
        Positions([&](std::int64_t p, std::string_view t) {
          if (p >= 0 && p < 4) *f[p] = ReaderHex(t);
        });
        s.HasSioSetting = true;
        break;
      }
      default: break;
    }
  }

  // One item is one hexadecimal byte: "C0," stores 192. Items beyond the array's length are
  // ignored, and empty ones leave their byte alone.
  template <std::size_t N>
  void Bytes(std::array<std::uint8_t, N>& a) {
    Positions([&](std::int64_t p, std::string_view t) {
      if (p >= 0 && p < static_cast<std::int64_t>(N)) a[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(ReaderHex(t));
    });
  }

  void operator()(TTcpInterface& t) {
    switch (key) {
      case 2: Bytes(t.IpAddress); break;
      case 3: {
        // Split by Pieces, so the fourth byte counts even when no comma follows it, which the
        // Bytes form would drop.
        std::int64_t p = start;
        for (std::string_view piece : Pieces(v)) {
          if (p >= 0 && p < 4) t.Gateway[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(ReaderHex(piece));
          ++p;
        }
        break;
      }
      case 4: Bytes(t.SubnetMask); break;
      case 5: Bytes(t.MacAddress); break;
      case 6: {
        std::int32_t* f[] = {&t.TimeOut, &t.TcpParam1, &t.TcpParam2, &t.TcpParam3};
        Positions([&](std::int64_t p, std::string_view x) {
          if (p >= 0 && p < 4) *f[p] = ReaderHex(x);
        });
        break;
      }
      default: break;
    }
  }

  void operator()(TRadioInterface& radio) {
    switch (key) {
      case 2:
        Positions([&](std::int64_t p, std::string_view t) {
          if (p == 0) radio.RadioChannel = static_cast<std::uint8_t>(ReaderHex(t));
          else if (p == 1) radio.BaseFrequency = ReaderHex(t);
          else if (p == 2) radio.TransmitPower = static_cast<std::int8_t>(ReaderHex(t));
        });
        break;
      case 3: FillList(r, radio.RadioList3, v, start); break;
      case 4:
        Positions([&](std::int64_t p, std::string_view t) {
          if (p == 0) radio.RadioParam = ReaderHex(t);
          else if (p == 1) radio.ModulationMode = ReaderHex(t);
        });
        // The list has commas of its own and is taken whole, with the two numbers in front cut
        // off.
        radio.ModulationList = AfterSecondComma(v);
        break;
      case 8: FillList(r, radio.RadioBaudRates, v, start); break;
      case 9:
        Positions([&](std::int64_t p, std::string_view t) {
          if (p == 0) radio.RadioChannelCount = ReaderHex(t);
        });
        radio.HasChannelCount = true;
        break;
      case 0xA: FillList(r, radio.TransmitPowers, v, start); break;
      default: break;
    }
  }

  void CcpHead(TCcpInterface& c) {
    Positions([&](std::int64_t p, std::string_view t) {
      switch (p) {
        case 0: c.ModuleAddress = ReaderHex(t); break;
        case 1: c.SendId = ReaderHex(t); break;
        case 2: c.ReceiveId = ReaderHex(t); break;
        case 3:
          c.CcpFormat = ReaderHex(t);
          // Follows from bit 2 of the format and is renewed with it: format 6 switches burst mode
          // on, format 3 off.
          c.BurstMode = (c.CcpFormat & 4) != 0;
          break;
        default: break;
      }
    });
  }

  void Routes(TCcpInterface& c) {
    // Each line replaces the list. Keys 8 and 9 both end here, so the later of two such lines
    // decides.
    c.Routes.clear();
    for (std::string_view piece : Pieces(v)) {
      if (c.Routes.size() >= MaxTextListEntries) {
        r.Dropped("routes");
        break;
      }
      c.Routes.push_back(ReaderHex(piece));
    }
  }

  // Send ids at key 3 move the other lists up by one against the plain form below: DaqIds are key
  // 4 here and key 3 there. The shared fields of key 2 go through CcpHead in both.
  void operator()(TCcpVariantInterface& c) {
    switch (key) {
      case 2: CcpHead(c); break;
      case 3: FillList(r, c.SendIds, v, start); break;
      case 4: FillList(r, c.DaqIds, v, start); break;
      case 5: FillList(r, c.EventIds, v, start); break;
      case 6: FillList(r, c.EventTimes, v, start); break;
      case 7: FillList(r, c.DaqSizes, v, start); break;
      case 8:
      case 9: Routes(c); break;
      default: break;
    }
  }

  void operator()(TCcpInterface& c) {
    switch (key) {
      case 2: CcpHead(c); break;
      case 3: FillList(r, c.DaqIds, v, start); break;
      case 4: FillList(r, c.EventIds, v, start); break;
      case 5: FillList(r, c.EventTimes, v, start); break;
      case 6: FillList(r, c.DaqSizes, v, start); break;
      case 8:
      case 9: Routes(c); break;
      default: break;
    }
  }

  void operator()(TGsmInterface& g) {
    if (key == 2) {
      Positions([&](std::int64_t p, std::string_view t) {
        t = DropMarker(t);
        switch (p) {
          case 0: g.ProviderPin = t; break;
          case 1: g.ProviderAddress = t; break;
          case 2: g.ProviderUser = t; break;
          case 3: g.ProviderPassword = t; break;
          default: break;
        }
      });
    } else if (key == 3) {
      // The six texts keep their places: an empty one (even the first)
      // reads as empty.
      std::vector<std::string_view> pieces;
      std::size_t i = 0;
      // Here the text after the last comma is a piece too, so "a," sets the address to "a" and the
      // port to an empty text. Fields for which no piece is left keep their value, and pieces from
      // the seventh on are ignored.
      for (;;) {
        const std::size_t comma = v.find(',', i);
        pieces.push_back(v.substr(i, comma == std::string_view::npos ? std::string_view::npos : comma - i));
        if (comma == std::string_view::npos) break;
        i = comma + 1;
      }
      // Slot 1 is the port, which has a type of its own. The branches below take n = 1, 4 and 5
      // first, so neither the null pointer nor a place behind the table is used.
      ShortString<32>* f32[] = {&g.FtpAddress, nullptr, &g.FtpUser, &g.FtpPassword};
      for (std::size_t n = 0; n < pieces.size() && n < 6; ++n) {
        if (n == 1) g.FtpPort = pieces[n];
        else if (n == 4) g.FtpPath = pieces[n];
        else if (n == 5) g.FtpFileName = pieces[n];
        else *f32[n] = pieces[n];
      }
    }
  }

  void Devices(std::vector<TBtSinglePeripheralDevice>& devices) {
    const std::vector<std::string_view> pieces = Pieces(v);
    // Four pieces make a device and an incomplete rest is dropped: ten pieces give two devices.
    // Since Pieces skips empty items, all four texts of a device need content to keep the groups
    // aligned. The old list is replaced.
    devices.assign(std::min<std::size_t>(pieces.size() / 4, MaxTextListEntries), TBtSinglePeripheralDevice{});
    for (std::size_t i = 0; i < devices.size(); ++i) {
      devices[i].Typ = ReaderHex(pieces[4 * i]);
      devices[i].ConnectionStatus = ReaderHex(pieces[4 * i + 1]);
      devices[i].CentralHwAdress = pieces[4 * i + 2];
      devices[i].Name = pieces[4 * i + 3];
    }
  }

  template <class Bt>
  void Bluetooth(Bt& b, std::vector<TBtSinglePeripheralDevice>& devices) {
    // Both Bluetooth roles use the same keys and differ only in the list that key 2 fills:
    // Peripherals for the central role, Services for the peripheral one.
    if (key == 2) Devices(devices);
    else if (key == 3) {
      const std::vector<std::string_view> pieces = Pieces(v);
      if (!pieces.empty()) b.HwAddress = pieces.front();
    }
  }

  void operator()(TBtCentralInterface& b) { Bluetooth(b, b.Peripherals); }
  void operator()(TBtPeripheralInterface& b) { Bluetooth(b, b.Services); }

  void Options(TOptionList& list) {
    // The start position from the key lets a long list of options continue on further lines.
    std::int64_t p = start;
    bool dropped = false;
    for (std::string_view piece : Pieces(v)) dropped |= !PutAt(list, p++, ShortString<32>(piece));
    if (dropped) r.Dropped("options");
  }

  void operator()(TGoProInterface& g) {
    // Fields go by piece, not by comma position: an empty item moves the later ones forward, so
    // keys 2 and 3 have to be sent without gaps.
    const std::vector<std::string_view> pieces = Pieces(v);
    switch (key) {
      case 2: {
        std::int32_t* f[] = {&g.CameraMode, &g.VideoResolution, &g.Fps, &g.Fov, &g.PhotoResolution, &g.Orientation,
                             &g.Profile};
        for (std::size_t i = 0; i < pieces.size() && i < 7; ++i) *f[i] = ReaderHex(pieces[i]);
        break;
      }
      case 3:
        for (std::size_t i = 0; i < pieces.size() && i < 4; ++i) {
          switch (i) {
            case 0: g.CameraStatus = ReaderHex(pieces[i]); break;
            case 1: g.SerialNumber = pieces[i]; break;
            case 2: g.Appearance = pieces[i]; break;
            default: g.CameraType = pieces[i]; break;
          }
        }
        break;
      case 4: Options(g.ModeOptions); break;
      case 5: Options(g.ResolutionOptions); break;
      case 6: Options(g.FpsOptions); break;
      case 7: Options(g.FovOptions); break;
      case 8: Options(g.PhotoOptions); break;
      case 9: Options(g.OrientationOptions); break;
      case 0xA: Options(g.ProfileOptions); break;
      case 0xB: FillList(r, g.RecordChannels, v, start); break;
      case 0xC:
        if (!pieces.empty()) g.HwAddress = pieces.front();
        break;
      default: break;
    }
  }
};

// ---- channel sections --------------------------------------------------------------

struct ChannelScope {
  T_Channels* channels;                 // created on the first channel section when absent
  // Where the channel list is created if the setting has none yet; channels then points into it.
  ValuePtr<T_Channels>* owner;
  TLoggerSetting& logger;
  // A reference and not a copy, because the logger section of the same text may set the flag
  // before the channels are read.
  const bool& loggerRead;
  bool& channelRead;
  std::vector<bool> written;  // positions filled by this read
  // Tells the clean-up in ReadSections that channels is set and its offsets have to be worked out
  // anew.
  bool any = false;
};

void ReadChannelKey4(TLoggerChannel& ch, std::string_view v, bool shadowMerge) {
  // Declared out here because v may be pointed at it below and is then read until the end of the
  // function.
  std::string line;
  std::string sensor;
  bool opened = false;
  const std::size_t open = v.find(",\"");
  if (open != std::string_view::npos) {
    opened = true;
    const std::size_t close = v.rfind("\",");
    // The distance of 2 keeps a single quote from serving as both start and end. If no closing
    // quote is found, the sensor text becomes empty.
    if (close != std::string_view::npos && close >= open + 2) {
      sensor = DropMarker(TrimView(v.substr(open + 2, close - open - 2)));
      // The quoted text may contain commas, so it is taken out before the items are split:
      // A,V,,0,"x,y",5,77, becomes A,V,,0, ,5,77, with x,y as the sensor text. The blank put in
      // its place keeps item 4 from being empty; without it the loop would skip the item and
      // GotSensorInfo would stay unset.
      line.assign(v.substr(0, open + 1));
      line += ' ';
      line += v.substr(close + 1);
      v = line;
    }
  }
  TName& n = ch.Name;
  if (opened) n.SensorInfo = sensor;
  // The Got flags tell what the device itself sent. A merge of stored data may fill in the texts
  // but leaves the flags alone.
  if (!shadowMerge) n.GotSensorInfo = n.GotSensorTyp = n.GotSensorSerNum = false;
  ForEachItem(v, 0, [&](std::int64_t p, std::string_view raw) {
    const std::string_view t = DropMarker(raw);
    switch (p) {
      case 0: n.Name = TrimView(t); break;
      case 1: n.Dimension = TrimRightView(t); break;
      case 2: n.Prefix = TrimRightView(t); break;
      case 3: n.PossibleDims = ReaderHex(t); break;
      case 4:
        if (!opened) n.SensorInfo = t;
        if (!shadowMerge) n.GotSensorInfo = true;
        break;
      case 5:
        n.SensorTyp = ReaderHex(t);
        if (!shadowMerge) n.GotSensorTyp = true;
        break;
      case 6:
        n.SensorSerNum = t;
        if (!shadowMerge) n.GotSensorSerNum = true;
        break;
      default: break;
    }
  });
}

void ReadChannelKey3(Reader& r, TLoggerChannel& ch, std::string_view v) {
  TCalc& c = ch.Calc;
  TCalibration& cal = c.Calibration;
  ForEachItem(v, 0, [&](std::int64_t p, std::string_view t) {
    switch (p) {
      // The writer sends Multi as a 16-bit signed number, which is all a
      // device keeps of it; read the same way, 0x8000 and FFFF8000 agree.
      case 0: c.Multi = HexTextToSmallInt(t); break;
      case 1: c.Divi = ReaderHex(t); break;
      case 2: c.Offset = HexTextToSmallInt(t); break;
      case 3: cal.M1 = r.Float(t); break;
      case 4: cal.M2 = r.Float(t); break;
      case 5: cal.D1 = r.Float(t); break;
      case 6: cal.D2 = r.Float(t); break;
      case 7:
        c.DataType = ReaderHex(t) & 3;
        c.GotDataType = true;
        break;
      case 8:
        c.MaskValue = ReaderHex(t);
        c.GotMask = true;
        break;
      default: break;
    }
  });
  // Remembered because the flag is cleared for the steps below, which set it again when they fill
  // in the calibration.
  const bool wasCalculated = c.CalibrationCalculated;
  c.CalibrationCalculated = false;
  // Works on the calibration as received, so it has to run before the lines below change it.
  if (c.Multi == 0) CalibrationToMultiDivi(ch, false);
  // With M1 at 0 the other three are cleared as well, which leads into the replacement below.
  if (cal.M1 == 0) cal.M2 = cal.D1 = cal.D2 = 0;
  // Must stand before the test for 0: a D2 of 5e-11 is taken as 0 and does not count as a
  // calibration.
  if (std::fabs(cal.D2) < 1e-10f) cal.D2 = 0;
  if (cal.D1 == 0 && cal.D2 == 0) {
    // D1 and D2 both 0 mean that no complete calibration came. D2 becomes 1, and M1 and M2 are
    // worked out only if they are 0 too; otherwise the received ones stay.
    cal.D2 = 1;
    c.CalibrationCalculated = true;
    if (cal.M1 == 0 && cal.M2 == 0) {
      if (c.Divi == 0) {
        cal.M1 = static_cast<float>(c.Multi);
        cal.M2 = static_cast<float>(c.Offset);
      } else {
        // Multi 10, Divi 4 and Offset 3 give M1 = 2.5 and M2 = -3 * 2.5 = -7.5. Divi 0 is handled
        // apart to avoid the division. The offset is widened to 64 bits before its sign changes,
        // so the smallest 32-bit number cannot overflow.
        cal.M1 = static_cast<float>(static_cast<double>(c.Multi) / c.Divi);
        cal.M2 = static_cast<float>(static_cast<double>(-static_cast<std::int64_t>(c.Offset)) * cal.M1) + 0.0f;  // no -0
      }
    }
  }
  // Once set, the mark survives a further read of this key.
  if (wasCalculated) c.CalibrationCalculated = true;
}

void ReadChannelKey5(TLoggerChannel& ch, std::string_view v) {
  TFormat& f = ch.Format;
  ForEachItem(v, 0, [&](std::int64_t p, std::string_view t) {
    const std::int32_t x = ReaderHex(t);
    switch (p) {
      case 0: f.TabNr = x; break;
      case 1:
        // One number holds both parts: 0x52 gives Pre 5 and Post 2. The unsigned shift keeps a
        // number with its top bit set from filling up with ones.
        f.Format.Pre = static_cast<std::uint8_t>(static_cast<std::uint32_t>(x) >> 4);
        f.Format.Post = static_cast<std::uint8_t>(x & 0xF);
        break;
      case 2: f.Filter = x; break;
      case 3: f.Size = x; break;
      case 4: f.MinScal = x; break;
      case 5: f.MaxScal = x; break;
      default: break;
    }
  });
}

void ReadChannelKey7(Reader& r, TLoggerChannel& ch, std::string_view v, bool acceptZeroColour, bool shadowMerge) {
  TDiverse& d = ch.Diverse;
  // The whole line is skipped when the device has sent its own values, so stored ones cannot
  // replace them.
  if (shadowMerge && d.ReceivedFromDevice) return;
  ForEachItem(v, 0, [&](std::int64_t p, std::string_view t) {
    switch (p) {
      case 0: d.InGruppen = ReaderHex(t); break;
      case 1: {
        const std::int32_t colour = ReaderHex(t);
        // Where zero is not accepted, a colour of 0 leaves the present one in place. The section
        // reader accepts it; ReadChannelDiverseText lets its caller decide.
        if (colour != 0 || acceptZeroColour) d.Farbe = colour;
        break;
      }
      case 2: d.GrenzeUnten = r.Float(t); break;
      case 3: d.GrenzeOben = r.Float(t); break;
      case 4: d.AnzeigeFormat = ReaderHex(t); break;
      default: return;
    }
    // Reached only for a known position. A copied setting does not set the mark, because the
    // values did not come from this device.
    if (!shadowMerge && !r.ctx_.CopyOption) d.ReceivedFromDevice = true;
  });
}

void ReadChannelKeyB(Reader& r, TLoggerChannel& ch, std::string_view v, const TLoggerSetting& logger) {
  TLEDUsage& led = ch.LEDUsage;
  // The count comes from the logger section, so that one has to be read first. It decides where
  // the patterns end and how wide a column is.
  std::int32_t n = logger.LEDLine.LEDCount;
  if (n < 0 || n > LEDUsageMaxLEDs) {
    r.Dropped("LED count " + std::to_string(n) + " (the record holds " + std::to_string(LEDUsageMaxLEDs) + ")");
    n = std::clamp(n, 0, LEDUsageMaxLEDs);
  }
  led.LEDCount = n;
  led.GotLEDUsage = true;
  led.MaxColumn = 0;
  bool dropped = false;
  ForEachItem(v, 0, [&](std::int64_t p, std::string_view t) {
    if (p < n) {
      led.ColorPattern[static_cast<std::size_t>(p)] = static_cast<std::int64_t>(Hex64(t));
      return;
    }
    // Behind the n patterns come columns of n + 1 elements each. With three LEDs, positions 0 to 2
    // are patterns, 3 to 6 are column 1, and position 8 gives (8 - 3) / 4 + 1 = column 2, element
    // 1.
    const std::int64_t column = (p - n) / (n + 1) + 1;
    const std::int64_t element = (p - n) % (n + 1);
    if (column > LEDUsageColumns) {
      dropped = true;
      return;
    }
    led.ColumnArray[static_cast<std::size_t>(column - 1)][static_cast<std::size_t>(element)] = ReaderHex(t);
  });
  if (dropped) r.Dropped("LED columns");
  // Searches from the top for the last column with a value other than 0. Columns filled by an
  // earlier read count too; if all are 0, MaxColumn stays 0.
  for (int c = LEDUsageColumns; c >= 1; --c) {
    const auto& col = led.ColumnArray[static_cast<std::size_t>(c - 1)];
    if (std::any_of(col.begin(), col.end(), [](std::int32_t x) { return x != 0; })) {
      led.MaxColumn = c;
      break;
    }
  }
}

void ReadChannelLine(Reader& r, ChannelScope& scope, TLoggerChannel& ch, const IniLine& line, bool& additionalStarted) {
  // Channel keys have no continuation lines, so a key with a colon is ignored.
  if (line.name.find(':') != std::string_view::npos) return;
  const std::int32_t key = ReaderHex(line.name);
  const std::string_view v = line.value;
  const bool shadowMerge = r.ctx_.ShadowMergeActive;
  switch (key) {
    case 0x1: {
      TStatus& st = ch.Status;
      // Kept outside the loop because item 6 may still change the base rate and then needs the
      // divider of item 4.
      std::int32_t divider = 1;
      ForEachItem(v, 0, [&](std::int64_t p, std::string_view t) {
        const std::int32_t x = ReaderHex(t);
        switch (p) {
          case 0: st.Typ = x; break;
          case 1: st.SubTyp = x; break;
          case 2: st.Mode = x; break;
          case 3: st.Status = x; break;
          case 4:
            // A divider of 0 is taken as 1, which avoids dividing by zero. A logger rate of 1200
            // and divider 3 give 400 per second.
            divider = x == 0 ? 1 : x;
            st.Sampling = static_cast<float>(static_cast<double>(scope.logger.SamplingRate) / divider);
            break;
          case 5: st.Resolution = x; break;
          case 6:
            st.MainSampling = x;
            // Without a logger section the base rate is unknown, and the highest main rate met so
            // far stands in for it. From rate 0 and divider 3, an item 6 of 4B0 sets the base to
            // 1200 and corrects this channel to 400.
            if (!scope.loggerRead && scope.logger.SamplingRate < x) {
              scope.logger.SamplingRate = x;
              st.Sampling = static_cast<float>(static_cast<double>(x) / divider);
            }
            break;
          case 7:
            // The channel's value cell: a read thread may store into it meanwhile.
            if (st.LastValue)
              std::atomic_ref<std::uint32_t>(*st.LastValue).store(static_cast<std::uint32_t>(x), std::memory_order_relaxed);
            break;
          case 8: st.ErrorPos = x; break;
          case 9: st.ErrorCode = x; break;
          default: break;
        }
      });
      // Rounds bits up to bytes: 12 bits need 2. Four bytes are stored as -4, which FinishChannel
      // treats as an integer, while 4 means a float; key 6 can overwrite this. The sum is 64 bits
      // wide so that a huge resolution does not overflow.
      const std::int64_t bytes = (static_cast<std::int64_t>(st.Resolution) + 7) / 8;
      ch.User.Storage = bytes == 4 ? -4 : static_cast<std::int32_t>(bytes);
      break;
    }
    case 0x2: {
      TParams& pr = ch.Params;
      std::int32_t* f[] = {&pr.P1, &pr.P2, &pr.P3, &pr.MinAlarm, &pr.MaxAlarm, &pr.MinWarn, &pr.MaxWarn};
      ForEachItem(v, 0, [&](std::int64_t p, std::string_view t) {
        if (p < 0 || p >= 7) return;
        *f[p] = ReaderHex(t);
        if (p == 6) pr.WarnRead = true;
      });
      break;
    }
    case 0x3: ReadChannelKey3(r, ch, v); break;
    case 0x4: ReadChannelKey4(ch, v, shadowMerge); break;
    case 0x5: ReadChannelKey5(ch, v); break;
    case 0x6: {
      TUser& u = ch.User;
      // The third slot empty is an empty text, not a missing one: a channel
      // read into a new record would keep the new record's placeholder,
      // which the device never held.
      if (const std::size_t first = NextComma(v, 0); first != std::string_view::npos)
        if (const std::size_t second = NextComma(v, first + 1); second != std::string_view::npos)
          if (NextComma(v, second + 1) == second + 1) u.DummyStr = std::string_view();
      ForEachItem(v, 0, [&](std::int64_t p, std::string_view t) {
        switch (p) {
          case 0: u.Storage = ReaderHex(t); break;
          case 1: u.StorageType = t; break;
          case 2: u.DummyStr = t; break;
          case 3:
            // ForEachItem passes no empty items, so front() is allowed here. The extension is kept
            // without its dot.
            if (t.front() == '.') t.remove_prefix(1);
            u.Extension = t;
            break;
          case 4: u.TabellenName = t; break;
          case 5: u.ChannelNr = ReaderHex(t); break;
          default: break;
        }
      });
      break;
    }
    case 0x7: ReadChannelKey7(r, ch, v, true, shadowMerge); break;
    case 0x9: {
      TFixFormula& f = ch.FixFormula;
      ForEachItem(v, 0, [&](std::int64_t p, std::string_view t) {
        switch (p) {
          case 0: f.FixMulti = HexTextToSmallInt(t); break;
          case 1: f.FixDivi = ReaderHex(t); break;
          case 2:
            f.FixOffset = HexTextToSmallInt(t);
            f.GotFixFormula = true;
            break;
          default: break;
        }
      });
      // Three zeros count as no formula, even though the third item has just set the flag.
      if (f.FixMulti == 0 && f.FixDivi == 0 && f.FixOffset == 0) f.GotFixFormula = false;
      if (f.GotFixFormula) {
        // The Temp fields start out equal to what was read, with Changed false; whatever they held
        // before is replaced.
        f.TempFixMulti = f.FixMulti;
        f.TempFixDivi = f.FixDivi;
        f.TempFixOffset = f.FixOffset;
        f.Changed = false;
      }
      break;
    }
    case 0xA: {
      TTempCorrection& t = ch.TempCorrection;
      std::int32_t* f[] = {&t.M1, &t.O1, &t.M2, &t.O2};
      // The flag needs the fourth value, so a line that stops earlier stores its values but does
      // not mark the correction as received.
      ForEachItem(v, 0, [&](std::int64_t p, std::string_view x) {
        if (p < 0 || p >= 4) return;
        *f[p] = ReaderHex(x);
        if (p == 3) t.GotTempCorrection = true;
      });
      break;
    }
    case 0xB: ReadChannelKeyB(r, ch, v, scope.logger); break;
    case 0xC: {
      TAccCompensation& a = ch.AccCompensation;
      std::int32_t* f[] = {&a.CompX, &a.CompY, &a.CompZ};
      ForEachItem(v, 0, [&](std::int64_t p, std::string_view x) {
        if (p < 0 || p >= 3) return;
        *f[p] = ReaderHex(x);
        if (p == 2) a.GotAccCompensation = true;
      });
      break;
    }
    default: {
      // Key names that are no hexadecimal number read as 0 and are dropped here.
      if (key <= 0) break;
      // A value of nothing but commas carries no data and is not kept.
      if (v.find_first_not_of(',') == std::string_view::npos) break;
      // The first unknown key of a section starts the text anew and later ones are appended, so
      // reading a section again does not double it. The lines D=1, and E=2, are kept as they
      // stand, each with a line feed behind it.
      std::string lines = additionalStarted ? ch.Additional.str() : std::string();
      additionalStarted = true;
      lines += line.name;
      lines += '=';
      lines += v;
      lines += '\n';
      ch.Additional = lines;
      break;
    }
  }
}

void FinishChannel(TLoggerChannel& ch) {
  TUser& u = ch.User;
  // Runs after all lines, because the type follows from the width of key 1 or 6 and the data type
  // of key 3. Storage -4 becomes "I" when bit 0 of DataType is set and "W" otherwise, while 4
  // becomes "F". Widths not listed, such as 3, keep "U".
  if (u.StorageType == "U") {
    switch (u.Storage) {
      case -8:
      case -4:
      case -2:
      case -1:
      case 1:
      case 2: u.StorageType = (ch.Calc.DataType & 1) ? "I" : "W"; break;
      case 4:
      case 8: u.StorageType = "F"; break;
      default: break;
    }
  }
  // Storage is 4 and not -4 here, the case that gives "F" above; DataType gets bit 1 to go with
  // it.
  if ((ch.Status.Typ & (ChTypCanIn | ChTypCanOut)) && ch.Status.Resolution == 32 && u.Storage == 4)
    ch.Calc.DataType |= 2;
}

void ReadChannelSection(Reader& r, ChannelScope& scope, const SettingIniText& ini, const IniSection& s) {
  // The name is "3" followed by the hexadecimal channel position: "30A" is position 10.
  std::int64_t index = ReaderHex(s.name.substr(1));
  const std::int64_t count = scope.logger.ChannelCount;
  if (index < 0 || index > count) {
    // Beyond the channel count: the section becomes the channel at the count
    // (or the next position this read has not filled yet).
    std::int64_t p = count;
    while (p < static_cast<std::int64_t>(scope.written.size()) && scope.written[static_cast<std::size_t>(p)]) ++p;
    ProtWarning("Settings text: channel section " + Bracketed(s.name) + " lies beyond the channel count " +
                std::to_string(count) + "; read as position " + std::to_string(p));
    // With a channel count of 4, the sections "320" and "321" become positions 4 and 5 if nothing
    // was read there before.
    index = p;
  }
  // Tested after the move above, so it holds for moved sections as well.
  if (index >= MaxSettingChannels) {
    r.Dropped("channel section");
    return;
  }
  // Created only when a section is really to be stored, so a text without channels leaves the
  // setting without a channel list.
  if (!scope.channels) scope.channels = &scope.owner->emplace();
  T_Channels& channels = *scope.channels;
  const int old = channels.Count();
  // The list grows but is not cut, and channels already there keep the fields that the text does
  // not name. New positions are cleared first, so that gaps in the text's numbering hold defined
  // values.
  if (old < index + 1) {
    channels.SetLength(static_cast<int>(index) + 1);
    for (int i = old; i < channels.Count(); ++i) ClearChannel(*channels.GetObject(i), scope.logger.SamplingRate);
  }
  if (scope.written.size() <= static_cast<std::size_t>(index)) scope.written.resize(static_cast<std::size_t>(index) + 1);
  scope.written[static_cast<std::size_t>(index)] = true;

  T_Channel& channel = *channels.GetObject(static_cast<int>(index));
  // The lines go straight into the channel's record: a line that fails
  // leaves what the lines before it set, as it would in a copy stored back.
  TLoggerChannel& ch = channel.Data;
  bool additionalStarted = false;
  for (std::size_t i = s.first; i < s.last; ++i) {
    r.At(ini.lines[i]);
    // Guards each line on its own, so an error costs one line and the rest of the channel is still
    // read.
    try {
      ReadChannelLine(r, scope, ch, ini.lines[i], additionalStarted);
    } catch (const std::exception& e) {
      ProtWrite("Error decoding channel-properties: " + std::string(e.what()) + "\rLine: " + r.LineText());
    }
  }
  FinishChannel(ch);
  scope.channelRead = true;
  scope.any = true;
}

// ---- table sections ------------------------------------------------------------------

void StoreElement(std::uint8_t* p, int size, std::uint32_t v) {
  // Writes the low byte first, whatever the byte order of the machine: 0x1234 in two bytes becomes
  // 34 12. Elements wider than four bytes are filled with 0, and size 0 writes nothing.
  for (int b = 0; b < size; ++b) p[b] = b < 4 ? static_cast<std::uint8_t>(v >> (8 * b)) : 0;
}

void ReadTableEntries(Reader& r, TLoggerTable& t, std::string_view v, std::int64_t start) {
  t.ContentsRead = true;
  if (t.Typ & TableTypString) {
    // Only text up to the last comma counts, and empty texts are skipped. The strings are
    // appended, so several lines add up; key 1 empties the list beforehand.
    for (std::string_view piece : Pieces(v.substr(0, v.rfind(',') == std::string_view::npos ? 0 : v.rfind(',') + 1))) {
      if (static_cast<std::int64_t>(t.Strings.size()) >= t.MaxEntries) break;
      t.Strings.emplace_back(piece);
    }
    return;
  }
  // The room is taken from the smaller of the real buffer and ByteSize, so writing stays inside
  // both. An element size of 0 leaves no room, and each entry is then dropped with the warning.
  const int size = t.Values.ElementSize > 0 ? t.Values.ElementSize : 0;
  const std::int64_t capacity =
      size == 0 ? 0 : static_cast<std::int64_t>(std::min<std::size_t>(t.Values.Buffer.size(),
                                                                       static_cast<std::size_t>(std::max(t.Values.ByteSize, 0)))) / size;
  bool dropped = false;
  std::int64_t p = start;
  std::size_t i = 0;
  for (;;) {
    // One pass finds the comma and the first "#" of the item.
    std::size_t comma = i, hash = std::string_view::npos;
    while (comma < v.size() && v[comma] != ',') {
      if (v[comma] == '#' && hash == std::string_view::npos) hash = comma - i;
      ++comma;
    }
    if (comma >= v.size()) break;
    const std::string_view item = v.substr(i, comma - i);
    i = comma + 1;
    // An empty entry leaves its element as it is but uses up the position.
    if (item.empty()) {
      ++p;
      continue;
    }
    const std::uint32_t value = static_cast<std::uint32_t>(ReaderHex(item.substr(0, hash)));
    // "#" gives the number of repeats in hexadecimal, not counting the first: "5#3" stores the
    // value 5 four times.
    const std::int64_t copies =
        hash == std::string_view::npos ? 1 : static_cast<std::int64_t>(static_cast<std::uint32_t>(ReaderHex(item.substr(hash + 1)))) + 1;
    // The range is cut to the buffer on both sides. The start may be negative and the repeat count
    // may reach 32 bits, yet the loop runs over existing elements only.
    const std::int64_t from = std::max<std::int64_t>(p, 0);
    const std::int64_t to = std::min(p + copies, capacity);
    for (std::int64_t e = from; e < to; ++e) StoreElement(t.Values.Buffer.data() + e * size, size, value);
    if (p + copies > capacity) dropped = true;
    p += copies;
    if (p > capacity + MaxTableEntries) break;  // nothing further can land
  }
  if (dropped) r.Dropped("table entries");
}

void ReadTableKey1(Reader& r, TLoggerTable& t, std::string_view v, std::int64_t start, std::int32_t samplingRate) {
  ForEachItem(v, start, [&](std::int64_t p, std::string_view x) {
    switch (p) {
      case 0:
        t.MaxEntries = ReaderHex(x);
        t.Values.SampleRate = samplingRate;
        break;
      case 1:
        t.Count = ReaderHex(x);
        t.Values.Count = t.Count;
        break;
      case 2: {
        t.Resolution = ReaderHex(x);
        std::int64_t bytes = (static_cast<std::int64_t>(t.Resolution) + 7) / 8;
        // More than 64 bits per entry are refused: 70 bits would need 9 bytes. The buffer is then
        // empty and the entries of key 2 find no room.
        if (bytes < 0 || bytes > 8) {
          r.Dropped("table resolution");
          bytes = 0;
        }
        // Uses MaxEntries from item 0, which stands before this one in the line. 100 entries of 12
        // bits take 2 bytes each, so the buffer gets 200 bytes. The entries of key 2 need this
        // buffer, so key 1 has to come first.
        std::int64_t n = std::max(t.MaxEntries, 0);
        if (n > MaxTableEntries) {
          r.Dropped("table entries");
          n = MaxTableEntries;
        }
        // A fresh zeroed buffer; its header (sampling rate, count) stays.
        t.Values.ElementSize = static_cast<std::int8_t>(bytes);
        t.Values.Buffer.assign(static_cast<std::size_t>(n * bytes), 0);
        t.Values.ByteSize = static_cast<std::int32_t>(n * bytes);
        break;
      }
      case 3: t.Name = x.substr(0, 20); break;
      case 4: t.Typ = ReaderHex(x); break;
      case 5: t.Index = ReaderHex(x); break;
      case 6: t.Dimension = ReaderHex(x); break;
      default: break;
    }
  });
  if (t.Name.empty()) t.Name = "Empty";
  // Key 2 appends its texts, so the old ones have to go when a new head arrives.
  if (t.Typ & TableTypString) t.Strings.clear();
  // The head alone brings no entries; a following line with key 2 sets this to true again.
  t.ContentsRead = false;
}

void ReadTableSection(Reader& r, TSetting& setting, const SettingIniText& ini, const IniSection& s) {
  const std::int32_t number = ReaderHex(s.name.substr(1));
  TLoggerTable t;
  // Works on a copy that goes back at the end, so the setting does not show a half-read table. An
  // existing table keeps the fields that the text does not name.
  const bool known = GetTableByNumber(setting.TableSetting, number, t);
  if (!known) {
    // The limit concerns new tables only; known ones can still be updated when the list is full.
    if (setting.TableSetting.size() >= MaxSettingTables) {
      r.Dropped("table section");
      return;
    }
    t.Number = number;
  }
  for (std::size_t i = s.first; i < s.last; ++i) {
    const IniLine& line = ini.lines[i];
    r.At(line);
    const KeyName k = SplitKey(line.name);
    const std::int64_t start = k.hasStart ? k.start : 0;
    switch (TextToInt(k.text)) {
      case 1: ReadTableKey1(r, t, line.value, start, setting.LoggerSetting.SamplingRate); break;
      case 2: ReadTableEntries(r, t, line.value, start); break;
      case 3: {
        TTableCalc& c = t.Calc;
        ForEachItem(line.value, start, [&](std::int64_t p, std::string_view x) {
          switch (p) {
            case 0: c.Multi = ReaderHex(x); break;
            case 1: c.Divi = ReaderHex(x); break;
            case 2: c.Offset = ReaderHex(x); break;
            case 3: c.M1 = r.Float(x); break;
            case 4: c.M2 = r.Float(x); break;
            case 5: c.D1 = r.Float(x); break;
            case 6: c.D2 = r.Float(x); break;
            case 7: c.DataType = ReaderHex(x); break;
            default: break;
          }
        });
        // The same replacement as for a channel's calibration: D1 and D2 are not both left at 0.
        if (c.D1 == 0 && c.D2 == 0) c.D2 = 1;
        c.CalcRead = true;
        break;
      }
      case 4: {
        std::int64_t highest = -1;
        bool dropped = false;
        ForEachItem(line.value, start, [&](std::int64_t p, std::string_view x) {
          if (p < 0 || p >= static_cast<std::int64_t>(t.InputCalibrations.size())) {
            dropped = true;
            return;
          }
          t.InputCalibrations[static_cast<std::size_t>(p)] = r.Float(x);
          highest = std::max(highest, p);
        });
        // Counts up to the highest position written, gaps included: values at 0 and 3 give 4. A
        // line without any value gives 0.
        t.IC_Count = static_cast<std::int32_t>(highest + 1);
        if (dropped) r.Dropped("input calibrations");
        break;
      }
      default: break;
    }
  }
  // A table the setting did not have yet is added, so that no table of the
  // text is lost.
  if (known) PutTableByNumber(setting.TableSetting, number, t);
  else setting.TableSetting.push_back(std::move(t));
  setting.TableRead = true;
}

// ---- interface section ---------------------------------------------------------------

void ReadInterfaceSection(Reader& r, TSetting& setting, const SettingIniText& ini, const IniSection& s) {
  const std::int32_t number = ReaderHex(s.name.substr(1));
  TIntArray& list = setting.InterfaceSetting;
  // Null for an interface the setting does not have yet. It is created only at item 0 of key 1,
  // because its type has to be known for that.
  TInterface* intf =
      number >= 0 && static_cast<std::size_t>(number) < list.size() ? &list[static_cast<std::size_t>(number)].Data : nullptr;
  for (std::size_t i = s.first; i < s.last; ++i) {
    const IniLine& line = ini.lines[i];
    r.At(line);
    const KeyName k = SplitKey(line.name);
    const std::int32_t key = ReaderHex(k.text);
    const std::int64_t start = k.hasStart ? k.start : 0;
    if (key == 1) {
      ForEachItem(line.value, start, [&](std::int64_t p, std::string_view t) {
        // The type matters only for creation. For an existing interface, item 0 falls through to
        // the switch and changes nothing.
        if (p == 0 && !intf) {
          if (list.size() >= MaxSettingInterfaces) {
            r.Dropped("interface section");
            return;
          }
          // The pointer is taken from the result, since adding an interface can move the elements
          // of the list.
          intf = &GetOrAddInterface(number, list, ReaderHex(t));
          return;
        }
        if (!intf) return;
        switch (p) {
          case 1: intf->SubTyp = ReaderHex(t); break;
          case 2: intf->ModeNew = ReaderHex(t); break;
          case 3: intf->StatusNew = ReaderHex(t); break;
          case 4: intf->Baudrate = ReaderHex(t); break;
          case 5: intf->ReceivedMSG_Ok = ReaderHex(t); break;
          case 6: intf->ReceivedMSG_Bad = ReaderHex(t); break;
          case 7: intf->Name = t; break;
          default: break;
        }
      });
      continue;
    }
    // Until key 1 has created the interface, further keys have nowhere to go and are skipped, so
    // key 1 has to come first.
    if (!intf || key < 2 || key > 0xC) continue;
    // Marked before the decoding, so that neither a message raised by it nor the line kept by
    // Finish shows the contents.
    if (intf->AdditionalKind() == 7 && (key == 2 || key == 3)) r.Hide();
    std::visit(InterfaceLine{r, key, line.value, start}, intf->Additional);
  }
  setting.InterfaceRead = true;
}

// ---- the whole text ---------------------------------------------------------------------

bool ReadSections(const SettingIniText& ini, TSetting& setting, T_Channels* channelsOnly, TSettingTextContext& ctx) {
  // A text without sections is no error; the setting and the context stay as they were.
  if (ini.sections.empty()) return true;
  platform::KeepFreedHeapForReuse();
  std::vector<const IniSection*> order;
  order.reserve(ini.sections.size());
  for (const IniSection& s : ini.sections) order.push_back(&s);
  std::vector<std::int32_t> keys(ini.sections.size());
  // Worked out once, since the sort asks for each name repeatedly. The index is the section's
  // place in ini.sections, which the comparison gets back from the pointer difference.
  for (std::size_t i = 0; i < ini.sections.size(); ++i) keys[i] = ReaderHex(ini.sections[i].name);
  // Among names of equal length, the logger sections (2…) come before the channels (3…), which
  // need their values. The sort is stable, so of two sections with the same name the later one in
  // the text is read last and its fields win. Names that are no hexadecimal number count as 0.
  std::stable_sort(order.begin(), order.end(), [&](const IniSection* a, const IniSection* b) {
    return keys[static_cast<std::size_t>(a - ini.sections.data())] < keys[static_cast<std::size_t>(b - ini.sections.data())];
  });

  Reader r(ctx);
  // A list given by the caller goes first. Otherwise the setting's own is used, which may be null
  // until the first channel section creates it.
  ChannelScope scope{channelsOnly ? channelsOnly : setting.ChannelSetting.get(),
                     &setting.ChannelSetting,
                     setting.LoggerSetting,
                     setting.LoggerRead,
                     setting.ChannelRead,
                     {},
                     false};
  // Whatever was read, the channels' byte offsets in the recorded vector
  // follow from their widths; the text does not carry them.
  struct Numbering {
    ChannelScope& scope;
    // A destructor, so that it also runs when an exception ends the read and the channels read so
    // far get matching offsets. It uses the scope, which is declared before it and so is destroyed
    // after it.
    ~Numbering() {
      if (scope.any) scope.channels->UpdateRaPositions();
    }
  } numbering{scope};

  for (const IniSection* s : order) {
    r.Enter(s->name);
    const char kind = s->name.empty() ? '\0' : s->name.front();
    // With a list given by the caller, only channel sections count; the setting is then just a
    // scratch record.
    if (channelsOnly && kind != '3') continue;
    switch (kind) {
      case '1': ReadInterfaceSection(r, setting, ini, *s); break;
      case '2':
        for (std::size_t i = s->first; i < s->last; ++i) {
          r.At(ini.lines[i]);
          ReadLoggerLine(r, setting.LoggerSetting, SplitKey(ini.lines[i].name), ini.lines[i].value);
        }
        // Set before the channel sections are reached, so a channel's main rate no longer changes
        // the logger's sampling rate.
        setting.LoggerRead = true;
        break;
      case '3': ReadChannelSection(r, scope, ini, *s); break;
      case '4': ReadTableSection(r, setting, ini, *s); break;
      default: break;
    }
  }
  r.Finish();
  return true;
}

}  // namespace

// The result is true for an empty text as well. Bad items show up in the log, and the last section
// and line in the context, but not in the result.
bool ReadSettingText(std::string_view text, TSetting& setting, TSettingTextContext& ctx) {
  SettingIniText ini;
  ini.AddText(text);
  return ReadSections(ini, setting, nullptr, ctx);
}

bool ReadSettingText(std::string_view text, TSetting& setting) {
  TSettingTextContext ctx;
  return ReadSettingText(text, setting, ctx);
}

// The parsed form points into the strings of lines, so the caller must not change them during the
// call.
bool ReadSettingText(const std::vector<std::string>& lines, TSetting& setting, TSettingTextContext& ctx) {
  SettingIniText ini;
  ini.AddLines(lines);
  return ReadSections(ini, setting, nullptr, ctx);
}

bool ReadSettingText(const std::vector<std::string>& lines, TSetting& setting) {
  TSettingTextContext ctx;
  return ReadSettingText(lines, setting, ctx);
}

bool ReadChannelSettingText(const std::vector<std::string>& lines, T_Channels& channels, TSettingTextContext& ctx) {
  // Without lines the channels stay as they are; they are not emptied.
  if (lines.empty()) return true;
  // A scratch setting: as many channels as the text has channel sections,
  // no logger section read.
  TSetting scratch;
  std::size_t sections = 0;
  for (const std::string& l : lines)
    if (l.size() >= 2 && l[0] == '[' && l[1] == '3') ++sections;
  // The count only serves as the bound for section numbers, so channels numbered without gaps keep
  // their places. The scratch logger has rate 0 and counts as not read, so the base rate comes
  // from the channels' own main rate.
  const std::uint16_t count = static_cast<std::uint16_t>(std::min<std::size_t>(sections, 0xFFFF));
  scratch.LoggerSetting.RecordableChannels = count;
  scratch.LoggerSetting.ChannelCount = count;
  SettingIniText ini;
  ini.AddLines(lines);
  return ReadSections(ini, scratch, &channels, ctx);
}

bool ReadChannelSettingText(const std::vector<std::string>& lines, T_Channels& channels) {
  TSettingTextContext ctx;
  return ReadChannelSettingText(lines, channels, ctx);
}

float DecodeHexFloat(std::string_view text, const TSettingTextContext& ctx) {
  // The reader writes to its context, but ctx is const, so it gets a copy. Section and line are
  // there only to be named in an error message.
  TSettingTextContext copy;
  copy.CurrentSection = ctx.CurrentSection;
  copy.CurrentLine = ctx.CurrentLine;
  Reader r(copy);
  r.Enter(copy.CurrentSection);
  // No parsed line exists here, so LineText falls back to this text.
  r.fixedLine_ = copy.CurrentLine;
  return r.Float(text);
}

float DecodeHexFloat(std::string_view text) {
  TSettingTextContext ctx;
  return DecodeHexFloat(text, ctx);
}

std::int32_t RateCodeToBaud(std::int32_t code) {
  // 0x2D00 is 11520, which ends in 0 and would otherwise be returned as it is.
  if (code == 0x2D00) return 115200;
  if (code < 0) return 38400;
  // A last decimal digit other than 0 is an exponent: 11521 splits into 1152 and 1, and 1152 with
  // 1 + 1 zeros gives 115200. A code ending in 0, such as 9600, is the rate itself.
  const std::int32_t d = code % 10;
  if (d == 0) return code;
  std::int64_t rate = code / 10;
  for (int i = 0; i < d + 1; ++i) rate *= 10;
  // Ten multiplications at most keep the product within 64 bits, so the test sees the true number.
  // Rates beyond 32 bits fall back to 38400, as negative codes do.
  if (rate > INT32_MAX) return 38400;
  return static_cast<std::int32_t>(rate);
}

// Expects the bare value of key 5, without "5=". A comma has to follow each item, or the last one
// is lost.
void ReadChannelFormatText(T_Channel& channel, std::string_view text) { ReadChannelKey5(channel.Data, TrimView(text)); }

void ReadChannelDiverseText(T_Channel& channel, std::string_view text, bool acceptZeroColour) {
  // A fresh context has CopyOption off, so a successful read marks the values as received from the
  // device.
  TSettingTextContext ctx;
  Reader r(ctx);
  ReadChannelKey7(r, channel.Data, TrimView(text), acceptZeroColour, false);
}

// ---- text operations on lines ---------------------------------------------------------

namespace {

// The name is a view into line, so it must be used before the line is moved away. It stays
// unchanged when the result is false.
bool HeaderName(std::string_view line, std::string_view& name) {
  if (line.empty() || line.front() != '[') return false;
  const std::size_t close = line.find(']');
  if (close == std::string_view::npos) return false;
  name = line.substr(1, close - 1);
  return true;
}

// Lines of channel sections, where a section starts at a line "[3…" and ends
// at the next line starting "["; lines of two characters or less never count.
template <class F>
void ForChannelSectionLines(std::vector<std::string>& lines, F&& keep) {
  // The lines between headers are passed to keep, which may edit a line in place and drops it by
  // returning false. Headers and the lines of other sections go through without being asked.
  std::vector<std::string> out;
  out.reserve(lines.size());
  bool inChannel = false;
  for (std::string& line : lines) {
    if (line.size() > 2 && line[0] == '[') inChannel = line[1] == '3';
    else if (inChannel && !keep(line)) continue;
    out.push_back(std::move(line));
  }
  lines = std::move(out);
}

void RemoveSections(std::vector<std::string>& lines, std::string_view prefix, bool dropEmpty) {
  std::vector<std::string> out;
  out.reserve(lines.size());
  bool removing = false;
  for (std::string& line : lines) {
    std::string_view name;
    // The state changes only at a header, so lines before the first one stay and a removed section
    // ends at the next header that does not match.
    if (HeaderName(line, name)) removing = name.substr(0, prefix.size()) == prefix;
    if (removing) continue;
    // Applies to the sections that stay: blank lines there go as well when asked for.
    if (dropEmpty && TrimView(line).empty()) continue;
    out.push_back(std::move(line));
  }
  lines = std::move(out);
}

struct StoredKey4 {
  bool found = false;
  std::string_view value;
};

StoredKey4 FindStoredKey4(const SettingIniText& ini, int channel) {
  // Builds the name from two hexadecimal digits: channel 10 looks for "30A". The value found
  // points into the parsed text.
  const IniSection* s = ini.Find("3" + IntToHexText(channel, 2));
  if (!s) return {};
  for (std::size_t i = s->first; i < s->last; ++i)
    if (ini.lines[i].name == "4") return {true, ini.lines[i].value};
  return {};
}

}  // namespace

void StripChannelUserAndDiverse(std::vector<std::string>& lines) {
  // Looks at the first character alone, so any key beginning with 6 or 7 goes.
  ForChannelSectionLines(lines, [](const std::string& l) { return l.empty() || (l[0] != '6' && l[0] != '7'); });
}

void TruncateChannelStatusLines(std::vector<std::string>& lines) {
  ForChannelSectionLines(lines, [](std::string& l) {
    // Cuts from the end until six commas are left and then adds one, so at most the items 0 to 6
    // remain; the last value and the two error fields behind them go. A shorter line merely gets
    // one more comma, an empty item that the reader skips.
    if (!l.empty() && l[0] == '1') {
      while (std::count(l.begin(), l.end(), ',') >= 7) l.pop_back();
      l += ',';
    }
    return true;
  });
}

void RemoveChannelSections(std::vector<std::string>& lines) { RemoveSections(lines, "3", true); }

// Leaves blank lines in the other sections alone, unlike RemoveChannelSections.
void RemoveSectionsWithPrefix(std::vector<std::string>& lines, std::string_view prefix) {
  RemoveSections(lines, prefix, false);
}

void RestoreLongChannelNames(TSetting& setting, const std::vector<std::string>& storedLines) {
  if (!setting.ChannelSetting) return;
  SettingIniText ini;
  ini.AddLines(storedLines);
  const TLoggerStrLength& sl = setting.LoggerSetting.StrLength;
  // The length at which the device cuts names, or 8 when it sent none. A name shorter than this
  // was not cut and needs no restoring.
  const std::size_t limit = static_cast<std::size_t>(sl.GotStrLength ? std::max(sl.Name, 0) : 8);
  T_Channels& channels = *setting.ChannelSetting;
  for (int i = 0; i < channels.Count(); ++i) {
    TName& n = channels.GetObject(i)->Data.Name;
    if (n.Name.size() < limit) continue;
    const StoredKey4 stored = FindStoredKey4(ini, i);
    if (!stored.found) continue;
    const std::size_t comma = stored.value.find(',');
    if (comma == std::string_view::npos) continue;
    const std::string_view name = TrimView(stored.value.substr(0, comma));
    // The stored name is taken only if it begins with the device's name: with a limit of 8,
    // "Pressure" becomes "Pressure left" again, but a channel renamed since then keeps its new
    // name.
    if (name.substr(0, n.Name.size()) == n.Name.view()) n.Name = name;
  }
}

void RestoreSensorTexts(TSetting& setting, const std::vector<std::string>& storedLines) {
  if (!setting.ChannelSetting) return;
  SettingIniText ini;
  ini.AddLines(storedLines);
  T_Channels& channels = *setting.ChannelSetting;
  for (int i = 0; i < channels.Count(); ++i) {
    TName& n = channels.GetObject(i)->Data.Name;
    const StoredKey4 stored = FindStoredKey4(ini, i);
    if (!stored.found) continue;
    // Take the stored line apart as the reader does.
    TLoggerChannel scratch;
    // Read without the merge option, because the tests below need the Got flags to tell which
    // fields the stored line has.
    ReadChannelKey4(scratch, stored.value, false);
    const TName& s = scratch.Name;
    // Restores a text that the device cut short: "Bridge 35" becomes "Bridge 350 Ohm". An empty
    // present text counts as the beginning of any stored one, whereas a text that differs is left
    // alone.
    if (s.GotSensorInfo &&
        (n.SensorInfo.view() == s.SensorInfo.view().substr(0, n.SensorInfo.size()) || (!n.GotSensorInfo && n.SensorInfo.empty())))
      n.SensorInfo = s.SensorInfo;
    // A number cannot be cut short like a text, so the stored type is taken without comparison.
    if (s.GotSensorTyp) n.SensorTyp = s.SensorTyp;
    // Replaced when the device sent no serial number or when the present one is the beginning of
    // the stored one.
    if (s.GotSensorSerNum &&
        (!n.GotSensorSerNum || n.SensorSerNum.view() == s.SensorSerNum.view().substr(0, n.SensorSerNum.size())))
      n.SensorSerNum = s.SensorSerNum;
  }
}
