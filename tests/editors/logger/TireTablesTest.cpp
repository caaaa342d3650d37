/*
 * Checks the editing rules of the tire tables without widgets. TTireTables works directly on the
 * caller's table setting, so each test edits through it and then looks at the tables themselves,
 * at the grid rows derived from them and at the recorded change calls. CheckNewId only returns
 * messages, and an empty list means the identifier may be passed to Add. Wheels count from 0, but
 * the rows given to Remove and Move count from 1. The last test starts from setting text and
 * compares the text built again after each edit.
 */
#include "editors/logger/TireTables.h"

#include "settings/KanalWertePtr.h"
#include "settings/SettingTextReader.h"
#include "settings/SettingTextWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace TireTablesTestFile {


// Entries are two bytes wide, low byte first, the layout from which Ids() puts the numbers
// together again.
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
  // Declared before tire, which refers to this vector. Tests replace or drop tables here later,
  // and tire sees the change.
  TTableSetting tables{Table("FL", {0x0101, 0x0102, 0x0103}), Table("FR", {}), Table("RL", {0x0301}),
                       Table("RR", {0x0401})};
  std::vector<std::pair<int, bool>> changes;
  // Each call is recorded as the table index and whether the device is to be reported along with
  // it.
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

// Every wheel but the edited one is searched, before it as well as after it: 0x0101 for wheel 3 is
// found in FL. 0xFFFF, the largest 16-bit value, is accepted.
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
  // Checking alone reports no change.
  EXPECT_TRUE(changes.empty());
}

// The zero message does not end the check: the edited table is still searched, so both messages
// come, in this order.
TEST_F(TireTablesTest, ZeroIsStillLookedUpInTheOwnTable) {
  tables[2] = Table("RL", {0x0000});
  EXPECT_EQ(tire.CheckNewId(2, 0),
            (std::vector<std::string>{"0x0000 is no valid identifier!", "Indetifier 0x0000 is already in the table!"}));
}

TEST_F(TireTablesTest, RemoveTheMiddleKeepsTheOrder) {
  // Row 2 counted from 1 is 0x0102.
  EXPECT_TRUE(tire.Remove(0, 2));
  EXPECT_EQ(tire.Ids(0), (std::vector<std::uint16_t>{0x0101, 0x0103}));
  EXPECT_EQ(tables[0].Count, 2);
  EXPECT_TRUE(tables[0].HasToBeSend);
  EXPECT_EQ(changes.size(), 1u);
  EXPECT_FALSE(tire.Remove(1, 1)) << "the empty row of an empty table";
  // Only two entries are left, so row 3 is past the end. A refused removal makes no change call,
  // which the size below confirms.
  EXPECT_FALSE(tire.Remove(0, 3));
  EXPECT_EQ(changes.size(), 1u);
}

// Row 1 of FL, 0x0101, goes to the end of RR. Both tables are marked for sending, but only the
// source's call carries the device flag, so one move reports the device once.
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
  // The placeholder row has neither a number nor an identifier, and the Add below does not count
  // it as an entry.
  EXPECT_EQ(tire.GridRows(0)[0], (std::pair<std::string, std::string>{}));
  tire.Add(0, 0x0042);
  EXPECT_EQ(tire.Ids(0), (std::vector<std::uint16_t>{0x0042}));
}

// Usable() looks at the vector at the time of the call, so the same object turns unusable once a
// table is gone.
TEST_F(TireTablesTest, ThreeTablesCannotBeEdited) {
  EXPECT_TRUE(tire.Usable());
  tables.pop_back();
  EXPECT_FALSE(tire.Usable());
}

