/*
 * Serves a setting file through the same calls as a logger on a line. Loading splits the text,
 * refuses it without a known section, parses it into the setting and warns if the checksum or the
 * line forms show damage; saving turns the setting back into SettingAsText and replaces the file
 * with it. Factory and dealer settings travel in companion files beside the main one. Calls that
 * would need a device mostly report success without doing anything. The free functions judge a
 * file's text, both for loading and before a file is sent to a logger.
 */
#include "comm/LDataSourceFile.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <stdexcept>

#include <unistd.h>

#include "comm/LinkHelpers.h"
#include "frame/ParamHandler.h"
#include "comm/DeviceSettingText.h"
#include "comm/SettingChecker.h"
#include "comm/SettingReadSteps.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252Case.h"
#include "platform/PathNames.h"
#include "platform/UiService.h"
#include "settings/AnalyzerChannels.h"
#include "settings/ChannelValues.h"
#include "settings/LogClient.h"
#include "settings/SettingTextWriter.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

namespace {

// Only the extension changes: "a/b.LDD" with ".FLDD" gives "a/b.FLDD", so the companions lie in
// the same directory.
std::string Companion(const std::string& fileName, const char* ext) {
  std::filesystem::path p(fileName);
  p.replace_extension(ext);
  return p.string();
}

// An error while asking, such as a directory that may not be entered, counts as no file and does
// not throw.
bool IsFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// A line that opens a section the setting reader knows: "[" and a hex
// number whose first digit names the part (1 interface, 2 logger,
// 3 channel, 4 table), "]", nothing but blanks after.
bool IsSettingSectionLine(const std::string& line) {
  if (line.size() < 3 || line[0] != '[' || line[1] < '1' || line[1] > '4') return false;
  // The first digit was tested above and up to seven more may follow, so the number has at most
  // eight hex digits. "[31]" passes, "[5]" and "[1" do not.
  std::size_t i = 2;
  while (i < line.size() && i <= 8 && IsHexDigit(line[i])) ++i;
  if (i >= line.size() || line[i] != ']') return false;
  for (++i; i < line.size(); ++i)
    if (static_cast<unsigned char>(line[i]) > ' ') return false;
  return true;
}

// A line of a settings text: a section header or key "=" values, the key
// in hex (table keys in decimal), perhaps with ":" and a start position.
bool IsSettingTextLine(const std::string& line) {
  // "1A=5" and "1A:12=5" pass; "=5" has no key and "1A:=5" no position after the colon. What
  // follows the "=" is not looked at.
  if (IsSettingSectionLine(line)) return true;
  const std::size_t eq = line.find('=');
  if (eq == 0 || eq == std::string::npos) return false;
  std::size_t i = 0;
  while (i < eq && IsHexDigit(line[i])) ++i;
  if (i == 0) return false;
  if (i < eq && line[i] == ':') {
    ++i;
    if (i == eq) return false;
    while (i < eq && line[i] >= '0' && line[i] <= '9') ++i;
  }
  return i == eq;
}

// The start of a setting line: a whole one, or "[" and hex digits, or a
// key with perhaps ":" and digits.
bool IsSettingLineStart(const std::string& line) {
  // Meant for a last line that may have been cut anywhere: "[3", "1A" and "1A:" all pass, while an
  // empty line or one with a foreign character before any "=" does not.
  if (IsSettingTextLine(line)) return true;
  std::size_t i = 0;
  if (!line.empty() && line[0] == '[') {
    for (i = 1; i < line.size(); ++i)
      if (!IsHexDigit(line[i])) return false;
    return true;
  }
  while (i < line.size() && IsHexDigit(line[i])) ++i;
  if (i == 0) return false;
  if (i < line.size() && line[i] == ':')
    for (++i; i < line.size(); ++i)
      if (line[i] < '0' || line[i] > '9') return false;
  return i == line.size();
}

// Strips blanks and control characters at the end, so the header can stand inside a message.
std::string TrimmedSection(const std::string& line) {
  std::string s = line;
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.pop_back();
  return s;
}

}  // namespace

