/*
 * Turns store operations into passes over the whole file: take the lock, read the text, parse it
 * into a Hive of keys with their values and run a small function on that. ReadHive does this under
 * a shared lock; ChangeHive does it under an exclusive one and writes the rendered text back only
 * when the function returns true. Key paths go through NormalizeKey before they are compared or
 * stored. A function given to ChangeHive must not call the store's methods: they open the lock
 * file again and would wait for the lock already held.
 */
#include "platform/RegistryStore.h"

#include "platform/AtomicFile.h"

#include <QStandardPaths>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

struct Value {
  std::string name;
  std::string value;
};
struct Key {
  std::string path;
  std::vector<Value> values;
};
using Hive = std::vector<Key>;

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // tolower is defined only for unsigned char values and EOF, so bytes above 127 need the cast.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Value names and values may hold any byte; the line form escapes the few
// that would break it.
std::string Escape(std::string_view s, bool name) {
  std::string out;
  for (char c : s) {
    // In a name "=" becomes \e, so that the first plain "=" ends the name, and a leading "["
    // becomes \b, so that the line is not taken for a key: name "[a" with value "b]" is stored as
    // "\ba=b]".
    if (c == '\\') out += "\\\\";
    else if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (name && c == '=') out += "\\e";
    else if (name && out.empty() && c == '[') out += "\\b";
    else out.push_back(c);
  }
  return out;
}

std::string Unescape(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A backslash at the very end has nothing to escape and stays.
    if (s[i] != '\\' || i + 1 == s.size()) {
      out.push_back(s[i]);
      continue;
    }
    char c = s[++i];
    out.push_back(c == 'r' ? '\r' : c == 'n' ? '\n' : c == 'e' ? '=' : c == 'b' ? '[' : c);
  }
  return out;
}

// Finds "=" that is not escaped.
std::size_t SplitPos(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    // Steps over the escaped character: in a\\=b the second backslash belongs to the first and
    // does not hide the "=", so 3 is returned.
    if (line[i] == '\\') ++i;
    else if (line[i] == '=') return i;
  }
  return std::string_view::npos;
}

Hive Parse(const std::string& text) {
  Hive hive;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + pos, end - pos);
    pos = end + 1;
    // Lines end in "\r\n" when written, but "\n" alone is read too; a "\r" inside a value was
    // escaped and is not touched here.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    if (line.front() == '[' && line.back() == ']') {
      hive.push_back({std::string(line.substr(1, line.size() - 2)), {}});
    } else if (!hive.empty()) {
      std::size_t eq = SplitPos(line);
      // Lines without "=" are dropped, as are those before the first key, so the next rewrite
      // leaves them out of the file.
      if (eq == std::string_view::npos) continue;
      hive.back().values.push_back({Unescape(line.substr(0, eq)), Unescape(line.substr(eq + 1))});
    }
  }
  return hive;
}

std::string Render(const Hive& hive) {
  std::string out;
  for (const auto& k : hive) {
    out += "[" + k.path + "]\r\n";
    for (const auto& v : k.values) out += Escape(v.name, true) + "=" + Escape(v.value, false) + "\r\n";
    out += "\r\n";
  }
  return out;
}

