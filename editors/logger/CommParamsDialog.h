#pragma once
// The program settings dialog (communication options): true when the
// settings were changed and stored. When it closes, with OK or Cancel, the
// live-value byte logging follows [Telemetry] WriteErrorsToProtocol again.
#include <functional>

bool OpenCommParamsDialog();

// Tests: what the dialog does instead of the options window, its
// result is OpenCommParamsDialog's; nullptr: the options window again.
void SetCommParamsDialog(std::function<bool()> Dialog);
