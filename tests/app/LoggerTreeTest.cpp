// The logger tree built from the collection: the node kinds and texts of
// one system per setting fixture, the groups of channels, the marks, and ids
// that outlive their objects.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/LoggerTree.h"
#include "comm/BasicLogger.h"
#include "comm/LDataSourceFile.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "frame/SettingsHelpers.h"
#include "settings/Channel.h"
#include "settings/Channels.h"

namespace LoggerTreeTestFile {


// Builds logger collections from small literal descriptions and compares the resulting tree with
// expected text. Ch and Dev describe channels and devices, Fixture turns them into real settings
// inside one data source per system, and Dump flattens the tree for comparison. AddSystem has to
// come before Build, because Build hands over the collection and updates each system it then
// holds. The later tests keep node pointers and object ids across rebuilds, renames and removals
// to show which of them stay usable.
struct Ch {
  int typ;
  // Its effect depends on typ: 4096 puts a channel of type 2 below "Internal", but one of type 1
  // below "GPS".
  int sub = 0;
  // For a CAN channel this is the zero-based index of its interface. With interfaces {1, 1}, p3 =
  // 1 puts "Rx" below the second "If1" and p3 = 0 puts "Tx" below the first.
  int p3 = 0;
  const char* name = "C";
  // A bit mask, one bit per group: 1 is the first group, 2 the second, and 3 lists the channel in
  // both, as "B" shows in the Groups case.
  int groups = 0;
};

struct Dev {
  int address;
  TConnected via = TConnected::Via_Comm;
  std::vector<Ch> channels = {};
  std::vector<int> interfaces = {};  // kinds
  // One entry per page, holding the number of outputs on it. {4, 4} with ten outputs puts 1 to 4
  // on page 1 and 5 to 8 on page 2, leaving 9 and 10 over.
  std::vector<int> debug = {};       // pages of a display
  bool display = false;
};

// A collection with one data source per system; each system's devices.
struct Fixture {
  TLoggerSystemCollection c{TLoggerSystemCollection::Empty{}};
  // Declared after the collection, so it is destroyed first, while the systems it was given still
  // exist.
  TLoggerTree tree;

