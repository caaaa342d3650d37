/*
 * Fetches one memory bank from a device and decides whether it is accepted. ReadBankOverLink
 * refuses implausible settings, derives a TBankLayout, makes the buffer large enough and runs one
 * TBankTransfer. The layout is fixed before the request goes out and steers the later steps, so
 * that the command, the awaited byte count, the check and the final length agree. The transfer
 * requests the bank, waits for the collect thread to fill the buffer, checks and re-spaces the
 * bytes, then answers the device if the layout has a block check.
 */
#include "comm/BankTransfer.h"

#include <algorithm>
#include <cstring>

#include "comm/LinkHelpers.h"
#include "frame/ParamHandler.h"
#include "comm/DataCollectThread.h"
#include "comm/DeviceProtocol.h"
#include "comm/LDataSourceComm.h"
#include "comm/MainThreadPump.h"
#include "comm/TcpCom.h"
#include "platform/Cp1252Case.h"
#include "settings/LogClient.h"
#include "settings/TextHelpers.h"

namespace {

// 64 slots of 512 bytes, the shape RespaceBlocks produces.
constexpr int kBankBytes = 32768;

// The three groups overlap without being equal: kind 5 is checked by a plain byte sum and has
// fixed blocks, yet its bank is always 32768 bytes, not the reported size.
bool IsSumKind(int kind) { return kind >= 4 && kind <= 11; }
bool BankSizeKind(int kind) { return kind == 4 || (kind >= 6 && kind <= 11); }
bool FixedBlockKind(int kind) { return kind == 1 || (kind >= 3 && kind <= 11); }

}  // namespace

bool BankSizePlausible(const TSetting& Setting) {
  const auto& mem = Setting.LoggerSetting.Memory;
  if (mem.BankSize < 0 || mem.BankSize > kMaxBankSize) return false;
  // Kinds whose bank is exactly the reported size need one.
  if (mem.Compression >= 6 && mem.Compression <= 11 && mem.BankSize == 0) return false;
  return true;
}

TBankLayout BankLayoutOf(const TSetting& Setting, bool Tcp) {
  const auto& ls = Setting.LoggerSetting;
  TBankLayout l;
  l.Kind = ls.Memory.Compression;
  // The clamp keeps the sizes below in range even for a caller that did not ask BankSizePlausible
  // first.
  const int bankSize = std::clamp(ls.Memory.BankSize, 0, kMaxBankSize);
  const int vectorSize = Setting.LoggerVectorSize;
  // A vector longer than a block cannot be kept whole; such a block stays 512.
  if (vectorSize > 0 && vectorSize <= 512) l.BlockLength = 512 - 512 % vectorSize;
  if (FixedBlockKind(l.Kind)) {
    l.BlockLength = 512;
    l.BytesCollected = BankSizeKind(l.Kind) ? bankSize : kBankBytes;
  } else {
    l.BytesCollected = 64 * l.BlockLength;
  }
  l.BankLength = BankSizeKind(l.Kind) ? bankSize : kBankBytes;
  const bool noCheckAllowed = (ls.Status.SubTyp & 0x4000) != 0 && (Tcp || GetUsbDownloadWithoutChecksum());
  l.BlockCheck = !noCheckAllowed;
  // The bank number adds four bytes on the wire that BankLength leaves out: a bank size of 65536
  // collects 65540 bytes and delivers 65536. Smaller sizes are raised to 32768. Without a block
  // check there is no trailer either.
  if (l.Kind == 4 && GetBlockCheck()) {
    l.Trailer = l.BlockCheck;
    l.BytesCollected = l.BlockCheck ? std::max(bankSize + 4, kBankBytes + 4) : std::max(bankSize, kBankBytes);
    l.BankLength = std::max(bankSize, kBankBytes);
  }
  l.PerBlockCheck = l.BlockCheck && !IsSumKind(l.Kind);
  // Short blocks are brought to their 512-byte slots also without a check,
  // so that a bank that came whole is taken.
  l.Respace = !FixedBlockKind(l.Kind) && (l.PerBlockCheck || l.BlockLength < 512);
  return l;
}

std::uint16_t BankBlockCheck(int Kind, const std::uint8_t* Data, std::size_t Count, int BlockLength) {
  if (IsSumKind(Kind)) return ByteSum16(Data, Count);
  std::uint32_t check = 0;
  // A length of zero would keep the loop below from advancing.
  const std::size_t blockLen = static_cast<std::size_t>(std::max(BlockLength, 1));
  // Bytes after the last whole block are not summed. Both sums wrap at 256: a block of 504 bytes
  // of value 1 gives 0 for the first 256 bytes and 248 for the rest.
  for (std::size_t start = 0; start + blockLen <= Count; start += blockLen) {
    std::uint8_t first = 0, second = 0;
    for (std::size_t i = 0; i < blockLen; ++i) {
      if (i < 256) first = static_cast<std::uint8_t>(first + Data[start + i]);
      else second = static_cast<std::uint8_t>(second + Data[start + i]);
    }
    check += first + second;
  }
  return static_cast<std::uint16_t>(check);
}

