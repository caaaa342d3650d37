#include "settings/IniDatei.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace LanguageFileTestFile {


const std::string kSourceRoot = std::string(TELVANO_FIXTURES) + "/../..";

// ---------------------------------------------------------------------------
// Which text numbers a program asks its language file for, read from its
// sources. A text function is the translator's own (section "Strings"), or
// GetFormString with a literal form section, or a function of the same
// source file (or declared in a header that file includes) that hands its
// number parameter on to a text function as the number. Every integer
// literal in the number argument of a call to a text function is a text
// number, except operands of arithmetic and comparisons ("5000000 + code",
// "code == 7020 ? ..."); a named integer constant counts with its value.
// Constants named kText... count as texts of "Strings" wherever they are.

using TTextKey = std::pair<std::string, long long>;  // section, number
using TTextUses = std::map<TTextKey, std::set<std::string>>;

// Source text without comments; every string literal is replaced by a
// placeholder of letters (no digit, so no text is taken for a number) that
// names its entry in Literals.
struct TCodeText {
  std::string Text;
  std::vector<std::string> Literals;
};

bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string LiteralPlaceholder(std::size_t index) {
  std::string name;
  do {
    name.insert(name.begin(), static_cast<char>('a' + index % 26));
    index /= 26;
  } while (index > 0);
  return "\"" + name + "\"";
}

TCodeText StripComments(const std::string& s) {
  TCodeText out;
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    if (s.compare(i, 2, "//") == 0) {
      i = s.find('\n', i);
      if (i == std::string::npos) i = n;
    } else if (s.compare(i, 2, "/*") == 0) {
      const std::size_t end = s.find("*/", i + 2);
      i = end == std::string::npos ? n : end + 2;
    } else if (s[i] == '"') {
      std::size_t end = i + 1;
      std::string literal;
      const bool raw = i > 0 && s[i - 1] == 'R' && (i < 2 || !IsIdentChar(s[i - 2]) || s[i - 2] == '8' ||
                                                   s[i - 2] == 'L' || s[i - 2] == 'u' || s[i - 2] == 'U');
      if (raw) {
        const std::size_t open = s.find('(', i);
        const std::string close = ")" + s.substr(i + 1, open - i - 1) + "\"";
        const std::size_t stop = s.find(close, open);
        literal = s.substr(open + 1, stop - open - 1);
        end = stop + close.size();
      } else {
        while (end < n && s[end] != '"') {
          if (s[end] == '\\' && end + 1 < n) literal += s[end++];
          literal += s[end++];
        }
        ++end;
      }
      out.Text += LiteralPlaceholder(out.Literals.size());
      out.Literals.push_back(literal);
      i = std::min(end, n);
    } else if (s[i] == '\'' && (i == 0 || !IsIdentChar(s[i - 1]))) {
      std::size_t end = i + 1;
      while (end < n && s[end] != '\'') end += s[end] == '\\' ? 2 : 1;
      out.Text += "' '";
      i = std::min(end + 1, n);
    } else {
      out.Text += s[i++];
    }
  }
  return out;
}

// The literal a placeholder stands for; nullopt when Expr is no single literal.
std::optional<std::string> LiteralOf(const TCodeText& Code, std::string Expr) {
  Expr.erase(0, Expr.find_first_not_of(" \t\r\n"));
  Expr.erase(Expr.find_last_not_of(" \t\r\n") + 1);
  if (Expr.size() < 3 || Expr.front() != '"' || Expr.back() != '"') return std::nullopt;
  std::size_t index = 0;
  for (std::size_t i = 1; i + 1 < Expr.size(); ++i) {
    if (Expr[i] < 'a' || Expr[i] > 'z') return std::nullopt;
    index = index * 26 + static_cast<std::size_t>(Expr[i] - 'a');
  }
  if (index >= Code.Literals.size()) return std::nullopt;
  return Code.Literals[index];
}

