/*
 * Builds a measurement's data sheet from the logger's permanent one. SpecSheetWriter drives the
 * work: it derives the run's kilometres from a counter channel, raises the figures in the source
 * sheet on disk, loads that text into the new sheet and then refreshes the download, weather, lap
 * time and program information sections in turn. The source must be raised before it is read, or
 * the new sheet would show the old figures. The only state kept between calls is the user entry
 * function, guarded by a mutex.
 */
#include "recorded/SpecSheet.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>

#include "comm/PermanentFile.h"
#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "platform/PathNames.h"
#include "settings/ChannelFunctions.h"
#include "settings/FileHelpers.h"
#include "settings/IniDatei.h"
#include "settings/LogClient.h"
#include "settings/TextHelpers.h"

namespace fs = std::filesystem;

namespace {

std::mutex specSheetHookLock;
std::function<bool(TIniDatei&)> userEntry;

// The length stays the same, so a position found in the upper-case copy also holds in the
// original; AdjustKmLine relies on that. The cast keeps bytes above 127 from reaching toupper as
// negative values.
std::string SpecUpper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Compares as unsigned: with a signed char, bytes from 128 up would be negative and accented
// letters would be trimmed like blanks.
std::string SpecSheetTrimmed(std::string s) {
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  return s.substr(i);
}

// An empty folder stays empty, since a lone slash would name the root.
std::string SpecAsFolder(std::string s) {
  std::replace(s.begin(), s.end(), '\\', '/');
  if (!s.empty() && s.back() != '/') s += '/';
  return s;
}

std::string WithExtension(const std::string& path, const std::string& ext) {
  const fs::path p(path);
  return (p.parent_path() / (p.stem().string() + ext)).string();
}

T_Channel* ChannelNamed(TSetting& s, const char* name) {
  if (!s.ChannelSetting) return nullptr;
  T_Channels& c = *s.ChannelSetting;
  for (int i = 0; i < c.Count(); ++i)
    if (c[i]->Data.Name.Name.str() == name) return c[i];
  return nullptr;
}

// Rounds the calibrated reading to the nearest integer. A missing channel, an infinity or a NaN
// gives 0, and the clamp comes before the cast because converting an out-of-range double to int is
// undefined.
int RoundedValue(T_Channel* ch) {
  if (!ch) return 0;
  const double v = std::nearbyint(CalibratedValue(ch->Data.Calc.Calibration, ch->Value()));
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// The name decides first. Without a match the channel is taken by position, offset places behind
// the recordable channels, and nullptr is returned when that index lies outside the list.
T_Channel* TimeChannel(TSetting& s, const char* name, int offset) {
  if (T_Channel* ch = ChannelNamed(s, name)) return ch;
  if (!s.ChannelSetting) return nullptr;
  const int index = s.LoggerSetting.RecordableChannels + offset;
  return index >= 0 && index < s.ChannelSetting->Count() ? (*s.ChannelSetting)[index] : nullptr;
}

// Day 25569 is second 0 of the chrono clock, 1 January 1970, so 25569.5 becomes 43200 s, noon of
// that day. Rounding absorbs the error of a time held as a fraction of a day.
std::string DaysToText(double days) {
  const auto seconds = static_cast<std::int64_t>(std::nearbyint((days - 25569.0) * 86400.0));
  return DateTimeToText(std::chrono::local_seconds(std::chrono::seconds(seconds)));
}

std::string Hex8(std::uint32_t v) {
  char t[16];
  std::snprintf(t, sizeof t, "%08X", v);
  return t;
}

// Accepts an optional minus and decimal digits within the 32-bit range; empty text, a lone minus
// or any other character fails.
bool SpecParseInteger(const std::string& text, std::int64_t& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  if (i == text.size()) return false;
  std::int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
    // Stops before v can overflow, yet lets 2147483648 through because it is valid with a minus;
    // the range check at the end rejects it without one.
    if (v > 2147483648LL) return false;
  }
  value = negative ? -v : v;
  return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
}

std::vector<std::string> ReadLines(const std::string& file) {
  std::string bytes;
  if (!platform::ReadWholeFile(file, bytes)) return {};
  return TMyMemIniFile::SplitFileText(bytes);
}

// Keys of the download section hold units in brackets ("Run total [s]"),
// which the ini writer's key check would cut; the section's lines go in as
// the file holds them.
void AppendSectionLines(TIniDatei& Ini, const std::string& Section, const std::vector<std::string>& Lines) {
  // With nothing to add, a missing section is not created either.
  if (Lines.empty()) return;
  std::vector<std::string> all;
  Ini.GetStrings(all);
  auto isSection = [](const std::string& l) {
    const std::string t = SpecSheetTrimmed(l);
    return t.size() > 1 && t.front() == '[';
  };
  const std::string head = "[" + SpecUpper(Section) + "]";
  auto start = std::find_if(all.begin(), all.end(), [&](const std::string& l) { return SpecUpper(SpecSheetTrimmed(l)) == head; });
  if (start == all.end()) {
    all.push_back("[" + Section + "]");
    all.insert(all.end(), Lines.begin(), Lines.end());
  } else {
    // The lines go in front of the next section header, or at the end of the text when this is the
    // last section.
    auto at = std::find_if(start + 1, all.end(), isSection);
    all.insert(at, Lines.begin(), Lines.end());
  }
  Ini.SetStrings(all);
}

// Makes one "key=value" line for each channel with type bit 0x10 whose P3 names a switched-on
// channel. Several may refer to channel 0; only the first of them is considered, even if channel 0
// turns out to be switched off.
std::vector<std::string> CounterLines(TSetting& Setting) {
  std::vector<std::string> lines;
  if (!Setting.ChannelSetting) return lines;
  T_Channels& c = *Setting.ChannelSetting;
  bool zeroHandled = false;
  for (int i = 0; i < c.Count(); ++i) {
    const TLoggerChannel& d = c[i]->Data;
    if (!(d.Status.Typ & 0x10)) continue;
    const int r = d.Params.P3;
    if (r < 0 || r >= c.Count() - 1) continue;
    if (r == 0) {
      if (zeroHandled) continue;
      zeroHandled = true;
    }
    if (!c[r]->SwitchedOn()) continue;
    std::string key = d.Name.Name.str();
    const std::string dim = SpecSheetTrimmed(d.Name.Dimension.str());
    // A name "Dist" with dimension "m" and reading 1234 gives "Dist [m] =1234", with a blank
    // before the equals sign.
    if (!dim.empty()) key += " [" + dim + "] ";
    lines.push_back(key + "=" + std::to_string(RoundedValue(c[i])));
  }
  return lines;
}

}  // namespace

