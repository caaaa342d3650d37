#include "frame/NeighbourCache.h"
#include "frame/ParamHandler.h"
#include "frame/SettingsHelpers.h"

#include "tests/support/TestSupport.h"

#include <arpa/inet.h>
#include <linux/neighbour.h>
#include <net/if.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace NeighbourCacheTestFile {

std::uint32_t Ip(const char* text) {
  in_addr a{};
  EXPECT_EQ(::inet_pton(AF_INET, text, &a), 1) << text;
  return a.s_addr;
}

// The interfaces of a machine like the test machines: loopback first, two
// interfaces without address resolution, then the network card.
TEST(NeighbourCache, AdaptersAreTheInterfacesThatResolveAddressesNotTheRawIndexes) {
  const struct {
    const char* name;
    std::vector<TKernelInterface> interfaces;
    std::vector<int> adapters;
  } rows[] = {
      {"loopback and NOARP left out", {{1, IFF_LOOPBACK | IFF_UP}, {2, IFF_NOARP | IFF_BROADCAST}, {3, IFF_NOARP}, {4, IFF_UP | IFF_BROADCAST}}, {4}},
      {"a loopback that is down is left out too", {{1, IFF_LOOPBACK}, {2, IFF_BROADCAST | IFF_MULTICAST}}, {2}},
      {"numbered in the order of the indexes", {{7, IFF_UP}, {1, IFF_LOOPBACK | IFF_UP}, {3, IFF_UP}}, {3, 7}},
      {"only a loopback: no adapter at all", {{1, IFF_LOOPBACK | IFF_UP}}, {}},
  };
  for (const auto& r : rows) EXPECT_EQ(NumberAdapters(r.interfaces), r.adapters) << r.name;
}

TEST(NeighbourCache, AFlushRefreshesOnlyWhatTheAdapterLearnedOfTheLoggers) {
  const std::set<std::uint32_t> loggers = {Ip("192.168.1.50"), Ip("10.0.0.7")};
  const std::vector<std::uint8_t> mac = {0x02, 0, 0, 0, 0, 0x50};
  using R = TNeighbourRefresh;
  const struct {
    const char* name;
    TNeighbourEntry entry;
    TNeighbourRefresh refresh;
  } rows[] = {
      {"a logger's stale entry: asked again", {4, NUD_STALE, Ip("192.168.1.50"), mac}, R::MarkStale},
      {"a logger's reachable entry: asked again", {4, NUD_REACHABLE, Ip("10.0.0.7"), mac}, R::MarkStale},
      {"a logger's entry being checked", {4, NUD_DELAY, Ip("10.0.0.7"), mac}, R::MarkStale},
      {"a logger's failed lookup: dropped", {4, NUD_FAILED, Ip("10.0.0.7"), {}}, R::Drop},
      {"a logger's unfinished lookup: dropped", {4, NUD_INCOMPLETE, Ip("10.0.0.7"), {}}, R::Drop},
      {"a logger's entry an administrator made permanent", {4, NUD_PERMANENT, Ip("192.168.1.50"), mac}, R::Keep},
      {"a logger's entry without resolution", {4, NUD_NOARP, Ip("192.168.1.50"), mac}, R::Keep},
      {"a logger's entry on another interface", {5, NUD_STALE, Ip("192.168.1.50"), mac}, R::Keep},
      {"the gateway's entry", {4, NUD_STALE, Ip("192.168.1.1"), mac}, R::Keep},
      {"the loopback's entry", {1, NUD_NOARP, Ip("127.0.0.1"), {}}, R::Keep},
  };
  for (const auto& r : rows) EXPECT_EQ(RefreshOf(r.entry, 4, loggers), r.refresh) << r.name;
}

TEST(NeighbourCache, TheLoggersAreTheNumericAddressesOfTheUsedSlots) {
  const auto set = LoggerAddresses("192.168.1.50,192.168.1.51, 10.0.0.7 ,logger.local,,,,,,", "1,0,1,1,0,0,0,0,0,");
  EXPECT_EQ(set, (std::set<std::uint32_t>{Ip("192.168.1.50"), Ip("10.0.0.7")}));
  // A slot without a usage flag is not used.
  EXPECT_EQ(LoggerAddresses("192.168.1.50,10.0.0.7", "1"), (std::set<std::uint32_t>{Ip("192.168.1.50")}));
  EXPECT_TRUE(LoggerAddresses(",,,,,,,,,", "1,1,1,1,1,1,1,1,1,").empty());
  // A field after the eighth comma is no slot: the search does not connect to it.
  EXPECT_TRUE(LoggerAddresses(",,,,,,,,10.0.0.9,", "0,0,0,0,0,0,0,0,1,").empty());
}

// The machine's neighbour table as (interface, address) pairs that stay
// until someone deletes them (failed and unfinished lookups expire alone).
std::vector<std::pair<int, std::uint32_t>> LastingEntries() {
  std::vector<TNeighbourEntry> entries;
  EXPECT_TRUE(ReadNeighbourEntries(entries));
  std::vector<std::pair<int, std::uint32_t>> pairs;
  for (const auto& e : entries)
    if (!(e.State & (NUD_FAILED | NUD_INCOMPLETE))) pairs.emplace_back(e.Index, e.Address);
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

// A start of communication with the loggers on this machine's loopback (as
// every test and the demo have them) leaves the machine's table as it was,
// also when the tests run with the rights to change it.
TEST(NeighbourCache, AStartWithLoggersOnTheLoopbackLeavesTheMachinesNeighboursAlone) {
  testsupport::TempHome home;
  ParamHandler = new TParamHandler(home.Path("Telvano.Ini"));
  SetTCPCommunication(true);
  SetTCPIPAdresses("127.0.0.1,127.0.0.2,,,,,,,,");
  SetTCPUsage("1,1,0,0,0,0,0,0,0,");
  const auto before = LastingEntries();
  FlushArpCache();
  const auto after = LastingEntries();
  delete ParamHandler;
  ParamHandler = nullptr;
  std::vector<std::pair<int, std::uint32_t>> gone;
  std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(gone));
  EXPECT_TRUE(gone.empty()) << gone.size() << " entries of the machine were deleted";
}

}  // namespace NeighbourCacheTestFile
