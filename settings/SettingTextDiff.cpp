#include "settings/SettingTextDiff.h"

#include <algorithm>

#include "platform/Cp1252Case.h"
#include "settings/IniDatei.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

namespace {

const char kSoll[] = "SollSpecialStr";
const char kIst[] = "IstSpecialStr";

struct TStringGroup {
  std::vector<std::string> Keys, Values;
  std::vector<bool> IsKey;  // the line had a "=" (other lines are no keys)
};

// The section's trimmed names and values; true when it had lines.
bool ReadStringGroup(const TIniDatei& ini, const std::string& section, TStringGroup& group) {
  ini.GetStringGroup(section, &group.Keys, &group.Values);
  std::vector<std::string> lines;
  ini.ReadSectionValues(section, lines);
  for (const auto& line : lines) group.IsKey.push_back(line.find('=') != std::string::npos);
  return !lines.empty();
}

// Index of the exact (case-sensitive) key, -1 when absent.
int FindExact(const TStringGroup& group, const std::string& key) {
  for (size_t i = 0; i < group.Keys.size(); ++i)
    if (group.IsKey[i] && group.Keys[i] == key) return static_cast<int>(i);
  return -1;
}

// Takes the text between the first and the last double quote out of value,
// quotes included, and puts marker in its place.
std::string TakeQuoted(std::string& value, const char* marker) {
  const size_t first = value.find('"');
  const size_t last = value.rfind('"');
  std::string quoted = value.substr(first + 1, last - first - 1);
  value.replace(first, last - first + 1, marker);
  return quoted;
}

}  // namespace

std::string DiffValueFields(const std::string& OldValue, const std::string& NewValue) {
  std::string oldValue = OldValue, newValue = NewValue, oldQuoted, newQuoted;
  if (std::count(oldValue.begin(), oldValue.end(), '"') > 1 &&
      std::count(newValue.begin(), newValue.end(), '"') > 1) {
    newQuoted = TakeQuoted(newValue, kSoll);
    oldQuoted = TakeQuoted(oldValue, kIst);
  }
  if (std::count(newValue.begin(), newValue.end(), ',') > 20) {
    // Sent whole, with its own quoted text (never the marker).
    return NewValue != OldValue ? NewValue : std::string();
  }
  const std::string o = SpaceAfterCommas(oldValue), n = SpaceAfterCommas(newValue);
  const size_t fields = std::max(WordCount(o, ","), WordCount(n, ","));
  std::string result;
  bool changed = false;
  for (size_t i = 1; i <= fields; ++i) {
    const std::string a = TrimRight(ExtractWord(i, o, ","));
    const std::string b = TrimRight(ExtractWord(i, n, ","));
    if (a == b || b.empty()) {
      result += ",";
      continue;
    }
    const std::string w = b.substr(1);
    // A value normalised twice (the calculation keys) has one more blank
    // before the marker; the marker must still be recognised, never sent.
    if (TrimView(w) != kSoll) {
      result += w + ",";
      changed = true;
    } else if (newQuoted != oldQuoted) {
      result += "\"" + newQuoted + "\",";
      changed = true;
    } else {
      result += ",";
    }
  }
  return changed ? result : std::string();
}

std::string DiffCalcValue(const std::string& OldValue, const std::string& NewValue) {
  const std::string o = SpaceAfterCommas(OldValue), n = SpaceAfterCommas(NewValue);
  std::string result = ExtractWord(2, n, ", ") != "0" ? n : DiffValueFields(o, n);
  result.erase(std::remove(result.begin(), result.end(), ' '), result.end());
  return result;
}

void DiffSettingTexts(const std::vector<std::string>& OldText, std::vector<std::string>& NewText,
                      const std::vector<std::string>* Forced) {
  // Settings texts carry no comments: a ";" is part of a value.
  TIniDatei oldIni("", false), newIni("", false);
  oldIni.SetStrings(OldText);
  newIni.SetStrings(NewText);
  std::vector<std::string> sections;
  newIni.ReadSectionsSafe(sections);

  std::vector<std::string> result;
  for (const std::string& section : sections) {
    TStringGroup a, b;
    ReadStringGroup(oldIni, section, a);
    ReadStringGroup(newIni, section, b);
    const size_t header = result.size();
    bool hasLines = false;
    const bool forced =
        Forced && std::any_of(Forced->begin(), Forced->end(), [&](const std::string& s) {
          return platform::Cp1252EqualNoCase(s, section);
        });
    for (size_t j = 0; j < b.Keys.size(); ++j) {
      if (!b.IsKey[j]) continue;
      const std::string& key = b.Keys[j];
      const std::string& value = b.Values[j];
      const bool calc = (key == "3" || key == "8") && !section.empty() && section[0] == '3';
      const int i = FindExact(a, key);
      std::string d;
      if (i < 0) {
        d = value;  // the old text lacks the key: sent whole
      } else if (a.Values[static_cast<size_t>(i)] != value || (calc && forced)) {
        const std::string& old = a.Values[static_cast<size_t>(i)];
        d = calc && forced ? value : calc ? DiffCalcValue(old, value) : DiffValueFields(old, value);
      }
      if (d.empty()) continue;
      result.push_back(key + "=" + d);
      hasLines = true;
    }
    if (hasLines) result.insert(result.begin() + static_cast<std::ptrdiff_t>(header), "[" + section + "]");
  }
  result.erase(std::remove_if(result.begin(), result.end(), [](const std::string& l) { return l.empty(); }),
               result.end());
  NewText = std::move(result);
}
