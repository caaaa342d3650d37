#pragma once
// The transfer of one recorded memory bank from a device: the request, the
// bytes gathered by the download collect thread, the block check and the
// bank number, and the device's ACK or NAK. What the bytes mean is the
// decompressor's business.
#include <cstdint>
#include <string>
#include <vector>

#include "settings/KanalWertePtr.h"
#include "settings/Setting.h"

class TLDataSourceComm;

// How a bank of a setting travels.
struct TBankLayout {
  int Kind = 0;              // Memory.Compression
  int BlockLength = 512;     // bytes per block (whole sampling vectors)
  int BytesCollected = 0;    // bytes on the wire before the block check
  int BankLength = 0;        // bank bytes ReadBank delivers
  bool BlockCheck = true;    // the device sends a block check and waits for ACK / NAK
  bool Trailer = false;      // the bank number follows the data (kind 4)
  bool PerBlockCheck = false;  // the check of the block kinds; the bank is re-spaced
  bool Respace = false;      // blocks shorter than 512 are re-spaced into 512-byte slots
};

// The largest bank size a device may report; larger is taken for a garbled
// setting and nothing is allocated for it.
constexpr std::int32_t kMaxBankSize = 16 * 1024 * 1024;

// False when the setting's bank size is implausible for its kind.
bool BankSizePlausible(const TSetting& Setting);

// The layout for the setting on a link of the given kind (TCP or serial),
// with the program settings [COM] UsbDownloadWithoutChecksum and [Special]
// BlockCheck.
TBankLayout BankLayoutOf(const TSetting& Setting, bool Tcp);

// The block check of the received bytes for the kind: kinds 4..11 the
// 16-bit byte sum; the others the sum over the blocks of two 8-bit sums
// per block (bytes 0..255 and 256..end of the block).
std::uint16_t BankBlockCheck(int Kind, const std::uint8_t* Data, std::size_t Count, int BlockLength);
// Whether a received check matches the computed one (kinds 1 and 3
// compare the low 8 bits only).
bool BlockCheckMatches(int Kind, std::uint16_t Computed, std::uint16_t Received);

// Block i of the compact bytes moves to offset 512 * i of a 32768-byte
// bank whose gaps are zero.
std::vector<std::uint8_t> RespaceBlocks(const std::uint8_t* Data, std::size_t Count, int BlockLength);

// The checks of a complete bank of `Count` bytes at `Data`: the block check
// the device sent (its two bytes as they came) and, with a trailer, the
// bank number in the last four bytes, which Count then loses. Empty when
// the bank is good, else the failure as it is logged.
std::string CheckReceivedBank(const TBankLayout& l, const std::uint8_t* Data, int& Count, const std::uint8_t Crc[2],
                              std::uint32_t Bank, bool IgnoreChecksumErrors);

// ReadBank of the device data source: 0 bank complete, 9 bytes came but
// the bank is not good, 2 nothing received. FehlerAnzahl grows by one for
// a failed bank. Data's Count is the bank's byte count (0 after a failure).
int ReadBankOverLink(TLDataSourceComm& DataSource, TSetting& Setting, Kanal_Werte_Ptr& Data, std::uint16_t Bank,
                     int& FehlerAnzahl);
