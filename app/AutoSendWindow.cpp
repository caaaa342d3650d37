/*
 * Turns the keys of the send-after-download section into one display text: AutoSendKeys reads the
 * list, AutoSendText formats whatever list it is given.
 */
#include "app/AutoSendWindow.h"

#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "platform/PathNames.h"
#include "settings/SettingsServices.h"

std::string AutoSendText(const std::vector<std::string>& Keys) {
  std::string text;
  bool first = true;
  for (const std::string& k : Keys) {
    if (k.find("Name") != std::string::npos) continue;
    const std::string args[5] = {GetSendSettingNameOfKey(k), k, platform::PathToText(GetSendSettingOfKey(k)), {}, {}};
    text += FillPlaceHolders(SettingsServices().TranslatorText(first ? 4040000 : 4040001), args);
    // Lines end in a bare CR, which the window replaces. A key skipped above does not use up the
    // first text or its blank line.
    text += first ? "\r\r" : "\r";
    first = false;
  }
  return text;
}

std::vector<std::string> AutoSendKeys() {
  std::vector<std::string> keys;
  if (!ParamHandler || !ParamHandler->IniFile) return keys;
  std::vector<std::string> lines;
  ParamHandler->IniFile->ReadSection("SendSettingAfterDownload", lines);
  return lines;
}
