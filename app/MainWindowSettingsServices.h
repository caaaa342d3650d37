#pragma once
// The services of the settings model while the main window exists: those of
// the device link (suspend stack of the running search thread, posted
// events) plus the synchronous send to the window and the setting of a
// device object. The window installs them when it is created and removes
// them when it goes.
#include "comm/CommSettingsServices.h"

class TMainWindowSettingsServices : public TCommSettingsServices {
 public:
  std::int64_t SendMainWindowMessage(std::uint32_t Msg, std::int64_t WParam, std::int64_t LParam) override;
  TSetting* SettingOfLogger(void* Logger) override;
};

// Installs one program-wide TMainWindowSettingsServices and the handler of
// user messages of the settings model (a message box on the GUI thread, a
// warning line elsewhere).
void InstallMainWindowSettingsServices();
// Back to the default services and the log line for user messages, unless
// other services were installed since.
void RemoveMainWindowSettingsServices();
