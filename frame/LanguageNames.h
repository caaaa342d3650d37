#pragma once
// The languages of the suite: the name "Mivo.ini" gives a language and the
// three-letter code of its language files.
#include <cstdint>
#include <string>
#include <string_view>

// Index of the current language (0 Deutsch .. 5 Japanisch); read by the
// help call and the context help.
extern std::int16_t CurrentLanguageIndex;

constexpr int kLanguageCount = 6;

// Index of a language name of "Mivo.ini"; any name not in the table is 1
// ("Englisch").
int LanguageIndexOfName(std::string_view name);
std::string LanguageName(int index);
std::string LanguageCode(int index);  // "DEU", "ENG", ...

inline constexpr const char* kLanguageFileExtension = ".LAN";
inline constexpr const char* kMenuFileExtension = ".MEN";  // declared by the suite, never opened
