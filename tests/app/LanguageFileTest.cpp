#include "settings/IniDatei.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace LanguageFileTestFile {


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

// Every form's section holds texts ("Common", the entries for any form, may
// be empty), and no key appears twice in one section: a
// merge that sorts section headers among the texts leaves empty sections and
// moves texts into the wrong one.
TEST(LanguageFile, EverySectionHoldsTextsAndNoKeyTwice) {
  const std::string text = testsupport::ReadFile(kSourceRoot + "/app/LANDIR/TelvanoENG.LAN");
  std::string section;
  std::set<std::string> keys;
  int texts = 0;
  auto endSection = [&] {
    if (!section.empty() && section != "[Common]") {
      EXPECT_GT(texts, 0) << "section " << section << " is empty";
    }
  };
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      endSection();
      section = line;
      keys.clear();
      texts = 0;
      continue;
    }
    const std::string key = line.substr(0, line.find('='));
    EXPECT_TRUE(keys.insert(key).second) << "key " << key << " twice in " << section;
    ++texts;
  }
  endSection();
}

}  // namespace LanguageFileTestFile
