#pragma once
// The address-resolution (ARP) cache flush at the start of communication.
// It serves one purpose: a logger that kept its IP address on new hardware
// is reached at once instead of after the kernel gives up the old entry.
// So it refreshes only what the machine learned of the loggers' addresses,
// on the adapters that resolve addresses at all: a known hardware address
// is marked stale (the kernel asks again before it trusts it, and nothing
// in flight loses its entry), an unfinished or failed lookup is dropped.
// The loopback, entries an administrator made permanent and every other
// host's entry stay as they are, since other programs of the machine
// depend on them.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// One network interface as the kernel lists it (IFF_* flags).
struct TKernelInterface {
  int Index = 0;
  unsigned Flags = 0;
};

// One IPv4 entry of the kernel's neighbour table; Address in network order.
struct TNeighbourEntry {
  int Index = 0;
  std::uint16_t State = 0;  // NUD_*
  std::uint32_t Address = 0;
  std::vector<std::uint8_t> LinkAddress;  // empty: none known
};

// What a flush does to one entry.
enum class TNeighbourRefresh { Keep, MarkStale, Drop };

// The adapters a flush numbers 0, 1, …: the interfaces that resolve
// addresses (neither loopback nor NOARP), in the order of their indexes.
std::vector<int> NumberAdapters(std::vector<TKernelInterface> interfaces);

// What a flush of interface `ifindex` does to the entry: a learned entry of
// that interface for one of the addresses is marked stale when its hardware
// address is known and dropped when not; every other entry is kept.
TNeighbourRefresh RefreshOf(const TNeighbourEntry& entry, int ifindex, const std::set<std::uint32_t>& addresses);

// The numeric IPv4 addresses of the TCP slots in use ("TCP IP Adresses",
// "TCP Usage"), in network order; host names are left out.
std::set<std::uint32_t> LoggerAddresses(const std::string& addresses, const std::string& usage);

// The machine's IPv4 neighbour table; false when it cannot be read.
bool ReadNeighbourEntries(std::vector<TNeighbourEntry>& entries);

// The outcome of one adapter's flush: Code 0 done, 5 not permitted, 87 no
// such adapter, -1 the kernel refused for another reason (its answer in
// Refusal, so that the log never reports a flush the kernel did not do).
struct TFlushResult {
  int Code = 0;
  std::string Refusal;
};

// Flushes the entries of the addresses on the adapters 0 … adapterCount-1
// (numbered as NumberAdapters does), with a result per adapter.
std::vector<TFlushResult> FlushLoggerNeighbours(const std::set<std::uint32_t>& addresses, int adapterCount);
