/*
 * Keeps the per-device channel layout in ini sections whose names end in the device address as two
 * hex digits. A ShowChannels_ section lists channel names with their column 0 to 2, and the order
 * of its lines is the order within a column. Inserting and removing read the whole section, erase
 * it and write it again, and adjust the matching ExcludeList_ section. Names hidden for good go to
 * DoNotShow, which is shared by the addresses.
 */
#include "editors/logger/KitChannels.h"

#include <cctype>
#include <cstdio>

#include "settings/CustomIniFile.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

namespace {

const char* const kShowChannels = "ShowChannels_";
const char* const kExcludeList = "ExcludeList_";
// Used as it stands for the common section and with an address appended for a device's own.
const char* const kShowButFix = "ShowButFix";
const char* const kRecordingFix = "RecordingFix_";
const char* const kDoNotShow = "DoNotShow";
const char* const kCalibrateInDevice = "CalibrateInDevice";

std::string KitChannelsUpper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// "name=value" -> name, value (a line without "=" is a name with no value).
void SplitLine(const std::string& Line, std::string& Name, std::string& Value) {
  // The first "=" splits, so "A=1=2" gives the name "A" and the value "1=2"; the name is trimmed,
  // the value is not.
  const auto eq = Line.find('=');
  if (eq == std::string::npos) {
    Name = Trim(Line);
    Value.clear();
  } else {
    Name = Trim(Line.substr(0, eq));
    Value = Line.substr(eq + 1);
  }
}

// Empty items are kept and there is at least one: "a,,b" gives three items, an empty text gives
// one empty item. Callers can therefore skip item 0 by index.
std::vector<std::string> SplitAt(const std::string& Text, const std::string& Separators) {
  std::vector<std::string> items;
  std::string item;
  for (char c : Text) {
    if (Separators.find(c) != std::string::npos) {
      items.push_back(item);
      item.clear();
    } else {
      item += c;
    }
  }
  items.push_back(item);
  return items;
}

// The whole trimmed text must be a number: "-12" gives -12, while "12x" or a lone sign gives
// Default.
int IntOr(const std::string& Text, int Default) {
  const std::string t = Trim(Text);
  if (t.empty()) return Default;
  std::size_t i = 0;
  bool negative = false;
  if (t[0] == '-' || t[0] == '+') {
    negative = t[0] == '-';
    i = 1;
  }
  if (i == t.size()) return Default;
  long long v = 0;
  for (; i < t.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(t[i]))) return Default;
    v = v * 10 + (t[i] - '0');
    // Checked after each digit, so v cannot overflow however long the text is.
    if (v > 0x7FFFFFFFLL) return Default;
  }
  return static_cast<int>(negative ? -v : v);
}

}  // namespace

// Returns 0 for an empty, too long or non-hex text. Seven digits are the limit because 0xFFFFFFF
// still fits an int. "1F" gives 1 * 16 + 15 = 31.
int KitHexAddress(const std::string& Text) {
  const std::string t = Trim(Text);
  if (t.empty() || t.size() > 7) return 0;
  int v = 0;
  for (char c : t) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return 0;
    v = v * 16 + (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10);
  }
  return v;
}

// Uses the low byte alone, so 33 and 0x121 both give "21".
std::string TKitChannels::AddressHex(int Address) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(Address) & 0xFFu);
  return buf;
}

// Copies the sections without an address to those of 11 and 21. MasterAddress serves just for the
// check that no newer section exists, which keeps a later call from overwriting an edited layout.
// The old sections stay.
void TKitChannels::MigrateOlderLayout(int MasterAddress) {
  if (!Ini_.SectionExists("ShowChannels")) return;
  if (Ini_.SectionExists(kShowChannels + AddressHex(MasterAddress)) || Ini_.SectionExists("ShowChannels_21"))
    return;
  auto copy = [&](const std::string& From, const std::string& To) {
    std::vector<std::string> lines;
    Ini_.ReadSectionValues(From, lines);
    for (const auto& line : lines) {
      std::string name, value;
      SplitLine(line, name, value);
      if (!name.empty()) Ini_.StoreString(To, name, value);
    }
  };
  copy("ShowChannels", "ShowChannels_11");
  copy("ShowChannels", "ShowChannels_21");
  copy("ExcludeList", "ExcludeList_11");
  copy("ExcludeList", "ExcludeList_21");
}

bool TKitChannels::ShowDisplays() const { return Ini_.ReadBool("Display", "ShowChannels", false); }

std::vector<TKitShownChannel> TKitChannels::ShownChannels(int Address) const {
  const std::string section = kShowChannels + AddressHex(Address);
  std::vector<std::string> keys;
  Ini_.ReadSection(section, keys);
  std::vector<TKitShownChannel> shown;
  // A missing or unreadable value counts as column 0.
  for (const auto& key : keys) shown.push_back({key, IntOr(Ini_.ReadString(section, key, ""), 0)});
  return shown;
}

// Names come back in upper case, so a caller has to compare in upper case; DoNotShow returns them
// as stored.
std::vector<std::string> TKitChannels::Excluded(int Address) const {
  std::vector<std::string> keys;
  Ini_.ReadSection(kExcludeList + AddressHex(Address), keys);
  for (auto& k : keys) k = KitChannelsUpper(k);
  return keys;
}

std::vector<std::string> TKitChannels::DoNotShow() const {
  std::vector<std::string> keys;
  Ini_.ReadSection(kDoNotShow, keys);
  return keys;
}

