/*
 * Prepares settings text for the device link and holds the link's program-wide values.
 * SplitSettingPackets takes lines off the front of a text, collects them in a pending packet under
 * their section line and hands each finished packet to a callback, while CountPieceValues works
 * out at which value a cut line goes on. Other functions convert characters, rates and sums, or
 * mask a text before it is logged. The last error text is shared between threads under a mutex;
 * the numeric values are atomics.
 */
#include "comm/DeviceProtocol.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "comm/LinkHelpers.h"
#include "settings/SettingTextWriter.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

// WriteCommand stores its own figure here on every call, 14 with a sum trailer and 8 without, so a
// value set elsewhere lasts only until the next command.
std::atomic<int> PacketOverhead{8};
std::atomic<int> AckTimeOut{1500};
std::atomic<int> DefaultAckTimeout{500};
std::atomic<int> DataWaitTime{100};
std::atomic<bool> UseSpecialBufferSize{false};
std::atomic<int> SpecialBufferSize{128};
std::atomic<bool> IgnoreChecksumErrors{false};

namespace {
std::mutex g_detailMutex;
std::string g_lastErrorDetail;

// An empty word is refused, so "#3" and "5#" do not pass for repeats. The lambda takes unsigned
// char because isxdigit is undefined for negative values.
bool IsHexWord(std::string_view w) {
  return !w.empty() && std::all_of(w.begin(), w.end(), [](unsigned char c) { return std::isxdigit(c); });
}
}  // namespace

std::string GetLastErrorDetail() {
  std::lock_guard lock(g_detailMutex);
  return g_lastErrorDetail;
}

std::string TakeLastErrorDetail() {
  std::lock_guard lock(g_detailMutex);
  std::string out;
  out.swap(g_lastErrorDetail);
  return out;
}

void SetLastErrorDetail(std::string_view text) {
  std::lock_guard lock(g_detailMutex);
  g_lastErrorDetail.assign(text.substr(0, 255));
}

// Replaces byte for byte, so the length stays the same. The text must be in a one-byte encoding:
// in UTF-8 a 0xB0 inside a longer character would be changed too.
std::string ToDeviceChars(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) == 0xB0) c = static_cast<char>(0x80);       // degree sign
    else if (static_cast<unsigned char>(c) == 0xB2) c = static_cast<char>(0x81);  // superscript two
  }
  return out;
}

std::string FromDeviceChars(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) == 0x80) c = static_cast<char>(0xB0);
    else if (static_cast<unsigned char>(c) == 0x81) c = static_cast<char>(0xB2);
  }
  return out;
}

// The last line is taken off before TextByteSum runs, and it stays removed when the sums differ.
// With fewer than two lines neither output is written.
bool CheckTextChecksum(std::vector<std::string>& lines, std::uint16_t* deviceSum, std::uint16_t* computedSum) {
  if (lines.size() < 2) return true;
  std::string last = lines.back();
  lines.pop_back();
  auto device = static_cast<std::uint16_t>(HexTextToInt(Trim(last)) & 0xFFFF);
  std::uint16_t computed = TextByteSum(lines);
  if (deviceSum) *deviceSum = device;
  if (computedSum) *computedSum = computed;
  return device == computed;
}

// Rates with a text of their own get five characters; the others go out as plain decimal. 460800
// and 576000 share a text, as do 921600 and 1152000, so a text cannot always be turned back into
// its rate.
std::string BaudRateToDeviceText(int rate) {
  switch (rate) {
    case 19200: return "15002";
    case 115200: return "11520";
    case 144000: return "14401";
    case 192000: return "19201";
    case 230400: return "23041";
    case 288000: return "28801";
    case 460800:
    case 576000: return "57601";
    case 921600:
    case 1152000: return "11522";
    default: return IntToText(rate);
  }
}

std::uint16_t ByteSum16(const void* data, std::size_t count) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  // A wrap of the 32-bit sum leaves its low 16 bits right. 300 bytes of 0xFF add up to 76500,
  // which is returned as 10964.
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum += p[i];
  return static_cast<std::uint16_t>(sum & 0xFFFF);
}

bool HasFramingBytes(std::string_view param) {
  return std::any_of(param.begin(), param.end(), [](char c) { return c >= 0x02 && c <= 0x05; });
}

std::string HideSettingSecrets(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // A text ending in LF yields a last empty line, so the join at the end restores that LF.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));  // keeps a CR at the end
    start = end + 1;
    if (end == text.size()) break;
  }
  auto bare = [](const std::string& l) { return l.empty() || l.back() != '\r' ? l : l.substr(0, l.size() - 1); };
  auto isSection = [&](const std::string& l) {
    std::string b = bare(l);
    return b.size() >= 2 && b.front() == '[' && b.back() == ']';
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!isSection(lines[i]) || bare(lines[i]).size() < 3 || bare(lines[i])[1] != '1') continue;
    std::size_t j = i + 1;
    // The last "1=" line of the section decides. A single packet of a split text may lack that
    // line; the kind then stays -1 and the values are masked to be on the safe side.
    int kind = -1;  // unknown unless the section's key 1 is in the text
    for (; j < lines.size() && !isSection(lines[j]); ++j) {
      std::string b = bare(lines[j]);
      if (b.rfind("1=", 0) == 0) kind = HexTextToInt(Trim(ExtractWord(1, b.substr(2), ",")));
    }
    if (kind != -1 && kind != 7) continue;
    for (std::size_t k = i + 1; k < j; ++k) {
      std::string b = bare(lines[k]);
      auto eq = b.find('=');
      if (eq == std::string::npos) continue;
      std::string key = b.substr(0, eq);
      // Continuation lines carry the same values, so "2:005=..." must be masked like "2=...".
      if (key == "2" || key == "3" || key.rfind("2:", 0) == 0 || key.rfind("3:", 0) == 0) {
        bool cr = lines[k] != b;
        lines[k] = key + "=<hidden>" + (cr ? "\r" : "");
      }
    }
  }
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    out += lines[i];
  }
  return out;
}