bool BlockCheckMatches(int Kind, std::uint16_t Computed, std::uint16_t Received) {
  if (Kind == 1 || Kind == 3) return (Computed & 0xFF) == (Received & 0xFF);
  return Computed == Received;
}

// Copies into a new buffer, because spreading the blocks forward in place would overwrite blocks
// not yet moved. With 504-byte blocks, block 1 goes from offset 504 to 512 and bytes 504 to 511
// stay zero. At most 64 blocks are taken, so the output cannot overflow; a short last block is
// copied as far as it goes.
std::vector<std::uint8_t> RespaceBlocks(const std::uint8_t* Data, std::size_t Count, int BlockLength) {
  std::vector<std::uint8_t> out(kBankBytes, 0);
  const std::size_t blockLen = static_cast<std::size_t>(std::clamp(BlockLength, 1, 512));
  for (std::size_t i = 0; i < 64 && i * blockLen < Count; ++i) {
    const std::size_t n = std::min(blockLen, Count - i * blockLen);
    std::memcpy(out.data() + 512 * i, Data + i * blockLen, n);
  }
  return out;
}

std::string CheckReceivedBank(const TBankLayout& l, const std::uint8_t* Data, int& Count, const std::uint8_t Crc[2],
                              std::uint32_t Bank, bool IgnoreChecksumErrors) {
  // The sum kinds send the low byte first, the others the high byte: 0x34 0x12 reads as 0x1234 for
  // the former and 0x3412 for the latter.
  const std::uint16_t received = IsSumKind(l.Kind) ? static_cast<std::uint16_t>(Crc[0] | Crc[1] << 8)
                                                   : static_cast<std::uint16_t>(Crc[0] << 8 | Crc[1]);
  // Computed before the trailer is removed, so the sum also covers the four bytes of the bank
  // number.
  const std::uint16_t computed =
      BankBlockCheck(l.Kind, Data, static_cast<std::size_t>(std::max(Count, 0)), l.BlockLength);
  if (!BlockCheckMatches(l.Kind, computed, received) && !IgnoreChecksumErrors) {
    return "Received wrong block-crc! Built CRC: " + IntToText(computed) + " Block CRC: " + IntToText(received) +
           " Block: " + IntToText(static_cast<std::int64_t>(Bank) + 1);
  }
  // The bank number is compared even when checksum errors are ignored.
  if (!l.Trailer) return {};
  if (Count <= 4) return "Did not receive enough data for a block " + IntToText(Count);
  const std::uint8_t* t = Data + Count - 4;
  // Low byte first: 05 00 00 00 is bank 5. The top byte is widened to unsigned before the shift so
  // that it cannot run into a sign bit.
  const std::uint32_t number = t[0] | t[1] << 8 | t[2] << 16 | static_cast<std::uint32_t>(t[3]) << 24;
  Count -= 4;
  if (number != Bank) return "Wrong block received! Expected: " + IntToText(Bank) + " Received: " + IntToText(number);
  return {};
}

namespace {

// One transfer; every failure is logged and counted once.
class TBankTransfer {
 public:
  TBankTransfer(TLDataSourceComm& ds, TSetting& s, Kanal_Werte_Ptr& data, std::uint16_t bank, int& errors)
      : ds_(ds), setting_(s), data_(data), bank_(bank), errors_(errors) {}

  bool Counted() const { return counted_; }
  bool AnyBytes() const { return anyBytes_; }

  int Run(const TBankLayout& l) {
    TComm& comm = *ds_.fComm;
    const int address = setting_.LoggerSetting.Comm.Adresse;
    const std::string request = RequestCommand(l);
    // Leftover bytes must go before the request, or they would be taken for the start of the bank.
    comm.ClearComm();
    if (!comm.WriteText(ds_.MakeCommand(address, request, IntToText(bank_), ""))) {
      Fail("Could not write block-request!");
      comm.ClearComm();
      return 0;
    }
    comm.SetTimeOut(10, 1, 10, 1, 5);
    std::uint8_t answer = proto::kNak;
    int count = 0;
    // Writes straight into the buffer, which ReadBankOverLink has made at least BytesCollected
    // long.
    const bool collected = WaitForCollectedData(l.BytesCollected, data_.Buffer.data());
    const TDataCollectThread* collector = DataCollectThread();
    // Decides between result 9 and 2 if the bank fails.
    anyBytes_ = collector && collector->AnzahlGelesen() > 0;
    if (!collected) {
      // Let the device finish what it still sends before the next request.
      std::string id;
      const std::uint32_t t0 = GetMilliseconds();
      while (!ds_.ReadLoggerIdentifier(address, id) && MillisecondsSince(t0) < 2500) {
        ProcessMainThreadMessages();
        ShortDelay(50);
      }
      Count();
      ProtWrite("Could not read complete data-block " + IntToText(bank_ + 1));
    } else {
      count = l.BytesCollected;
      if (!l.BlockCheck) {
        answer = proto::kAck;
      } else {
        answer = CheckBank(l, comm, count) ? proto::kAck : proto::kNak;
      }
      // Must follow the check, which is computed over the compact bytes as they came.
      if (answer == proto::kAck && l.Respace) {
        std::vector<std::uint8_t> spaced = RespaceBlocks(data_.Buffer.data(), static_cast<std::size_t>(count), l.BlockLength);
        std::copy(spaced.begin(), spaced.end(), data_.Buffer.begin());
        count = static_cast<int>(spaced.size());
      }
      if (answer != proto::kAck) count = 0;
    }
    // After an incomplete bank the answer is still NAK, so a device that waits for a reply gets
    // one. If the reply cannot be sent, even a good bank is given up.
    if (l.BlockCheck) {
      if (!comm.WriteComm(1, &answer)) {
        Fail("Can't send ACK/NAK!");
        count = 0;
      }
    }
    comm.SetTimeOut(0, 1, 100, 1, 40);
    return count;
  }

