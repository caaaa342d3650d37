/*
 * Builds the byte strings the radio tests send: RadioVector packs the values, RadioPackage puts a
 * header and a check word around them, and WithCheckOffBy spoils the check word of a finished
 * package.
 */
#pragma once
// Radio packages as a telemetry logger sends them.
#include <cstdint>
#include <string>
#include <vector>

// 16-bit little-endian words.
inline std::string RadioVector(const std::vector<std::uint32_t>& words) {
  std::string v;
  for (std::uint32_t w : words) {
    v.push_back(static_cast<char>(w & 0xFF));
    v.push_back(static_cast<char>((w >> 8) & 0xFF));
  }
  return v;
}

// A length below 0 means the true size of the vector; another number makes the header disagree
// with the data.
inline std::string RadioPackage(int number, const std::string& vector, int ident = 0, int length = -1) {
  if (length < 0) length = static_cast<int>(vector.size());
  std::string p;
  p.push_back(0x2d);
  p.push_back(static_cast<char>((length >> 8) & 0x03));
  p.push_back(static_cast<char>(length & 0xFF));
  p.push_back(static_cast<char>(ident));
  p.push_back(static_cast<char>((number >> 16) & 0x0F));
  p.push_back(static_cast<char>((number >> 8) & 0xFF));
  p.push_back(static_cast<char>(number & 0xFF));
  p += vector;
  std::uint32_t sum = 0;
  for (char c : p) sum += static_cast<std::uint8_t>(c);
  // All bytes before the check word plus the check word give 1 modulo 65536. Number 1 with the
  // single word 1 sums to 0x31, so the check word is 0xFFD0.
  const std::uint16_t check = static_cast<std::uint16_t>(1 - sum);
  p.push_back(static_cast<char>(check >> 8));
  p.push_back(static_cast<char>(check & 0xFF));
  return p;
}

inline std::string WithCheckOffBy(std::string p, int delta) {
  const std::size_t n = p.size();
  std::uint16_t check = static_cast<std::uint16_t>(static_cast<std::uint8_t>(p[n - 2]) << 8 | static_cast<std::uint8_t>(p[n - 1]));
  // Changed as one 16-bit number, so a carry reaches the high byte.
  check = static_cast<std::uint16_t>(check + delta);
  p[n - 2] = static_cast<char>(check >> 8);
  p[n - 1] = static_cast<char>(check & 0xFF);
  return p;
}
