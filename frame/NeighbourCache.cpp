/*
 * Refreshes the kernel's IPv4 neighbour entries of the loggers over a netlink route socket.
 * FlushLoggerNeighbours numbers the adapters, reads the table once and works through it per
 * adapter; RefreshOf decides the fate of an entry and ChangeEntry sends the change and waits for
 * the answer. Failures come back as a code per adapter, not as exceptions.
 */
#include "frame/NeighbourCache.h"

#include "frame/ParamHandler.h"

#include <arpa/inet.h>
#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

std::string TrimSpaces(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// The interfaces of the machine with their flags.
std::vector<TKernelInterface> ListInterfaces() {
  std::vector<TKernelInterface> list;
  struct if_nameindex* names = if_nameindex();
  if (!names) return list;
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  for (struct if_nameindex* n = names; n->if_index != 0 && n->if_name; ++n) {
    ifreq req{};
    // Copies one byte less than the field holds; the zeroed struct supplies the terminator.
    std::strncpy(req.ifr_name, n->if_name, IFNAMSIZ - 1);
    // An interface whose flags cannot be read is not touched.
    if (fd < 0 || ::ioctl(fd, SIOCGIFFLAGS, &req) != 0) continue;
    // The flags field is a signed short. Going through unsigned short keeps a set top bit from
    // filling the upper half of Flags.
    list.push_back(TKernelInterface{static_cast<int>(n->if_index), static_cast<unsigned>(static_cast<unsigned short>(req.ifr_flags))});
  }
  if (fd >= 0) ::close(fd);
  if_freenameindex(names);
  return list;
}

}  // namespace

std::vector<int> NumberAdapters(std::vector<TKernelInterface> interfaces) {
  // The kernel's listing order must not decide the adapter number. With the loopback at index 1
  // and cards at 3 and 2, adapter 0 is interface 2 and adapter 1 is interface 3.
  std::sort(interfaces.begin(), interfaces.end(),
            [](const TKernelInterface& a, const TKernelInterface& b) { return a.Index < b.Index; });
  std::vector<int> adapters;
  for (const auto& i : interfaces)
    if (i.Index > 0 && !(i.Flags & (IFF_LOOPBACK | IFF_NOARP))) adapters.push_back(i.Index);
  return adapters;
}

TNeighbourRefresh RefreshOf(const TNeighbourEntry& entry, int ifindex, const std::set<std::uint32_t>& addresses) {
  if (entry.Index != ifindex || (entry.State & (NUD_PERMANENT | NUD_NOARP)) || !addresses.count(entry.Address))
    return TNeighbourRefresh::Keep;
  return entry.LinkAddress.empty() ? TNeighbourRefresh::Drop : TNeighbourRefresh::MarkStale;
}

std::set<std::uint32_t> LoggerAddresses(const std::string& addresses, const std::string& usage) {
  std::set<std::uint32_t> result;
  for (int i = 0; i < kTCPSlotCount; ++i) {
    // A slot counts as used only when its field is exactly "1" after trimming; a missing field is
    // empty and so unused.
    if (TrimSpaces(TCPSlotField(usage, i)) != "1") continue;
    in_addr a{};
    // inet_pton takes only dotted IPv4 text, which is what leaves out host names and empty fields.
    // The set merges slots that share an address.
    if (::inet_pton(AF_INET, TrimSpaces(TCPSlotField(addresses, i)).c_str(), &a) == 1) result.insert(a.s_addr);
  }
  return result;
}

namespace {

int NetlinkSocket() { return ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE); }

}  // namespace

