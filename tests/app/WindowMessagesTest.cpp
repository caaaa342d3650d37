/*
 * Exercises messages between windows, both from a second process and inside one program. The test
 * program runs its own executable again as the sender, which looks up a window by class name,
 * sends to it and prints one line per result; the test keeps its event loop running meanwhile,
 * because the receiving window answers from that loop. The printed lines show the sender's view
 * and the recorded messages the receiver's, and the tests compare both. Further tests cover a peer
 * with another user id, the permissions of the socket folder, the order of posted and sent
 * messages, and messages to a destroyed window.
 */
#include "platform/WindowMessages.h"

#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>
#include <unistd.h>
#include <vector>

namespace WindowMessagesTestFile {

using namespace platform;


// The hand-over bytes of a second start: each argument followed by ";",
// the closing zero counted; bytes above 0x7F travel unchanged.
const std::string kHandOver = std::string("/M;C:\\Data\\Run 1.LDD;\xE4\x81\x9D;") + std::string(1, '\0');


// The second program: finds the window of the class given and reports what
// each send returned, one line each.
int RunMessageSender(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // The class name is the argument after the switch, so fewer than three arguments leave nothing
  // to look for.
  if (argc < 3) return 2;
  WindowHandle h = FindWindowOfOtherProgram(argv[2]);
  // A window that is not found does not end the run: the sends are tried with handle 0 too, so the
  // output has its four lines in each case.
  std::printf("found=%d\n", h != 0 ? 1 : 0);
  std::printf("post1211=%d\n", PostWindowMessage(h, 1211, 0, 0) ? 1 : 0);
  auto copy = SendWindowMessage(h, kCopyDataMessage, 7, 0, kHandOver);
  // No reply is printed as -1, so a handler in these tests should not return -1 itself.
  std::printf("copy=%lld\n", copy ? static_cast<long long>(*copy) : -1LL);
  std::printf("post9999=%d\n", PostWindowMessage(h, 9999, 0, 0) ? 1 : 0);
  return 0;
}


struct Received {
  std::vector<WindowMessage> messages;
};

std::string RunSender(const std::string& className) {
  QProcess p;
  // A separate process is needed because a program's own windows are not found as another
  // program's.
  p.start(QCoreApplication::applicationFilePath(),
          {"--send-window-messages", QString::fromStdString(className)});
  // The sender blocks until the window here replies, so events have to run while waiting. Each
  // round gives the process 1 ms to finish; one long wait would hold up both sides.
  bool finished = testsupport::ProcessEventsUntil([&] {
    return p.state() == QProcess::NotRunning || p.waitForFinished(1);
  });
  EXPECT_TRUE(finished);
  return p.readAllStandardOutput().toStdString();
}


TEST(WindowMessages, SecondProgramHandsOverAndBytesArriveUnchangedAfterHandler) {
  testsupport::TempHome home;
  Received got;
  MessageWindow window("TfFrameTestMain", [&](const WindowMessage& m) -> std::int64_t {
    got.messages.push_back(m);
    return m.Msg == kCopyDataMessage ? 4242 : 0;
  });
  ASSERT_TRUE(window.ListenForOtherPrograms());
  EXPECT_EQ(FindWindowOfOtherProgram("TfFrameTestMain"), 0) << "own windows are not another program's";

  std::string out = RunSender("TfFrameTestMain");
  // The posted 1211 may still be on its way when the sender has ended, so the test waits for both
  // messages.
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return got.messages.size() >= 2; }));
  EXPECT_NE(out.find("found=1"), std::string::npos) << out;
  EXPECT_NE(out.find("post1211=1"), std::string::npos) << out;
  EXPECT_NE(out.find("copy=4242"), std::string::npos) << "the reply carries the handler's result: " << out;
  EXPECT_NE(out.find("post9999=0"), std::string::npos) << out;

  ASSERT_EQ(got.messages.size(), 2u);
  // The copy data is sent synchronously, so it is handled first or second
  // depending on when the posted 1211 reaches the loop; find each.
  const WindowMessage* notice = nullptr;
  const WindowMessage* copy = nullptr;
  for (const auto& m : got.messages) {
    if (m.Msg == 1211) notice = &m;
    if (m.Msg == kCopyDataMessage) copy = &m;
  }
  // With exactly two messages received, finding both kinds also shows that each came once and that
  // 9999 never reached the handler.
  ASSERT_TRUE(notice && copy);
  EXPECT_TRUE(notice->FromOtherProgram);
  EXPECT_GT(notice->SenderPid, 0);
  EXPECT_NE(notice->SenderPid, getpid());
  EXPECT_EQ(copy->Data, kHandOver);
  EXPECT_EQ(copy->WParam, 7);
  EXPECT_EQ(copy->SenderPid, notice->SenderPid);
  EXPECT_GE(window.RefusedCount(), 1) << "9999 is not on the accepted list";
}

