/*
 * Keeps an ini file as an ordered list of sections, each holding its lines as raw text, and
 * searches them from the front on each access. Loading runs file bytes through SplitFileText into
 * SetStrings, which fills FSections; saving runs back through GetStrings and FileText into
 * TryWriteFile. Reads and edits work on FSections alone, so an edit reaches the disk only with
 * SaveToFile. FFileName and FUnreadable tie the content to its file: after a failed first read,
 * saves to that name are refused until a load succeeds or another name is adopted.
 */
#include "settings/MyMemIniFile.h"

#include <sys/stat.h>

#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "settings/LogClient.h"
#include "platform/PathNames.h"
#include "platform/UiService.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

namespace {

// "a = b" -> "a=b": every blank directly before or after any "=" goes.
std::string DropBlanksAroundEquals(const std::string& line) {
  // Blanks before an "=" are popped from what is already copied, those after it are skipped in the
  // input. This reaches into values too: "a = b = c" becomes "a=b=c". Tabs stay.
  std::string out;
  out.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '=') {
      out.push_back(line[i]);
      continue;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    out.push_back('=');
    while (i + 1 < line.size() && line[i + 1] == ' ') ++i;
  }
  return out;
}

// The "[" must be the very first character, and the name ends at the first "]"; what follows is
// lost. "[a]b]" gives "a", and "[]" a section with an empty name.
bool IsSectionHeader(const std::string& line, std::string& name) {
  if (line.empty() || line[0] != '[') return false;
  std::size_t close = line.find(']');
  if (close == std::string::npos) return false;
  name = line.substr(1, close - 1);
  return true;
}

bool MyMemIniFileFileExists(const std::string& fsPath) {
  struct stat st {};
  return ::stat(fsPath.c_str(), &st) == 0;
}

// Replaces every character of `bad` in `text` by a blank; true when any was.
bool ReplaceByBlank(std::string& text, const char* bad) {
  bool replaced = false;
  for (char& c : text)
    for (const char* b = bad; *b; ++b)
      if (c == *b) c = ' ', replaced = true;
  return replaced;
}

}  // namespace

TMyMemIniFile::TMyMemIniFile(const std::string& FileName, bool BRemoveComments)
    : TMyMemIniFile(FileName, BRemoveComments, TParseRules::Standard) {}

TMyMemIniFile::TMyMemIniFile(const std::string& FileName, bool BRemoveComments, TParseRules Rules)
    : TCustomIniFile(FileName), FRemoveComments(BRemoveComments), FRules(Rules) {
  // A missing file is no error: the object starts empty and may create it on saving. Only a file
  // that exists but fails to read sets FUnreadable.
  if (FileName.empty() || !MyMemIniFileFileExists(platform::ResolvePathNoCase(FileName))) return;
  std::string bytes, error;
  if (platform::ReadWholeFile(platform::ResolvePathNoCase(FileName), bytes, &error)) {
    SetStrings(SplitFileText(bytes));
  } else {
    FUnreadable = true;
    ProtError("Unable to read from file: " + LogPath(FileName) + " (" + error + ")");
  }
}

std::vector<std::string> TMyMemIniFile::SplitFileText(const std::string& Bytes) {
  std::string text;
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(Bytes[i]); };
  if (Bytes.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
    text = platform::Utf8ToCp1252(std::string_view(Bytes).substr(3));
  } else if (Bytes.size() >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
    bool little = byte(0) == 0xFF;
    std::u16string units;
    units.reserve(Bytes.size() / 2);
    // Joins two bytes to one unit: after FF FE, the bytes 41 00 give 0x0041. An odd last byte is
    // ignored.
    for (std::size_t i = 2; i + 1 < Bytes.size(); i += 2)
      units.push_back(little ? static_cast<char16_t>(byte(i) | byte(i + 1) << 8)
                             : static_cast<char16_t>(byte(i) << 8 | byte(i + 1)));
    text = platform::Utf16ToCp1252(units);
  } else {
    text = Bytes;
  }

  std::vector<std::string> lines;
  std::size_t start = 0;
  // Every terminator ends a line, so empty lines survive: "a\r\n\r\nb" gives "a", "" and "b". A
  // terminator at the very end adds no further empty line.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

void TMyMemIniFile::Clear() { FSections.clear(); }

