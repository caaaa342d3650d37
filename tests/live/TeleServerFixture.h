/*
 * Test support that drives the server core in one thread: a test writes radio bytes to the pty,
 * pumps the event loop and looks at the core or at a viewer's socket. SetUp opens the pty as COM
 * port 7 and gives it to the data source, which the logger and later the core point to. Start is a
 * separate step, so a test can still change the settings, the channels or the time before the core
 * exists. TearDown takes the objects apart in the opposite order.
 */
#pragma once
// The telemetry server core against a pseudo-terminal standing in for the
// radio port and viewers on loopback TCP.
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QTcpSocket>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/BasicLogger.h"
#include "comm/LDataSourceComm.h"
#include "comm/PortDiscovery.h"
#include "comm/Serial.h"
#include "live/TeleServerCore.h"
#include "settings/ChannelFunctions.h"
#include "settings/Channels.h"
#include "settings/SettingTextReader.h"
#include "settings/SettingTextWriter.h"
#include "tests/live/RadioPackages.h"
#include "tests/support/TempFolder.h"

inline QCoreApplication& TestApp() {
  // QApplication keeps a reference to argc and uses argv later, so both need static storage.
  static int argc = 1;
  static char name[] = "test_live";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = [] {
    // Qt allows one application object per process, so an existing one is used.
    if (QCoreApplication::instance()) return QCoreApplication::instance();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The platform name is read while QApplication is built, so it is set before; the 0 keeps a
    // value that is already in the environment.
    return static_cast<QCoreApplication*>(new QApplication(argc, argv));
  }();
  return *app;
}

