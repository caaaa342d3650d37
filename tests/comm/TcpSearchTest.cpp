// The TCP search over loopback addresses against the simulated logger: only
// the address where a device answers is listed (the others answer the ping
// through the transport's connect fallback, but no device is there).
#include <gtest/gtest.h>

#include <filesystem>

#include "frame/ParamHandler.h"
#include "frame/SettingsHelpers.h"
#include "comm/TcpSearch.h"
#include "platform/UiService.h"
#include "settings/TextHelpers.h"
#include "tests/comm/RuntimeFolder.h"
#include "tests/comm/SimFixture.h"
#include "tests/support/TempFolder.h"

namespace TcpSearchTestFile {


class TcpSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ParamHandler = new TParamHandler(folder.File("telvano.Ini"));
    sim.AddLogger(simfix::Ldd("basic.LDD"));
    port = sim.StartTcp(0);
  }
  void TearDown() override {
    sim.Stop();
    delete ParamHandler;
    ParamHandler = nullptr;
  }
  TTcpSearch Search(const std::string& first, const std::string& last) {
    TTcpSearch search;
    search.DevicePort = std::to_string(port);
    for (std::size_t i = 0; i < 4; ++i) {
      search.Start[i] = ExtractWord(i + 1, first, ".");
      search.Stop[i] = ExtractWord(i + 1, last, ".");
    }
    return search;
  }
  bool MemoHas(const TTcpSearch& s, const std::string& line) {
    return std::find(s.Memo.begin(), s.Memo.end(), line) != s.Memo.end();
  }

  TempFolder folder;
  ScopedRuntimeFolder runtime;  // the settings file's change notice looks for windows
  loggersim::LoggerSim sim;
  int port = 0;
};

TEST_F(TcpSearchTest, OnlyTheSimulatorIsListedAndCanBeTakenForCommunication) {
  TTcpSearch search = Search("127.0.0.1", "127.0.0.2");
  platform::ScriptedUi ui;
  ui.ExpectQuestion(platform::Answer::Yes, "Found:\r127.0.0.1\r");
  platform::ScopedUi scoped(ui);
  search.Search();
  EXPECT_EQ(search.DeviceList, std::vector<std::string>{"127.0.0.1"});
  EXPECT_TRUE(MemoHas(search, "127.0.0.1 pinged successfully!"));
  EXPECT_TRUE(MemoHas(search, "127.0.0.1 is a Zorq device!"));
  EXPECT_TRUE(MemoHas(search, "127.0.0.2 pinged successfully!"));
  EXPECT_FALSE(MemoHas(search, "127.0.0.2 is a Zorq device!"));
  EXPECT_EQ(ui.Pending(), 0u);
  // The device asked the broadcast, nothing else.
  const auto frames = sim.ReceivedFrames();
  ASSERT_FALSE(frames.empty());
  for (const auto& f : frames) EXPECT_EQ(f.Command, "NA");
  EXPECT_EQ(GetTCPSearchAddressText(), "127.0.0.1");
  EXPECT_TRUE(GetTCPCommunication());
}

TEST_F(TcpSearchTest, NothingFoundIsSaidAndNothingStored) {
  platform::ScriptedUi ui;
  ui.ExpectMessage("No Zorq device found!").ExpectMessage("No Zorq device found!");
  platform::ScopedUi scoped(ui);
  // A stop octet below its start octet: nothing is tried.
  TTcpSearch empty = Search("127.0.0.5", "127.0.0.1");
  empty.Search();
  EXPECT_TRUE(empty.Memo.empty());
  // Hosts that are up but hold no device.
  TTcpSearch none = Search("127.0.0.2", "127.0.0.2");
  none.Search();
  EXPECT_TRUE(none.DeviceList.empty());
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_EQ(GetTCPSearchAddressText(), "");
}

TEST_F(TcpSearchTest, TheRangeComesFromTheSettingsAndGoesBackOnClosing) {
  TTcpSearch search;
  EXPECT_EQ(search.Start, (std::array<std::string, 4>{"192", "168", "1", "40"}));
  EXPECT_EQ(search.Stop, (std::array<std::string, 4>{"192", "168", "1", "71"}));
  search.Start[3] = "50";
  search.Stop[2] = "2";
  search.StoreRange();
  EXPECT_EQ(GetTCPSearchStart(), "192.168.1.50");
  EXPECT_EQ(GetTCPSearchStop(), "192.168.2.71");
  TTcpSearch again;
  EXPECT_EQ(again.Start[3], "50");
}


}  // namespace TcpSearchTestFile
