/*
 * Starts other programs from a path and an argument list, and reports a start that fails. The
 * three starters pass the list unsplit to platform::RunProcess and judge the outcome by
 * result.started alone, so the exit code of a program that ran is not looked at. A failed start
 * goes to the log and, apart from two cases in the elevated start, to a message box.
 * CommandLineText only builds text for these messages; its result is not run.
 */
#include "settings/ProcessHelpers.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/PathNames.h"
#include "platform/ProcessRunner.h"
#include "platform/UiService.h"
#include "settings/LogClient.h"

// An empty argument is quoted so that it stays visible: program "/opt/a b" with the arguments ""
// and "x" gives "/opt/a b" "" x. Quotes inside a part are not escaped, so the text cannot be split
// back reliably.
std::string CommandLineText(const std::string& program, const std::vector<std::string>& arguments) {
  std::string line;
  auto add = [&line](const std::string& part) {
    if (!line.empty()) line += ' ';
    const bool quote = part.empty() || part.find(' ') != std::string::npos;
    line += quote ? "\"" + platform::PathToText(part) + "\"" : platform::PathToText(part);
  };
  add(program);
  for (const auto& a : arguments) add(a);
  return line;
}

void RunProgram(const std::string& program, const std::vector<std::string>& arguments, bool wait, int /*showMode*/) {
  const auto result = platform::RunProcess(platform::NativePath(program), arguments, wait);
  if (result.started) return;
  const std::string message =
      "Error " + std::to_string(result.errorNumber) + " executing \r" + CommandLineText(program, arguments);
  ProtError(message);
  platform::Ui().ShowMessage(message, platform::MessageKind::Error);
}

void RunProgramIn(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& workingFolder, int /*showMode*/, bool wait) {
  std::error_code error;
  // A relative program path refers to this process's current folder, not to workingFolder, so it
  // is resolved before the start. If that fails, the path goes on as given.
  const std::string absolute = std::filesystem::absolute(platform::NativePath(program), error).string();
  const auto result =
      platform::RunProcess(error ? platform::NativePath(program) : absolute, arguments, wait,
                           platform::NativePath(workingFolder));
  if (result.started) return;
  const std::string message = "Error executing " + platform::PathToText(program);
  ProtError(message + " (" + result.errorText + ")");
  platform::Ui().ShowMessage(message, platform::MessageKind::Error);
}

bool RunElevated(const std::string& program, const std::vector<std::string>& arguments) {
  const std::string pkexec = platform::FindExecutable("pkexec");
  if (pkexec.empty()) {
    const std::string message = "Unable to start " + CommandLineText(program, {}) +
                                " with administrator rights: pkexec (PolicyKit) is not installed on this computer.";
    ProtError(message);
    platform::Ui().ShowMessage(message, platform::MessageKind::Error);
    return false;
  }
  std::error_code error;
  const std::string absolute = std::filesystem::absolute(platform::NativePath(program), error).string();
  // Checked here because result.started below speaks only for pkexec, which starts even when its
  // target cannot be executed.
  if (error || access(absolute.c_str(), X_OK) != 0) {
    ProtError("Unable to start " + CommandLineText(absolute, {}) + " with administrator rights: not an executable file");
    return false;
  }
  std::vector<std::string> pkexecArguments = {absolute};
  pkexecArguments.insert(pkexecArguments.end(), arguments.begin(), arguments.end());
  // Not waited for: true means that pkexec runs, while the user may still refuse the rights.
  const auto result = platform::RunProcess(pkexec, pkexecArguments, false);
  if (!result.started) {
    ProtError("Error " + std::to_string(result.errorNumber) + " executing " + CommandLineText(pkexec, pkexecArguments));
  }
  return result.started;
}
