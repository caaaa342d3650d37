/*
 * Display names and missing-channel messages are built from an entry; the message also needs the
 * translator from SettingsServices.
 */
#include "gauges/InstrumentParameter.h"

#include "settings/SettingsServices.h"

std::string EntryDisplayName(const TInstrumentenParameterOneChannel& Entry) {
  return Entry.Name2.empty() ? Entry.Name1.str() : Entry.Name2.str();
}

std::string MissingChannelText(const TInstrumentenParameterOneChannel& Entry) {
  return SettingsServices().TranslatorText(1300001) + " " + EntryDisplayName(Entry) + "!";
}
