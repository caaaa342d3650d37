#pragma once
// The repair of address conflicts on a bus: when several devices answer on
// one bus address, each is asked for its serial number and all but one get
// a free address. The repairs of a search pass are kept in the process-wide
// SerialAddressList, which the adding of found devices and the address
// dialogs read.
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "comm/LoggerDataSource.h"

// A list of serial numbers (8 hexadecimal digits) with a bus address each,
// sorted by serial number; one entry per serial number. Guarded, since the
// search thread fills it while a dialog may read it.
class TSerialAddressList {
 public:
  using Entry = std::pair<std::string, int>;
  void Clear();
  // Adds the serial with the address unless it is there; true when added.
  bool Add(const std::string& Serial, int Adress);
  void SetAdress(const std::string& Serial, int Adress);
  // Appends the entries of another list (a serial already here takes the
  // other list's address).
  void Merge(const TSerialAddressList& Other);
  std::vector<Entry> Entries() const;
  int Count() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

// The repaired addresses of the current search pass (emptied when a search
// loop starts).
extern TSerialAddressList SerialAddressList;

// Serial numbers in an answer to the address query: whole frames (STX, one
// character, 8 digits, ETX) and serials rebuilt from frames that ran into
// each other ("h"-separated pieces).
void ExtractSerials(const std::string& Answer, TSerialAddressList& List, int Adress);

// A free address for a device moved away from Adress: a master address
// (low digit 1) gets the next free master address 0x11..0xE1; a display
// (0xF0 and above) the first free display address from 0xF2; any other
// device the first free address with a low digit of 2..15 from 0x12. 0x1F
// when none is free.
std::uint8_t FindFreeAddress(std::uint8_t Adress, const TAdressenSet& Found);

// Repairs one address: every device but the first (by serial number) gets
// a free address; those moved are added to Found. Before each move it
// posts 1046/19 with the data source's id. The repair works on its own
// list and adds its result to Pass.
void RepairAddressConflicts(std::uint8_t Adress, TLoggerDataSource& DataSource, int DataSourceId,
                            TAdressenSet& Found, TSerialAddressList& Pass);

// Repairs every duplicated address from 0x11 to 0xFF, then posts 1046/3.
void FixAddressConflicts(TLoggerDataSource& DataSource, int DataSourceId, TAdressenSet& Found,
                         const TAdressenSet& Duplicates, TSerialAddressList& Pass);
