/*
 * Holds what the LED page shows and decides how it changes. SetData unpacks a channel record into
 * lists, colours and columns, the handlers alter that state as the user acts, and GetData packs it
 * into a record again. Column entries exist twice, as text and as digits, and the digits are what
 * gets stored. Adding or removing a column writes MaxColumn into the channel at once, while the
 * rest waits for GetData. If a stored channel number finds no channel, keepColumns_ makes GetData
 * return the columns as loaded until the user picks a channel.
 */
#include "editors/channel/LedDefinitionModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "comm/BasicLogger.h"
#include "editors/channel/ChannelEvents.h"
#include "settings/Channel.h"
#include "settings/ChannelValues.h"
#include "settings/Channels.h"
#include "settings/LogClient.h"
#include "settings/Setting.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

namespace {
std::string ValueOf(const T_Channel* c, std::int32_t digits) { return ChannelValueFieldText(c, digits); }

// The way back from ValueOf: turns the typed text into the digits the channel stores for it.
std::int32_t DigitsOf(const T_Channel* c, const std::string& text) {
  return GetDigitsOfChannelValue(c, static_cast<float>(TextToReal(Trim(text))));
}
}  // namespace

// Callers pass a box index minus 1, so "- none -" arrives as -1 and gives null, as does a missing
// logger or channel list.
const T_Channel* TLedDefinitionModel::ChannelAt(int index) const {
  if (!Logger || !Logger->Channels() || index < 0 || index >= Logger->Channels()->Count()) return nullptr;
  return Logger->Channels()->GetObject(index);
}

// Sets up the channels, mask and border of a column but leaves its thresholds and visibility to
// the caller. Without a header the old border text and digits stay, merely hidden.
void TLedDefinitionModel::InitColumn(int c, const T_Channel* first, const T_Channel* header, std::int32_t border) {
  TLedColumnState& col = Columns[static_cast<std::size_t>(c)];
  col.LineCount = Steps;
  col.First = first;
  col.Header = header;
  col.Picture = ChannelValueMask(first);
  col.BorderVisible = header != nullptr;
  if (header) {
    col.BorderText = ValueOf(header, border);
    col.BorderDigits = border;
  }
}

void TLedDefinitionModel::ShowButtons() {
  // Add needs two columns already, because the second one comes from choosing a second channel.
  AddVisible = MaxColumn >= 2 && MaxColumn < LedMaxColumns;
  RemoveVisible = MaxColumn > 1;
}

