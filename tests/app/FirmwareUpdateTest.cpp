// The firmware update's rules that need no device: version comparison,
// Harnock's port argument and argument list.
#include "app/FirmwareUpdate.h"

#include <gtest/gtest.h>

namespace FirmwareUpdateTestFile {


TEST(FirmwareUpdate, IsVersionLowerComparesTheFieldsTheVersionHas) {
  const struct {
    const char* version;
    const char* reference;
    bool lower;
  } rows[] = {
      {"3.0.1.5", "3.0.1.6", true},    // last field smaller
      {"3.1", "3.0.1.6", false},       // a larger field ends the comparison
      {"3.0.1.6", "3.0.1.6", false},   // equal
      {"3.0.1", "3.0.1.6", false},     // fields the version lacks are not compared
      {"3.0", "3.0.1.6", false},
      {"3", "3.0.1.6", false},
      {"2", "3.0.1.6", true},          // one field, smaller
      {"3.0.0", "3.0.1.6", true},      // third field smaller
      {"3.0.1.5.9", "3.0.1.6", true},  // the fourth field decides before the fifth
      {"3.0.1.6.1", "3.0.1.6", false}, // a field the reference lacks counts as 0
      {"3.0.1.6.0", "3.0.1.6", false},
      {"", "3.0.1.6", false},          // no version note: not lower
      {"2.9.9.9", "3.0.1.6", true},    // first field decides
      {"3.0.x.7", "3.0.1.6", true},    // a non-numeric field counts as 0
      {"10.0", "9.9", false},          // numbers, not texts
      {"3.0.1.6", "3.0.1", false},
  };
  for (const auto& r : rows) EXPECT_EQ(IsVersionLower(r.version, r.reference), r.lower) << r.version << " / " << r.reference;
}

TEST(FirmwareUpdate, PortArgumentKeepsTheNumberPartAndDropsBlanks) {
  const struct {
    const char* port;
    const char* argument;
  } rows[] = {
      {"COM3", "3"},
      {"ttyUSB0", "0"},
      {"TCP 192.168.0.5:4000", "TCP192.168.0.5:4000"},  // with "TCP" only blanks go
      {"COM 1 2", "12"},
      {"none", ""},
  };
  for (const auto& r : rows) EXPECT_EQ(HarnockPortArgument(r.port), r.argument) << r.port;
}

TEST(FirmwareUpdate, RegistryPortLosesThePathUpToTheLastSeparator) {
  EXPECT_EQ(HarnockRegistryPort("/dev/ttyUSB0"), "ttyUSB0");
  EXPECT_EQ(HarnockRegistryPort("\\\\.\\COM12"), "COM12");
  EXPECT_EQ(HarnockRegistryPort("COM3"), "COM3");
}

TEST(FirmwareUpdate, HarnockGetsItsArgumentsAsAListOneFileArgument) {
  const auto args = HarnockArguments(0x11, "/fw/my \"new\" file.hex", "0");
  ASSERT_EQ(args.size(), 4u);
  EXPECT_EQ(args[0], "-a:11");
  EXPECT_EQ(args[1], "-f:/fw/my \"new\" file.hex");
  EXPECT_EQ(args[2], "-p:0");
  EXPECT_EQ(args[3], "-i:AUTO");
  EXPECT_EQ(HarnockArguments(5, "f", "1")[0], "-a:05");
  EXPECT_EQ(HarnockArguments(0xAB, "f", "1")[0], "-a:AB");
}


}  // namespace FirmwareUpdateTestFile
