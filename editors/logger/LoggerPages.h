#pragma once
// What the plain pages of the logger setting frame show of a logger's
// setting and what they write back: the sampling-rate list, the rate-divider
// items, the Status, Memory, Version and Communication values, the Mode
// bits, the Debug rows, the clock, the additional operation modes and their
// layout, the gap function, the mounting position, the page visibility and
// the calibration-file page. The frame's widgets only show these.
#include "settings/Setting.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class T_Channel;

// 8 upper-case hexadecimal digits.
std::string HexText(std::int32_t Value);

struct TSamplingItems {
  std::vector<std::string> Items;
  int Selected = -1;
};
TSamplingItems SamplingRateItems(const TLoggerSetting& Setting);
// The rate a combo text stands for: its trimmed integer, 400 when empty;
// Fallback when it is no integer.
std::int32_t SamplingRateFromText(const std::string& Text, std::int32_t Fallback);

// One radio item per divider list: rate / d for each divider, joined by " / ".
std::vector<std::string> RateDivItems(const TLoggerSetting& Setting, const std::string& ComboText);

// Caption and value, in the page's order.
using TFigureList = std::vector<std::pair<std::string, std::string>>;
TFigureList StatusFigures(const TLoggerSetting& Setting);
TFigureList VersionFigures(const TLoggerVersion& Version);
TFigureList CommFigures(const TLoggerComm& Comm);
TFigureList MemoryListFigures(const TLoggerMemory& Memory);
std::string MinTelvanoText(std::int32_t MinTelvanover);
std::string KernelText(const TLoggerVersion& Version);
std::string BootGroupCaption(const std::string& FormText, const TLoggerVersion& Version);

// The six Mode boxes in order: routing, CAN send, acknowledge, status
// report, Intel format, CAN bus filter.
constexpr std::array<std::int32_t, 6> kModeBits = {0x2, 0x4, 0x8, 0x10, 0x40, 0x2000};
struct TModeBox {
  bool Checked = false;
  bool Enabled = true;
};
struct TModeView {
  std::array<TModeBox, 6> Boxes{};
  bool GroupEnabled = false;
  bool VarCanEnabled = false, VarCanChecked = false;
  bool FactoryVisible = false, DealerVisible = false;
};
TModeView ModeView(const TLoggerSetting& Setting, bool IntelFormat, bool RoutingChangeable);
// The Mode group of the Status page is enabled only while this is set (the
// main window toggles it with a hot key and refills the frame).
extern bool RoutingChangeable;
// Status.Mode with the six boxes' bits (and 0x20000 when the variable CAN
// box is enabled) written back; every other bit kept.
std::int32_t StoreModeBits(std::int32_t Mode, const std::array<bool, 6>& Checked, bool VarCanEnabled,
                           bool VarCanChecked);

// Debug page: shown with more than 8 entries; row k from 1: k, hex, decimal
// padded to 8 on the left.
bool DebugPageShown(const TLoggerDebug& Debug);
std::vector<std::array<std::string, 3>> DebugRows(const TLoggerDebug& Debug);

// Operation-mode combo items: the comma-separated words of the list.
std::vector<std::string> OpModeItems(const std::string& List);

// Realtime clock: the six texts, year first.
std::array<std::string, 6> ClockTexts(const TLoggerTimeRec& Time);
// Copies back each field that holds digits only (empty counts), cut to its
// length.
void StoreClock(TLoggerTimeRec& Time, const std::array<std::string, 6>& Texts);
// "Insert System Time": year as is, the others with two digits.
std::array<std::string, 6> SystemTimeTexts(int Year, int Month, int Day, int Hour, int Minute, int Second);

// Additional operation modes.
struct TAddOpModePlace {
  int Group = 0;  // index into AdditionalOpModes
  int Left = 0, Top = 0;
};
struct TAddOpModeLayout {
  int Count = 0;  // present groups
  int Gap = 0;    // AddOpModeAbstand
  std::vector<TAddOpModePlace> Places;
};
TAddOpModeLayout AddOpModeLayout(const TLoggerSetting& Setting, int FrameWidth, int FrameHeight, int PageWidth);

// Gap function: the device holds 90 % of the track length in metres and of
// the lap time in milliseconds.
std::int32_t GapTrackLengthShown(std::int32_t P1);
std::int32_t GapTrackLengthStored(double Metres);
std::int32_t GapLaptimeShown(std::int32_t P1);
std::int32_t GapLaptimeStored(double Seconds);
struct TGapChannels {
  T_Channel* Laptime = nullptr;
  T_Channel* Gap = nullptr;
  bool TablePresent = false;
  bool PageShown = false;
};
TGapChannels FindGapChannels(const TSetting& Setting);

// Mounting position: angles in hundredths of degrees, regression in samples.
double MountAngleShown(std::int16_t Angle);
std::int16_t MountAngleStored(double Degrees);
double RegressionShown(std::int32_t Regression, std::int32_t SamplingRate);
std::int32_t RegressionStored(double Seconds, std::int32_t SamplingRate);

// The pages of the page control, in order.
enum TLoggerPage {
  kGeneralPage, kChannelsPage, kStatusPage, kMemoryPage, kVersionPage, kCommPage, kOpModePage, kDebugPage,
  kDashboardPage, kGapPage, kClockPage, kDDDPage, kMountPosPage, kAddOpModePage, kLedPage, kLoggerPageCount
};
std::array<bool, kLoggerPageCount> PageVisibility(const TSetting& Setting, bool CalibrationFile, bool IsDisplay);

// The calibration-file page: folder of the file, channel count and what the
// measurement's .HED file says; "n.a." for what is unknown.
struct TDDDView {
  std::string Folder, Channels, LoggerName = "n.a.", Length = "n.a.", Mileage = "n.a.";
};
TDDDView DDDView(const std::string& FileName, int ChannelCount);
