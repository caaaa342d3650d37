#include "editors/logger/TireTables.h"

#include "settings/KanalWertePtr.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace TireTablesTestFile {


TLoggerTable Table(const char* name, std::vector<std::uint16_t> ids) {
  TLoggerTable t;
  t.Name = name;
  KP_Alloc(t.Values, static_cast<std::int64_t>(ids.size()), 2);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    t.Values.Buffer[2 * i] = static_cast<std::uint8_t>(ids[i]);
    t.Values.Buffer[2 * i + 1] = static_cast<std::uint8_t>(ids[i] >> 8);
  }
  t.Count = static_cast<std::int32_t>(ids.size());
  return t;
}

class TireTablesTest : public ::testing::Test {
 protected:
  TTableSetting tables{Table("FL", {0x0101, 0x0102, 0x0103}), Table("FR", {}), Table("RL", {0x0301}),
                       Table("RR", {0x0401})};
  std::vector<std::pair<int, bool>> changes;
  TTireTables tire{tables, [this](int t, bool withDevice) { changes.emplace_back(t, withDevice); }};
};

TEST_F(TireTablesTest, AddShowsTheIdentifierAndMarksTheTable) {
  EXPECT_TRUE(tire.CheckNewId(1, 0x1A2B).empty());
  tire.Add(1, 0x1A2B);
  const auto rows = tire.GridRows(1);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (std::pair<std::string, std::string>{"1", " 0x1A2B"}));
  EXPECT_EQ(tables[1].Count, 1);
  EXPECT_TRUE(tables[1].HasToBeSend);
  EXPECT_TRUE(tables[1].ContentsRead);
  EXPECT_EQ(changes, (std::vector<std::pair<int, bool>>{{1, true}}));
}

TEST_F(TireTablesTest, RefusedIdentifiers) {
  const struct {
    int wheel;
    std::uint32_t id;
    std::vector<std::string> messages;
  } rows[] = {
      {1, 0, {"0x0000 is no valid identifier!"}},
      {0, 0x0102, {"Indetifier 0x0102 is already in the table!"}},
      {0, 0x0401, {"Indetifier 0x0401 is already in the table RR"}},
      {3, 0x0101, {"Indetifier 0x0101 is already in the table FL"}},
      {1, 0xFFFF, {}},
  };
  for (const auto& r : rows) EXPECT_EQ(tire.CheckNewId(r.wheel, r.id), r.messages) << r.id;
  EXPECT_TRUE(changes.empty());
}

TEST_F(TireTablesTest, ZeroIsStillLookedUpInTheOwnTable) {
  tables[2] = Table("RL", {0x0000});
  EXPECT_EQ(tire.CheckNewId(2, 0),
            (std::vector<std::string>{"0x0000 is no valid identifier!", "Indetifier 0x0000 is already in the table!"}));
}

TEST_F(TireTablesTest, RemoveTheMiddleKeepsTheOrder) {
  EXPECT_TRUE(tire.Remove(0, 2));
  EXPECT_EQ(tire.Ids(0), (std::vector<std::uint16_t>{0x0101, 0x0103}));
  EXPECT_EQ(tables[0].Count, 2);
  EXPECT_TRUE(tables[0].HasToBeSend);
  EXPECT_EQ(changes.size(), 1u);
  EXPECT_FALSE(tire.Remove(1, 1)) << "the empty row of an empty table";
  EXPECT_FALSE(tire.Remove(0, 3));
  EXPECT_EQ(changes.size(), 1u);
}

TEST_F(TireTablesTest, MoveFrontLeftToRearRight) {
  EXPECT_TRUE(tire.Move(0, 1, 3));
  EXPECT_EQ(tire.Ids(0), (std::vector<std::uint16_t>{0x0102, 0x0103}));
  EXPECT_EQ(tire.Ids(3), (std::vector<std::uint16_t>{0x0401, 0x0101}));
  EXPECT_TRUE(tables[0].HasToBeSend);
  EXPECT_TRUE(tables[3].HasToBeSend);
  EXPECT_EQ(changes, (std::vector<std::pair<int, bool>>{{0, true}, {3, false}}));
  EXPECT_FALSE(tire.Move(1, 1, 0)) << "nothing to move";
}

TEST_F(TireTablesTest, ClearLeavesOneEmptyRowAndIsSent) {
  tire.Clear(0);
  EXPECT_EQ(tables[0].Count, 0);
  EXPECT_TRUE(tables[0].HasToBeSend);
  EXPECT_EQ(tire.GridRows(0).size(), 1u);
  EXPECT_EQ(tire.GridRows(0)[0], (std::pair<std::string, std::string>{}));
  tire.Add(0, 0x0042);
  EXPECT_EQ(tire.Ids(0), (std::vector<std::uint16_t>{0x0042}));
}

TEST_F(TireTablesTest, ThreeTablesCannotBeEdited) {
  EXPECT_TRUE(tire.Usable());
  tables.pop_back();
  EXPECT_FALSE(tire.Usable());
}

TEST(TireTables, OtherTablesInWheelOrder) {
  EXPECT_EQ(TTireTables::OtherTables(0), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(TTireTables::OtherTables(2), (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(TireIdText(0x1a2b), "0x1A2B");
}



TEST_F(TireTablesTest, AFailureSkipsTheOtherTables) {
  tables[1] = Table("FR", {0x0301});
  EXPECT_EQ(tire.CheckNewId(2, 0x0301), (std::vector<std::string>{"Indetifier 0x0301 is already in the table!"}));
}


}  // namespace TireTablesTestFile
