#pragma once
// The three small windows of moving, sending and rate setting over their
// models (SendTo.h), and the commands the main window calls.
#include <vector>

#include "editors/interface/CopyPrompts.h"

class QWidget;
class TBasicLogger;
class TLoggerSystem;
class T_Channel;

// The move window on Logger (owned by the main form); true when closed with OK.
bool ShowMoveCanChannels(TBasicLogger* Logger, int SourceBus, int DestBus);

// The device to send the selected channels to; false when cancelled or when
// no other device has CAN channels (text 3300100). Dest is the device of
// the chosen entry.
bool AskSendToDestination(TLoggerSystem& System, TBasicLogger& Source, TBasicLogger*& Dest);

// The rate window: Rate is 400 or the chosen entry; true on OK.
bool AskSamplingRate(QWidget* Owner, double& Rate, double MainSampling);

// The copy prompts of the program: the move window is this unit's; the
// others belong to the channel editing and interface editor windows, which
// the program's subclass connects.
class TCopyPromptsWithMoveWindow : public TCopyPrompts {
 public:
  bool ShowMoveCanChannels(TBasicLogger& Logger, int LeftBus, int RightBus, bool) override {
    return ::ShowMoveCanChannels(&Logger, LeftBus, RightBus);
  }
};
