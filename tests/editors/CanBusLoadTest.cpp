// The "CAN Load" page's order, shares and texts, the send cycle's load
// estimate and when a reset asks first.
#include <gtest/gtest.h>

#include "editors/interface/CanBusLoad.h"
#include "settings/Setting.h"

namespace CanBusLoadTestFile {

TSingleCanLoadEntry E(std::uint32_t id, std::int32_t avg, std::int32_t count) {
  TSingleCanLoadEntry e;
  e.ID = static_cast<std::int32_t>(id);
  e.AvgRecTime = avg;
  e.Count = count;
  return e;
}
std::string F(int id) { return "F" + std::to_string(id); }

TEST(CanBusLoad, OwnIdentifiersFirstThenBaseThenExtended) {
  TCanLoad load;
  load.BusLoad = 40;
  load.LoadArray = {E(0x100, 100, 30), E(0x40000050, 0, 10), E(0x80010000, 0, 0), E(0x40000050, 0, 0)};
  const auto rows = LoadCanLoad(load, F);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].Id, "0x050");
  EXPECT_EQ(rows[1].Id, "0x050");
  EXPECT_EQ(rows[2].Id, "0x100");
  EXPECT_EQ(rows[3].Id, "0x00010000");
  // equal keys keep their order: the count-10 entry came first
  EXPECT_EQ(load.LoadArray[0].Count, 10);
  EXPECT_EQ(load.LoadArray[0].SortNumber, 0x50 - (std::int64_t{1} << 31));
  EXPECT_EQ(load.LoadArray[3].SortNumber, 0x10000 + (std::int64_t{1} << 30));
  // shares of 40 %: 30 and 10 of 40 messages; the picture's "." shows as
  // the decimal comma
  EXPECT_EQ(rows[2].Share, "30,000");
  EXPECT_EQ(rows[0].Share, "10,000");
  EXPECT_DOUBLE_EQ(load.LoadArray[2].Percentage, 30.0);
  EXPECT_TRUE(rows[0].Sent);
  EXPECT_EQ(rows[0].Source, "F10355");
  EXPECT_EQ(rows[2].Source, "F10356");
  EXPECT_EQ(rows[2].Count, "30");
  // AvgRecTime 100 (0.1 ms units): 10 ms, 100 Hz
  // (the pictures "###.#" and "#####.#" keep their field width)
  EXPECT_EQ(rows[2].Timing, " 10,0 ms |  100,0 Hz");
  EXPECT_EQ(rows[0].Timing, "  0,0 ms |    0,0 Hz");
}

TEST(CanBusLoad, AllCountsZeroGiveNoShare) {
  TCanLoad load;
  load.BusLoad = 50;
  load.LoadArray = {E(1, 0, 0), E(2, 0, 0)};
  EXPECT_EQ(LoadCanLoad(load, F).size(), 2u);
  for (const auto& e : load.LoadArray) EXPECT_EQ(e.Percentage, 0.0);
  // an empty list gives no row
  load.LoadArray.clear();
  EXPECT_TRUE(LoadCanLoad(load, F).empty());
}

TEST(CanBusLoad, Estimate) {
  struct Row {
    std::string baudText;
    std::int32_t baudrate;
    std::int64_t f, n;
    std::string expected;
  };
  const Row rows[] = {
      {"500", 0, 100, 8, "< 20"},   // 20 + 0.5 goes to the even 20
      {"", 500, 100, 8, "< 20"},    // nothing selected: the interface's rate
      {"250", 0, 100, 8, "< 40"},   // 40.5 -> 40
      {"1000", 0, 100, 9, "< 12"},  // 11.25 + 0.5 = 11.75 -> 12
      {"500", 0, 100, 12, "< 30"},  // 30 + 0.5 -> 30
      {"125", 0, 100, 1, "< 10"},   // 10.5 -> 10
      {"125", 0, 300, 1, "< 30"},   // 30.5 -> 30
      {"125", 0, 100, 3, "< 30"},   // 30.5 -> 30
      {"125", 0, 110, 1, "< 12"},   // 11.5 -> 12
      {"0", 500, 100, 8, "-"},
      {"abc", 500, 100, 8, "-"},
      {"", 0, 100, 8, "-"},
      {"500", 0, 0, 8, "< 0"},      // 0.5 -> 0
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.baudText + " " + std::to_string(r.f) + " " + std::to_string(r.n));
    EXPECT_EQ(LoadEstimateText(r.baudText, r.baudrate, r.f, r.n), r.expected);
  }
}

TEST(CanBusLoad, ResetAsksWhenTheLoggerHoldsData) {
  TLoggerMemory m;
  EXPECT_FALSE(ResetStatisticsAsks(m));
  m.AnzBank = 1;
  EXPECT_TRUE(ResetStatisticsAsks(m));
  m = {};
  m.Pointer = 3;
  EXPECT_TRUE(ResetStatisticsAsks(m));
  m = {};
  m.AktBank = 1;
  EXPECT_TRUE(ResetStatisticsAsks(m));
}

}  // namespace CanBusLoadTestFile
