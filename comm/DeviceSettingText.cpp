/*
 * Edits settings texts, held as lines, before they are written to a device. The functions share
 * one pattern: a section line such as "[302]" switches a state on or off, and the lines below it
 * are kept, changed or dropped by that state until the next section line. Which sections are
 * affected is worked out from the TSetting, while the text itself is changed in place.
 * MinimizeDeviceSettingText leaves the comparison to DiffSettingTexts after bringing both texts
 * into the same form. SaveSettingDifferenceFile stores a copy of a text on disk.
 */
#include "comm/DeviceSettingText.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "comm/BasicLogger.h"
#include "comm/SettingReadSteps.h"
#include "platform/AtomicFile.h"
#include "platform/PathNames.h"
#include "settings/FileHelpers.h"
#include "settings/LogClient.h"
#include "settings/SettingTextDiff.h"
#include "settings/SettingTextReader.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

namespace {

bool IsSectionLine(const std::string& line) { return line.size() >= 2 && line.front() == '[' && line.back() == ']'; }

// Call it only for a line that passed IsSectionLine; on a shorter one size() - 2 would wrap
// around.
std::string SectionName(const std::string& line) { return line.substr(1, line.size() - 2); }

// Channel index 16 gives "310". The result has no brackets, so it compares with SectionName.
std::string ChannelSection(int index) { return "3" + IntToHexText(index, 2); }

void RemoveEmptyLines(std::vector<std::string>& text) {
  text.erase(std::remove_if(text.begin(), text.end(), [](const std::string& l) { return TrimView(l).empty(); }),
             text.end());
}

// Blanks are trimmed before the length is measured, so they do not use up the limit. A limit of 0
// or less cuts nothing.
std::string Cut(std::string_view field, std::int32_t limit) {
  std::string t = Trim(field);
  if (limit > 0 && t.size() > static_cast<std::size_t>(limit)) t.resize(static_cast<std::size_t>(limit));
  return t;
}

// Channel key 4: fields separated by commas, the sensor text in double
// quotes (it may hold commas).
std::string TrimKeyFour(const std::string& value, const TLoggerStrLength& len) {
  std::vector<std::string> fields;
  std::string current;
  bool quoted = false;
  for (char c : value) {
    // The quotes stay in the field, because the loop below recognises the sensor text by them.
    // After an unpaired quote the rest of the value forms one field.
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) {
      fields.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  // The last field is added even when empty, so a value ending in a comma keeps that comma when
  // joined.
  fields.push_back(current);
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    std::string f = fields[i];
    const std::string trimmed = Trim(f);
    // The quotes are set aside while the inner text is cut, so a long sensor text cannot lose its
    // closing quote. The quotes decide here, not the position of the field.
    if (trimmed.size() >= 2 && trimmed.front() == '"' && trimmed.back() == '"') {
      f = "\"" + Cut(std::string_view(trimmed).substr(1, trimmed.size() - 2), len.SensorInfo) + "\"";
    } else {
      std::int32_t limit = 0;
      if (i == 0) limit = len.Name;
      else if (i == 1) limit = len.Dimension;
      else if (i == 2) limit = len.Prefix;
      else if (i == 6) limit = len.SensorSerNum;
      f = Cut(f, limit);
    }
    if (i > 0) out += ',';
    out += f;
  }
  return out;
}

}  // namespace

std::string JoinSettingLines(const std::vector<std::string>& Lines) {
  std::string text;
  for (const std::string& l : Lines) text += l + "\r\n";
  return text;
}

void MinimizeDeviceSettingText(std::vector<std::string> OldText, const std::vector<std::string>& KeepSections,
                               std::vector<std::string>& NewText) {
  // Without an old text there is nothing to compare with, and NewText stays complete.
  if (OldText.empty()) return;
  StripChannelUserAndDiverse(NewText);
  // Both texts are shortened alike; otherwise a status line would differ merely by the fields cut
  // from the other one.
  TruncateChannelStatusLines(OldText);
  TruncateChannelStatusLines(NewText);
  std::vector<std::string> forced = KeepSections;
  std::sort(forced.begin(), forced.end());
  DiffSettingTexts(OldText, NewText, &forced);
}

std::vector<std::string> SendAlwaysSections(const TSetting& Setting) {
  std::vector<std::string> sections;
  if (const T_Channels* channels = Setting.ChannelSetting.get())
    for (int i = 0; i < channels->Count(); ++i)
      if (channels->GetObject(i)->Data.FixFormula.Changed) sections.push_back(ChannelSection(i));
  return sections;
}

