// The connections of a listening window under stress: a handler that runs a
// nested event loop (a modal box) longer than a connection may idle, clients
// that connect and send nothing, and a runtime folder deeper than a socket
// address can name.
#include "platform/WindowMessages.h"

#include "tests/support/TestSupport.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace WindowConnectionsTestFile {

using namespace platform;


// Appends the low bytes of v with the lowest first, whatever the byte order of the machine.
// PutLe(f, 1211, 4) gives BB 04 00 00, the same bytes that the last row of the parsing test spells
// out by hand.
void PutLe(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A frame as another program sends it: "TVWM", kind (1 = wait for the
// handler), message, wParam, lParam, payload length, payload.
std::string Frame(std::uint8_t kind, std::uint32_t msg, std::int64_t w, const std::string& data) {
  // The header takes 4 + 1 + 4 + 8 + 8 + 4 = 29 bytes and the payload follows directly. The lParam
  // is fixed at 0 here, so a test that needs another value has to build its frame with
  // MakeMessageFrame.
  std::string f("TVWM");
  f.push_back(static_cast<char>(kind));
  PutLe(f, msg, 4);
  PutLe(f, static_cast<std::uint64_t>(w), 8);
  PutLe(f, 0, 8);
  PutLe(f, data.size(), 4);
  return f + data;
}

// Connects to a socket path; long paths through the folder's descriptor.
int Connect(const std::string& path) {
  const auto slash = path.rfind('/');
  // O_PATH is enough because the folder is just a starting point for a path lookup; nothing is
  // read from it.
  int folder = ::open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return -1;
  // The substring keeps its slash, so descriptor 5 and a socket "x" give "/proc/self/fd/5/x". The
  // depth of the folder no longer counts; just the socket's own file name has to fit into
  // sun_path, together with this prefix and the closing zero.
  const std::string shortPath = "/proc/self/fd/" + std::to_string(folder) + path.substr(slash);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, shortPath.c_str(), shortPath.size() + 1);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The folder's descriptor has to stay open until connect has resolved the path, so it is closed
  // after this call on both outcomes.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    ::close(fd);
    // A refused connection ends like a missing folder, with -1, so callers have one value to test.
    fd = -1;
  }
  ::close(folder);
  return fd;
}

// Everything the peer sends until it closes (or the limit passes).
std::string ReadUntilClosed(int fd, int limitMs = 20000) {
  std::string got;
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < limitMs) {
    pollfd p{fd, POLLIN, 0};
    // Waiting in slices of 50 ms lets the loop look at the limit again even when the peer stays
    // silent.
    if (::poll(&p, 1, 50) <= 0) continue;
    char buf[64];
    ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
    // An orderly close (0) and an error (-1) both end the reading; the bytes received before are
    // kept.
    if (n <= 0) return got;
    got.append(buf, static_cast<std::size_t>(n));
  }
  // The marker makes a connection that was never closed differ from an empty answer, so a
  // comparison with "" fails instead of passing.
  got += "<still open>";
  return got;
}

// Shared between a client thread and the test. The plain string is written before done is set, so
// the test may read bytes once it has seen done. The thread holds a reference, so the object must
// outlive it.
struct ClientResult {
  std::atomic<bool> done{false};
  std::string bytes;
};

// Sends one frame from a thread and collects the answer.
std::thread Client(const std::string& path, std::string frame, ClientResult& result) {
  // Path and frame are owned by the thread, while the result is written through the caller's
  // reference.
  return std::thread([path, frame = std::move(frame), &result] {
    int fd = Connect(path);
    if (fd >= 0) {
      // An empty frame makes a client that connects and stays silent. MSG_NOSIGNAL turns a send to
      // an already closed peer into an error; without it SIGPIPE could end the whole test program.
      if (!frame.empty()) [[maybe_unused]] auto n = ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
      result.bytes = ReadUntilClosed(fd);
      ::close(fd);
    } else {
      result.bytes = "<no connection>";
    }
    result.done = true;
  });
}

// Nine bytes: the status, then the handler's result with the lowest byte first. Reply(1, 77) is 01
// 4D followed by seven zeros.
std::string Reply(std::uint8_t status, std::int64_t value) {
  std::string r(1, static_cast<char>(status));
  PutLe(r, static_cast<std::uint64_t>(value), 8);
  return r;
}


