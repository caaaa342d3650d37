/*
 * Turns each numbered step into one call on the progress or status window and passes on just the
 * arguments that this call uses.
 */
#include "recorded/DecompressReporter.h"

#include "frame/MessageBoxes.h"
#include "frame/StatusWindow.h"

void TStatusWindowReporter::Step(int wParam, std::int64_t lParam, const std::string& text) {
  switch (wParam) {
    case 1: OpenProgressBarWindow(text); break;
    case 2: OpenProgressWindow(text); break;
    case 3: CloseProgressWindow(); break;
    case 4: SetProgressMax(lParam); break;
    case 5: SetProgressValue(lParam); break;
    case 6: StepProgress(); break;
    case 7: OpenStatusWindow(text, static_cast<int>(lParam)); break;
    case 8: ShowStatusLine(static_cast<int>(lParam), text); break;
    case 9: CloseStatusWindow(); break;
    // The same path as Message, so both kinds of text reach the user alike.
    case 10: ShowMessageHidingStatus(text); break;
    // Other step numbers are ignored.
    default: break;
  }
}

void TStatusWindowReporter::Message(const std::string& text) { ShowMessageHidingStatus(text); }
