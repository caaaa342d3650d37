#pragma once
// The settings text: the one text form of a logger's setting on the device
// link, in .LDD files, in the shadow copies and towards telemetry viewers.
// Sections in the manner of an ini file ([1nn] interfaces, [200] the
// logger, [3nn] channels, [4nn] tables), key=value lines of hexadecimal
// numbers and texts, each value followed by ",", CR LF line ends, and a
// checksum trailer on a complete text. Texts are Windows-1252 bytes.
//
// The writer changes the caller's records in two places, as the device
// expects the setting afterwards: a channel object's Storage is corrected to
// its resolution, and a CCP interface's burst bit is set from BurstMode.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings/Setting.h"
#include "settings/SettingTextContext.h"

// Selector "0" the whole setting (the parts whose read flag is set), "1"
// interfaces, "2" the logger section, "3" channels, "4" tables; index -1 for
// all, else one interface number, channel position or table number. Any
// other selector gives an empty text. No trailer.
std::string BuildSettingText(TSetting& setting, std::string_view selector, int index);
std::string BuildSettingText(TSetting& setting, std::string_view selector, int index, TSettingTextContext& ctx);

// The whole setting with its checksum trailer.
void WriteSettingText(TSetting& setting, std::string& text);
void WriteSettingText(TSetting& setting, std::string& text, TSettingTextContext& ctx);
// The same split into lines (the trailer is the last line).
void WriteSettingText(TSetting& setting, std::vector<std::string>& lines);
void WriteSettingText(TSetting& setting, std::vector<std::string>& lines, TSettingTextContext& ctx);

// Appends the section of one channel record at `position` to `text`, as the
// writers of the whole channel list write it (the storage correction stays
// in the record). For writers that stream channels out one at a time.
void AppendChannelSection(std::string& text, TLoggerChannel& channel, int position, TSettingTextContext& ctx);

// All channel sections of the container as lines, no trailer.
void WriteChannelsToStrings(T_Channels& channels, std::vector<std::string>& lines);
void WriteChannelsToStrings(T_Channels& channels, std::vector<std::string>& lines, TSettingTextContext& ctx);

// Makes the text end in CR LF, then appends the sum of all its bytes modulo
// 0x10000 as four upper-case hex digits.
void AppendSettingChecksum(std::string& text);

std::string LoggerSectionText(const TSetting& setting);
std::string LoggerSectionText(const TSetting& setting, TSettingTextContext& ctx);
std::string InterfaceSectionText(TSetting& setting, int index);
std::string InterfaceSectionText(TSetting& setting, int index, TSettingTextContext& ctx);
std::string TablesText(const TSetting& setting, int number);
std::string TablesText(const TSetting& setting, int number, TSettingTextContext& ctx);
std::string BuildSingleTableCommmand(const TLoggerTable& table);
std::string BuildSingleTableCommmand(const TLoggerTable& table, TSettingTextContext& ctx);

// The section of the channel at index, or of every channel for -1.
std::string ChannelsText(T_Channels& channels, int index);
std::string ChannelsText(T_Channels& channels, int index, TSettingTextContext& ctx);
std::string ChannelsTextFromArray(const TLoggerChannelArray& channels, int index);
std::string ChannelsTextFromArray(const TLoggerChannelArray& channels, int index, TSettingTextContext& ctx);
// group -1 the whole section, 0 the header line only, 1..7 the header and
// that group. A position without a channel gives an empty text.
std::string ChannelSectionText(T_Channels& channels, int index, int group);
std::string ChannelSectionText(T_Channels& channels, int index, int group, TSettingTextContext& ctx);
std::string ChannelSectionTextFromArray(const TLoggerChannelArray& channels, int index, int group);
std::string ChannelSectionTextFromArray(const TLoggerChannelArray& channels, int index, int group,
                                        TSettingTextContext& ctx);

// The rate code of logger key 5 (115200 is 2D00; rates without a code are
// written as they are).
std::int32_t BaudToRateCode(std::int32_t rate);

// Drops every line whose key (before "=") is "B", from the last line up.
void RemoveOpModeLine(std::vector<std::string>& lines);

// Splits a text at CR LF into lines (a final line without CR LF included).
std::vector<std::string> SplitSettingLines(std::string_view text);
