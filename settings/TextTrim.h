#pragma once
// Trimming as the system does it everywhere: blanks and control characters
// (every byte up to 0x20) go from the ends.
#include <string>
#include <string_view>

inline std::string_view TrimView(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

inline std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

inline std::string TrimRight(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return std::string(text);
}
