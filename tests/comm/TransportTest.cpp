// The serial and TCP transports against the simulated logger.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "SimFixture.h"
#include "comm/LinkHelpers.h"
#include "comm/CommEvents.h"
#include "comm/Comms.h"
#include "comm/Ping.h"
#include "comm/Serial.h"
#include "comm/TcpCom.h"

namespace TransportTestFile {

using loggersim::LoggerSim;
using simfix::Frame;


// Reads until count bytes are there (the transport's own waits bound it).
std::string ReadBytes(TComm& comm, int count) {
  // Collects a reply that may arrive in pieces. After 200 tries it returns what it has, so a
  // missing reply shows up as a short string in the caller's comparison. The count must not exceed
  // the 70000 bytes of the buffer.
  std::string got;
  for (int tries = 0; tries < 200 && static_cast<int>(got.size()) < count; ++tries) {
    char buf[70000];
    int n = 0;
    // Only the missing bytes are requested, so nothing of a following reply is consumed. The
    // result is ignored because a read that ends early returns false and still delivers its bytes.
    comm.ReadComm(count - static_cast<int>(got.size()), n, buf);
    got.append(buf, static_cast<std::size_t>(n > 0 ? n : 0));
  }
  return got;
}

// Puts the simulated logger behind a pseudo-terminal and maps it as port 7, so that "COM7" in the
// tests opens the simulator.
class SerialOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    sim.AddLogger(simfix::Ldd("basic.LDD"));  // address 0x11 at 115200
    path = sim.StartPty();
    simfix::MapPort(7, path);
  }
  // The enumerator is shared by the whole process and would go on reporting this test's terminal
  // path.
  void TearDown() override { SetPortEnumerator({}); }
  LoggerSim sim;
  std::string path;
};

TEST(TransportNames, PortNumberComesFromTheDigitsOfACOMName) {
  struct Case {
    const char* name;
    int number;
  };
  // A Windows device prefix is accepted before COM. The path ending in 3 still gives -1, because
  // digits count only after COM, and COM without digits gives -1 too.
  for (const Case& c : {Case{"COM12", 12}, Case{"\\\\.\\COM12", 12}, Case{"/dev/pts/3", -1}, Case{"COMX", -1}}) {
    TComm comm(c.name, 115200, 0, 0);  // the base class opens nothing
    EXPECT_EQ(comm.ComPortNumber, c.number) << c.name;
  }
}

TEST_F(SerialOnPty, ExchangesFramesWithTheLogger) {
  TSerial comm("COM7", 115200, 0, 0);
  ASSERT_TRUE(comm.CommOK);
  EXPECT_TRUE(comm.Connected());
  EXPECT_EQ(comm.BaudRate(), 115200);
  EXPECT_EQ(sim.PortRate(), 115200);
  ASSERT_TRUE(comm.WriteText(Frame(0x11, "SE")));
  // The reply is 11 bytes long: the start byte 02, the letter h, eight digits and the end byte 03.
  EXPECT_EQ(ReadBytes(comm, 11), "\x02h00001A2B\x03");
  // A path works as a name too.
  comm.DisConnect();
  TSerial direct(path, 115200, 0, 0);
  ASSERT_TRUE(direct.CommOK);
  EXPECT_EQ(direct.ComPortNumber, -1);
  ASSERT_TRUE(direct.WriteText(Frame(0x11, "SE")));
  EXPECT_EQ(ReadBytes(direct, 11), "\x02h00001A2B\x03");
}

// 144000 is not one of the usual serial rates. PortRate reads the rate at the simulator's end, so
// it proves that the setting reached the line and not just the object.
TEST_F(SerialOnPty, AnyRateReachesTheLine) {
  TSerial comm("COM7", 144000, 0, 0);
  ASSERT_TRUE(comm.CommOK);
  EXPECT_EQ(sim.PortRate(), 144000);
  comm.SetBaudRate(1152000);
  EXPECT_EQ(comm.BaudRate(), 1152000);
  EXPECT_EQ(sim.PortRate(), 1152000);
}

// On a fast port the line rate differs from the requested one: 921600 becomes 1152000 and 19200
// becomes 1500000. BaudRate still reports 921600, so callers must not take it for the rate on the
// line.
TEST_F(SerialOnPty, FastFtdiPortGetsTheAdapterRateButKeepsTheProgramsRate) {
  simfix::MapPort(9, path, kPortFtdi, true);
  TSerial comm("COM9", 921600, 0, 0);
  ASSERT_TRUE(comm.CommOK);
  EXPECT_EQ(comm.BaudRate(), 921600);
  EXPECT_EQ(sim.PortRate(), 1152000);
  comm.SetBaudRate(19200);
  EXPECT_EQ(sim.PortRate(), 1500000);
  simfix::MapPort(9, path, kPortFtdi, false);  // an original driver: rates as given
  TSerial plain("COM9", 921600, 0, 0);
  EXPECT_EQ(sim.PortRate(), 921600);
}

