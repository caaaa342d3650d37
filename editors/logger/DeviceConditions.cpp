/*
 * Decides from text lines whether a device section fits a logger's setting, and which marked area
 * of a picture holds a point. Lines are cut into words by the local helpers and keywords are
 * compared in upper case. DeviceConditionsMatch combines the verdicts of DeviceConditionTrue,
 * while HitTestAreas takes its boxes from AreaShapes. No state is kept between calls, so results
 * depend on the arguments alone.
 */
#include "editors/logger/DeviceConditions.h"

#include <cctype>
#include <charconv>
#include <optional>

namespace {

// The cast to unsigned char is needed because toupper is undefined for negative char values.
std::string DeviceConditionsUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string ConditionTrim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t");
  return std::string(s.substr(b, e - b + 1));
}

// The next word at pos: leading delimiters skipped, the word ends at the
// next delimiter.
std::string NextWord(std::string_view s, std::size_t& pos, std::string_view delimiters) {
  while (pos < s.size() && delimiters.find(s[pos]) != std::string_view::npos) ++pos;
  // At the end of the text the word comes out empty and pos stays there, so absent parts of a line
  // read as empty strings.
  const std::size_t start = pos;
  while (pos < s.size() && delimiters.find(s[pos]) == std::string_view::npos) ++pos;
  return std::string(s.substr(start, pos - start));
}

// The whole trimmed text must be a number that fits an int: "12a", "" and overflowing values give
// nullopt. from_chars takes no leading plus, so it is stepped over first.
std::optional<int> ToInt(std::string_view s) {
  const std::string t = ConditionTrim(s);
  int v = 0;
  const char* first = t.data();
  const char* last = t.data() + t.size();
  if (!t.empty() && *first == '+') ++first;
  const auto r = std::from_chars(first, last, v);
  if (t.empty() || r.ec != std::errc() || r.ptr != last) return std::nullopt;
  return v;
}