TEST(WindowConnections, HandlerWithNestedLoopLongerThanIdleTimeAnswersItsOwnClientOnly) {
  testsupport::TempHome home;
  constexpr int kWaitMs = 100;
  ClientResult first, second;
  std::thread secondThread;
  int calls = 0;
  MessageWindow window("TfNestedLoopTest", [&](const WindowMessage& m) -> std::int64_t {
    ++calls;
    // A modal box: a nested loop that runs well past the time a connection
    // may idle, while a second client connects and sends nothing.
    QEventLoop loop;
    QElapsedTimer t;
    t.start();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
      // By 300 ms the first connection has been waiting three times the 100 ms limit. The joinable
      // test starts the second client once, although the tick comes every 10 ms.
      if (!secondThread.joinable() && t.elapsed() > 3 * kWaitMs)
        secondThread = Client(window.SocketPath(), {}, second);
      // The nested loop ends when the silent client has been closed, which has to happen while the
      // handler is still running. The 20 seconds stop the test from hanging if it does not.
      if (second.done || t.elapsed() > 20000) loop.quit();
    });
    tick.start(10);
    loop.exec();
    // The client sends wParam 7, so the result is 77, which ties the answer to the request.
    return m.WParam + 70;
  });
  window.SetConnectionTimeouts(kWaitMs, kWaitMs);
  ASSERT_TRUE(window.ListenForOtherPrograms());

  std::thread firstThread = Client(window.SocketPath(), Frame(1, kCopyDataMessage, 7, "a.LDD;"), first);
  // The window works on this thread's event loop, so events must run before the joins; joining
  // first would leave the clients waiting for a window that cannot answer.
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return first.done && second.done; }));
  firstThread.join();
  secondThread.join();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(first.bytes, Reply(1, 77)) << "the answer reaches the client that asked";
  EXPECT_EQ(second.bytes, "") << "a later client gets none of it and is closed for sending nothing";
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return window.OpenConnectionCount() == 0; }));
}

TEST(WindowConnections, WindowDestroyedDuringTheHandlerStillAnswersAndFreesOnce) {
  testsupport::TempHome home;
  ClientResult client;
  std::unique_ptr<MessageWindow> window;
  window = std::make_unique<MessageWindow>("TfGoneDuringHandler", [&](const WindowMessage&) -> std::int64_t {
    // The timer fires inside the nested loop below, so the window is destroyed while its own
    // handler is still on the stack. The loop runs on until 50 ms, and the result 5 is returned
    // after the window is gone.
    QTimer::singleShot(0, [&] { window.reset(); });  // the window closes while the box is open
    QEventLoop loop;
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
    return 5;
  });
  ASSERT_TRUE(window->ListenForOtherPrograms());
  std::thread t = Client(window->SocketPath(), Frame(1, kCopyDataMessage, 0, "x;"), client);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return client.done.load(); }));
  t.join();
  EXPECT_FALSE(window);
  EXPECT_EQ(client.bytes, Reply(1, 5));
}

TEST(WindowConnections, HeldIdleConnectionsDoNotBlockAHandOver) {
  testsupport::TempHome home;
  std::vector<std::string> handedOver;
  MessageWindow window("TfHeldConnections", [&](const WindowMessage& m) -> std::int64_t {
    handedOver.push_back(m.Data);
    return 1;
  });
  ASSERT_TRUE(window.ListenForOtherPrograms());
  // 40 connections of the same user that never send a header.
  std::vector<int> held;
  for (int i = 0; i < 40; ++i) {
    held.push_back(Connect(window.SocketPath()));
    ASSERT_GE(held.back(), 0);
  }
  // The hand-over starts after all 40 connections are counted, so it really competes with them.
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return window.OpenConnectionCount() == 40; }));

  ClientResult handOver;
  std::thread t = Client(window.SocketPath(), Frame(1, kCopyDataMessage, 0, "b.LDD;"), handOver);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return handOver.done.load(); }));
  t.join();
  EXPECT_EQ(handOver.bytes, Reply(1, 1));
  EXPECT_EQ(handedOver, std::vector<std::string>{"b.LDD;"});
  for (int fd : held) ::close(fd);
}

TEST(WindowConnections, AConnectionWithoutAHeaderIsClosedSoon) {
  testsupport::TempHome home;
  MessageWindow window("TfSilentClient", [](const WindowMessage&) -> std::int64_t { return 1; });
  window.SetConnectionTimeouts(50, 5000);
  ASSERT_TRUE(window.ListenForOtherPrograms());
  ClientResult silent, partial;
  std::thread a = Client(window.SocketPath(), {}, silent);
  // Ten of the 29 header bytes: the mark, the kind, the message number and one byte of wParam. A
  // started header counts as no header, so this client is closed like the silent one, without a
  // status byte.
  std::thread b = Client(window.SocketPath(), Frame(1, kCopyDataMessage, 0, "c;").substr(0, 10), partial);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return silent.done && partial.done; }));
  a.join();
  b.join();
  EXPECT_EQ(silent.bytes, "");
  EXPECT_EQ(partial.bytes, "");
  EXPECT_EQ(window.OpenConnectionCount(), 0);
}

