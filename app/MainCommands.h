#pragma once
// The main window's command classes in one place: the window owns one
// TMainCommands beside its TMainWindowStart and routes its buttons, menu
// items and keys to them.
#include "app/ApplyCommands.h"
#include "app/ChannelCommands.h"
#include "app/DeviceCommands.h"
#include "app/FirmwareUpdate.h"
#include "app/FrameEvents.h"
#include "app/MainMenus.h"
#include "app/MenuDispatcher.h"
#include "app/MenuTargets.h"
#include "app/PrevSettingChooser.h"
#include "app/SiblingPrograms.h"
#include "app/SupportMail.h"
#include "app/SettingFiles.h"
#include "comm/BasicLogger.h"
#include "app/TreeEditing.h"

class QToolBar;
class QWidget;

struct TMainCommands {
  explicit TMainCommands(TMainWindowStart& Window)
      : Apply(Window), Device(Window, Apply), Channels(Window), Tree(Window, Channels), Files(Window),
        Firmware(Window, *this), Frames(Window, *this) {
    Device.Hooks().RemoveAllSystems = [this] { Tree.RemoveAllSystems(); };
    Channels.Hooks().CompleteAllLoggers = [this] { Device.CompleteAllLoggers(true); };
    Apply.Hooks().ChoosePreviousSettings = [this](const std::string& LoggerId) {
      return ChoosePreviousSetting(LoggerId, ChooseRows);
    };
    RegisterMenuCommands(Window);
    RegisterTargetCommands(Window, *this);
  }
  TApplyCommands Apply;
  TDeviceCommands Device;
  TChannelCommands Channels;
  TTreeEditing Tree;
  TSettingFiles Files;
  // The chooser's rows (its widget); without one nothing is chosen.
  TChooseRows ChooseRows;
  // The menu items' tags and their commands.
  TMenuDispatcher Menu;
  // The board files the dashboard menu lists (4007001...).
  TDashboardMenu Dashboard;
  // The windows and operations outside the window the menu items open.
  TMenuTargets Targets;
  // The family's other programs (update check and download, viewers).
  TSiblingPrograms Siblings;
  TSupportMail SupportMail;
  TFirmwareUpdate Firmware;
  // The editor frames' events and the device-picture button.
  TFrameEvents Frames;

 private:
  void RegisterMenuCommands(TMainWindowStart& Window);
};

// The toolbar buttons and keys of the commands (widget side; the window
// calls it once after building its toolbar).
void InstallCommandActions(QWidget* Window, QToolBar* Toolbar, TMainCommands& Commands);
