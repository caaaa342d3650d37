/*
 * Extends the in-memory ini class so that a missing entry with a non-empty default leaves a trace
 * in the log. Parsing and storage stay with the base class, which is given the logging rules;
 * ReadString repeats its lookup to tell a missing section from a missing key. MarkSecretKey must
 * run before the reads it is to cover.
 */
#include "settings/MyProtIniFiles.h"

#include "platform/PathNames.h"
#include "settings/LogClient.h"
#include "settings/TextHelpers.h"

namespace MyProtIniFiles {

TMyMemIniFile::TMyMemIniFile(const std::string& FileName, bool BRemoveComments)
    : ::TMyMemIniFile(FileName, BRemoveComments, TParseRules::Logging) {}

void TMyMemIniFile::MarkSecretKey(const std::string& Section, const std::string& Ident) {
  FSecretKeys.emplace_back(Section, Ident);
}

bool TMyMemIniFile::IsSecretKey(const std::string& Section, const std::string& Ident) const {
  for (const auto& [section, ident] : FSecretKeys)
    if ((section.empty() || SameTextNoCase(section, Section)) && SameTextNoCase(ident, Ident))
      return true;
  return false;
}

std::string TMyMemIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                      const std::string& Default) const {
  const TSection* s = FindSection(Section);
  int i = s ? FindKey(*s, Ident) : -1;
  if (i >= 0) return s->Lines[static_cast<std::size_t>(i)].substr(Ident.size() + 1);
  // An empty default is returned without a log line, so callers can probe for optional entries
  // quietly.
  if (!Default.empty()) {
    const std::string shown = IsSecretKey(Section, Ident) ? "<hidden>" : Default;
    const std::string file = platform::PathToText(FFileName);
    if (s)
      ProtError(file + ": In section \"" + Section + "\" ident \"" + Ident +
                "\" not found! Using default value \"" + shown + "\"");
    else
      ProtError(file + ": section \"" + Section + "\" not found! Using default value \"" + shown +
                "\" for ident \"" + Ident + "\"");
  }
  return Default;
}

}  // namespace MyProtIniFiles