void TLedDefinitionModel::SetData(TBasicLogger* aLogger, T_Channel* aChannel) {
  // Keeps AnyCompoChange quiet during loading. Each way out of this method must clear it, or later
  // user changes would go unreported.
  CodedChange = true;
  Logger = aLogger;
  Channel = aChannel;
  Channel2Visible = false;
  keepColumns_ = false;
  ListsVisible = false;
  for (TLedLineState& l : Lines) l.Visible = false;
  for (TLedColumnState& c : Columns) c = TLedColumnState{};
  AddVisible = RemoveVisible = false;
  if (!Logger || !Channel) {
    CodedChange = false;
    return;
  }
  const TLoggerChannel& d = Channel->Data;
  const TLoggerLEDLine& line = Logger->Setting.LoggerSetting.LEDLine;
  // Copies of the stored values, taken before anything can change them, for GetData to restore
  // while keepColumns_ is set.
  keptP3_ = d.Params.P3;
  keptUsage_ = d.LEDUsage;
  // The clamps keep later indexing inside the fixed arrays, whatever the record or the logger
  // setting holds.
  Steps = std::clamp(line.LEDCount, 0, LedMaxSteps);
  MaxColumn = std::clamp(d.LEDUsage.MaxColumn, 1, LedMaxColumns);
  // P3 packs both channel numbers, the first in the low 16 bits and the second in the high 16:
  // 0x00030001 means first 1 and second 3.
  const std::uint32_t p3 = static_cast<std::uint32_t>(d.Params.P3);
  const int firstNr = static_cast<int>(p3 & 0xFFFF);
  const int secondNr = static_cast<int>(p3 >> 16);
  const T_Channel* first = nullptr;
  if (d.LEDUsage.GotLEDUsage) {
    ListsVisible = true;
    SecondVisible = true;
    FirstItems = {"- none -"};
    const int count = Logger->Channels() ? Logger->Channels()->Count() : 0;
    for (int i = 0; i < count; ++i) FirstItems.push_back(Logger->Channels()->GetObject(i)->Data.Name.Name.str());
    SecondItems = FirstItems;
    // "- none -" takes position 0, so channel nr sits at nr + 1. With 5 channels, nr 4 gives 5 and
    // nr 5 gives -1, no selection.
    const auto entry = [&](int nr) { return nr + 1 < static_cast<int>(FirstItems.size()) ? nr + 1 : -1; };
    FirstIndex = entry(firstNr);
    SecondIndex = (secondNr < 0xFFFF && MaxColumn > 1) ? entry(secondNr) : 0;
    // A second channel stored for a single column selects nothing and shows
    // as "- none -": it stays as stored until the user chooses one.
    secondWhenNone_ = SecondIndex == 0 ? static_cast<std::uint32_t>(secondNr) : 0xFFFFu;
    first = ChannelAt(firstNr);
    if (!first) {
      ProtError("Error setting LED-Sheet! Invalid first channel number!");
      if (ShowMessage) ShowMessage("Error setting LED-Sheet! Invalid first channel number!");
      keepColumns_ = true;
    }
    // Steps: each LED's colour from its 4 bits of the step's pattern.
    for (int k = 0; k < LedMaxSteps; ++k) {
      TLedLineState& l = Lines[static_cast<std::size_t>(k)];
      l.Visible = k < Steps;
      for (int n = 0; n < LedMaxSteps; ++n) {
        const auto nn = static_cast<std::size_t>(n);
        l.BoxVisible[nn] = n < Steps;
        // Entry 0 is offered for each LED. A logger with one usable colour adds the colour fixed
        // for that position; otherwise the numbers from 1 follow, up to 15 because a pattern has 4
        // bits per LED.
        l.Items[nn] = {0};
        if (line.UsableLEDColors == 1) {
          l.Items[nn].push_back(line.PosLEDColorArray[nn]);
        } else {
          for (int i = 1; i <= line.UsableLEDColors && i <= 15; ++i) l.Items[nn].push_back(i);
        }
        // In pattern 0x42 LED 0 has colour 2 and LED 1 has colour 4.
        const int colour =
            static_cast<int>((static_cast<std::uint64_t>(d.LEDUsage.ColorPattern[static_cast<std::size_t>(k)]) >> (4 * n)) & 0xF);
        keptColours_[static_cast<std::size_t>(k)][nn] = colour;
        const auto it = std::find(l.Items[nn].begin(), l.Items[nn].end(), colour);
        // A colour that is not offered selects nothing. keptColours_ still holds it, so GetData
        // can write it back.
        l.Selected[nn] = it == l.Items[nn].end() ? -1 : static_cast<int>(it - l.Items[nn].begin());
      }
    }
    if (first) {
      // More than one column makes sense just with a second channel to compare the borders with,
      // so its absence is an error here.
      const T_Channel* second = MaxColumn > 1 ? ChannelAt(secondNr) : nullptr;
      if (MaxColumn > 1 && !second) {
        ProtError("Error setting LED-Sheet! Invalid second channel number!");
        if (ShowMessage) ShowMessage("Error setting LED-Sheet! Invalid second channel number!");
        keepColumns_ = true;
      } else {
        if (second) {
          Channel2Caption = second->Data.Name.Name.str() + " -->";
          Channel2Visible = true;
        }
        for (int c = 0; c < MaxColumn; ++c) {
          const auto& src = d.LEDUsage.ColumnArray[static_cast<std::size_t>(c)];
          // Entry 0 of a stored column is the border in the second channel's digits; the entries
          // after it are thresholds in the first channel's.
          InitColumn(c, first, second, src[0]);
          TLedColumnState& col = Columns[static_cast<std::size_t>(c)];
          for (std::size_t f = 1; f <= LedMaxSteps; ++f) {
            col.Digits[f - 1] = src[f];
            col.Values[f - 1] = ValueOf(first, src[f]);
          }
        }
      }
    }
    for (int c = 0; c < LedMaxColumns; ++c) Columns[static_cast<std::size_t>(c)].Visible = c < MaxColumn;
    ShowButtons();
  }
  Channel1Caption = "<-- " + (first ? first->Data.Name.Name.str() : std::string());
  TurnedOn = (d.Status.Mode & 0x40) != 0;
  CodedChange = false;
}

