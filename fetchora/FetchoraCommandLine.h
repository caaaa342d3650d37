#pragma once
// The command line of the update downloader. Switches are compared in upper
// case; "/F:" counts only as the first argument.
#include <cstdint>
#include <string>
#include <vector>

struct TFetchoraCommandLine {
  bool UpdateByFile = false;       // "/F:<archive>" as first argument
  std::string ArchivePath;         // its bytes as given, at most 255 characters
  bool SilentMode = false;         // "/SILENT"
  bool CheckMode = false;          // "/CHECK"
  bool TelvanoMode = false;        // "/TELVANO"
  std::int32_t HandleToInform = 0; // "/H=<number>"
  std::int32_t MessageToSend = 0;  // "/M=<number>"
  // The log line of every recognised switch, in argument order.
  std::vector<std::string> LogLines;
};

// `args` without the program name.
TFetchoraCommandLine ParseFetchoraCommandLine(const std::vector<std::string>& args);
