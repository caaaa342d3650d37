#include "settings/IniDatei.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

const std::string kSourceRoot = std::string(TELVANO_FIXTURES) + "/../..";

// Text numbers the program's code asks the translator for: literal
// arguments of the text functions, and constants named kText... .
std::set<std::string> TextNumbersInCode() {
  static const std::regex call(
      R"((?:GetStringConstant\w*|TranslatorText)\s*\(\s*(\d{4,8})\b|\bkText\w*\s*=\s*(\d{4,8})\b)");
  std::set<std::string> numbers;
  for (const char* folder : {"app", "settings", "comm", "recorded", "editors", "gauges", "live", "dexorn",
                             "fetchora", "platform"}) {
    const std::filesystem::path root = kSourceRoot + "/" + folder;
    if (!std::filesystem::exists(root)) continue;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
      const auto ext = e.path().extension();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      const std::string text = testsupport::ReadFile(e.path().string());
      for (std::sregex_iterator m(text.begin(), text.end(), call), end; m != end; ++m) {
        numbers.insert((*m)[1].matched ? (*m)[1].str() : (*m)[2].str());
      }
    }
  }
  return numbers;
}

}  // namespace

TEST(LanguageFile, EveryTextNumberUsedInTheCodeHasAnEnglishText) {
  TIniDatei english(kSourceRoot + "/app/LANDIR/TelvanoENG.LAN", true);
  const auto used = TextNumbersInCode();
  EXPECT_FALSE(used.empty());
  for (const auto& n : used) {
    EXPECT_TRUE(english.ValueExists("Strings", n)) << "text " << n << " is missing from TelvanoENG.LAN";
    EXPECT_FALSE(english.ReadString("Strings", n, "").empty()) << n;
  }
}

TEST(LanguageFile, TheProgramFolderHoldsTheShippedFile) {
  EXPECT_EQ(testsupport::ReadFile(std::string(TELVANO_BIN_DIR) + "/LANDIR/TelvanoENG.LAN"),
            testsupport::ReadFile(kSourceRoot + "/app/LANDIR/TelvanoENG.LAN"));
}