TEST_F(SerialOnPty, SingleByteModeAtHighRatesWithASendDelay) {
  struct Case {
    int rate;
    bool single;
  };
  // The mode does not simply follow the height of the rate: 19200 uses it while 38400 and 57600 do
  // not. All cases pass a third argument of 2, the send delay.
  for (const Case& c : {Case{115200, true}, Case{19200, true}, Case{921600, true}, Case{38400, false},
                        Case{57600, false}}) {
    TSerial comm("COM7", c.rate, 2, 0);
    ASSERT_TRUE(comm.CommOK);
    ASSERT_TRUE(comm.WriteText("x"));
    EXPECT_EQ(comm.SingleCharComm, c.single) << c.rate;
  }
}

TEST_F(SerialOnPty, EmptyWritesAndReads) {
  TSerial comm("COM7", 115200, 0, 0);
  ASSERT_TRUE(comm.CommOK);
  // An empty write counts as a failure, whereas the empty read below succeeds and leaves the
  // caller's count untouched at 42.
  EXPECT_FALSE(comm.WriteComm(0, ""));
  int received = 42;
  char buf[8];
  EXPECT_TRUE(comm.ReadComm(0, received, buf));
  EXPECT_EQ(received, 42);
  EXPECT_FALSE(comm.ReadComm(4, received, buf));  // nothing comes: the time-out ends it
  EXPECT_EQ(received, 0);
}

// While released, the object keeps its rate but leaves the port alone: writes claim success, reads
// fail with a count of 0. ReAssign then opens the port again at the remembered 144000, although
// another user had set 115200 in between.
TEST_F(SerialOnPty, ReleasedPortIsIdleAndReassignRestoresTheRate) {
  TSerial comm("COM7", 115200, 0, 0);
  ASSERT_TRUE(comm.CommOK);
  comm.SetBaudRate(144000);
  comm.Release();
  EXPECT_TRUE(comm.ComReleased);
  EXPECT_FALSE(comm.Connected());
  EXPECT_TRUE(comm.WriteText(Frame(0x11, "SE")));  // succeeds without writing
  int received = 42;
  char buf[16];
  EXPECT_FALSE(comm.ReadComm(11, received, buf));
  EXPECT_EQ(received, 0);  // never the caller's stale count
  EXPECT_TRUE(sim.ReceivedFrames().empty());
  // Another program may use the port meanwhile.
  TSerial other("COM7", 115200, 0, 0);
  EXPECT_TRUE(other.CommOK);
  // The port is exclusive while open, so the other user has to leave before it can be taken back.
  other.DisConnect();
  comm.ReAssign();
  EXPECT_FALSE(comm.ComReleased);
  EXPECT_TRUE(comm.Connected());
  EXPECT_EQ(comm.BaudRate(), 144000);
  EXPECT_EQ(sim.PortRate(), 144000);
}

TEST_F(SerialOnPty, PortIsExclusiveWhileOpen) {
  TSerial comm("COM7", 115200, 0, 0);
  ASSERT_TRUE(comm.CommOK);
  TSerial second("COM7", 115200, 0, 0);
  // Root may open a port taken exclusively; everybody else may not.
  if (geteuid() != 0) {
    EXPECT_FALSE(second.CommOK);
  }
}

