// Starts of communication with the rights to change the machine's neighbour
// (ARP) table, while other programs use the loopback: each start finds its
// logger, and the table keeps the loopback's entry, entries an
// administrator made permanent and every other host's entry. The starts
// run in a network namespace of their own (a child of this test program),
// so that the machine's own table is never touched; without the rights to
// make one the test is skipped and says why.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <linux/neighbour.h>
#include <net/if.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "frame/NeighbourCache.h"
#include "tests/road/RoadSteps.h"
#include "tests/support/ProgramWindow.h"

namespace NeighbourNamespaceRoadTestFile {

// Exit codes of the child that are no test result.
constexpr int kNoNamespace = 77;
constexpr int kNoExec = 78;

std::uint32_t Ip(const char* text) {
  in_addr a{};
  inet_pton(AF_INET, text, &a);
  return a.s_addr;
}

// The child's own network: the loopback up and a pair of virtual network
// cards; on the first one a logger's address an administrator fixed, one
// the machine learned, and another host's entry.
void BuildNetwork() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  ifreq req{};
  std::strncpy(req.ifr_name, "lo", IFNAMSIZ - 1);
  ASSERT_EQ(::ioctl(fd, SIOCGIFFLAGS, &req), 0);
  req.ifr_flags = static_cast<short>(req.ifr_flags | IFF_UP);
  ASSERT_EQ(::ioctl(fd, SIOCSIFFLAGS, &req), 0);
  ::close(fd);
  const char* steps[] = {
      "ip link add tvn0 type veth peer name tvn1",
      "ip link set tvn0 up",
      "ip link set tvn1 up",
      "ip addr add 10.77.0.1/24 dev tvn0",
      "ip neigh replace 10.77.0.2 lladdr 02:00:00:00:00:02 dev tvn0 nud permanent",
      "ip neigh replace 10.77.0.3 lladdr 02:00:00:00:00:03 dev tvn0 nud reachable",
      "ip neigh replace 10.77.0.9 lladdr 02:00:00:00:00:09 dev tvn0 nud reachable",
  };
  for (const char* step : steps) {
    ASSERT_EQ(std::system((std::string(step) + " 2>&1").c_str()), 0) << step;
    // Entries confirmed by hand stay reachable for the whole test, so
    // that only a flush changes their state.
    if (std::strcmp(step, "ip link set tvn0 up") == 0) {
      std::ofstream time("/proc/sys/net/ipv4/neigh/tvn0/base_reachable_time_ms");
      time << 3600000;
      time.close();
      ASSERT_TRUE(time) << "the reachable time could not be set";
    }
  }
}

// Sends datagrams over 127.0.0.1 until stopped, as other programs of the
// machine do.
class LoopbackTraffic {
 public:
  LoopbackTraffic() {
    receiver_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = Ip("127.0.0.1");
    ::bind(receiver_, reinterpret_cast<sockaddr*>(&at), sizeof at);
    socklen_t len = sizeof at;
    ::getsockname(receiver_, reinterpret_cast<sockaddr*>(&at), &len);
    thread_ = std::thread([this, at] {
      const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
      char datagram[64] = {};
      char drain[64];
      while (!stop_) {
        ::sendto(s, datagram, sizeof datagram, 0, reinterpret_cast<const sockaddr*>(&at), sizeof at);
        while (::recv(receiver_, drain, sizeof drain, MSG_DONTWAIT) > 0) {
        }
        std::this_thread::yield();
      }
      ::close(s);
    });
  }
  ~LoopbackTraffic() {
    stop_ = true;
    thread_.join();
    ::close(receiver_);
  }

 private:
  int receiver_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

const TNeighbourEntry* Find(const std::vector<TNeighbourEntry>& entries, int index, const char* address) {
  for (const auto& e : entries)
    if (e.Index == index && e.Address == Ip(address)) return &e;
  return nullptr;
}

// Runs in the child, inside its own network namespace.
TEST(DISABLED_NeighbourNamespaceInside, StartsWhileTheLoopbackIsBusy) {
  BuildNetwork();
  if (HasFatalFailure()) return;
  const int card = static_cast<int>(if_nametoindex("tvn0"));
  const int lo = static_cast<int>(if_nametoindex("lo"));
  LoopbackTraffic traffic;
  constexpr int kStarts = 8;
  int found = 0;
  for (int start = 0; start < kStarts; ++start) {
    testsupport::ProgramWindowOptions options;
    // The first slot is the simulated logger; the second a logger whose
    // entry an administrator fixed, the third one the machine learned.
    options.TcpAddresses = "127.0.0.1,10.77.0.2,10.77.0.3,,,,,,,";
    options.TcpUsage = "1,1,1,0,0,0,0,0,0,";
    testsupport::ProgramWindow program(options);
    if (program.WaitForLogger()) ++found;
    else ADD_FAILURE() << "start " << start + 1 << " did not find the logger on 127.0.0.1";
  }
  EXPECT_EQ(found, kStarts);

  std::vector<TNeighbourEntry> entries;
  ASSERT_TRUE(ReadNeighbourEntries(entries));
  const TNeighbourEntry* loopback = Find(entries, lo, "0.0.0.0");
  ASSERT_NE(loopback, nullptr) << "the loopback's entry was deleted";
  EXPECT_TRUE(loopback->State & NUD_NOARP);
  const TNeighbourEntry* fixed = Find(entries, card, "10.77.0.2");
  ASSERT_NE(fixed, nullptr) << "the permanent entry of a logger was deleted";
  EXPECT_EQ(fixed->State, NUD_PERMANENT);
  // The learned entry of a logger is asked again, not forgotten.
  const TNeighbourEntry* learned = Find(entries, card, "10.77.0.3");
  ASSERT_NE(learned, nullptr) << "the learned entry of a logger was deleted, not marked stale";
  EXPECT_TRUE(learned->State & (NUD_STALE | NUD_DELAY | NUD_PROBE | NUD_FAILED)) << "state " << learned->State;
  const TNeighbourEntry* other = Find(entries, card, "10.77.0.9");
  ASSERT_NE(other, nullptr) << "another host's entry was deleted";
  EXPECT_EQ(other->State, NUD_REACHABLE) << "another host's entry was touched";
}

TEST(NeighbourNamespace, StartsOfCommunicationWithAdminRightsFindTheLoggerAndKeepTheTable) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "the tests run without the rights to make a network namespace of their own";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::unshare(CLONE_NEWNET) != 0) ::_exit(kNoNamespace);
    const char* argv[] = {"test_road", "--gtest_filter=DISABLED_NeighbourNamespaceInside.*",
                          "--gtest_also_run_disabled_tests", nullptr};
    ::execv("/proc/self/exe", const_cast<char* const*>(argv));
    ::_exit(kNoExec);
  }
  int status = 0;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  pid_t done = 0;
  while ((done = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (done == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    FAIL() << "the starts in the network namespace did not end within 5 minutes";
  }
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  if (WEXITSTATUS(status) == kNoNamespace) GTEST_SKIP() << "this machine refuses a network namespace of its own";
  ASSERT_NE(WEXITSTATUS(status), kNoExec) << "the test program could not start itself again";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the starts in the network namespace failed (their output is above)";
}

}  // namespace NeighbourNamespaceRoadTestFile