void TrimToStringLengths(std::vector<std::string>& Text, const TLoggerStrLength& StrLength) {
  bool inChannel = false;
  for (std::string& line : Text) {
    if (IsSectionLine(line)) {
      // Any section whose name starts with 3 counts as a channel, and every other section line
      // switches the state off again.
      inChannel = line.size() > 2 && line[1] == '3';
      continue;
    }
    if (!inChannel || line.rfind("4=", 0) != 0) continue;
    line = "4=" + TrimKeyFour(line.substr(2), StrLength);
  }
  RemoveEmptyLines(Text);
}

void RemoveSeparatelySentTables(std::vector<std::string>& Text, const TSetting& Setting) {
  std::set<std::string> drop;
  for (const TLoggerTable& t : Setting.TableSetting)
    if (TableSentSeparately(t)) drop.insert("4" + IntToHexText(t.Number, 2));
  std::vector<std::string> out;
  bool removing = false;
  for (std::string& line : Text) {
    // The state changes on the section line itself, so that line goes or stays together with its
    // contents. The name must be read before the line is moved away.
    if (IsSectionLine(line)) removing = drop.count(SectionName(line)) > 0;
    if (!removing) out.push_back(std::move(line));
  }
  Text = std::move(out);
}

void RemoveHiddenParamKeys(std::vector<std::string>& Text, const TSetting& Setting) {
  const T_Channels* channels = Setting.ChannelSetting.get();
  if (!channels) return;
  const auto* logger = static_cast<const TBasicLogger*>(Setting.PointerToLogger);
  std::set<std::string> hidden;
  for (int i = 0; i < channels->Count(); ++i) {
    const T_Channel* ch = channels->GetObject(i);
    const TLoggerChannel& d = ch->Data;
    // Only the low 29 bits, the length of an extended CAN identifier, are tested, so a P1 of
    // 0x80000000 still counts as identifier 0. All three conditions must hold; a known identifier
    // keeps its keys.
    if ((d.Status.Typ & (ChTypCanIn | ChTypCanOut)) && (d.Params.P1 & 0x1FFFFFFF) == 0 &&
        IsChannelParamHidden(logger, ch))
      hidden.insert(ChannelSection(i));
  }
  std::vector<std::string> out;
  bool inHidden = false;
  for (std::string& line : Text) {
    if (IsSectionLine(line)) inHidden = hidden.count(SectionName(line)) > 0;
    else if (inHidden && (line.rfind("2=", 0) == 0 || line.rfind("3=", 0) == 0)) continue;
    out.push_back(std::move(line));
  }
  Text = std::move(out);
  RemoveEmptyLines(Text);
}

void KeepOnlyCommLines(std::vector<std::string>& Text) {
  // Section lines stay even when none of their keys does.
  Text.erase(std::remove_if(Text.begin(), Text.end(),
                            [](const std::string& l) { return !IsSectionLine(l) && (l.empty() || l[0] != '5'); }),
             Text.end());
}

void DropChecksumTrailer(std::vector<std::string>& Text) {
  while (!Text.empty() && TrimView(Text.back()).empty()) Text.pop_back();
  if (Text.empty()) return;
  const std::string& last = Text.back();
  // One to four hex digits alone on the last line count as a sum: "1A2F" goes, "5=1" stays. Blank
  // lines at the end are removed first, since they would hide the sum.
  if (last.find('=') != std::string::npos || IsSectionLine(last) || last.empty() || last.size() > 4) return;
  if (std::all_of(last.begin(), last.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
    Text.pop_back();
}

std::string SingleParameterText(int Group, int GroupIndex, const std::string& Row, int Index,
                                const std::string& Value) {
  // Group 0x300, GroupIndex 2, Row "4", Index 3 and Value "V" give "[302]", CR LF, "4=,,V,". An
  // Index below 1 is handled like 1.
  return "[" + IntToHexText(Group + GroupIndex, 3) + "]\r\n" + Row + "=" +
         std::string(static_cast<std::size_t>(std::max(0, Index - 1)), ',') + Value + ",";
}

std::atomic<bool> WriteSettingDifferenceFile{false};

std::string SettingDifferenceFolder() { return GetDataFolder() + "Temp/"; }

void SaveSettingDifferenceFile(const std::string& LoggerName, const std::vector<std::string>& Text) {
  const auto name = platform::MakePathComponent(LoggerName + "_Diff.DSF");
  // A logger name that gives no usable file name means that no file is written.
  if (!name) return;
  const std::string folder = SettingDifferenceFolder();
  std::error_code ec;
  // A failure here is not examined; a missing folder shows up when the write below fails and is
  // logged.
  std::filesystem::create_directories(folder, ec);
  // The text may hold PINs and passwords: the folder is the user's alone.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
  std::string error;
  const std::string path = folder + platform::PathFromText(*name);
  if (!platform::WriteFileAtomic(path, JoinSettingLines(Text), &error))
    ProtWarning("Could not save " + path + ": " + error);
}
