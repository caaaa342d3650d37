/*
 * Clears up bus addresses on which several devices answer. FixAddressConflicts walks the
 * duplicated addresses and hands each to RepairAddressConflicts, which queries the serial numbers
 * there, lets ExtractSerials pick them out of the replies and moves all but one device to an
 * address from FindFreeAddress. Found is shared across the whole pass: each successful move is
 * marked in it, so that a later move is not given the same address. Each repair gathers in a local
 * list and merges it into the caller's Pass at the end.
 */
#include "comm/AddressRepair.h"

#include <algorithm>

#include "comm/LinkHelpers.h"
#include "comm/CommEvents.h"
#include "comm/DataSourceForwarders.h"
#include "comm/DeviceProtocol.h"
#include "settings/LogClient.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

TSerialAddressList SerialAddressList;

namespace {
// The devices need this long to answer the address query.
constexpr int kAddressQueryWaitMs = 500;
}  // namespace

void TSerialAddressList::Clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

// The binary search finds the insertion point, so the list stays sorted without a separate sort;
// the repair relies on that order when it picks the device that stays.
bool TSerialAddressList::Add(const std::string& Serial, int Adress) {
  std::lock_guard lock(mutex_);
  auto it = std::lower_bound(entries_.begin(), entries_.end(), Serial,
                             [](const Entry& e, const std::string& s) { return e.first < s; });
  if (it != entries_.end() && it->first == Serial) return false;
  entries_.insert(it, {Serial, Adress});
  return true;
}

void TSerialAddressList::SetAdress(const std::string& Serial, int Adress) {
  std::lock_guard lock(mutex_);
  for (auto& e : entries_)
    if (e.first == Serial) e.second = Adress;
}

// Entries() returns a copy and releases the other list's lock before this list is locked, so two
// locks are never held together. Each entry is locked separately, so a reader may see a
// half-merged list.
void TSerialAddressList::Merge(const TSerialAddressList& Other) {
  for (const auto& [serial, adress] : Other.Entries()) {
    if (!Add(serial, adress)) SetAdress(serial, adress);
  }
}

std::vector<TSerialAddressList::Entry> TSerialAddressList::Entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

int TSerialAddressList::Count() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(entries_.size());
}

namespace {

// Text with n separators gives n + 1 trimmed pieces, empty ones included: "h1234h12345678" gives
// "", "1234" and "12345678".
std::vector<std::string> SplitAtH(const std::string& text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  for (;;) {
    const std::size_t h = text.find('h', start);
    words.push_back(Trim(std::string_view(text).substr(start, h == std::string::npos ? std::string::npos : h - start)));
    if (h == std::string::npos) break;
    start = h + 1;
  }
  return words;
}

}  // namespace

void ExtractSerials(const std::string& Answer, TSerialAddressList& List, int Adress) {
  // Frames that ran into each other: a short piece completed by a later
  // whole one.
  const std::vector<std::string> words = SplitAtH(Answer);
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    if (words[i].size() >= 8) continue;
    for (std::size_t j = i + 1; j < words.size(); ++j) {
      if (words[j].size() < 8) continue;
      // The short piece supplies the start and the later piece the rest: "1234" and "12345678"
      // give "12345678". An empty piece takes the later one unchanged. The result is as long as
      // the later piece, so the length test drops pieces longer than 8.
      const std::string s = words[i] + words[j].substr(words[i].size());
      if (s.size() == 8 && List.Add(s, Adress)) ProtWrite("Extracted serial from mixed answer: " + s);
    }
  }
  // Whole frames.
  std::string t = Answer;
  bool found = true;
  while (t.size() > 10 && found) {
    found = false;
    for (std::size_t k = 0; k + 10 < t.size(); ++k) {
      if (t[k] != proto::kStx || t[k + 10] != proto::kEtx) continue;
      const std::string serial = t.substr(k + 2, 8);
      ProtWrite("Extracted serial: " + serial);
      List.Add(serial, Adress);
      // A frame is 11 characters. Cutting it out joins what stood before and after it, so a frame
      // that was interrupted by this one can match on the next pass.
      t.erase(k, 11);
      found = true;
      break;
    }
  }
}

