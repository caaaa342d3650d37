#pragma once
// The services the settings model asks of the application frame, answered
// by the frame: the translator's table and event folders and its texts, the
// program setting ReadFromAnalyzer and the current user's settings folder.
// The search of a file below a folder, the suspend stack of the search
// thread and the main window's event queue keep the settings model's plain
// answers until the device link and the main window, deriving from this
// class, install theirs.
#include "settings/SettingsServices.h"

class TFrameSettingsServices : public TSettingsServices {
 public:
  std::string TablePath() override;
  std::string EventPath() override;
  bool GetReadFromAnalyzer() override;
  std::string GetUserSettingsDir() override;
  std::string TranslatorText(int Number) override;
};

// Installs one program-wide TFrameSettingsServices (after the translator
// and the program settings exist).
void InstallFrameSettingsServices();