// The device's own entry wins as soon as it exists: if it is unreadable the result is -1, without
// a look at the common section.
int TKitChannels::ShowType(int Address, const std::string& Name) const {
  const std::string own = kShowButFix + AddressHex(Address);
  if (Ini_.ValueExists(own, Name)) return IntOr(Ini_.ReadString(own, Name, ""), -1);
  return IntOr(Ini_.ReadString(kShowButFix, Name, ""), -1);
}

// Also updates the common entry, which then applies to addresses that have none of their own.
void TKitChannels::WriteShowType(int Address, const std::string& Name, int Type) {
  Ini_.WriteString(kShowButFix, Name, std::to_string(Type));
  Ini_.WriteString(kShowButFix + AddressHex(Address), Name, std::to_string(Type));
}

bool TKitChannels::RecordingFix(int Address, const std::string& Name) const {
  return Ini_.ReadBool(kRecordingFix + AddressHex(Address), Name, false);
}

void TKitChannels::WriteRecordingFix(int Address, const std::string& Name, bool Fixed) {
  Ini_.WriteBool(kRecordingFix + AddressHex(Address), Name, Fixed);
}

std::vector<int> TKitChannels::CalibrationCopyTargets(const std::string& Name) const {
  const auto items = SplitAt(Ini_.ReadString(kCalibrateInDevice, Name, ""), ",");
  std::vector<int> targets;
  // Item 0 is not a target and is skipped. "x,21,zz,1F" gives 33 and 31, as "zz" converts to 0 and
  // is dropped.
  for (std::size_t i = 1; i < items.size(); ++i) {
    const int address = KitHexAddress(items[i]);
    if (address > 0) targets.push_back(address);
  }
  return targets;
}

std::vector<int> TKitChannels::FullLoginAddresses() const {
  std::vector<std::string> lines;
  Ini_.ReadSectionValues(kCalibrateInDevice, lines);
  std::vector<int> addresses;
  for (const auto& line : lines) {
    // Splitting at "=" as well makes the name item 0, so here the first value item counts:
    // "Name=11,21" gives 17 and 33. Duplicates are kept.
    const auto items = SplitAt(line, "=,");
    for (std::size_t i = 1; i < items.size(); ++i)
      if (!items[i].empty()) addresses.push_back(KitHexAddress(items[i]));
  }
  return addresses;
}

// Column counts from 1 and is stored one lower: 2 is stored as 1, 3 as 2, anything else as 0. The
// new name goes directly before TileAbove, compared without case, or to the column's end when that
// is not given or not found there.
void TKitChannels::InsertIntoShowChannels(int Address, const std::string& Name, int Column,
                                          const std::optional<std::string>& TileAbove) {
  const std::string section = kShowChannels + AddressHex(Address);
  std::vector<std::string> lines;
  Ini_.ReadSectionValues(section, lines);
  std::vector<std::string> columns[3];
  for (const auto& line : lines) {
    std::string name, value;
    SplitLine(line, name, value);
    const std::string v = Trim(value);
    // The first character decides: an empty value or "0" is column 0, "1" is column 1, anything
    // else column 2.
    const int c = v.empty() || v[0] == '0' ? 0 : v[0] == '1' ? 1 : 2;
    columns[c].push_back(name);
  }
  auto& list = columns[Column == 2 ? 1 : Column == 3 ? 2 : 0];
  auto at = list.end();
  if (TileAbove) {
    for (auto it = list.begin(); it != list.end(); ++it)
      if (SameTextNoCase(*it, *TileAbove)) {
        at = it;
        break;
      }
  }
  list.insert(at, Name);
  // Erased so that the lines can be written again in the new order; everything needed was read
  // into columns before. Values come back as plain 0, 1 or 2.
  Ini_.EraseSection(section);
  const std::string excluded = kExcludeList + AddressHex(Address);
  for (int c = 0; c < 3; ++c)
    for (const auto& name : columns[c]) {
      Ini_.StoreString(section, name, std::to_string(c));
      // A shown name must not stay excluded, so the entry is dropped for the whole list, not just
      // the new name.
      Ini_.DeleteKey(excluded, name);
    }
}

// Takes out the first line that matches without case and keeps the others in order with their
// values. The name is entered as excluded even if it was not listed.
void TKitChannels::RemoveFromShowChannels(int Address, const std::string& Name) {
  const std::string section = kShowChannels + AddressHex(Address);
  std::vector<std::string> lines;
  Ini_.ReadSectionValues(section, lines);
  bool removed = false;
  std::vector<std::pair<std::string, std::string>> kept;
  for (const auto& line : lines) {
    std::string name, value;
    SplitLine(line, name, value);
    if (!removed && SameTextNoCase(name, Name)) {
      removed = true;
      continue;
    }
    kept.emplace_back(name, value);
  }
  Ini_.EraseSection(section);
  // A name without a value stays: it is placed in the left column.
  for (const auto& [name, value] : kept) Ini_.StoreString(section, name, value);
  Ini_.WriteString(kExcludeList + AddressHex(Address), Name, "1");
}

// DoNotShow applies to all addresses, but the tile is taken out of the layout of this address
// alone.
void TKitChannels::HideComplete(int Address, const std::string& Name) {
  Ini_.WriteString(kDoNotShow, Name, "1");
  RemoveFromShowChannels(Address, Name);
}

// Both sources are put in upper case to compare alike; a name in both appears twice.
std::vector<std::string> TKitChannels::InsertExclusion(const std::vector<std::string>& PageTileNames) const {
  std::vector<std::string> names;
  for (const auto& n : PageTileNames) names.push_back(KitChannelsUpper(n));
  for (const auto& n : DoNotShow()) names.push_back(KitChannelsUpper(n));
  return names;
}
