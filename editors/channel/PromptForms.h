#pragma once
// The windows of the value prompts and the initialisation wizard.
#include "editors/channel/ChannelDef.h"
#include "editors/channel/ValuePrompts.h"

bool RunAddValuePrompt(TAddValuePrompt& prompt);
bool RunRealValuePrompt(TRealValuePrompt& prompt);
bool RunChannelDef(TChannelDefModel& model);
