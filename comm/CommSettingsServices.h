#pragma once
// The services the settings model asks of the device link, on top of the
// frame's: the suspend stack pauses the running search thread, event
// messages go to the main window through the link's event sink, and a
// channel's owning setting is its device object's. The main
// window derives from this class when it adds services of its own.
#include "frame/FrameSettingsServices.h"

class TCommSettingsServices : public TFrameSettingsServices {
 public:
  void PushSearchSuspend() override;
  void PopSearchSuspend() override;
  void PostMainWindowMessage(std::uint32_t Msg, std::int64_t WParam, std::int64_t LParam) override;
  // The device object's setting, so that a channel's tables are those of
  // its own device (string tables, "GAP").
  TSetting* SettingOfLogger(void* Logger) override;
};

// Installs one program-wide TCommSettingsServices (in place of the frame's;
// after the translator and the program settings exist).
void InstallCommSettingsServices();
