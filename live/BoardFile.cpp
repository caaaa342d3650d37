/*
 * Converts between a board's instrument records and its ini text. Reading runs from ParseIni,
 * which splits the text into sections, to ReadBoardFile, which fills one record per section and
 * leaves the numbered entries to ReadParams. Writing builds the text directly, with the key names
 * ReadParams looks up, so a key must be changed on both sides. A malformed number either falls
 * back to a default (IntDef) or throws TBadInteger (IntOrThrow), which ends the reading at that
 * section.
 */
#include "live/BoardFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/PathNames.h"
#include "settings/TextHelpers.h"

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string BoardFileTrim(std::string_view s) {
  // Control characters count as blanks here. The casts keep bytes from 0x80 up, such as a degree
  // sign, from comparing as negative and being trimmed too.
  std::size_t a = 0, b = s.size();
  while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
  return std::string(s.substr(a, b - a));
}

std::vector<std::string> SplitComma(const std::string& v) {
  // Empty parts are kept so that later ones hold their place: "a,,b" gives three parts, and an
  // empty value gives one empty part.
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t p = v.find(',', start);
    parts.push_back(v.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) break;
    start = p + 1;
  }
  return parts;
}

// Strict decimal integer (optionally signed), or "0x" hexadecimal.
std::optional<long long> StrictInt(const std::string& s, bool allowHex) {
  std::string t = BoardFileTrim(s);
  if (t.empty()) return std::nullopt;
  int base = 10;
  std::size_t i = 0;
  bool neg = false;
  if (t[i] == '-' || t[i] == '+') {
    neg = t[i] == '-';
    ++i;
  }
  // The prefix counts only when something follows it; a bare "0x" stays decimal and fails at the
  // x. A sign may stand in front, so "-0x10" is -16.
  if (allowHex && t.size() > i + 2 && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= t.size() || t.size() - i > 18) return std::nullopt;
  long long v = 0;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    v = v * base + d;
  }
  v = neg ? -v : v;
  // Callers cast the result to int without a check of their own, so the range is tested here.
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
  return v;
}

struct TIniSection {
  std::string Name;
  std::vector<std::pair<std::string, std::string>> Keys;  // upper-case key, value
  // Keys are stored in upper case, so the lookup ignores case. Of duplicate keys the first one
  // wins. The pointer leads into Keys and holds only until Keys changes; nullptr means the key is
  // absent, while a key without text gives an empty string.
  const std::string* Find(const std::string& key) const {
    const std::string u = Upper(key);
    for (const auto& [k, v] : Keys)
      if (k == u) return &v;
    return nullptr;
  }
};

// The ini rules of the board reader: text from the first ";" dropped,
// trailing blanks removed, blanks next to "=" removed, lines before the
// first section ignored.
std::vector<TIniSection> ParseIni(std::string_view text) {
  std::vector<TIniSection> sections;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(pos, end - pos));
    pos = end + 1;
    if (const std::size_t sc = line.find(';'); sc != std::string::npos) line.erase(sc);
    std::string cleaned;
    cleaned.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      if (c == ' ' || c == '\t' || c == '\r') {
        // Blanks directly before a "=" go.
        std::size_t j = i;
        while (j < line.size() && (line[j] == ' ' || line[j] == '\t' || line[j] == '\r')) ++j;
        if (j < line.size() && line[j] == '=') {
          // Stops just before the "=", because the loop's own increment then lands on it.
          i = j - 1;
          continue;
        }
        if (!cleaned.empty() && cleaned.back() == '=') continue;  // and directly after
      }
      cleaned.push_back(c);
    }
    // Lines are split at the line feed alone, so a carriage return at the end of a line is removed
    // here at the latest.
    cleaned = BoardFileTrim(cleaned);
    if (cleaned.empty()) continue;
    if (cleaned.front() == '[') {
      const std::size_t close = cleaned.find(']');
      TIniSection s;
      // Without a closing bracket the rest of the line is the name.
      s.Name = cleaned.substr(1, close == std::string::npos ? std::string::npos : close - 1);
      sections.push_back(std::move(s));
      continue;
    }
    if (sections.empty()) continue;
    // Only the first "=" separates, so a value may hold more of them.
    const std::size_t eq = cleaned.find('=');
    if (eq == std::string::npos) continue;
    sections.back().Keys.emplace_back(Upper(cleaned.substr(0, eq)), cleaned.substr(eq + 1));
  }
  return sections;
}

