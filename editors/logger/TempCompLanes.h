#pragma once
// The kit frame's temperature-compensation fields of the channel "LapGPS":
// up to sixteen labelled, scaled fields over the four 32-bit correction
// words (field i: word (i-1) mod 4, lane starting at bit 8*((i-1) div 4),
// 8, 16 or 32 bits wide), described by a section of the channel editor's
// "TempComp.ini". Widget-free: the sheet mirrors Fields and hands the
// edited texts back to Store.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frame/PictureRule.h"

class TCustomIniFile;

struct TTempCompField {
  bool Shown = false;
  // "Multi" 0 gives no conversion: the raw lane is shown and never stored.
  bool ReadOnly = false;
  std::string Caption;
  std::string Mask = "iiiiiiiiiii";
  bool IsDouble = false;  // the mask holds "."
  std::string RangeLo, RangeHi;  // empty: no limit
  int Resolution = 32;
  std::int32_t Offset = 0, Multi = 1;
  std::string Text;  // what the field shows (and, after an edit, holds)
  // The text it was filled with from the words: a field whose text still
  // reads as this number was not touched, and its lane keeps its bits (the
  // text is rounded to the mask and to whole steps of Multi).
  std::string Offered;
  int Top = 0, LabelTop = 0;
};

class TTempCompLanes {
 public:
  using TWords = std::array<std::int32_t, 4>;  // M1, O1, M2, O2
  // The number of a form text of the channel-setting window; empty: the
  // translator's.
  using TFormText = std::function<std::string(int)>;

  static constexpr int FirstFieldTop = 16, FieldStep = 21, FirstLabelTop = 20, ButtonHeight = 25;

  // Field i is 0-based here.
  static int WordOf(int i) { return i % 4; }
  static int ShiftOf(int i) { return 8 * (i / 4); }
  static std::uint32_t LaneMask(int Resolution);
  // The lane of field i: the word shifted right (unsigned), then masked.
  static std::uint32_t Raw(const TWords& Words, int i, int Resolution);
  // The key base name of field i ("M1Field" .. "O2HiHiField").
  static const std::string& KeyOf(int i);

  // Fills everything from Section (a missing section shows no field and no
  // button). A "Multi" of 0 is logged once per load with section and key.
  void Load(const TCustomIniFile& Ini, const std::string& Section, const TWords& Words,
            const std::array<int, 16>& LabelTags = {}, int ButtonTag = 0, int SheetTag = 0, int GroupTag = 0);
  // Merges each shown, writable field the user changed into its lane; the
  // other bits of the word, and the lanes of fields left as filled, stay.
  void Store(TWords& Words) const;
  // The line file's first line: its first two blank-separated items (real
  // numbers) into fields 1 and 2; false without a line.
  bool ApplyLineFile(const std::vector<std::string>& Lines);
  // The text a field shows for a value.
  static std::string ValueText(const TTempCompField& Field, double Value);
  // The text of field i (0-based) for what its lane of the words holds;
  // ShowHeld sets it into every shown field as its text and its offered
  // text (a value cut to its lane or rounded to whole raw steps shows as it
  // is held).
  static std::string HeldText(const TTempCompField& Field, const TWords& Words, int i);
  void ShowHeld(const TWords& Words);
  // The entry rule of a field: its mask (and the mask's length), whole or
  // floating-point, and its input range when the description gives one.
  static TPictureRule FieldRule(const TTempCompField& Field);

  TFormText FormText;

  std::array<TTempCompField, 16> Fields;
  int Count = 0;
  bool ButtonVisible = false;
  std::string ButtonCaption;
  bool ButtonReadsLineFile = false;
  int ButtonTop = 0;
  int GroupHeight = 0;
  std::string SheetCaption, GroupCaption;
};