void SetSpecSheetUserEntryFunction(std::function<bool(TIniDatei&)> fn) {
  std::lock_guard<std::mutex> l(specSheetHookLock);
  userEntry = std::move(fn);
}

// Returns a copy, so the caller can run the function without holding the lock.
std::function<bool(TIniDatei&)> CurrentSpecSheetUserEntryFunction() {
  std::lock_guard<std::mutex> l(specSheetHookLock);
  return userEntry;
}

std::string FormatLapTime(int Decimals, double Seconds) {
  const double scale = std::pow(10.0, Decimals);
  const double r = std::nearbyint(scale * std::fabs(Seconds));
  const double f = r / scale;
  const auto m = static_cast<std::int64_t>(std::trunc(f / 60.0));
  std::string text = std::to_string(m) + ":";
  const double s = f - 60.0 * static_cast<double>(m);
  if (s < 10) text += "0";
  text += FormatC("%.*f", Decimals, s);
  return Seconds < 0 ? "-" + text : text;
}

// Finds each "km)" in any letter case, walks back over the digits and minus signs before it and
// adds Km. "(120km)" with Km 35 becomes "(155km)". The search runs on the working copy w, which
// gets the same replacements as Result so that positions agree in both.
void AdjustKmLine(const std::string& Line, int Km, std::string& Result) {
  Result = Line;
  std::string w = Line;
  for (;;) {
    const std::size_t p = SpecUpper(w).find("KM)");
    if (p == std::string::npos || p == 0) break;
    std::size_t start = p;
    while (start > 0 && (w[start - 1] == '-' || (w[start - 1] >= '0' && w[start - 1] <= '9'))) --start;
    const std::string number = w.substr(start, p - start);
    std::int64_t value = 0;
    std::string replacement = number;
    // A figure that is no integer stays as it is; the search moves on.
    if (SpecParseInteger(number, value)) replacement = std::to_string(value + Km);
    Result.replace(start, number.size(), replacement);
    w.replace(start, number.size(), replacement);
    // Masks the unit in the working copy only, here "(155XX)", so the next search passes this
    // figure; without it the loop would find the same one forever.
    w.replace(start + replacement.size(), 2, "XX");
  }
}

