#pragma once
// Raw digits of a channel to physical values and back, through the
// channel's table or its calibration with its data type; display texts and
// picture masks of channel values; the tables of a setting kept consistent
// with the channels that use them; limits after calibration changes; module
// error flags through a string table.
//
// The conversion functions take the channel by pointer: without a channel,
// or without a value cell (Status.LastValue), they give 0, an empty text or
// 0 digits.
#include <atomic>
#include <cstdint>
#include <string>

#include "settings/KanalWertePtr.h"
#include "settings/LoggerChannel.h"

class T_Channel;
struct TSetting;

// The program-wide filter switch ("Appearance" "FilterActive", read at start
// and after the settings dialog; the filter button toggles it): while set,
// channel values are computed from the channels' filtered digits.
extern std::atomic<bool> FilterActive;

// The digits a conversion works on: the filtered digits while
// FilterActive is set, else the value the channel's cell holds. False
// without channel or cell.
bool CurrentChannelDigits(const T_Channel* Channel, std::uint32_t& Digits);

bool ChannelUsesTable(const T_Channel* Channel);
bool ChannelUsesStringTable(const T_Channel* Channel);
// Digits sign-extended for signed channels; the width is the resolution
// (whole bytes for fixpoint channels), for CAN inputs the signal length or
// the width of the channel's mask.
std::int64_t SignedChannelDigits(std::uint32_t Digits, const T_Channel& Channel);
double GetChannelValue(const T_Channel* Channel);
std::string GetChannelValueAsString(const T_Channel* Channel);
std::int64_t GetChannelDigitsAfterTable(const T_Channel* Channel);
float GetChannelValueOfDigits(const T_Channel* Channel, std::int64_t Digits);
float ChannelValueOfDigits(const T_Channel* Channel, std::int64_t Digits);
std::string GetChannelValueOfDigitsAsString(const T_Channel* Channel, std::int64_t Digits);
std::int32_t GetDigitsOfChannelValue(const T_Channel* Channel, float Value);
// The text an entry field shows for the value of these digits: seven
// significant digits, more where seven would read back as other digits
// (a 32-bit count of 12345678 is not 1.234568e+07).
std::string ChannelValueFieldText(const T_Channel* Channel, std::int64_t Digits);
// A picture mask wide enough for the channel's value range ("#####.#"
// without channel). The channel's own format is not changed.
std::string ChannelValueMask(const T_Channel* Channel);

// Tables of a setting.
void SetChannelTableName(const TSetting& Setting, T_Channel& Channel);
void SetChannelTableNames(TSetting& Setting);
void TakeTableCalibration(T_Channel& Channel, TCalibration& Calibration);
bool AttachTableToChannel(TSetting& Setting, T_Channel& Channel, const std::string& Name,
                          std::int32_t TypeBits);
bool AskReplaceTable(const TSetting& Setting, int TableIndex);
bool ImportTableFile(TSetting& Setting, int TableIndex, const std::string& FileName);

// The digits that give under New the value Digits gave under Old; on a
// failure (a value that is not finite or outside Integer) the failure is
// logged and the old digits are returned.
std::int32_t RecalcDigitsAfterFormulaChange(std::int32_t Digits, const TCalibration& OldCalibration,
                                            const TCalibration& NewCalibration);
void RecalcWarnLimits(const TSetting& OldSetting, TSetting& NewSetting);
// Moves the fixpoint offset so that Digits show Target; false (nothing
// changed) when the offset would leave 16 bits.
bool AdjustFixOffset(T_Channel& Channel, std::int32_t Digits, double Target);
// A value buffer as a table file: element count, Rate and 0 as three 32-bit
// integers, then every value as a 32-bit integer (1- and 2-byte values
// widened unsigned), so that every reader takes 32-bit records. False with
// the reason when the file could not be written; the caller reports it (a
// worker thread must not show a box).
bool SaveValuesToFile(const Kanal_Werte_Ptr& Values, const std::string& FileName, std::int32_t Rate = 0,
                      std::string* Reason = nullptr);
std::string ErrorFlagsText(const std::string& TableName, std::int32_t Flags);
void ModuleErrorFlagsReport(const TSetting& Setting, const std::string& TableName);
