#pragma once
// The log client: every part of the system writes its diagnostic lines
// through these functions. They never fail towards the caller; without the
// log library they do nothing. Texts are Windows-1252 bytes.
#include <string_view>

void ProtOpen(std::string_view logName);
void ProtWrite(std::string_view text);
void ProtOverWrite(std::string_view text);
void ProtWarning(std::string_view text);
void ProtError(std::string_view text);
void ProtCritical(std::string_view text);
void ProtSave(std::string_view path);
void ProtSaveComplete(std::string_view path);
void ProtActivateTimeStamps();
void ProtSetKeep(bool keep);
void ProtClose();
