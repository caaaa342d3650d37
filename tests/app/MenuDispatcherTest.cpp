// The menu dispatcher: a tag runs its command; sub-menu, unknown and nested
// clicks do nothing; commands that need the device link switch polling on
// before and have it released after.
#include "app/MenuDispatcher.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace MenuDispatcherTestFile {


// The hooks capture `this`, so a Recorder has to stay where it was built; a copy's dispatcher
// would still write into the first object. `events` takes entries from both the hooks and the
// tests' commands, so its order is the order of the calls.
struct Recorder {
  Recorder() {
    d.Hooks().PollingRunning = [this] { return polling; };
    d.Hooks().StartPolling = [this] {
      polling = true;
      events.push_back("start");
    };
    // Only notes the request and leaves `polling` true. That is why a second click in the same
    // test finds polling already on.
    d.Hooks().ReleasePollingLater = [this] { events.push_back("release"); };
  }
  TMenuDispatcher d;
  bool polling = false;
  std::vector<std::string> events;
};

TEST(MenuDispatcher, NeedsPollingTagsAsListed) {
  // Ranges are tested at both ends and one step outside: 501010 and 501019 need polling, 501009
  // and 501020 do not; likewise 4007000 to 4007999.
  const struct {
    int tag;
    bool needs;
  } rows[] = {{1115, true},    {4001, true},    {4002, true},    {4004, true},    {4005, true},   {4006, true},
              {4902, true},    {5005, true},    {5006, true},    {5007, true},    {5009, true},   {5010, true},
              {8012, true},    {8014, true},    {8100, true},    {40031, true},   {40032, true},  {49011, true},
              {49012, true},   {50101, true},   {501010, true},  {501019, true},  {501009, false}, {501020, false},
              {4007000, true}, {4007999, true}, {4006999, false}, {4008000, false}, {4003, false},  {5008, false},
              {2002, false},   {1, false},      {5015, false},  {4008, false}};
  for (const auto& r : rows) EXPECT_EQ(TMenuDispatcher::NeedsPolling(r.tag), r.needs) << r.tag;
}

TEST(MenuDispatcher, PollingStartsBeforeTheCommandAndIsReleasedAfter) {
  Recorder r;
  // Reads `polling` when the command runs, so a start that came too late would show as "command
  // idle".
  r.d.Register(4002, [&](int) { r.events.push_back(r.polling ? "command polling" : "command idle"); });
  ASSERT_TRUE(r.d.MenuCommand(4002));
  EXPECT_EQ(r.events, (std::vector<std::string>{"start", "command polling", "release"}));
  // Polling already on: neither started nor released.
  r.events.clear();
  ASSERT_TRUE(r.d.MenuCommand(4002));
  EXPECT_EQ(r.events, (std::vector<std::string>{"command polling"}));
}

TEST(MenuDispatcher, ACommandWithoutTheLinkLeavesPollingAlone) {
  Recorder r;
  r.d.Register(2002, [&](int) { r.events.push_back("remove all"); });
  ASSERT_TRUE(r.d.MenuCommand(2002));
  EXPECT_EQ(r.events, (std::vector<std::string>{"remove all"}));
}

TEST(MenuDispatcher, AClickDuringARunningCommandDoesNothing) {
  Recorder r;
  int inner = 0, outer = 0;
  // Starts true, so the later EXPECT_FALSE passes only if the nested call really returned false.
  bool nestedRan = true;
  r.d.Register(2003, [&](int) { ++inner; });
  r.d.Register(5018, [&](int) {
    ++outer;
    EXPECT_TRUE(r.d.InMenueHandler());
    // As from a modal dialog's event loop.
    nestedRan = r.d.MenuCommand(2003);
  });
  ASSERT_TRUE(r.d.MenuCommand(5018));
  EXPECT_FALSE(nestedRan);
  EXPECT_EQ(outer, 1);
  EXPECT_EQ(inner, 0);
  EXPECT_FALSE(r.d.InMenueHandler());
  EXPECT_TRUE(r.d.MenuCommand(2003));
  EXPECT_EQ(inner, 1);
}

TEST(MenuDispatcher, SubMenuUnknownAndZeroTagsDoNothing) {
  Recorder r;
  int ran = 0;
  // These tags do get a command, so `ran` staying 0 shows the dispatcher refusing the tag itself.
  // 777, added in the second loop, is the one without a command.
  for (int tag : {0, 1000, 1008, 1010, 1011, 2000, 4000, 4003, 5000, 5300, 6000, 8200, 9000, 10111, 10112})
    r.d.Register(tag, [&](int) { ++ran; });
  for (int tag : {0, 1000, 1008, 1010, 1011, 2000, 4000, 4003, 5000, 5300, 6000, 8200, 9000, 10111, 10112, 777})
    EXPECT_FALSE(r.d.MenuCommand(tag)) << tag;
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(r.events.empty());
}

TEST(MenuDispatcher, RangesGiveTheCommandItsTag) {
  Recorder r;
  std::vector<int> got;
  // Both ends belong to the range, and the command gets the full tag: 1101 gives 1, 1110 gives 10,
  // and 501012 gives 2 from the second range.
  r.d.RegisterRange(1101, 1110, [&](int tag) { got.push_back(tag - 1100); });
  r.d.RegisterRange(501010, 501019, [&](int tag) { got.push_back(tag - 501010); });
  EXPECT_TRUE(r.d.MenuCommand(1101));
  EXPECT_TRUE(r.d.MenuCommand(1110));
  EXPECT_FALSE(r.d.MenuCommand(1111));
  EXPECT_FALSE(r.d.MenuCommand(1100));
  EXPECT_TRUE(r.d.MenuCommand(501012));
  EXPECT_EQ(got, (std::vector<int>{1, 10, 2}));
}

TEST(MenuDispatcher, AFailingCommandStillEndsTheRunAndReleasesPolling) {
  Recorder r;
  // The exception must reach the caller, but only after the running flag is cleared and the
  // release requested; otherwise each later click would count as nested.
  r.d.Register(5006, [](int) { throw std::runtime_error("x"); });
  EXPECT_THROW(r.d.MenuCommand(5006), std::runtime_error);
  EXPECT_FALSE(r.d.InMenueHandler());
  EXPECT_EQ(r.events, (std::vector<std::string>{"start", "release"}));
}


}  // namespace MenuDispatcherTestFile