// Returns an empty string for a text whose checksum fits, otherwise a phrase that
// DamagedSettingFileMessage puts after "is damaged: ". A checksum line that is present decides
// alone; the search for the damaged place runs only without one.
std::string SettingFileDamage(std::string_view text) {
  std::string_view body = text;
  while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.remove_suffix(1);
  const std::vector<std::string> lines = SplitSettingLines(body);
  if (!lines.empty()) {
    const std::string& last = lines.back();
    const bool trailer = last.size() == 4 && std::all_of(last.begin(), last.end(), IsHexDigit);
    if (trailer) {
      // The sum over every line before it, each followed by CR LF.
      std::uint32_t sum = 0;
      for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        for (unsigned char c : lines[i]) sum += c;
        // The line end is counted as 13 + 10 = 23, whatever the file really uses. A single line
        // "[1]" gives 91 + 49 + 93 + 23 = 256, so its checksum line is "0100".
        sum += '\r' + '\n';
      }
      // Only the low 16 bits count, as four hex digits hold no more.
      if ((sum & 0xFFFF) == static_cast<std::uint32_t>(HexTextToInt(last))) return {};
      return "its checksum does not fit its content (it was changed after it was saved)";
    }
  }
  // No checksum line: say where the readable text ends. A last line
  // without line end that begins like a setting line was cut off.
  const bool ended = !text.empty() && (text.back() == '\n' || text.back() == '\r');
  const bool cut = !ended && !lines.empty() && IsSettingLineStart(lines.back());
  std::string section, garbageIn;
  bool garbage = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (IsSettingSectionLine(line)) {
      // The section keeps moving on, but garbageIn holds the one in which the first unreadable
      // line stood. A last line taken as cut off is not counted as garbage.
      section = TrimmedSection(line);
    } else if (!garbage && !(cut && i + 1 == lines.size()) && !IsSettingTextLine(line)) {
      garbage = true;
      garbageIn = section;
    }
  }
  std::string what;
  // Unreadable bytes go before a cut end: if both are found, only the bytes are named. The missing
  // checksum is added in each case, so the result from here on is never empty.
  if (garbage) {
    what = garbageIn.empty() ? std::string("it starts with bytes that are no setting text")
                             : "it holds bytes that are no setting text after section " + garbageIn;
  } else if (cut) {
    what = section.empty() ? std::string("it ends in the middle of a line")
                           : "it ends in the middle of a line of section " + section;
  }
  if (!what.empty()) what += " and ";
  return what + "its checksum line is missing";
}

bool HoldsSettingSection(const std::vector<std::string>& lines) {
  for (const auto& line : lines)
    if (IsSettingSectionLine(line)) return true;
  return false;
}

TLDataSourceFile::TLDataSourceFile(const std::string& FileName) : fFileName(FileName) {
  fError = 0;
  LoggerBufferSize = 58;
}

// There is no device to ask, so the answer is empty and the call succeeds; ReadDataCount likewise
// reports success with no bytes.
bool TLDataSourceFile::SendCommandAndReadAnswer(int, const std::string&, const std::string&, std::string& Answer) {
  Answer.clear();
  return true;
}

bool TLDataSourceFile::ReadDataCount(int, int& Count, void*) {
  Count = 0;
  return true;
}

// Writes SettingAsText as it stands, so callers must bring it up to date first. With no file name
// or an empty text it returns false without a message.
bool TLDataSourceFile::SaveSettingFile(TSetting& Setting) {
  if (fFileName.empty() || Setting.SettingAsText.empty()) return false;
  const std::string factory = Companion(fFileName, ".FLDD");
  const std::string dealer = Companion(fFileName, ".DLDD");
  std::string error;
  // The file is replaced by rename, which a read-only file would not stop:
  // such a file is refused as the user protected it.
  bool ok = !(IsFile(fFileName) && ::access(fFileName.c_str(), W_OK) != 0);
  if (!ok) error = "the file is write-protected";
  if (ok) ok = platform::WriteFileAtomic(fFileName, JoinSettingLines(Setting.SettingAsText), &error);
  if (ok) {
    std::error_code ec;
    // Old companions are removed before new ones are written: a setting that no longer has a
    // factory or dealer part would otherwise get the old one back at the next load. They go only
    // after the main file was written.
    std::filesystem::remove(factory, ec);
    std::filesystem::remove(dealer, ec);
    if (ok && !Trim(Setting.FactorySetting).empty())
      ok = platform::WriteFileAtomic(factory, Setting.FactorySetting, &error);
    if (ok && !Trim(Setting.DealerSetting).empty()) ok = platform::WriteFileAtomic(dealer, Setting.DealerSetting, &error);
  }
  // A companion that could not be written ends here as well, and the message then still names the
  // main file.
  if (!ok) {
    ProtError("Error writing file: " + LogPath(fFileName) + "! " + error);
    platform::Ui().ShowMessage("Error writing file: " + platform::PathToText(fFileName) + "!\rWrite-protected?", platform::MessageKind::Error);
  }
  return ok;
}

