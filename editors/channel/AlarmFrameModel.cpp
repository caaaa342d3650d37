/*
 * Turns the packed words of a display-alarm channel into texts and list positions, takes the
 * user's edits one by one and packs the result back. SetData comes first: besides filling the
 * state it keeps the words as read, and GetData takes bits from them where a list position is -1.
 * The Select, Edit and Click methods change only this state and then report through AnyCompoChange
 * or SourceChanged; the record itself changes when GetData runs. CodedChange silences those
 * reports while SetData is filling.
 */
#include "editors/channel/AlarmFrameModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "comm/BasicLogger.h"
#include "editors/channel/ChannelEvents.h"
#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"
#include "settings/ChannelValues.h"
#include "settings/Channels.h"
#include "settings/LogClient.h"
#include "settings/Setting.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

// The position of an entry is the number written to P1, so reordering the list would change the
// meaning of stored channels.
const char* const AlarmOperators[6] = {">", "<", ">=", "<=", "=", "AND"};

namespace {
// The record's fields hold at most eight priorities (3 bits) and fifteen
// outputs (4 bits, 0 = none).
constexpr int kMaxPriorities = 8;
constexpr int kMaxOutputs = 15;

// Reading stops at the first character that is no digit: "12.7" gives 12, and text without a
// leading number gives 0. Numbers too large for 64 bits end at the 64-bit limit.
std::int64_t WholeNumber(const std::string& text) {
  const std::string t = Trim(text);
  if (t.empty()) return 0;
  return std::strtoll(t.c_str(), nullptr, 10);
}

// Saturates instead of wrapping: 3000000000 becomes 2147483647, not a negative number.
std::int32_t Clamp32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

std::string Hex8(std::int32_t v) { return IntToHexText(static_cast<std::uint32_t>(v), 8); }

// Null covers a missing logger, a missing channel list and an index outside it, so callers need
// just one test.
T_Channel* ChannelAt(const TBasicLogger* logger, int index) {
  if (!logger || !logger->Channels() || index < 0 || index >= logger->Channels()->Count()) return nullptr;
  return logger->Channels()->GetObject(index);
}
}  // namespace

bool TAlarmFrameModel::HasColourLEDs(const TBasicLogger* Logger) {
  if (!Logger) return false;
  const TLoggerLEDLine& l = Logger->Setting.LoggerSetting.LEDLine;
  return l.GotLEDLine && l.UsableLEDColors >= 7;
}

