#pragma once
// The settings text reader: turns a settings text into the records of a
// setting. It is tolerant: values missing at the end of a line leave fields
// as they were, unknown keys and sections are skipped, bad numbers read as 0,
// and only floating-point garbage, exceptions inside a channel section and
// counts or positions beyond what the records can hold are reported, as log
// lines (never as dialogs: the reader runs on the search thread). The
// checksum trailer is not checked here; that is the caller's business.
//
// Texts are parsed as ini text without comment removal, so a ";" inside a
// name or password is kept.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings/Setting.h"
#include "settings/SettingTextContext.h"

// Limits on what a text can make the reader allocate. Beyond them the
// excess is dropped with a log line.
constexpr int MaxSettingChannels = 0x4000;   // channel positions
constexpr int MaxSettingInterfaces = 256;
constexpr int MaxSettingTables = 256;
constexpr int MaxTableEntries = 0x10000;     // entries of one table
constexpr int MaxTextListEntries = 4096;     // lists filled by position (debug words, identifier lists, ...)

// Reads every section into the setting (interfaces, then the logger
// section, channels and tables, whatever their order in the text). An
// empty text or one without sections changes nothing. Returns true when the
// text could be read.
bool ReadSettingText(const std::vector<std::string>& lines, TSetting& setting);
bool ReadSettingText(const std::vector<std::string>& lines, TSetting& setting, TSettingTextContext& ctx);
bool ReadSettingText(std::string_view text, TSetting& setting);
bool ReadSettingText(std::string_view text, TSetting& setting, TSettingTextContext& ctx);

// Reads only the channel sections into the container (positions are kept
// up to the number of channel sections in the text).
bool ReadChannelSettingText(const std::vector<std::string>& lines, T_Channels& channels);
bool ReadChannelSettingText(const std::vector<std::string>& lines, T_Channels& channels, TSettingTextContext& ctx);

// The hex text read as the bit pattern of a Single; infinity and not-a-number
// give 0 and an error line naming the context's section and line; values
// below 1e-20 in magnitude give 0.
float DecodeHexFloat(std::string_view text);
float DecodeHexFloat(std::string_view text, const TSettingTextContext& ctx);
// Rate code of logger key 5 back to a baud rate (0x3841 is 144000).
std::int32_t RateCodeToBaud(std::int32_t code);

// The values of channel key 5 or 7 (the text after "=") into a channel.
void ReadChannelFormatText(T_Channel& channel, std::string_view text);
void ReadChannelDiverseText(T_Channel& channel, std::string_view text, bool acceptZeroColour);

// Text operations on a settings text held as lines; each replaces the lines.
void StripChannelUserAndDiverse(std::vector<std::string>& lines);
void TruncateChannelStatusLines(std::vector<std::string>& lines);
void RemoveChannelSections(std::vector<std::string>& lines);
void RemoveSectionsWithPrefix(std::vector<std::string>& lines, std::string_view prefix);
// Give back to the channel objects what the logger cuts off: long names and
// sensor texts from a stored text of the same setting.
void RestoreLongChannelNames(TSetting& setting, const std::vector<std::string>& storedLines);
void RestoreSensorTexts(TSetting& setting, const std::vector<std::string>& storedLines);
