#pragma once
// The fixture logger "Simkart" at address 17 as a recording logger that can
// replay (its page shows Upload and the replay group), with its first two
// channels switched on.
#include "tests/support/ProgramWindow.h"
#include "tools/loggersim/SettingStore.h"

namespace road {

inline loggersim::SettingStore SimkartRecorder() {
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLogger());
  s.SetHexField("200", "2", 1, s.HexField("200", "2", 1) | 0x400);
  for (const char* channel : {"300", "301"}) s.SetHexField(channel, "1", 2, 0xC0);
  return s;
}

}  // namespace road
