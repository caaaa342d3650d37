#pragma once
// Starting other programs of the suite and outside programs, normally,
// waiting for their end, or with administrator rights. A program is always
// given as a path (UTF-8, "/" or "\") and a list of arguments, never as one
// command line that something would have to split again.
#include <string>
#include <vector>

// Show modes of a started program's window. They are accepted for the
// callers' sake but have no effect here: on this desktop the started program
// decides how its window appears.
constexpr int kShowNormal = 0;
constexpr int kShowMinimised = 1;
constexpr int kShowMaximised = 2;
constexpr int kShowHidden = 3;

// Starts the program in a process group of its own; with `wait` blocks until
// it ends (its exit code is not passed on). A failed start shows the message
// "Error <errno> executing \r<command line>" through the UI service and logs
// it.
void RunProgram(const std::string& program, const std::vector<std::string>& arguments, bool wait,
                int showMode = kShowNormal);

// Starts the program (made absolute first) with `workingFolder` as its
// current folder; with `wait` blocks until it ends. A failed start shows
// "Error executing <program>" through the UI service and logs it.
void RunProgramIn(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& workingFolder, int showMode, bool wait);

// Starts the program with administrator rights through pkexec, which asks
// the user; `program` is made absolute first. Returns once the start is
// handed over; true when it was. Where pkexec is not installed the start is
// refused: a message through the UI service says why, and the result is
// false. A program that does not exist or cannot be executed gives false.
bool RunElevated(const std::string& program, const std::vector<std::string>& arguments = {});

// The command line as shown in messages: the program and its arguments
// separated by blanks, any containing a blank in double quotes (Windows-1252).
std::string CommandLineText(const std::string& program, const std::vector<std::string>& arguments);
