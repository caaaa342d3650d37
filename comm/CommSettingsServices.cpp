/*
 * Passes the settings model's service calls on to the device link's free functions and live-logger
 * lookup.
 */
#include "comm/CommSettingsServices.h"

#include "comm/BasicLogger.h"
#include "comm/CommEvents.h"
#include "comm/SuspendStack.h"

void TCommSettingsServices::PushSearchSuspend() { ::PushSearchSuspend(CurrentSearchThread()); }

void TCommSettingsServices::PopSearchSuspend() { ::PopSearchSuspend(CurrentSearchThread()); }

void TCommSettingsServices::PostMainWindowMessage(std::uint32_t Msg, std::int64_t WParam, std::int64_t LParam) {
  PostCommEvent(Msg, WParam, LParam);
}

TSetting* TCommSettingsServices::SettingOfLogger(void* Logger) {
  return TBasicLogger::SettingOfLiveLogger(Logger);
}

void InstallCommSettingsServices() {
  static TCommSettingsServices services;
  // The function-local static outlives this call, so the registered pointer stays valid; repeated
  // calls register the same object.
  SetSettingsServices(&services);
}