// Found is not changed here; the caller must mark the address once the move worked, or the next
// call returns it again. With 0x12 and 0x13 taken, a device from 0x35 gets 0x14.
std::uint8_t FindFreeAddress(std::uint8_t Adress, const TAdressenSet& Found) {
  if ((Adress & 0x0F) == 1) {
    for (int hi = 1; hi <= 14; ++hi)
      if (!Found.test(static_cast<std::size_t>(hi * 16 + 1))) return static_cast<std::uint8_t>(hi * 16 + 1);
    return 0x1F;
  }
  for (int hi = Adress >= 0xF0 ? 15 : 1; hi <= 15; ++hi)
    for (int lo = 2; lo <= 15; ++lo)
      if (!Found.test(static_cast<std::size_t>(hi * 16 + lo))) return static_cast<std::uint8_t>(hi * 16 + lo);
  return 0x1F;
}

void RepairAddressConflicts(std::uint8_t Adress, TLoggerDataSource& DataSource, int DataSourceId,
                            TAdressenSet& Found, TSerialAddressList& Pass) {
  if (DataSource.ClassName() != "TLDataSourceComm") return;
  TSerialAddressList work;
  const std::string cmd = DataSource.MakeCommand(Adress, "FA", "", "");
  // All three queries are sent even if the first succeeds, since colliding answers may each reveal
  // different serials; work drops the repeats.
  for (int attempt = 0; attempt < 3; ++attempt) {
    DataSourceClearComm(&DataSource);
    if (!DataSourceWriteComm(&DataSource, static_cast<std::uint32_t>(cmd.size()), cmd.data())) continue;
    ShortDelay(kAddressQueryWaitMs);
    const std::uint32_t n = DataSourceBytesInQueue(&DataSource);
    if (n == 0) continue;
    std::string text(n, '\0');
    int got = 0;
    DataSourceReadComm(&DataSource, static_cast<int>(n), got, text.data());
    // Fewer bytes may arrive than were announced, so the text is cut to what was really read.
    text.resize(static_cast<std::size_t>(std::max(got, 0)));
    ProtWrite("Received for " + cmd + " : " + text);
    ExtractSerials(text, work, Adress);
  }
  const auto entries = work.Entries();
  // Runs from the last entry down to index 1, so the lowest serial keeps its address. Three
  // entries visit 2 and 1; none or one visits nothing.
  for (std::size_t i = entries.size(); i-- > 1;) {
    const std::string& serial = entries[i].first;
    PostCommEvent(kMsgCommEvent, 19, DataSourceId);
    const std::uint8_t fresh = FindFreeAddress(Adress, Found);
    if (DataSource.FixLoggerAdress(serial, fresh)) {
      work.SetAdress(serial, fresh);
      Found.set(fresh);
      ProtWrite("Fixed adress of logger with serial h" + serial + " from adress 0x" + IntToHexText(Adress, 2) +
                " to 0x" + IntToHexText(fresh, 2));
      continue;
    }
    ProtWrite("Impossible to fix adress of logger with serial h" + serial + " from adress 0x" +
              IntToHexText(Adress, 2) + " to 0x" + IntToHexText(fresh, 2));
    // After a failed move the device may still have left the old address. If it is found
    // elsewhere, that address is marked as taken and recorded; otherwise its entry keeps the old
    // one.
    std::uint8_t cur = Adress;
    if (DataSource.FindDeviceBySerial(static_cast<std::uint32_t>(HexTextToInt(serial)), cur) && cur != Adress) {
      Found.set(cur);
      work.SetAdress(serial, cur);
      ProtWrite("Logger with serial " + serial + " reseted to adress " + IntToHexText(cur, 2));
    }
  }
  Pass.Merge(work);
}

void FixAddressConflicts(TLoggerDataSource& DataSource, int DataSourceId, TAdressenSet& Found,
                         const TAdressenSet& Duplicates, TSerialAddressList& Pass) {
  ProtWrite(" ");
  ProtWrite("Possible adress-conflict! Trying to solve...");
  for (int hi = 1; hi <= 15; ++hi)
    for (int lo = 1; lo <= 15; ++lo)
      if (Duplicates.test(static_cast<std::size_t>(hi * 16 + lo)))
        RepairAddressConflicts(static_cast<std::uint8_t>(hi * 16 + lo), DataSource, DataSourceId, Found, Pass);
  ProtWrite("Ended fixing of adresses!");
  ProtWrite(" ");
  PostCommEvent(kMsgCommEvent, 3, 0);
}
