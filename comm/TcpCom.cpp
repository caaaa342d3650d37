/*
 * Moves bytes over a non-blocking TCP socket and makes each call look blocking by waiting in
 * WaitFd with a time limit. Connect pings the host and then calls Init, which repeats OpenSocket
 * until it succeeds or the wait is over; WriteComm and ReadComm connect by themselves when needed.
 * A socket error goes through ReconnectAfterError, after which the transfer is retried once. The
 * transfer calls hold ioMutex_ and nest (WriteComm, Connect, Init), so that mutex must be
 * recursive.
 */
#include "comm/TcpCom.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "comm/LinkHelpers.h"
#include "comm/Ping.h"
#include "settings/LogClient.h"

// The base class is initialised before the members, so it reads aIPAdress before the text is moved
// into IPAdress.
TTcpCom::TTcpCom(std::string aIPAdress, std::string aPort)
    : TComm("TCP " + aIPAdress, 0, 0, 0), Port(std::move(aPort)), IPAdress(std::move(aIPAdress)) {
  // Unlike the serial transport, nothing is opened yet.
  CommOK = false;
  COMBaud = 0;
  CharSendDelay = 0;
  CharReadDelay = 0;
  CreateSocket();
}

TTcpCom::~TTcpCom() {
  // The wake comes before the lock: a read waiting in WaitFd holds ioMutex_ and gives it up early
  // once woken.
  SignalWake();
  std::lock_guard lock(ioMutex_);
  CloseSocket(false);
}

int TTcpCom::PortNumber() const {
  try {
    int n = std::stoi(Port);
    // 0 stands for an unusable port: "70000" is out of range, and an empty text makes stoi throw.
    return n > 0 && n <= 65535 ? n : 0;
  } catch (...) {
    return 0;
  }
}

void TTcpCom::CreateSocket() {
  fError = 0;
  hComm = -1;
  TCPConnected = false;
}

void TTcpCom::CloseSocket(bool logDisconnect) {
  if (CSocket >= 0) {
    close(CSocket);
    CSocket = -1;
    // TCPConnected must still hold its old value here, so that only a connection that really
    // existed is logged as ended.
    if (logDisconnect && TCPConnected) ProtWrite(IPAdress + " Disconnected!");
  }
  TCPConnected = false;
  SetConnected(false);
  // Uses up the wake that DisConnect raised before taking the lock; left set, it could end the
  // first wait on the next connection.
  ClearWake();
}

bool TTcpCom::OpenSocket(int timeoutMs) {
  std::array<std::uint8_t, 4> ip{};
  int port = PortNumber();
  if (!HostToIp(IPAdress, ip) || port == 0) {
    ProtError(IPAdress + " " + (port == 0 ? "Invalid port " + Port : std::string("Error getting HostName")));
    fError = 1;
    return false;
  }
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    ProtError(IPAdress + " " + std::strerror(errno));
    fError = 1;
    return false;
  }
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  // The four octets are copied as they stand, since sin_addr wants network byte order.
  std::memcpy(&addr.sin_addr.s_addr, ip.data(), 4);
  ProtWrite(IPAdress + " Connecting...");
  int rc = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  int err = rc == 0 ? 0 : errno;
  if (err == EINPROGRESS) {
    WaitResult r = WaitFd(fd, POLLOUT, timeoutMs);
    if (r == WaitResult::Ready || r == WaitResult::Error) {
      socklen_t len = sizeof err;
      // A socket becomes writable when the connect has failed as well, so only SO_ERROR tells
      // success (0) from a refusal.
      getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
    } else {
      err = ETIMEDOUT;
    }
  }
  if (err != 0) {
    // A time-out is not logged here, because Init reports it once after its last attempt.
    if (err != ETIMEDOUT) ProtError(IPAdress + " SocketError Connect " + std::to_string(err));
    close(fd);
    return false;
  }
  CSocket = fd;
  ProtWrite(IPAdress + " Connected!");
  TCPConnected = true;
  SetConnected(true);
  return true;
}

