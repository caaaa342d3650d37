#pragma once
// The channel arithmetic the whole program shares: the rational calibration
// and its inverse, the integer calculation derived from it, the fixpoint
// formula and its two-point calculation, the measurement-file extension of a
// channel, picture masks and the channel-kind text, plus the small record
// operations on channels.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "settings/Channels.h"
#include "settings/LoggerChannel.h"

// Where messages meant for the user go when an operation is asked to show
// one (the program installs its message box here at start). Without a
// handler the text becomes a warning line of the log.
using TUserMessageProc = std::function<void(std::string_view)>;
void SetUserMessageProc(TUserMessageProc proc);
TUserMessageProc CurrentUserMessageProc();

// All fields zero except Status.LastValue, then the defaults of a new channel
// ("unknown ", resolution 12, storage 2 "U", "Zorq", format 5.1).
void ClearLoggerChannel(TLoggerChannel& record, std::int32_t mainSampling);
void ClearChannel(T_Channel& channel, std::int32_t mainSampling);

// Names of the set kind bits, trimmed; "unknown type" when none is named.
std::string ChannelTypeText(std::int32_t typ);

double CalibratedValue(const TCalibration& c, double x);
float CalibratedValueSingle(const TCalibration& c, float x);
double UncalibratedValue(const TCalibration& c, double y);
bool CalibrationIsEmpty(const TCalibration& c);
void MultiDiviToCalibration(TLoggerChannel& channel);
// Rebuilds Multi/Divi/Offset from a calibration with D1 = 0. Divi is never
// left 0: a slope the fraction search cannot reach gets the nearest pair the
// device can hold (logged). An offset beyond 16 bits clears all three and,
// with showMessage, tells the user.
void CalibrationToMultiDivi(TLoggerChannel& channel, bool showMessage);
// Shifts the calibration so that the channel's current digits map to y;
// false when the channel's mode forbids offset calibration.
bool CalibrateChannelOffset(T_Channel& channel, double y);
void CalibrateChannelOffsetAt(TLoggerChannel& channel, double y, std::int64_t x);
// The same at an x that is not a whole number of digits (the value of a
// channel delivering 32-bit floats).
void CalibrateChannelOffsetAt(TLoggerChannel& channel, double y, double x);

std::int64_t ApplyFixFormula(const TLoggerChannel& channel, std::uint32_t digits);
// Sets FixDivi to 1 when it is 0.
std::uint16_t ApplyFixFormula16(TLoggerChannel& channel, std::uint32_t digits);
std::uint32_t InvertFixFormula(const TLoggerChannel& channel, std::int64_t value);
// For a negative multiplier: the first digits whose ApplyFixFormula16 gives
// value (found arithmetically, not by walking every digit value); when none,
// the channel's maximum digits with useMax, else 0.
std::uint32_t InvertFixFormulaAny(TLoggerChannel& channel, std::int64_t value, bool useMax);
bool FixFormulaOverflows(const TLoggerChannel& channel);
void ResetFixFormula(TLoggerChannel& channel);

struct TFixpointResult {
  std::int32_t Multi = 0, Divi = 0, Offset = 0;
  std::int64_t FixFrom = 0, FixTo = 0;      // target digits of the two points
  std::int64_t RangeFrom = 0, RangeTo = 0;  // formula value at digits 0 and at full scale
  int ErrorCode = 0;  // 0 ok, 1 value range, 2 resolution too small, 3 arithmetic failure
};
// Two-point fixpoint calculation from the readings d1, d2 taken at the
// physical values p1, p2; with success the channel's pending (Temp) formula
// is set and the result is true.
bool CalcFixpointFormula(TLoggerChannel& channel, double p1, double p2, std::int64_t d1, std::int64_t d2,
                         TFixpointResult& result);

std::int64_t ChannelMaxDigits(const TLoggerChannel& channel);
std::int64_t SignExtendDigits(const TLoggerChannel& channel, std::uint32_t digits);
float AnalogInputRange(const TLoggerChannel& channel);
bool IsEditableChannel(const TLoggerChannel& channel);
bool TempCorrectionIsUnset(const TLoggerChannel& channel);
bool AccCompensationIsUnitAxis(const TLoggerChannel& channel);
bool AccCompensationChanged(const T_Channels& a, const T_Channels& b);
void CollectChannelsByTyp(const T_Channels& channels, std::int32_t mask, TChannelArray& array);
// Stable: channels wider than 16 bits first; returns their number.
int SortChannelsWideFirst(TChannelArray& array, bool canBitLength);

std::string FormatToHashMask(TFrmtRec format);
std::string FormatToZeroMask(TFrmtRec format);
void EnsureFormatDigits(TFrmtRec& format, int len);

// ".A05" for address 1, channel 5.
std::string ChannelFileExtension(std::int32_t address, std::int32_t channelNr);
