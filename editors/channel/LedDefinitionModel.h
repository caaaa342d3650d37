#pragma once
// What the LED definition frame edits, without widgets: a shift-light
// channel whose LEDs light step by step as a first channel passes the
// thresholds of a column, the column chosen by a second channel's value.
// P3 holds both channel indexes, LEDUsage the colour pattern of each step
// (4 bits per LED) and the columns (border value, ten thresholds), Mode bit
// 0x40 the switch. The record's arrays bound everything: at most 10 steps
// and LEDs, at most 8 columns.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "settings/LoggerChannel.h"

class TBasicLogger;
class T_Channel;

constexpr int LedMaxSteps = 10;
constexpr int LedMaxColumns = 8;

// One step's colour boxes, one per LED.
struct TLedLineState {
  bool Visible = false;
  std::array<bool, LedMaxSteps> BoxVisible{};
  // The colour numbers each box offers ("0" first).
  std::array<std::vector<int>, LedMaxSteps> Items;
  // The selected item, -1 none.
  std::array<int, LedMaxSteps> Selected{};
};

// One column: ten thresholds of the first channel and the border value of
// the second channel that selects it.
struct TLedColumnState {
  bool Visible = false;
  bool BorderVisible = false;
  int LineCount = 0;
  std::string Picture;  // of every field
  std::string BorderText;
  std::array<std::string, LedMaxSteps> Values;
  // What the border and each threshold hold, in raw digits: a field the
  // user does not type in stores these, not its text read back (a text
  // holds fewer digits than a 32-bit value).
  std::int32_t BorderDigits = 0;
  std::array<std::int32_t, LedMaxSteps> Digits{};
  const T_Channel* First = nullptr;
  const T_Channel* Header = nullptr;
};

class TLedDefinitionModel {
 public:
  TBasicLogger* Logger = nullptr;
  T_Channel* Channel = nullptr;
  bool CodedChange = false;

  // ---- state the widgets show ----------------------------------------------------
  bool ListsVisible = false;            // without an LED usage only the switch is shown
  std::vector<std::string> FirstItems;  // "- none -", then the channel names
  int FirstIndex = -1;
  std::vector<std::string> SecondItems;
  int SecondIndex = -1;
  bool SecondVisible = false;
  std::string Channel1Caption;  // "<-- " + first channel
  std::string Channel2Caption;  // second channel + " -->"
  bool Channel2Visible = false;
  int Steps = 0;  // the logger's LEDs, at most 10: steps and boxes shown
  std::array<TLedLineState, LedMaxSteps> Lines;
  std::array<TLedColumnState, LedMaxColumns> Columns;
  int MaxColumn = 1;
  bool AddVisible = false, RemoveVisible = false;
  bool TurnedOn = false;

  // Reports a user's change; without it 1000 is posted for the channel.
  std::function<void()> Changed;
  // Shows a message to the user (errors of the loading).
  std::function<void(const std::string&)> ShowMessage;

  void SetData(TBasicLogger* aLogger, T_Channel* aChannel);
  void GetData();
  void GetData(TLoggerChannel& d);

  // ---- the user's actions --------------------------------------------------------
  void AnyCompoChange();
  void FirstChannelBoxChange(int index);
  void SecondChannelBoxChange(int index);
  void AddColButtonClick();
  void RemoveColButtonClick();
  void TurnOnBoxClick(bool on);
  // Step 0..9, LED 0..9, item index of its box.
  void SelectColour(int step, int led, int item);
  // Column 0..7, field 1..10 (0: the border).
  void EditValue(int column, int field, const std::string& text);
  // Field `field` of column `column` left: it shows the value of the whole
  // digits GetData stores of it (an emptied field the value of what it
  // stores); a text that already reads as that value stays as typed.
  // Typing sets the digits; leaving a field untyped keeps them.
  void ShowHeld(int column, int field);

  // The colour number a box shows; 0 when nothing is selected.
  int LedColour(int step, int led) const;
  // The columns could not be filled at loading and the user has chosen no
  // channel since: P3, the columns and their count stay as read.
  bool KeepsColumns() const { return keepColumns_; }

 private:
  const T_Channel* ChannelAt(int index) const;
  void InitColumn(int c, const T_Channel* first, const T_Channel* header, std::int32_t border);
  void SecondChannelChosen();
  bool AddColumn();
  bool RemoveColumn();
  void ShowButtons();

  bool keepColumns_ = false;
  std::int32_t keptP3_ = 0;
  // The second channel's word of P3 written while the list shows "- none -".
  std::uint32_t secondWhenNone_ = 0xFFFF;
  TLEDUsage keptUsage_;
  // The colour numbers as read, kept for a box that does not offer them.
  std::array<std::array<int, LedMaxSteps>, LedMaxSteps> keptColours_{};
};
