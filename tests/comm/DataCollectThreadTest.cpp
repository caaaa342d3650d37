// The download collect thread: its collect gap per link, and a request
// that ends by cancel, by the gap, or when the bytes are there.
#include <gtest/gtest.h>

#include <thread>

#include "SimFixture.h"
#include "comm/DataCollectThread.h"
#include "comm/Serial.h"
#include "comm/TcpCom.h"

namespace DataCollectThreadTestFile {

using loggersim::LoggerSim;


TEST(DataCollectThread, TheCollectGapFollowsThePortKindAndRate) {
  LoggerSim sim;
  sim.AddLogger(simfix::Ldd("basic.LDD"));
  const std::string pty = sim.StartPty();
  struct Case {
    int kind, rate, gap;
  };
  for (const Case& c : {Case{kPortNative, 115200, 5000}, Case{kPortNative, 38400, 15000},
                        Case{kPortFtdi, 1500000, 384}, Case{kPortBluetooth, 115200, 5000},
                        Case{kPortNative, 19200, 2000}, Case{kPortAtmel, 115200, 2000},
                        Case{kPortSiLabs, 1152000, 2000}}) {
    simfix::MapPort(7, pty, c.kind);
    TSerial comm("COM7", c.rate, 0, 0);
    ASSERT_TRUE(comm.CommOK);
    EXPECT_EQ(CollectTimeOutFor(comm), c.gap) << c.kind << " " << c.rate;
  }
  SetPortEnumerator({});
  TTcpCom tcp("127.0.0.1", "5890");
  EXPECT_EQ(CollectTimeOutFor(tcp), 2000);  // [COM] TCPDownloadTimeOut
}

TEST(DataCollectThread, RequestsEndWithTheBytesOrTheGapAndCanBeCancelled) {
  LoggerSim sim;
  sim.AddLogger(simfix::Ldd("basic.LDD"));
  TTcpCom comm("127.0.0.1", std::to_string(sim.StartTcp(0)));
  TDataCollectThread collect(&comm, 200);
  std::vector<std::uint8_t> buf(64);
  // Nothing comes: the gap ends the request with nothing.
  EXPECT_FALSE(collect.Collect(64, buf.data()));
  EXPECT_EQ(collect.AnzahlGelesen(), 0);
  EXPECT_TRUE(collect.DatenGelesen());
  // The bytes of an answer: 11 of them end the request at once.
  ASSERT_TRUE(comm.WriteText(simfix::Frame(0x11, "SE")));
  ASSERT_TRUE(collect.Collect(11, buf.data()));
  EXPECT_EQ(std::string(buf.begin(), buf.begin() + 11), "\x02h00001A2B\x03");
  // A long gap is cut short by a cancel from another thread.
  TDataCollectThread slow(&comm, 600000);
  std::thread canceller([&] {
    while (!slow.Started()) std::this_thread::yield();
    slow.Cancel();
  });
  EXPECT_FALSE(slow.Collect(64, buf.data()));
  canceller.join();
  // The same size twice keeps the buffer and zeroes it.
  collect.SetNumberOfBytesToRead(11);
  const std::uint8_t* before = collect.Data().data();
  collect.SetNumberOfBytesToRead(11);
  EXPECT_EQ(collect.Data().data(), before);
  EXPECT_EQ(collect.Data(), std::vector<std::uint8_t>(11, 0));
  EXPECT_FALSE(collect.DatenGelesen());
}

TEST(DataCollectThread, WithoutAProcessWideInstanceNothingIsCollected) {
  FreeDataCollectThread();
  std::uint8_t buf[4];
  EXPECT_FALSE(WaitForCollectedData(4, buf));
}


}  // namespace DataCollectThreadTestFile
