#pragma once
// The update description: an ini text whose sections each list one file
// (section name = installed file name) except the action sections, whose
// names begin and end with "_". Parsing it judges every file against the
// installed one (installed and older, missing, or current).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fetchora/UpdateInfo.h"
#include "fetchora/UpdatePaths.h"
#include "settings/MyMemIniFile.h"

// A section name beginning and ending with "_".
bool IsActionSection(std::string_view name);

// Whether the offered file is newer than the installed one. Versions
// without "." are judged by the dates (both must be given; the installed
// date earlier); equal texts are not newer; otherwise the "."-separated
// numbers are compared up to the shorter one (a part that is no integer
// counts 0). Throws platform::ConvertError when a date that decides is no
// valid date.
bool IsNewer(std::string_view installed, std::string_view offered, std::string_view installedDate,
             std::string_view offeredDate);

// The value of the first "; Version=" line (names compared trimmed and
// without regard to case; at most 255 characters, trimmed); "Unknown" when
// there is none.
std::string FindVersionLine(const std::vector<std::string>& lines);

// The modification date of a file as dd.mm.yyyy; "01.01.1900" when it
// cannot be read.
std::string LocalFileDateText(const std::string& path);

// The grid text of a version and date: "1.2 - 01.03.2017", or "1.2 - n/a"
// without a date. Throws platform::ConvertError for an invalid date.
std::string VersionWithDateText(const std::string& version, const std::string& dateText);

// Result of one parse.
struct TParsedDescription {
  TUpdateList List;
  // Lines the run log gets (content between the star lines).
  std::vector<std::string> LogLines;
  // Entries left out because their install path was refused.
  std::vector<std::string> Refused;
};

// Lines the run log keeps around the description.
extern const char kDescriptionStartLine[];
extern const char kDescriptionEndLine[];

// Parses the text into `ini` (replacing its content; comments after ";"
// removed) and the update list. Throws platform::ConvertError when a date
// is no valid date.
TParsedDescription ParseUpdateDescription(const std::string& text, const TUpdateFolders& folders,
                                          TMyMemIniFile& ini);

// The lines of a text (CR LF, LF or CR).
std::vector<std::string> SplitLines(const std::string& text);