bool TLDataSourceFile::WriteLoggerSetting(TSetting& Setting) {
  SettingToText(Setting, Setting.SettingAsText, true);
  // A file that could not be written is reported as such, not as success.
  return SaveSettingFile(Setting);
}

bool TLDataSourceFile::WriteChannelSetting(TSetting& Setting) { return WriteLoggerSetting(Setting); }

bool TLDataSourceFile::ReadRestOfIncompleteLogger(TSetting&) { return true; }

bool TLDataSourceFile::ReadCompleteSetting(TSetting& Setting) {
  // Tells a caller whether the user has already seen a message. A missing file returns false with
  // the flag down, while the failures below set it.
  failureShown_ = false;
  if (!IsFile(fFileName)) return false;
  try {
    std::string text, error;
    // Thrown so that a read error takes the same way as a parse error, through the handler at the
    // end.
    if (!platform::ReadWholeFile(fFileName, text, &error)) throw std::runtime_error(platform::PathToText(error));
    const std::vector<std::string> lines = SplitSettingLines(text);
    // Random bytes or an empty file would read as an empty setting: without
    // one known section the file is refused and nothing is opened.
    if (!HoldsSettingSection(lines)) {
      ProtError("Can not load file " + LogPath(fFileName) + "! It is not a setting file.");
      platform::Ui().ShowMessage(NotASettingFileMessage(fFileName), platform::MessageKind::Error);
      failureShown_ = true;
      return false;
    }
    TextToSetting(lines, Setting);
    // Damage does not stop the load: the lines were already taken, and the user is only warned.
    TellDamage(text);
    std::string companion;
    // Without a readable companion the member keeps the value it had before.
    if (IsFile(Companion(fFileName, ".FLDD")) && platform::ReadWholeFile(Companion(fFileName, ".FLDD"), companion))
      Setting.FactorySetting = companion;
    if (IsFile(Companion(fFileName, ".DLDD")) && platform::ReadWholeFile(Companion(fFileName, ".DLDD"), companion))
      Setting.DealerSetting = companion;
    SettingChecker().CheckCompleteSetting(Setting);
    // Written anew after the check, so the stored text shows the setting as the checker left it
    // and not the lines of the file.
    SettingToText(Setting, Setting.SettingAsText, true);
    if (Setting.ChannelSetting) Setting.ChannelSetting->UpdateRaPositions();
    const int address = Setting.LoggerSetting.Comm.Adresse;
    if (IsMasterAdress(address)) MakeChannelNamesUnique(Setting);
    if (address < 240 && GetReadFromAnalyzer() && Setting.ChannelSetting) ReadAnalyzerChannels(*Setting.ChannelSetting);
    if (Setting.TableSetting.size() > 2) {
      EnsureDefaultTables(Setting);
      CountTableUsage(Setting);
      SetChannelTableNames(Setting);
    }
    return true;
  } catch (const std::exception& e) {
    ProtError("Can not load file " + LogPath(fFileName) + "! Exception: " + e.what());
    platform::Ui().ShowMessage("Can not load file " + platform::PathToText(fFileName) + "!\r\rException: " + e.what(),
                               platform::MessageKind::Error);
    failureShown_ = true;
    return false;
  }
}

void TLDataSourceFile::TellDamage(const std::string& text) {
  // One warning per object: damageTold_ stays set, so loading the same file again is silent.
  if (!tellDamage_ || damageTold_) return;
  const std::string damage = SettingFileDamage(text);
  if (damage.empty()) return;
  // Read as far as it goes, as any setting text; the user learns it is not
  // whole before it can reach a logger.
  damageTold_ = true;
  ProtWarning("The setting file " + LogPath(fFileName) + " is damaged: " + damage);
  platform::Ui().ShowMessage(DamagedSettingFileMessage(fFileName, damage) +
                                 "\rWhat could be read is shown; check it before you send it to a logger.",
                             platform::MessageKind::Warning);
}

