// Neighbouring HI/LO channels shown as one 32-bit channel while the board is
// open, and put back into the same channel objects afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "live/HiLoMerge.h"
#include "settings/Channel.h"
#include "settings/Channels.h"

namespace HiLoMergeTestFile {


// Gives every channel a 16-bit resolution but its own Multi and position, so a merged row shows
// which source each field came from: three names get Multi 100, 101, 102 and positions 0, 2, 4.
// SetLength has to come first, because the loop runs to Count().
void Fill(T_Channels& chs, const std::vector<std::string>& names) {
  chs.SetLength(static_cast<int>(names.size()));
  for (int i = 0; i < chs.Count(); ++i) {
    chs[i]->Data.Name.Name = names[i];
    chs[i]->Data.Status.Resolution = 16;
    chs[i]->Data.Calc.Multi = 100 + i;
    chs.RaPosOfChannels[i] = 2 * i;
  }
}

// What one channel must hold after the merge. The half that gives up its value is expected as name
// "-", resolution 0 and position -1, yet it stays in the list, so the indexes of later channels
// don't shift.
struct Expect {
  std::string name;
  int resolution;
  int multi;
  bool swap;
  int raPos;
};

TEST(HiLoMerge, PairsByByteOrderAndCompression) {
  struct Row {
    const char* what;
    std::vector<std::string> names;
    bool intel;
    int compression;
    std::vector<Expect> expected;
  };
  // Fill gives HI Multi 100 and LO 101, so 101 on the 32-bit channel means LO's scaling was taken,
  // even where HI's object holds the result. The position is that of the pair's first channel, 0.
  // Compressions 4, 5, 11 and 12 sit on both sides of the points where the word swap switches on
  // and off.
  const Row rows[] = {
      {"Intel: the first holds the value",
       {"SpeedHI", "SpeedLO", "Temp"},
       true,
       5,
       {{"Speed", 32, 101, false, 0}, {"-", 0, 101, false, -1}, {"Temp", 16, 102, false, 4}}},
      {"Motorola, compression 5: the second, words swapped",
       {"SpeedHI", "SpeedLO", "Temp"},
       false,
       5,
       {{"-", 0, 100, false, -1}, {"Speed", 32, 101, true, 0}, {"Temp", 16, 102, false, 4}}},
      {"Motorola, compression 11", {"SpeedHI", "SpeedLO"}, false, 11, {{"-", 0, 100, false, -1}, {"Speed", 32, 101, true, 0}}},
      {"Motorola, compression 4", {"SpeedHI", "SpeedLO"}, false, 4, {{"-", 0, 100, false, -1}, {"Speed", 32, 101, false, 0}}},
      {"Motorola, compression 12", {"SpeedHI", "SpeedLO"}, false, 12, {{"-", 0, 100, false, -1}, {"Speed", 32, 101, false, 0}}},
      {"suffixes without regard to case", {"Speedhi", "SpeedLo"}, true, 0, {{"Speed", 32, 101, false, 0}, {"-", 0, 101, false, -1}}},
      {"common part compared exactly", {"SpeedHI", "speedLO"}, true, 0, {{"SpeedHI", 16, 100, false, 0}, {"speedLO", 16, 101, false, 2}}},
      {"LO before HI", {"SpeedLO", "SpeedHI"}, true, 0, {{"SpeedLO", 16, 100, false, 0}, {"SpeedHI", 16, 101, false, 2}}},
      {"not neighbours", {"SpeedHI", "X", "SpeedLO"}, true, 0,
       {{"SpeedHI", 16, 100, false, 0}, {"X", 16, 101, false, 2}, {"SpeedLO", 16, 102, false, 4}}},
      {"bare suffixes", {"HI", "LO"}, true, 0, {{"", 32, 101, false, 0}, {"-", 0, 101, false, -1}}},
  };
  for (const Row& r : rows) {
    T_Channels chs;
    Fill(chs, r.names);
    const auto names = MergeHiLoChannels(chs, r.intel, r.compression);
    // Stops here on a wrong count, since the loop indexes the returned names by the expected rows.
    ASSERT_EQ(names.size(), r.expected.size()) << r.what;
    for (std::size_t i = 0; i < r.expected.size(); ++i) {
      const Expect& e = r.expected[i];
      const T_Channel* ch = chs[static_cast<int>(i)];
      EXPECT_EQ(names[i], e.name) << r.what << " #" << i;
      EXPECT_EQ(ch->Data.Name.Name.str(), e.name) << r.what << " #" << i;
      EXPECT_EQ(ch->Data.Status.Resolution, e.resolution) << r.what << " #" << i;
      EXPECT_EQ(ch->Data.Calc.Multi, e.multi) << r.what << " #" << i;
      EXPECT_EQ(ch->Data.SwapWords, e.swap) << r.what << " #" << i;
      EXPECT_EQ(chs.RaPosOfChannels[i], e.raPos) << r.what << " #" << i;
    }
  }
}

TEST(HiLoMerge, UndoPutsTheRecordsBackIntoTheSameObjects) {
  // The byte order decides which object of the pair becomes the 32-bit one, so the undo is tried
  // with both.
  for (bool intel : {true, false}) {
    T_Channels chs;
    Fill(chs, {"SpeedHI", "SpeedLO", "Temp"});
    std::vector<const T_Channel*> objects;
    std::vector<TLoggerChannel> before;
    for (int i = 0; i < chs.Count(); ++i) {
      objects.push_back(chs[i]);
      before.push_back(chs[i]->Data);
    }
    const auto raBefore = chs.RaPosOfChannels;
    // Must be built before the merge, while the list still holds the unmerged records that Restore
    // brings back.
    const THiLoUndo undo(chs);
    MergeHiLoChannels(chs, intel, 7);
    // Channel 1 is the emptied half for Intel and the merged one otherwise; a value written in
    // between must not keep its record from comparing equal afterwards.
    chs[1]->SetValue(1234);
    undo.Restore(chs);
    ASSERT_EQ(chs.Count(), 3);
    for (int i = 0; i < 3; ++i) {
      // Compares addresses, so equal records in newly created objects would fail.
      EXPECT_EQ(chs[i], objects[i]);
      EXPECT_TRUE(chs[i]->Data == before[i]) << i;
    }
    EXPECT_EQ(chs.RaPosOfChannels, raBefore);
    // The value cell still belongs to its object.
    chs[1]->SetValue(77);
    EXPECT_EQ(chs[1]->Value(), 77u);
    // A null LastValue is accepted; a set one must read what this object was just given.
    if (chs[1]->Data.Status.LastValue) {
      EXPECT_EQ(*chs[1]->Data.Status.LastValue, 77u);
    }
  }
}


}  // namespace HiLoMergeTestFile