bool TTcpCom::Init(int aCharSendDelay, int aCharReadDelay) {
  std::lock_guard lock(ioMutex_);
  CharSendDelay = aCharSendDelay;
  CharReadDelay = aCharReadDelay;
  CloseSocket(true);
  fError = 0;
  TCPLogOnError = false;
  const std::uint32_t start = GetMilliseconds();
  bool connected = OpenSocket(kConnectWaitMs);
  // fError other than 0 means a bad address, a bad port or no socket; trying again would not help,
  // so the loop below is skipped.
  if (!connected && fError != 0) TCPLogOnError = true;
  // The host may refuse while it starts its server: try again until the
  // wait is over.
  while (!connected && fError == 0 && MillisecondsSince(start) < static_cast<std::uint32_t>(kConnectWaitMs)) {
    ShortDelay(50);
    // All attempts share one limit: a refusal after 1200 ms and the 50 ms pause leave 3750 ms for
    // the next attempt.
    int left = kConnectWaitMs - static_cast<int>(MillisecondsSince(start));
    if (left <= 0) break;
    connected = OpenSocket(left);
  }
  if (!connected && fError == 0) ProtError("TCP Connection timeout!");
  return TCPConnected;
}

bool TTcpCom::Connect() {
  SetConnected(false);
  bool result = false;
  if (PingHost(IPAdress, PortNumber())) {
    result = Init(CharSendDelay, CharReadDelay);
    SetConnected(result);
    // 10001 marks a host that answered the ping but could not be connected.
    if (!result) fError = 10001;
  }
  if (!result) ShortDelay(500);
  return result;
}

void TTcpCom::DisConnect() {
  SignalWake();
  std::lock_guard lock(ioMutex_);
  SetConnected(false);
  CloseSocket(true);
}

bool TTcpCom::ClearComm() {
  std::lock_guard lock(ioMutex_);
  if (CSocket < 0 || !Connected()) return true;
  for (;;) {
    int n = 0;
    // The queue is checked again after each 10 ms pause, so bytes that arrive meanwhile are
    // dropped too; the call ends when a check finds nothing.
    if (ioctl(CSocket, FIONREAD, &n) != 0 || n <= 0) break;
    std::uint8_t drop[4096];
    while (recv(CSocket, drop, sizeof drop, MSG_DONTWAIT) > 0) {
    }
    ShortDelay(10);
  }
  return true;
}

std::uint32_t TTcpCom::BytesInQueue() {
  std::lock_guard lock(ioMutex_);
  if (CSocket < 0) return 0;
  int n = 0;
  return ioctl(CSocket, FIONREAD, &n) == 0 && n > 0 ? static_cast<std::uint32_t>(n) : 0;
}

bool TTcpCom::ReconnectAfterError(const std::string& what, int code) {
  ProtError(IPAdress + " " + what + " excepted: " + std::strerror(code));
  DisConnect();
  // TCPReConnect is set while a retry is running. A second error in that retry finds it true and
  // gives up, which limits the recursion to one level. The caller clears the flag afterwards.
  if (TCPReConnect) return false;
  TCPReConnect = true;
  CreateSocket();
  bool ok = Connect();
  if (!ok) TCPReConnect = false;
  return ok;
}