std::string NotASettingFileMessage(const std::string& FileName) {
  return "Can not load file " + platform::PathToText(FileName) + "!\rIt is not a setting file.";
}

std::string DamagedSettingFileMessage(const std::string& FileName, const std::string& Damage) {
  return "The setting file " + platform::PathToText(FileName) + " is damaged: " + Damage + ".";
}

// An unreadable file or one without a known section is refused with a message, and an undamaged
// one passes without a question. Only for a damaged one does the user's answer become the result.
bool SettingFileFitToSend(const std::string& FileName, const std::string& LoggerName) {
  std::string text;
  if (!IsFile(FileName) || !platform::ReadWholeFile(FileName, text)) {
    ProtError("The setting file " + LogPath(FileName) + " could not be read!");
    platform::Ui().ShowMessage("The setting file " + platform::PathToText(FileName) + " could not be read!",
                               platform::MessageKind::Error);
    return false;
  }
  // Asked before the damage test, so that a file of another kind is refused and not offered for
  // sending.
  if (!HoldsSettingSection(SplitSettingLines(text))) {
    ProtError("Can not load file " + LogPath(FileName) + "! It is not a setting file.");
    platform::Ui().ShowMessage(NotASettingFileMessage(FileName), platform::MessageKind::Error);
    return false;
  }
  const std::string damage = SettingFileDamage(text);
  if (damage.empty()) return true;
  ProtWarning("The setting file " + LogPath(FileName) + " is damaged: " + damage);
  // Sent as it is, a partial setting would overwrite the device's whole
  // one: only the user decides that.
  const bool send = platform::Ui().AskYesNo(DamagedSettingFileMessage(FileName, damage) +
                                                "\rSend what could be read to " + LoggerName + " anyway?",
                                            false);
  ProtWrite(send ? "The damaged setting file is sent as the user confirmed" : "The damaged setting file is not sent");
  return send;
}

// Nothing can be fetched later from a file, so this only tells whether each needed table already
// has its contents. Tables named "EMPTY" in any case, or without entries, are passed over.
bool TLDataSourceFile::ReadTablesContentWhenNeeded(TSetting& Setting) {
  for (const TLoggerTable& t : Setting.TableSetting) {
    if (platform::Cp1252UpperText(t.Name.view()) == "EMPTY" || t.Count <= 0) continue;
    if (TableContentNeeded(Setting, t) && !t.ContentsRead) return false;
  }
  return true;
}

bool TLDataSourceFile::WriteCompleteSetting(TSetting& Setting, bool) {
  SetChannelTableNames(Setting);
  SettingToText(Setting, Setting.SettingAsText, false);
  // The text is read back into Setting before saving, so the program holds what a later load of
  // these lines would give. The flag for a minimised write is ignored, as a file has to hold the
  // whole setting.
  TextToSetting(Setting.SettingAsText, Setting);
  const bool ok = SaveSettingFile(Setting);
  // Runs even if the file could not be saved; the result returned is that of the file alone.
  if (Setting.LoggerSetting.Comm.Adresse < 240 && GetWriteToAnalyzer() && Setting.ChannelSetting)
    WriteAnalyzerChannels(*Setting.ChannelSetting);
  return ok;
}

bool TLDataSourceFile::SetDTXRate(int, int) { return true; }
bool TLDataSourceFile::ReadLoggerName(int, std::string&) { return true; }
void TLDataSourceFile::StopRecording(int) {}

int TLDataSourceFile::ReadBank(TSetting&, Kanal_Werte_Ptr&, std::uint16_t, int&) { return 2; }

bool TLDataSourceFile::Reset(int, int) { return true; }
bool TLDataSourceFile::ReadChannelValues(TSetting&) { return true; }

bool TLDataSourceFile::ReadAktualValueString(int, std::string& ValueString) {
  // Gives 17 equal characters whose value changes with the time, from 0 to 96 in steps of 16: at
  // 10 ms, 10 % 7 is 3, so the value is 48.
  ValueString.assign(17, static_cast<char>((GetMilliseconds() % 7) * 16));
  return true;
}

bool TLDataSourceFile::FixLoggerAdress(const std::string&, int) { return true; }

bool TLDataSourceFile::IsCalibrationFile() {
  // The extension alone decides, in upper or lower case; the content is not read.
  return platform::Cp1252UpperText(std::filesystem::path(fFileName).extension().string()) == ".DDD";
}
