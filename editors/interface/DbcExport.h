#pragma once
// DBC files from a logger's setting: the CAN messages in which the logger
// sends its recorded channels, or the CAN channels it receives. The text is
// built here without any window; the prompts around it belong to the main
// window's export commands.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/Channels.h"
#include "settings/Interface.h"

// Channels the send-message export describes: bit 6 or 7 of the mode set,
// or neither bit 6 nor bit 7 of the sub-type.
bool IsExportableChannel(const TLoggerChannel& channel);

// Every character outside 0-9, A-Z and a-z becomes "_".
std::string SanitizeSignalName(std::string_view name);

int BitCount(uint32_t value);
// Index of the lowest set bit; 0 when none is set.
int LowestSetBit(uint32_t value);

// Factor and offset as DBC numbers: up to 7 significant digits, "." as the
// decimal point, plain for 0.00001 <= |x| < 10^7, otherwise mantissa, "E"
// and exponent ("1E-8", "1.5E10").
std::string DbcNumberText(double value);

// A unit or comment inside double quotes: a double quote becomes an
// apostrophe, CR, LF and other control characters a blank.
std::string DbcQuotedText(std::string_view text);

// What the send-message export takes from the chosen port: its send list
// (entry k: the identifier of record bytes 8k..8k+7) and whether it sends
// extended identifiers (bit 2 of its mode). CAN (kind 1) sends its
// SendIds, radio (kind 4) its RadioList3, CCP V2 (kind 6) its own SendIds;
// other kinds send nothing.
struct TDbcSendPort {
  std::vector<int32_t> SendIds;
  bool Extended = false;
};
std::optional<TDbcSendPort> DbcSendPort(const TInterface& port);

// The messages in which the logger sends its record through `port`: the
// template's lines, one BO_ line per message followed by its signals, then
// the comments and the cycle times. `intel`: the logger's byte order.
std::vector<std::string> BuildSendMessagesDbc(const T_Channels& channels, const TDbcSendPort& port, bool intel,
                                              bool onlySelected, const std::vector<std::string>& templateLines);

// The CAN input and output channels with an identifier, by identifier;
// nothing when there is none ("No CAN channels with valid identifier found
// for export!").
std::optional<std::vector<std::string>> BuildCanChannelsDbc(const T_Channels& channels, bool onlySelected,
                                                            const std::vector<std::string>& templateLines);
// The same for a list of channels the caller picked (in index order).
std::optional<std::vector<std::string>> BuildCanChannelsDbc(const std::vector<const TLoggerChannel*>& channels,
                                                            const std::vector<std::string>& templateLines);

extern const char kNoCanChannelsForExport[];

// The template: "DBC/Empty.DBC" in the system folder (where a user may keep
// their own), else the one shipped in the program folder; empty when
// neither exists. Names are found without regard to case.
std::string DbcTemplateFile(const std::string& systemFolder, const std::string& programFolder);

// "File " + template + " missing! Export not possible!"
std::string DbcTemplateMissingText(const std::string& systemFolder);

// Reads the template's lines; false when it cannot be read.
bool ReadDbcTemplate(const std::string& path, std::vector<std::string>& lines);

// Writes the lines, each ending in CR LF, in place of `path` as a whole;
// on failure `message` is "Error writing file " + path + " :" + reason and
// an existing file stays whole.
bool WriteDbcFile(const std::string& path, const std::vector<std::string>& lines, std::string& message);
