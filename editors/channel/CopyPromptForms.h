#pragma once
// The windows of the copy prompts and of the CAN port prompt.
#include "editors/channel/CanPortPrompt.h"
#include "editors/channel/CopyPrompts.h"

TAnswer RunOverwritePrompt(const TOverwritePrompt& Prompt);
TAskCopyDropAnswer RunCopyDropPrompt();
bool RunCopyConfirmPrompt(TCopyConfirmPrompt& Prompt);
bool RunCanPortPrompt(TCanPortPrompt& Prompt);

// Installs these windows, the grid's channel editor and the non-modal
// message window.
void InstallGridWindows();