bool ReadWhole(const std::string& path, std::string& out) {
  out.clear();
  FILE* f = std::fopen(path.c_str(), "rb");
  // A store not made yet reads as empty. Any other failure must stop ChangeHive, which would else
  // replace the file with one holding only the new change.
  if (!f) return errno == ENOENT;
  char buf[8192];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

std::atomic<unsigned long long> gRewrites{0};

bool WriteWhole(const std::string& path, const std::string& text, bool secret) {
  // Counted before the write is tried, so a failed write counts as well.
  ++gRewrites;
  return secret ? WriteSecretFileAtomic(path, text) : WriteFileAtomic(path, text);
}

// Holds the lock file of the store while an operation runs.
class StoreLock {
 public:
  // The lock lies on a ".lock" file beside the store, because the store file is replaced by a
  // rename and a lock on it would stay with the old file. Reads lock too, so they also create the
  // folders and the lock file.
  StoreLock(const std::string& path, bool exclusive) {
    auto slash = path.rfind('/');
    if (slash != std::string::npos) MakeFolders(path.substr(0, slash));
    // O_CLOEXEC keeps the descriptor out of programs started meanwhile; a copy there would hold
    // the lock after this one is closed.
    fd_ = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
      // A signal can interrupt the wait; only then is it tried again.
      while (::flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
      }
    }
  }
  ~StoreLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  static void MakeFolders(const std::string& folder) {
    // Works from the top down: "/a/b" makes "/a", then "/a/b". The results are ignored, as mkdir
    // fails for a folder that is already there.
    for (std::size_t i = 1; i <= folder.size(); ++i) {
      if (i == folder.size() || folder[i] == '/') ::mkdir(folder.substr(0, i).c_str(), 0700);
    }
  }

 private:
  int fd_ = -1;
};

// The pointer holds only until keys are added to or removed from the hive.
Key* FindKey(Hive& hive, const std::string& key) {
  for (auto& k : hive) {
    if (SameText(k.path, key)) return &k;
  }
  return nullptr;
}

Value* FindValue(Key& k, std::string_view name) {
  for (auto& v : k.values) {
    if (SameText(v.name, name)) return &v;
  }
  return nullptr;
}

template <typename F>
auto ReadHive(const std::string& path, F&& f) {
  StoreLock lock(path, false);
  std::string text;
  ReadWhole(path, text);
  Hive hive = Parse(text);
  // The hive ends with this call, so f must return copies, not pointers or views into it.
  return f(hive);
}

// Runs a change on the stored hive; writes it back when the change says so.
bool ChangeHive(const std::string& path, bool secret, const std::function<bool(Hive&)>& change) {
  StoreLock lock(path, true);
  std::string text;
  if (!ReadWhole(path, text)) return false;
  Hive hive = Parse(text);
  // False also means "nothing to do": the file stays untouched and the caller gets false, as when
  // a value to delete was not there.
  if (!change(hive)) return false;
  return WriteWhole(path, Render(hive), secret);
}

}  // namespace

RegistryStore::RegistryStore(std::string filePath, bool holdsSecrets)
    : path_(std::move(filePath)), secret_(holdsSecrets) {}

unsigned long long RegistryStore::RewriteCount() { return gRewrites.load(); }

std::string RegistryStore::CurrentUserFilePath() {
  // The generic folder carries no application name, so programs with different names find the same
  // file.
  QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return config.toStdString() + "/Telvano/Registry.ini";
}

RegistryStore RegistryStore::CurrentUser() { return RegistryStore(CurrentUserFilePath()); }

