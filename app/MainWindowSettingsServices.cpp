#include "app/MainWindowSettingsServices.h"

#include <QCoreApplication>
#include <QThread>

#include "comm/BasicLogger.h"
#include "frame/HelperLibraries.h"
#include "platform/UiService.h"
#include "platform/WindowMessages.h"
#include "settings/ChannelFunctions.h"
#include "settings/LogClient.h"

std::int64_t TMainWindowSettingsServices::SendMainWindowMessage(std::uint32_t Msg, std::int64_t WParam,
                                                                std::int64_t LParam) {
  return platform::SendWindowMessage(GetMainFormHandle(), Msg, WParam, LParam).value_or(0);
}

TSetting* TMainWindowSettingsServices::SettingOfLogger(void* Logger) {
  return Logger ? &static_cast<TBasicLogger*>(Logger)->Setting : nullptr;
}

namespace {
TMainWindowSettingsServices& MainWindowServices() {
  static TMainWindowSettingsServices services;
  return services;
}
}  // namespace

void InstallMainWindowSettingsServices() {
  SetSettingsServices(&MainWindowServices());
  SetUserMessageProc([](std::string_view text) {
    // A box may only be shown by the GUI thread; another thread leaves a line.
    auto* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
      platform::Ui().ShowMessage(std::string(text));
    else
      ProtWarning(std::string(text));
  });
}

void RemoveMainWindowSettingsServices() {
  // Without the window, a send to it would reach whatever window later gets
  // its handle, and a box would have no window to stand over.
  if (&SettingsServices() != &MainWindowServices()) return;
  SetSettingsServices(nullptr);
  SetUserMessageProc(nullptr);
}
