/*
 * Turns a stream of live bytes into raw channel values. Fill copies the bytes into a ring whose
 * 16-bit indexes wrap by themselves, and runs Decode after each part. Decode looks up which
 * channels start inside a record's 16 value bytes, assembles their values and hands them over.
 * Notices go to the registered window, which all decoders share, as they do the count behind
 * ChannelFillingActive.
 */
#include "comm/LiveValueDecoder.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "settings/LogClient.h"
#include "settings/TextHelpers.h"

std::atomic<bool> LogLiveValueBytes{true};
std::atomic<bool> TeleServerLogActive{false};

namespace {
std::mutex g_noticeMutex;
std::shared_ptr<TRaNoticeWindow> g_notice;
std::atomic<int> g_filling{0};

// The window is called outside the lock, so it may itself call SetRaNoticeWindow without a
// deadlock. The shared pointer keeps the function alive if another thread replaces it meanwhile.
void Notice(std::int64_t wParam) {
  std::shared_ptr<TRaNoticeWindow> w;
  {
    std::lock_guard lock(g_noticeMutex);
    w = g_notice;
  }
  if (w) (*w)(kMsgRaNotice, wParam, 0);
}

constexpr std::size_t kCapacity = 65535;  // one slot stays free, so full and empty differ
}  // namespace

void SetRaNoticeWindow(TRaNoticeWindow window) {
  std::lock_guard lock(g_noticeMutex);
  g_notice = window ? std::make_shared<TRaNoticeWindow>(std::move(window)) : nullptr;
}

bool ChannelFillingActive() { return g_filling.load() > 0; }

void TLiveValueDecoder::Clear() { read_ = write_; }

std::string TLiveValueDecoder::Dump(std::size_t count) const {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) bytes += static_cast<char>(At(static_cast<std::uint16_t>(i)));
  return TextToHexDump(bytes);
}

bool TLiveValueDecoder::Fill(TSetting& Setting, std::string_view Data) {
  busy_ = true;
  ++g_filling;
  // The ring holds 64 KiB; a larger block is taken in parts, each decoded
  // before the next, so no unread byte is ever overwritten.
  while (true) {
    // Decode leaves at most 18 bytes unread, so after the first part there is room for at least
    // 65517 and the loop ends.
    const std::size_t room = kCapacity - Unread();
    const std::size_t n = std::min(room, Data.size());
    for (std::size_t i = 0; i < n; ++i) ring_[write_++] = static_cast<std::uint8_t>(Data[i]);
    Data.remove_prefix(n);
    Decode(Setting);
    if (Data.empty()) break;
  }
  --g_filling;
  busy_ = false;
  return true;
}

void TLiveValueDecoder::Decode(TSetting& Setting) {
  T_Channels* channels = Setting.ChannelSetting.get();
  const TLoggerSetting& l = Setting.LoggerSetting;
  const bool timesSixteen = l.Memory.Compression >= 4 && l.Version.SoftwareNr >= 3;
  const bool bigEndian = l.Memory.Compression < 4;
  // The raw offsets of the channels, as the device lays them out (the rule
  // of the channel list's record positions). Computed here rather than taken
  // from the list, whose positions are only as current as its last update
  // and which the GUI thread reads meanwhile.
  std::unordered_map<std::int32_t, int> firstAt;
  if (channels) {
    std::int32_t offset = 0;
    for (int i = 0; i < channels->Count(); ++i) {
      // emplace keeps the first channel at an offset. Resolutions of 16, 0 and 12 bits give the
      // offsets 0, 2 and 2, and offset 2 leads to the channel without width.
      firstAt.emplace(offset, i);
      const std::int32_t res = std::max(0, channels->GetObject(i)->Data.Status.Resolution);
      offset += res / 8 + (res % 8 != 0 ? 1 : 0);
    }
  }

  while (Unread() >= kLiveRecordSize) {
    if (At(0) != 0x02 || At(18) != 0x03) {
      std::size_t dropped = 0;
      Notice(0);
      std::string dump;
      // Bytes go one at a time, as a value byte may look like STX. The last 18 stay, since they
      // may begin a record.
      while (Unread() >= kLiveRecordSize && (At(0) != 0x02 || At(18) != 0x03)) {
        dump += static_cast<char>(At(0));
        ++read_;
        ++dropped;
      }
      skipped_ += dropped;
      if (LogLiveValueBytes) {
        ProtWarning("Decompress of channel values: Droped " + IntToText(static_cast<std::int64_t>(dropped)) +
                    " byte searching STX and ETX!");
        ProtWarning("< " + TextToHexDump(dump) + " >");
      }
      continue;
    }
    // The position is the byte offset of the record's first value: with the factor, a position
    // byte of 2 means offset 32.
    const std::int32_t pos = timesSixteen ? At(1) * 16 : At(1);
    if (pos % 16 != 0) {
      ProtWarning("Decompress of channel values: Bad channel memory offset: " + IntToHexText(At(1), 2) + "  " +
                  Dump(kLiveRecordSize));
      ProtWrite("Device: " + l.Name + "  RA_Buffer_Start: " + IntToText(read_) + "  RA_Buffer_End: " + IntToText(write_));
      ++rejected_;
      read_ += kLiveRecordSize;
      Notice(1);
      continue;
    }
    int offset = 0;
    int index = -1;
    auto findFrom = [&](int from) {
      for (int o = from; o < 16; ++o) {
        auto it = firstAt.find(pos + o);
        if (it != firstAt.end()) {
          offset = o;
          return it->second;
        }
      }
      return -1;
    };
    // Without a channel list the table is empty, so the index stays -1 and the list is not
    // touched.
    index = findFrom(0);
    if (index < 0) Notice(1);  // a record without any channel of this device
    while (index >= 0 && offset < 16) {
      T_Channel* ch = channels->GetObject(index);
      // A value takes four bytes at most, while the table counts the full width: after a 40-bit
      // channel findFrom passes over the fifth byte.
      const int size = std::min(4, (std::max(0, ch->Data.Status.Resolution) + 7) / 8);
      if (size == 0) {
        // A channel without width shares its offset with the next one, so step on by index, not by
        // offset.
        ++index;
        if (index >= channels->Count()) break;
        continue;
      }
      if (offset + size > 16) {
        ProtError("Error decompressing channel-values! " + Dump(kLiveRecordSize));
        break;
      }
      std::uint32_t value = 0;
      for (int b = 0; b < size; ++b) {
        const std::uint32_t byte = At(static_cast<std::uint16_t>(2 + offset + b));
        // The bytes 12 34 (hex) become 0x1234 in big-endian order and 0x3412 otherwise.
        if (bigEndian) value = (value << 8) | byte;
        else value |= byte << (8 * b);
      }
      ch->SetValue(value);
      offset += size;
      if (offset >= 16) break;
      index = findFrom(offset);
    }
    ++decoded_;
    read_ += kLiveRecordSize;
    Notice(1);
  }
}
