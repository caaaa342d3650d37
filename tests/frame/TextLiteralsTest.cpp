// Texts of the system are Windows-1252 bytes and become widget texts through
// one conversion. A character above ASCII typed into a source file is UTF-8;
// taken as a text of the system it is converted once more and shows as two
// characters ("120Â°Meter"). So the program's sources spell such characters
// as Windows-1252 escapes ("120\xB0Meter"); this test names every string or
// character literal that holds a byte above 0x7F.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace TextLiteralsTestFile {

namespace fs = std::filesystem;

struct TLiteral {
  int line = 0;
  std::string text;
};

// The string and character literals of a C++ source (comments skipped; raw
// strings included) that hold a byte above 0x7F.
std::vector<TLiteral> WideLiterals(const std::string& s) {
  std::vector<TLiteral> found;
  int line = 1;
  const auto wide = [](const std::string& t) {
    for (unsigned char c : t)
      if (c > 0x7F) return true;
    return false;
  };
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (s.compare(i, 2, "//") == 0) {
      i = s.find('\n', i);
      if (i == std::string::npos) break;
    } else if (s.compare(i, 2, "/*") == 0) {
      const std::size_t end = s.find("*/", i + 2);
      const std::size_t stop = end == std::string::npos ? s.size() : end + 2;
      for (std::size_t k = i; k < stop; ++k) line += s[k] == '\n';
      i = stop;
    } else if (c == 'R' && i + 1 < s.size() && s[i + 1] == '"' &&
               (i == 0 || !(std::isalnum(static_cast<unsigned char>(s[i - 1])) || s[i - 1] == '_'))) {
      const std::size_t open = s.find('(', i);
      if (open == std::string::npos) break;
      const std::string close = ")" + s.substr(i + 2, open - i - 2) + "\"";
      const std::size_t end = s.find(close, open);
      const std::size_t stop = end == std::string::npos ? s.size() : end + close.size();
      const std::string text = s.substr(i, stop - i);
      if (wide(text)) found.push_back({line, text});
      for (char k : text) line += k == '\n';
      i = stop;
    } else if (c == '"' || c == '\'') {
      // A digit separator (1'000) is no character literal.
      if (c == '\'' && i > 0 && std::isxdigit(static_cast<unsigned char>(s[i - 1]))) {
        ++i;
        continue;
      }
      std::size_t k = i + 1;
      while (k < s.size() && s[k] != c && s[k] != '\n') k += s[k] == '\\' ? 2 : 1;
      const std::string text = s.substr(i, k + 1 - i);
      if (wide(text)) found.push_back({line, text});
      i = k + 1;
    } else {
      ++i;
    }
  }
  return found;
}

// The checkout: three folders above this file.
fs::path SourceRoot() { return fs::path(__FILE__).parent_path().parent_path().parent_path(); }

TEST(TextLiterals, TheScannerFindsLiteralsAboveAsciiOutsideComments) {
  struct Case {
    const char* name;
    std::string source;
    std::vector<int> lines;
  } cases[] = {
      {"plain string", "a = \"120\xC2\xB0Meter\";\n", {1}},
      {"escape is ASCII", "a = \"120\\xB0Meter\";\n", {}},
      {"line comment", "// 120\xC2\xB0 meter\nb = \"x\";\n", {}},
      {"block comment over lines", "/* \xC3\xA4\n \xC3\xB6 */\nc = \"\xC3\xBC\";\n", {3}},
      {"character literal", "d = '\xC3\xA4';\n", {1}},
      {"escaped quote inside", "e = \"a\\\"\xC3\xA4\";\n", {1}},
      {"raw string", "f = R\"x(\n\xC3\xA4)x\";\ng = \"\xC3\xB6\";\n", {1, 3}},
      {"digit separator", "h = 1'000; i = \"\xC3\xA4\";\n", {1}},
  };
  for (const Case& c : cases) {
    std::vector<int> lines;
    for (const TLiteral& l : WideLiterals(c.source)) lines.push_back(l.line);
    EXPECT_EQ(lines, c.lines) << c.name;
  }
}

TEST(TextLiterals, TheProgramsSpellTextsAboveAsciiAsWindows1252Escapes) {
  const fs::path root = SourceRoot();
  ASSERT_TRUE(fs::is_regular_file(root / "live/forms/InstrumentBoard.cpp")) << root;
  std::ostringstream report;
  int files = 0;
  for (const char* folder : {"app", "comm", "dexorn", "editors", "fetchora", "frame", "gauges", "live", "platform",
                             "recorded", "settings", "tools"}) {
    for (const auto& e : fs::recursive_directory_iterator(root / folder)) {
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      std::ifstream in(e.path(), std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      ++files;
      for (const TLiteral& l : WideLiterals(text.str()))
        report << fs::relative(e.path(), root).string() << ":" << l.line << ": " << l.text << "\n";
    }
  }
  EXPECT_GT(files, 100);
  EXPECT_EQ(report.str(), "");
}

}  // namespace TextLiteralsTestFile