// Translates the selected box position into a colour number; no selection or a bad index gives 0.
int TLedDefinitionModel::LedColour(int step, int led) const {
  if (step < 0 || step >= LedMaxSteps || led < 0 || led >= LedMaxSteps) return 0;
  const TLedLineState& l = Lines[static_cast<std::size_t>(step)];
  const int sel = l.Selected[static_cast<std::size_t>(led)];
  const auto& items = l.Items[static_cast<std::size_t>(led)];
  return sel >= 0 && sel < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(sel)] : 0;
}

void TLedDefinitionModel::GetData() {
  if (Channel) GetData(Channel->Data);
}

// Writes into the record passed in, which need not be the one SetData read.
void TLedDefinitionModel::GetData(TLoggerChannel& d) {
  if (!Logger) return;
  if (TurnedOn) d.Status.Mode |= 0x40;
  else d.Status.Mode &= ~0x40;
  // Without an LED usage the page showed only the switch.
  if (!ListsVisible) return;
  // The steps and LEDs beyond the logger's LED count have no box: their
  // bits stay as the record holds them.
  for (int k = 0; k < Steps; ++k) {
    auto pattern = static_cast<std::uint64_t>(d.LEDUsage.ColorPattern[static_cast<std::size_t>(k)]);
    for (int n = 0; n < Steps; ++n) {
      const auto& l = Lines[static_cast<std::size_t>(k)];
      // A stored colour the box does not offer stays.
      const int colour = l.Selected[static_cast<std::size_t>(n)] >= 0
                             ? LedColour(k, n)
                             : keptColours_[static_cast<std::size_t>(k)][static_cast<std::size_t>(n)];
      // Clears the LED's 4 bits, then sets the new colour: LED 1 changed to 3 turns 0x42 into
      // 0x32.
      pattern = (pattern & ~(std::uint64_t{0xF} << (4 * n))) | (static_cast<std::uint64_t>(colour & 0xF) << (4 * n));
    }
    d.LEDUsage.ColorPattern[static_cast<std::size_t>(k)] = static_cast<std::int64_t>(pattern);
  }
  if (keepColumns_) {
    d.Params.P3 = keptP3_;
    d.LEDUsage.ColumnArray = keptUsage_.ColumnArray;
    d.LEDUsage.MaxColumn = keptUsage_.MaxColumn;
    return;
  }
  // Cleared first so that columns beyond MaxColumn do not keep old numbers.
  for (auto& col : d.LEDUsage.ColumnArray) col.fill(0);
  const std::int32_t firstIdx = FirstIndex - 1;
  const std::int32_t secondIdx =
      (SecondVisible && SecondIndex >= 1) ? SecondIndex - 1 : static_cast<std::int32_t>(secondWhenNone_);
  // First box at 2 and second at 4 give 1 and 3, so P3 is 0x00030001. With "- none -" as first
  // channel firstIdx is -1, and its set bits fill the upper half as well.
  d.Params.P3 = static_cast<std::int32_t>((static_cast<std::uint32_t>(secondIdx) << 16) | static_cast<std::uint32_t>(firstIdx));
  for (int c = 0; c < MaxColumn; ++c) {
    const TLedColumnState& col = Columns[static_cast<std::size_t>(c)];
    auto& out = d.LEDUsage.ColumnArray[static_cast<std::size_t>(c)];
    out[0] = col.BorderVisible ? col.BorderDigits : 0;
    for (std::size_t f = 1; f <= LedMaxSteps; ++f) out[f] = col.Digits[f - 1];
  }
}