// Asks for a dump of the table and collects the replies until the kernel marks the end. The list
// is emptied first, but after a false result it can hold part of the table, so the caller must not
// use it then.
bool ReadNeighbourEntries(std::vector<TNeighbourEntry>& entries) {
  entries.clear();
  const int fd = NetlinkSocket();
  if (fd < 0) return false;
  struct {
    nlmsghdr h;
    ndmsg n;
  } req{};
  req.h.nlmsg_len = sizeof(req);
  req.h.nlmsg_type = RTM_GETNEIGH;
  req.h.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  req.n.ndm_family = AF_INET;
  if (::send(fd, &req, sizeof(req), 0) < 0) {
    ::close(fd);
    return false;
  }
  alignas(nlmsghdr) char buf[16384];
  bool done = false, refused = false;
  // A dump can span several datagrams. If recv fails or returns nothing before the end mark, done
  // stays false and the read counts as failed.
  while (!done) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    // NLMSG_NEXT also lowers n by the length of the message it steps over, so n is the number of
    // bytes left, not the size received.
    for (auto* h = reinterpret_cast<nlmsghdr*>(buf); NLMSG_OK(h, static_cast<unsigned>(n)); h = NLMSG_NEXT(h, n)) {
      if (h->nlmsg_type == NLMSG_DONE || h->nlmsg_type == NLMSG_ERROR) {
        // A refused dump reads as no table, not as an empty one.
        refused = h->nlmsg_type == NLMSG_ERROR;
        done = true;
        break;
      }
      auto* nd = static_cast<ndmsg*>(NLMSG_DATA(h));
      if (nd->ndm_family != AF_INET) continue;
      // Bytes of attributes after the fixed ndmsg part; RTA_NEXT counts this down in the same way.
      int len = static_cast<int>(h->nlmsg_len - NLMSG_LENGTH(sizeof(ndmsg)));
      TNeighbourEntry entry{nd->ndm_ifindex, nd->ndm_state, 0, {}};
      bool hasAddress = false;
      for (auto* a = reinterpret_cast<rtattr*>(reinterpret_cast<char*>(nd) + NLMSG_ALIGN(sizeof(ndmsg)));
           RTA_OK(a, len); a = RTA_NEXT(a, len)) {
        // The length test protects the four-byte copy into Address.
        if (a->rta_type == NDA_DST && RTA_PAYLOAD(a) == 4) {
          std::memcpy(&entry.Address, RTA_DATA(a), 4);
          hasAddress = true;
        } else if (a->rta_type == NDA_LLADDR && RTA_PAYLOAD(a) > 0 && RTA_PAYLOAD(a) <= 32) {
          const auto* bytes = static_cast<const std::uint8_t*>(RTA_DATA(a));
          entry.LinkAddress.assign(bytes, bytes + RTA_PAYLOAD(a));
        }
      }
      // An entry without an IPv4 destination could never match a logger, so it is left out.
      if (hasAddress) entries.push_back(std::move(entry));
    }
  }
  ::close(fd);
  return done && !refused;
}

