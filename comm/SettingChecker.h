#pragma once
// The plausibility check every setting passes after it was read from a
// device or loaded from a file. Findings go to the log; faults the user must
// see (a recording format outside the known kinds, too many banks, a device
// that needs a newer program) are reported to the main window with message
// 1057. The only change made to the setting: control characters are removed
// from channel names, dimensions, prefixes and sensor texts.
#include <cstdint>

#include "settings/Setting.h"

constexpr std::uint32_t kMsgSettingCheck = 1057;  // WM_USER + 33

class TSettingChecker {
 public:
  // Nothing when the setting's RunNoChecker is set.
  void CheckCompleteSetting(TSetting& Setting);
  void CheckLoggerSetting(TSetting& Setting);
  void CheckAllChannels(TSetting& Setting);
  void CheckAllInterfaces(TSetting& Setting);
  void CheckAllTables(TSetting& Setting);
};

// The program's one checker.
TSettingChecker& SettingChecker();

// A master (recording start) address: 0x11, 0x21, 0x31, 0x41.
bool IsMasterAdress(int address);
