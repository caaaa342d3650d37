#pragma once
// The C entry points of the suite's helper libraries, as the program calls
// them after loading a library (texts are Windows-1252 bytes).
#include <cstdint>

extern "C" {
// Every helper library: the host hands over its window handles once, right
// after loading.
using SetHandleEntry = void (*)(std::int32_t handle);

// Help library "Help": shows help page helpId in the language of that index.
using ForwardHelpIdEntry = void (*)(std::int16_t languageIndex, std::int32_t helpId);

// About-box library "Quorvel".
using ShowAboutEntry = void (*)();

// File-selection library "Gorvin": lets the user choose measurement folders.
// filters holds the file filters separated by "|"; the chosen folders are
// written to result, each followed by CR LF, closed by a zero byte. Returns
// the number of folders chosen, or -1 when result is too small.
using ChooseMeasurementsEntry = std::int32_t (*)(const char* caption, const char* filters, std::int32_t options,
                                                 const char* startFolder, char* result, std::int32_t resultSize);
}