// Carries the offending text up to ReadBoardFile, which knows the file and section for the
// message. It is not derived from std::exception, so a handler for that type would not catch it.
struct TBadInteger {
  std::string Value;
};

// For values that must be right: decimal only, and an empty text throws as well. "Position=1,100"
// therefore fails at its missing third part.
int IntOrThrow(const std::string& v) {
  const auto r = StrictInt(v, false);
  if (!r) throw TBadInteger{v};
  return static_cast<int>(*r);
}

// A missing key and an unreadable number both give the default without any message. Unlike
// IntOrThrow this accepts hexadecimal.
int IntDef(const TIniSection& s, const std::string& key, int def) {
  const std::string* v = s.Find(key);
  if (!v) return def;
  const auto r = StrictInt(*v, true);
  return r ? static_cast<int>(*r) : def;
}

// Any integer other than 0 is true; a word such as "yes" is no integer and gives the default.
bool BoolDef(const TIniSection& s, const std::string& key, bool def) {
  return IntDef(s, key, def ? 1 : 0) != 0;
}

std::string Str(const TIniSection& s, const std::string& key, const std::string& def) {
  const std::string* v = s.Find(key);
  return v ? *v : def;
}

// The numbered key, else the section-wide key of the same name, else def.
std::string Fallback(const TIniSection& s, const std::string& key, int k, const std::string& def) {
  if (const std::string* v = s.Find(key + std::to_string(k))) return *v;
  if (const std::string* v = s.Find(key)) return *v;
  return def;
}

// A text cut to a record's capacity; a blank left at the cut end would not
// survive the next save, so it goes at once.
std::string Fit(const std::string& s, std::size_t capacity) { return BoardFileTrim(s.substr(0, std::min(s.size(), capacity))); }

// Makes a list that is too short read as empty texts instead of running past its end.
std::string Part(const std::vector<std::string>& parts, std::size_t i) { return i < parts.size() ? parts[i] : ""; }

void ReadNames(const std::string& value, TInstrumentenParameterOneChannel& e) {
  std::string n1, n2;
  // A leading comma means that the first name is empty. Splitting and dropping empty parts would
  // move the second name into its place: ",B" must give Name2 "B", not Name1.
  if (!value.empty() && value.front() == ',') {
    n2 = value.substr(1);
  } else if (value.find(',') == value.size() - 1 && !value.empty()) {
    n1 = value.substr(0, value.size() - 1);
  } else {
    std::vector<std::string> parts;
    for (const std::string& p : SplitComma(value))
      if (!p.empty()) parts.push_back(p);
    n1 = Part(parts, 0);
    n2 = Part(parts, 1);
  }
  e.Name1 = Fit(BoardFileTrim(n1), 32);
  e.Name2 = Fit(BoardFileTrim(n2), 32);
}