TEST(WindowMessages, PeerOfAnotherUserIsRefused) {
  testsupport::TempHome home;
  int handled = 0;
  MessageWindow window("TfFrameTestOtherUser", [&](const WindowMessage&) -> std::int64_t {
    ++handled;
    return 1;
  });
  window.SetPeerIdentityProvider([](int fd) {
    PeerIdentity id = KernelPeerIdentity(fd);
    // The process id stays real and just the user id differs, so the refusal can come from nothing
    // but the user.
    id.Uid += 1;  // as if another user had connected
    return id;
  });
  ASSERT_TRUE(window.ListenForOtherPrograms());
  std::string out = RunSender("TfFrameTestOtherUser");
  EXPECT_NE(out.find("post1211=0"), std::string::npos) << out;
  EXPECT_NE(out.find("copy=-1"), std::string::npos) << out;
  // Gives a message that was queued in spite of the refusal the chance to reach the handler before
  // the count is checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(handled, 0);
  // The sender tries three times: 1211, the copy data and 9999.
  EXPECT_GE(window.RefusedCount(), 3);
}

TEST(WindowMessages, SocketFolderIsPrivate) {
  testsupport::TempHome home;
  std::string folder = MessageSocketFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  // A folder that others may enter is not used.
  std::filesystem::permissions(folder, std::filesystem::perms::group_exec, std::filesystem::perm_options::add);
  // The permissions are looked at on each call, so a folder that was accepted before is given up
  // once they change.
  EXPECT_TRUE(MessageSocketFolder().empty());
}

TEST(WindowMessages, InsideTheProgramPostsKeepOrderAndSendsWaitForTheHandler) {
  std::vector<std::int64_t> order;
  MessageWindow window("TAnzeigeTest", [&](const WindowMessage& m) -> std::int64_t {
    order.push_back(m.WParam);
    return m.WParam * 2;
  });
  EXPECT_EQ(FindWindowInProcess("TAnzeigeTest"), window.Handle());
  EXPECT_EQ(FindWindowInProcess("NoSuchClass"), 0);
  EXPECT_GT(window.Handle(), 0);

  std::optional<std::int64_t> fromThread;
  std::thread worker([&] {
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(PostWindowMessage(window.Handle(), 1046, i, 0));
    // The send comes after the three posts and must not overtake them. It returns when the handler
    // has run on the GUI thread: 21 * 2 = 42.
    fromThread = SendWindowMessage(window.Handle(), 1056, 21, 0);  // waits for the GUI thread
  });
  // Events run before the join, since the worker cannot end until its send is handled here.
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return order.size() >= 4; }));
  worker.join();
  EXPECT_EQ(order, (std::vector<std::int64_t>{1, 2, 3, 21}));
  EXPECT_EQ(fromThread, 42);
  // Same thread: the handler runs at once.
  EXPECT_EQ(SendWindowMessage(window.Handle(), 1, 5, 0), 10);
}

TEST(WindowMessages, MessagesToAGoneWindowAreDropped) {
  int handled = 0;
  WindowHandle h;
  {
    MessageWindow window("Short", [&](const WindowMessage&) -> std::int64_t { return ++handled; });
    h = window.Handle();
    // True means that the message was queued, not that it was handled.
    EXPECT_TRUE(PostWindowMessage(h, 1024, 0, 0));
  }  // destroyed with the message still queued
  QCoreApplication::processEvents();
  EXPECT_EQ(handled, 0);
  // Once the window is gone its handle is refused at once: a post gives false and a send gives no
  // value.
  EXPECT_FALSE(PostWindowMessage(h, 1024, 0, 0));
  EXPECT_FALSE(SendWindowMessage(h, 1024, 0, 0).has_value());
  EXPECT_FALSE(IsWindow(h));
}

}  // namespace WindowMessagesTestFile
