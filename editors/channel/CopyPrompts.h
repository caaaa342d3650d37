#pragma once
// The questions of a copy run: may a temperature or an acceleration cross
// compensation be overwritten (with "Yes all" and "No all" remembered for
// the run, Cancel stopping it), shall channels dropped onto CAN channels be
// transferred over the bus or copied, and may a copy go to a device with
// other firmware. The windows are installed (tests answer them); the
// remembered answers live in CopyRunState().
#include <functional>
#include <string>

#include "comm/CopyRunState.h"

class QWidget;
struct TLoggerChannel;

// What an overwrite prompt shows: its window name (the translator's form
// section), caption and four labels.
struct TOverwritePrompt {
  std::string FormName, Caption, Label1, Label2, Label3, Label4;
};
struct TCopyConfirmPrompt {
  QWidget* Owner = nullptr;
  std::string Text;
  bool DontAskAgain = false;  // the box, as the user left it
};

// The overwrite window answers taNone when closed without a button.
using TOverwriteWindow = std::function<TAnswer(const TOverwritePrompt&)>;
// Closing in any other way than a button is cdaCancel.
using TCopyDropWindow = std::function<TAskCopyDropAnswer()>;
// True only for "Yes".
using TCopyConfirmWindow = std::function<bool(TCopyConfirmPrompt&)>;
void SetOverwriteWindow(TOverwriteWindow Window);
TOverwriteWindow CurrentOverwriteWindow();
void SetCopyDropWindow(TCopyDropWindow Window);
const TCopyDropWindow& CurrentCopyDropWindow();
void SetCopyConfirmWindow(TCopyConfirmWindow Window);
TCopyConfirmWindow CurrentCopyConfirmWindow();

// The label texts of the two prompts.
std::string TempCompText(const TLoggerChannel& Record);
std::string CrossCompText(const TLoggerChannel& Record);

bool AskTempCompOverWrite(const TLoggerChannel& NewRecord, const TLoggerChannel& OldRecord);
bool AskCrossCompOverWrite(const TLoggerChannel& NewRecord, const TLoggerChannel& OldRecord);
TAskCopyDropAnswer AskCopyDrop();
bool ConfirmCopyDifferentFirmware(QWidget* Owner, const std::string& Text);
