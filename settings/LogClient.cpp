#include "settings/LogClient.h"

// Placeholder until the log library binding exists: logging is off.
void ProtOpen(std::string_view) {}
void ProtWrite(std::string_view) {}
void ProtOverWrite(std::string_view) {}
void ProtWarning(std::string_view) {}
void ProtError(std::string_view) {}
void ProtCritical(std::string_view) {}
void ProtSave(std::string_view) {}
void ProtSaveComplete(std::string_view) {}
void ProtActivateTimeStamps() {}
void ProtSetKeep(bool) {}
void ProtClose() {}
