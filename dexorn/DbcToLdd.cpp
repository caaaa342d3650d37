#include "dexorn/DbcToLdd.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include <unistd.h>

#include "frame/MessageBoxes.h"
#include "frame/StatusWindow.h"
#include "platform/Cp1252.h"
#include "platform/Cp1252Case.h"
#include "settings/ChannelFunctions.h"
#include "settings/SettingTextWriter.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

namespace {

constexpr int32_t kMainSampling = 400;

std::string NotAnInteger(std::string_view text) {
  return "'" + std::string(text) + "' is not a valid integer value";
}

// A whole decimal integer with an optional sign; nothing else.
template <typename Int>
bool DecimalToInt(std::string_view text, Int& out) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out, 10);
  return ec == std::errc() && ptr == end;
}

int32_t StrToInt(std::string_view text) {
  int32_t v = 0;
  if (!DecimalToInt(text, v)) throw EDbcConversionError(NotAnInteger(text));
  return v;
}

// A message identifier as a DBC line writes it: bit 31 marks an extended
// identifier, the identifier itself is the low 29 bits.
bool ReadIdentifier(std::string_view text, int32_t& identifier, bool& extended) {
  int64_t v = 0;
  if (!DecimalToInt(text, v)) return false;
  const auto low = static_cast<uint32_t>(static_cast<uint64_t>(v));
  extended = (low & 0x80000000u) != 0;
  identifier = static_cast<int32_t>(low & 0x1FFFFFFFu);
  return true;
}

// Factor and offset are kept as singles; a number beyond their range cannot
// be stored.
float ToSingle(double v) {
  if (!(std::fabs(v) <= std::numeric_limits<float>::max()))
    throw EDbcConversionError("Floating point overflow");
  return static_cast<float>(v);
}

int32_t IdentifierOrZero(std::string_view text) {
  int32_t id = 0;
  bool extended = false;
  return ReadIdentifier(text, id, extended) ? id : 0;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// StartsWith without regard to case; the prefix is given in upper case.
bool StartsWithUpper(std::string_view s, std::string_view upperPrefix) {
  if (s.size() < upperPrefix.size()) return false;
  for (std::size_t i = 0; i < upperPrefix.size(); ++i)
    if (platform::Cp1252Upper(s[i]) != upperPrefix[i]) return false;
  return true;
}

// Word 1 for " " of the trimmed line is `word` (asked of every line, so
// without copying the line).
bool FirstWordIs(std::string_view line, std::string_view word) {
  const std::string_view t = TrimView(line);
  return t.substr(0, t.find(' ')) == word;
}

// The text after the first ":", trimmed (the whole text when there is none).
std::string AfterColon(const std::string& s) {
  std::size_t p = s.find(':');
  return Trim(p == std::string::npos ? std::string_view(s) : std::string_view(s).substr(p + 1));
}

// Characters after the first double quote up to the next one or the end;
// empty when there is no double quote.
std::string Quoted(std::string_view s) {
  std::size_t q = s.find('"');
  if (q == std::string_view::npos) return {};
  std::size_t e = s.find('"', q + 1);
  return std::string(s.substr(q + 1, e == std::string_view::npos ? std::string_view::npos : e - q - 1));
}

}  // namespace

std::string DecodeDbcText(std::string_view bytes) {
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF)
    return platform::Utf8ToCp1252(bytes.substr(3));
  if (bytes.size() >= 2 && ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF))) {
    const bool little = at(0) == 0xFF;
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      const auto lo = little ? at(i) : at(i + 1);
      const auto hi = little ? at(i + 1) : at(i);
      units.push_back(static_cast<char16_t>(lo | (hi << 8)));
    }
    return platform::Utf16ToCp1252(units);
  }
  return std::string(bytes);
}

std::vector<std::string> SplitDbcLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

TDbcToLdd::TDbcToLdd(TDbcConversionUi& ui) : ui_(ui) {}

void TDbcToLdd::ConvertLines(const std::vector<std::string>& lines, const std::string& caption) {
  lines_ = &lines;
  pos_ = 0;
  DbcMultiplexerByte = 0;
  channels_.SetLength(0);
  ui_.OpenProgressWindow(caption);
  ui_.SetProgressMax(static_cast<int>(std::min<std::size_t>(lines.size(), std::numeric_limits<int>::max())));
  while (!ListEmpty()) ParseDbcMessage();

  IndexChannels();
  for (const std::string& line : lines) {
    const std::string_view t = TrimView(line);
    ApplySignalComments(t);
    ApplyCycleTimes(t);
    ApplySignalValueTypes(t);
  }
}