// Gives the form in which keys are stored: "/Software//Telvano/" becomes "Software\Telvano".
// Brackets and line breaks become "_", since paths are written between "[" and "]" without
// escapes.
std::string RegistryStore::NormalizeKey(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c == '/') c = '\\';
    if (c == '\r' || c == '\n' || c == ']' || c == '[') c = '_';
    if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
    out.push_back(c);
  }
  while (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

bool RegistryStore::KeyExists(std::string_view key) const {
  const std::string k = NormalizeKey(key);
  return ReadHive(path_, [&](Hive& h) {
    for (const auto& e : h) {
      // A key also exists when only a key below it is stored: "A" is found through "A\B" but not
      // through "AB", where no backslash follows the prefix.
      if (SameText(e.path, k) || (e.path.size() > k.size() && e.path[k.size()] == '\\' &&
                                  SameText(std::string_view(e.path).substr(0, k.size()), k)))
        return true;
    }
    return false;
  });
}

bool RegistryStore::CreateKey(std::string_view key) {
  const std::string k = NormalizeKey(key);
  if (k.empty()) return false;
  // Saves a rewrite. The shared lock is gone again before ChangeHive takes its own, and another
  // program may add the key in between, so FindKey looks once more.
  if (KeyExists(k)) return true;
  return ChangeHive(path_, secret_, [&](Hive& h) {
    if (!FindKey(h, k)) h.push_back({k, {}});
    return true;
  });
}

bool RegistryStore::DeleteKey(std::string_view key) {
  const std::string k = NormalizeKey(key);
  return ChangeHive(path_, secret_, [&](Hive& h) {
    auto before = h.size();
    std::erase_if(h, [&](const Key& e) {
      return SameText(e.path, k) || (e.path.size() > k.size() && e.path[k.size()] == '\\' &&
                                     SameText(std::string_view(e.path).substr(0, k.size()), k));
    });
    return h.size() != before;
  });
}

bool RegistryStore::ValueExists(std::string_view key, std::string_view name) const {
  return ReadValue(key, name).has_value();
}

std::optional<std::string> RegistryStore::ReadValue(std::string_view key, std::string_view name) const {
  const std::string k = NormalizeKey(key);
  return ReadHive(path_, [&](Hive& h) -> std::optional<std::string> {
    Key* e = FindKey(h, k);
    if (!e) return std::nullopt;
    Value* v = FindValue(*e, name);
    if (!v) return std::nullopt;
    return v->value;
  });
}

bool RegistryStore::WriteValue(std::string_view key, std::string_view name, std::string_view value) {
  const std::string k = NormalizeKey(key);
  if (k.empty()) return false;
  return ChangeHive(path_, secret_, [&](Hive& h) {
    Key* e = FindKey(h, k);
    if (!e) {
      h.push_back({k, {}});
      // Taken after push_back, which may move the keys in memory.
      e = &h.back();
    }
    // An existing value keeps its place and the spelling of its name; only its text changes.
    if (Value* v = FindValue(*e, name)) v->value = std::string(value);
    else e->values.push_back({std::string(name), std::string(value)});
    return true;
  });
}

bool RegistryStore::WriteValues(std::string_view key, const std::vector<std::pair<std::string, std::string>>& values) {
  const std::string k = NormalizeKey(key);
  if (k.empty()) return false;
  return ChangeHive(path_, secret_, [&](Hive& h) {
    Key* e = FindKey(h, k);
    if (!e) {
      h.push_back({k, {}});
      e = &h.back();
    }
    // Each pair is looked up anew, so of two pairs with the same name the later value stays. An
    // empty list still creates the key.
    for (const auto& [name, value] : values) {
      if (Value* v = FindValue(*e, name)) v->value = value;
      else e->values.push_back({name, value});
    }
    return true;
  });
}

bool RegistryStore::DeleteValue(std::string_view key, std::string_view name) {
  const std::string k = NormalizeKey(key);
  return ChangeHive(path_, secret_, [&](Hive& h) {
    Key* e = FindKey(h, k);
    if (!e) return false;
    auto before = e->values.size();
    // The key itself stays, even when its last value goes.
    std::erase_if(e->values, [&](const Value& v) { return SameText(v.name, name); });
    return e->values.size() != before;
  });
}

std::vector<std::string> RegistryStore::ValueNames(std::string_view key) const {
  const std::string k = NormalizeKey(key);
  return ReadHive(path_, [&](Hive& h) {
    std::vector<std::string> names;
    if (Key* e = FindKey(h, k)) {
      for (const auto& v : e->values) names.push_back(v.name);
    }
    return names;
  });
}

std::optional<long long> RegistryStore::ReadInteger(std::string_view key, std::string_view name) const {
  auto text = ReadValue(key, name);
  if (!text) return std::nullopt;
  long long v = 0;
  const char* b = text->data();
  const char* e = b + text->size();
  auto [p, ec] = std::from_chars(b, e, v);
  // from_chars skips no blanks and takes no "+", and p must reach the end: "-5" is read, but " 5",
  // "5x" and a number too large for long long give nothing.
  if (ec != std::errc() || p != e || b == e) return std::nullopt;
  return v;
}

bool RegistryStore::WriteInteger(std::string_view key, std::string_view name, long long value) {
  return WriteValue(key, name, std::to_string(value));
}

}  // namespace platform