void AdjustKmNumbers(const std::string& FileName, int Km) {
  std::error_code ec;
  if (!fs::is_regular_file(FileName, ec)) return;
  std::string bytes;
  if (!platform::ReadWholeFile(FileName, bytes)) return;
  std::string out;
  std::size_t pos = 0;
  // Line by line, keeping each line's own ending.
  while (pos < bytes.size()) {
    std::size_t end = bytes.find('\n', pos);
    const std::size_t next = end == std::string::npos ? bytes.size() : end + 1;
    if (end == std::string::npos) end = bytes.size();
    std::size_t contentEnd = end;
    // A carriage return belongs to the line's ending, so files with either kind of line break keep
    // theirs.
    if (contentEnd > pos && bytes[contentEnd - 1] == '\r') --contentEnd;
    std::string adjusted;
    AdjustKmLine(bytes.substr(pos, contentEnd - pos), Km, adjusted);
    out += adjusted + bytes.substr(contentEnd, next - contentEnd);
    pos = next;
  }
  // An unchanged file is not written, which leaves its time stamp alone.
  if (out != bytes) platform::WriteFileAtomic(FileName, out);
}

// Takes the first channel with type bit 0x10 whose P3 is the speed channel number, passing over
// the three reserved names. The result is 0 when there is none or its value is not finite.
std::int64_t RunLength(TSetting& Setting) {
  if (!Setting.ChannelSetting) return 0;
  const int n = GetSpeedChannelNumber();
  T_Channels& c = *Setting.ChannelSetting;
  for (int i = 0; i < c.Count(); ++i) {
    const TLoggerChannel& d = c[i]->Data;
    if (!(d.Status.Typ & 0x10)) continue;
    const std::string name = SpecUpper(SpecSheetTrimmed(d.Name.Name.str()));
    if (name == "TRIGGER" || name == "STATUS" || name == "LAPMETER" || d.Params.P3 != n) continue;
    const double v = std::nearbyint(CalibratedValue(d.Calc.Calibration, c[i]->Value()));
    // The limit of 9.0e18 lies inside the 64-bit range of about 9.22e18, so the cast is defined.
    return std::isfinite(v) ? static_cast<std::int64_t>(std::clamp(v, -9.0e18, 9.0e18)) : 0;
  }
  return 0;
}

int RunTotal(TSetting& Setting) { return RoundedValue(TimeChannel(Setting, "SysTime", 6)); }
int RunRecording(TSetting& Setting) { return RoundedValue(TimeChannel(Setting, "RecTime", 7)); }

// Adds the readings behind the section's present lines without looking for keys already there;
// WriteDownloadSection erases the section first.
void WriteCounterValues(TSetting& Setting, TIniDatei& Ini) { AppendSectionLines(Ini, "DOWNLOAD", CounterLines(Setting)); }

void WriteDownloadSection(TSetting& Setting, TIniDatei& Ini, const TDownloadInfo& Info, int Km) {
  Ini.EraseSection("DOWNLOAD");
  std::vector<std::string> lines = CounterLines(Setting);
  const TLoggerSetting& ls = Setting.LoggerSetting;
  auto add = [&lines](const std::string& key, const std::string& value) { lines.push_back(key + "=" + value); };
  add("Run total [s]", std::to_string(RunTotal(Setting)));
  add("Run recording [s]", std::to_string(RunRecording(Setting)));
  add("Start of download", DaysToText(Info.Start));
  add("End of download", DaysToText(Info.Ende));
  add("Number of errors", std::to_string(Info.Fehleranzahl));
  add("Time to decompress", DurationToText(Info.ZerteilerDauer, 1, 1000));
  add("System id", Info.SystemID);
  add("Loggername", ls.Name);
  if (ls.GotInfoLine) add("Loggerinfo", ls.InfoLine);
  add("Logger serial", Hex8(static_cast<std::uint32_t>(ls.Version.SerienNr)));
  add("Mileage calculated", "(" + std::to_string(Km) + "km)");
  add("MainSamplingRate", std::to_string(ls.SamplingRate));
  std::string rtc;
  // Kept apart from the text so that an interface with an empty address still writes the key,
  // while no such interface writes none. With several, the last one counts.
  bool haveRtc = false;
  for (const TInterfaceComponent& i : Setting.InterfaceSetting)
    if (i.Data.Typ == 10)
      if (const auto* g = std::get_if<TGoProInterface>(&i.Data.Additional)) {
        rtc = SpecSheetTrimmed(g->HwAddress.str());
        haveRtc = true;
      }
  if (haveRtc) add("RTC_Sync_Stamp", rtc);
  // No line break may enter the file through a value.
  for (std::string& l : lines)
    for (char& ch : l)
      if (ch == '\r' || ch == '\n') ch = ' ';
  AppendSectionLines(Ini, "DOWNLOAD", lines);
  // Marks the sheet changed, so that the whole text is saved.
  Ini.WriteString("DOWNLOAD", "Loggername", ls.Name);
}

