/*
 * Turns an ini section into number fields, each a slice of one of four 32-bit words, and packs
 * edited fields back into those words. Load works out layout, captions and text, and notes the raw
 * bits beside the text it offers. The page or ApplyLineFile then changes Text, and Store compares
 * it with the offered text to decide whether the bits must be computed anew. Store does nothing
 * until a Load has succeeded. The two description files sit in slots behind one mutex and are
 * opened on first use.
 */
#include "editors/channel/IniFieldSheet.h"

#include <cmath>
#include <memory>
#include <mutex>

#include "frame/Translator.h"
#include "platform/PathNames.h"
#include "settings/CustomIniFile.h"
#include "settings/FileHelpers.h"
#include "settings/IniDatei.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

// The order is the bit layout: entry i belongs to word i % 4 at shift 8 * (i / 4). "M1HiLoField"
// is entry 8, so it starts at bit 16 of word 0. Moving a name moves its bits.
const TIniFieldKeys TempCompIniKeys = {"M1Field",     "O1Field",     "M2Field",     "O2Field",
                                       "M1LoHiField", "O1LoHiField", "M2LoHiField", "O2LoHiField",
                                       "M1HiLoField", "O1HiLoField", "M2HiLoField", "O2HiLoField",
                                       "M1HiHiField", "O1HiHiField", "M2HiHiField", "O2HiHiField"};
const TIniFieldKeys TeleSheetIniKeys = {
    "MinWarnLoLoField", "MaxWarnLoLoField", "MinAlarmLoLoField", "MaxAlarmLoLoField",
    "MinWarnLoHiField", "MaxWarnLoHiField", "MinAlarmLoHiField", "MaxAlarmLoHiField",
    "MinWarnHiLoField", "MaxWarnHiLoField", "MinAlarmHiLoField", "MaxAlarmHiLoField",
    "MinWarnHiHiField", "MaxWarnHiHiField", "MinAlarmHiHiField", "MaxAlarmHiHiField"};

namespace {
std::mutex iniMutex;
std::unique_ptr<TIniDatei> tempCompIni, teleSheetIni;

// The lock covers creating the object, not the use of the reference that is returned.
TCustomIniFile& Kept(std::unique_ptr<TIniDatei>& slot, const char* name) {
  std::lock_guard lock(iniMutex);
  if (!slot) {
    const std::string path = platform::FindPathNoCase(GetDataFolder() + "System/" + name).value_or(std::string());
    // Without a file the object starts empty and is never written.
    slot = std::make_unique<TIniDatei>(path, true);
  }
  return *slot;
}

std::string TranslatorFormText(int n) {
  return Translator ? Translator->GetFormString("fChannelSetting", n) : std::string();
}
}  // namespace

TCustomIniFile& TempCompIni() { return Kept(tempCompIni, "TempComp.ini"); }
TCustomIniFile& TeleSheetIni() { return Kept(teleSheetIni, "TeleSheet.ini"); }
// References handed out earlier die with the objects, so callers must fetch them again after this.
void ResetSheetInis() {
  std::lock_guard lock(iniMutex);
  tempCompIni.reset();
  teleSheetIni.reset();
}

std::string SheetIniCaption(const TCustomIniFile& Ini, const std::string& Section, const std::string& Key, int Tag,
                            const TFormTextProc& Text) {
  // A missing key falls back to the tag: tag 12 reads as "12" and is looked up as form text 12.
  const std::string v = Ini.ReadString(Section, Key, std::to_string(Tag));
  // "'Gain'" gives Gain. The size test handles a lone quote, for which size() - 2 would wrap
  // round.
  if (!v.empty() && v.front() == '\'') return v.size() >= 2 ? v.substr(1, v.size() - 2) : std::string();
  std::int32_t n = 0;
  if (!IniText::ParseInteger(Trim(v), n) || n == 0) return {};
  return Text ? Text(n) : TranslatorFormText(n);
}

