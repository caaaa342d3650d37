#pragma once
// Starting other programs: always a program and a list of arguments, handed
// to the new process as they are (no shell ever sees them, so blanks, quotes
// and ";" in an argument stay part of that argument).
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct ProcessResult {
  bool started = false;
  int errorNumber = 0;     // errno of a failed start (2: no such program)
  std::string errorText;   // strerror of it, UTF-8
  bool finished = false;   // waited for and ended (normally or by a signal)
  int exitCode = -1;       // exit status when it ended normally
  int signal = 0;          // the signal that ended it, else 0
  int pid = 0;
};

// Starts `program` (a path, or a name looked up along PATH) with `arguments`
// in the current folder and environment, in a process group of its own, with
// no descriptors inherited beyond standard input, output and error.
// With `wait` the call blocks until the program ends and reports how it
// ended; without, the program runs on by itself (reaped in the background).
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments, bool wait);
// The same with `workingFolder` as the new program's current folder.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments, bool wait,
                         const std::string& workingFolder);

// Runs `program` to its end with standard input empty and gives what it
// wrote to its standard output (a megabyte at most); nothing when it could
// not be started, did not end with exit code 0, or ran longer than
// `limitMs` (it is then ended).
std::optional<std::string> RunForOutput(const std::string& program, const std::vector<std::string>& arguments,
                                        int limitMs);

// Full path of an executable `name` along PATH ("" when none); a name with a
// "/" is returned as given when it is executable.
std::string FindExecutable(const std::string& name);

}  // namespace platform
