/*
 * Compares dotted version texts and builds the port texts and argument list for a Harnock call.
 * The functions keep no state and work on their arguments alone.
 */
#include "app/start/FirmwareUpdate.h"

#include <cstdio>

namespace {

std::vector<std::string> Fields(const std::string& text) {
  std::vector<std::string> out;
  std::string::size_type start = 0;
  while (true) {
    const auto dot = text.find('.', start);
    out.push_back(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return out;
}

// A field as a number; anything that is not all digits counts as 0.
long long FieldValue(const std::vector<std::string>& fields, std::size_t i) {
  // A missing field counts as 0, so "1.2" equals "1.2.0". Eighteen digits is the longest text
  // accepted, which keeps the sum within long long.
  if (i >= fields.size() || fields[i].empty() || fields[i].size() > 18) return 0;
  long long v = 0;
  for (char c : fields[i]) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + (c - '0');
  }
  return v;
}

}  // namespace

bool IsVersionLower(const std::string& Version, const std::string& Reference) {
  if (Version.empty()) return false;
  const auto v = Fields(Version);
  const auto r = Fields(Reference);
  const std::size_t n = v.size() > r.size() ? v.size() : r.size();
  // Fields compare as numbers from the left and the first difference decides: "1.9" is lower than
  // "1.10".
  for (std::size_t i = 0; i < n; ++i) {
    const long long a = FieldValue(v, i), b = FieldValue(r, i);
    if (a < b) return true;
    if (a > b) return false;
  }
  return false;
}

std::string HarnockPortArgument(const std::string& PortName) {
  std::string s = PortName;
  // A name containing "TCP" is kept whole apart from its spaces. Others start at their first
  // digit, so "COM 12" gives "12", and a name without digits gives an empty text.
  if (s.find("TCP") == std::string::npos) {
    const auto digit = s.find_first_of("0123456789");
    s = digit == std::string::npos ? std::string() : s.substr(digit);
  }
  std::string out;
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}

std::string HarnockRegistryPort(const std::string& PortText) {
  const auto sep = PortText.find_last_of("/\\");
  return sep == std::string::npos ? PortText : PortText.substr(sep + 1);
}

std::vector<std::string> HarnockArguments(int Address, const std::string& FileName, const std::string& PortArgument) {
  char hex[8];
  // The mask limits the address to two hexadecimal digits: 10 becomes "0A" and 0x105 becomes "05".
  std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(Address) & 0xFFu);
  return {std::string("-a:") + hex, "-f:" + FileName, "-p:" + PortArgument, "-i:AUTO"};
}
