// The channel container makes its channels in blocks and the records' short
// texts copy only what they hold: neither may change what a channel or a
// copy of a setting is.
#include <gtest/gtest.h>

#include "settings/ChannelFunctions.h"
#include "settings/Channels.h"
#include "settings/ShortString.h"

namespace ChannelStorageTestFile {


// The index is part of the text, so a channel that turned up at the wrong place would show a wrong
// name.
void Name(T_Channels& c, int i) { c[i]->Data.Name.Name = "Ch" + std::to_string(i); }


TEST(ChannelStorage, ChannelsStayWhereTheyAreAcrossBlocksWhileTheContainerGrowsAndShrinks) {
  T_Channels c;
  c.SetLength(70);  // more than two blocks
  for (int i = 0; i < 70; ++i) Name(c, i);
  // Raw pointers taken before the growth: code that holds a T_Channel* relies on SetLength adding
  // channels without moving the old ones.
  T_Channel* fifth = c[5];
  T_Channel* last = c[69];
  c.SetLength(130);
  EXPECT_EQ(c[5], fifth);
  EXPECT_EQ(c[69], last);
  EXPECT_EQ(c[69]->Data.Name.Name, "Ch69");
  EXPECT_EQ(c[129]->Data.Name.Name, "") << "a new channel is cleared by construction";
  EXPECT_EQ(c.RaPosOfChannels.size(), 130u);
  // Length 33 keeps the indices 0 to 32, so c[33] is the first one outside and reads as nullptr.
  c.SetLength(33);
  EXPECT_EQ(c.Count(), 33);
  EXPECT_EQ(c[5], fifth);
  EXPECT_EQ(c[33], nullptr);
  // Index 32 outlived the shrink and keeps its text; index 35 was dropped and must not come back
  // as "Ch35".
  c.SetLength(40);
  EXPECT_EQ(c[32]->Data.Name.Name, "Ch32");
  EXPECT_EQ(c[35]->Data.Name.Name, "") << "a channel made again is new";
  c.SetLength(0);
  EXPECT_EQ(c.Count(), 0);
  c.SetLength(3);
  EXPECT_EQ(c[2]->Data.Name.Name, "");
  c.FreeAllChannels();
  EXPECT_EQ(c.Count(), 0);
}

TEST(ChannelStorage, CopiesAreDeepAndMovesLeaveAnEmptyContainer) {
  T_Channels c;
  c.SetLength(40);
  for (int i = 0; i < 40; ++i) {
    Name(c, i);
    c[i]->SetValue(static_cast<std::uint32_t>(i * 3));
  }
  T_Channels copy(c);
  ASSERT_EQ(copy.Count(), 40);
  for (int i = 0; i < 40; ++i) {
    EXPECT_NE(copy[i], c[i]);
    EXPECT_EQ(copy[i]->Data, c[i]->Data) << i;
    EXPECT_EQ(copy[i]->Value(), static_cast<std::uint32_t>(i * 3));
  }
  copy[7]->Data.Name.Name = "Changed";
  copy[7]->SetValue(99);
  EXPECT_EQ(c[7]->Data.Name.Name, "Ch7");
  EXPECT_EQ(c[7]->Value(), 21u);

  T_Channels assigned;
  // The target already holds five channels, so the assignment has to replace contents as well as
  // copy them.
  assigned.SetLength(5);
  assigned = copy;
  EXPECT_EQ(assigned.Count(), 40);
  EXPECT_EQ(assigned[7]->Data.Name.Name, "Changed");

  T_Channel* first = c[0];
  T_Channels moved(std::move(c));
  EXPECT_EQ(moved[0], first) << "a move keeps the channels";
  EXPECT_EQ(c.Count(), 0);  // a moved-from container is empty and usable
  c.SetLength(2);
  EXPECT_EQ(c.Count(), 2);
  // Move assignment onto a container with 40 channels of its own: "Changed" instead of "Ch7"
  // proves that they were replaced.
  moved = std::move(assigned);
  EXPECT_EQ(moved.Count(), 40);
  EXPECT_EQ(moved[7]->Data.Name.Name, "Changed");
}

TEST(ChannelStorage, ShortTextsCopyWhatTheyHold) {
  ShortString<8> a("abcdefghij");
  EXPECT_EQ(a.view(), "abcdefgh") << "cut to the capacity";
  ShortString<8> b("xy");
  // A shorter text over a longer one: the old "cdefgh" must not show behind "xy".
  a = b;
  EXPECT_EQ(a.view(), "xy");
  EXPECT_EQ(a, b);
  ShortString<8> c(a);
  EXPECT_EQ(c.view(), "xy");
  // A second name for c, so the next line assigns the text to itself.
  const ShortString<8>& same = c;
  c = same;
  EXPECT_EQ(c.view(), "xy");
  // Source and target overlap here: the view starts at the second byte of c's own buffer.
  c = c.view().substr(1);  // from its own bytes
  EXPECT_EQ(c.view(), "y");
  ShortString<8> empty;
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(empty, "");

  TLoggerChannel r{};
  ClearLoggerChannel(r, 50);
  EXPECT_EQ(r.Name.Name, "unknown ");
  EXPECT_EQ(r.User.DummyStr, "Zorq");
  EXPECT_EQ(r.Status.MainSampling, 50);
  // Both fields are filled so that the second clear has something to remove.
  r.Name.Name = "Oil";
  r.Name.SensorInfo = "PT100";
  ClearLoggerChannel(r, 20);
  EXPECT_EQ(r.Name.Name, "unknown ");
  EXPECT_EQ(r.Name.SensorInfo, "");
  EXPECT_EQ(r.Status.MainSampling, 20);
}

}  // namespace ChannelStorageTestFile