void TAlarmFrameModel::SetData(TBasicLogger* aLogger, T_Channel* aChannel) {
  CodedChange = true;
  Logger = aLogger;
  Channel = aChannel;
  // With either pointer missing, the texts, lists and kept words stay as they were; only the two
  // pointers change.
  if (!Logger || !Channel) {
    CodedChange = false;
    return;
  }
  const TLoggerChannel& d = Channel->Data;
  const TLoggerSetting& ls = Logger->Setting.LoggerSetting;
  keptP1_ = d.Params.P1;
  keptP2_ = d.Params.P2;
  keptP3_ = d.Params.P3;
  // Unsigned copies make the right shifts below bring in zeros, so an upper half with its top bit
  // set doesn't turn negative.
  const std::uint32_t p1 = static_cast<std::uint32_t>(d.Params.P1);
  const std::uint32_t p2 = static_cast<std::uint32_t>(d.Params.P2);
  const std::uint32_t p3 = static_cast<std::uint32_t>(d.Params.P3);
  ColourVisible = HasColourLEDs(Logger);
  TurnedOn = (d.Status.Mode & 0x40) != 0;
  // The checked channel and the value in its units.
  const int checked = static_cast<int>(p3 & 0xFFFF);
  const T_Channel* src = ChannelAt(Logger, checked);
  // The whole word is kept, not just the 16 value bits, so that without colour LEDs GetData can
  // return an unedited P2 unchanged.
  valueDigits_ = d.Params.P2;
  if (src) {
    ValuePicture = ChannelValueMask(src);
    ValueText = ChannelValueFieldText(src, p2 & 0xFFFF);
  } else {
    ValuePicture = "#####.###";
    ValueText = "0";
  }
  SourceItems.clear();
  const int count = Logger->Channels() ? Logger->Channels()->Count() : 0;
  for (int i = 0; i < count; ++i)
    SourceItems.push_back("Ch " + std::to_string(i + 1) + ": " + Logger->Channels()->GetObject(i)->Data.Name.Name.str());
  SourceIndex = src ? checked : -1;
  ShowItems = SourceItems;
  ShowItems.insert(ShowItems.begin(), "Checked channel");
  // The upper half of P3 is a position in ShowItems, where 0 is the checked channel, while the
  // lower half is a plain channel index. 0x00030005 checks "Ch 6" and shows "Ch 3".
  const int show = static_cast<int>(p3 >> 16);
  ShowIndex = show < static_cast<int>(ShowItems.size()) ? show : -1;
  // A stored 8 shows as entry 2 (">="). While the choice still equals offeredOperator_, GetData
  // writes the 8 back rather than 2.
  OperatorIndex = offeredOperator_ = static_cast<int>((p1 & 0x7F) % 6);
  Flashing = (p1 & 0x80) != 0;
  MinDurationText = std::to_string(p1 >> 16);
  DelayText = std::to_string(d.Params.MinAlarm);
  MaxDurationText = std::to_string(d.Params.MaxAlarm);
  offeredAlarmText_ = AlarmText = d.Name.SensorInfo.str().substr(0, 14);
  ColourIndex = -1;
  if (ColourVisible) {
    const std::uint32_t colour = (p2 >> 16) & 0xFF;
    // A colour above 7 has no list entry; -1 makes GetData keep the upper half of P2 as read.
    ColourIndex = colour <= 7 ? static_cast<int>(colour) : -1;
    ProtWrite("Farbe Setzen " + std::to_string(colour) + " P2: " + Hex8(d.Params.P2));
  }
  // Outputs: the first S (the sum of the Debug entries) are not offered.
  OutputItems = {"<None>"};
  std::int64_t skip = 0;
  for (std::int32_t v : ls.Debug) skip += v;
  // "<None>" is already in the list, so it may grow to 16 entries: position 15 is the highest that
  // four bits hold.
  for (int i = 0; i < count && static_cast<int>(OutputItems.size()) <= kMaxOutputs; ++i) {
    const TLoggerChannel& c = Logger->Channels()->GetObject(i)->Data;
    // This filter comes before the skip count, so only channels that pass it use the count up.
    // With a sum of 2 and passing outputs A, B and C, entry 1 is C.
    if (!(c.Status.Typ & ChTypOutput) || (c.Status.SubTyp & 0x1000)) continue;
    if (skip > 0) {
      --skip;
      continue;
    }
    OutputItems.push_back(std::to_string(c.User.ChannelNr) + " " + c.Name.Name.str());
  }
  // What is stored is the position in OutputItems, not the ChannelNr shown in the entry's text.
  const int output = static_cast<int>((p1 >> 8) & 0xF);
  OutputIndex = output < static_cast<int>(OutputItems.size()) ? output : -1;
  // At least one priority is offered even when the logger has no flash records.
  const int n = std::clamp(static_cast<int>(ls.Display.AlarmFlashRecs.size()), 1, kMaxPriorities);
  PriorityItems.clear();
  for (int i = 0; i < n; ++i) PriorityItems.push_back(std::to_string(i));
  const int priority = static_cast<int>((p1 >> 12) & 0x7);
  PriorityIndex = priority < n ? priority : -1;
  CodedChange = false;
}

void TAlarmFrameModel::GetData() {
  if (Channel) GetData(Channel->Data);
}