void TMyMemIniFile::SetStrings(const std::vector<std::string>& List) {
  Clear();
  // Points into FSections, where push_back may move the elements; it must therefore be set again
  // after every section added.
  TSection* current = nullptr;
  const bool keepAsIs = FRules == TParseRules::Logging && !FRemoveComments;
  for (const std::string& raw : List) {
    std::string line = raw;
    if (!keepAsIs) {
      if (FRemoveComments) {
        // The first ";" cuts the line even inside a value. Cutting comes before trimming and the
        // test for empty, so a line holding only a comment disappears.
        std::size_t semicolon = line.find(';');
        if (semicolon != std::string::npos) line.erase(semicolon);
      }
      line = TrimRight(line);
      if (line.empty()) continue;
    }
    std::string name;
    if (IsSectionHeader(line, name)) {
      FSections.push_back({name, {}});
      current = &FSections.back();
      continue;
    }
    if (!current) continue;  // lines before the first section are dropped
    if (FRules == TParseRules::Standard && FRemoveComments) line = DropBlanksAroundEquals(line);
    current->Lines.push_back(std::move(line));
  }
  if (keepAsIs) {
    // Empty lines are kept here, so the one empty line the writer puts after
    // every section would otherwise grow by one on each load and save.
    for (TSection& s : FSections)
      if (!s.Lines.empty() && s.Lines.back().empty()) s.Lines.pop_back();
  }
}

void TMyMemIniFile::GetStrings(std::vector<std::string>& List) const {
  List.clear();
  for (const TSection& s : FSections) {
    List.push_back("[" + s.Name + "]");
    List.insert(List.end(), s.Lines.begin(), s.Lines.end());
    List.emplace_back();
  }
}

// The text is empty or starts with "[", so SplitFileText finds no byte-order mark in it and reads
// it back as Windows-1252.
std::string TMyMemIniFile::FileText() const {
  std::vector<std::string> lines;
  GetStrings(lines);
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

// With duplicate names the first section wins. The pointer holds only until sections are added or
// removed.
const TMyMemIniFile::TSection* TMyMemIniFile::FindSection(const std::string& Section) const {
  for (const TSection& s : FSections)
    if (SameTextNoCase(s.Name, Section)) return &s;
  return nullptr;
}

TMyMemIniFile::TSection* TMyMemIniFile::FindSection(const std::string& Section) {
  return const_cast<TSection*>(static_cast<const TMyMemIniFile*>(this)->FindSection(Section));
}

// The name part is compared untrimmed up to the first "=": a line "a =1" is found as "a " but not
// as "a". Lines without "=" never match.
int TMyMemIniFile::FindKey(const TSection& Section, const std::string& Ident) {
  for (std::size_t i = 0; i < Section.Lines.size(); ++i) {
    const std::string& line = Section.Lines[i];
    std::size_t eq = line.find('=');
    if (eq != std::string::npos && SameTextNoCase(std::string_view(line).substr(0, eq), Ident))
      return static_cast<int>(i);
  }
  return -1;
}

std::string TMyMemIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                      const std::string& Default) const {
  const TSection* s = FindSection(Section);
  if (!s) return Default;
  int i = FindKey(*s, Ident);
  if (i < 0) return Default;
  // Relies on the matched name being as long as Ident: for "Rate=5" and "RATE" the value starts at
  // 4 + 1 = 5. A key with nothing after "=" gives an empty string, not Default.
  return s->Lines[static_cast<std::size_t>(i)].substr(Ident.size() + 1);
}

void TMyMemIniFile::CleanEntry(std::string& Section, std::string& Ident, std::string& Value) const {
  const std::string file = platform::PathToText(FFileName);
  if (ReplaceByBlank(Section, "\r\n]"))
    ProtWarning(file + ": line break or \"]\" in section name \"" + Section + "\" replaced by a blank");
  // "]" matters in a key as well, since a line "[x]=1" would be read back as the header of section
  // "x". Section is cleaned first, so this message already shows it without line breaks.
  if (ReplaceByBlank(Ident, "\r\n]"))
    ProtWarning(file + ": line break or \"]\" in key \"" + Ident + "\" of section \"" + Section +
                "\" replaced by a blank");
  if (ReplaceByBlank(Value, "\r\n"))
    ProtWarning(file + ": line break in the value of key \"" + Ident + "\" of section \"" + Section +
                "\" replaced by a blank");
}

void TMyMemIniFile::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) {
  std::string section = Section, ident = Ident, value = Value;
  // Must come before the lookups, so that they search for the names in the form in which they are
  // stored. An existing section keeps its spelling, while a replaced line takes the key's new one.
  CleanEntry(section, ident, value);
  TSection* s = FindSection(section);
  if (!s) {
    FSections.push_back({section, {}});
    s = &FSections.back();
  }
  std::string line = ident + "=" + value;
  int i = FindKey(*s, ident);
  if (i >= 0) s->Lines[static_cast<std::size_t>(i)] = std::move(line);
  else s->Lines.push_back(std::move(line));
}

