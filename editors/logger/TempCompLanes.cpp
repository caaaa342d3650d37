/*
 * Translates between four packed 32-bit words and up to sixteen editable text fields laid out by
 * an ini section. Load reads the descriptions and fills the texts from the words, the user or
 * ApplyLineFile changes Text, and Store converts the changed texts back into their bits. Each
 * field keeps the text it was filled with in Offered, and Store compares the two to tell an edit
 * from an untouched field. After a Store, ShowHeld brings the texts back in line with what the
 * words really hold.
 */
#include "editors/logger/TempCompLanes.h"

#include <cmath>

#include "editors/channel/IniFieldSheet.h"
#include "settings/CustomIniFile.h"
#include "settings/LogClient.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

namespace {
// Built once on first use and kept for the whole run, so the reference returned by KeyOf stays
// valid.
const std::array<std::string, 16>& Keys() {
  static const std::array<std::string, 16> keys = [] {
    std::array<std::string, 16> k;
    for (std::size_t i = 0; i < 16; ++i) k[i] = TempCompIniKeys[i];
    return k;
  }();
  return keys;
}

// Round with halves to even, as the system rounds.
std::int64_t RoundEven(double v) { return static_cast<std::int64_t>(std::nearbyint(v)); }

// The number a field's text stands for.
double TempCompLanesNumber(const TTempCompField& f, const std::string& text) {
  return f.IsDouble ? TextToReal(Trim(text)) : static_cast<double>(TextToInt(Trim(text)));
}
}  // namespace

std::uint32_t TTempCompLanes::LaneMask(int Resolution) {
  // Any width other than 8 or 16 counts as 32 bits.
  return Resolution == 8 ? 0xFFu : Resolution == 16 ? 0xFFFFu : 0xFFFFFFFFu;
}

std::uint32_t TTempCompLanes::Raw(const TWords& Words, int i, int Resolution) {
  const auto word = static_cast<std::uint32_t>(Words[static_cast<std::size_t>(WordOf(i))]);
  // Field 5 with 16 bits reads word 1 from bit 8: 0x12345678 gives 0x3456. For fields 12 to 15 the
  // shift is 24, so at most 8 bits remain whatever the width.
  return (word >> ShiftOf(i)) & LaneMask(Resolution);
}

const std::string& TTempCompLanes::KeyOf(int i) { return Keys()[static_cast<std::size_t>(i)]; }

std::string TTempCompLanes::ValueText(const TTempCompField& Field, double Value) {
  if (!Field.IsDouble) return std::to_string(RoundEven(Value));
  const auto dot = Field.Mask.find('.');
  // The decimals are the characters after the point: "iii.ii" has its point at 3 and size 6,
  // giving 2.
  return RealToText(Value, static_cast<int>(Field.Mask.size() - dot - 1));
}

std::string TTempCompLanes::HeldText(const TTempCompField& Field, const TWords& Words, int i) {
  // Taken as the signed word it is (only a full lane at bit 0 can be
  // negative).
  const std::int64_t raw = static_cast<std::int32_t>(Raw(Words, i, Field.Resolution));
  if (Field.Multi == 0) return std::to_string(raw);
  // Inverse of the conversion in Store: raw 150 with Offset 50 and Multi 10 shows 10. In a
  // whole-number field raw 155 gives 10.5 and shows 10 too, which is why the text alone cannot
  // restore the lane.
  return ValueText(Field, static_cast<double>(raw - Field.Offset) / Field.Multi);
}

TPictureRule TTempCompLanes::FieldRule(const TTempCompField& Field) {
  return IniFieldRule(Field.Mask, Field.IsDouble, Field.RangeLo, Field.RangeHi, true);
}

// Sets both texts together, so a Store right after it finds nothing changed.
void TTempCompLanes::ShowHeld(const TWords& Words) {
  for (int i = 0; i < 16; ++i) {
    TTempCompField& f = Fields[static_cast<std::size_t>(i)];
    if (f.Shown) f.Offered = f.Text = HeldText(f, Words, i);
  }
}

