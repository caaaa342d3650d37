#pragma once
// Texts of the main window's status bar and status lines, without widgets.
#include <functional>
#include <string>

#include "comm/PortDiscovery.h"

// The device name of a bus address in the search's status lines ("Default",
// "Master 1", "Slave 1".."Slave 28", "Master 2".."Master 4", "Dashboard 1"..
// "Dashboard 15"); addresses the table does not name give "0x" and two hex
// digits.
std::string DeviceNameOfAddress(int Address);

// "on COM" + the configured ports ("!!!" after a port not present now),
// with " \ TCP" (or "TCP" alone) when TCP communication is on; empty when
// neither.
std::string PortStatusText(const std::string& WincomPort, const TPortSet& Present, bool Serial, bool Tcp);
// The first panel: the login word, the port text, two blanks, the mode.
std::string FirstPanelText(bool FullLogIn, const std::string& PortText, const std::string& ModeText);
// "Event: " + the folder without its last character; while Fits says no,
// the path words from the third on become ". ." one after the other.
std::string EventPanelText(const std::string& EventFolder, const std::function<bool(const std::string&)>& Fits);
