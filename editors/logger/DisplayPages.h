#pragma once
// What the Dashboard page, the alarm flash-pattern frame and the shift-light
// module frame show of a display or LED module, and what they write back:
// the display kinds, the screen bars and the value each sends, the flash
// tabs and LED boxes, the module's alarm, shift and output channel lists,
// and an output's switching values.
#include "settings/Setting.h"

#include <cstdint>
#include <string>
#include <optional>
#include <vector>

class T_Channel;

// The display kinds decided by the logger's identification.
bool IsSegmentDisplay(const TLoggerSetting& Setting);
bool IsSingleContrastDisplay(const TLoggerSetting& Setting);
bool IsDisplayWithoutBacklight(const TLoggerSetting& Setting);

struct TDashboardView {
  std::string StatusText;
  int PageCount = 0;           // Debug entries above 0
  int CurrentPage = 0;
  int BackLightMax = 1, BackLight = 0;
  int ContrastMatrix = 0, ContrastSegment = 0, Brightness = 0;
  bool BackLightVisible = true, MatrixVisible = true, SegmentVisible = true;
  bool FlashFrameVisible = false;
};
// Fills from the setting (deriving the display values from the status
// words first when the device sent no display line).
TDashboardView DashboardView(TLoggerSetting& Setting);
// What the user changed on the page: an empty field keeps what the setting
// holds (a bar shows a held value beyond its range clamped, and the matrix
// bar only the contrast's low byte).
struct TDashboardEdit {
  std::optional<int> CurrentPage, BackLight, ContrastMatrix, ContrastSegment, Brightness;
};
// Writes the changed fields back. A contrast bar writes only its own byte
// of the contrast (the matrix bits 0..7, the segment bar bits 8..15 on a
// segment display); the other bits stay as held.
void StoreDashboard(TLoggerSetting& Setting, const TDashboardEdit& Edit);

enum class TScreenChange { None, BackLight, Brightness, Contrast };
// The value sent for a screen change: the contrast carries the segment
// contrast in bits 8..15 on a segment display.
int ScreenValue(const TLoggerSetting& Setting, TScreenChange Change, int BackLight, int ContrastMatrix,
                int ContrastSegment, int Brightness);

// Flash patterns: tabs 0..7, one per record; LED boxes by the LED line.
constexpr int kFlashTabs = 8;
constexpr int kFlashBoxes = 10;
struct TFlashView {
  int TabCount = 0;        // tabs shown
  int ActiveTab = 0;
  int BoxCount = 8;        // LED boxes shown
  int BoxWidth = 8 * 22 + 8;
  std::uint32_t Ticked = 0;  // bits 0..9 of the shown boxes
  int Time = 0;
};
TFlashView FlashView(const TLoggerSetting& Setting, int ActiveTab);
// The active tab's record from the boxes (bits 0..9) and the time.
void StoreFlash(TLoggerSetting& Setting, int ActiveTab, std::uint32_t Ticked, int Time);

// The module frame's channels: at most 16 alarms, 5 shift lights, 16
// outputs; outputs the display pages use (the Debug entries' sum) come
// first and are left out.
constexpr int kAlarmTabs = 16, kShiftTabs = 5, kStatusTabs = 16;
struct TModuleChannels {
  std::vector<T_Channel*> Alarms, Shifts, Outputs;
};
TModuleChannels ModuleChannels(const TSetting& Setting);
std::string AlarmTabCaption(int Index, const T_Channel& Channel);
std::string ShiftTabCaption(int Index, const T_Channel& Channel);

// The output frame: what it shows of an output and what it stores back.
struct TOutputView {
  bool TurnedOn = false;
  int Input = 0;  // index of the input channel
  bool BordersShown = false;
  float Low = 0, High = 0;
  // The borders as their fields show them (ChannelValueFieldText).
  std::string LowText, HighText;
  bool ColourShown = false;
  int Colour = 0;
};
TOutputView OutputView(const TSetting& Setting, const T_Channel& Output);
// The edit mask of the two switching borders: the value mask of the input
// channel, whose values they are (the output's own when the input is none).
// The output's own range (a one-bit output reaches 1) would refuse every
// border the input reaches beyond one digit.
std::string OutputBorderMask(const TSetting& Setting, const T_Channel& Output, int Input);
// A border left empty (no value) keeps what the output holds.
void StoreOutput(const TSetting& Setting, T_Channel& Output, int Input, std::optional<float> Low,
                 std::optional<float> High, bool TurnedOn, bool ColourShown, int Colour);
// The swatch colour (0xRRGGBB) of an LED colour number; -1: no swatch.
int LedColourRgb(int Number);
