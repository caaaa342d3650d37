#pragma once
// What the kit frame's display sheets decide without widgets: which sheet a
// display gets, the ranges of its screen bars, the contrast word, the screen
// values read from and written into the display's setting, and where the
// eight shift-light steps live among the display's channels (a text channel
// with key=items lines, or the LED channels converted through their source
// channels).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "settings/Setting.h"

class T_Channel;
class T_Channels;

// The display kinds.
bool IsBigDash(const TLoggerSetting& Setting);
bool IsBigDashHQ(const TLoggerSetting& Setting);
bool IsMidiDash(const TLoggerSetting& Setting);

// The sheet a display is shown on; None without a display. A midi display
// gets the midi sheet even when it also counts as big.
enum class TKitDashKind { None, Mini, Big, Midi };
TKitDashKind KitDashKind(const TLoggerSetting* Display);

// Highest backlight step: 1 on the mini sheet, 4 on the big and midi sheets.
int KitBackLightMax(TKitDashKind Kind);
constexpr int kKitBrightnessMax = 255;
constexpr int kKitContrastMax = 31;

// The big sheet's picture below the system folder's "Bilder/".
std::string BigDashPictureName(const TLoggerSetting& Setting);

// Matrix contrast in the low byte, segment contrast in the next one.
int KitContrast(int Matrix, int Segment);
int KitContrastMatrix(int Contrast);
int KitContrastSegment(int Contrast);

// The screen values the sheets show. Reading takes them out of the status
// words first when the device sent no display line of its own.
struct TKitScreenValues {
  int BackLight = 0, Brightness = 0, Matrix = 0, Segment = 0;
  bool operator==(const TKitScreenValues&) const = default;
};
TKitScreenValues ReadKitScreenValues(TLoggerSetting& Setting);
// Writes them back (the contrast only from the big sheet) and packs the
// status words again when the device has no display line.
void StoreKitScreenValues(TLoggerSetting& Setting, TKitDashKind Kind, const TKitScreenValues& Values);

// Shift-light channels. The text form: from the last channel backwards, the
// first output channel whose sub-type has 1 in bits 8..15 and whose
// additional text is not empty.
bool IsShiftLightTextChannel(const T_Channel& Channel);
T_Channel* FindShiftLightTextChannel(const T_Channels* Channels);
// The LED form: the n-th (from 1) output channel with sub-type bit 8 whose
// LED use was received.
T_Channel* FindShiftLightLedChannel(const T_Channels* Channels, int n);
// The LED channel's source channel: the index in the low word of P3; nil
// when there is none.
T_Channel* LedSourceChannel(const T_Channels* Channels, const T_Channel& Led);

constexpr int kShiftSteps = 8;
using TShiftSteps = std::array<int, kShiftSteps>;
using TShiftDigits = std::array<std::int32_t, kShiftSteps>;

// The raw digits of a shift-light text: the parts after "=" of all lines
// joined, items 1..8 of its comma list as hexadecimal. Missing or garbled
// items give 0 and set Complete false.
TShiftDigits ShiftLightTextDigits(const std::string& Additional, bool* Complete = nullptr);
// Every line of the text again with its own key and the same eight items
// (at least four hexadecimal digits each, each followed by ","), each line
// ended by LF, the whole cut to 255 characters.
std::string ShiftLightTextWithDigits(const std::string& Additional, const TShiftDigits& Digits);

// Elements 1..8 of an LED channel's column array (counted over the whole
// array, element 0 first).
std::int32_t LedStepDigits(const T_Channel& Led, int k);
void SetLedStepDigits(T_Channel& Led, int k, std::int32_t Digits);

// The steps a sheet shows. Found is false when the display holds no steps
// for that sheet (the fields keep what they show). WithoutText is set for
// the big sheet when it has no text channel.
struct TKitShiftRead {
  bool Found = false;
  bool WithoutText = false;
  TShiftSteps Steps{};
};
TKitShiftRead ReadKitShiftSteps(const TSetting& Display, TKitDashKind Kind);
// Writes the steps back: into the text channel (on the big sheet into every
// text-form channel), else on the big sheet into the first two LED channels.
// With Only given, just the steps it marks are written; the others keep
// their digits (a step read back and written again can round to others).
using TShiftMask = std::array<bool, kShiftSteps>;
void WriteKitShiftSteps(TSetting& Display, TKitDashKind Kind, const TShiftSteps& Steps,
                        const TShiftMask* Only = nullptr);
// What a sheet shows again of a step once WriteKitShiftSteps has written it:
// the step as ReadKitShiftSteps reads it back from the channel it reads
// (its whole digits converted back and rounded); nothing when the display
// holds no steps for that sheet.
std::optional<int> HeldKitShiftStep(const TSetting& Display, TKitDashKind Kind, int Step);
