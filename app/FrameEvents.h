#pragma once
// What the main window adds to the events of the editor frames it hosts
// and to its device-picture button: the main sampling rate reaches the
// window, the LED page reads unread channels, the picture button tells why
// it comes back up, the kit frame follows the tree's selection while the
// program acts as kit system and sends its transmit list only outside a
// search pass and the automatic download, and the tire-table button opens
// the tables of the selected tire module. Widget-free.
#include <functional>
#include <string>

#include "comm/ObjectIds.h"

class TBasicLogger;
struct TDeviceGraficNode;
class TKitFrame;
class TMainWindowStart;
struct TMainCommands;
struct TTreeNode;

// The tire-table editor; the window wires its own, tests record the calls.
struct TFrameEventHooks {
  // The tire-table editor of a tire module (modal).
  std::function<void(TBasicLogger& Logger)> TireTableEditor;
};

class TFrameEvents {
 public:
  TFrameEvents(TMainWindowStart& Window, TMainCommands& Commands);
  TFrameEventHooks& Hooks() { return hooks_; }

  // The logger frame's sampling combo: message 1050 with its trimmed text
  // as the new main rate (a text that is no number posts nothing).
  void SamplingComboChange(const std::string& Text);
  // The LED page shows: a logger whose channels are not read yet has them
  // read with the search paused, then the LED read timer runs.
  void LedSheetShow(TBasicLogger* FrameLogger);
  bool LedChannelsReadTimerEnabled = false;
  // The device-picture button went Down or up; its down state afterwards
  // ("Appearance" "ShowDeviceGraphic" stores it).
  bool DevicePictureButtonClick(bool Down);
  // While the button is down: the picture of the selected item's device,
  // its element marked (nothing when no logger is selected).
  void DevicePictureFollowSelection();
  // The kit frame's transmit list for a logger at Address (33 or the kit's
  // display address), only outside a search pass, a download and the
  // automatic download mode; false when it was not sent (a log line says why).
  bool SendKitTransmitList(TKitFrame& Kit, TBasicLogger& Logger);

  // The user turned the logger frame to another page: what the logger
  // still lacks is read under the status window with the search paused.
  void LoggerPageChanged(TBasicLogger* FrameLogger);
  // The tire-table button: the selected logger read completely (tables
  // included) with the search paused, then its tire-table editor.
  void TireTabButtonClick();

 private:
  bool SendTransmitList(TBasicLogger& Logger, const std::function<void()>& Send);
  TBasicLogger* SelectedGraficNode(TDeviceGraficNode& Node);

  TFrameEventHooks hooks_;
  TMainWindowStart& w_;
  TMainCommands& c_;
};