// Packs into any alarm record passed in, but the fallback bits come from the channel last given to
// SetData. P1 holds compare in bits 0..6, flashing in 7, output in 8..11, priority in 12..14 and
// minimal duration in 16..31. Compare 2, flashing, output 3, priority 1 and duration 10 give
// 0x000A1382 when bit 15 is clear.
void TAlarmFrameModel::GetData(TLoggerChannel& d) {
  if (!Logger || !(d.Status.Typ & ChTypAlarm)) return;
  const std::uint32_t k1 = static_cast<std::uint32_t>(keptP1_), k2 = static_cast<std::uint32_t>(keptP2_),
                      k3 = static_cast<std::uint32_t>(keptP3_);
  // A checked channel beyond the list keeps its index and its value until
  // the user checks another channel.
  const T_Channel* src = SourceIndex >= 0 ? ChannelAt(Logger, SourceIndex) : nullptr;
  const std::uint32_t checked = src ? static_cast<std::uint32_t>(SourceIndex) : (k3 & 0xFFFF);
  const std::uint32_t output = OutputIndex >= 0 ? static_cast<std::uint32_t>(OutputIndex) & 0xF : (k1 >> 8) & 0xF;
  const std::uint32_t compare =
      OperatorIndex == offeredOperator_ ? (k1 & 0x7F) : static_cast<std::uint32_t>(std::max(OperatorIndex, 0));
  // Bit 15 belongs to no control.
  std::uint32_t p1 = compare + (Flashing ? 0x80u : 0u) + output * 256 + (k1 & 0x8000u) + HeldMinDuration() * 65536;
  std::int32_t p2 = valueDigits_;
  if (ColourVisible) {
    const std::uint32_t high =
        ColourIndex >= 0 ? static_cast<std::uint32_t>(ColourIndex) << 16 : (k2 & 0xFFFF0000u);
    // The mask keeps the sign bits of a negative value out of the colour: digits -2 with colour 3
    // give 0x0003FFFE.
    p2 = static_cast<std::int32_t>(high + (static_cast<std::uint32_t>(p2) & 0xFFFF));
    ProtWrite("P2 Setzen " + Hex8(p2));
  }
  const std::uint32_t show = ShowIndex >= 0 ? static_cast<std::uint32_t>(ShowIndex) : (k3 >> 16);
  d.Params.P3 = static_cast<std::int32_t>((show << 16) + checked);
  d.Params.P2 = p2;
  d.Params.MinAlarm = Clamp32(WholeNumber(DelayText));
  d.Params.MaxAlarm = Clamp32(WholeNumber(MaxDurationText));
  if (AlarmText != offeredAlarmText_) d.Name.SensorInfo = AlarmText.substr(0, 14);
  if (TurnedOn) d.Status.Mode |= 0x40;
  else d.Status.Mode &= ~0x40;
  const std::uint32_t priority = PriorityIndex >= 0 ? static_cast<std::uint32_t>(PriorityIndex) & 0x7 : (k1 >> 12) & 0x7;
  p1 = (p1 & ~0x7000u) | (priority << 12);
  d.Params.P1 = static_cast<std::int32_t>(p1);
}

// The result is not cut to 16 bits here. GetData does that when it packs a colour, ShowHeld when
// it rewrites the field for a checked channel.
std::int32_t TAlarmFrameModel::DigitsOfValueText(const T_Channel* Source) const {
  return GetDigitsOfChannelValue(Source, static_cast<float>(TextToReal(Trim(ValueText))));
}

// Wraps to 16 bits instead of saturating: 70000 gives 4464 and -1 gives 65535. ShowHeld uses the
// same function, so the field shows what is stored.
std::uint32_t TAlarmFrameModel::HeldMinDuration() const {
  return static_cast<std::uint32_t>(WholeNumber(MinDurationText)) & 0xFFFF;
}

