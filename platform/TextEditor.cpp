/*
 * Opens a text file in the user's editor and waits for it to end. EditTextFile splits $VISUAL into
 * words, or asks xdg-mime for a desktop entry id, finds and reads that entry and turns its Exec
 * value into words; either way the first word is the program and the rest are its arguments. A way
 * that fails adds a line to `tried`, and a failed $VISUAL falls through to the desktop's default.
 * The words stay a list from the split to the start, so blanks in the file name never divide it.
 */
#include "platform/TextEditor.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <system_error>
#include <filesystem>

#include "platform/ProcessService.h"

namespace platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string TrimmedText(std::string_view text) {
  std::size_t a = 0, b = text.size();
  while (a < b && IsBlank(text[a])) ++a;
  while (b > a && IsBlank(text[b - 1])) --b;
  return std::string(text.substr(a, b - a));
}

// The string escapes of a desktop entry value.
std::string UnescapeEntryValue(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    switch (const char c = value[++i]) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      // An unknown escape keeps its backslash, so \" and \$ reach SplitCommandWords whole.
      default: out += '\\'; out += c; break;
    }
  }
  return out;
}

struct DesktopEntry {
  std::string exec, name, icon;
  bool terminal = false;
};

// The keys of the [Desktop Entry] group (localised keys are passed over).
std::optional<DesktopEntry> ReadDesktopEntry(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  DesktopEntry entry;
  bool inGroup = false;
  std::string line;
  while (std::getline(in, line)) {
    const std::string l = TrimmedText(line);
    if (l.empty() || l[0] == '#') continue;
    if (l[0] == '[') {
      // Other groups can have an Exec and a Name of their own, which must not replace the entry's.
      inGroup = l == "[Desktop Entry]";
      continue;
    }
    const auto eq = l.find('=');
    if (!inGroup || eq == std::string::npos) continue;
    const std::string key = TrimmedText(std::string_view(l).substr(0, eq));
    const std::string value = TrimmedText(std::string_view(l).substr(eq + 1));
    // Kept with its escapes: DesktopExecCommand undoes them, and doing that twice would eat
    // backslashes.
    if (key == "Exec") entry.exec = value;
    else if (key == "Name") entry.name = UnescapeEntryValue(value);
    else if (key == "Icon") entry.icon = UnescapeEntryValue(value);
    else if (key == "Terminal") entry.terminal = value == "true";
  }
  return entry;
}

std::vector<std::string> DataFolders() {
  std::vector<std::string> folders;
  const char* home = std::getenv("XDG_DATA_HOME");
  // The user's own folder comes first, so an entry there wins over a system one with the same id.
  // An empty variable counts as unset.
  if (home && *home) folders.push_back(home);
  else if (const char* h = std::getenv("HOME"); h && *h) folders.push_back(std::string(h) + "/.local/share");
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  const std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
  std::size_t start = 0;
  // Empty parts are skipped: "/a::/b" gives "/a" and "/b". The last part ends at list.size(),
  // which puts start one past it and ends the loop.
  while (start <= list.size()) {
    const std::size_t end = list.find(':', start) == std::string::npos ? list.size() : list.find(':', start);
    if (end > start) folders.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return folders;
}

}  // namespace

