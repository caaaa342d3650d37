/*
 * Moves a few values between channels and the sections of a text file, each section found by the
 * channel's name. Reading cuts the shared pieces out of the lines "5" and "7" and passes them to
 * the settings text readers. Writing takes the channel's own text from the settings writer,
 * compares those pieces with the file and rewrites a line only where they differ.
 */
#include "settings/AnalyzerChannels.h"

#include <filesystem>

#include "platform/PathNames.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "settings/IniDatei.h"
#include "settings/LogClient.h"
#include "settings/SettingTextReader.h"
#include "settings/SettingTextWriter.h"
#include "settings/SettingsServices.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

namespace {

// The values of one group of the channel as the settings writer gives them.
std::string GroupValues(T_Channels& channels, int index, int group) {
  const std::string text = ChannelSectionText(channels, index, group);
  // The leading line break ties the match to the start of a line, so "5=" is not found inside
  // "15=". From "\r\n5=8,2\r\n" the result is "8,2".
  const std::string key = "\r\n" + IntToHexText(group, 1) + "=";
  const size_t start = text.find(key);
  if (start == std::string::npos) return {};
  const size_t from = start + key.size();
  // For the last line without a line break, find gives npos; the length is then huge and substr
  // stops at the end of the text.
  return Trim(text.substr(from, text.find("\r\n", from) - from));
}

// Word n (1-based) of the non-empty pieces, empty when there is none.
std::string Piece(const std::string& text, size_t n, const char* separators = ",") {
  return ExtractWord(n, text, separators);
}

bool ApplySection(const TIniDatei& ini, T_Channel& channel) {
  const std::string section = channel.Data.Name.Name.str();
  std::vector<std::string> lines;
  ini.ReadSectionValues(section, lines);
  bool applied = false;
  for (const std::string& line : lines) {
    const std::string key = Trim(line.substr(0, line.find('=')));
    if (key == "5") {
      // Split at commas only, the key stays attached to the first piece: "5=8,3,1" gives "5=8",
      // "3" and "1". Piece 2 is the shared value, and the reader gets ",3," with the first place
      // left empty.
      ReadChannelFormatText(channel, "," + Piece(line, 2) + ",");
      applied = true;
    } else if (key == "7") {
      std::string text;
      // Here "=" separates too, so the key is piece 1 and the values are pieces 2 to 5:
      // "7=1,4,2,10" becomes "1,4,2,10,". A missing piece leaves just its comma.
      for (size_t p = 2; p <= 5; ++p) text += Piece(line, p, ",=") + ",";
      ReadChannelDiverseText(channel, text, false);
      applied = true;
    }
  }
  return applied;
}

bool FileExists(const std::string& path) {
  // The error code overload does not throw; a path that cannot be examined counts as no file.
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// The analysis program writes no comments; a ";" belongs to a name.
constexpr bool kRemoveComments = false;

}  // namespace

std::string AnalyzerChannelsFileName() {
  const std::string folder = SettingsServices().GetUserSettingsDir();
  if (folder.empty()) return {};
  const std::string path = platform::NativePath(AddBackslash(folder) + "Channels.txt");
  // An existing file is found whatever the case of its name; otherwise the built path is returned,
  // so that the writer can use it for a new file.
  return platform::FindPathNoCase(path).value_or(path);
}

bool ReadAnalyzerChannel(T_Channel& Channel) {
  if (!SettingsServices().GetReadFromAnalyzer()) return false;
  const std::string file = AnalyzerChannelsFileName();
  if (!FileExists(file)) return false;
  TIniDatei ini(file, kRemoveComments);
  return ApplySection(ini, Channel);
}

void ReadAnalyzerChannels(T_Channels& Channels) {
  const std::string file = AnalyzerChannelsFileName();
  if (!FileExists(file)) return;
  TIniDatei ini(file, kRemoveComments);
  for (int i = 0; i < Channels.Count(); ++i) ApplySection(ini, *Channels.GetObject(i));
}

void WriteAnalyzerChannels(T_Channels& Channels) {
  const std::string file = AnalyzerChannelsFileName();
  ProtWrite("Writing channel settings to analyzer! File: " + LogPath(file));
  if (file.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
  TIniDatei ini(file, kRemoveComments);
  for (int i = 0; i < Channels.Count(); ++i) {
    const std::string section = Channels.GetObject(i)->Data.Name.Name.str();

    const std::string new5 = GroupValues(Channels, i, 5);
    // The default is the channel's own text, so a section without key "5" shows no difference and
    // gets no such line.
    const std::string old5 = Trim(ini.ReadString(section, "5", new5));
    if (Piece(old5, 2) != Piece(new5, 2)) {
      std::string line;
      // Only piece 2 comes from the channel, the others from the file: "8,2,1" in the file and
      // "6,3,1" from the channel give "8,3,1,".
      for (size_t p = 1; p <= WordCount(new5, ","); ++p) line += Piece(p == 2 ? new5 : old5, p) + ",";
      ini.WriteString(section, "5", line);
    }

    const std::string new7 = GroupValues(Channels, i, 7);
    // Unlike key "5", a missing line counts as empty here, so it is added once the channel has a
    // value among its first four pieces.
    const std::string old7 = Trim(ini.ReadString(section, "7", ""));
    bool differs = false;
    for (size_t p = 1; p <= 4; ++p) differs = differs || Piece(old7, p) != Piece(new7, p);
    if (differs) {
      std::string line;
      // Pieces 1 to 4 come from the channel, later ones from the file.
      for (size_t p = 1; p <= WordCount(new7, ","); ++p) line += Piece(p <= 4 ? new7 : old7, p) + ",";
      ini.WriteString(section, "7", line);
    }
  }
}
