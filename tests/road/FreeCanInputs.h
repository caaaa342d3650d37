#pragma once
// The fixture logger with four free CAN inputs after its four channels, as
// a CAN database import fills them.
#include <string>
#include <vector>

#include "tests/support/ProgramWindow.h"
#include "tools/loggersim/SettingStore.h"

namespace road {

// Four free CAN input slots after the fixture logger's four channels: two
// of 16 and two of 32 bits, each able to split a CAN word (SubTyp bits 8
// and 15) and to take extended identifiers (bit 11).
inline std::string LoggerWithFreeCanInputs() {
  std::string sections;
  const char* resolution[] = {"10", "10", "20", "20"};
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(4 + i);
    sections += "[30" + n + "]\r\n1=4,8900,0,0,1," + resolution[i] + ",64,0,0,0,\r\n2=0,0,0,0,0,0,0,\r\n" +
             "3=1,1,0,3F800000,0,0,3F800000,\r\n4=CAN#" + std::to_string(i) + ",,,0,\"\",0,,\r\n" +
             "5=0,0,0,0,0,0,\r\n6=2,0,,00" + std::to_string(5 + i) + ",," + std::to_string(5 + i) +
             ",\r\n7=0,0,0,0,0,\r\n";
  }
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLogger() + sections);
  s.SetField("200", "1", 2, "8");  // recordable channels
  // Texts as long as a raw CAN word's name of an extended identifier (17):
  // names 32, units 16, prefix 3, sensor info 64, serial number 16.
  for (int i = 0; i < 5; ++i) s.SetField("200", "C", i, std::vector<const char*>{"20", "10", "3", "40", "10"}[i]);
  return s.PartText(0);
}

}  // namespace road
