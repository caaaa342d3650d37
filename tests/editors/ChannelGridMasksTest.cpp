// Which channels the channel grid's masked loadings take.
#include <gtest/gtest.h>

#include "comm/BasicLogger.h"
#include "editors/channel/ChannelGridFrame.h"
#include "settings/Channel.h"

namespace ChannelGridMasksTestFile {

T_Channel Ch(int typ, int sub, int p3 = 0, int resolution = 12) {
  T_Channel c;
  c.Data.Status.Typ = typ;
  c.Data.Status.SubTyp = sub;
  c.Data.Params.P3 = p3;
  c.Data.Status.Resolution = resolution;
  return c;
}

TEST(ChannelGridMasks, TypeMask) {
  struct Row {
    int typ, sub, mask, subType, exclude;
    bool taken;
  } rows[] = {
      {2, 0, 2, 0, 0, true},           // analog, no sub-type asked, none excluded
      {1, 0, 2, 0, 0, false},          // digital under an analog mask
      {2 | 64, 0, 2, 0, 0, false},     // an output bit keeps it out of a kind mask
      {2 | 64, 0, 64, 0, 0, true},     // unless the mask asks for outputs
      {2 | 64, 0, 0xFFFF, 0xFFFF, 0, true},
      {2, 4, 2, 0, 4, false},          // excluded sub-type
      {2, 8, 2, 0, 4, true},
      {2, 4, 2, 4, 0, true},           // asked sub-type
      {2, 8, 2, 4, 0, false},
      {2, 0, 2, 0xFFFF, 0, true},      // $FFFF takes a channel without sub-type
      {0, 0, 0xFFFF, 0xFFFF, 0, false} // no kind at all
  };
  for (const Row& r : rows)
    EXPECT_EQ(ChannelInTypeMask(Ch(r.typ, r.sub), r.mask, r.subType, r.exclude), r.taken)
        << r.typ << " " << r.sub << " " << r.mask << " " << r.subType << " " << r.exclude;
}

TEST(ChannelGridMasks, CanPort) {
  TLoggerDataSource ds;
  TBasicLogger two(&ds, 1, false);
  AddInterface(two.Setting.InterfaceSetting, 1);
  AddInterface(two.Setting.InterfaceSetting, 1);
  TBasicLogger one(&ds, 2, false);
  AddInterface(one.Setting.InterfaceSetting, 1);
  EXPECT_TRUE(ChannelOnCanPort(two, Ch(4, 0, 0x21), 1, false, false));
  EXPECT_FALSE(ChannelOnCanPort(two, Ch(4, 0, 0x22), 1, false, false));
  EXPECT_TRUE(ChannelOnCanPort(one, Ch(8, 0, 0x22), 1, false, false));  // one interface: every port
  EXPECT_FALSE(ChannelOnCanPort(one, Ch(2, 0, 0x01), 1, false, false)); // not a CAN channel
  EXPECT_TRUE(ChannelOnCanPort(two, Ch(4, 0, 1, 16), 1, true, true));
  EXPECT_FALSE(ChannelOnCanPort(two, Ch(4, 0, 1, 17), 1, true, true));
  EXPECT_TRUE(ChannelOnCanPort(two, Ch(4, 0, 1, 17), 1, true, false));
}

}  // namespace ChannelGridMasksTestFile