void TDbcToLdd::SkipToNextMessage() {
  while (!ListEmpty() && !FirstWordIs(FirstLine(), "BO_")) {
    ++pos_;
    ui_.StepProgress();
  }
}

void TDbcToLdd::ParseDbcMessage() {
  SkipToNextMessage();
  DbcMultiplexerByte = 0;
  if (ListEmpty()) return;
  // The switch of the message may follow the signals it switches, so the
  // message's own signal lines are looked through first.
  for (std::size_t i = pos_ + 1; i < lines_->size(); ++i) {
    const std::string& line = (*lines_)[i];
    if (!FirstWordIs(line, "SG_")) break;
    FindMultiplexerByte(line);
  }

  const std::string head = Trim(FirstLine());
  int32_t identifier = 0;
  if (!ReadIdentifier(ExtractWord(2, head, " "), identifier, DbcExtendedMessage))
    throw EDbcConversionError("Error converting message: " + head + "  " +
                              NotAnInteger(ExtractWord(2, head, " ")));
  ++pos_;
  while (!ListEmpty() && FirstWordIs(FirstLine(), "SG_")) {
    if (identifier != 0) ParseDbcSignal(identifier, FirstLine());
    ui_.StepProgress();
    ++pos_;
  }
}

void TDbcToLdd::FindMultiplexerByte(const std::string& line) {
  const std::string s = Trim(line);
  const std::string indicator = ExtractWord(3, s, " :");
  const std::string r = AfterColon(s);
  const std::string startText = ExtractWord(1, r, " |");
  int32_t startBit = 0;
  if (!DecimalToInt(startText, startBit)) {
    ui_.ShowMessageHidingStatus("Error checking linefor multiplexor: " + s + "  " + NotAnInteger(startText));
    return;
  }
  if (indicator == "M") DbcMultiplexerByte = std::max(startBit, 0) / 8;
}

void TDbcToLdd::ParseDbcSignal(int32_t identifier, const std::string& line) {
  const std::string s = Trim(line);
  try {
    const std::string name = ExtractWord(2, s, " ");
    const std::string indicator = ExtractWord(3, s, " :");
    const bool isSwitch = indicator == "M";
    const bool multiplexed = !isSwitch && indicator.size() > 1 && indicator[0] == 'm';
    int32_t multiplexerValue = 0;
    if (multiplexed) multiplexerValue = StrToInt(Trim(std::string_view(indicator).substr(1)));

    const std::string r = AfterColon(s);
    int32_t startBit = StrToInt(ExtractWord(1, r, " |"));
    if (isSwitch) DbcMultiplexerByte = std::max(startBit, 0) / 8;
    const int32_t length = StrToInt(ExtractWord(2, r, " |@"));
    const std::string orderSign = ExtractWord(3, r, " |@(");
    const bool intel = orderSign.find('1') != std::string::npos;
    const bool isSigned = orderSign.find('-') != std::string::npos;
    const float factor = ToSingle(TextToReal(ExtractWord(2, r, "(,")));
    const float offset = ToSingle(TextToReal(ExtractWord(3, r, "(,)")));
    std::string unit = Quoted(r);
    if (StartsWith(unit, "Unit_")) unit.erase(0, 5);

    // The channel record holds the start bit in 8 bits, the length in 7,
    // the multiplexer value in 8 and the switch byte in 4: a signal beyond
    // that would land on another signal's bits.
    if (length < 0 || length > 127)
      throw EDbcConversionError("signal length " + std::to_string(length) + " outside 0..127");
    if (startBit > 255)
      throw EDbcConversionError("start bit " + std::to_string(startBit) + " above 255");
    if (multiplexed && (multiplexerValue < 0 || multiplexerValue > 255))
      throw EDbcConversionError("multiplexer value " + std::to_string(multiplexerValue) +
                                " outside 0..255");
    if (multiplexed && DbcMultiplexerByte > 15)
      throw EDbcConversionError("multiplexer switch byte " + std::to_string(DbcMultiplexerByte) +
                                " above 15");

    AddCanChannel(name, unit, identifier, std::max(startBit, 0), length, factor, offset, isSigned,
                  intel, multiplexed, DbcMultiplexerByte, multiplexerValue);
  } catch (const EDbcConversionError& e) {
    ui_.ShowMessageHidingStatus("Error converting line: " + s + "  " + e.what());
  }
}

