#pragma once
// The two ends of a raw CAN word's journey, written from their definitions
// for the tests: a signal encoded into a frame as the CAN database format
// lays it out, and a section of the calculation file run on the recorded
// words. A raw word is the 16-bit value of its two bytes, low byte first;
// Swap reverses the bytes of its 16- or 32-bit value; Make32(a, b) =
// a * 65536 + b; Div divides as integers; And is the bitwise and; Word keeps
// a 16-bit value; Signed reads a 16-bit value (32-bit after Make32) as two's
// complement; F(x, R(m, o)) = m * x + o.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// `raw` put into the frame from bit `start` on, `length` bits, Intel or
// Motorola order; bits beyond the frame are left out.
inline void EncodeCanSignal(std::uint8_t frame[8], int start, int length, bool motorola, std::uint64_t raw) {
  int pos = start;
  for (int i = 0; i < length; ++i) {
    const int bit = motorola ? length - 1 - i : i;
    const bool on = (raw >> bit) & 1;
    if (pos < 0 || pos >= 64) return;
    frame[pos / 8] = static_cast<std::uint8_t>(on ? frame[pos / 8] | 1 << (pos % 8) : frame[pos / 8] & ~(1 << (pos % 8)));
    if (motorola) pos = pos % 8 == 0 ? pos + 15 : pos - 1;
    else ++pos;
  }
}

// A value of the calculation and its width in bytes.
struct TCalValue {
  std::int64_t v = 0;
  int bytes = 2;
};

inline std::vector<std::string> CalArgs(const std::string& line) {
  const std::size_t open = line.find('('), close = line.rfind(')');
  std::vector<std::string> out;
  std::string cur;
  for (char ch : line.substr(open + 1, close - open - 1)) {
    if (ch == ',') out.push_back(cur), cur.clear();
    else if (ch != ' ') cur += ch;
  }
  out.push_back(cur);
  return out;
}

// What a section computed: C1 right after its And, and the result of its F.
struct TCalOutcome {
  std::optional<std::int64_t> Masked;
  std::optional<double> Result;
};

// Runs a section's lines (its "[name]" head may be among them) on the
// recorded words; nothing when a word it needs was not recorded.
inline std::optional<TCalOutcome> RunCalSection(const std::vector<std::string>& lines,
                                                const std::map<std::string, TCalValue>& words) {
  TCalOutcome out;
  TCalValue c1;
  const auto get = [&](const std::string& ref) -> TCalValue {
    if (ref == "#C1") return c1;
    return words.at(ref.substr(1));
  };
  for (const std::string& l : lines) {
    if (l.find('(') == std::string::npos) continue;
    const std::vector<std::string> a = CalArgs(l);
    if (l.rfind("IfExists(", 0) == 0) {
      if (!words.count(a[0].substr(1))) return std::nullopt;
    } else if (l.rfind("C1=Div(", 0) == 0) {
      c1 = get(a[0]);
      c1.v /= std::stoll(a[1]);
    } else if (l.rfind("C1=Swap(", 0) == 0) {
      const TCalValue x = get(a[0]);
      std::int64_t r = 0;
      for (int b = 0; b < x.bytes; ++b) r |= ((x.v >> (8 * b)) & 0xFF) << (8 * (x.bytes - 1 - b));
      c1 = {r, x.bytes};
    } else if (l.rfind("C1=Make32(", 0) == 0) {
      c1 = {get(a[0]).v * 65536 + get(a[1]).v, 4};
    } else if (l.rfind("C1=And(", 0) == 0) {
      c1 = {get(a[0]).v & std::stoll(a[1]), get(a[0]).bytes};
      out.Masked = c1.v;
    } else if (l.rfind("C1=Word(", 0) == 0) {
      c1 = get(a[0]);
      EXPECT_TRUE(c1.v >= 0 && c1.v <= 65535) << l << " " << c1.v;
      c1.bytes = 2;
    } else if (l.rfind("C1=Signed(", 0) == 0) {
      c1 = get(a[0]);
      const int bits = 8 * c1.bytes;
      if (c1.v >= (std::int64_t{1} << (bits - 1))) c1.v -= std::int64_t{1} << bits;
    } else if (l.rfind("Result=F(", 0) == 0) {
      const std::vector<std::string> mo = CalArgs(l.substr(l.find("R(")));
      out.Result = std::stod(mo[0]) * static_cast<double>(c1.v) + std::stod(mo[1]);
    }
  }
  return out;
}
