#pragma once
// Live values: a logger reports the raw values of its channels in 19-byte
// records (STX, a position byte, 16 value bytes, ETX), one at a time on
// request or continuously. The decoder finds the records in the byte stream
// (garbage skipped and counted, a record split over two reads decoded once
// complete) and hands each channel its raw value.
//
// Each data source has a decoder of its own, so records of different
// devices never mix. A decoder is used by one thread at a time (a read
// thread, or the GUI thread for single reads).
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "settings/Setting.h"

constexpr std::uint32_t kMsgRaNotice = 1035;  // WM_USER + 11
constexpr int kLiveRecordSize = 19;

// The program-wide switches of the live values.
extern std::atomic<bool> LogLiveValueBytes;    // skipped bytes are logged as hex dumps
extern std::atomic<bool> TeleServerLogActive;  // raw bytes go to the telemetry log first

// The telemetry server's window: while one is registered the decoder posts
// message 1035 to it (wParam 1 per record taken out, 0 when it starts
// skipping bytes). An empty function removes it.
using TRaNoticeWindow = std::function<void(std::uint32_t msg, std::int64_t wParam, std::int64_t lParam)>;
void SetRaNoticeWindow(TRaNoticeWindow window);

// True while any decoder is filling channels (the live views' read thread
// asks for data only while it is clear).
bool ChannelFillingActive();

class TLiveValueDecoder {
 public:
  // Appends the bytes and decodes every complete record into the setting's
  // channels. True.
  bool Fill(TSetting& Setting, std::string_view Data);
  // Forgets bytes not decoded yet.
  void Clear();
  bool Busy() const { return busy_.load(); }
  void ClearBusy() { busy_ = false; }

  // Counters for tests and diagnostics.
  std::uint64_t RecordsDecoded() const { return decoded_; }
  std::uint64_t RecordsRejected() const { return rejected_; }
  std::uint64_t BytesSkipped() const { return skipped_; }
  std::size_t Unread() const { return static_cast<std::uint16_t>(write_ - read_); }

 private:
  std::uint8_t At(std::uint16_t offset) const { return ring_[static_cast<std::uint16_t>(read_ + offset)]; }
  void Decode(TSetting& Setting);
  std::string Dump(std::size_t count) const;

  std::array<std::uint8_t, 65536> ring_{};
  std::uint16_t read_ = 0;
  std::uint16_t write_ = 0;
  std::atomic<bool> busy_{false};
  std::uint64_t decoded_ = 0, rejected_ = 0, skipped_ = 0;
};
