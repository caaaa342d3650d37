#pragma once
// Message boxes of the program. Every box goes through these helpers: they
// tell the status window to stop pulling itself to the front while the box
// is shown. The boxes themselves come from the UI service, so a program
// without a display (a library in a test) gets the null service's answers.
#include <string>
#include <string_view>

class QWidget;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Button set: bits of TMsgDlgBtn.
enum TMsgDlgBtn : unsigned {
  mbYes = 1u << 0,
  mbNo = 1u << 1,
  mbOK = 1u << 2,
  mbCancel = 1u << 3,
  mbAbort = 1u << 4,
  mbRetry = 1u << 5,
  mbIgnore = 1u << 6,
  mbAll = 1u << 7,
  mbNoToAll = 1u << 8,
  mbYesToAll = 1u << 9,
  mbHelp = 1u << 10,
};
using TMsgDlgButtons = unsigned;

// Modal results as the framework numbers them.
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
                    mrYes = 6, mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10 };

// Posts 1025 / 1026 to the status window ("TAnzeige") when there is one.
void PostStatusHide();
void PostStatusShow();

void ShowMessageHidingStatus(std::string_view text);
int PlacedMessageDialog(QWidget* form, std::string_view text, TMsgDlgType kind, TMsgDlgButtons buttons,
                        int helpContext);
void ShowInfoOverForm(QWidget* form, std::string_view text);
void ShowInfoOverMainForm(std::string_view text);
bool AskYesNoOverForm(QWidget* form, std::string_view text);
