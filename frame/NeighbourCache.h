#pragma once
// The address-resolution (ARP) cache flush at the start of communication.
// It serves one purpose: a logger that kept its IP address on new hardware
// is reached at once instead of after the kernel gives up the old entry.
// So it forgets only what the machine learned of the loggers' addresses,
// on the adapters that resolve addresses at all; the loopback, entries an
// administrator made permanent and every other host's entry stay as they
// are, since other programs of the machine depend on them.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// One network interface as the kernel lists it (IFF_* flags).
struct TNetInterface {
  int Index = 0;
  unsigned Flags = 0;
};

// One IPv4 entry of the kernel's neighbour table; Address in network order.
struct TNeighbourEntry {
  int Index = 0;
  std::uint16_t State = 0;  // NUD_*
  std::uint32_t Address = 0;
};

// The adapters a flush numbers 0, 1, …: the interfaces that resolve
// addresses (neither loopback nor NOARP), in the order of their indexes.
std::vector<int> NumberAdapters(std::vector<TNetInterface> interfaces);

// Whether a flush of interface `ifindex` removes the entry: a learned entry
// of that interface for one of the addresses.
bool FlushesNeighbour(const TNeighbourEntry& entry, int ifindex, const std::set<std::uint32_t>& addresses);

// The numeric IPv4 addresses of the TCP slots in use ("TCP IP Adresses",
// "TCP Usage"), in network order; host names are left out.
std::set<std::uint32_t> LoggerAddresses(const std::string& addresses, const std::string& usage);

// The machine's IPv4 neighbour table; false when it cannot be read.
bool ReadNeighbourEntries(std::vector<TNeighbourEntry>& entries);

// Flushes the entries of the addresses on the adapters 0 … adapterCount-1
// (numbered as NumberAdapters does), with a result per adapter as the log
// tells them: 0 done, 5 not permitted, 87 no such adapter.
std::vector<int> FlushLoggerNeighbours(const std::set<std::uint32_t>& addresses, int adapterCount);
