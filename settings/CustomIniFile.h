#pragma once
// The common interface of the in-memory ini classes: typed readers and
// writers built on ReadString/WriteString. Texts are Windows-1252 bytes.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

class TCustomIniFile;

// Called after the file of an ini object was written; receives the object.
using TChangesMadeCallBackProc = void (*)(TCustomIniFile* Sender);

class TCustomIniFile {
 public:
  explicit TCustomIniFile(std::string FileName);
  virtual ~TCustomIniFile();

  TCustomIniFile(const TCustomIniFile&) = delete;
  TCustomIniFile& operator=(const TCustomIniFile&) = delete;

  const std::string& FileName() const { return FFileName; }

  virtual std::string ReadString(const std::string& Section, const std::string& Ident,
                                 const std::string& Default) const = 0;
  virtual void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) = 0;
  // Writes the key whatever it holds now, so that an empty value becomes the
  // line "Ident=" (WriteString may take it for the "" a missing key reads
  // as). For sections written anew, where each key is a line of its own.
  virtual void StoreString(const std::string& Section, const std::string& Ident, const std::string& Value);
  virtual int32_t ReadInteger(const std::string& Section, const std::string& Ident, int32_t Default) const;
  virtual void WriteInteger(const std::string& Section, const std::string& Ident, int32_t Value);
  virtual bool ReadBool(const std::string& Section, const std::string& Ident, bool Default) const;
  virtual void WriteBool(const std::string& Section, const std::string& Ident, bool Value);
  // Dates are written dd.mm.yyyy, times hh:nn:ss (the time of day), date-times
  // as both joined by a blank; a text that does not convert gives Default.
  virtual std::chrono::year_month_day ReadDate(const std::string& Section, const std::string& Name,
                                               std::chrono::year_month_day Default) const;
  virtual std::chrono::local_seconds ReadDateTime(const std::string& Section, const std::string& Name,
                                                  std::chrono::local_seconds Default) const;
  // An empty text gives Default; otherwise the lenient TextToReal.
  virtual double ReadFloat(const std::string& Section, const std::string& Name, double Default) const;
  virtual std::chrono::seconds ReadTime(const std::string& Section, const std::string& Name,
                                        std::chrono::seconds Default) const;
  virtual void WriteDate(const std::string& Section, const std::string& Name, std::chrono::year_month_day Value);
  virtual void WriteDateTime(const std::string& Section, const std::string& Name, std::chrono::local_seconds Value);
  virtual void WriteFloat(const std::string& Section, const std::string& Name, double Value);
  virtual void WriteTime(const std::string& Section, const std::string& Name, std::chrono::seconds Value);
  virtual void ReadSection(const std::string& Section, std::vector<std::string>& Strings) const = 0;
  virtual void ReadSections(std::vector<std::string>& Strings) const = 0;
  virtual void ReadSectionValues(const std::string& Section, std::vector<std::string>& Strings) const = 0;
  virtual void EraseSection(const std::string& Section) = 0;
  virtual void DeleteKey(const std::string& Section, const std::string& Ident) = 0;
  virtual void UpdateFile() = 0;

  // A section without keys counts as absent.
  bool SectionExists(const std::string& Section) const;
  bool ValueExists(const std::string& Section, const std::string& Ident) const;

 protected:
  std::string FFileName;
};

// The text forms the ini classes read and write; exposed for their tests and
// for code that must produce the same text.
namespace IniText {
// Decimal or "$"/"0x" hexadecimal integer; false when the text is no integer.
bool ParseInteger(const std::string& Text, int32_t& Value);
// General float form: up to 15 significant digits, "." as separator,
// exponent form below 0.0001 and from 1E15 on ("1E-5", "1E15").
std::string FormatFloat(double Value);
// "hh:nn:ss" for a time of day, and back ("h:n" and "h:n:s" read).
std::string FormatTime(std::chrono::seconds Value);
bool ParseTime(const std::string& Text, std::chrono::seconds& Value);
}  // namespace IniText