// Empty words are kept, so "a,,b" gives three words and "" gives one. AreaShapes relies on this to
// find its words by position.
std::vector<std::string> SplitComma(std::string_view s) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (true) {
    const auto comma = s.find(',', start);
    words.push_back(ConditionTrim(s.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return words;
}

}  // namespace

// "Version.SoftwareNr=120,>" splits into VERSION, SOFTWARENR, 120 and ">", and holds for a
// SoftwareNr of 120 or more.
bool DeviceConditionTrue(const TLoggerSetting& Setting, int ChannelCount, std::string_view Line) {
  std::size_t pos = 0;
  const std::string group = DeviceConditionsUpper(NextWord(Line, pos, ".= "));
  // This entry names a table (see LoadErrorTableName) and must not keep its device from matching.
  if (group == "ERRORTABLE") return true;
  const std::string field = DeviceConditionsUpper(NextWord(Line, pos, ".= "));
  const std::string value = DeviceConditionsUpper(NextWord(Line, pos, ".=, "));
  const std::string opWord = NextWord(Line, pos, ".=, ");
  const std::string_view op = opWord.empty() ? std::string_view("=") : std::string_view(opWord);

  // Stays null for an unknown group or field, which makes the line false and so rules out the
  // whole section.
  const std::int32_t* number = nullptr;
  std::int32_t channels = ChannelCount;
  bool atLeastAllowed = false;
  const TLoggerVersion& v = Setting.Version;
  if (group == "NAME" && field == "CHANNELCOUNT") {
    number = &channels;
  } else if (group == "STATUS" && (field == "TYPE" || field == "TYP")) {
    number = &Setting.Status.Typ;
  } else if (group == "STATUS" && field == "SUBTYPE") {
    number = &Setting.Status.SubTyp;
  } else if (group == "VERSION") {
    atLeastAllowed = true;
    if (field == "HARDWARENR") {
      number = &v.HardwareNr;
      atLeastAllowed = false;  // equality only
    } else if (field == "SOFTWARENR") {
      number = &v.SoftwareNr;
    } else if (field == "REVISION") {
      number = &v.RevisionsNr;
    } else if (field == "TYPE" || field == "TYP") {
      number = &v.Typ;
    } else if (field == "HW_TYPE" || field == "HW_TYP") {
      number = &v.HW_Typ;
    } else if (field == "FW_VERSION") {
      number = &v.FW_Version;
    } else if (field == "FW_NR") {
      number = &v.FW_Number;
    } else if (field == "FW_REVISION") {
      number = &v.FW_Revision;
    }
  }
  if (!number) return false;
  // Equality compares text, so the value must be in plain decimal form: "7" matches 7, "07" does
  // not.
  if (op == "=") return std::to_string(*number) == value;
  if (op == ">" && atLeastAllowed) {
    // Despite its sign, ">" includes the limit itself; a limit that is no integer fails.
    const auto limit = ToInt(value);
    return limit && *number >= *limit;
  }
  // Reached by unknown operators, and by ">" on a field that allows equality only.
  return false;
}

bool DeviceConditionsMatch(const TLoggerSetting& Setting, int ChannelCount, const std::vector<std::string>& Lines) {
  for (const std::string& line : Lines)
    if (!DeviceConditionTrue(Setting, ChannelCount, line)) return false;
  return true;
}

int TextToElementKind(std::string_view Text) {
  const std::string t = DeviceConditionsUpper(Text);
  if (t == "PAGE") return 1;
  if (t == "OUT") return 2;
  if (t == "ANALOG") return 3;
  if (t == "DIGITAL") return 4;
  if (t == "CANINT") return 5;
  return 0;
}

std::vector<TDeviceShape> AreaShapes(std::string_view Area) {
  std::vector<TDeviceShape> shapes;
  const auto comma = Area.find(',');
  if (comma == std::string_view::npos) return shapes;
  const std::vector<std::string> words = SplitComma(Area.substr(comma + 1));
  // Shape i takes words 5*i to 5*i+4. With seven words, i = 0 passes (7 >= 5) and i = 1 stops (7 <
  // 10), dropping the two left over.
  for (std::size_t i = 0; words.size() >= 5 * i + 5; ++i) {
    const std::string kind = DeviceConditionsUpper(words[5 * i]);
    const auto l = ToInt(words[5 * i + 1]), t = ToInt(words[5 * i + 2]), r = ToInt(words[5 * i + 3]),
               b = ToInt(words[5 * i + 4]);
    // Groups sit at fixed offsets, so skipping one leaves the following shapes aligned.
    if (!l || !t || !r || !b) continue;
    TDeviceShape s;
    // An unknown kind is kept as None, and its box still counts in HitTestAreas.
    s.Kind = kind == "ELLIPSE"     ? TShapeKind::Ellipse
             : kind == "RECTANGLE" ? TShapeKind::Rectangle
             : kind == "POLYLINE"  ? TShapeKind::Polyline
                                   : TShapeKind::None;
    s.Left = *l;
    s.Top = *t;
    s.Right = *r;
    s.Bottom = *b;
    shapes.push_back(s);
  }
  return shapes;
}

// The picture key is compared case-sensitively after trimming. Lines are tried in order, so where
// boxes overlap the earlier line wins.
std::string HitTestAreas(const std::vector<std::string>& Lines, std::string_view PictureEntry, int X, int Y) {
  for (const std::string& line : Lines) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string_view value = std::string_view(line).substr(eq + 1);
    const std::string picture = ConditionTrim(value.substr(0, value.find(',')));
    if (picture != PictureEntry) continue;
    // Edges belong to the box, and the kind is not looked at: a point in the corner of an
    // ellipse's box is a hit too.
    for (const TDeviceShape& s : AreaShapes(value))
      if (s.Left <= X && X <= s.Right && s.Top <= Y && Y <= s.Bottom) return ConditionTrim(std::string_view(line).substr(0, eq));
  }
  return {};
}