TEST_F(SerialOnPty, ABurstOfABankIsReadWithoutLoss) {
  std::vector<std::uint8_t> bank(33792);
  // i * 7 alone would repeat every 256 bytes. Adding i / 256 shifts each block, so byte 0 is 0 but
  // byte 256 is 1, and a lost or swapped block changes the comparison.
  for (std::size_t i = 0; i < bank.size(); ++i) bank[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  sim.Logger(0).SetBank(0, bank);
  TSerial comm("COM7", 115200, 0, 0);
  ASSERT_TRUE(comm.CommOK);
  ASSERT_TRUE(comm.WriteText(Frame(0x11, "DL", "0")));
  // Wait until the whole bank sits in the input before reading it at once:
  // the kernel alone would hold no more than 4095 bytes.
  std::uint32_t queued = 0;
  // Polls for at most 2000 rounds of 5 ms, about 10 seconds, and leaves early once all 33792 bytes
  // are queued.
  for (int i = 0; i < 2000 && queued < bank.size(); ++i) {
    queued = comm.BytesInQueue();
    if (queued < bank.size()) ShortDelay(5);
  }
  ASSERT_EQ(queued, bank.size());
  std::string got = ReadBytes(comm, static_cast<int>(bank.size()));
  EXPECT_EQ(got, std::string(bank.begin(), bank.end()));
}

TEST_F(SerialOnPty, ClosingThePortWakesABlockedRead) {
  TSerial comm("COM7", 115200, 0, 0);
  ASSERT_TRUE(comm.CommOK);
  // The long time-out keeps the reader blocked, so that only closing the port can end the read
  // soon.
  comm.SetTimeOut(0, 0, 30000, 1, 40);
  std::atomic<bool> returned{false};
  std::thread reader([&] {
    int n = 0;
    char buf[16];
    comm.ReadComm(16, n, buf);
    returned = true;
  });
  // Gives the reader time to enter ReadComm before the port is closed under it.
  ShortDelay(100);
  auto t0 = std::chrono::steady_clock::now();
  comm.DisConnect();
  // The reader uses comm and returned by reference, so it must be joined before they go out of
  // scope.
  reader.join();
  EXPECT_TRUE(returned);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
}

// Port 0 lets the system choose a free port. Tests must connect to the number StartTcp returns.
class TcpToSim : public ::testing::Test {
 protected:
  void SetUp() override {
    sim.AddLogger(simfix::Ldd("basic.LDD"));
    port = sim.StartTcp(0);
  }
  LoggerSim sim;
  int port = 0;
};

// The constructor only stores the target; the first write opens the connection. With no serial
// line behind it, the rate reads as 0 and setting time-outs fails.
TEST_F(TcpToSim, ConnectsOnFirstUseAndExchangesFrames) {
  TTcpCom comm("127.0.0.1", std::to_string(port));
  EXPECT_FALSE(comm.Connected());
  EXPECT_EQ(comm.CommName, "TCP 127.0.0.1");
  ASSERT_TRUE(comm.WriteText(Frame(0x11, "SE")));
  EXPECT_TRUE(comm.Connected());
  EXPECT_EQ(ReadBytes(comm, 11), "\x02h00001A2B\x03");
  EXPECT_EQ(comm.BaudRate(), 0);
  EXPECT_FALSE(comm.SetTimeOut(0, 1, 100, 1, 40));  // no serial handle
}

TEST_F(TcpToSim, ShortReadEndsAfterInactivity) {
  TTcpCom comm("127.0.0.1", std::to_string(port));
  ASSERT_TRUE(comm.WriteText(Frame(0x11, "SE")));
  char buf[32];
  int n = 0;
  // Asking for 20 bytes when the reply has 11 returns false, yet n and the buffer hold the 11 that
  // came. False means incomplete, not empty.
  EXPECT_FALSE(comm.ReadComm(20, n, buf));
  EXPECT_EQ(n, 11);
}

TEST_F(TcpToSim, ReconnectsAfterTheLoggerDroppedTheLink) {
  // The simulator cuts the link after 5 bytes of the LR reply, which is why the read below ends
  // with n at 5.
  sim.Logger(0).AddFault({loggersim::FaultKind::DropLink, "LR", 5, 1});
  TTcpCom comm("127.0.0.1", std::to_string(port));
  ASSERT_TRUE(comm.WriteText(Frame(0x11, "LR")));
  char buf[4096];
  int n = 0;
  EXPECT_FALSE(comm.ReadComm(200, n, buf));
  EXPECT_EQ(n, 5);
  EXPECT_FALSE(comm.Connected());
  ASSERT_TRUE(comm.WriteText(Frame(0x11, "SE")));  // connects again
  EXPECT_EQ(ReadBytes(comm, 11), "\x02h00001A2B\x03");
  EXPECT_EQ(sim.LinkDrops(), 1);
}

TEST_F(TcpToSim, PacketWritesWorkOverTcp) {
  TTcpCom comm("127.0.0.1", std::to_string(port));
  std::string frame = Frame(0x11, "SE");
  std::vector<std::uint32_t> progress;
  // The callback gets the full length each time and a running sum of what was sent, not the size
  // of the last packet.
  comm.OnPacketSentProc = [&](std::uint32_t& total, std::uint32_t& sent) {
    EXPECT_EQ(total, frame.size());
    progress.push_back(sent);
  };
  ASSERT_TRUE(comm.WriteCommPacket(static_cast<std::uint32_t>(frame.size()), 4, 0, frame.data()));
  // The SE frame has 6 bytes: 04, two address digits, two command letters and 05. Packets of 4
  // split it into 4 and 2, so the sums are 4 and 6.
  EXPECT_EQ(progress, (std::vector<std::uint32_t>{4, 6}));
  EXPECT_EQ(ReadBytes(comm, 11), "\x02h00001A2B\x03");
}

TEST_F(TcpToSim, PingAnswersThroughTheDevicePortAndPostsActivity) {
  std::vector<std::int64_t> events;
  SetCommEventSink([&](std::uint32_t msg, std::int64_t w, std::int64_t) {
    if (msg == kMsgCommEvent) events.push_back(w);
  });
  EXPECT_TRUE(PingHost("127.0.0.1", port));
  // A closed port still tells that the host is up.
  EXPECT_TRUE(IcmpEcho("127.0.0.1", 200, 1));
  // The .invalid ending is reserved and never resolves, so this fails at the name lookup whatever
  // the network.
  EXPECT_FALSE(PingHost("no-such-host.invalid", port));
  // The sink holds a reference to the local events vector and must be removed before the test
  // returns.
  SetCommEventSink({});
  // Three calls were made but just two activity events are expected.
  EXPECT_EQ(events, (std::vector<std::int64_t>{7001, 7001}));
}

TEST_F(TcpToSim, RefusedConnectionFailsWithConnectError) {
  TTcpCom comm("127.0.0.1", "1");  // nothing listens on port 1
  EXPECT_FALSE(comm.Connect());
  // A failed Connect leaves its reason in fError, where callers can read it after the false
  // result.
  EXPECT_EQ(comm.fError, 10001);
  EXPECT_FALSE(comm.Connected());
}


}  // namespace TransportTestFile
