/*
 * Answers the settings model from the frame, falling back to the base class's plain answers for
 * folders and texts while no Translator exists.
 */
#include "frame/FrameSettingsServices.h"

#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "frame/UserProfiles.h"

std::string TFrameSettingsServices::TablePath() {
  return Translator ? Translator->TablePath() : TSettingsServices::TablePath();
}

std::string TFrameSettingsServices::EventPath() {
  return Translator ? Translator->EventPath() : TSettingsServices::EventPath();
}

// The leading :: picks the free function; without it the method would call itself.
bool TFrameSettingsServices::GetReadFromAnalyzer() { return ::GetReadFromAnalyzer(); }

std::string TFrameSettingsServices::GetUserSettingsDir() { return ::GetUserSettingsDir(); }

std::string TFrameSettingsServices::TranslatorText(int Number) {
  return Translator ? Translator->GetStringConstant(Number) : TSettingsServices::TranslatorText(Number);
}

void InstallFrameSettingsServices() {
  // Static because the settings model is handed its address; calling again installs the same
  // object.
  static TFrameSettingsServices services;
  SetSettingsServices(&services);
}