namespace {

// Values in a piece cut from a key line: 1 + the commas between its second
// and its second-to-last character; then the index where the piece starts
// (a continuation's own index, else 1); then the repeats of "v#n" words.
int CountPieceValues(const std::string& piece, const std::string& line) {
  // For the piece "2=10,20," cut from "2=10,20,30" one inner comma makes 2, and the start index 1
  // makes 3: the rest goes on as "2:003=30".
  int count = 1;
  for (std::size_t i = 2; i + 2 < piece.size(); ++i) {
    if (piece[i] == ',') ++count;
  }
  if (line.size() > 1 && line[1] == ':') {
    std::size_t eq = line.find('=');
    count += HexTextToInt(line.substr(2, eq == std::string::npos ? std::string::npos : eq - 2));
  } else {
    count += 1;
  }
  std::size_t start = 0;
  while (start <= piece.size()) {
    std::size_t end = piece.find_first_of(",=", start);
    if (end == std::string::npos) end = piece.size();
    std::string word = piece.substr(start, end - start);
    std::size_t hash = word.find('#');
    if (hash != std::string::npos) {
      std::string a = word.substr(0, hash), b = word.substr(hash + 1);
      // "5#3" adds 3 on top of its own place, so the word takes up four indexes.
      if (IsHexWord(a) && IsHexWord(b)) count += HexTextToInt(b);
    }
    start = end + 1;
  }
  return count;
}

}  // namespace

bool SplitSettingPackets(const std::string& Cmd, int Limit, std::string Text, bool WithChecksum, int Overhead,
                         const std::function<bool(const std::string& param, bool last)>& sendPacket) {
  std::string section, packet;
  auto send = [&](bool last) {
    if (packet.empty()) return true;  // nothing pending counts as sent
    // Collected lines already start with CR LF; a piece cut from a long line does not and gets it
    // here, so that it stands apart from the section line.
    if (packet.compare(0, 2, "\r\n") != 0) packet.insert(0, "\r\n");
    std::string param = section + packet + "\r\n";
    if (WithChecksum) AppendSettingChecksum(param);
    packet.clear();
    return sendPacket(param, last);
  };
  bool ok = true;
  do {
    std::size_t eol = Text.find("\r\n");
    std::size_t lineLen = eol == std::string::npos ? Text.size() : eol;
    std::size_t consumed = eol == std::string::npos ? Text.size() : eol + 2;
    std::string line = Text.substr(0, lineLen);
    if (line.empty()) line = " ";
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      // Pending lines belong to the previous section and must leave before section changes. A
      // failed send ends the loop, because continue in a do-while still tests ok.
      ok = send(false);
      section = line;
      Text.erase(0, consumed);
      continue;
    }
    // With a two-character command, section "[301]", nothing pending and no sum, need is
    // 2+5+2+0+2+3 = 14, so a Limit of 58 takes a line of up to 44 characters.
    const int need = static_cast<int>(Cmd.size() + section.size() + 2 + packet.size() + 2) + (WithChecksum ? 9 : 3);
    if (need + static_cast<int>(line.size()) <= Limit) {
      packet += "\r\n" + line;
      Text.erase(0, consumed);
      continue;
    }
    if (!packet.empty()) {
      ok = send(false);
      continue;  // the same line again, in a packet of its own
    }
    // One line longer than a packet: cut it at a comma and continue the
    // rest in a line of its own.
    const int avail = Limit - need - Overhead;
    std::string piece = line.substr(0, static_cast<std::size_t>(std::max(0, avail - 1)));
    std::size_t comma = std::string::npos;
    for (std::size_t i = piece.size(); i-- > 1;) {
      if (piece[i] == ',') {
        comma = i;
        break;
      }
    }
    // The piece keeps its comma. Without one it shrinks to a single character, which the next test
    // treats as a line that cannot be cut.
    piece = comma == std::string::npos ? piece.substr(0, std::min<std::size_t>(1, piece.size())) : piece.substr(0, comma + 1);
    if (piece.size() <= 1) {
      ok = false;  // no value fits: the frame size is too small for this text
      break;
    }
    const int count = CountPieceValues(piece, line);
    std::string continuation = std::string(1, line[0]) + ":" + IntToHexText(count, 3) + "=" + line.substr(piece.size());
    // The rest goes back to the front of Text as a line of its own, so it can be cut again if it
    // is still too long.
    Text = continuation + Text.substr(lineLen);
    packet = piece;
    ok = send(false);
  } while (ok && !Text.empty());
  if (ok) ok = send(true);
  return ok;
}
