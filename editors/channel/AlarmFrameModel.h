#pragma once
// What the display alarm frame edits, without widgets: a display-alarm
// channel (Typ bit 0x800) whose settings are packed into P1, P2, P3, the two
// alarm words, the sensor-info text and Mode bit 0x40. SetData fills the
// state from the channel, GetData packs it back; a stored choice that no
// list item shows keeps its bits as read.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TBasicLogger;
class T_Channel;
struct TLoggerChannel;

// The compare functions of P1 bits 0..6.
extern const char* const AlarmOperators[6];

class TAlarmFrameModel {
 public:
  TBasicLogger* Logger = nullptr;
  T_Channel* Channel = nullptr;
  bool CodedChange = false;

  // ---- state the widgets show --------------------------------------------------
  bool ColourVisible = false;  // the logger has colour LEDs
  bool TurnedOn = false;       // also enables every other control
  int OperatorIndex = 0;
  bool Flashing = false;
  std::vector<std::string> SourceItems;  // "Ch 1: name" ...
  int SourceIndex = -1;
  std::vector<std::string> ShowItems;    // "Checked channel", then the channels
  int ShowIndex = -1;
  std::string ValueText;
  std::string ValuePicture = "#####.###";
  std::string MinDurationText, DelayText, MaxDurationText;
  std::string AlarmText;
  std::vector<std::string> OutputItems;  // "<None>", then the outputs
  int OutputIndex = -1;
  std::vector<std::string> PriorityItems;
  int PriorityIndex = -1;
  int ColourIndex = -1;

  // Reports a user's change; without it 1000 is posted for the channel.
  std::function<void()> Changed;
  // The checked or shown channel was chosen; without it: Changed.
  std::function<void()> SourceChanged;

  static bool HasColourLEDs(const TBasicLogger* Logger);
  void SetData(TBasicLogger* aLogger, T_Channel* aChannel);
  // Into the frame's channel; nothing unless it is a display-alarm channel.
  void GetData();
  void GetData(TLoggerChannel& d);

  // ---- the user's actions ---------------------------------------------------------
  void AnyCompoChange();
  void ModeOnBoxClick(bool on);
  void FlashingBoxClick(bool on);
  void SelectOperator(int index);
  void SelectSource(int index);
  void SelectShow(int index);
  void SelectOutput(int index);
  void SelectPriority(int index);
  void SelectColour(int index);
  void EditValue(const std::string& text);
  void EditMinDuration(const std::string& text);
  void EditDelay(const std::string& text);
  void EditMaxDuration(const std::string& text);
  void EditText(const std::string& text);
  // A number field left: the value, the minimal duration, the delay and the
  // maximal duration show what GetData stores of them (the value in whole
  // digits of the checked channel's 16 bits, an emptied field as what it
  // stores); a text that already reads as that number stays as typed.
  void ShowHeld();

 private:
  // The digits of the value's text for a checked channel.
  std::int32_t DigitsOfValueText(const T_Channel* Source) const;
  // What GetData stores of the minimal duration (P1 bits 16..31).
  std::uint32_t HeldMinDuration() const;
  std::int32_t keptP1_ = 0, keptP2_ = 0, keptP3_ = 0;
  // What P2 stores of the value: the word as read until the user types a
  // value or checks another channel (the text shows it with fewer digits,
  // and a checked channel missing from the logger shows it as 0), then the
  // digits of the typed value for the checked channel.
  std::int32_t valueDigits_ = 0;
  // The compare function and the text as read: shown as the list's entry
  // (read modulo 6) and as the field's 14 characters, kept whole while the
  // user leaves them.
  int offeredOperator_ = 0;
  std::string offeredAlarmText_;
};