void TTempCompLanes::Load(const TCustomIniFile& Ini, const std::string& S, const TWords& Words,
                          const std::array<int, 16>& LabelTags, int ButtonTag, int SheetTag, int GroupTag) {
  // Clears what an earlier section left, since disabled fields are skipped below and would
  // otherwise keep their old description.
  Fields = {};
  Count = 0;
  for (int i = 0; i < 16; ++i) {
    TTempCompField& f = Fields[static_cast<std::size_t>(i)];
    const std::string& b = KeyOf(i);
    // A disabled field takes up no row: positions follow Count, not i, so the third shown field
    // has its Top at 16 + 21 * 2 = 58 wherever it stands among the sixteen.
    if (!Ini.ReadBool(S, b + "Enabled", false)) continue;
    f.Shown = true;
    f.Top = FirstFieldTop + FieldStep * Count;
    f.LabelTop = FirstLabelTop + FieldStep * Count;
    f.Caption = SheetIniCaption(Ini, S, b + "Label", LabelTags[static_cast<std::size_t>(i)], FormText);
    f.Mask = Ini.ReadString(S, b + "Mask", "iiiiiiiiiii");
    f.IsDouble = f.Mask.find('.') != std::string::npos;
    f.RangeLo = Trim(Ini.ReadString(S, b + "RangeLo", ""));
    f.RangeHi = Trim(Ini.ReadString(S, b + "RangeHi", ""));
    f.Resolution = Ini.ReadInteger(S, b + "Resolution", 32);
    f.Offset = Ini.ReadInteger(S, b + "Offset", 0);
    f.Multi = Ini.ReadInteger(S, b + "Multi", 1);
    if (f.Multi == 0) {
      // No conversion back exists: the raw lane is shown and left alone.
      f.ReadOnly = true;
      ProtWarning("TempComp.ini: [" + S + "] " + b + "Multi is 0; the field shows its raw value and is not written back");
    }
    // Needs Mask, IsDouble, Resolution, Offset and Multi, so it comes after all of them are read.
    f.Offered = f.Text = HeldText(f, Words, i);
    ++Count;
  }
  ButtonVisible = Ini.ReadBool(S, "ButtonVisible", false);
  ButtonCaption.clear();
  ButtonReadsLineFile = false;
  // With three fields the button starts at 16 + 63 + 5 = 84; the group is 84 high without it and
  // 84 + 30 = 114 with it.
  ButtonTop = FirstFieldTop + FieldStep * Count + 5;
  GroupHeight = ButtonTop;
  if (ButtonVisible) {
    ButtonCaption = SheetIniCaption(Ini, S, "ButtonCaption", ButtonTag, FormText);
    ButtonReadsLineFile = Ini.ReadString(S, "ButtonAction", "") == "LineFileReadButtonClick";
    GroupHeight += ButtonHeight + 5;
  }
  SheetCaption = SheetIniCaption(Ini, S, "TabCaption", SheetTag, FormText);
  GroupCaption = SheetIniCaption(Ini, S, "GroupCaption", GroupTag, FormText);
}

void TTempCompLanes::Store(TWords& Words) const {
  for (int i = 0; i < 16; ++i) {
    const TTempCompField& f = Fields[static_cast<std::size_t>(i)];
    if (!f.Shown || f.ReadOnly) continue;
    // Left as filled: the held lane is more exact than its rounded text.
    double value = TempCompLanesNumber(f, f.Text);
    // Compared as numbers, so "5" and "05" are the same, and before the range is applied, so a
    // held value outside the range is not altered unless it was edited.
    if (value == TempCompLanesNumber(f, f.Offered)) continue;
    // The field's input range holds the value.
    if (!f.RangeLo.empty() && value < TextToReal(f.RangeLo)) value = TextToReal(f.RangeLo);
    if (!f.RangeHi.empty() && value > TextToReal(f.RangeHi)) value = TextToReal(f.RangeHi);
    // Whole: 10 with Multi 10 and Offset 50 stores 150. Floating-point: 1.25 gives 12.5, rounded
    // to the even 12, and stores 62.
    const std::int64_t v = f.IsDouble ? RoundEven(static_cast<double>(f.Multi) * value) + f.Offset
                                      : static_cast<std::int64_t>(value) * f.Multi + f.Offset;
    const std::uint32_t mask = LaneMask(f.Resolution);
    const int s = ShiftOf(i);
    // Lanes above bit 31 are cut at the word's end.
    const auto laneBits = static_cast<std::uint32_t>((static_cast<std::uint64_t>(mask) << s) & 0xFFFFFFFFu);
    const auto valueBits =
        static_cast<std::uint32_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(v) & mask) << s) & 0xFFFFFFFFu);
    auto& word = Words[static_cast<std::size_t>(WordOf(i))];
    // Clears and sets just this lane's bits. Where shown lanes overlap, such as a 32-bit field 0
    // and field 4 in the same word, the later field wins on the shared bits.
    word = static_cast<std::int32_t>((static_cast<std::uint32_t>(word) & ~laneBits) | valueBits);
  }
}

// Changes Text but not Offered, so Store treats the values as edits. The result says that a first
// line existed, even if it was blank.
bool TTempCompLanes::ApplyLineFile(const std::vector<std::string>& Lines) {
  if (Lines.empty()) return false;
  std::vector<std::string> items;
  std::string item;
  // The added blank closes the last item, which would otherwise be lost at the end of the line.
  for (char c : Lines.front() + ' ') {
    if (c == ' ' || c == '\t' || c == '\r') {
      if (!item.empty()) items.push_back(item);
      item.clear();
    } else {
      item += c;
    }
  }
  // A missing item leaves its field as it was; so does a read-only field.
  for (std::size_t i = 0; i < 2 && i < items.size(); ++i) {
    TTempCompField& f = Fields[i];
    if (!f.ReadOnly) f.Text = ValueText(f, TextToReal(items[i]));
  }
  return true;
}