void TDbcToLdd::AddCanChannel(const std::string& name, const std::string& unit, int32_t identifier,
                              int32_t startBit, int32_t length, float factor, float offset,
                              bool isSigned, bool intel, bool multiplexed, int32_t multiplexerByte,
                              int32_t multiplexerValue) {
  const int index = channels_.Count();
  channels_.SetLength(index + 1);
  T_Channel& channel = *channels_.GetObject(index);
  ClearChannel(channel, kMainSampling);
  TLoggerChannel& c = channel.Data;
  c.Status.Typ = ChTypCanIn;
  c.Status.SubTyp = 0xCCF;
  c.Status.Mode = 0x40 | (DbcExtendedMessage ? 0x800 : 0) | (multiplexed ? 0x400 : 0);
  c.Status.Status = 0;
  c.Status.Sampling = 400.0f;
  c.Status.Resolution = length > 16 ? 32 : 16;
  c.Name.Name = name;  // the short texts cut to their length
  c.Name.Dimension = unit;
  c.Calc.Calibration = TCalibration{factor, offset, 0, 1};
  if (isSigned) {
    c.Calc.DataType = 1;
    c.Calc.GotDataType = true;
  }
  c.Format.Format.Post = 1;
  c.Format.Format.Pre = 6;
  c.Params.P1 = identifier;
  c.Params.P2 = (startBit & 0xFF) | (length << 8) | (intel ? 0 : 0x8000);
  c.Params.P3 = multiplexed ? (multiplexerValue << 8) | (multiplexerByte << 4) : 0;
  CalibrationToMultiDivi(c, false);
}

void TDbcToLdd::IndexChannels() {
  byIdentifier_.clear();
  byIdentifier_.reserve(static_cast<std::size_t>(channels_.Count()));
  for (int i = 0; i < channels_.Count(); ++i)
    byIdentifier_.emplace(channels_.GetObject(i)->Data.Params.P1, i);
}

void TDbcToLdd::ApplySignalComments(std::string_view t) {
  static constexpr std::string_view kKey = "CM_ SG_ ";
  if (!StartsWith(t, kKey)) return;
  std::string r = Trim(t.substr(kKey.size()));
  const int32_t identifier = IdentifierOrZero(ExtractWord(1, r, " "));
  std::size_t blank = r.find(' ');
  r = blank == std::string::npos ? std::string() : r.substr(blank + 1);
  const std::string name = Trim(ExtractWord(1, r, "\""));
  const std::string comment = Trim(Quoted(r));
  auto [b, e] = byIdentifier_.equal_range(identifier);
  for (auto it = b; it != e; ++it) {
    TLoggerChannel& c = channels_.GetObject(it->second)->Data;
    if (c.Name.Name.view() == name) c.Name.SensorInfo = comment;
  }
}

void TDbcToLdd::ApplyCycleTimes(std::string_view t) {
  static constexpr std::string_view kKey = "BA_ \"GENMSGCYCLETIME\" BO_ ";
  if (!StartsWithUpper(t, kKey)) return;
  const std::string r = Trim(t.substr(kKey.size()));
  const int32_t identifier = IdentifierOrZero(ExtractWord(1, r, " "));
  int32_t cycle = 10;
  if (!DecimalToInt(ExtractWord(2, r, " ;"), cycle)) cycle = 10;
  // A cycle of 0 or less says nothing about the rate; the default stays.
  if (cycle <= 0) return;
  auto [b, e] = byIdentifier_.equal_range(identifier);
  for (auto it = b; it != e; ++it)
    channels_.GetObject(it->second)->Data.Status.Sampling = static_cast<float>(1000.0 / cycle);
}

