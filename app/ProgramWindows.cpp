/*
 * Installs the services the windows rely on, then builds the main window and the three long-lived
 * ones. InstallProgramServices has to come first. The caller owns the returned set and shows the
 * main window itself.
 */
#include "app/ProgramWindows.h"

#include "app/MainCommands.h"
#include "app/MainWindowWiring.h"
#include "app/MarvekMain.h"
#include "app/ProgramStart.h"
#include "comm/BluetoothPortTest.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/MainThreadPump.h"
#include "comm/forms/CommForms.h"
#include "editors/channel/ChannelForms.h"
#include "editors/channel/ChannelSetting.h"
#include "editors/interface/InterfaceEdit.h"
#include "editors/logger/DeviceGrafic.h"
#include "frame/widgets/WidgetServices.h"

#include <QCoreApplication>

void InstallProgramServices() {
  InstallWidgetServices();
  InstallCommForms();
  InstallChannelForms();
  InstallDownloadForms();
  // Handles pending Qt events in the middle of the caller's work, so other handlers may run before
  // the pump returns.
  SetMainThreadMessagePump([] { QCoreApplication::processEvents(); });
  SetBluetoothPortCheck([](const std::string& port) { return CheckBluetoothPort(port); });
}

// Defined here because the header only declares the window types, and deleting needs them
// complete. Main goes last: the interface editor's RefreshLogger holds a plain pointer to it.
TProgramWindows::~TProgramWindows() {
  DeviceGrafic.reset();
  InterfaceEdit.reset();
  ChannelSetting.reset();
  Main.reset();
}

std::unique_ptr<TProgramWindows> CreateProgramWindows(const std::vector<std::string>& args) {
  SetApplicationTitle(ApplicationTitleOf(ProgramFileBaseName()));
  auto windows = std::make_unique<TProgramWindows>();
  windows->Main = std::make_unique<TfMarvekMain>(args);
  windows->ChannelSetting = std::make_unique<TfChannelSetting>();
  windows->InterfaceEdit = std::make_unique<TfInterfaceEdit>();
  // "Refresh" and "Reset statistics" of its CAN Load page end as F5 does.
  windows->InterfaceEdit->RefreshLogger = [main = windows->Main.get()] { main->Commands().Device.UpdateAll(true); };
  windows->DeviceGrafic = std::make_unique<TfDeviceGrafic>();
  return windows;
}
