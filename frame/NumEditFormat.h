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

// Whether the whole text (blanks around it and a leading "+" aside) reads
// as one number, and which; false and 0 otherwise.
bool NumEditReadWhole(std::string_view text, double& value);
// False when the text is no number (the field then shows "0").
bool NumEditReadSingle(std::string_view text, float& value);
// significantDigits 0 counts as 7, and so does more than 7: a single holds
// no more, so 1e-5f * 65535 shows 0.65535 with 8 digits asked for, not the
// 0.65534997 of its binary form.
std::string NumEditWriteSingle(float value, int significantDigits);

// An entry that was given the text `offered` for `number` now holds `text`.
// When the user changed it, `number` becomes the text's number and `offered`
// the text (true); an untouched entry keeps the number itself, never the
// number read from its rounded text.
bool NumEditTakeText(std::string& offered, const std::string& text, double& number);