void TAlarmFrameModel::ShowHeld() {
  if (!Logger || !Channel || !(Channel->Data.Status.Typ & ChTypAlarm)) return;
  const T_Channel* src = SourceIndex >= 0 ? ChannelAt(Logger, SourceIndex) : nullptr;
  // Without a checked channel the value shows as 0 (its digits stay).
  const std::string value = src ? ChannelValueFieldText(src, static_cast<std::uint32_t>(valueDigits_) & 0xFFFF) : "0";
  const std::string typed = Trim(ValueText);
  // The texts are compared as numbers, so "1.50" stays as typed when the held text is "1.5".
  if (typed.empty() || static_cast<float>(TextToReal(typed)) != static_cast<float>(TextToReal(value))) {
    ValueText = value;
    // The field now shows the 16 bits: they are what is stored.
    if (src) valueDigits_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(valueDigits_) & 0xFFFFu);
  }
  // Empty needs its own test: it reads as 0, would match a held 0 and leave the field blank.
  const auto whole = [](std::string& text, std::int64_t held) {
    if (Trim(text).empty() || WholeNumber(text) != held) text = std::to_string(held);
  };
  whole(MinDurationText, HeldMinDuration());
  whole(DelayText, Clamp32(WholeNumber(DelayText)));
  whole(MaxDurationText, Clamp32(WholeNumber(MaxDurationText)));
}

void TAlarmFrameModel::AnyCompoChange() {
  if (CodedChange) return;
  if (Changed) Changed();
  else PostChannelEvent(1000, Channel);
}

void TAlarmFrameModel::ModeOnBoxClick(bool on) {
  TurnedOn = on;
  AnyCompoChange();
}

void TAlarmFrameModel::FlashingBoxClick(bool on) {
  Flashing = on;
  AnyCompoChange();
}

void TAlarmFrameModel::SelectOperator(int index) {
  OperatorIndex = index;
  AnyCompoChange();
}

// The same digits can mean another value on another channel, so they are worked out again from the
// text still shown, before the host is told.
void TAlarmFrameModel::SelectSource(int index) {
  SourceIndex = index;
  // The value shown is now one of the channel checked.
  if (!CodedChange)
    if (const T_Channel* src = SourceIndex >= 0 ? ChannelAt(Logger, SourceIndex) : nullptr)
      valueDigits_ = DigitsOfValueText(src);
  // SourceChanged replaces both the local refresh and Changed, so one choice gives one report.
  if (SourceChanged && !CodedChange) {
    SourceChanged();
    return;
  }
  // No host fills the frame again: the value takes the picture of the
  // channel now checked and shows what P2 holds of it for that channel.
  if (!CodedChange) {
    const T_Channel* src = SourceIndex >= 0 ? ChannelAt(Logger, SourceIndex) : nullptr;
    ValuePicture = src ? ChannelValueMask(src) : "#####.###";
    ShowHeld();
  }
  AnyCompoChange();
}

void TAlarmFrameModel::SelectShow(int index) {
  ShowIndex = index;
  // During a coded change this falls through to AnyCompoChange, which then does nothing.
  if (SourceChanged && !CodedChange) SourceChanged();
  else AnyCompoChange();
}

void TAlarmFrameModel::SelectOutput(int index) {
  OutputIndex = index;
  AnyCompoChange();
}

void TAlarmFrameModel::SelectPriority(int index) {
  PriorityIndex = index;
  AnyCompoChange();
}

void TAlarmFrameModel::SelectColour(int index) {
  ColourIndex = index;
  AnyCompoChange();
}

void TAlarmFrameModel::EditValue(const std::string& text) {
  ValueText = text;
  // Without a checked channel nothing converts the text: the digits stay.
  if (const T_Channel* src = SourceIndex >= 0 ? ChannelAt(Logger, SourceIndex) : nullptr)
    valueDigits_ = DigitsOfValueText(src);
  AnyCompoChange();
}

// The number fields stay text until GetData converts them, so a half-typed "-" is accepted and
// counts as 0.
void TAlarmFrameModel::EditMinDuration(const std::string& text) {
  MinDurationText = text;
  AnyCompoChange();
}

void TAlarmFrameModel::EditDelay(const std::string& text) {
  DelayText = text;
  AnyCompoChange();
}

void TAlarmFrameModel::EditMaxDuration(const std::string& text) {
  MaxDurationText = text;
  AnyCompoChange();
}

void TAlarmFrameModel::EditText(const std::string& text) {
  // SetData cuts to the same length, so typing the offered text again compares equal in GetData
  // and a longer stored text stays whole.
  AlarmText = text.substr(0, 14);
  AnyCompoChange();
}
