#pragma once
// The reachability test of a TCP device before the transport connects, and
// for the TCP search.
//
// An echo request goes out on an unprivileged ICMP datagram socket, or on a
// raw ICMP socket where that is allowed; where neither may be opened (the
// usual case for a normal user) a TCP connect to the device's own port
// stands in, and a refused connection counts as an answer because the host
// is up. The probe connection is closed at once.
#include <array>
#include <cstdint>
#include <string>

// The device port the TCP search and the transports use by default.
constexpr int kDefaultDeviceTcpPort = 5890;

// The first IPv4 address of a host name or dotted address; false (and
// 0.0.0.0) when the name cannot be resolved.
bool HostToIp(const std::string& Host, std::array<std::uint8_t, 4>& Address);

// One echo within TimeOut ms; true when the host answered. An unresolved
// name fails without a probe (0.0.0.0 would reach this machine).
bool IcmpEcho(const std::string& Host, int TimeOut, int tcpPort = kDefaultDeviceTcpPort);

// The ping time-out: [COM] "TCP PingTimeout" (at least 100 ms), read on the
// first ping and kept for the run.
int GetPingTimeout();

// IcmpEcho with the ping time-out, the log line of the result and event
// 1046/7001 (activity) to the main window.
bool PingHost(const std::string& Host, int tcpPort = kDefaultDeviceTcpPort);
