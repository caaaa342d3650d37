#pragma once
// Fetchora's run once its application, translator, log and services exist:
// the window, its message loop, the closing and the run log. The program's
// main and the tests run the same.
#include "fetchora/Downloader.h"

class TQtFrameWidgets;

// Runs until the program ends (a terminate request, or the closed main
// window once everything its closing brought has been done); the run log
// is saved before it returns. The exit code: 0 when the run did what it
// was asked (also "nothing to update"), 1 when the update description or a
// selected file could not be fetched or installed.
int RunFetchora(TDownloaderEnvironment env, TQtFrameWidgets& widgets);