// The index just past the bracket that closes the one opened before From.
std::size_t Closing(const std::string& s, std::size_t From) {
  int depth = 1;
  std::size_t i = From;
  for (; i < s.size() && depth > 0; ++i) {
    if (s[i] == '(' || s[i] == '[' || s[i] == '{') ++depth;
    if (s[i] == ')' || s[i] == ']' || s[i] == '}') --depth;
  }
  return i;
}

// The arguments of a call whose "(" stands just before From.
std::vector<std::string> Arguments(const std::string& s, std::size_t From) {
  std::vector<std::string> args;
  const std::size_t end = Closing(s, From) - 1;
  int depth = 0;
  std::size_t start = From;
  for (std::size_t i = From; i < end; ++i) {
    if (s[i] == '(' || s[i] == '[' || s[i] == '{') ++depth;
    if (s[i] == ')' || s[i] == ']' || s[i] == '}') --depth;
    if (s[i] == ',' && depth == 0) {
      args.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  args.push_back(s.substr(start, end - start));
  return args;
}

// Every identifier directly followed by "(": its name and the index after "(".
std::vector<std::pair<std::string, std::size_t>> CallSites(const std::string& s) {
  std::vector<std::pair<std::string, std::size_t>> sites;
  std::size_t i = 0;
  while (i < s.size()) {
    if (!IsIdentChar(s[i]) || (i > 0 && IsIdentChar(s[i - 1]))) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < s.size() && IsIdentChar(s[end])) ++end;
    std::size_t next = end;
    while (next < s.size() && std::isspace(static_cast<unsigned char>(s[next]))) ++next;
    if (next < s.size() && s[next] == '(' && !std::isdigit(static_cast<unsigned char>(s[i])))
      sites.emplace_back(s.substr(i, end - i), next + 1);
    i = end;
  }
  return sites;
}

bool MentionsWord(const std::string& Expr, const std::string& Word) {
  for (std::size_t at = Expr.find(Word); at != std::string::npos; at = Expr.find(Word, at + 1)) {
    const bool before = at > 0 && IsIdentChar(Expr[at - 1]);
    const bool after = at + Word.size() < Expr.size() && IsIdentChar(Expr[at + Word.size()]);
    if (!before && !after) return true;
  }
  return false;
}

struct TDefinition {
  std::string Name, Param, Body;
};

std::string Trimmed(std::string s) {
  s.erase(0, s.find_first_not_of(" \t\r\n"));
  s.erase(s.find_last_not_of(" \t\r\n") + 1);
  return s;
}

// The name of a parameter declared with an integer type ("int n",
// "const std::int64_t Code = 0"); empty for any other.
std::string IntegerParameter(std::string Param) {
  static const std::set<std::string> types = {"int", "long", "unsigned", "std::int64_t", "std::int32_t",
                                              "std::uint32_t", "std::size_t"};
  Param = Trimmed(Param.substr(0, Param.find('=')));
  if (Param.rfind("const ", 0) == 0) Param = Trimmed(Param.substr(6));
  const std::size_t blank = Param.find_last_of(" \t\r\n");
  if (blank == std::string::npos) return {};
  const std::string name = Param.substr(blank + 1);
  if (name.empty() || !std::all_of(name.begin(), name.end(), IsIdentChar)) return {};
  return types.count(Trimmed(Param.substr(0, blank))) ? name : std::string();
}

// Functions defined in the code whose first parameter is an integer.
std::vector<TDefinition> IntegerFunctions(const std::string& s) {
  static const std::set<std::string> keywords = {"if", "for", "while", "switch", "catch", "return", "sizeof"};
  std::vector<TDefinition> defs;
  for (const auto& [name, open] : CallSites(s)) {
    if (keywords.count(name)) continue;
    const std::string param = IntegerParameter(Arguments(s, open).front());
    if (param.empty()) continue;
    std::size_t at = Closing(s, open);
    for (;;) {
      while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) ++at;
      std::size_t word = at;
      while (word < s.size() && IsIdentChar(s[word])) ++word;
      const std::string w = s.substr(at, word - at);
      if (w != "const" && w != "override" && w != "noexcept" && w != "final") break;
      at = word;
    }
    if (at >= s.size() || s[at] != '{') continue;
    defs.push_back({name, param, s.substr(at + 1, Closing(s, at + 1) - at - 1)});
  }
  return defs;
}

