/*
 * Decides whether a host can be reached. The name is resolved to IPv4, an ICMP echo is tried on a
 * datagram socket, or on a raw one if the first cannot be opened, and without an answer a TCP
 * connect to the given port decides. PingHost adds the configured time-out, a log entry and an
 * event that is posted for success and failure alike.
 */
#include "comm/Ping.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "frame/ParamHandler.h"
#include "comm/CommEvents.h"
#include "comm/LinkHelpers.h"
#include "settings/LogClient.h"

namespace {


// Ones' complement sum of big-endian 16-bit words; an odd last byte counts as the high half of a
// word. Carries are folded back until none is left: 0x1FFFE becomes 0xFFFF, and the result is 0.
std::uint16_t InternetChecksum(const std::uint8_t* data, std::size_t len) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i + 1 < len; i += 2) sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
  if (len & 1) sum += static_cast<std::uint32_t>(data[len - 1] << 8);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint16_t>(~sum);
}

// Milliseconds left until deadline (never negative).
int Remaining(std::uint32_t start, int timeout) {
  // With a time-out of 300 and 250 ms gone, 50 are left.
  int left = timeout - static_cast<int>(MillisecondsSince(start));
  return left > 0 ? left : 0;
}

// One ICMP echo on socket kind type (SOCK_DGRAM or SOCK_RAW); -1 when such a
// socket cannot be opened, else 1 for an answer and 0 for none.
int EchoOnSocket(int type, const sockaddr_in& target, std::uint32_t start, int timeout) {
  int fd = socket(AF_INET, type | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (fd < 0) return -1;
  std::uint8_t packet[8 + 56];
  std::memset(packet, 0, sizeof packet);
  std::memset(packet + 8, ' ', 56);
  const char text[] = "Pinging from Zorq software";
  std::memcpy(packet + 8, text, sizeof text - 1);
  const std::uint16_t id = static_cast<std::uint16_t>(getpid() ^ 0x5A5A);
  packet[0] = ICMP_ECHO;
  packet[4] = static_cast<std::uint8_t>(id >> 8);
  packet[5] = static_cast<std::uint8_t>(id);
  packet[7] = 1;  // sequence
  // Bytes 2 and 3 are still zero from the memset, as the checksum must be computed with its own
  // field empty.
  std::uint16_t sum = InternetChecksum(packet, sizeof packet);
  packet[2] = static_cast<std::uint8_t>(sum >> 8);
  packet[3] = static_cast<std::uint8_t>(sum);
  int ttl = 64;
  setsockopt(fd, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);
  int result = 0;
  if (sendto(fd, packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&target), sizeof target) < 0) {
    close(fd);
    // For a raw socket a failed send means echo is unavailable. For a datagram socket it counts as
    // no answer, so the caller skips the raw attempt and goes on to the TCP probe.
    return type == SOCK_RAW ? -1 : 0;
  }
  for (;;) {
    // Recomputed on each pass, so unrelated packets cannot stretch the wait beyond the time-out.
    int left = Remaining(start, timeout);
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) break;
    std::uint8_t reply[1500];
    sockaddr_in from{};
    socklen_t fromLen = sizeof from;
    ssize_t n = recvfrom(fd, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
    if (n <= 0) break;
    const std::uint8_t* icmp = reply;
    std::size_t len = static_cast<std::size_t>(n);
    if (type == SOCK_RAW) {  // raw sockets deliver the IP header too
      // The low four bits count 32-bit words: 0x45 means 5 * 4 = 20 header bytes, so at least 28
      // bytes are needed to hold the ICMP header as well.
      std::size_t ihl = static_cast<std::size_t>(reply[0] & 0x0F) * 4;
      if (len < ihl + 8) continue;
      icmp += ihl;
      len -= ihl;
      // A raw socket also receives ICMP packets meant for other programs, so sender and identifier
      // must match. For datagram sockets Linux sets the identifier itself and delivers only
      // matching replies.
      if (from.sin_addr.s_addr != target.sin_addr.s_addr) continue;
      if (icmp[4] != packet[4] || icmp[5] != packet[5]) continue;
    }
    if (len >= 8 && icmp[0] == ICMP_ECHOREPLY) {
      result = 1;
      break;
    }
  }
  close(fd);
  return result;
}

// A TCP connect to the device port; a refusal means the host is up.
bool TcpProbe(const sockaddr_in& target, int port, std::uint32_t start, int timeout) {
  if (port <= 0 || port > 65535) return false;
  // Non-blocking, so that poll limits the wait instead of the system's much longer connect
  // time-out.
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in addr = target;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  bool up = false;
  int rc = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  if (rc == 0 || errno == ECONNREFUSED) {
    up = true;
  } else if (errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, Remaining(start, timeout)) > 0) {
      // Being writable only says that the connect has ended; SO_ERROR tells how.
      int err = 0;
      socklen_t len = sizeof err;
      getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
      up = err == 0 || err == ECONNREFUSED;
    }
  }
  close(fd);
  return up;
}

}  // namespace

bool HostToIp(const std::string& Host, std::array<std::uint8_t, 4>& Address) {
  // On failure the caller finds all zeros. On success the bytes are in network order, the first
  // number of the dotted form first.
  Address = {0, 0, 0, 0};
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* res = nullptr;
  if (Host.empty() || getaddrinfo(Host.c_str(), nullptr, &hints, &res) != 0 || !res) {
    if (res) freeaddrinfo(res);
    return false;
  }
  const auto* sin = reinterpret_cast<const sockaddr_in*>(res->ai_addr);
  std::memcpy(Address.data(), &sin->sin_addr.s_addr, 4);
  freeaddrinfo(res);
  return true;
}

bool IcmpEcho(const std::string& Host, int TimeOut, int tcpPort) {
  std::array<std::uint8_t, 4> ip{};
  if (!HostToIp(Host, ip)) return false;
  // Linux takes the all-zero address as the local machine, which would answer in place of a
  // device.
  if (ip == std::array<std::uint8_t, 4>{0, 0, 0, 0}) return false;
  sockaddr_in target{};
  target.sin_family = AF_INET;
  std::memcpy(&target.sin_addr.s_addr, ip.data(), 4);
  const std::uint32_t start = GetMilliseconds();
  int r = EchoOnSocket(SOCK_DGRAM, target, start, TimeOut);
  if (r < 0) r = EchoOnSocket(SOCK_RAW, target, start, TimeOut);
  if (r > 0) return true;
  // Echo unavailable or unanswered (hosts may drop ICMP): ask the port,
  // with a wait of its own. An echo that used up the time-out (a busy
  // machine) left the probe none, and a device that was there was missed.
  return TcpProbe(target, tcpPort, GetMilliseconds(), TimeOut);
}

int GetPingTimeout() {
  // Read once, at the first call; later changes of the setting have no effect in this run. A
  // setting of 20 is raised to 100.
  static const int timeout = std::max(100, GetTCPPingTimeout());
  return timeout;
}

bool PingHost(const std::string& Host, int tcpPort) {
  const std::uint32_t t0 = GetMilliseconds();
  // Blocks for the name lookup plus up to two time-outs: at 300 ms, 300 for the echo and 300 for
  // the probe.
  bool ok = IcmpEcho(Host, GetPingTimeout(), tcpPort);
  if (ok) {
    ProtWrite(Host + " pinged sucessfully! Time for ping: " + std::to_string(MillisecondsSince(t0)));
  } else {
    ProtError("Ping " + Host + " failed!");
  }
  PostCommEvent(kMsgCommEvent, 7001, 0);
  return ok;
}