void TMyMemIniFile::SplitListLine(const std::string& Line, std::size_t Index, std::string& Key, std::string& Value) {
  std::size_t eq = Line.find('=');
  if (eq == std::string::npos) {
    Key = std::to_string(Index);
    Value = Line;
  } else {
    Key = Line.substr(0, eq);
    Value = Line.substr(eq + 1);
  }
}

void TMyMemIniFile::ReadSection(const std::string& Section, std::vector<std::string>& Strings) const {
  Strings.clear();
  const TSection* s = FindSection(Section);
  if (!s) return;
  // Without "=", find gives npos and substr returns the whole line, so such lines are listed as
  // names too.
  for (const std::string& line : s->Lines) Strings.push_back(line.substr(0, line.find('=')));
}

void TMyMemIniFile::ReadSections(std::vector<std::string>& Strings) const {
  Strings.clear();
  for (const TSection& s : FSections) Strings.push_back(s.Name);
}

void TMyMemIniFile::ReadSectionValues(const std::string& Section, std::vector<std::string>& Strings) const {
  Strings.clear();
  if (const TSection* s = FindSection(Section)) Strings = s->Lines;
}

// Removes the first match only; a later section of the same name is then the one lookups find. The
// return is needed because erase invalidates the iterator.
void TMyMemIniFile::EraseSection(const std::string& Section) {
  for (auto it = FSections.begin(); it != FSections.end(); ++it) {
    if (SameTextNoCase(it->Name, Section)) {
      FSections.erase(it);
      return;
    }
  }
}

void TMyMemIniFile::DeleteKey(const std::string& Section, const std::string& Ident) {
  TSection* s = FindSection(Section);
  if (!s) return;
  int i = FindKey(*s, Ident);
  if (i >= 0) s->Lines.erase(s->Lines.begin() + i);
}

void TMyMemIniFile::UpdateFile() {
  std::vector<std::string> content;
  GetStrings(content);
  if (FFileName.empty() || !MyMemIniFileFileExists(platform::ResolvePathNoCase(FFileName))) return;
  std::string scratch, error;
  if (!platform::ReadWholeFile(platform::ResolvePathNoCase(FFileName), scratch, &error))
    platform::Ui().ShowMessage("Unable to read from file: " + platform::PathToText(FFileName),
                               platform::MessageKind::Error);
}

bool TMyMemIniFile::LoadFromFile(const std::string& FileName) {
  std::string name = FileName.empty() ? FFileName : FileName;
  // Without a given name, a missing own file counts as success and leaves the content alone. A
  // name given explicitly goes on to the read, whose failure is returned.
  if (FileName.empty() && (name.empty() || !MyMemIniFileFileExists(platform::ResolvePathNoCase(name)))) return true;
  std::string bytes, error;
  if (!platform::ReadWholeFile(platform::ResolvePathNoCase(name), bytes, &error)) return false;
  // Name and flag change only after the read has succeeded, so a failed load leaves the object
  // tied to its former file.
  FFileName = name;
  FUnreadable = false;
  SetStrings(SplitFileText(bytes));
  return true;
}

std::string TMyMemIniFile::SaveTarget(const std::string& FileName) {
  // FUnreadable describes the old file, so it is cleared only when the name really changes;
  // passing the own name again keeps the refusal. The new name stays adopted even if the write
  // then fails.
  if (!FileName.empty() && FileName != FFileName) {
    FFileName = FileName;
    FUnreadable = false;
  }
  return FFileName;
}

bool TMyMemIniFile::TryWriteFile(const std::string& FileName, std::string& Error) const {
  if (FUnreadable && FileName == FFileName) {
    Error = "the file could not be read, so it is not overwritten";
    return false;
  }
  return platform::WriteFileAtomic(platform::ResolvePathNoCase(FileName), FileText(), &Error);
}

void TMyMemIniFile::ReportSaveFailure(const std::string& FileName, const std::string& Error) const {
  ProtError("Unable to write to file: " + LogPath(FileName) + " (" + Error + ")");
}

bool TMyMemIniFile::SaveToFile(const std::string& FileName) {
  std::string target = SaveTarget(FileName);
  // TryWriteFile needs a name, so this case ends here and leaves FLastSaveError as it was.
  if (target.empty()) return true;
  std::string error;
  if (TryWriteFile(target, error)) {
    FLastSaveError.clear();
    return true;
  }
  FLastSaveError = error;
  ReportSaveFailure(target, error);
  return false;
}
