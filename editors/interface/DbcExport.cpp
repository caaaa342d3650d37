/*
 * Turns logger channels into the text of a DBC file, either for the messages a port sends or for
 * the CAN channels the logger receives and sends. Both builders filter their channels, wrap each
 * one in a Signal and pass it to a DbcWriter, which groups signals by message and gives up its
 * text in Finish. The writer starts from the template's lines, so ReadDbcTemplate has to run
 * before a build, and WriteDbcFile takes the finished lines. Port data reaches the send export
 * only through DbcSendPort. Nothing is shared between two exports, as each build creates its own
 * writer.
 */
#include "editors/interface/DbcExport.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <map>
#include <variant>

#include "platform/AtomicFile.h"
#include "platform/PathNames.h"
#include "settings/TextHelpers.h"

const char kNoCanChannelsForExport[] = "No CAN channels with valid identifier found for export!";

// The mode bits win over the sub-type bits: a sub-type of 0x40 with mode 0 is left out, while the
// same sub-type with mode 0x80 is exported.
bool IsExportableChannel(const TLoggerChannel& channel) {
  return (channel.Status.Mode & 0xC0) != 0 || (channel.Status.SubTyp & 0xC0) == 0;
}

// Works byte for byte, so the length stays the same: "T-Oil 1" becomes "T_Oil_1".
std::string SanitizeSignalName(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) c = '_';
  return out;
}

int BitCount(uint32_t value) { return std::popcount(value); }

// std::countr_zero would give 32 for 0, which would push a start bit out of its slot, so 0 is
// answered separately.
int LowestSetBit(uint32_t value) { return value == 0 ? 0 : std::countr_zero(value); }

// Lets to_chars round to seven digits, then places the decimal point by hand from the digits and
// the exponent. The result does not depend on the locale. Zero, infinities and NaN all give "0".
std::string DbcNumberText(double value) {
  if (value == 0 || !std::isfinite(value)) return "0";
  // Seven significant digits, rounded once: d.dddddde±x.
  char buffer[64];
  // Rounding comes before the choice of form, so the exponent is already the final one: 9999999.9
  // turns into 1.000000e+07 and is written "1E7", not as eight plain digits.
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 6);
  std::string_view text(buffer, static_cast<std::size_t>(r.ptr - buffer));
  const bool negative = text.front() == '-';
  if (negative) text.remove_prefix(1);
  const std::size_t e = text.find('e');
  std::string digits;
  for (char c : text.substr(0, e))
    if (c != '.') digits += c;
  int exponent = 0;
  std::string_view expText = text.substr(e + 1);
  // from_chars accepts a minus sign but no plus sign; left in place, the plus would make it fail
  // and the exponent would stay 0.
  if (!expText.empty() && expText.front() == '+') expText.remove_prefix(1);
  std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = negative ? "-" : "";
  if (exponent >= -5 && exponent < 7) {
    // 0.00125 has digits "125" and exponent -3, so two zeros follow the point.
    if (exponent < 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += digits;
    } else {
      // Exponent 3 means four digits before the point: "12345" gives "1234.5", and "15" is filled
      // up to "1500".
      const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() <= whole) {
        out += digits;
        out.append(whole - digits.size(), '0');
      } else {
        out += digits.substr(0, whole);
        out += '.';
        out += digits.substr(whole);
      }
    }
    return out;
  }
  out += digits.substr(0, 1);
  if (digits.size() > 1) out += "." + digits.substr(1);
  return out + "E" + std::to_string(exponent);
}

