#pragma once
// The program settings dialog (communication options): true when the
// settings were changed and stored. When it closes, with OK or Cancel, the
// live-value byte logging follows [Telemetry] WriteErrorsToProtocol again.
#include <functional>

bool OpenCommParamsDialog();

// Tests (and until the options editor exists): what the dialog does, its
// result is OpenCommParamsDialog's; without one nothing changes (false).
void SetCommParamsDialog(std::function<bool()> Dialog);