void UpdateWeather(TIniDatei& Ini) {
  ProtWrite("Updating weather-infos.");
  std::string file;
  if (Translator) {
    // The data folder is searched before the event folder, and the first Weather.Ini found wins.
    for (const std::string& folder : {Translator->DataPath(), Translator->EventPath()}) {
      std::error_code ec;
      const auto found = folder.empty() ? std::nullopt : platform::FindPathNoCase(SpecAsFolder(folder) + "Weather.Ini");
      if (found && fs::is_regular_file(*found, ec)) {
        file = *found;
        break;
      }
    }
  }
  if (file.empty()) {
    ProtError("Weather-file Weather.Ini not found!");
    return;
  }
  TMyMemIniFile weather(file, true);
  std::vector<std::string> lines;
  weather.ReadSectionValues("Weather", lines);
  // Erased only once a weather file is known; without one the sheet keeps the weather it came
  // with.
  Ini.EraseSection("Weather");
  for (const std::string& line : lines) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    Ini.StoreString("Weather", line.substr(0, eq), line.substr(eq + 1));
  }
}

void UpdateLaptimes(TIniDatei& Ini, const std::string& HedFileName, TSetting&) {
  ProtWrite("Updating Laptimes...");
  // Erased before the file is looked for, so times copied from the source sheet cannot pass for
  // this run's.
  Ini.EraseSection("Laptimes");
  const std::string lap = WithExtension(HedFileName, ".LAP");
  std::error_code ec;
  if (!fs::is_regular_file(lap, ec)) return;
  try {
    std::ifstream in(lap, std::ios::binary);
    auto next = [&in](std::uint32_t& v) {
      unsigned char b[4];
      if (!in.read(reinterpret_cast<char*>(b), 4)) throw std::runtime_error("file too short");
      // The file's numbers are little-endian. The top byte is widened first because shifting it as
      // an int could reach the sign bit.
      v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    };
    std::uint32_t n = 0, rate = 0;
    next(n);
    next(rate);
    if (rate == 0) throw std::runtime_error("rate 0");
    const std::uint64_t available = fs::file_size(lap) / 4;
    // The file holds the count n, the rate and n + 1 stamps, so n + 3 words: n = 2 needs 20 bytes.
    // The sum is taken in 64 bits because a huge n would wrap in 32, and checking here means a
    // short file writes no lap at all.
    if (static_cast<std::uint64_t>(n) + 3 > available) throw std::runtime_error("file too short");
    std::uint32_t previous = 0;
    for (std::uint32_t i = 0; i <= n; ++i) {
      std::uint32_t stamp = 0;
      next(stamp);
      // Each entry is the distance from the previous stamp, the first from 0. With rate 1000,
      // stamps 83457 and 165000 give "1:23.457" and "1:21.543". Subtracting as doubles keeps a
      // falling stamp negative instead of wrapping.
      const double seconds = (static_cast<double>(stamp) - static_cast<double>(previous)) / rate;
      Ini.StoreString("Laptimes", std::to_string(i), FormatLapTime(3, seconds));
      previous = stamp;
    }
  } catch (const std::exception& e) {
    ProtError(std::string("Exception while reading LAP-file: ") + e.what());
  }
}

// Joins the lines with CR LF after each one, combines each character with a key byte by XOR,
// shifts the result left by 0 to 12 bits and adds it up modulo 2^32. Positions count from 1, so
// the first character uses key index 1 and shift 1, and the thirteenth shift 0. Writer and checker
// must agree on this, and on the order of the lines.
std::uint32_t SectionChecksum(const std::vector<std::string>& Lines) {
  std::string t;
  for (const std::string& l : Lines) t += l + "\r\n";
  constexpr std::size_t keyLength = sizeof(kSpecSheetSealKey) - 1;
  std::uint32_t sum = 0;
  for (std::size_t i = 1; i <= t.size(); ++i) {
    // Only the low byte of the Unicode value counts: the euro sign, byte 0x80, is U+20AC and
    // enters as 0xAC.
    const std::uint32_t b = platform::Cp1252ToCodePoint(static_cast<unsigned char>(t[i - 1])) & 0xFF;
    const std::uint32_t k = static_cast<unsigned char>(kSpecSheetSealKey[i % keyLength]);
    sum += (b ^ k) << (i % kSpecSheetSealPeriod);
  }
  return sum;
}