 private:
  // The quick commands replace YK or DL if the program setting, the device's 0x10000 bit and its
  // firmware name all allow it. From a bank size of 131072 on, QQ is used if the device accepts
  // it; otherwise the normal command stays.
  std::string RequestCommand(const TBankLayout& l) {
    std::string cmd = l.BlockCheck ? "YK" : "DL";
    const auto& ls = setting_.LoggerSetting;
    if (GetQuickPartlyDownload() && (ls.Status.SubTyp & 0x10000) != 0 &&
        platform::Cp1252UpperText(ls.Version.FW_Name).find("Q_BAG") != std::string::npos) {
      if (ls.Memory.BankSize < 131072) cmd = "QD";
      else if (ds_.AcceptsQQCommand(setting_)) cmd = "QQ";
    }
    return cmd;
  }

  // The block check and the bank number of a complete bank; count loses
  // the trailer.
  bool CheckBank(const TBankLayout& l, TComm& comm, int& count) {
    std::uint8_t crc[2] = {0, 0};
    int got = 0;
    if (!ds_.WaitForData(1) || !comm.ReadComm(2, got, crc) || got < 2) {
      Fail("Could not read block-crc!");
      return false;
    }
    const std::string failure =
        CheckReceivedBank(l, data_.Buffer.data(), count, crc, bank_, IgnoreChecksumErrors.load());
    if (!failure.empty()) {
      Fail(failure);
      return false;
    }
    return true;
  }

  // One transfer can fail twice, for instance by a wrong check and then an unsent NAK, but raises
  // the error count once.
  void Count() {
    if (!counted_) ++errors_;
    counted_ = true;
  }
  void Fail(const std::string& text) {
    ProtError(text);
    Count();
  }

  TLDataSourceComm& ds_;
  TSetting& setting_;
  Kanal_Werte_Ptr& data_;
  std::uint16_t bank_;
  int& errors_;
  bool counted_ = false;
  bool anyBytes_ = false;
};

}  // namespace

int ReadBankOverLink(TLDataSourceComm& DataSource, TSetting& Setting, Kanal_Werte_Ptr& Data, std::uint16_t Bank,
                     int& FehlerAnzahl) {
  Data.Count = 0;
  if (!DataSource.fComm) {
    ++FehlerAnzahl;
    return 2;
  }
  if (!BankSizePlausible(Setting)) {
    ProtError("Implausible bank size " + IntToText(Setting.LoggerSetting.Memory.BankSize) + " of kind " +
              IntToText(Setting.LoggerSetting.Memory.Compression) + "; bank " + IntToText(Bank + 1) + " not read");
    ++FehlerAnzahl;
    return 2;
  }
  const bool tcp = dynamic_cast<TTcpCom*>(DataSource.fComm.get()) != nullptr;
  const TBankLayout l = BankLayoutOf(Setting, tcp);
  // Room for the trailer as well as for the 32768 bytes that re-spacing writes back: kind 4 with a
  // trailer and a size of 65536 needs 65540. A buffer that is already large enough is reused.
  const int room = std::max({l.BankLength, l.BytesCollected, 32768});
  if (Data.ElementSize != 1 || static_cast<int>(Data.Buffer.size()) < room) {
    if (!KP_Alloc(Data, room, 1)) {
      ProtError("No memory for a bank of " + IntToText(room) + " bytes");
      ++FehlerAnzahl;
      return 2;
    }
  }
  TBankTransfer transfer(DataSource, Setting, Data, Bank, FehlerAnzahl);
  const int count = transfer.Run(l);
  Data.Count = count;
  // The test for more than zero keeps an empty bank from passing when BankLength itself is 0.
  if (count == l.BankLength && count > 0) return 0;
  ProtError("ReadBank did not receive the expected number of bytes! " + IntToText(count));
  // A bank of the wrong length may get here without a logged failure in the transfer, so it is
  // counted now.
  if (!transfer.Counted()) ++FehlerAnzahl;
  Data.Count = 0;
  return transfer.AnyBytes() ? 9 : 2;
}

int TLDataSourceComm::ReadBank(TSetting& Setting, Kanal_Werte_Ptr& Data, std::uint16_t Bank, int& FehlerAnzahl) {
  return ReadBankOverLink(*this, Setting, Data, Bank, FehlerAnzahl);
}
