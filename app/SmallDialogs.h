#pragma once
// The main window's small modal dialogs as widgets: the update notice, the
// user-interface properties, the group membership of channels and the
// chooser of previous settings. Their decisions live in UIProperties.h,
// ChannelGroupsDialog.h and PrevSettingChooser.h.
#include <cstdint>
#include <functional>
#include <string>

#include "app/PrevSettingChooser.h"

class QWidget;
struct TMainCommands;

// The download page the update notice names: program setting "Special"
// "UpdateDownloadPage".
std::string UpdateDownloadPage();
// How the notice opens the page (the desktop's opener; tests replace it,
// nullptr restores it).
void SetUpdatePageOpener(std::function<void(const std::string& Address)> Opener);
// The update notice with the version found, modal over Owner.
void ShowUpdateNotice(QWidget* Owner, const std::string& Version);

// The properties dialog; true when closed with OK (everything stored then).
bool ShowUIProperties(QWidget* Owner);

// The group dialog: in, the groups some and all selected channels are in;
// out (also on Cancel), the groups to add and to remove. True for OK.
bool EditChannelGroups(QWidget* Owner, std::uint32_t& Add, std::uint32_t& Remove);

// The chooser's grid: the rows picked (first and last); false for Cancel.
// Ctrl+Alt+D answered Yes deletes the current shadow setting and cancels.
bool ChoosePreviousSettingRows(QWidget* Owner, TPrevSettingChooser& Chooser, int& First, int& Last);

// Connects the dialogs to the commands (groups, previous settings, sending
// channels, the "&Properties" item, which runs Before and After around its
// dialog: the window's layout kept and its fonts read again).
void InstallSmallDialogs(QWidget* Owner, TMainCommands& Commands, std::function<void()> BeforeProperties,
                         std::function<void()> AfterProperties);
