#pragma once
// Connects the commands' hooks and the download's and copy runs' seams to
// the units that do the work in the running program. Each of these was
// built with a stand-in so that it can be tested alone; the main window
// calls these once it exists, and removes what refers to it when it goes.
class QWidget;
struct TMainCommands;
class TMainWindowStart;
class TCopyPrompts;

// The command hooks that do not need the window itself: the setting copy
// and snapshot, the sampling and CAN-port questions, the file, folder and
// text prompts of the UI service.
void WireCommandHooks(TMainCommands& Commands);

// The download's dialog and windows (once at the program's start).
void InstallDownloadForms();
// The download's hooks, the sibling programs, the sound, the name question
// and the ready window's owner (the main window, Owner). Window and
// Commands give the tree marks and the memory-dump switch.
void InstallDownloadSeams(QWidget* Owner, TMainWindowStart& Window, TMainCommands& Commands);
void RemoveDownloadSeams();

// The copy runs' prompts of the program (installed while the window exists).
TCopyPrompts& ProgramCopyPrompts();
void InstallCopyPrompts();
void RemoveCopyPrompts();
