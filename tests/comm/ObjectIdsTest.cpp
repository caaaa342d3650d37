// Ids of the objects that messages and tree nodes name: the message
// argument they travel in, what they resolve to, and that an object gone
// (or a restarted collection) resolves to nothing.
#include <gtest/gtest.h>

#include "DataSourceFixture.h"
#include "comm/BasicLogger.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/ObjectIds.h"
#include "comm/SettingChecker.h"
#include "comm/SuspendStack.h"
#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"
#include "settings/Channels.h"

namespace ObjectIdsTestFile {


// A collection of two data sources; a logger at 0x11 with three channels,
// two interfaces and a table on the first, one at 0x12 beside it, and one at
// 0 on the second.
struct Systems {
  TLoggerSystemCollection c{TLoggerSystemCollection::Empty{}};
  TBasicLogger* master = nullptr;
  TBasicLogger* slave = nullptr;
  TBasicLogger* single = nullptr;

  Systems() {
    c.AddDataSource(std::make_unique<TLoggerDataSource>());
    c.AddDataSource(std::make_unique<TLoggerDataSource>());
    master = Add(1, 0x11, "Master");
    slave = Add(1, 0x12, "Slave");
    single = Add(2, 0, "Single");
  }
  TBasicLogger* Add(int ds, int address, const char* name) {
    auto l = std::make_unique<TBasicLogger>(c.GetLoggerDataSource(ds), address, false);
    l->Setting.LoggerSetting.Name = name;
    l->Setting.LoggerSetting.Comm.Adresse = address;
    l->Setting.LoggerSetting.Version.SerienNr = 0x100 + address;
    T_Channels& ch = l->Setting.ChannelSetting.emplace();
    ch.SetLength(3);
    for (int i = 0; i < 3; ++i) ch[i]->Data.MyLogger = l.get();
    AddInterface(l->Setting.InterfaceSetting, 1);
    AddInterface(l->Setting.InterfaceSetting, 6);
    l->Setting.TableSetting.resize(1);
    l->Setting.PointerToLogger = l.get();
    TBasicLogger* kept = nullptr;
    c.AddSingleLogger(std::move(l), &kept);
    return kept;
  }
};


TEST(ObjectIds, TravelInTheMessageArgument) {
  struct Row {
    TObjectId id;
    std::int64_t argument;  // by hand: kind << 59 | source << 32 | address << 24 | index
  };
  const Row rows[] = {
      {{TObjectKind::System, 1, 0x11, 0}, (std::int64_t{1} << 59) | (std::int64_t{1} << 32) | (0x11 << 24)},
      {{TObjectKind::Logger, 7, 0, 0}, (std::int64_t{2} << 59) | (std::int64_t{7} << 32)},
      {{TObjectKind::Channel, 3, 255, 1999}, (std::int64_t{3} << 59) | (std::int64_t{3} << 32) | (std::int64_t{255} << 24) | 1999},
      {{TObjectKind::Interface, 1, 0x41, 2}, (std::int64_t{4} << 59) | (std::int64_t{1} << 32) | (0x41 << 24) | 2},
      {{TObjectKind::Table, (1 << 27) - 1, 1, 0xFFFFFF},
       (std::int64_t{5} << 59) | (std::int64_t{(1 << 27) - 1} << 32) | (1 << 24) | 0xFFFFFF},
      {{TObjectKind::DataSource, 9, 0, 0}, (std::int64_t{6} << 59) | (std::int64_t{9} << 32)},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.id.ToMessageArgument(), r.argument);
    EXPECT_GT(r.argument, 0);
    EXPECT_EQ(TObjectId::FromMessageArgument(r.argument), r.id);
  }
  // No id: empty, and what is not an id reads as empty.
  EXPECT_EQ(TObjectId{}.ToMessageArgument(), 0);
  for (std::int64_t a : {std::int64_t{0}, std::int64_t{-5}, std::int64_t{7} << 59, std::int64_t{1} << 32,
                         (std::int64_t{2} << 59) | 0x11})
    EXPECT_TRUE(TObjectId::FromMessageArgument(a).Empty()) << a;
  // Values that do not fit give no argument rather than another object's.
  EXPECT_EQ((TObjectId{TObjectKind::Logger, 0, 1, 0}.ToMessageArgument()), 0);
  EXPECT_EQ((TObjectId{TObjectKind::Channel, 1, 256, 0}.ToMessageArgument()), 0);
  EXPECT_EQ((TObjectId{TObjectKind::Channel, 1, 1, -1}.ToMessageArgument()), 0);
  EXPECT_EQ((TObjectId{TObjectKind::Channel, 1, 1, 1 << 24}.ToMessageArgument()), 0);
}

