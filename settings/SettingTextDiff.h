#pragma once
// Shrinks a settings text to what changed against the text last read from
// the logger, so that less has to be sent: only changed keys remain, and
// within a key's comma-separated value only the changed fields (unchanged
// fields are sent empty). A key or section the old text lacks is sent whole.
#include <string>
#include <vector>

// NewText becomes its reduced form. Forced names sections (channel sections
// such as "310") whose calculation keys 3 and 8 are sent whole.
void DiffSettingTexts(const std::vector<std::string>& OldText, std::vector<std::string>& NewText,
                      const std::vector<std::string>* Forced = nullptr);
// The field difference of one value; empty when nothing changed.
std::string DiffValueFields(const std::string& OldValue, const std::string& NewValue);
// The difference of a channel's calculation key: the whole new value unless
// its second field is 0, without blanks.
std::string DiffCalcValue(const std::string& OldValue, const std::string& NewValue);
