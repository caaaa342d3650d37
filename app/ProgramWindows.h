#pragma once
// The windows of a full start and the services they need, as the program
// block builds them: the main window and the three long-lived windows that
// other parts find while the program runs (the channel-setting window, the
// interface editor, the device picture).
#include <memory>
#include <string>
#include <vector>

class TfMarvekMain;
class TfChannelSetting;
class TfInterfaceEdit;
class TfDeviceGrafic;

// The process-wide services of a program with windows: the widget and
// dialog services, the communication's, channel editors' and download's
// windows, the main-thread pump and the Bluetooth port check. Once, before
// the first window.
void InstallProgramServices();

struct TProgramWindows {
  // Declared in creation order; they go in the reverse one.
  std::unique_ptr<TfMarvekMain> Main;
  std::unique_ptr<TfChannelSetting> ChannelSetting;
  std::unique_ptr<TfInterfaceEdit> InterfaceEdit;
  std::unique_ptr<TfDeviceGrafic> DeviceGrafic;
  ~TProgramWindows();
};

// Sets the application title "Telvano" and creates the windows with the
// program's arguments (the main window wires its parts itself). The main
// window is not shown yet.
std::unique_ptr<TProgramWindows> CreateProgramWindows(const std::vector<std::string>& args);