bool TTcpCom::WriteComm(std::uint32_t BytesToWrite, const void* Buffer) {
  std::lock_guard lock(ioMutex_);
  std::uint32_t sent = 0;
  if (!Connected()) Connect();
  if (Connected() && CSocket >= 0) {
    const auto* bytes = static_cast<const std::uint8_t*>(Buffer);
    int error = 0;
    const std::uint32_t start = GetMilliseconds();
    while (sent < BytesToWrite) {
      ssize_t n = send(CSocket, bytes + sent, BytesToWrite - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        sent += static_cast<std::uint32_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        error = errno;
        break;
      }
      // The 5000 ms cover the whole transfer; progress does not renew them.
      int left = kConnectWaitMs - static_cast<int>(MillisecondsSince(start));
      if (left <= 0 || WaitFd(CSocket, POLLOUT, left) != WaitResult::Ready) break;
    }
    if (error != 0) {
      if (ReconnectAfterError("WriteCom", error)) {
        // The new connection has no part of the earlier data, so the whole buffer is sent again:
        // after 300 of 1000 bytes, all 1000 go out anew.
        if (WriteComm(BytesToWrite, Buffer)) sent = BytesToWrite;
      }
      TCPReConnect = false;
    }
  }
  bool ok = sent == BytesToWrite;
  if (!ok) ProtError(IPAdress + " WriteCom failed!");
  return ok;
}

bool TTcpCom::WriteCommPacket(std::uint32_t BytesToWrite, int PacketSize, int SleepTime, const void* Buffer) {
  std::lock_guard lock(ioMutex_);
  // Unlike the serial version this does not test CommOK, which no TCP
  // operation ever sets: the packets' own writes tell.
  return SendPackets(true, BytesToWrite, PacketSize, SleepTime, Buffer, [this](const std::uint8_t* p, std::uint32_t n) {
    // SendPackets gets a byte count, and a packet counts in full or as 0.
    return WriteComm(n, p) ? n : 0u;
  });
}

bool TTcpCom::ReadComm(int WantedAnzahl, int& ReceivedAnzahl, void* Buffer) {
  std::lock_guard lock(ioMutex_);
  if (!Connected()) Connect();
  ReceivedAnzahl = 0;
  // Asking for 0 bytes succeeds at once; a negative count fails.
  if (WantedAnzahl <= 0) return WantedAnzahl == 0;
  if (CSocket < 0) return false;
  auto* out = static_cast<std::uint8_t*>(Buffer);
  const auto wanted = static_cast<std::size_t>(WantedAnzahl);
  std::size_t got = 0;
  int error = 0;
  bool timedOut = false;
  std::uint32_t lastByte = GetMilliseconds();
  while (got < wanted) {
    ssize_t n = recv(CSocket, out + got, wanted - got, MSG_DONTWAIT);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
      lastByte = GetMilliseconds();
      continue;
    }
    if (n == 0) {  // the device closed the connection
      CloseSocket(true);
      timedOut = true;
      break;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      error = errno;
      break;
    }
    // The limit runs from the last byte received, not from the start: ten bytes arriving 80 ms
    // apart are all read, though that takes far longer than 100 ms.
    int left = kReadInactivityMs - static_cast<int>(MillisecondsSince(lastByte));
    if (left <= 0) {
      timedOut = true;
      break;
    }
    // After any result but a wake the loop returns to recv, which delivers the bytes or the error
    // code. A wake ends the read, so that DisConnect or the destructor can get the lock.
    WaitResult r = WaitFd(CSocket, POLLIN, left);
    if (r == WaitResult::Woken) {
      timedOut = true;
      break;
    }
  }
  ReceivedAnzahl = static_cast<int>(got);
  if (error != 0) {
    if (ReconnectAfterError("ReadCom", error)) {
      int again = 0;
      // Bytes already received are kept: with 4 of 10 in the buffer, the retry asks for 6 and
      // stores them behind those 4.
      bool ok = ReadComm(WantedAnzahl - static_cast<int>(got), again, out + got);
      ReceivedAnzahl = static_cast<int>(got) + again;
      TCPReConnect = false;
      return ok;
    }
    TCPReConnect = false;
  }
  if (timedOut) {
    ProtError(IPAdress + " ReadCom timed out! Wanted: " + std::to_string(WantedAnzahl) +
              " Received: " + std::to_string(ReceivedAnzahl));
  }
  return ReceivedAnzahl >= WantedAnzahl;
}
