/*
 * Builds request frames, sends them over a TCP socket or a terminal, and collects the raw reply
 * bytes without parsing them. A Link owns one descriptor: ConnectTcp or OpenPty fills it, Send and
 * the two read methods use it, and Close or the destructor gives it back. Cmd makes the frame that
 * Ask sends, while Framed and WithSum wrap texts on their own, without a Link. Reading ends on
 * silence, a byte count or a time limit, and returns what came until then.
 */
#pragma once
// A bare client of the simulated logger for its own tests: plain sockets
// and a raw pseudo-terminal, nothing of the program's device link, so that
// the simulator is checked on its own.
#include <arpa/inet.h>
#include <asm/termbits.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

namespace rawlink {

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string Fixture(const std::string& name) {
  return ReadFile(std::string(TELVANO_FIXTURES) + "/loggersim/" + name);
}

// Cmd(0x12, "SE") gives EOT, "12SE", ENQ; with a parameter, STX, the text and ETX take the place
// of the ENQ. withParam forces that form for an empty parameter, which would otherwise become an
// ENQ request. Only the low eight bits of the address are used.
inline std::string Cmd(int address, const std::string& cmd, const std::string& param = "", bool withParam = false) {
  static const char hex[] = "0123456789ABCDEF";
  std::string f(1, '\x04');
  f += hex[(address >> 4) & 15];
  f += hex[address & 15];
  f += cmd;
  if (!param.empty() || withParam) f += '\x02' + param + '\x03';
  else f += '\x05';
  return f;
}

class Link {
 public:
  Link() = default;
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;
  ~Link() { Close(); }

  bool ConnectTcp(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }

  bool OpenPty(const std::string& path, int rate) {
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
    // process.
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) return false;
    return SetRate(rate);
  }

  bool SetRate(int rate) {
    struct termios2 t {};
    if (ioctl(fd_, TCGETS2, &t) != 0) return false;
    // BOTHER makes the kernel take c_ispeed and c_ospeed as plain numbers, so 144000 works
    // although it has no B constant. The old rate bits of both directions must go first, or they
    // would mix with it.
    t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = t.c_ospeed = static_cast<speed_t>(rate);
    return ioctl(fd_, TCSETS2, &t) == 0;
  }

  void Send(const std::string& bytes) { [[maybe_unused]] auto n = write(fd_, bytes.data(), bytes.size()); }

  // Everything that arrives until `quietMs` pass without a byte (or
  // `maxMs` in all).
  std::string ReadQuiet(int quietMs = 150, int maxMs = 5000) {
    std::string got;
    auto start = std::chrono::steady_clock::now();
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      int elapsed = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - start)
                                         .count());
      if (elapsed >= maxMs) break;
      // Waits for the quiet gap or the time left, whichever is shorter: with 4900 of 5000 ms gone,
      // 150 becomes 100.
      if (poll(&p, 1, std::min(quietMs, maxMs - elapsed)) <= 0) break;
      char buf[65536];
      ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
  }

  // Reads until `count` bytes came (or maxMs passed).
  std::string ReadCount(std::size_t count, int maxMs = 10000) {
    std::string got;
    auto start = std::chrono::steady_clock::now();
    while (got.size() < count) {
      int elapsed = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - start)
                                         .count());
      if (elapsed >= maxMs) break;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, maxMs - elapsed) <= 0) break;
      char buf[65536];
      // Asks for no more than is still missing, so bytes beyond `count` stay queued for the next
      // read.
      ssize_t n = read(fd_, buf, std::min(sizeof buf, count - got.size()));
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
  }

  std::string Ask(const std::string& frame, int quietMs = 150) {
    Send(frame);
    return ReadQuiet(quietMs);
  }

  void Close() {
    if (fd_ >= 0) close(fd_);
    // The reset lets the destructor run after an explicit Close without closing a reused
    // descriptor number.
    fd_ = -1;
  }
  int Fd() const { return fd_; }

 private:
  int fd_ = -1;
};

inline std::string Framed(const std::string& text) { return '\x02' + text + '\x03'; }

// The settings text sum trailer, computed here independently.
inline std::string WithSum(std::string text) {
  if (text.size() < 2 || text.substr(text.size() - 2) != "\r\n") text += "\r\n";
  unsigned sum = 0;
  // The line end counts too, and unsigned char keeps bytes above 0x7F from adding negative values:
  // "AB\r\n" sums to 65+66+13+10 = 154, written 009A.
  for (unsigned char c : text) sum += c;
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", sum & 0xFFFF);
  return text + buf;
}

}  // namespace rawlink
