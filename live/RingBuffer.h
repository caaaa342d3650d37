#pragma once
// TKomRingPuffer: the byte queue between the radio read thread (producer)
// and the telemetry server's cycle (consumer). It also measures the rate at
// which bytes arrive and can dump its store for diagnosis.
//
// Every operation takes the one lock, so the counts, the peeks and the
// framing step always see a consistent queue. The queued count is kept
// explicitly: a full store is not mistaken for an empty one.
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// The rate steps and the selection of the [Telemetry] section.
struct TRingBufferRates {
  std::array<int, 4> Steps{920, 1800, 3600, 7200};  // RingBufferSpeed_1 .. _4
  int Selection = 0;                                // RingBufferSpeed_Selection
};
// Read from the program settings (defaults without them).
TRingBufferRates ReadRingBufferRates();

// Milliseconds of one 64-bit monotonic clock; never 0 (0 marks "no stamp").
using TMillisecondClock = std::function<std::int64_t()>;
std::int64_t MonotonicMilliseconds();

class TKomRingPuffer {
 public:
  TKomRingPuffer(int BufferSize, const TRingBufferRates& Rates, TMillisecondClock Clock = MonotonicMilliseconds);
  TKomRingPuffer(const TKomRingPuffer&) = delete;
  TKomRingPuffer& operator=(const TKomRingPuffer&) = delete;

  // Appends Count bytes. A chunk that does not fit the free space drops the
  // oldest queued bytes first; one larger than the store is refused.
  void EnQueue(const void* Buffer, int Count);
  void EnQueue(const std::string& s) { EnQueue(s.data(), static_cast<int>(s.size())); }
  // Removes and returns the next Count bytes (at most the queued count).
  std::string DeQueue(int Count);
  int ByteAvailable() const;
  int ByteInQueue() const { return ByteAvailable(); }
  int TotalByteInQueue() const { return ByteAvailable(); }
  // The queued byte Index places after the read position, not removed.
  std::uint8_t ByteAtPos(int Index) const;
  void Reset();
  // The rate by the selection (automatic mode rewrites the counted bytes).
  double CurrentRate();
  // The measured rate in bytes per second.
  double CalculatedRate() const;
  // Writes the dump text; the folder is created when missing. False when the
  // file could not be written (logged).
  bool DumpToFile(const std::string& FileName, int ZeilenBreite);
  // The dump text itself.
  std::string DumpText(int ZeilenBreite);

  // One framing step of the radio input, as one locked operation: while more
  // than PackageLength bytes are queued and the front is not a package start
  // (0x2d, a 0 three bytes on, 0x2d one package later) one byte is dropped;
  // when a start stands at the front with its follower, PackageLength bytes
  // are taken into Package and true is returned.
  bool TakePackage(int PackageLength, std::string& Package, std::uint64_t* Dropped = nullptr);

  // Diagnostics.
  int SizeOfBuffer() const { return size_; }
  int ReadPosition() const;
  int WritePosition() const;
  int InitialFillAmount() const { return initialFill_; }
  const TRingBufferRates& Rates() const { return rates_; }
  std::uint64_t OverrunBytes() const;  // bytes dropped to make room since creation

 private:
  double CurrentRateLocked();
  int Count() const { return count_; }
  void Warn(std::int64_t now, std::uint64_t dropped);

  mutable std::mutex lock_;
  const int size_;
  const TRingBufferRates rates_;
  const TMillisecondClock clock_;
  int initialFill_ = 0;
  std::vector<std::uint8_t> store_;
  int read_ = 0, write_ = 0, count_ = 0;
  std::int64_t writeTimeStamp_ = 0, writeTimeTotal_ = 0, totalWritten_ = 0;
  std::int64_t realWriteTimeTotal_ = 0, realTotalWritten_ = 0, firstWriteStamp_ = 0;
  bool wasHalfFilled_ = false;
  double oldRate_ = 0;
  std::uint64_t overrun_ = 0, overrunUnreported_ = 0;
  std::int64_t lastOverrunWarning_ = 0;
};