std::optional<std::vector<std::string>> SplitCommandWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (IsBlank(c)) {
      // The word may be empty, as '' sets inWord without adding text. A moved-from string has no
      // specified content, so clear() must follow.
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
      continue;
    }
    // Pieces with no blank between them join: a'b c'd is the single word "ab cd".
    inWord = true;
    if (c == '\'') {
      const std::size_t close = text.find('\'', i + 1);
      if (close == std::string_view::npos) return std::nullopt;
      word.append(text.substr(i + 1, close - i - 1));
      // Stops on the closing quote; the loop's own ++i steps past it.
      i = close;
    } else if (c == '"') {
      std::size_t j = i + 1;
      for (; j < text.size() && text[j] != '"'; ++j) {
        // The backslash goes only before these four characters: "a\$b\c" becomes a$b\c.
        if (text[j] == '\\' && j + 1 < text.size() &&
            (text[j + 1] == '"' || text[j + 1] == '\\' || text[j + 1] == '$' || text[j + 1] == '`'))
          ++j;
        word += text[j];
      }
      if (j >= text.size()) return std::nullopt;
      i = j;
    } else if (c == '\\') {
      if (i + 1 < text.size()) word += text[++i];
    } else {
      word += c;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

std::optional<std::vector<std::string>> DesktopExecCommand(std::string_view exec, const std::string& file,
                                                           const std::string& name, const std::string& icon,
                                                           const std::string& entryPath) {
  // Codes are replaced only after the split: "gedit %U" with the file "/tmp/a b.txt" gives two
  // words, not three.
  const auto words = SplitCommandWords(UnescapeEntryValue(exec));
  if (!words || words->empty()) return std::nullopt;
  std::vector<std::string> command;
  bool fileGiven = false;
  for (const std::string& w : *words) {
    // This code yields two words or none, so it works only as a word by itself; inside a longer
    // word the switch below drops it.
    if (w == "%i") {
      if (!icon.empty()) {
        command.push_back("--icon");
        command.push_back(icon);
      }
      continue;
    }
    std::string out;
    // Tells a word emptied by dropped codes from one written empty (""), which is kept as an empty
    // argument.
    bool onlyCodes = !w.empty();
    for (std::size_t i = 0; i < w.size(); ++i) {
      if (w[i] != '%' || i + 1 == w.size()) {
        out += w[i];
        onlyCodes = false;
        continue;
      }
      switch (w[++i]) {
        case '%': out += '%'; onlyCodes = false; break;
        case 'f': case 'F': case 'u': case 'U': out += file; fileGiven = true; onlyCodes = false; break;
        case 'c': out += name; onlyCodes = false; break;
        case 'k': out += entryPath; onlyCodes = false; break;
        default: break;  // deprecated or unknown: gone
      }
    }
    // A word that was only a code that goes (%d, %m, ...) goes with it.
    if (!(onlyCodes && out.empty())) command.push_back(out);
  }
  if (command.empty()) return std::nullopt;
  if (!fileGiven) command.push_back(file);
  return command;
}

std::string FindDesktopEntry(const std::string& id) {
  if (id.empty() || id.find('/') != std::string::npos) return {};
  // "a-b-c.desktop" may be "a-b-c.desktop", "a/b-c.desktop" or "a/b/c.desktop".
  std::vector<std::string> names{id};
  std::string name = id;
  // Dashes turn into slashes from the left and stay turned, so each name lies one folder deeper
  // than the one before.
  for (std::size_t dash = name.find('-'); dash != std::string::npos; dash = name.find('-', dash + 1)) {
    name[dash] = '/';
    names.push_back(name);
  }
  // The folder counts before the spelling: all names are tried in one folder before the next is
  // searched.
  for (const std::string& folder : DataFolders())
    for (const std::string& n : names) {
      const std::string path = folder + "/applications/" + n;
      // With an error code a failed check counts as "no such file" instead of throwing.
      std::error_code ec;
      if (std::filesystem::is_regular_file(path, ec)) return path;
    }
  return {};
}

bool EditTextFile(const std::string& file, std::vector<std::string>& tried) {
  // `command` must hold at least one word. Only `started` decides the result, so an editor that
  // ends with an error code still counts as used.
  auto run = [&](const std::vector<std::string>& command, const std::string& what) {
    const std::vector<std::string> arguments(command.begin() + 1, command.end());
    const ProcessResult r = Processes().Run(command.front(), arguments, true);
    if (!r.started) tried.push_back(what + ": " + command.front() + " could not be started (" + r.errorText + ")");
    return r.started;
  };
  const char* visual = std::getenv("VISUAL");
  if (visual && *visual) {
    const std::string what = "$VISUAL \"" + std::string(visual) + "\"";
    auto command = SplitCommandWords(visual);
    if (!command || command->empty()) {
      tried.push_back(what + ": not a command");
    } else {
      // Added after the split, so blanks and quotes in the file name stay as they are.
      command->push_back(file);
      if (run(*command, what)) return true;
    }
  } else {
    tried.push_back("$VISUAL: not set");
  }
  const std::string query = "xdg-mime query default text/plain";
  const auto answer = Processes().Output("xdg-mime", {"query", "default", "text/plain"});
  // No answer also stands for a failing exit code or a run beyond Output's default limit.
  if (!answer) {
    tried.push_back(query + ": could not be run");
    return false;
  }
  // Only the first line counts; without a line break find gives npos and substr takes the whole
  // answer.
  const std::string id = TrimmedText(std::string_view(*answer).substr(0, answer->find('\n')));
  if (id.empty()) {
    tried.push_back(query + ": no default application");
    return false;
  }
  const std::string what = "the default for text/plain, " + id;
  const std::string path = FindDesktopEntry(id);
  const auto entry = path.empty() ? std::nullopt : ReadDesktopEntry(path);
  if (!entry) {
    tried.push_back(what + ": its desktop entry was not found");
    return false;
  }
  // Started without a terminal it could neither show itself nor end.
  if (entry->terminal) {
    tried.push_back(what + ": runs in a terminal");
    return false;
  }
  const auto command = DesktopExecCommand(entry->exec, file, entry->name, entry->icon, path);
  if (!command) {
    tried.push_back(what + ": its desktop entry has no command");
    return false;
  }
  return run(*command, what);
}

}  // namespace platform
