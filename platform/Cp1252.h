#pragma once
// Texts of the system are 8-bit Windows-1252 bytes; widgets and the file
// system speak UTF-8. These convert at those edges only.
#include <string>
#include <string_view>

namespace platform {

// Every byte maps to one code point; the five bytes Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same
// value so that they survive a round trip.
char32_t Cp1252ToCodePoint(unsigned char byte);

// The byte for a code point, or -1 when Windows-1252 has none.
int CodePointToCp1252(char32_t cp);

std::string Cp1252ToUtf8(std::string_view bytes);

// Code points without a Windows-1252 byte become '?', as the platform's
// default replacement does. Malformed UTF-8 bytes are taken as Windows-1252.
std::string Utf8ToCp1252(std::string_view utf8);

// UTF-16 little- or big-endian code units to Windows-1252 (for files that
// begin with a UTF-16 byte-order mark).
std::string Utf16ToCp1252(std::u16string_view text);

}  // namespace platform