  void AddSystem(const std::vector<Dev>& devices, bool file = false) {
    if (file) c.AddDataSource(std::make_unique<TLDataSourceFile>("/data/Kart Setting.LDD"));
    else c.AddDataSource(std::make_unique<TLoggerDataSource>());
    // Data sources count from 1, so the count itself is the index of the one just added. The
    // collection owns it; ds is only borrowed.
    TLoggerDataSource* ds = c.GetLoggerDataSource(c.DataSourceCount());
    for (const Dev& d : devices) {
      auto l = std::make_unique<TBasicLogger>(ds, d.address, false);
      // The connection state is set by hand, since no communication runs here. It decides the node
      // kind: at address 0x11 Via_Comm gives 39, while 0x12 with Via_Nothing gives 2.
      l->fConnected = d.via;
      l->Setting.LoggerSetting.Name = "Dev" + std::to_string(d.address);
      l->Setting.LoggerSetting.Comm.Adresse = d.address;
      l->Setting.LoggerSetting.Version.SerienNr = 1000 + d.address;
      if (d.display) l->Setting.LoggerSetting.Version.Typ = 255;
      l->Setting.LoggerSetting.Debug = d.debug;
      // Nothing is read from a device, so the settings are marked as read by hand.
      l->Setting.ChannelRead = true;
      l->Setting.InterfaceRead = true;
      // The name comes from the kind, so two interfaces of one kind share a name and only their
      // order tells them apart in the dump.
      for (int k : d.interfaces) AddInterface(l->Setting.InterfaceSetting, k).Name = "If" + std::to_string(k);
      T_Channels& list = *l->Setting.ChannelSetting;
      // The list gets its length first; the loop then fills existing entries by zero-based index.
      list.SetLength(static_cast<int>(d.channels.size()));
      for (std::size_t i = 0; i < d.channels.size(); ++i) {
        T_Channel& x = *list[static_cast<int>(i)];
        x.Data.Status.Typ = d.channels[i].typ;
        x.Data.Status.SubTyp = d.channels[i].sub;
        x.Data.Params.P3 = d.channels[i].p3;
        x.Data.Name.Name = d.channels[i].name;
        // Channel numbers start at 1 while list indexes start at 0, so the entry at index 0 is
        // shown as "01".
        x.Data.User.ChannelNr = static_cast<int>(i) + 1;
        x.Data.Diverse.InGruppen = d.channels[i].groups;
      }
      // Ownership passes to the collection, so l must be filled completely before this call and
      // not used after it.
      c.AddSingleLogger(std::move(l));
    }
  }
  // Systems are numbered from 1 to Count inclusive. The tree needs the collection before the first
  // update.
  void Build() {
    tree.SetSystems(&c);
    for (int s = 1; s <= c.Count(); ++s) tree.UpdateLoggerTree(s);
  }
};

// The tree as text: one line per node, "kind text", indented two blanks per level.
std::string Dump(const TLoggerTree& t) {
  std::string out;
  // A std::function captured by reference, because the lambda has to call itself by name for the
  // children. Children are written right after their parent, so sibling order is part of what is
  // compared.
  const std::function<void(const TTreeNode&, int)> walk = [&](const TTreeNode& n, int depth) {
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + std::to_string(n.Kind) + " " + n.Text + "\n";
    for (const auto& ch : n.Children) walk(*ch, depth + 1);
  };
  for (const auto& r : t.Roots) walk(*r, 0);
  return out;
}

struct TreeCase {
  const char* name;
  std::vector<Dev> devices;
  bool file;
  // Passed on inverted as StandardSort: true asks for the group view, false for the branches by
  // channel type.
  bool byGroup;
  // Compared as a whole, so indentation, the kind number, sibling order and the last line break
  // all have to match.
  const char* expected;
};

// Holds no state; each case builds its own Fixture in the test body, so no tree carries over to
// the next one.
class LoggerTreeCases : public ::testing::TestWithParam<TreeCase> {};


TEST_P(LoggerTreeCases, Build) {
  const TreeCase& tc = GetParam();
  Fixture f;
  // The view is chosen before Build, so the nodes are created in that arrangement from the start.
  f.tree.StandardSort = !tc.byGroup;
  f.AddSystem(tc.devices, tc.file);
  f.Build();
  // Group names come from the program's group list.
  std::string expected = tc.expected;
  // Replaces the first {G1} and the first {G2} with the program's names, so each may stand only
  // once in an expected text. Cases without these marks pass through unchanged.
  for (int g : {1, 2}) {
    const std::string key = "{G" + std::to_string(g) + "}";
    if (auto at = expected.find(key); at != std::string::npos) expected.replace(at, key.size(), GetGroupName(g));
  }
  EXPECT_EQ(Dump(f.tree), expected);
}

// Texts by number read "Text n" without a translator.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, LoggerTreeCases,
    ::testing::Values(
        // One file logger: its own node (kind 12), no system node.
        TreeCase{"FileLogger", {{0, TConnected::Via_File, {{2, 0, 0, "Speed"}}}}, true, false,
                 "12 Dev0   [Kart Setting.LDD]\n"
                 "  11 Text 1000011\n"
                 "    3 Analog\n"
                 "      3 01 Speed\n"},
        // An analog channel without an internal one sits directly below "Analog";
        // numbers take two digits.
        TreeCase{"AnalogDirectly",
                 {{0x11, TConnected::Via_Comm, {{2, 0, 0, "Oil"}, {1, 0, 0, "Brake"}, {2, 4096, 0, "Batt"}, {2, 0, 0, "Rpm"}}}},
                 false, false,
                 "39 Dev17\n"
                 "  11 Text 1000011\n"
                 "    4 Digital\n"
                 "      4 02 Brake\n"
                 "    3 Analog\n"
                 "      54 Internal\n"
                 "        3 03 Batt\n"
                 "      55 External\n"
                 "        3 01 Oil\n"
                 "        3 04 Rpm\n"},
        // CAN channels below their interface node (38); the interfaces branch first.
        TreeCase{"CanByInterface",
                 {{0x11, TConnected::Via_Comm, {{4, 0, 1, "Rx"}, {8, 0, 0, "Tx"}, {1, 4096, 0, "Gps"}}, {1, 1}}},
                 false, false,
                 "39 Dev17\n"
                 "  20 Text 1000012\n"
                 "    22 If1\n"
                 "    22 If1\n"
                 "  11 Text 1000011\n"
                 "    53 GPS\n"
                 "      53 03 Gps\n"
                 "    9 CAN-In\n"
                 "      38 If1\n"
                 "        10 02 Tx\n"
                 "      38 If1\n"
                 "        9 01 Rx\n"},
        // PID_2 channels: each four below the first of them.
        TreeCase{"Pid2",
                 {{0x11, TConnected::Via_Comm,
                   {{8192, 0, 0, "P1"}, {8192, 0, 0, "P2"}, {8192, 0, 0, "P3"}, {8192, 0, 0, "P4"}, {8192, 0, 0, "P5"}, {4096, 0, 0, "Q"}}}},
                 false, false,
                 "39 Dev17\n"
                 "  11 Text 1000011\n"
                 "    56 PID\n"
                 "      56 06 Q\n"
                 "    58 PID\n"
                 "      59 P1\n"
                 "        60 02 P2\n"
                 "        60 03 P3\n"
                 "        60 04 P4\n"
                 "      59 P5\n"},
        // Two modules and a recording logger: a system node, devices by address.
        TreeCase{"ModulesByAddress",
                 {{0x13, TConnected::Via_Comm, {}}, {0x11, TConnected::Via_Comm, {}}, {0x12, TConnected::Via_Nothing, {}}},
                 false, false,
                 "16 System Dev17\n"
                 "  39 Dev17\n"
                 "    11 Text 1000011\n"
                 "  2 Dev18\n"
                 "    11 Text 1000011\n"
                 "  47 Dev19\n"
                 "    11 Text 1000011\n"},
        // A display deals its first outputs to pages (4, 4); the rest stay below "Output".
        TreeCase{"DisplayPages",
                 {{0xFF, TConnected::Via_Comm,
                   {{64}, {64}, {64}, {64}, {64}, {64}, {64}, {64}, {64}, {64}}, {}, {4, 4}, true}},
                 false, false,
                 "18 Dev255\n"
                 "  11 Text 1000011\n"
                 "    30 Output\n"
                 "      24 Page 1\n"
                 "        30 01 C\n"
                 "        30 02 C\n"
                 "        30 03 C\n"
                 "        30 04 C\n"
                 "      24 Page 2\n"
                 "        30 05 C\n"
                 "        30 06 C\n"
                 "        30 07 C\n"
                 "        30 08 C\n"
                 "      30 09 C\n"
                 "      30 10 C\n"},
        // The group view: 70 + group number, members by their exact kind.
        TreeCase{"Groups",
                 {{0x11, TConnected::Via_Comm, {{2, 0, 0, "A", 1}, {1, 0, 0, "B", 3}, {4, 0, 0, "C", 2}}}},
                 false, true,
                 "39 Dev17\n"
                 "  11 Text 1000011\n"
                 "    71 {G1}\n"
                 "      3 01 A\n"
                 "      4 02 B\n"
                 "    72 {G2}\n"
                 "      4 02 B\n"
                 "      9 03 C\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The number is padded to two digits: 7 becomes "07", while 12 already fills them.
TEST(LoggerTree, ChannelTexts) {
  T_Channel c;
  c.Data.User.ChannelNr = 7;
  c.Data.Name.Name = "Name";
  EXPECT_EQ(ChannelNodeText(c), "07 Name");
  c.Data.User.ChannelNr = 12;
  EXPECT_EQ(ChannelNodeText(c), "12 Name");
}

TEST(LoggerTree, MarksFollowNodesAndSurviveARebuildOfTheSystem) {
  Fixture f;
  f.AddSystem({{0x11, TConnected::Via_Comm, {{2, 0, 0, "Oil"}, {2, 0, 0, "Rpm"}}}});
  f.Build();
  TBasicLogger* l = f.c.GetLoggerSystem(1)->GetLogger(1);
  // Systems and loggers count from 1 but the channel argument from 0, so index 1 finds "02 Rpm".
  TTreeNode* rpm = f.tree.FindNodeByData(ChannelObjectId(f.c, *l, 1));
  ASSERT_NE(rpm, nullptr);
  EXPECT_EQ(rpm->Text, "02 Rpm");
  // The mark climbs from the channel to the root and does not spread sideways, which is why "Oil"
  // at index 0 has to stay unmarked.
  TLoggerTree::MarkNodeAndParents(rpm, true);
  EXPECT_TRUE(f.tree.Roots[0]->Changed);
  EXPECT_FALSE(f.tree.FindNodeByData(ChannelObjectId(f.c, *l, 0))->Changed);
  EXPECT_EQ(f.tree.GetLoggerFromNode(rpm), l);
  f.tree.UpdateLoggerTree(1);  // a rebuild keeps the nodes it finds
  EXPECT_TRUE(f.tree.FindNodeByData(ChannelObjectId(f.c, *l, 1))->Changed);
  f.tree.UnmarkAllNodes();
  // Reads through the pointer taken before the rebuild. This holds only because UpdateLoggerTree
  // reuses matching nodes; recreating them would leave rpm dangling.
  EXPECT_FALSE(rpm->Changed);
  l->Setting.LoggerSetting.Name = "Renamed";
  (*l->Channels())[1]->Data.Name.Name = "Revs";
  // Renaming changes only the settings. This call writes the new texts into the existing nodes
  // without another UpdateLoggerTree, and the channel keeps its number: "02 Revs".
  f.tree.RefreshNodeTexts();
  EXPECT_EQ(f.tree.Roots[0]->Text, "Renamed");
  EXPECT_EQ(rpm->Text, "02 Revs");
}

TEST(LoggerTree, ANodeOfAGoneLoggerNamesNothing) {
  Fixture f;
  f.AddSystem({{0x11, TConnected::Via_Comm, {{2}}}, {0x12, TConnected::Via_Comm, {{2}}}});
  f.Build();
  TBasicLogger* slave = f.c.GetLoggerSystem(1)->GetLogger(2);
  // The id is taken while the logger still exists, since making it needs the object itself.
  const TObjectId id = LoggerObjectId(f.c, *slave);
  TTreeNode* node = f.tree.FindNodeByData(id);
  ASSERT_NE(node, nullptr);
  f.c.RemoveSingleLogger(slave);
  // No rebuild has run, so the node is still in the tree with its old id. Looking the logger up by
  // that id gives null, where a stored pointer would dangle.
  EXPECT_EQ(f.tree.GetLoggerFromNode(node), nullptr);
  // A system without loggers loses its node; the id of its old node is gone too.
  f.c.RemoveSingleLogger(f.c.GetLoggerSystem(1)->GetLogger(1));
  EXPECT_EQ(f.c.Count(), 0);
}

TEST(LoggerTree, NothingWhileAnUpdateRunsOrForAnUnknownSystem) {
  Fixture f;
  f.AddSystem({{0x11, TConnected::Via_Comm, {}}});
  f.tree.SetSystems(&f.c);
  // With one system, 0 and 2 lie just outside the valid range 1 to 1, and both are refused.
  EXPECT_FALSE(f.tree.UpdateLoggerTree(0));
  EXPECT_FALSE(f.tree.UpdateLoggerTree(2));
  // The flag blocks even a valid system number. The same call succeeds once it is cleared, so the
  // refusal came from the flag alone.
  f.tree.InUpdate = true;
  EXPECT_FALSE(f.tree.UpdateLoggerTree(1));
  f.tree.InUpdate = false;
  EXPECT_TRUE(f.tree.UpdateLoggerTree(1));
  EXPECT_EQ(f.tree.Roots.size(), 1u);
  EXPECT_EQ(f.tree.Selected, f.tree.Roots[0].get());  // the first recording logger
}

}  // namespace LoggerTreeTestFile
