/*
 * Looks up language names and three-letter codes in one fixed table, where a name or index outside
 * it falls back to entry 1.
 */
#include "frame/LanguageNames.h"

#include <array>

std::int16_t CurrentLanguageIndex = 1;

namespace {
struct Language {
  const char* name;
  const char* code;
};
// The position is the index, and the fallback 1 counts on it, so a new language goes at the end.
constexpr std::array<Language, kLanguageCount> kLanguages = {{
    {"Deutsch", "DEU"},
    {"Englisch", "ENG"},
    {"Franz", "FRA"},
    {"Italian", "ITA"},
    {"Spanisch", "SPA"},
    {"Japanisch", "JAP"},
}};
}  // namespace

int LanguageIndexOfName(std::string_view name) {
  for (int i = 0; i < kLanguageCount; ++i) {
    if (name == kLanguages[i].name) return i;
  }
  return 1;
}

std::string LanguageName(int index) {
  return index >= 0 && index < kLanguageCount ? kLanguages[index].name : kLanguages[1].name;
}

std::string LanguageCode(int index) {
  return index >= 0 && index < kLanguageCount ? kLanguages[index].code : kLanguages[1].code;
}