// The section a text function reads from; GetFormString is handled apart.
using TTextFunctions = std::map<std::string, std::string>;

const TTextFunctions& TranslatorTextFunctions() {
  static const TTextFunctions f = {
      {"GetStringConstant", "Strings"}, {"GetStringConstantWithPlaceHolders", "Strings"}, {"TranslatorText", "Strings"}};
  return f;
}

// The section a call reads and the argument that holds the number; nullopt
// for calls of other functions.
std::optional<std::pair<std::string, std::string>> TextCall(const TCodeText& Code, const TTextFunctions& Known,
                                                            const std::string& Name, std::size_t Open) {
  if (Name != "GetFormString" && !Known.count(Name)) return std::nullopt;
  const std::vector<std::string> args = Arguments(Code.Text, Open);
  if (Name == "GetFormString") {
    const auto section = args.size() >= 2 ? LiteralOf(Code, args[0]) : std::nullopt;
    if (!section) return std::nullopt;
    return std::make_pair(*section, args[1]);
  }
  return std::make_pair(Known.at(Name), args[0]);
}

// A call in the "no translator" branch of "Translator ? ... : call": the
// program then has no language file to ask.
bool OnlyWithoutTranslator(const std::string& s, std::size_t CallStart) {
  const std::size_t from = CallStart > 300 ? CallStart - 300 : 0;
  std::string before = s.substr(from, CallStart - from);
  const std::size_t statement = before.find_last_of(";{}");
  if (statement != std::string::npos) before.erase(0, statement + 1);
  static const std::regex elseBranch(R"(\bTranslator\s*(?:!=\s*nullptr\s*)?\?[^?]*[^:]:\s*(?:[\w]+\(\)\s*\.\s*)?$)");
  return std::regex_search(before, elseBranch);
}

// The text functions of one file: those it is given and those it defines
// on top of them.
TTextFunctions FileTextFunctions(const TCodeText& Code, const std::vector<TDefinition>& Defs, TTextFunctions Known) {
  for (bool grew = true; grew;) {
    grew = false;
    for (const TDefinition& d : Defs) {
      if (Known.count(d.Name)) continue;
      const TCodeText body{d.Body, Code.Literals};
      for (const auto& [callee, open] : CallSites(d.Body)) {
        const auto call = TextCall(body, Known, callee, open);
        if (call && MentionsWord(call->second, d.Param)) {
          Known[d.Name] = call->first;
          grew = true;
          break;
        }
      }
    }
  }
  return Known;
}