TEST(WindowConnections, ARuntimeFolderDeeperThanASocketAddressStillListensAndIsFound) {
  testsupport::TempHome home;
  std::string deep = home.Path("runtime");
  while (deep.size() < 120) deep += "/deeper-folder";
  std::filesystem::create_directories(deep);
  std::filesystem::permissions(deep, std::filesystem::perms::owner_all);
  // The folder's path is at least 120 characters, beyond the 108 bytes of sun_path on Linux. The
  // variable has to be set before the window listens, because the socket is placed under it.
  setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
  ASSERT_GT(MessageSocketFolder().size(), 120u);

  std::vector<std::string> got;
  MessageWindow window("TfDeepFolderTest", [&](const WindowMessage& m) -> std::int64_t {
    got.push_back(m.Data);
    return 3;
  });
  ASSERT_TRUE(window.ListenForOtherPrograms());
  // rfind with position 0 tests for a prefix: the result is 0 exactly when the socket path begins
  // with the deep folder.
  EXPECT_EQ(window.SocketPath().rfind(deep, 0), 0u) << "the socket stays in the runtime folder";
  EXPECT_TRUE(IsWindow(window.Handle()));
  ClientResult client;
  std::thread t = Client(window.SocketPath(), Frame(1, kCopyDataMessage, 0, "d;"), client);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return client.done.load(); }));
  t.join();
  EXPECT_EQ(client.bytes, Reply(1, 3));
  EXPECT_EQ(got, std::vector<std::string>{"d;"});
}

TEST(WindowConnections, FramesReadBackAsTheyWereMadeAndForeignBytesAreRefused) {
  using State = ParsedMessageFrame::State;
  const std::string frame = MakeMessageFrame(true, kCopyDataMessage, -7, 1LL << 40, std::string("a;\0", 3));
  // Just the first 17 bytes (4 + 1 + 4 + 8, up to wParam) are compared with the hand-made frame,
  // because Frame writes lParam as 0. The rest is taken from the frame itself and is checked by
  // the parsing below.
  EXPECT_EQ(frame, Frame(1, kCopyDataMessage, -7, std::string("a;\0", 3)).substr(0, 17) + frame.substr(17));
  const ParsedMessageFrame whole = ParseMessageFrame(frame);
  ASSERT_EQ(whole.Result, State::Complete);
  EXPECT_TRUE(whole.WaitForHandler);
  EXPECT_EQ(whole.Size, frame.size());
  EXPECT_EQ(whole.Message.Msg, kCopyDataMessage);
  EXPECT_EQ(whole.Message.WParam, -7);
  EXPECT_EQ(whole.Message.LParam, 1LL << 40);
  EXPECT_EQ(whole.Message.Data, std::string("a;\0", 3));
  // The frame has 29 + 3 = 32 bytes. Each shorter beginning, from none to 31 bytes, must ask for
  // more data instead of being refused.
  for (std::size_t n = 0; n < frame.size(); ++n)
    EXPECT_EQ(ParseMessageFrame(std::string_view(frame).substr(0, n)).Result, State::Incomplete) << n;

  struct Row {
    std::string bytes;
    State result;
  };
  // "XVWM" is refused after four bytes, without waiting for a full header. In the last row the
  // length 01 00 40 00 is 4194305, one more than 4 MiB, and it is refused from the header alone,
  // before any payload has come.
  const std::vector<Row> rows = {
      {"XVWM", State::Refused},                                        // not our frame
      {MakeMessageFrame(false, 9999, 0, 0, ""), State::Refused},       // not accepted from other programs
      {MakeMessageFrame(false, 1211, 0, 0, ""), State::Complete},
      {std::string("TVWM\x02") + std::string(24, '\0'), State::Refused},  // no such kind
      {std::string("TVWM\x00\xBB\x04\0\0", 9) + std::string(16, '\0') + std::string("\x01\0\x40\0", 4),
       State::Refused},  // a payload beyond 4 MiB
  };
  for (const auto& r : rows) EXPECT_EQ(ParseMessageFrame(r.bytes).Result, r.result) << testing::PrintToString(r.bytes);
}

TEST(WindowConnections, OnlyTheDashboardWindowTakesTheSettingsNoticeFromOtherPrograms) {
  using State = ParsedMessageFrame::State;
  struct Row {
    std::uint32_t msg;
    std::string receiver;
    State result;
  };
  const std::vector<Row> rows = {
      {1318, "TfrmMivo", State::Complete},
      {1318, "", State::Refused},
      {1318, "TfFrameMain", State::Refused},
      {1318, "tfrmmivo", State::Refused},  // the class is matched exactly
      {1317, "TfrmMivo", State::Refused},
      {9999, "TfrmMivo", State::Refused},
      {1211, "TfrmMivo", State::Complete},  // the common list still holds
      {1064, "TfFrameMain", State::Complete},
  };
  // The frame parser and the list lookup must decide alike, so each row is put to both.
  for (const auto& r : rows) {
    EXPECT_EQ(ParseMessageFrame(MakeMessageFrame(false, r.msg, 0, 0, ""), r.receiver).Result, r.result)
        << r.msg << " to " << r.receiver;
    EXPECT_EQ(IsAcceptedFromOtherProgram(r.msg, r.receiver), r.result == State::Complete) << r.msg << " " << r.receiver;
  }
  // Without a receiver the notice is refused, as with the empty class name in the table.
  EXPECT_FALSE(IsAcceptedFromOtherProgram(1318));
}

}  // namespace WindowConnectionsTestFile
