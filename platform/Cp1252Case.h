#pragma once
// Letter case of Windows-1252 bytes: ASCII plus the accented letters of the
// upper half (0xE0..0xFE except 0xF7, and the pairs at 0x8A/0x9A, 0x8C/0x9C,
// 0x8E/0x9E, 0x9F/0xFF). Comparisons "without regard to case" use this.
#include <string>
#include <string_view>

namespace platform {

char Cp1252Upper(char c);
std::string Cp1252UpperText(std::string_view text);
bool Cp1252EqualNoCase(std::string_view a, std::string_view b);

}  // namespace platform