// A Changed callback takes the place of the posted event; the two are never both used.
void TLedDefinitionModel::AnyCompoChange() {
  if (CodedChange) return;
  if (Changed) Changed();
  else PostChannelEvent(1000, Channel);
}

void TLedDefinitionModel::FirstChannelBoxChange(int index) {
  FirstIndex = index;
  AnyCompoChange();
  if (CodedChange || !Channel) return;
  // A choice by the user ends the keeping of the loaded columns, so from now on GetData writes the
  // shown ones.
  keepColumns_ = false;
  SecondVisible = index >= 1;
  if (!SecondVisible) Channel2Visible = false;
  const T_Channel* first = ChannelAt(index - 1);
  Channel1Caption = "<-- " + (first ? first->Data.Name.Name.str() : std::string());
  // The columns now compare the new first channel: each threshold shows
  // what the column holds of it for that channel.
  for (int c = 0; c < MaxColumn; ++c) {
    TLedColumnState& col = Columns[static_cast<std::size_t>(c)];
    col.First = first;
    col.Picture = ChannelValueMask(first);
    // The shown text is read anew for the new channel, so the value stays and its digits change.
    // All digits must be set before ShowHeld, which derives the text from them.
    for (std::size_t f = 1; f <= LedMaxSteps; ++f) col.Digits[f - 1] = DigitsOf(first, col.Values[f - 1]);
    for (int f = 1; f <= LedMaxSteps; ++f) ShowHeld(c, f);
  }
  // Without a first channel SecondVisible is false, and this call then strips the extra columns.
  SecondChannelChosen();
}

void TLedDefinitionModel::SecondChannelBoxChange(int index) {
  SecondIndex = index;
  AnyCompoChange();
  if (CodedChange || !Channel) return;
  keepColumns_ = false;
  SecondChannelChosen();
}

// Brings the columns in line with the chosen second channel: at least two with one, a single one
// without.
void TLedDefinitionModel::SecondChannelChosen() {
  const T_Channel* first = ChannelAt(FirstIndex - 1);
  const T_Channel* second = SecondVisible && SecondIndex >= 1 ? ChannelAt(SecondIndex - 1) : nullptr;
  if (second) {
    Channel1Caption = "<-- " + (first ? first->Data.Name.Name.str() : std::string());
    Channel2Caption = second->Data.Name.Name.str() + " -->";
    Channel2Visible = true;
    // Borders start again from the digits in the channel record, now read in the new second
    // channel's terms; thresholds stay.
    for (int c = 0; c < MaxColumn; ++c)
      InitColumn(c, first, second, Channel->Data.LEDUsage.ColumnArray[static_cast<std::size_t>(c)][0]);
    if (MaxColumn == 1) AddColumn();
  } else {
    // RemoveColumn returns false once a single column is left, which ends the loop.
    while (RemoveColumn()) {
    }
  }
  ShowButtons();
}

// Needs Logger and Channel to be set. The logger's own limit on second-channel steps can be lower
// than LedMaxColumns, and then nothing is added.
bool TLedDefinitionModel::AddColumn() {
  const int most = std::min(LedMaxColumns, Logger->Setting.LoggerSetting.LEDLine.MaxSecondChSteps);
  if (MaxColumn >= most) return false;
  const TLedColumnState prev = Columns[static_cast<std::size_t>(MaxColumn - 1)];
  ++MaxColumn;
  Channel->Data.LEDUsage.MaxColumn = MaxColumn;
  TLedColumnState& col = Columns[static_cast<std::size_t>(MaxColumn - 1)];
  const std::int32_t border = prev.BorderVisible ? prev.BorderDigits : 0;
  // The new column copies the one before it with a border one digit higher: after a border of 10
  // comes 11.
  InitColumn(MaxColumn - 1, prev.First, prev.Header, border + 1);
  col.Values = prev.Values;
  col.Digits = prev.Digits;
  col.Visible = prev.First != nullptr && prev.Header != nullptr;
  return true;
}

