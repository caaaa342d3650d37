#pragma once
// What the main window offers the layers below it while it exists: ids of
// channels and interfaces of the running collection for the editors'
// reports, the recorded-data sizes for the telemetry server and the
// window's rate check, the opening of the stream report. Removed again
// when the window goes.

// Installs every function; RemoveMainWindowSeams restores the stand-ins.
void InstallMainWindowSeams();
void RemoveMainWindowSeams();