void ReadParams(const TIniSection& s, TInstrumentenParameter& p, const TChannelByName& find) {
  p = TInstrumentenParameter{};
  p.DrawNames = BoolDef(s, "DrawNames", true);
  // Entries are counted by their Channel keys up to the first gap: with Channel1, Channel2 and
  // Channel4 there are two entries, and the keys numbered 4 are not read.
  int n = 0;
  while (n < kMaxBoardEntries && s.Find("Channel" + std::to_string(n + 1))) ++n;
  p.ParamArray.resize(static_cast<std::size_t>(n));
  for (int k = 1; k <= n; ++k) {
    TInstrumentenParameterOneChannel& e = p.ParamArray[static_cast<std::size_t>(k - 1)];
    const std::string ks = std::to_string(k);
    e.IsCalcChannel = BoolDef(s, "IsCalcChannel" + ks, false);
    e.CalcLine = Fit(Str(s, "CalculationLine" + ks, ""), 128);
    // Just the name before the comma is used; the number that the writer puts behind it is
    // ignored.
    const std::string channelName = Fit(Part(SplitComma(Str(s, "Channel" + ks, "")), 0), 32);
    e.NameOfChannel = channelName;
    if (find) e.Channel = find(Upper(channelName));
    ReadNames(Fallback(s, "Names", k, "-,-"), e);
    // An entry whose channel is not found tries its display names, the second before the first. A
    // match also replaces NameOfChannel, so the entry keeps the name that worked.
    if (!e.Channel && find) {
      for (const auto* name : {&e.Name2, &e.Name1}) {
        if (T_Channel* c = find(Upper(name->str()))) {
          e.Channel = c;
          e.NameOfChannel = name->str();
          break;
        }
      }
    }
    e.Dimension = Fit(Fallback(s, "Unit", k, ""), 6);
    e.FormatStr = Fit(Fallback(s, "ValueFormat", k, ""), 20);
    const std::vector<std::string> digits = SplitComma(Fallback(s, "DigitRange", k, "0,0"));
    e.DigitsFrom = IntOrThrow(Part(digits, 0));
    e.DigitsTo = IntOrThrow(Part(digits, 1));
    const std::vector<std::string> values = SplitComma(Fallback(s, "ValueRange", k, "0,1"));
    e.ValueFrom = TextToReal(Part(values, 0));
    e.ValueTo = TextToReal(Part(values, 1));
    const std::string def = "0,1000,0,0";
    // The presence of this numbered key, not its value, selects the layout: with it warning and
    // alarm have separate ranges, without it LimitRange serves for both.
    if (s.Find("UseWarnForLimits" + ks)) {
      e.UseWarnForLimits = BoolDef(s, "UseWarnForLimits" + ks, true);
      const auto warn = SplitComma(Fallback(s, "WarnRange", k, def));
      const auto alarm = SplitComma(Fallback(s, "AlarmRange", k, def));
      // Parts 2 and 3 are the real limits; the per-mille numbers before them are not used in
      // reading. "200,800,20,80" gives 20 and 80.
      e.WarnFrom = TextToReal(Part(warn, 2));
      e.WarnTo = TextToReal(Part(warn, 3));
      e.AlarmFrom = TextToReal(Part(alarm, 2));
      e.AlarmTo = TextToReal(Part(alarm, 3));
    } else {
      e.UseWarnForLimits = true;
      const auto limit = SplitComma(Fallback(s, "LimitRange", k, def));
      e.WarnFrom = e.AlarmFrom = TextToReal(Part(limit, 2));
      e.WarnTo = e.AlarmTo = TextToReal(Part(limit, 3));
    }
    // The limits are derived from the chosen pair and not written to the file, so they must be set
    // after both ranges are read.
    e.LimitFrom = e.UseWarnForLimits ? e.WarnFrom : e.AlarmFrom;
    e.LimitTo = e.UseWarnForLimits ? e.WarnTo : e.AlarmTo;
    e.LowAlarmSoundFileName = Fit(Str(s, "LowAlarmSound" + ks, ""), 128);
    e.HighAlarmSoundFileName = Fit(Str(s, "HighAlarmSound" + ks, ""), 128);
    e.MinAlarmTime = IntDef(s, "MinAlarmTime" + ks, 100);
  }
}

}  // namespace

int MinEntriesOfType(int type) {
  if (type == 12 || type == 13) return 2;
  if ((type >= 1 && type <= 11) || type == 14 || type == 18) return 1;
  return 0;
}

std::string BoardFloat(double v) {
  if (!std::isfinite(v)) v = 0;
  return FormatFloat("0.000000", v);
}

