/*
 * Turns the argument list into one settings record, matching each switch on an upper-cased copy
 * while its value is cut from the argument as typed. An unknown argument is passed over without a
 * log line; a switch given twice logs twice, and the later number replaces the earlier one.
 */
#include "fetchora/FetchoraCommandLine.h"

#include "settings/TextHelpers.h"

namespace {
std::string CommandLineUpper(const std::string& text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}
}  // namespace

TFetchoraCommandLine ParseFetchoraCommandLine(const std::vector<std::string>& args) {
  TFetchoraCommandLine cl;
  // rfind at position 0 is a plain prefix test. "/f:/tmp/New.zip" matches in upper case, yet the
  // path keeps its own letters as "/tmp/New.zip".
  if (!args.empty() && CommandLineUpper(args.front()).rfind("/F:", 0) == 0) {
    cl.UpdateByFile = true;
    cl.ArchivePath = args.front().substr(3, 255);
  }
  for (const std::string& arg : args) {
    const std::string up = CommandLineUpper(arg);
    if (up == "/SILENT") {
      cl.SilentMode = true;
      cl.LogLines.push_back("Started in silent mode.");
    } else if (up == "/CHECK") {
      cl.CheckMode = true;
      cl.LogLines.push_back("Started in check mode.");
    } else if (up == "/TELVANO") {
      cl.TelvanoMode = true;
      cl.LogLines.push_back("Started in Telvano mode.");
    } else if (up.rfind("/H=", 0) == 0) {
      cl.HandleToInform = TextToInt(arg.substr(3));
      cl.LogLines.push_back("Found handle parameter.");
    } else if (up.rfind("/M=", 0) == 0) {
      cl.MessageToSend = TextToInt(arg.substr(3));
      cl.LogLines.push_back("Found message parameter.");
    }
  }
  return cl;
}