void WriteSectionChecksum(TIniDatei& Ini, const std::string& Section) {
  // The old seal must go first, or it would be part of the new sum.
  Ini.DeleteKey(Section, "CRC");
  std::vector<std::string> lines;
  Ini.ReadSectionValues(Section, lines);
  Ini.WriteString(Section, "CRC", Hex8(SectionChecksum(lines)));
}

void WriteInfoSection(TIniDatei& Ini, const TDownloadInfo& Info) {
  Ini.EraseSection("INFO_ZORQ");
  Ini.StoreString("INFO_ZORQ", "Programversion", Info.ProgrammVersion);
  Ini.StoreString("INFO_ZORQ", "Userlevel", Info.Userlevel);
  Ini.StoreString("INFO_ZORQ", "Computer", GetComputerNameText());
  Ini.StoreString("INFO_ZORQ", "Computer user", GetCurrentUserName());
  // Sealing comes last, since a key written afterwards would not be covered by the sum.
  WriteSectionChecksum(Ini, "INFO_ZORQ");
}

void SpecSheetWriter(TSetting& Setting, const std::string& HedFileName, const TDownloadInfo& Info) {
  ProtWrite("Updating HED-files.");
  // The sheets are found in any letter case, as on the data folders they
  // were kept on.
  std::string p = PermanentFilePath(Setting.LoggerSetting.Name);
  std::error_code ec;
  if (const auto found = FindPermanentFile(Setting.LoggerSetting.Name)) {
    p = *found;
  } else {
    const std::string fallback = Translator ? SpecAsFolder(Translator->DataPath()) + "P_.HED" : std::string();
    const auto foundFallback = fallback.empty() ? std::nullopt : platform::FindPathNoCase(fallback);
    if (foundFallback && fs::is_regular_file(*foundFallback, ec)) {
      p = *foundFallback;
    } else {
      ProtWarning("Error updating Spec-Sheet! Could not find file " + p);
      ProtWarning("Creating new: " + HedFileName);
      p.clear();
    }
  }
  ProtWrite("Calculating length of run.");
  const std::int64_t length = RunLength(Setting);
  ProtWrite("Length of run in meters: " + std::to_string(length));
  // A run of 12600 m counts as 13 km; one below 500 m adds nothing.
  const int km = static_cast<int>(std::nearbyint(static_cast<double>(length) / 1000.0));
  // This changes the source sheet itself, so the next run continues from the raised figures.
  // Calling the writer twice for one run counts its kilometres twice.
  if (!p.empty()) AdjustKmNumbers(p, km);

  TIniDatei ini(HedFileName, true);
  ini.BeginUpdate();
  if (!p.empty()) ini.SetStrings(ReadLines(p));
  ProtWrite("Updating download-group.");
  WriteDownloadSection(Setting, ini, Info, km);
  UpdateWeather(ini);
  UpdateLaptimes(ini, HedFileName, Setting);
  const auto video = platform::FindPathNoCase(fs::path(HedFileName).parent_path().string() + "/VideoInfo.ini");
  if (video && fs::is_regular_file(*video, ec)) {
    TMyMemIniFile v(*video, true);
    ini.WriteString("Video characteristics", "FramesPerSecond", v.ReadString("Video characteristics", "FramesPerSecond", "0"));
  }
  WriteInfoSection(ini, Info);
  ini.EndUpdate();

  // The function is copied under the lock and called after its release, so a dialog left open
  // blocks no other thread and may itself install a new function without a deadlock.
  std::function<bool(TIniDatei&)> entry;
  {
    std::lock_guard<std::mutex> l(specSheetHookLock);
    entry = userEntry;
  }
  // The user is asked only when a function is installed, the option is on and at least one group
  // is configured; the sheet is saved again only if the entry was confirmed.
  if (entry && ParamHandler && ParamHandler->IniFile && GetFillSpecGroupAtDownload()) {
    std::vector<std::string> groups;
    ParamHandler->IniFile->ReadSection("SpecGroupsToEnterAfterDL", groups);
    if (!groups.empty() && entry(ini)) ini.UpdateFile();
  }
}
