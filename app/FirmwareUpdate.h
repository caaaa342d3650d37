#pragma once
// The rules of a firmware update through Harnock that need no device:
// the version comparison of Harnock's file version, the port argument and
// the argument list Harnock is started with.
#include <string>
#include <vector>

// Whether Version is lower than Reference: the dot-separated fields that
// Version has are compared as integers from the first (a field Reference
// lacks, or a non-numeric one, counts as 0); the first field that differs
// decides, so a Version with fewer fields that agrees so far is not lower.
// An empty Version (a program without a version note) is not lower.
bool IsVersionLower(const std::string& Version, const std::string& Reference);

// The port argument from the data source's port name: unless it contains
// "TCP", the leading characters before the first digit go; every blank goes.
std::string HarnockPortArgument(const std::string& PortName);

// The port as stored for Harnock: everything up to the last path separator
// goes (a device path becomes a port name).
std::string HarnockRegistryPort(const std::string& PortText);

// Harnock's arguments, each one element so that a file name with blanks or
// quotes stays one argument: "-a:" + the address in two hex digits,
// "-f:" + the file, "-p:" + the port argument, "-i:AUTO".
std::vector<std::string> HarnockArguments(int Address, const std::string& FileName, const std::string& PortArgument);

#include <functional>
#include <optional>

#include "platform/ProcessRunner.h"

class TBasicLogger;
class TMainWindowStart;
struct TMainCommands;

// What the firmware update asks of the world outside the device link;
// tests replace them.
struct TFirmwareUpdateHooks {
  std::function<std::string()> ProgramFolder;  // where Harnock is, with "/"
  std::function<std::optional<std::string>(const std::string& Program)> ProgramVersion;
  // Runs Harnock and waits for its end.
  std::function<platform::ProcessResult(const std::string& Program, const std::vector<std::string>& Arguments)> Run;
  std::function<void(const std::string& Version)> ShowUpdateNotice;
  // The registry store Harnock reads ("AddrLast", "Port").
  std::function<std::string()> RegistryFile;
  // Handles pending events for about Ms milliseconds.
  std::function<void(int Ms)> Pause;
  // The window is minimised while Harnock runs (true) and comes back to
  // its place afterwards (false).
  std::function<void(bool Minimised)> MinimiseWindow;
};

// The oldest Harnock that can update devices.
constexpr const char* kHarnockMinimumVersion = "3.0.1.6";
// The registry key Harnock reads.
constexpr const char* kHarnockRegistryKey = "Software\\Zorq Brevik\\Programm\\HarnockATL";

class TFirmwareUpdate {
 public:
  TFirmwareUpdate(TMainWindowStart& Window, TMainCommands& Commands);
  TFirmwareUpdateHooks& Hooks() { return hooks_; }
  // Updates the selected logger's firmware with FileName (empty: asked for).
  // False when it ended before Harnock ran, or Harnock could not start.
  bool UpdateFirmware(const std::string& FileName);

 private:
  TMainWindowStart& w_;
  TMainCommands& c_;
  TFirmwareUpdateHooks hooks_;
};