std::string DbcQuotedText(std::string_view text) {
  std::string out(text);
  // Bytes from 0x80 up pass unchanged. The cast to unsigned matters here, since a signed char
  // would make them negative and they would be blanked as control characters.
  for (char& c : out) {
    if (c == '"') c = '\'';
    else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return out;
}

std::optional<TDbcSendPort> DbcSendPort(const TInterface& port) {
  TDbcSendPort p;
  p.Extended = (port.ModeNew & 0x4) != 0;
  // The kind number and the record held in Additional must agree. get_if gives null for another
  // record, so a mismatch ends in nullopt instead of an exception.
  if (const auto* can = std::get_if<TCanInterface>(&port.Additional); can && port.Typ == 1) p.SendIds = can->SendIds;
  else if (const auto* radio = std::get_if<TRadioInterface>(&port.Additional); radio && port.Typ == 4)
    p.SendIds = radio->RadioList3;
  else if (const auto* ccp = std::get_if<TCcpVariantInterface>(&port.Additional); ccp && port.Typ == 6)
    p.SendIds = ccp->SendIds;
  else return std::nullopt;
  return p;
}

namespace {

std::string IdentifierText(int32_t identifier, bool extended) {
  // DBC marks an extended identifier by bit 31, so identifier 1 is written as 2147483649. The sum
  // is made in 64 bits because it does not fit an int32_t.
  return extended ? std::to_string(static_cast<int64_t>(static_cast<uint32_t>(identifier)) + 0x80000000LL)
                  : std::to_string(identifier);
}

// One signal of a message, ready to be written.
struct Signal {
  // Borrowed, not owned: the channel must stay alive until Finish has written its line.
  const TLoggerChannel* channel;
  int32_t identifier;
  bool extended;
  bool intel;
  // Chooses where position and length come from: the packed Params.P2 when true, the record
  // position and Resolution when false.
  bool fromParams;
};

// The messages of one export: signals grouped by identifier and extended
// flag in the order of their first signal, the comment lines and the cycle
// time of each message.
class DbcWriter {
public:
  explicit DbcWriter(const std::vector<std::string>& templateLines) : lines_(templateLines) {}

  void Add(const Signal& s) {
    // The flag is part of the key, so a standard and an extended message with the same number stay
    // apart. A linear search over a vector keeps the order of first appearance, which a map would
    // lose.
    const auto key = std::make_pair(s.identifier, s.extended);
    auto found = std::find_if(messages_.begin(), messages_.end(), [&](const auto& m) { return m.first == key; });
    if (found == messages_.end()) {
      messages_.push_back({key, {}});
      // push_back may have moved the elements, so the iterator is taken anew.
      found = messages_.end() - 1;
    }
    found->second.push_back(s);
  }

  // Can be called once, because it moves the lines out. The signal lines must be written first:
  // writing them is what fills the comments and the cycle times used below.
  std::vector<std::string> Finish() {
    std::vector<std::string> comments;
    for (const auto& [key, signalList] : messages_) {
      WriteBoLine(key.first, key.second);
      for (const Signal& s : signalList) WriteSgLine(s, comments);
    }
    if (!comments.empty()) {
      lines_.insert(lines_.end(), {"", ""});
      lines_.insert(lines_.end(), comments.begin(), comments.end());
    }
    if (!cycles_.empty()) {
      lines_.insert(lines_.end(), {"", "", "BA_DEF_ BO_  \"GenMsgCycleTime\" INT 0 0;"});
      for (const auto& [id, cycle] : cycles_)
        lines_.push_back("BA_ \"GenMsgCycleTime\" BO_ " + id + " " + std::to_string(cycle) + ";");
    }
    return std::move(lines_);
  }

private:
  void WriteBoLine(int32_t identifier, bool extended) {
    lines_.emplace_back();
    // The number carries the extended mark, but the hex text in the name is the bare identifier:
    // 0x123 gives "BO_ 291 ID0x123: 8 Vector_XXX".
    lines_.push_back("BO_ " + IdentifierText(identifier, extended) + " ID0x" +
                     IntToHexText(static_cast<uint32_t>(identifier), extended ? 8 : 3) + ": 8 Vector_XXX");
  }

  void WriteSgLine(const Signal& s, std::vector<std::string>& comments) {
    const TLoggerChannel& c = *s.channel;
    const std::string idText = IdentifierText(s.identifier, s.extended);
    // A channel without a sampling rate counts as 10 ms; a rate of 200 gives 5 ms.
    int32_t cycle = 10;
    if (c.Status.Sampling != 0) cycle = static_cast<int32_t>(std::nearbyint(1000.0 / c.Status.Sampling));
    const auto [it, added] = cycles_.emplace(idText, cycle);
    // A message has one cycle time, so its fastest signal decides.
    if (!added) it->second = std::min(it->second, cycle);

    // P2 holds the start bit in its low byte and the length in bits 8 to 14. For 0x9010 that is
    // bit 16, so byte 2, and 16 bits. A record position of 13 is byte 5 of its message.
    const int32_t startByte = s.fromParams ? (c.Params.P2 & 0xFF) / 8 : c.User.PosInRARecord % 8;
    int32_t length = s.fromParams ? (c.Params.P2 >> 8) & 0x7F : c.Status.Resolution;
    // Intel signals start at the lowest bit of their first byte, Motorola signals at the highest:
    // byte 2 gives 16 or 23.
    int32_t startBit = s.intel ? startByte * 8 : startByte * 8 + 7;
    // Float slots keep their mask in the temperature correction, without the
    // mask bit of the mode: the slot cuts that part out all the same.
    const TTempCorrection& t = c.TempCorrection;
    const bool slotMask = (c.Status.SubTyp & 0x1000) && t.M1 == 0 && t.O1 == 0 && t.O2 != -1 && t.O2 != 0;
    if ((c.Status.Typ & (ChTypCanIn | ChTypCanOut)) && (slotMask || (c.Status.Mode & 0x100))) {
      const uint32_t mask = static_cast<uint32_t>(slotMask ? t.O2 : c.Calc.MaskValue);
      const int32_t bytes = (length + 7) / 8;
      // Both branches expect the set bits of the mask to be adjacent. With byte 2, 16 bits and
      // mask 0x0FF0, Intel starts at 16 + 4 = 20.
      if (s.intel) {
        startBit += LowestSetBit(mask);
      } else {
        // The DBC numbers a Motorola signal by its most significant bit.
        const int32_t msb = LowestSetBit(mask) + BitCount(mask) - 1;
        // The most significant byte comes first, so higher mask bits lie in earlier bytes. In the
        // same example msb is 11, giving (2 + 2 - 1 - 1) * 8 + 3 = 19, and the length becomes 8.
        startBit = (startByte + bytes - 1 - msb / 8) * 8 + msb % 8;
      }
      length = BitCount(mask);
    }
    const TCalibration& cal = c.Calc.Calibration;
    // A divisor of 0 means there is none, and the multiplier is used as it stands. The offset
    // follows the same rule.
    const double factor = cal.D2 != 0 ? static_cast<double>(cal.M1) / cal.D2 : cal.M1;
    const double offset = cal.D2 != 0 ? static_cast<double>(cal.M2) / cal.D2 : cal.M2;
    const std::string name = SanitizeSignalName(c.Name.Name.view());
    lines_.push_back(" SG_ " + name + " : " + std::to_string(startBit) + "|" + std::to_string(length) +
                     (s.intel ? "@1" : "@0") + ((c.Calc.DataType & 1) ? "- " : "+ ") + "(" + DbcNumberText(factor) +
                     "," + DbcNumberText(offset) + ") [0|0] \"" + DbcQuotedText(c.Name.Dimension.view()) +
                     "\" Vector_XXX");
    // Comments are only collected here, because they have to follow all messages. They use the
    // same identifier text and cleaned name as the signal line, or they would not refer to it.
    if (!c.Name.SensorInfo.view().empty())
      comments.push_back("CM_ SG_ " + idText + " " + name + " \"" + DbcQuotedText(c.Name.SensorInfo.view()) + "\";");
  }

  std::vector<std::string> lines_;
  std::vector<std::pair<std::pair<int32_t, bool>, std::vector<Signal>>> messages_;
  // Sorted as text, as the list of the identifiers' texts is.
  std::map<std::string, int32_t> cycles_;
};

}  // namespace

// Each entry of the send list covers eight record bytes, so position 13 belongs to entry 1.
// Channels outside the list or with an identifier of 0 or less are skipped. When no channel is
// left, the result is just the template's lines.
std::vector<std::string> BuildSendMessagesDbc(const T_Channels& channels, const TDbcSendPort& port, bool intel,
                                              bool onlySelected, const std::vector<std::string>& templateLines) {
  DbcWriter writer(templateLines);
  for (int i = 0; i < channels.Count(); ++i) {
    const T_Channel* channel = channels.GetObject(i);
    if (!channel || !IsExportableChannel(channel->Data)) continue;
    const std::size_t entry = static_cast<std::size_t>(std::max(channel->Data.User.PosInRARecord, 0) / 8);
    if (channel->Data.User.PosInRARecord < 0 || entry >= port.SendIds.size()) continue;
    const int32_t identifier = port.SendIds[entry];
    if (identifier <= 0) continue;
    if (onlySelected && !channel->Data.Selected) continue;
    writer.Add(Signal{&channel->Data, identifier, port.Extended, intel, false});
  }
  return writer.Finish();
}

std::optional<std::vector<std::string>> BuildCanChannelsDbc(const T_Channels& channels, bool onlySelected,
                                                            const std::vector<std::string>& templateLines) {
  std::vector<const TLoggerChannel*> picked;
  for (int i = 0; i < channels.Count(); ++i) {
    const T_Channel* channel = channels.GetObject(i);
    if (!channel || (onlySelected && !channel->Data.Selected)) continue;
    picked.push_back(&channel->Data);
  }
  return BuildCanChannelsDbc(picked, templateLines);
}

std::optional<std::vector<std::string>> BuildCanChannelsDbc(const std::vector<const TLoggerChannel*>& channels,
                                                            const std::vector<std::string>& templateLines) {
  std::vector<const TLoggerChannel*> can;
  for (const TLoggerChannel* c : channels)
    if (c && (c->Status.Typ & (ChTypCanIn | ChTypCanOut)) && c->Params.P1 != 0) can.push_back(c);
  if (can.empty()) return std::nullopt;
  // Stable, so channels sharing an identifier keep the caller's order, and their signals appear in
  // it.
  std::stable_sort(can.begin(), can.end(),
                   [](const TLoggerChannel* a, const TLoggerChannel* b) { return a->Params.P1 < b->Params.P1; });
  DbcWriter writer(templateLines);
  for (const TLoggerChannel* c : can) {
    if (c->Params.P1 <= 0) continue;
    // Each channel brings its own byte order and extended flag, unlike the send export, where one
    // value holds for all. Bit 15 of P2 clear means Intel.
    writer.Add(Signal{c, c->Params.P1, (c->Status.Mode & 0x800) != 0, (c->Params.P2 & 0x8000) == 0, true});
  }
  return writer.Finish();
}

std::string DbcTemplateFile(const std::string& systemFolder, const std::string& programFolder) {
  for (const std::string& folder : {systemFolder, programFolder}) {
    // back() must not be called on an empty string, and an empty folder would otherwise lead to a
    // search from the root.
    if (folder.empty()) continue;
    const std::string base = folder.back() == '/' ? folder : folder + "/";
    if (auto found = platform::FindPathNoCase(base + "DBC/Empty.DBC")) return *found;
  }
  return {};
}

std::string DbcTemplateMissingText(const std::string& systemFolder) {
  const std::string base = systemFolder.empty() || systemFolder.back() == '/' ? systemFolder : systemFolder + "/";
  return "File " + platform::PathToText(base + "DBC/Empty.DBC") + " missing! Export not possible!";
}

// Accepts CR, LF and CR LF as line ends, also mixed. When reading fails, the caller's lines are
// left untouched.
bool ReadDbcTemplate(const std::string& path, std::vector<std::string>& lines) {
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) return false;
  lines.clear();
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') continue;
    lines.push_back(bytes.substr(start, i - start));
    // Skips the LF of a CR LF pair, which would otherwise add an empty line after each line.
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Only a last line without a line end is still pending here; "A" and "A" with CR LF both give
  // one line.
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return true;
}

bool WriteDbcFile(const std::string& path, const std::vector<std::string>& lines, std::string& message) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  std::string error;
  if (platform::WriteFileAtomic(path, text, &error)) return true;
  message = "Error writing file " + platform::PathToText(path) + " :" + platform::PathToText(error);
  return false;
}
