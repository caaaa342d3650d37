#pragma once
// An ini file held completely in memory as sections of "name=value" lines.
// Section and key names compare without regard to case; duplicates stay (a
// lookup finds the first). The file is CR LF text in Windows-1252; on reading,
// a UTF-8 or UTF-16 byte-order mark selects that encoding instead.
#include <string>
#include <vector>

#include "settings/CustomIniFile.h"

class TMyMemIniFile : public TCustomIniFile {
 public:
  // Reads FileName when it is given and exists; otherwise starts empty.
  TMyMemIniFile(const std::string& FileName, bool BRemoveComments);

  std::string ReadString(const std::string& Section, const std::string& Ident,
                         const std::string& Default) const override;
  void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) override;
  void ReadSection(const std::string& Section, std::vector<std::string>& Strings) const override;
  void ReadSections(std::vector<std::string>& Strings) const override;
  void ReadSectionValues(const std::string& Section, std::vector<std::string>& Strings) const override;
  void EraseSection(const std::string& Section) override;
  void DeleteKey(const std::string& Section, const std::string& Ident) override;
  // Re-reads the file into a scratch list (reporting a read failure) and
  // writes nothing.
  void UpdateFile() override;

  // Writes the content to FileName (which becomes the object's file), or to
  // the object's own file when FileName is empty; with neither it does
  // nothing and succeeds. A failed write is logged and gives false.
  virtual bool SaveToFile(const std::string& FileName);
  // Why the last save failed (empty after a save that succeeded).
  const std::string& LastSaveError() const { return FLastSaveError; }

  void Clear();
  // The whole content as lines: "[name]", the section's lines, an empty line.
  void GetStrings(std::vector<std::string>& List) const;
  // Drops the content and parses List.
  void SetStrings(const std::vector<std::string>& List);
  // Reads FileName (or, when empty, the object's own file if it exists).
  // False when the read fails; the content then stays as it was.
  bool LoadFromFile(const std::string& FileName);

  bool RemoveComments() const { return FRemoveComments; }

  // The file's bytes as SaveToFile writes them.
  std::string FileText() const;
  // Splits file bytes into lines (CR LF, LF or CR), dropping a byte-order
  // mark and converting UTF-8 or UTF-16 text to Windows-1252.
  static std::vector<std::string> SplitFileText(const std::string& Bytes);

 protected:
  // The logging variant parses with its own rules.
  enum class TParseRules { Standard, Logging };
  TMyMemIniFile(const std::string& FileName, bool BRemoveComments, TParseRules Rules);

  struct TSection {
    std::string Name;
    std::vector<std::string> Lines;
  };

  const TSection* FindSection(const std::string& Section) const;
  TSection* FindSection(const std::string& Section);
  // Index of the first line whose name part matches Ident, or -1.
  static int FindKey(const TSection& Section, const std::string& Ident);

  // Section names and keys cannot carry CR, LF or "]", values no CR or LF
  // (the file would read back differently): such characters become a blank
  // and the replacement is logged. Values are never logged.
  void CleanEntry(std::string& Section, std::string& Ident, std::string& Value) const;

  // A line of a list given to WriteSection: "name=value" splits at its first
  // "="; any other line is the value of the key Index (decimal).
  static void SplitListLine(const std::string& Line, std::size_t Index, std::string& Key, std::string& Value);

  // One write attempt without logging; the name must not be empty.
  bool TryWriteFile(const std::string& FileName, std::string& Error) const;
  // The name a save with an empty FileName writes to; adopts a given one.
  std::string SaveTarget(const std::string& FileName);
  // Logs a save that did not happen.
  void ReportSaveFailure(const std::string& FileName, const std::string& Error) const;

  std::vector<TSection> FSections;
  bool FRemoveComments;
  TParseRules FRules;
  // The own file exists but could not be read: saving over it would lose
  // its content, so saves to it are refused until a load succeeds.
  bool FUnreadable = false;
  std::string FLastSaveError;
};