// "iii.ii" has its point at 3 and is 6 long, so 6 - 3 - 1 = 2 decimals. Without a point, halves
// round away from zero: 2.5 becomes 3.
std::string IniFieldText(const std::string& Mask, double Value) {
  const auto dot = Mask.find('.');
  if (dot == std::string::npos) return std::to_string(std::llround(Value));
  return RealToText(Value, static_cast<int>(Mask.size() - dot - 1));
}

// A resolution other than 8 or 16 counts as the full 32 bits.
std::uint32_t TIniFieldSheet::MaskOf(int Resolution) {
  return Resolution == 8 ? 0xFFu : Resolution == 16 ? 0xFFFFu : 0xFFFFFFFFu;
}

bool TIniFieldSheet::Load(const TCustomIniFile& Ini, const std::string& S, const std::array<std::int32_t, 4>& Words,
                          const std::array<int, 16>& LabelTags, int ButtonTag, int PageTag, int GroupTag) {
  // Cleared before the section test, so a failed Load leaves no old fields behind that Store could
  // write.
  Loaded = false;
  Count = 0;
  Fields = {};
  if (!Ini.SectionExists(S)) return false;
  for (int i = 0; i < 16; ++i) {
    TIniField& f = Fields[static_cast<std::size_t>(i)];
    const std::string p = keys_[static_cast<std::size_t>(i)];
    // The index i stays tied to the bits while Count gives the row, so shown fields close up. With
    // just fields 0 and 5 enabled, their Top values are 16 and 37.
    if (!Ini.ReadBool(S, p + "Enabled", false)) continue;
    f.Shown = true;
    f.Top = 16 + 21 * Count;
    f.LabelTop = 20 + 21 * Count;
    f.Caption = SheetIniCaption(Ini, S, p + "Label", LabelTags[static_cast<std::size_t>(i)], FormText);
    f.Mask = Ini.ReadString(S, p + "Mask", "iiiiiiiiiii");
    f.IsDouble = f.Mask.find('.') != std::string::npos;
    f.RangeLo = Ini.ReadString(S, p + "RangeLo", "");
    f.RangeHi = Ini.ReadString(S, p + "RangeHi", "");
    f.Resolution = Ini.ReadInteger(S, p + "Resolution", 32);
    // Field 5 with resolution 8 reads word 1 from bit 8: 0x00001234 gives 0x12. The cast to
    // unsigned keeps the shift from dragging the sign bit in.
    const std::uint32_t raw =
        (static_cast<std::uint32_t>(Words[static_cast<std::size_t>(WordOf(i))]) >> ShiftOf(i)) & MaskOf(f.Resolution);
    f.Offset = Ini.ReadInteger(S, p + "Offset", 0);
    f.Multi = Ini.ReadInteger(S, p + "Multi", 1);
    // The difference is taken as a signed 32-bit number, as the word is.
    const auto diff = static_cast<std::int32_t>(raw - static_cast<std::uint32_t>(f.Offset));
    // The inverse of the sum in Store: raw 30 with Offset 10 and Multi 4 shows 5, and 5 * 4 + 10
    // is 30 again. A Multi of 0 shows 0 instead of dividing.
    const double value = f.Multi == 0 ? 0.0 : static_cast<double>(diff) / f.Multi;
    f.Text = IniFieldText(f.IsDouble ? f.Mask : std::string(), value);
    // Needed because rounding loses bits: raw 5 with Multi 2 and no offset is 2.5 and shows 3,
    // which would be stored as 6.
    f.Offered = f.Text;
    f.Raw = raw;
    ++Count;
  }
  ButtonVisible = Ini.ReadBool(S, "ButtonVisible", false);
  ButtonAction = TSheetButtonAction::None;
  ButtonCaption.clear();
  // Two fields give y = 16 + 42 + 5 = 63. With a button that is its top, and the group height
  // becomes 63 + 25 + 5 = 93.
  int y = 16 + 21 * Count + 5;
  if (ButtonVisible) {
    ButtonCaption = SheetIniCaption(Ini, S, "ButtonCaption", ButtonTag, FormText);
    if (Ini.ReadString(S, "ButtonAction", "") == "LineFileReadButtonClick") ButtonAction = TSheetButtonAction::LineFileRead;
    ButtonTop = y;
    y += ButtonHeight + 5;
  }
  GroupHeight = y;
  PageCaption = SheetIniCaption(Ini, S, "TabCaption", PageTag, FormText);
  GroupCaption = SheetIniCaption(Ini, S, "GroupCaption", GroupTag, FormText);
  Loaded = true;
  return true;
}