// The text numbers of a number argument.
std::vector<long long> NumbersOf(const std::string& Expr, const std::map<std::string, long long>& Constants) {
  std::vector<long long> numbers;
  const auto isOperator = [](char c) { return std::strchr("+-*/%<>=!&|^", c) != nullptr; };
  std::size_t i = 0;
  while (i < Expr.size()) {
    if (!IsIdentChar(Expr[i]) || (i > 0 && (IsIdentChar(Expr[i - 1]) || Expr[i - 1] == '.'))) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < Expr.size() && IsIdentChar(Expr[end])) ++end;
    const std::string token = Expr.substr(i, end - i);
    std::size_t before = i, after = end;
    while (before > 0 && std::isspace(static_cast<unsigned char>(Expr[before - 1]))) --before;
    while (after < Expr.size() && std::isspace(static_cast<unsigned char>(Expr[after]))) ++after;
    const bool operand = (before > 0 && isOperator(Expr[before - 1])) || (after < Expr.size() && isOperator(Expr[after]));
    const bool member = after < Expr.size() && (Expr[after] == '(' || Expr[after] == '.');
    if (!operand && !member) {
      if (std::all_of(token.begin(), token.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        numbers.push_back(std::stoll(token));
      else if (const auto c = Constants.find(token); c != Constants.end())
        numbers.push_back(c->second);
    }
    i = end;
  }
  return numbers;
}

// Path (relative to the source root, "/" separated) and content of each
// source file of a program.
using TSources = std::map<std::string, std::string>;

// The lines of a text that hold Part (a cheap filter before a pattern).
std::vector<std::string> Lines(const std::string& Text, const std::string& Part) {
  std::vector<std::string> lines;
  for (std::size_t at = Text.find(Part); at != std::string::npos;) {
    const std::size_t start = Text.rfind('\n', at) == std::string::npos ? 0 : Text.rfind('\n', at) + 1;
    const std::size_t end = std::min(Text.find('\n', at), Text.size());
    lines.push_back(Text.substr(start, end - start));
    at = end < Text.size() ? Text.find(Part, end) : std::string::npos;
  }
  return lines;
}

struct TSourceFile {
  TCodeText Code;
  std::vector<TDefinition> Functions;
  std::vector<std::string> Headers;  // the headers it includes and its own, found among the sources
};

TTextUses TextNumbersAsked(const TSources& Sources) {
  std::map<std::string, TSourceFile> files;
  for (const auto& [path, text] : Sources) {
    TSourceFile& f = files[path];
    f.Code = StripComments(text);
    f.Functions = IntegerFunctions(f.Code.Text);
  }
  const auto stem = [](const std::string& path) { return path.substr(0, path.rfind('.')); };
  static const std::regex include(R"(#\s*include\s*("[a-z]+"))");
  for (auto& [path, f] : files) {
    std::vector<std::string> included;
    std::smatch m;
    for (const std::string& line : Lines(f.Code.Text, "#"))
      if (std::regex_search(line, m, include))
        if (const auto name = LiteralOf(f.Code, m[1].str())) included.push_back(*name);
    for (const auto& [header, unused] : files) {
      if (header.back() != 'h') continue;
      bool related = stem(header) == stem(path);
      for (const std::string& name : included)
        related = related || (header.size() >= name.size() &&
                              header.compare(header.size() - name.size(), name.size(), name) == 0 &&
                              (header.size() == name.size() || header[header.size() - name.size() - 1] == '/'));
      if (related) f.Headers.push_back(header);
    }
  }

  std::map<std::string, long long> constants;
  TTextUses uses;
  static const std::regex constant(R"(\b(?:constexpr|const)\s+[\w:]+\s+(\w+)\s*=\s*(\d+)\s*;)");
  for (const auto& [path, f] : files)
    for (const std::string& line : Lines(f.Code.Text, "const"))
      for (std::sregex_iterator m(line.begin(), line.end(), constant), end; m != end; ++m) {
        constants[(*m)[1].str()] = std::stoll((*m)[2].str());
        if ((*m)[1].str().rfind("kText", 0) == 0) uses[{"Strings", std::stoll((*m)[2].str())}].insert(path);
      }

  // Text functions a source file defines and a header it includes (or its
  // own) declares.
  std::map<std::string, TTextFunctions> exported;
  for (const auto& [path, f] : files) {
    if (path.back() == 'h') continue;
    for (const auto& [name, section] : FileTextFunctions(f.Code, f.Functions, TranslatorTextFunctions())) {
      if (TranslatorTextFunctions().count(name)) continue;
      const std::regex declared("\\b" + name + R"(\s*\([^;{}()]*(?:\{\}[^;{}()]*)*\)\s*;)");
      for (const auto& header : f.Headers)
        if (std::regex_search(files.at(header).Code.Text, declared)) exported[header][name] = section;
    }
  }

  for (const auto& [path, f] : files) {
    TTextFunctions known = TranslatorTextFunctions();
    for (const auto& header : f.Headers)
      if (const auto e = exported.find(header); e != exported.end()) known.insert(e->second.begin(), e->second.end());
    known = FileTextFunctions(f.Code, f.Functions, known);
    for (const auto& [name, open] : CallSites(f.Code.Text)) {
      const auto call = TextCall(f.Code, known, name, open);
      std::size_t start = open - 1;
      while (start > 0 && !IsIdentChar(f.Code.Text[start - 1])) --start;
      while (start > 0 && IsIdentChar(f.Code.Text[start - 1])) --start;
      if (!call || OnlyWithoutTranslator(f.Code.Text, start)) continue;
      for (long long n : NumbersOf(call->second, constants)) uses[{call->first, n}].insert(path + " (" + name + ")");
    }
  }
  return uses;
}

TSources ProgramSources(const std::vector<std::string>& Folders) {
  TSources sources;
  for (const std::string& folder : Folders) {
    const std::filesystem::path root = kSourceRoot + "/" + folder;
    if (!std::filesystem::exists(root)) continue;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
      const auto ext = e.path().extension();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      const std::string rel = std::filesystem::relative(e.path(), kSourceRoot).generic_string();
      if (rel.find("/fuzz/") != std::string::npos) continue;  // not part of the program
      sources[rel] = testsupport::ReadFile(e.path().string());
    }
  }
  return sources;
}