std::optional<int> BoardPerMille(double v, double from, double to) {
  // On a scale from 0 to 80 the value 20 gives 250; a falling scale works too, 25 on 100 to 0
  // being 750. A zero-width scale divides by zero and yields infinity or NaN. NaN compares false
  // with both limits, so it needs the isfinite test.
  const double r = std::nearbyint((v - from) * 1000.0 / (to - from));
  if (!std::isfinite(r) || r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(r);
}

std::string WriteBoardFile(const std::vector<TBoardSection>& instruments, const TBoardRect& window,
                           const TChannelNameOf& nameOf) {
  std::string out;
  auto line = [&out](const std::string& l) {
    out += l;
    out += "\r\n";
  };
  auto pair = [](const std::string& a, const std::string& b) { return a + "," + b; };
  for (std::size_t i = 0; i < instruments.size(); ++i) {
    const TBoardSection& s = instruments[i];
    line("[" + std::to_string(i) + "]");
    line("InstrumentType=" + std::to_string(s.InstrumentType));
    line("Position=" + std::to_string(s.Position.Left) + "," + std::to_string(s.Position.Width) + "," +
         std::to_string(s.Position.Top) + "," + std::to_string(s.Position.Height));
    if (s.InstrumentType == 17 || s.InstrumentType == 19)
      line("ColWidths=" + std::to_string(s.ColWidths[0]) + "," + std::to_string(s.ColWidths[1]) + "," +
           std::to_string(s.ColWidths[2]));
    line(std::string("DrawNames=") + (s.Params.DrawNames ? "1" : "0"));
    for (std::size_t j = 0; j < s.Params.ParamArray.size(); ++j) {
      const TInstrumentenParameterOneChannel& e = s.Params.ParamArray[j];
      const std::string k = std::to_string(j + 1);
      // A linked channel is written under its present name, an unlinked one under the name kept in
      // the entry. The key is written even when that name is empty, since the reader counts
      // entries by it.
      if (e.Channel && nameOf) {
        const TBoardChannelRef ref = nameOf(*e.Channel);
        line("Channel" + k + "=" + ref.Name + "," + std::to_string(ref.Number));
      } else {
        line("Channel" + k + "=" + e.NameOfChannel.str() + ",");
      }
      line("Names" + k + "=" + pair(e.Name1.str(), e.Name2.str()));
      line("Unit" + k + "=" + e.Dimension.str());
      line("ValueFormat" + k + "=" + e.FormatStr.str());
      line("DigitRange" + k + "=" + pair(std::to_string(e.DigitsFrom), std::to_string(e.DigitsTo)));
      line("ValueRange" + k + "=" + pair(BoardFloat(e.ValueFrom), BoardFloat(e.ValueTo)));
      line("UseWarnForLimits" + k + "=" + (e.UseWarnForLimits ? "1" : "0"));
      // Per-mille values from the numbers as written, so the text agrees
      // with itself when it is read again.
      auto written = [](double v) { return TextToReal(BoardFloat(v)); };
      const double vf = written(e.ValueFrom), vt = written(e.ValueTo);
      auto range = [&](double from, double to) {
        const auto pf = BoardPerMille(written(from), vf, vt), pt = BoardPerMille(written(to), vf, vt);
        // Both per-mille values are used or neither, so a computed one is never paired with a
        // default. On a scale of 0 to 200 the range 50 to 150 starts with 250,750; without a
        // usable scale it starts with 0,1000, and the real limits follow unchanged.
        const bool ok = pf && pt;
        return std::to_string(ok ? *pf : 0) + "," + std::to_string(ok ? *pt : 1000) + "," + BoardFloat(from) + "," +
               BoardFloat(to);
      };
      line("WarnRange" + k + "=" + range(e.WarnFrom, e.WarnTo));
      line("AlarmRange" + k + "=" + range(e.AlarmFrom, e.AlarmTo));
      line("LowAlarmSound" + k + "=" + e.LowAlarmSoundFileName.str());
      line("HighAlarmSound" + k + "=" + e.HighAlarmSoundFileName.str());
      line("MinAlarmTime" + k + "=" + std::to_string(e.MinAlarmTime));
      line("IsCalcChannel" + k + "=" + (e.IsCalcChannel ? "1" : "0"));
      line("CalculationLine" + k + "=" + e.CalcLine.str());
    }
    line("");
  }
  line("[WINDOW]");
  line("Left=" + std::to_string(window.Left));
  line("Top=" + std::to_string(window.Top));
  line("Width=" + std::to_string(window.Width));
  line("Height=" + std::to_string(window.Height));
  line("");
  return out;
}

TBoardFileContent ReadBoardFile(std::string_view text, const std::string& fileName, const TChannelByName& find) {
  TBoardFileContent content;
  const std::vector<TIniSection> sections = ParseIni(text);
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const TIniSection& s = sections[i];
    const bool last = i + 1 == sections.size();
    if (Upper(s.Name) == "WINDOW") {
      TBoardRect w;
      w.Left = IntDef(s, "Left", 0);
      w.Top = IntDef(s, "Top", 0);
      w.Width = IntDef(s, "Width", 0);
      w.Height = IntDef(s, "Height", 0);
      content.Window = w;
      auto key = [&s](const char* name) -> std::optional<int> {
        const std::string* v = s.Find(name);
        if (!v) return std::nullopt;
        const auto r = StrictInt(*v, true);
        if (!r) return std::nullopt;
        return static_cast<int>(*r);
      };
      // Window cannot tell an absent or unreadable key from a real 0, so the keys are read a
      // second time as optionals.
      content.WindowKeys = TBoardWindowKeys{key("Left"), key("Top"), key("Width"), key("Height")};
      content.LastSectionIsInstrument = false;
      continue;
    }
    TBoardSection b;
    b.Name = s.Name;
    try {
      // A missing or unreadable type becomes 0, and the section is then skipped by the type check
      // below.
      b.InstrumentType = IntDef(s, "InstrumentType", 0);
      const std::vector<std::string> pos = SplitComma(Str(s, "Position", "1,100,1,100"));
      b.Position.Left = IntOrThrow(Part(pos, 0));
      b.Position.Width = IntOrThrow(Part(pos, 1));
      b.Position.Top = IntOrThrow(Part(pos, 2));
      b.Position.Height = IntOrThrow(Part(pos, 3));
      const std::vector<std::string> cols = SplitComma(Str(s, "ColWidths", "60,60,60"));
      // Surplus widths are ignored and missing ones keep their 60: "80" gives 80, 60, 60.
      for (std::size_t j = 0; j < cols.size() && j < b.ColWidths.size(); ++j) b.ColWidths[j] = IntOrThrow(cols[j]);
      ReadParams(s, b.Params, find);
    } catch (const TBadInteger& bad) {
      // The damaged instrument is dropped and no later section is read. As the writer puts the
      // window section last, Window then usually stays unset.
      content.Error = "Error in board file " + platform::PathToText(fileName) + ", section [" + s.Name + "]: '" + bad.Value +
                      "' is not a valid integer value";
      content.LastSectionIsInstrument = false;
      return content;
    }
    // This check comes after the values are read, so a bad integer in a section of unknown type
    // still ends the loading.
    if (b.InstrumentType < 1 || b.InstrumentType > kInstrumentTypes) {
      content.LastSectionIsInstrument = false;
      continue;
    }
    // A record shorter than its type shows gets empty entries, which show
    // the missing-channel text.
    const int need = MinEntriesOfType(b.InstrumentType);
    if (static_cast<int>(b.Params.ParamArray.size()) < need) b.Params.ParamArray.resize(static_cast<std::size_t>(need));
    content.Instruments.push_back(std::move(b));
    // Set anew by each section that is handled, so the state after the last one counts.
    content.LastSectionIsInstrument = last;
  }
  return content;
}

// Looks at section names and types only. A file with a damaged position still passes here and gets
// its message from ReadBoardFile.
bool IsBoardFileText(std::string_view text) {
  for (const TIniSection& s : ParseIni(text)) {
    if (Upper(s.Name) == "WINDOW") return true;
    const int type = IntDef(s, "InstrumentType", 0);
    if (type >= 1 && type <= kInstrumentTypes) return true;
  }
  return false;
}

TBoardRect ClampBoardWindow(TBoardRect w, const TBoardRect& d) {
  if (w.Left < d.Left) w.Left = d.Left;
  if (w.Top < d.Top) w.Top = d.Top;
  // The size is cut before the far edges are checked; otherwise the shift could push the window
  // off the near side. On a desktop of 1920 starting at 0, Left 100 and Width 2500 become Width
  // 1920 and Left 0, not Left -580.
  if (w.Height > d.Height) w.Height = d.Height;
  if (w.Width > d.Width) w.Width = d.Width;
  if (w.Left + w.Width > d.Width) w.Left = d.Width - w.Width;
  if (w.Top + w.Height > d.Height) w.Top = d.Height - w.Height;
  return w;
}