void TIniFieldSheet::Store(std::array<std::int32_t, 4>& Words) const {
  if (!Loaded) return;
  // Fields are merged in index order, so where two shown fields overlap, the later one decides the
  // shared bits.
  for (int i = 0; i < 16; ++i) {
    const TIniField& f = Fields[static_cast<std::size_t>(i)];
    if (!f.Shown) continue;
    std::int64_t v;
    if (f.Text == f.Offered)
      v = f.Raw;
    else if (f.IsDouble)
      v = std::llround(static_cast<double>(f.Multi) * TextToReal(Trim(f.Text))) + f.Offset;
    else
      v = static_cast<std::int64_t>(TextToInt(Trim(f.Text))) * f.Multi + f.Offset;
    const std::uint32_t mask = MaskOf(f.Resolution);
    const int shift = ShiftOf(i);
    std::uint32_t& w = reinterpret_cast<std::uint32_t&>(Words[static_cast<std::size_t>(WordOf(i))]);
    // Cut to the field first: a too wide or negative value must not reach
    // the neighbouring fields of the word.
    const std::uint32_t cut = static_cast<std::uint32_t>(v) & mask;
    // The shifts run in 64 bits and are then cut to 32, which drops what a wide field at a high
    // position pushes past the top of the word. An 8-bit 0x7F at shift 8 turns 0xAABBCCDD into
    // 0xAABB7FDD.
    w = static_cast<std::uint32_t>((static_cast<std::uint64_t>(cut) << shift) & 0xFFFFFFFFu) |
        (w & ~static_cast<std::uint32_t>((static_cast<std::uint64_t>(mask) << shift) & 0xFFFFFFFFu));
  }
}

// Changes the texts alone; the words follow at the next Store, which skips a field that is not
// shown.
bool TIniFieldSheet::ApplyLineFile(const std::vector<std::string>& Lines) {
  if (Lines.empty()) return false;
  std::vector<std::string> words;
  std::string w;
  for (char c : Lines.front()) {
    if (c == ' ' || c == '\t' || c == '\r') {
      // The empty test makes a run of blanks count as one separator.
      if (!w.empty()) words.push_back(w), w.clear();
    } else {
      w += c;
    }
  }
  if (!w.empty()) words.push_back(w);
  for (int i = 0; i < 2; ++i) {
    TIniField& f = Fields[static_cast<std::size_t>(i)];
    // A missing word counts as 0, so a line with one number sets the second field to zero.
    const double v = i < static_cast<int>(words.size()) ? TextToReal(words[static_cast<std::size_t>(i)]) : 0.0;
    f.Text = f.IsDouble ? IniFieldText(f.Mask, v) : IniFieldText({}, v);
  }
  return true;
}

TPictureRule IniFieldRule(const std::string& Mask, bool IsDouble, const std::string& RangeLo,
                          const std::string& RangeHi, bool WithLength) {
  TPictureRule rule;
  rule.Mask = Mask;
  if (WithLength) rule.MaxLength = static_cast<int>(Mask.size());
  rule.ValueType = IsDouble ? TPictureValueType::Double : TPictureValueType::Integer;
  // A range needs both limits; one given alone is ignored.
  if (!RangeLo.empty() && !RangeHi.empty()) {
    rule.HasRange = true;
    rule.RangeMin = TextToReal(RangeLo);
    rule.RangeMax = TextToReal(RangeHi);
  } else if (!IsDouble) {
    // Without a range of its own a whole number takes what its Integer
    // holds: the value stored is the one the field shows.
    const TPictureRule whole = WholeNumberRule(1);
    rule.HasRange = true;
    rule.RangeMin = whole.RangeMin;
    rule.RangeMax = whole.RangeMax;
    rule.RangeWhileTyping = true;
  }
  return rule;
}