namespace {

// Appends one attribute to a request being built in `buf`.
void AddAttribute(std::vector<char>& buf, unsigned short type, const void* data, std::size_t size) {
  // The buffer grows by the padded size while rta_len holds the unpadded one: a hardware address
  // of 6 bytes takes 12 bytes with its 4-byte header, but rta_len is 10. Growing can move the
  // buffer, so pointers into it from before the call are no longer valid.
  const std::size_t at = buf.size();
  buf.resize(at + RTA_SPACE(size));
  auto* a = reinterpret_cast<rtattr*>(buf.data() + at);
  a->rta_type = type;
  a->rta_len = static_cast<unsigned short>(RTA_LENGTH(size));
  std::memcpy(RTA_DATA(a), data, size);
}

// Sends one change of an entry and waits for the kernel's answer: 0 or the
// error it gave.
int ChangeEntry(int fd, const TNeighbourEntry& entry, TNeighbourRefresh refresh) {
  std::vector<char> buf(NLMSG_SPACE(sizeof(ndmsg)));
  auto* h = reinterpret_cast<nlmsghdr*>(buf.data());
  auto* n = static_cast<ndmsg*>(NLMSG_DATA(h));
  // NLM_F_ACK makes the kernel answer a success too; without it the recv below would wait for a
  // reply that never comes.
  h->nlmsg_flags = NLM_F_REQUEST | NLM_F_ACK;
  n->ndm_family = AF_INET;
  n->ndm_ifindex = entry.Index;
  if (refresh == TNeighbourRefresh::MarkStale) {
    h->nlmsg_type = RTM_NEWNEIGH;
    // Replace without NLM_F_CREATE: an entry that has vanished meanwhile is not made anew but
    // answered with ENOENT, which the caller takes as done.
    h->nlmsg_flags |= NLM_F_REPLACE;
    n->ndm_state = NUD_STALE;
  } else {
    h->nlmsg_type = RTM_DELNEIGH;
  }
  AddAttribute(buf, NDA_DST, &entry.Address, 4);
  if (refresh == TNeighbourRefresh::MarkStale)
    AddAttribute(buf, NDA_LLADDR, entry.LinkAddress.data(), entry.LinkAddress.size());
  // Fetched again because AddAttribute may have moved the buffer. The length can be set only now
  // that all attributes are in.
  h = reinterpret_cast<nlmsghdr*>(buf.data());
  h->nlmsg_len = static_cast<unsigned>(buf.size());
  if (::send(fd, buf.data(), buf.size(), 0) < 0) return errno;
  alignas(nlmsghdr) char answer[1024];
  const ssize_t got = ::recv(fd, answer, sizeof answer, 0);
  if (got < 0) return errno;
  auto* reply = reinterpret_cast<nlmsghdr*>(answer);
  if (got < static_cast<ssize_t>(NLMSG_LENGTH(sizeof(nlmsgerr))) || reply->nlmsg_type != NLMSG_ERROR) return EPROTO;
  // The kernel reports errors as negative errno values and success as 0; the sign is turned so
  // that callers can compare with ENOENT or EPERM.
  return -static_cast<nlmsgerr*>(NLMSG_DATA(reply))->error;
}

// Refreshes the entries of one interface that a flush touches.
TFlushResult FlushNeighboursOf(int ifindex, const std::vector<TNeighbourEntry>& entries,
                               const std::set<std::uint32_t>& addresses) {
  const int fd = NetlinkSocket();
  if (fd < 0) return {5, {}};
  TFlushResult result;
  for (const auto& entry : entries) {
    const TNeighbourRefresh refresh = RefreshOf(entry, ifindex, addresses);
    if (refresh == TNeighbourRefresh::Keep) continue;
    const int err = ChangeEntry(fd, entry, refresh);
    // An entry that expired meanwhile needs nothing more.
    if (err == 0 || err == ENOENT) continue;
    if (err == EPERM || err == EACCES) {
      // A missing permission would hit the remaining entries as well, so the loop stops, and 5
      // replaces a refusal noted earlier.
      result = {5, {}};
      break;
    }
    // Other refusals do not stop the loop. The last one is reported, and a later success does not
    // clear it.
    result = {-1, std::strerror(err)};
  }
  ::close(fd);
  return result;
}

}  // namespace

std::vector<TFlushResult> FlushLoggerNeighbours(const std::set<std::uint32_t>& addresses, int adapterCount) {
  // The interfaces and the table are read once for all adapters.
  const auto adapters = NumberAdapters(ListInterfaces());
  std::vector<TNeighbourEntry> entries;
  // Without addresses there is nothing to match, so the table is not read and this does not count
  // as a failure.
  const bool read = addresses.empty() || ReadNeighbourEntries(entries);
  std::vector<TFlushResult> results;
  for (int adapter = 0; adapter < adapterCount; ++adapter) {
    // A missing adapter is reported before an unreadable table: with two adapters and adapterCount
    // 3, the third result is 87 in either case.
    if (adapter >= static_cast<int>(adapters.size())) results.push_back({87, {}});
    else if (!read) results.push_back({5, {}});
    else results.push_back(FlushNeighboursOf(adapters[static_cast<std::size_t>(adapter)], entries, addresses));
  }
  return results;
}
