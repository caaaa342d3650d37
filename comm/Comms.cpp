/*
 * Wraps a transport in free functions that pass their arguments on unchanged, so the virtual
 * operation of the actual transport does the work. Creation hands ownership to the caller through
 * the unique_ptr. The two text functions at the end use no transport.
 */
#include "comm/Comms.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstring>

#include "comm/Serial.h"

bool CreateSerialComm(std::unique_ptr<TComm>& Comm, const std::string& Name, int Baud, int SendDelay,
                      int ReadDelay) {
  // The new transport is constructed before the assignment destroys one that Comm already held.
  Comm = std::make_unique<TSerial>(Name, Baud, SendDelay, ReadDelay);
  return Comm != nullptr;
}

int CommCOMBaud(TComm& Comm) { return Comm.COMBaud; }
std::string CommCommName(TComm& Comm) { return Comm.CommName; }
int CommCharReadDelay(TComm& Comm) { return Comm.CharReadDelay; }
int CommCharSendDelay(TComm& Comm) { return Comm.CharSendDelay; }
void CommSetBaud(TComm& Comm, int Baud) { Comm.SetBaudRate(Baud); }
bool CommClearComm(TComm& Comm) { return Comm.ClearComm(); }
bool CommReadComm(TComm& Comm, int Wanted, int& Received, void* Buffer) {
  return Comm.ReadComm(Wanted, Received, Buffer);
}
bool CommWriteComm(TComm& Comm, std::uint32_t Count, const void* Buffer) { return Comm.WriteComm(Count, Buffer); }
bool CommWriteCommPacket(TComm& Comm, std::uint32_t Count, int PacketSize, int SleepTime, const void* Buffer) {
  return Comm.WriteCommPacket(Count, PacketSize, SleepTime, Buffer);
}
std::uint32_t CommBytesInQueue(TComm& Comm) { return Comm.BytesInQueue(); }
std::uint32_t CommCommError(TComm& Comm) { return Comm.CommError(); }
bool CommSetTimeOut(TComm& Comm, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                    std::uint32_t e) {
  return Comm.SetTimeOut(a, b, c, d, e);
}

std::string IpToHostName(const std::string& IP) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // Only a dotted IPv4 address parses; a host name or an IPv6 address gives the empty result.
  if (inet_pton(AF_INET, IP.c_str(), &addr.sin_addr) != 1) return {};
  char host[NI_MAXHOST];
  // NI_NAMEREQD makes the lookup fail when no name exists; without it the numeric address would
  // come back as if it were a name.
  if (getnameinfo(reinterpret_cast<sockaddr*>(&addr), sizeof addr, host, sizeof host, nullptr, 0, NI_NAMEREQD) != 0)
    return {};
  return host;
}

std::string SysErrorText(int Code) {
  std::string text;
  // This application code is no errno value, so strerror_r would have no fitting text for it.
  if (static_cast<std::uint32_t>(Code) == kShortWriteError) {
    text = "Not all bytes were written";
  } else {
    char buf[256];
    // GNU strerror_r returns the text (maybe not in buf).
    text = strerror_r(Code, buf, sizeof buf);
  }
  auto b = text.find_first_not_of(" \t\r\n");
  auto e = text.find_last_not_of(" \t\r\n");
  // With b = 2 and e = 5 the four characters 2 to 5 stay; a text of blanks alone becomes empty.
  text = b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
  return std::to_string(Code) + ": " + text;
}