TEST(ObjectIds, ResolveToTheirObjects) {
  Systems s;
  auto lock = s.c.Lock();
  const TObjectId master = LoggerObjectId(s.c, *s.master);
  EXPECT_EQ(master.Kind, TObjectKind::Logger);
  EXPECT_EQ(master.Address, 0x11);
  EXPECT_EQ(ResolveLogger(s.c, master), s.master);
  EXPECT_EQ(ResolveLogger(s.c, LoggerObjectId(s.c, *s.slave)), s.slave);
  EXPECT_EQ(ResolveLogger(s.c, LoggerObjectId(s.c, *s.single)), s.single);
  // A logger at the same address on another data source is another logger.
  EXPECT_NE(LoggerObjectId(s.c, *s.single).DataSourceId, master.DataSourceId);

  const TObjectId channel = ChannelObjectId(s.c, *(*s.slave->Channels())[2]);
  EXPECT_EQ(channel, (TObjectId{TObjectKind::Channel, master.DataSourceId, 0x12, 2}));
  EXPECT_EQ(ResolveChannel(s.c, channel), (*s.slave->Channels())[2]);
  EXPECT_EQ(ResolveLogger(s.c, channel), s.slave);
  EXPECT_EQ(ResolveInterface(s.c, InterfaceObjectId(s.c, *s.master, 1)), &s.master->Setting.InterfaceSetting[1]);
  EXPECT_EQ(ResolveTable(s.c, TableObjectId(s.c, *s.master, 0)), &s.master->Setting.TableSetting[0]);
  const TObjectId system = SystemObjectId(s.c, *s.c.GetLoggerSystem(1));
  EXPECT_EQ(ResolveSystem(s.c, system), s.c.GetLoggerSystem(1));
  const TObjectId source = DataSourceObjectId(s.c, *s.c.GetLoggerDataSource(2));
  EXPECT_EQ(ResolveDataSource(s.c, source), s.c.GetLoggerDataSource(2));

  // Kinds do not stand in for each other; indices past the end name nothing.
  EXPECT_EQ(ResolveChannel(s.c, master), nullptr);
  EXPECT_EQ(ResolveSystem(s.c, master), nullptr);
  EXPECT_EQ(ResolveLogger(s.c, source), nullptr);
  EXPECT_EQ(ResolveChannel(s.c, ChannelObjectId(s.c, *s.master, 3)), nullptr);
  EXPECT_EQ(ResolveInterface(s.c, InterfaceObjectId(s.c, *s.master, 2)), nullptr);
  EXPECT_EQ(ResolveTable(s.c, TableObjectId(s.c, *s.master, 1)), nullptr);
  EXPECT_EQ(ResolveLogger(s.c, TObjectId{TObjectKind::Logger, master.DataSourceId, 0x13, 0}), nullptr);
}

TEST(ObjectIds, AnObjectGoneResolvesToNothing) {
  Systems s;
  const TObjectId slave = LoggerObjectId(s.c, *s.slave);
  const TObjectId channel = ChannelObjectId(s.c, *s.slave, 1);
  s.c.RemoveSingleLogger(s.slave);
  EXPECT_EQ(ResolveLogger(s.c, slave), nullptr);
  EXPECT_EQ(ResolveChannel(s.c, channel), nullptr);
  EXPECT_EQ(ResolveLogger(s.c, LoggerObjectId(s.c, *s.master)), s.master);
}

TEST(ObjectIds, ARestartedCollectionReusesNoId) {
  TObjectId oldLogger, oldChannel, oldSource;
  {
    Systems first;
    oldLogger = LoggerObjectId(first.c, *first.master);
    oldChannel = ChannelObjectId(first.c, *first.master, 0);
    oldSource = DataSourceObjectId(first.c, *first.c.GetLoggerDataSource(1));
  }
  Systems second;  // the same devices after a restart of communication
  EXPECT_EQ(ResolveLogger(second.c, oldLogger), nullptr);
  EXPECT_EQ(ResolveChannel(second.c, oldChannel), nullptr);
  EXPECT_EQ(ResolveDataSource(second.c, oldSource), nullptr);
  EXPECT_NE(LoggerObjectId(second.c, *second.master), oldLogger);
}

TEST(ObjectIds, NoCollectionNoId) {
  Systems s;
  SetCurrentLoggerSystems(nullptr);
  EXPECT_TRUE(LoggerObjectId(s.master).Empty());
  TLoggerDataSource outside;
  TBasicLogger stray(&outside, 1, false);
  EXPECT_TRUE(LoggerObjectId(s.c, stray).Empty());
  SetCurrentLoggerSystems(&s.c);
  EXPECT_EQ(LoggerObjectId(s.master), LoggerObjectId(s.c, *s.master));
  EXPECT_TRUE(LoggerObjectId(nullptr).Empty());
  SetCurrentLoggerSystems(nullptr);
}

// The setting checker used to post the device object's address; the window
// could then use a logger a search pass had freed meanwhile.
TEST(ObjectIds, TheSettingCheckersReportNamesTheLoggerById) {
  Systems s;
  SetCurrentLoggerSystems(&s.c);
  dsfix::EventLog events;
  s.master->Setting.LoggerSetting.Memory.Compression = 0;
  s.master->Setting.LoggerSetting.SamplingRate = 100;
  s.master->Setting.LoggerRead = true;
  SettingChecker().CheckCompleteSetting(s.master->Setting);
  SetCurrentLoggerSystems(nullptr);
  bool found = false;
  for (const auto& e : events.events) {
    if (e.Msg != kMsgSettingCheck || e.W != 7020) continue;
    found = true;
    auto lock = s.c.Lock();
    EXPECT_EQ(ResolveLogger(s.c, TObjectId::FromMessageArgument(e.L)), s.master);
  }
  EXPECT_TRUE(found);
}

}  // namespace ObjectIdsTestFile
