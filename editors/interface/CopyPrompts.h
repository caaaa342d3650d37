#pragma once
// The dialog-shaped questions a copy run asks: the overwrite and copy
// prompts, the CAN port of the source, the modal interface editor for a
// missing send identifier and the window that moves CAN channels between
// buses. The run asks them through this one interface; the program installs
// the implementation that opens the windows, tests install a script. Plain
// Yes/No questions and messages go through the message helpers instead.
#include <string>
#include <vector>

#include "comm/CopyRunState.h"
#include "settings/LoggerChannel.h"

class TBasicLogger;

class TCopyPrompts {
 public:
  virtual ~TCopyPrompts() = default;
  // May the compensation of OldRecord be overwritten by NewRecord's? The
  // prompts keep their "Yes all"/"No all" answers and set CopyAborted on
  // Cancel themselves.
  virtual bool AskTempCompOverWrite(const TLoggerChannel& NewRecord, const TLoggerChannel& OldRecord) = 0;
  virtual bool AskCrossCompOverWrite(const TLoggerChannel& NewRecord, const TLoggerChannel& OldRecord) = 0;
  virtual TAskCopyDropAnswer AskCopyDrop() = 0;
  // The firmware confirmation with its remembered answer.
  virtual bool ConfirmCopyDifferentFirmware(const std::string& Text) = 0;
  // [Special] DoNotConfirmCopyOfDifferentFirmware of the program settings.
  virtual bool DoNotConfirmCopyOfDifferentFirmware() { return false; }
  // The port (among the source's interfaces of kinds 1, 4 and 6) through
  // which the source sends; false when cancelled.
  virtual bool AskCanPortCopySource(TBasicLogger& Source, TBasicLogger& Dest, int& CanPort) = 0;
  // Lets the user give the send slot Index of interface InterfaceIndex of
  // Logger an identifier (the list is changed in place); false when
  // cancelled or left 0, with the list as before.
  virtual bool EditInterfaceModal(TBasicLogger& Logger, int InterfaceIndex, int Index, int& Identifier) = 0;
  // The move window on Logger with the two buses preselected; true when
  // closed with OK (the moves are then written into the channels).
  virtual bool ShowMoveCanChannels(TBasicLogger& Logger, int LeftBus, int RightBus, bool OnlyUnused) = 0;
};

// The prompts in use. Without an installed implementation every question
// is answered as a closed window: no overwrite, Cancel, no port.
TCopyPrompts& CopyPrompts();
void SetCopyPrompts(TCopyPrompts* Prompts);