// Runs the event loop until done() or the deadline (ms of real time).
inline bool PumpUntil(const std::function<bool()>& done, int deadlineMs = 5000) {
  TestApp();
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
  // done() is asked before the deadline, so a condition that already holds succeeds without
  // handling an event.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// Owns the master side and one open slave descriptor; the code under test opens the slave again by
// its path.
class Pty {
 public:
  Pty() {
    // Non-blocking, so that ReadAvailable ends when nothing is waiting and Write can retry on a
    // full buffer.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ::grantpt(master_);
    ::unlockpt(master_);
    char name[128];
    ::ptsname_r(master_, name, sizeof name);
    slave_ = name;
    termios t{};
    // Raw mode is set through this descriptor, since echo or line-end translation would change
    // binary packages. It stays open until the destructor, so the terminal keeps a slave side
    // while the code under test has its own closed.
    int hold = ::open(name, O_RDWR | O_NOCTTY);
    ::tcgetattr(hold, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(hold, TCSANOW, &t);
    hold_ = hold;
  }
  ~Pty() {
    ::close(hold_);
    ::close(master_);
  }
  const std::string& SlavePath() const { return slave_; }
  // Goes on behind the bytes already taken after a short write, and waits 1 ms after a refused
  // one, so it returns only when all bytes are in.
  void Write(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
      if (n > 0) done += static_cast<std::size_t>(n);
      else ::usleep(1000);
    }
  }
  // Returns an empty string when nothing is waiting.
  std::string ReadAvailable() {
    std::string out;
    char buf[512];
    ssize_t n;
    while ((n = ::read(master_, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    return out;
  }

 private:
  int master_ = -1, hold_ = -1;
  std::string slave_;
};

// A setting with three switched-on 16-bit channels at 100 Hz (and one
// switched off): Speed (digits / 10), LONGITUDE, Temp.
inline TSetting ThreeChannelSetting() {
  TSetting s;
  s.LoggerRead = true;
  s.ChannelRead = true;
  s.LoggerSetting.Name = "Radio";
  s.LoggerSetting.SamplingRate = 100;
  s.LoggerSetting.Comm.Adresse = 17;
  s.ChannelSetting.emplace();
  T_Channels& list = *s.ChannelSetting;
  list.SetLength(4);
  const char* names[] = {"Speed", "Off", "LONGITUDE", "Temp"};
  for (int i = 0; i < 4; ++i) {
    T_Channel& ch = *list.GetObject(i);
    ClearChannel(ch, 100);
    ch.Data.Name.Name = names[i];
    ch.Data.Status.Typ = 2;
    ch.Data.Status.Sampling = 100;
    ch.Data.Status.MainSampling = 100;
    ch.Data.Status.Resolution = 16;
    ch.Data.Calc.Multi = 1;
    // Speed has the same scale in Divi and in the calibration factor: 123 digits are 12.3.
    ch.Data.Calc.Divi = i == 0 ? 10 : 1;
    ch.Data.Calc.Calibration = TCalibration{i == 0 ? 0.1f : 1.0f, 0, 0, 1};
    // The switched-off channel lies between the others, so list index and position among the
    // active channels differ: LONGITUDE has index 2 but is the second active one.
    ch.SetSwitchedOn(i != 1);
  }
  return s;
}

// n switched-on 16-bit channels at 100 Hz.
inline void SetManyChannels(TSetting& s, int n) {
  // Replaces the whole channel list; the logger part of s stays as it was.
  s.ChannelSetting.emplace();
  T_Channels& list = *s.ChannelSetting;
  list.SetLength(n);
  for (int i = 0; i < n; ++i) {
    T_Channel& ch = *list.GetObject(i);
    ClearChannel(ch, 100);
    ch.Data.Name.Name = "Channel" + std::to_string(i);
    ch.Data.Status.Sampling = 100;
    ch.Data.Status.MainSampling = 100;
    ch.Data.Status.Resolution = 16;
    ch.Data.Calc.Calibration = TCalibration{1, 0, 0, 1};
    ch.SetSwitchedOn(true);
  }
}

// A viewer that connects and never reads, with a small receive window from
// the start (a plain socket, so that the window is small before the
// connection is made).
class SilentPeer {
 public:
  explicit SilentPeer(std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int small = 2048;
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The kernel completes the handshake for a listening socket, so this blocking call returns
    // without the server's event loop running. Failure shows only in Connected().
    ok_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~SilentPeer() { ::close(fd_); }
  bool Connected() const { return ok_; }

 private:
  int fd_ = -1;
  bool ok_ = false;
};

class TeleServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    // Must come before the port is opened, because the name COM7 leads to the pty only through
    // this map.
    SetPortMap({{7, pty.SlavePath()}});
    auto serial = std::make_unique<TSerial>("\\\\.\\COM7", 115200, 10, 1);
    // A fatal failure here skips the test body, but TearDown still runs, with the pointers still
    // empty.
    ASSERT_TRUE(serial->CommOK);
    ds = std::make_unique<TLDataSourceComm>(std::move(serial));
    logger = std::make_unique<TBasicLogger>(ds.get(), 17, false);
    // Through the settings text, as the setting file is read.
    TSetting s = ThreeChannelSetting();
    std::vector<std::string> lines;
    WriteSettingText(s, lines);
    ds->TextToSetting(lines, logger->Setting);
    // Port 0 lets the system pick a free port, so tests cannot collide on a fixed number.
    settings.SettingPort = 0;
    settings.DataPort = 0;
  }
  void Start() {
    core = std::make_unique<TTeleServerCore>(*logger, ds.get(), settings, clock);
    // Three active channels of 16 bits make 3 * 2 = 6 bytes.
    core->VectorSize = [](TBasicLogger&) { return 6; };
    ASSERT_EQ(core->SetChannels(), TTeleServerCore::TSetupResult::Ok);
    ASSERT_TRUE(core->StartListening());
  }
  void TearDown() override {
    // The core refers to the logger and the data source, and the logger to the data source, so
    // users go before what they use.
    core.reset();
    logger.reset();
    ds.reset();
    // The map is shared by the whole process and would otherwise still name this test's pty.
    SetPortMap({});
  }
  // A reader that never reads gets small buffers, so that the server meets
  // a full connection soon.
  std::unique_ptr<QTcpSocket> Connect(std::uint16_t port, const char* host = "127.0.0.1", bool neverReads = false) {
    auto s = std::make_unique<QTcpSocket>();
    // Qt then holds at most one unread byte and leaves the rest in the kernel's buffer, which
    // fills up.
    if (neverReads) s->setReadBufferSize(1);
    s->connectToHost(QString::fromLatin1(host), port);
    EXPECT_TRUE(PumpUntil([&] { return s->state() == QAbstractSocket::ConnectedState; }));
    if (neverReads) s->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    return s;
  }
  // Sends a request and reads the reply until it has been idle for 300 ms.
  std::string AskSetting(QTcpSocket& s, const std::string& request) {
    s.write(request.data(), static_cast<qint64>(request.size()));
    std::string reply;
    // The idle time counts from the request, so a reply that takes over 300 ms to begin comes back
    // as an empty string.
    auto lastData = std::chrono::steady_clock::now();
    PumpUntil(
        [&] {
          const QByteArray b = s.readAll();
          if (!b.isEmpty()) {
            reply.append(b.constData(), static_cast<std::size_t>(b.size()));
            lastData = std::chrono::steady_clock::now();
          }
          return std::chrono::steady_clock::now() - lastData > std::chrono::milliseconds(300);
        },
        5000);
    return reply;
  }
  // Whole data packages of n values read so far from a client.
  static std::vector<std::vector<float>> Packages(std::string& buffer, int n) {
    std::vector<std::vector<float>> out;
    // Two bytes stand before the values and two after: for n = 3 a package has 16 bytes, with the
    // values at offsets 2 to 13.
    const std::size_t len = static_cast<std::size_t>(4 * n + 4);
    // An incomplete package stays in the caller's buffer for the next call.
    while (buffer.size() >= len) {
      std::vector<float> v(static_cast<std::size_t>(n));
      // Copied, because offset 2 is not aligned for a float.
      std::memcpy(v.data(), buffer.data() + 2, 4 * static_cast<std::size_t>(n));
      out.push_back(v);
      buffer.erase(0, len);
    }
    return out;
  }

  std::int64_t now = 1000;
  // Reads the member at each call, so a test moves the time by assigning to now.
  TMillisecondClock clock = [this] { return now; };
  // Declared before the objects that use the port, so it is destroyed after them.
  Pty pty;
  std::unique_ptr<TLDataSourceComm> ds;
  std::unique_ptr<TBasicLogger> logger;
  TTeleServerSettings settings;
  std::unique_ptr<TTeleServerCore> core;
};