// A source tree of one program as the scan sees it; each row names what
// the scan must find (section and number) or must not find.
TEST(LanguageFile, TheScanFollowsTextFunctionsThroughTheSources) {
  const TSources sources = {
      {"lib/Run.h", "#pragma once\nstd::string RunText(int Number);\nint Twice(int n);\n"},
      {"lib/Run.cpp",
       "#include \"lib/Run.h\"\n"
       "std::string RunText(int Number) { return Translator->GetStringConstant(Number); }\n"
       "int Twice(int n) { return 2 * n; }\n"
       "std::string Question(bool c) { return RunText(c ? 4105001 : 4105002) + \"\\r\\r\" + RunText(4105000); }\n"},
      {"forms/Form.cpp",
       "#include \"lib/Run.h\"\n"
       "void F() { Show(RunText(3300000)); Twice(1234567); }\n"},
      {"forms/Other.cpp", "void G() { RunText(3300001); }\n"},  // sees no declaration of RunText
      {"app/Commands.cpp",
       "namespace {\n"
       "std::string T(int n) { return SettingsServices().TranslatorText(n); }\n"
       "std::string Fill(int n, const std::string& a = {}) { return FillPlaceHolders(T(n), {a}); }\n"
       "std::string Caption(int Tag, const std::string& Fallback) {\n"
       "  return Translator ? Translator->GetFormString(\"fMarvekMain\", Tag) : Fallback; }\n"
       "constexpr int kAskFirst = 1300002;\n"
       "}\n"
       "void H(int code, bool on) {\n"
       "  T(on ? 4006012 : 4006011); Fill(4000600, file); Caption(800000, \"Off\");\n"
       "  T(code == 7020 ? 3200102 : 3200103); T(5000000 + code); T(kAskFirst);\n"
       "  // T(2000001) in a comment\n"
       "  Show(\"T(2000002) in a text\"); Translator->GetFormString(\"fDownloader\", 7001);\n"
       "  for (int id = 7000; id <= 7004; ++id) { Translator->GetFormString(\"fDownloader\", id); }\n"
       "  constexpr int kSameBus = 10000;\n"
       "  Show(Translator ? Translator->GetFormString(\"fMoveCanChannels\", kSameBus)\n"
       "                  : SettingsServices().TranslatorText(kSameBus));\n"
       "}\n"},
      {"app/Grid.cpp", "int Text(int n) { return n + 1; }\nvoid K() { Text(4000001); }\n"},
      {"editors/MemoryBar.h", "constexpr int kTextVectorsPerSector = 1001002;\n"},
  };
  const TTextUses uses = TextNumbersAsked(sources);
  const struct {
    const char* section;
    long long number;
    bool asked;
  } rows[] = {
      {"Strings", 4105000, true},      {"Strings", 4105001, true},  {"Strings", 4105002, true},
      {"Strings", 3300000, true},      // a text function of another file, declared in a header
      {"Strings", 1234567, false},     // a function of that header that is no text function
      {"Strings", 3300001, false},     // same name, but no declaration in sight
      {"Strings", 4006011, true},      {"Strings", 4006012, true},  // both ends of a choice
      {"Strings", 4000600, true},      // through a function over a text function
      {"fMarvekMain", 800000, true},   // a form text with its section
      {"Strings", 800000, false},      //
      {"Strings", 3200102, true},      {"Strings", 3200103, true},
      {"Strings", 7020, false},        // compared, not asked
      {"Strings", 5000000, false},     // a base, not itself a text
      {"Strings", 1300002, true},      // a named constant
      {"Strings", 2000001, false},     // in a comment
      {"Strings", 2000002, false},     // in a text
      {"fDownloader", 7001, true},     {"fDownloader", 7000, false},  // a loop start is no function
      {"Strings", 4000001, false},     // a function named like a text function elsewhere
      {"Strings", 1001002, true},      // a constant named as a text
      {"fMoveCanChannels", 10000, true},
      {"Strings", 10000, false},       // asked only while there is no translator (no language file)
  };
  for (const auto& r : rows)
    EXPECT_EQ(uses.count({r.section, r.number}), r.asked ? 1u : 0u) << r.section << " " << r.number;
  std::set<TTextKey> expected;
  for (const auto& r : rows)
    if (r.asked) expected.insert({r.section, r.number});
  for (const auto& [key, where] : uses)
    EXPECT_TRUE(expected.count(key)) << "taken for a text: " << key.first << " " << key.second << " in " << *where.begin();
}

