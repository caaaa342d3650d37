#pragma once
// The main window's command classes in one place: the window owns one
// TMainCommands beside its TMainWindowStart and routes its buttons, menu
// items and keys to them.
#include "app/start/ApplyCommands.h"
#include "app/start/ChannelCommands.h"
#include "app/start/DeviceCommands.h"
#include "app/start/FirmwareUpdate.h"
#include "app/start/FrameEvents.h"
#include "app/start/MainMenus.h"
#include "app/start/MenuDispatcher.h"
#include "app/start/MenuTargets.h"
#include "app/start/PrevSettingChooser.h"
#include "app/start/SiblingPrograms.h"
#include "app/start/SupportMail.h"
#include "app/start/SettingFiles.h"
#include "comm/BasicLogger.h"
#include "app/start/TreeEditing.h"

class QToolBar;
class QWidget;

struct TMainCommands {
  explicit TMainCommands(TMainWindowStart& Window)
      : Apply(Window), Device(Window, Apply), Channels(Window), Tree(Window, Apply, Channels), Files(Window),
        Firmware(Window, *this), Frames(Window, *this) {
    Device.Hooks().RemoveAllSystems = [this] { Tree.RemoveAllSystems(); };
    Channels.Hooks().CompleteAllLoggers = [this] { Device.CompleteAllLoggers(true); };
    Apply.Hooks().ChoosePreviousSettings = [this](TBasicLogger& Logger) {
      return ChoosePreviousSetting(LoggerIdText(Logger.Setting), ChooseRows);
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
