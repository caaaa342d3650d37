#pragma once
// Telvano's program block: the unit initialisation, then either the full
// start (splash window, title, the main window and the three long-lived
// windows, the message loop) or the hand-over to the running instance, and
// the finalisation. Returns the process exit code.
int RunTelvano(int argc, char** argv);
