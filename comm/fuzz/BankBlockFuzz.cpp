// libFuzzer target: bank blocks as a device sends them, for every kind of
// memory and any block length the setting implies: the block checks, the
// bank number trailer of kind 4 and the re-spacing of short blocks into
// their 512-byte slots never read or write past the bytes that came or the
// bank, and a bank passes its trailer check only with its own number.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "comm/BankTransfer.h"
#include "settings/Setting.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  TSetting s;
  s.LoggerSetting.Memory.Compression = data[0] % 16;
  s.LoggerSetting.Memory.BankSize = static_cast<std::int32_t>(data[1] | (data[2] << 8) | (data[3] << 16)) - 0x1000;
  s.LoggerVectorSize = static_cast<std::int32_t>(data[4] | (data[5] << 8)) - 8;
  s.LoggerSetting.Status.SubTyp = (data[0] & 0x80) ? 0x4000 : 0;
  const std::uint8_t* bank = data + 6;
  const std::size_t count = size - 6;
  (void)BankSizePlausible(s);
  for (bool tcp : {false, true}) {
    const TBankLayout l = BankLayoutOf(s, tcp);
    if (l.BlockLength < 1 || l.BlockLength > 512 || l.BankLength < 0 || l.BytesCollected < 0) std::abort();
    const std::uint16_t check = BankBlockCheck(l.Kind, bank, count, l.BlockLength);
    (void)BlockCheckMatches(l.Kind, check, static_cast<std::uint16_t>(count));
    const auto spaced = RespaceBlocks(bank, count, l.BlockLength);
    if (spaced.size() != 32768) std::abort();
    // The whole bank's checks: the two check bytes and, for kind 4, the
    // bank number trailer.
    const std::uint8_t crc[2] = {data[1], data[2]};
    const std::uint32_t number = data[3];
    for (bool ignore : {false, true}) {
      int n = static_cast<int>(count);
      const std::string failure = CheckReceivedBank(l, bank, n, crc, number, ignore);
      if (failure.empty() && l.Trailer) {
        const std::uint8_t* t = bank + n;  // the trailer that was taken off
        if (n + 4 != static_cast<int>(count) || (t[0] | t[1] << 8 | t[2] << 16 | std::uint32_t(t[3]) << 24) != number)
          std::abort();
      }
      if (!failure.empty() && ignore && !l.Trailer) std::abort();  // only the check could fail
    }
  }
  // Block lengths the setting cannot give as well.
  const int odd[] = {-1, 0, 1, 255, 256, 257, 511, 512, 513, 100000};
  for (int blockLength : odd) {
    (void)BankBlockCheck(s.LoggerSetting.Memory.Compression, bank, count, blockLength);
    (void)RespaceBlocks(bank, count, blockLength);
  }
  return 0;
}