void TDbcToLdd::ApplySignalValueTypes(std::string_view t) {
  static constexpr std::string_view kKey = "SIG_VALTYPE_";
  if (!StartsWithUpper(t, kKey)) return;
  const std::string r = Trim(t.substr(std::min<std::size_t>(13, t.size())));
  const int32_t identifier = IdentifierOrZero(ExtractWord(1, r, " "));
  if (ExtractWord(4, r, " ;") != "1") return;
  const std::string name = platform::Cp1252UpperText(ExtractWord(2, r, " "));
  auto [b, e] = byIdentifier_.equal_range(identifier);
  for (auto it = b; it != e; ++it) {
    TLoggerChannel& c = channels_.GetObject(it->second)->Data;
    if (platform::Cp1252UpperText(c.Name.Name) == name) {
      c.Calc.DataType |= 0x2;
      c.Calc.GotDataType = true;
    }
  }
}

namespace {

std::string ShownPath(const std::string& path) { return platform::Utf8ToCp1252(path); }

std::string ReadDbcFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) throw EDbcConversionError("Error reading file " + ShownPath(path) + " :" + std::strerror(errno));
  std::string bytes;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  const int err = std::ferror(f) ? errno : 0;
  std::fclose(f);
  if (err) throw EDbcConversionError("Error reading file " + ShownPath(path) + " :" + std::strerror(err));
  return bytes;
}

// The lines as 8-bit text, each ending in CR LF.
void WriteChannelFile(const std::string& path, const std::vector<std::string>& lines) {
  auto fail = [&](int err) {
    ::unlink(path.c_str());
    throw EDbcConversionError("Error writing file " + ShownPath(path) + " :" + std::strerror(err));
  };
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw EDbcConversionError("Error writing file " + ShownPath(path) + " :" + std::strerror(errno));
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  int err = written ? 0 : errno;
  if (std::fclose(f) != 0 && err == 0) err = errno;
  if (!written || err) fail(err ? err : EIO);
}

}  // namespace

bool ConvertDbcFileToLdd(const std::string& dbcPath, const std::string& lddPath, TDbcConversionUi& ui) {
  struct CloseProgress {
    TDbcConversionUi& ui;
    ~CloseProgress() { ui.CloseProgressWindow(); }
  } closeProgress{ui};
  std::string failure;
  try {
    const std::string bytes = ReadDbcFile(dbcPath);
    TDbcToLdd conv(ui);
    conv.ConvertLines(SplitDbcLines(DecodeDbcText(bytes)), "Importing " + ShownPath(dbcPath) + "...");
    // The file is read back as a setting file, and the settings text reader
    // numbers the channels, settles each storage type (whole-byte integers:
    // "I" signed, "W" unsigned) and reads a sampling divider of 0 as 1 (a
    // channel is never sampled faster than the main rate; a 1 ms cycle
    // would give 0). Written in that form already, the file never changes
    // when it is read and written again.
    T_Channels& channels = conv.Channels();
    channels.NumberChannels();
    for (int i = 0; i < channels.Count(); ++i) {
      TLoggerChannel& c = channels.GetObject(i)->Data;
      c.User.StorageType = (c.Calc.DataType & 1) ? "I" : "W";
      c.Status.Sampling = std::min(c.Status.Sampling, static_cast<float>(c.Status.MainSampling));
    }
    std::vector<std::string> lines;
    WriteChannelsToStrings(channels, lines);
    WriteChannelFile(lddPath, lines);
    return true;
  } catch (const EDbcConversionError& e) {
    failure = e.what();
  } catch (const std::bad_alloc&) {
    failure = "Error converting file " + ShownPath(dbcPath) + " :Out of memory";
  } catch (const std::exception& e) {
    failure = "Error converting file " + ShownPath(dbcPath) + " :" + e.what();
  }
  // Nothing is left that could pass for a result.
  ::unlink(lddPath.c_str());
  ui.ShowMessageHidingStatus(failure);
  return false;
}

void TFrameDbcConversionUi::OpenProgressWindow(const std::string& caption) { ::OpenProgressWindow(caption); }
void TFrameDbcConversionUi::SetProgressMax(int max) { ::SetProgressMax(max); }
void TFrameDbcConversionUi::StepProgress() { ::StepProgress(); }
void TFrameDbcConversionUi::CloseProgressWindow() { ::CloseProgressWindow(); }
void TFrameDbcConversionUi::ShowMessageHidingStatus(const std::string& text) { ::ShowMessageHidingStatus(text); }
