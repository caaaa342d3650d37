// The pieces of the address repair: the free address a moved device gets,
// and the serial numbers read from answers that may run into each other.
#include <gtest/gtest.h>

#include "comm/AddressRepair.h"

namespace AddressRepairTestFile {


TAdressenSet Set(std::initializer_list<int> list) {
  TAdressenSet s;
  for (int a : list) s.set(static_cast<std::size_t>(a));
  return s;
}

TEST(FindFreeAddress, MastersDisplaysAndOthersStayAmongTheirKind) {
  struct Case {
    int from;
    TAdressenSet found;
    int expected;
  };
  for (const Case& c : {
           Case{0x12, Set({0x11, 0x12}), 0x13},          // a slave: next with a low digit of 2..15
           Case{0x12, Set({0x12, 0x13, 0x14}), 0x15},
           Case{0x11, Set({0x11}), 0x21},                // a master: the next master address
           Case{0x11, Set({0x11, 0x21, 0x31}), 0x41},
           Case{0xF3, Set({0xF3}), 0xF2},                // a display: among the displays
           Case{0xF3, Set({0xF2, 0xF3}), 0xF4},
           Case{0x25, Set({0x25}), 0x12},                // from the first slave address on
       }) {
    EXPECT_EQ(FindFreeAddress(static_cast<std::uint8_t>(c.from), c.found), c.expected) << std::hex << c.from;
  }
  TAdressenSet allMasters;
  for (int hi = 1; hi <= 14; ++hi) allMasters.set(static_cast<std::size_t>(hi * 16 + 1));
  EXPECT_EQ(FindFreeAddress(0x11, allMasters), 0x1F);
  TAdressenSet allDisplays;
  for (int lo = 2; lo <= 15; ++lo) allDisplays.set(static_cast<std::size_t>(0xF0 + lo));
  EXPECT_EQ(FindFreeAddress(0xF3, allDisplays), 0x1F);
}

std::vector<std::string> Serials(const std::string& answer) {
  TSerialAddressList list;
  ExtractSerials(answer, list, 0x12);
  std::vector<std::string> out;
  for (const auto& [serial, address] : list.Entries()) {
    EXPECT_EQ(address, 0x12);
    out.push_back(serial);
  }
  return out;
}

TEST(ExtractSerials, WholeFramesAndFramesThatRanTogether) {
  using V = std::vector<std::string>;
  // One frame, two frames, noise around them.
  EXPECT_EQ(Serials("\x02h00001A2C\x03"), V{"00001A2C"});
  EXPECT_EQ(Serials("\x02h00001A2D\x03\x02h00001A2C\x03"), (V{"00001A2C", "00001A2D"}));
  EXPECT_EQ(Serials("\x15\x02h00001A2D\x03xx"), V{"00001A2D"});
  // Frames that ran together (the ETX of the first and the STX of the
  // second lost): both serial numbers are rebuilt.
  EXPECT_EQ(Serials("\x02h00001A2Dh00001A2C\x03"), (V{"00001A2C", "00001A2D"}));
  // A truncated piece is completed from a whole one only when that gives
  // eight characters; other pieces are dropped.
  EXPECT_EQ(Serials("\x02h0000h00001A2C\x03"), V{"00001A2C"});
  EXPECT_EQ(Serials("\x02h12h00001A2C0\x03"), V{});
  EXPECT_EQ(Serials(""), V{});
  EXPECT_EQ(Serials("hhhh"), V{});
}

TEST(SerialAddressList, SortedOneEntryPerSerialAndMerged) {
  TSerialAddressList a, b;
  EXPECT_TRUE(a.Add("00000002", 0x12));
  EXPECT_TRUE(a.Add("00000001", 0x12));
  EXPECT_FALSE(a.Add("00000002", 0x13));
  b.Add("00000002", 0x14);
  b.Add("00000003", 0x15);
  a.Merge(b);
  EXPECT_EQ(a.Entries(), (std::vector<TSerialAddressList::Entry>{
                             {"00000001", 0x12}, {"00000002", 0x14}, {"00000003", 0x15}}));
}


}  // namespace AddressRepairTestFile
