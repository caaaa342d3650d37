#pragma once
// Pages whose fields an ini file describes per channel name: up to sixteen
// labelled, scaled fields laid over the four 32-bit words of a record (four
// fields per word, one per byte position). Widget-free: the page mirrors
// Fields and calls Store on write-back. Fields the file does not enable are
// never shown and their bits stay as they were.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TCustomIniFile;

using TIniFieldKeys = std::array<const char*, 16>;
extern const TIniFieldKeys TempCompIniKeys;
extern const TIniFieldKeys TeleSheetIniKeys;

// The two description files below the data folder ("System" and the file
// name looked up without regard to case, comments removed), read on first
// use and kept; a missing file reads as empty.
TCustomIniFile& TempCompIni();
TCustomIniFile& TeleSheetIni();
// Drops the kept files, so the next use reads them again (tests with their
// own data folder).
void ResetSheetInis();

// The caption rule: the key's value in the section, defaulting to the tag as
// a decimal number. "'text'" is a literal, "0" is empty, any other number
// names a form text of the channel editor, anything else is empty.
// FormText looks the number up; empty: the translator's channel editor form.
using TFormTextProc = std::function<std::string(int)>;
std::string SheetIniCaption(const TCustomIniFile& Ini, const std::string& Section, const std::string& Key, int Tag,
                            const TFormTextProc& FormText = {});

// What the page's button does; only the one known name binds a handler.
enum class TSheetButtonAction { None, LineFileRead };

struct TIniField {
  bool Shown = false;
  std::string Caption;
  std::string Mask = "iiiiiiiiiii";
  bool IsDouble = false;  // the mask holds "."
  std::string RangeLo, RangeHi;  // empty: the field's own limits
  int Resolution = 32;
  std::int32_t Offset = 0, Multi = 1;
  std::string Text;  // what the field shows
  // The text the field was loaded with and the raw bits it stands for: a
  // field left so keeps its bits (the text is rounded to the mask).
  std::string Offered;
  std::uint32_t Raw = 0;
  int Top = 0, LabelTop = 0;
};

class TIniFieldSheet {
 public:
  explicit TIniFieldSheet(const TIniFieldKeys& Keys) : keys_(Keys) {}

  // Fills the fields from the section named Section; false (and nothing
  // filled) when the file has no such section.
  bool Load(const TCustomIniFile& Ini, const std::string& Section, const std::array<std::int32_t, 4>& Words,
            const std::array<int, 16>& LabelTags = {}, int ButtonTag = 0, int PageTag = 0, int GroupTag = 0);
  // Merges each shown field into its word; a value is cut to its field's
  // width first, so the neighbouring fields keep their bits. A field still
  // showing the text it was loaded with keeps the bits it was loaded from.
  void Store(std::array<std::int32_t, 4>& Words) const;
  // The line file's first line: its first two words become fields 1 and 2
  // ("," taken as decimal point); false when there is no line.
  bool ApplyLineFile(const std::vector<std::string>& Lines);

  // The word and bit position of field i (0-based).
  static int WordOf(int i) { return i % 4; }
  static int ShiftOf(int i) { return 8 * (i / 4); }
  static std::uint32_t MaskOf(int Resolution);

  // The form texts of the captions; empty: the translator's.
  TFormTextProc FormText;

  bool Loaded = false;
  std::array<TIniField, 16> Fields;
  int Count = 0;
  bool ButtonVisible = false;
  std::string ButtonCaption;
  TSheetButtonAction ButtonAction = TSheetButtonAction::None;
  int ButtonTop = 0;
  int GroupHeight = 0;
  std::string PageCaption, GroupCaption;

  static constexpr int ButtonHeight = 25;

 private:
  TIniFieldKeys keys_;
};

// The text a field of the given mask shows for Value: as many decimals as
// the mask has places after its ".", none without one.
std::string IniFieldText(const std::string& Mask, double Value);