// The position in this list is what a destination choice returns: from wheel 2, choice 2 means
// wheel 3. TireIdText has no leading blank; the grid rows put one before it.
TEST(TireTables, OtherTablesInWheelOrder) {
  EXPECT_EQ(TTireTables::OtherTables(0), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(TTireTables::OtherTables(2), (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(TireIdText(0x1a2b), "0x1A2B");
}



// 0x0301 is in both FR and RL. For RL, the hit in its own table ends the search, so FR is not
// named as well.
TEST_F(TireTablesTest, AFailureSkipsTheOtherTables) {
  tables[1] = Table("FR", {0x0301});
  EXPECT_EQ(tire.CheckNewId(2, 0x0301), (std::vector<std::string>{"Indetifier 0x0301 is already in the table!"}));
}


// The four wheel tables as a module's setting holds them: room for 16
// identifiers each, fewer held; the rear left table has 32-bit entries.
const char* const kModuleTables =
    "[400]\r\n1=10,2,10,FL,40,0,0,\r\n2=101,102,\r\n"
    "[401]\r\n1=10,0,10,FR,40,1,0,\r\n2=\r\n"
    "[402]\r\n1=10,1,20,RL,40,2,0,\r\n2=301,\r\n"
    "[403]\r\n1=10,1,10,RR,40,3,0,\r\n2=401,\r\n";

// Text of one table's section, [400] for number 0, without carriage returns so that the expected
// strings need only \n.
std::string TableText(TSetting& setting, int number) {
  std::string text = BuildSettingText(setting, "4", number);
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}

TEST(TireTablesFromSetting, AnAddedIdentifierFollowsTheListAndIsSentAlone) {
  TSetting setting;
  ASSERT_TRUE(ReadSettingText(kModuleTables, setting));
  ASSERT_EQ(setting.TableSetting.size(), 4u);
  ASSERT_EQ(setting.TableSetting[0].MaxEntries, 16) << "the buffer has room for more than the list";
  // No change callback is given, so Add and Move have to work without one.
  TTireTables tire(setting.TableSetting, nullptr);
  // What was read is the list; the 32-bit entries are whole numbers too.
  EXPECT_EQ(tire.Ids(0), (std::vector<std::uint16_t>{0x0101, 0x0102}));
  EXPECT_EQ(tire.Ids(1), (std::vector<std::uint16_t>{}));
  EXPECT_EQ(tire.Ids(2), (std::vector<std::uint16_t>{0x0301}));
  EXPECT_EQ(tire.CheckNewId(0, 0x0301), (std::vector<std::string>{"Indetifier 0x0301 is already in the table RL"}));
  EXPECT_EQ(tire.CheckNewId(2, 0x0301), (std::vector<std::string>{"Indetifier 0x0301 is already in the table!"}));

  const struct {
    int wheel;
    std::uint16_t id;
    std::vector<std::uint16_t> ids;
    const char* text;  // what the next apply sends for the table
  } rows[] = {
      {0, 0x1A2B, {0x0101, 0x0102, 0x1A2B}, "[400]\n1=10,3,10,FL,40,0,0,\n2=101,102,1A2B,\n"},
      {1, 0x0042, {0x0042}, "[401]\n1=10,1,10,FR,40,1,0,\n2=42,\n"},
      {2, 0x1A2C, {0x0301, 0x1A2C}, "[402]\n1=10,2,20,RL,40,2,0,\n2=301,1A2C,\n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.wheel);
    ASSERT_TRUE(tire.CheckNewId(r.wheel, r.id).empty());
    tire.Add(r.wheel, r.id);
    EXPECT_EQ(tire.Ids(r.wheel), r.ids);
    EXPECT_EQ(setting.TableSetting[static_cast<std::size_t>(r.wheel)].Count, static_cast<std::int32_t>(r.ids.size()));
    EXPECT_TRUE(setting.TableSetting[static_cast<std::size_t>(r.wheel)].HasToBeSend);
    EXPECT_EQ(TableText(setting, r.wheel), r.text);
  }
  // A move appends after the destination's list as well.
  ASSERT_TRUE(tire.Move(3, 1, 0));
  // FL already has the identifier added in the loop, so 401 becomes its fourth entry.
  EXPECT_EQ(TableText(setting, 0), "[400]\n1=10,4,10,FL,40,0,0,\n2=101,102,1A2B,401,\n");
  // An emptied table is still written, with count 0 and an empty list.
  EXPECT_EQ(TableText(setting, 3), "[403]\n1=10,0,10,RR,40,3,0,\n2=\n");
}

}  // namespace TireTablesTestFile