bool TLedDefinitionModel::RemoveColumn() {
  if (MaxColumn <= 1) return false;
  TLedColumnState& col = Columns[static_cast<std::size_t>(MaxColumn - 1)];
  col.Visible = false;
  col.BorderText = "0";
  col.Values.fill("0");
  col.BorderDigits = 0;
  col.Digits.fill(0);
  --MaxColumn;
  Channel->Data.LEDUsage.MaxColumn = MaxColumn;
  // With one column left there is nothing to compare a border with, so the second channel goes
  // back to "- none -" and the border is hidden.
  if (MaxColumn == 1) {
    SecondIndex = 0;
    Columns[0].BorderVisible = false;
    Channel2Visible = false;
  }
  return true;
}

void TLedDefinitionModel::AddColButtonClick() {
  if (!Channel || !Logger) return;
  AddColumn();
  ShowButtons();
  AnyCompoChange();
}

void TLedDefinitionModel::RemoveColButtonClick() {
  if (!Channel || !Logger) return;
  RemoveColumn();
  ShowButtons();
  AnyCompoChange();
}

void TLedDefinitionModel::TurnOnBoxClick(bool on) {
  TurnedOn = on;
  AnyCompoChange();
}

// item is the position in the box, not the colour number; LedColour translates it.
void TLedDefinitionModel::SelectColour(int step, int led, int item) {
  if (step < 0 || step >= LedMaxSteps || led < 0 || led >= LedMaxSteps) return;
  Lines[static_cast<std::size_t>(step)].Selected[static_cast<std::size_t>(led)] = item;
  AnyCompoChange();
}

// The text is kept exactly as typed while the digits follow at once, so a half-typed entry is not
// rewritten under the user's hands.
void TLedDefinitionModel::EditValue(int column, int field, const std::string& text) {
  if (column < 0 || column >= LedMaxColumns || field < 0 || field > LedMaxSteps) return;
  TLedColumnState& col = Columns[static_cast<std::size_t>(column)];
  if (field == 0) {
    col.BorderText = text;
    col.BorderDigits = DigitsOf(col.Header, text);
  } else {
    col.Values[static_cast<std::size_t>(field - 1)] = text;
    col.Digits[static_cast<std::size_t>(field - 1)] = DigitsOf(col.First, text);
  }
  AnyCompoChange();
}

void TLedDefinitionModel::ShowHeld(int column, int field) {
  // Kept columns have no channel to convert their digits, so their texts are left alone.
  if (column < 0 || column >= LedMaxColumns || field < 0 || field > LedMaxSteps || keepColumns_) return;
  TLedColumnState& col = Columns[static_cast<std::size_t>(column)];
  // A border is stored only while it is shown.
  if (field == 0 && !col.BorderVisible) return;
  const T_Channel* channel = field == 0 ? col.Header : col.First;
  std::string& text = field == 0 ? col.BorderText : col.Values[static_cast<std::size_t>(field - 1)];
  const std::int32_t digits = field == 0 ? col.BorderDigits : col.Digits[static_cast<std::size_t>(field - 1)];
  const std::string held = ValueOf(channel, digits);
  const std::string typed = Trim(text);
  // Compared as numbers, so a typed "5.0" stays when the digits stand for "5". An empty entry, or
  // one the digits cannot hold exactly, is replaced by the held value.
  if (typed.empty() || static_cast<float>(TextToReal(typed)) != static_cast<float>(TextToReal(held))) text = held;
}