// Every text number a program asks for, in the section it asks, is in its
// English language file (a missing one reaches the user as "Error reading
// string-constant: " and the number).
TEST(LanguageFile, EveryTextNumberUsedInTheCodeHasAnEnglishText) {
  const struct {
    const char* program;
    std::vector<std::string> folders;
    const char* file;
  } programs[] = {
      {"Telvano",
       {"app", "settings", "comm", "recorded", "editors", "gauges", "live", "dexorn", "frame", "platform"},
       "app/LANDIR/TelvanoENG.LAN"},
      {"Fetchora", {"fetchora"}, "fetchora/LANDIR/DownloaderENG.LAN"},
  };
  for (const auto& p : programs) {
    TIniDatei english(kSourceRoot + "/" + p.file, true);
    const TTextUses uses = TextNumbersAsked(ProgramSources(p.folders));
    for (const auto& [key, where] : uses) {
      const std::string number = std::to_string(key.second);
      std::string places;
      for (const auto& w : where) places += (places.empty() ? "" : ", ") + w;
      EXPECT_TRUE(english.ValueExists(key.first, number) && !english.ReadString(key.first, number, "").empty())
          << p.file << " lacks text " << number << " of [" << key.first << "], asked for in " << places;
    }
    if (std::string(p.program) == "Telvano") {
      // The scan still reaches texts asked through functions of other files
      // and form texts.
      for (const TTextKey& k : {TTextKey{"Strings", 4105000}, TTextKey{"Strings", 3300000},
                                TTextKey{"Strings", 1020001}, TTextKey{"fMarvekMain", 800000}})
        EXPECT_TRUE(uses.count(k)) << k.first << " " << k.second;
      EXPECT_GT(uses.size(), 250u);
    }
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
