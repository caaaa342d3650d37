/*
 * Checks the telemetry server, first its text and byte formats alone, then the running core over
 * local connections. A viewer asks for the setting on one port, and the answer ends with the
 * refresh time granted; on the other port it receives packages of float values. Radio bytes
 * written to pty pass through the read thread, the ring and the radio input before they show up in
 * those packages. The server works in the event loop of the test, so each wait goes through
 * PumpUntil, which keeps the loop running.
 */
#include "live/TeleServerCore.h"

#include <cmath>
#include <thread>

#include <QTcpServer>

#include "tests/live/TeleServerFixture.h"
#include "tests/settings/LogCapture.h"

namespace TeleServerCoreTestFile {

// The command must match in case but may have more letters behind it, as in GetSettingX. The
// number is rounded down to a multiple of 10 and is at least 10: 125 gives 120, while 5 and -20
// give 10. Without a number it still counts as a request, but one without a refresh time.
TEST(TeleServerProtocol, SettingRequests) {
  struct Row {
    const char* text;
    bool request;
    bool number;
    int refresh;
  } rows[] = {
      {"GetSetting 100\r\n", true, true, 100}, {"GetSetting 5", true, true, 10},
      {"GetSetting 125", true, true, 120},     {"GetSetting 15\r\n", true, true, 10},
      {"getsetting 100", false, false, 0},     {"GetSetting abc", true, false, 0},
      {"GetSetting", true, false, 0},          {"GetSetting -20", true, true, 10},
      {"Hello 100", false, false, 0},          {"GetSettingX 50", true, true, 50},
  };
  for (const Row& r : rows) {
    const TSettingRequest q = ParseSettingRequest(r.text);
    EXPECT_EQ(q.IsRequest, r.request) << r.text;
    EXPECT_EQ(q.HasNumber, r.number) << r.text;
    if (r.number) {
      EXPECT_EQ(q.RefreshTime, r.refresh) << r.text;
    }
  }
  // Each control character is shown as a dot, and long text is cut to 200 characters.
  EXPECT_EQ(ShownReceivedText("Get\r\n\x01x"), "Get...x");
  EXPECT_EQ(ShownReceivedText(std::string(300, 'a')).size(), 200u);
}

TEST(TeleServerProtocol, DataPackageBytes) {
  const std::string p = BuildDataPackage({1.0f, -2.0f});
  // 1.0f = 00 00 80 3F, -2.0f = 00 00 00 C0; sum 0x80 + 0x3F + 0xC0 = 0x17F -> 0x7F
  const std::string expected("\x2d\x02\x00\x00\x80\x3F\x00\x00\x00\xC0\x7F\xD2", 12);
  EXPECT_EQ(p, expected);
  // Two bytes before the values and two after them: 7 * 4 + 4 = 32.
  EXPECT_EQ(BuildDataPackage(std::vector<float>(7)).size(), 32u);
}

TEST(TeleServerProtocol, CaptionAddress) {
  struct Row {
    const char* what;
    std::vector<TServerInterface> list;
    const char* address;
  } rows[] = {
      {"loopback only", {{true, true, {"127.0.0.1"}}}, "127.0.0.1"},
      {"loopback and LAN", {{true, true, {"127.0.0.1"}}, {true, false, {"192.168.1.20"}}}, "192.168.1.20"},
      {"down interface", {{false, false, {"10.0.0.5"}}, {true, false, {"192.168.1.20"}}}, "192.168.1.20"},
      {"only a down one", {{true, true, {"127.0.0.1"}}, {false, false, {"10.0.0.5"}}}, "127.0.0.1"},
      {"IPv6 only", {{true, false, {}}}, "127.0.0.1"},
  };
  for (const Row& r : rows) EXPECT_EQ(CaptionAddress(r.list), r.address) << r.what;
}

TEST_F(TeleServerTest, SettingReplyIsReadableAndEndsWithTheRefreshTime) {
  Start();
  auto s = Connect(core->SettingPortInUse());
  const std::string reply = AskSetting(*s, "GetSetting 100\r\n");
  const std::string tail = "Supported RefreshTime: 100";
  ASSERT_GE(reply.size(), tail.size());
  // No line end follows the refresh time, so the setting text is what remains once this tail is
  // cut off.
  EXPECT_EQ(reply.substr(reply.size() - tail.size()), tail);
  const std::string text = reply.substr(0, reply.size() - tail.size());
  TSetting back;
  ASSERT_TRUE(ReadSettingText(std::string_view(text), back));
  ASSERT_TRUE(back.ChannelSetting);
  ASSERT_EQ(back.ChannelSetting->Count(), 7);
  const char* names[] = {"Speed", "LONGITUDE", "Temp", "ServPCount", "T_HHMM", "T_MMSS", "TeleStatus"};
  // Three channels of the logger come first, then four of the server itself. Whatever their
  // resolution in the logger, all are announced with 32 bits and storage type F, matching the
  // floats of the data packages.
  for (int i = 0; i < 7; ++i) {
    const TLoggerChannel& d = back.ChannelSetting->GetObject(i)->Data;
    EXPECT_EQ(d.Name.Name.str(), names[i]);
    EXPECT_EQ(d.Status.Resolution, 32);
    EXPECT_EQ(d.User.StorageType.str(), "F");
  }
  EXPECT_EQ(core->CurrentRefreshTime(), 100);
  // Lower case, and a request without a number, get no reply.
  EXPECT_EQ(AskSetting(*s, "getsetting 100\r\n"), "");
  EXPECT_EQ(AskSetting(*s, "GetSetting abc\r\n"), "");
  const std::string r125 = AskSetting(*s, "GetSetting 125");
  EXPECT_NE(r125.find("Supported RefreshTime: 120"), std::string::npos);
}

// The window listens before its channel setup has run: a viewer asking then
// gets no answer (a reply without setting lines would read as a setting
// without channels) until the setup is done, and then the whole setting; a
// data viewer that came before gets the radio values once it is done.
TEST_F(TeleServerTest, ViewersBeforeTheChannelSetupAreServedWhenItIsDone) {
  // The core is built here and not by Start(), because the viewers have to connect between
  // StartListening and SetChannels.
  core = std::make_unique<TTeleServerCore>(*logger, ds.get(), settings, clock);
  // Six bytes are the three 16-bit words that the radio vector below carries.
  core->VectorSize = [](TBasicLogger&) { return 6; };
  ASSERT_TRUE(core->StartListening());
  auto set = Connect(core->SettingPortInUse());
  // The request is not lost: the same connection gets its answer further down without asking
  // again.
  EXPECT_EQ(AskSetting(*set, "GetSetting 100\r\n"), "");
  auto data = Connect(core->DataPortInUse());
  ASSERT_TRUE(PumpUntil([&] { return core->DataClientCount() == 1; }));

  ASSERT_EQ(core->SetChannels(), TTeleServerCore::TSetupResult::Ok);
  std::string reply;
  const std::string tail = "Supported RefreshTime: 100";
  // The reply may arrive in pieces, so the pieces are collected until the text ends with the
  // refresh time.
  ASSERT_TRUE(PumpUntil([&] {
    reply += set->readAll().toStdString();
    return reply.size() >= tail.size() && reply.substr(reply.size() - tail.size()) == tail;
  }));
  TSetting back;
  ASSERT_TRUE(ReadSettingText(std::string_view(reply.substr(0, reply.size() - tail.size())), back));
  ASSERT_TRUE(back.ChannelSetting);
  EXPECT_EQ(back.ChannelSetting->Count(), 7);  // three switched on and the four server channels
  EXPECT_EQ(core->CurrentRefreshTime(), 100);

  // The data viewer: Speed 1234 digits -> 123.4, LONGITUDE 200 -> -160,
  // Temp 45, once the read thread runs.
  ASSERT_TRUE(PumpUntil([&] { return core->ReadThread() && !core->ReadThread()->Suspended(); }));
  const std::string vec = RadioVector({1234, 200, 45});
  // The second package is only there to confirm the first, which is not released from the ring
  // before a follower arrives.
  pty.Write(RadioPackage(1, vec) + RadioPackage(2, vec));
  std::string buf;
  std::vector<float> last;
  // Data packages go out before the radio values are in, so the wait is for the Temp value of 45
  // and not for the first package.
  ASSERT_TRUE(PumpUntil(
      [&] {
        buf += data->readAll().toStdString();
        for (auto& p : Packages(buf, 7)) last = p;
        return !last.empty() && last[2] == 45.0f;
      },
      5000));
  EXPECT_NEAR(last[0], 123.4f, 1e-3);
  EXPECT_EQ(last[1], -160.0f);
}

// A setting without switched-on channels: the setup fails and both ports
// are closed at once, before the window tells the user and closes.
TEST_F(TeleServerTest, AFailedChannelSetupClosesBothPorts) {
  for (int i = 0; i < logger->Setting.ChannelSetting->Count(); ++i)
    logger->Setting.ChannelSetting->GetObject(i)->SetSwitchedOn(false);
  core = std::make_unique<TTeleServerCore>(*logger, ds.get(), settings, clock);
  core->VectorSize = [](TBasicLogger&) { return 6; };
  ASSERT_TRUE(core->StartListening());
  // The numbers are noted while the ports are open; they are tried again after the failure.
  const std::uint16_t settingPort = core->SettingPortInUse(), dataPort = core->DataPortInUse();
  auto set = Connect(settingPort);
  auto data = Connect(dataPort);
  // Both viewers must have been accepted first, otherwise the counts of 0 below would prove
  // nothing.
  ASSERT_TRUE(PumpUntil([&] { return core->DataClientCount() == 1 && core->SettingClientCount() == 1; }));
  EXPECT_EQ(AskSetting(*set, "GetSetting 100"), "");

  EXPECT_EQ(core->SetChannels(), TTeleServerCore::TSetupResult::NoChannels);
  EXPECT_EQ(core->DataClientCount(), 0);
  EXPECT_EQ(core->SettingClientCount(), 0);
  // The viewers notice the closing only once their own socket events have run.
  EXPECT_TRUE(PumpUntil([&] {
    return set->state() == QAbstractSocket::UnconnectedState && data->state() == QAbstractSocket::UnconnectedState;
  }));
  for (std::uint16_t port : {settingPort, dataPort}) {
    QTcpSocket late;
    late.connectToHost("127.0.0.1", port);
    EXPECT_FALSE(late.waitForConnected(1000)) << port;
  }
}

// A data connection keeps the refresh time that was current when it was accepted. The first comes
// after a request for 100, the second, from another address, after one for 50, and the later
// request must not speed up the first.
TEST_F(TeleServerTest, TwoClientsGetTheirOwnRefreshTimes) {
  Start();
  auto set = Connect(core->SettingPortInUse());
  AskSetting(*set, "GetSetting 100");
  auto slow = Connect(core->DataPortInUse());
  // Waiting here matters: if 50 were requested before this connection was accepted, it could get
  // that time instead of 100.
  ASSERT_TRUE(PumpUntil([&] { return core->DataClientCount() == 1; }));
  AskSetting(*set, "GetSetting 50");
  auto fast = Connect(core->DataPortInUse(), "127.0.0.2");
  ASSERT_TRUE(PumpUntil([&] { return core->DataClientCount() == 2; }));
  std::string bs, bf;
  std::vector<std::vector<float>> ps, pf;
  ASSERT_TRUE(PumpUntil(
      [&] {
        bs += slow->readAll().toStdString();
        bf += fast->readAll().toStdString();
        for (auto& p : Packages(bs, 7)) ps.push_back(p);
        for (auto& p : Packages(bf, 7)) pf.push_back(p);
        return ps.size() >= 4 && pf.size() >= 4;
      },
      10000));
  // Value 3 is ServPCount. It rises by 10 from package to package at refresh time 100 and by 5 at
  // 50, so a skipped or repeated package would show as another difference.
  for (std::size_t i = 1; i < ps.size(); ++i) EXPECT_EQ(ps[i][3] - ps[i - 1][3], 10.0f);
  for (std::size_t i = 1; i < pf.size(); ++i) EXPECT_EQ(pf[i][3] - pf[i - 1][3], 5.0f);
}

// Both requests are written before either answer is read, so a reply kept in one place for all
// clients would mix the two texts or refresh times.
TEST_F(TeleServerTest, TwoSettingClientsAskingAtOnceEachGetTheirOwnReply) {
  Start();
  auto a = Connect(core->SettingPortInUse());
  auto b = Connect(core->SettingPortInUse());
  a->write("GetSetting 100");
  b->write("GetSetting 50");
  std::string ra, rb;
  PumpUntil(
      [&] {
        ra += a->readAll().toStdString();
        rb += b->readAll().toStdString();
        return ra.find("RefreshTime: ") != std::string::npos && rb.find("RefreshTime: ") != std::string::npos &&
               ra.size() > ra.find("RefreshTime: ") + 14 && rb.size() > rb.find("RefreshTime: ") + 13;
      },
      5000);
  EXPECT_EQ(ra.substr(ra.size() - 26), "Supported RefreshTime: 100");
  EXPECT_EQ(rb.substr(rb.size() - 25), "Supported RefreshTime: 50");
}

TEST_F(TeleServerTest, RadioValuesReachTheClientsThroughTheCalibration) {
  Start();
  auto c = Connect(core->DataPortInUse());
  ASSERT_TRUE(PumpUntil([&] { return core->DataClientCount() == 1; }));
  ASSERT_TRUE(PumpUntil([&] { return core->ReadThread() && !core->ReadThread()->Suspended(); }));
  // Speed 1234 digits -> 123.4, LONGITUDE 200 -> -160, Temp 45.
  const std::string vec = RadioVector({1234, 200, 45});
  pty.Write(RadioPackage(1, vec) + RadioPackage(2, vec));
  std::string buf;
  std::vector<float> last;
  // Value 6 is TeleStatus, which leaves 0 with the first good radio package; the other values
  // belong to the same package.
  ASSERT_TRUE(PumpUntil(
      [&] {
        buf += c->readAll().toStdString();
        for (auto& p : Packages(buf, 7)) last = p;
        return !last.empty() && last[6] != 0.0f;
      },
      5000));
  EXPECT_NEAR(last[0], 123.4f, 1e-3);
  EXPECT_EQ(last[1], -160.0f);
  EXPECT_EQ(last[2], 45.0f);
  EXPECT_EQ(last[6], 108.5f);  // 217 / 2 after the first good package
  // Two packages were sent, but the second still waits in the ring for a follower.
  EXPECT_EQ(core->Radio().OKPackages, 1);
}

TEST_F(TeleServerTest, LastClientLeavingStopsTheLoggerAndTheNextResetsTheRing) {
  Start();
  auto c = Connect(core->DataPortInUse());
  ASSERT_TRUE(PumpUntil([&] { return core->DataClientCount() == 1; }));
  // Takes away what the server has sent to the logger so far, so that an RA found below was sent
  // after the client left.
  pty.ReadAvailable();
  c->disconnectFromHost();
  ASSERT_TRUE(PumpUntil([&] { return core->DataClientCount() == 0; }));
  std::string sent;
  ASSERT_TRUE(PumpUntil([&] {
    sent += pty.ReadAvailable();
    return sent.find("RA") != std::string::npos;
  }));
  // The read thread stays alive without clients and goes on filling the ring; only the timer for
  // sending stops.
  EXPECT_FALSE(core->ReadThread()->Finished());
  EXPECT_FALSE(core->TransmissionTimerActive());
  const int written = core->Ring().WritePosition();
  pty.Write("garbage");  // all seven bytes in, not only the first read of them
  // The ring must hold the garbage before the next client connects, or finding it empty afterwards
  // would not show a reset.
  ASSERT_TRUE(PumpUntil([&] { return core->Ring().WritePosition() == written + 7; }));
  auto d = Connect(core->DataPortInUse());
  ASSERT_TRUE(PumpUntil([&] { return core->DataClientCount() == 1; }));
  EXPECT_EQ(core->Ring().ByteAvailable(), 0);
}

TEST_F(TeleServerTest, NonReadingDataClientSkipsPackagesAndHoldsUpNoOne) {
  LogCapture log;
  SetManyChannels(logger->Setting, 250);  // long packages and a short cycle: the connection fills soon
  settings.ServerCycleTime = 1;
  Start();
  // 250 channels of the logger and the 4 of the server, which makes a package of 4 * 254 + 4 =
  // 1020 bytes.
  const int n = 254;
  const std::int64_t packageSize = 4 * n + 4;
  // This peer never reads, so its connection fills up while the second client reads normally.
  SilentPeer silent(core->DataPortInUse());
  ASSERT_TRUE(silent.Connected());
  auto reader = Connect(core->DataPortInUse());
  ASSERT_TRUE(PumpUntil([&] { return core->DataClientCount() == 2; }));
  std::string buf;
  std::vector<float> counts;
  std::int64_t maxPending = 0;
  PumpUntil(
      [&] {
        maxPending = std::max(maxPending, core->MaxPendingDataBytes());
        buf += reader->readAll().toStdString();
        // ServPCount is the first of the four server channels at the end, here value 250.
        for (auto& p : Packages(buf, n)) counts.push_back(p[static_cast<std::size_t>(n - 4)]);
        return counts.size() >= 300 && core->SkippedPackages() > 0;
      },
      20000);
  ASSERT_GE(counts.size(), 300u);
  // A step of 1 each time means the reading client missed no package because of the silent one.
  for (std::size_t i = 1; i < counts.size(); ++i) ASSERT_EQ(counts[i] - counts[i - 1], 1.0f) << i;
  EXPECT_GT(core->SkippedPackages(), 0u) << "the connection never filled";
  // At most two packages, 2040 bytes, may wait for a client; beyond that, packages are skipped,
  // and the client stays connected.
  EXPECT_LE(maxPending, 2 * packageSize);
  EXPECT_EQ(core->DataClientCount(), 2);
  int stalls = 0;
  for (const auto& l : log.Lines()) stalls += l.find("TeleServer: Not all data sent to 127.0.0.1") != std::string::npos;
  EXPECT_GE(stalls, 1);
}

// While a reply is still waiting to go out, further requests of that client are ignored, so a
// flood cannot pile up replies in memory. A client that does not take its reply within 2500 ms is
// dropped.
TEST_F(TeleServerTest, FloodingSettingClientHoldsOneReplyAndTimesOut) {
  LogCapture log;
  SetManyChannels(logger->Setting, 250);  // a long reply, so that the connection fills
  Start();
  auto flood = Connect(core->SettingPortInUse(), "127.0.0.1", true);
  std::string one;
  for (const auto& l : core->SettingText()) one += l + "\r\n";
  // The setting lines with their line ends, plus the 26 characters of "Supported RefreshTime:
  // 100".
  const std::int64_t replySize = static_cast<std::int64_t>(one.size()) + 26;
  std::int64_t maxPending = 0;
  for (int i = 0; i < 1000; ++i) {
    flood->write("GetSetting 100\r\n");
    flood->flush();
    // Gives the server 2 ms of event loop after each request, so that requests are handled during
    // the flood and not all at its end.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
    PumpUntil([&] { return std::chrono::steady_clock::now() > until; });
    maxPending = std::max(maxPending, core->PendingSettingBytes());
  }
  PumpUntil([&] { return core->PendingSettingBytes() > 0; }, 3000);
  maxPending = std::max(maxPending, core->PendingSettingBytes());
  EXPECT_LE(maxPending, replySize);
  int ignoredLines = 0;
  for (const auto& l : core->MemoLines()) ignoredLines += l.find("request ignored") != std::string::npos;
  // One memo line at most per reply, however many requests were ignored meanwhile, so the flood
  // does not fill the memo either.
  EXPECT_LE(ignoredLines, core->RepliesSent());
  const int replies = core->RepliesSent();
  // The timeout below needs a reply that is still waiting; had the system's buffers taken them
  // all, there would be nothing to time out.
  ASSERT_GT(core->PendingSettingBytes(), 0) << "the kernel took every reply: " << replies << " of " << replySize;
  // The test's own clock is moved, so nothing has to wait. At 2499 ms the client is still there,
  // one more millisecond drops it.
  now += 2499;
  core->CheckSettingTimeouts();
  EXPECT_EQ(core->SettingClientCount(), 1);
  now += 1;
  core->CheckSettingTimeouts();
  EXPECT_EQ(core->SettingClientCount(), 0);
  bool logged = false;
  for (const auto& l : log.Lines()) logged |= l.find("Timeout sending setting!") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(TeleServerTest, BacklogOfFivePackagesIsServedOnePerCycle) {
  Start();
  auto c = Connect(core->DataPortInUse());
  ASSERT_TRUE(PumpUntil([&] { return core->DataClientCount() == 1; }));
  ASSERT_TRUE(PumpUntil([&] { return core->ReadThread() && !core->ReadThread()->Suspended(); }));
  std::string burst;
  // The Temp word carries the package number, so the values the client sees name the packages that
  // were taken.
  for (int n = 1; n <= 6; ++n) burst += RadioPackage(n, RadioVector({0, 0, static_cast<std::uint32_t>(n)}));
  pty.Write(burst);
  std::string buf;
  std::vector<float> temps;
  ASSERT_TRUE(PumpUntil(
      [&] {
        buf += c->readAll().toStdString();
        // The server may send a value more than once before the next radio package is taken, so
        // only changes are noted. Two packages taken in one cycle would leave a number out.
        for (auto& p : Packages(buf, 7))
          if (temps.empty() || temps.back() != p[2]) temps.push_back(p[2]);
        return !temps.empty() && temps.back() == 5.0f;
      },
      5000));
  // Every value reached the client (the sixth waits for its follower).
  if (!temps.empty() && temps.front() == 0.0f) temps.erase(temps.begin());
  EXPECT_EQ(temps, (std::vector<float>{1, 2, 3, 4, 5}));
  EXPECT_EQ(core->Radio().OKPackages, 5);
}

TEST_F(TeleServerTest, PortInUseIsReportedAndTheOtherServerListens) {
  LogCapture log;
  QTcpServer taken;
  // Port 0 lets the system choose a free port, which then stays occupied for the whole test.
  ASSERT_TRUE(taken.listen(QHostAddress::Any, 0));
  settings.DataPort = taken.serverPort();
  core = std::make_unique<TTeleServerCore>(*logger, ds.get(), settings, clock);
  // The result is false as soon as one port fails, yet the setting server is listening all the
  // same.
  EXPECT_FALSE(core->StartListening());
  EXPECT_NE(core->SettingPortInUse(), 0);
  // The text ends at the colon, because the reason after it comes from the system and may differ.
  const std::string line = "TeleServer: Unable to listen on port " + std::to_string(taken.serverPort()) + ": ";
  bool logged = false;
  for (const auto& l : log.Lines()) logged |= l.find(line) != std::string::npos;
  EXPECT_TRUE(logged);
  bool memo = false;
  for (const auto& l : core->MemoLines()) memo |= l.find("Unable to listen on port") != std::string::npos;
  EXPECT_TRUE(memo);
}

}  // namespace TeleServerCoreTestFile
