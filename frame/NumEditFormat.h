#pragma once
// The texts of the numeric edit field: how a number is written into the
// field and read back, as integer (decimal or hexadecimal with a trailing
// "h"), as double with a number of decimals, or as single with a number of
// significant digits.
#include <cstdint>
#include <string>
#include <string_view>

std::int64_t NumEditReadInteger(std::string_view text, bool asHex);
std::string NumEditWriteInteger(std::int64_t value, bool asHex, int nachKomma);

double NumEditReadDouble(std::string_view text);
// nachKomma 0 counts as 15 (the field stores that).
std::string NumEditWriteDouble(double value, int nachKomma);

// False when the text is no number (the field then shows "0").
bool NumEditReadSingle(std::string_view text, float& value);
// significantDigits 0 counts as 7.
std::string NumEditWriteSingle(float value, int significantDigits);
