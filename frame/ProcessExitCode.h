#pragma once
// The exit code the program ends with: the parts that end it (an event
// folder that cannot be had, a removed USB port, the automatic download,
// the "/EMPTY" run) set it, the main window's end returns it.
void SetProcessExitCode(int Code);
int ProcessExitCode();
