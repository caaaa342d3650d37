/*
 * Queues incoming bytes in a circular store, cuts framed packages out of it and estimates the
 * arrival rate. EnQueue writes at write_, while DeQueue and TakePackage advance read_; count_
 * tells full from empty when the two positions meet. EnQueue also keeps two pairs of byte and time
 * totals: one that CurrentRate may rewrite, and one that CalculatedRate reads unaltered. The
 * public operations take a non-recursive lock, so code already holding it must use the fields or
 * CurrentRateLocked instead.
 */
#include "live/RingBuffer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "frame/ParamHandler.h"
#include "settings/LogClient.h"

TRingBufferRates ReadRingBufferRates() {
  TRingBufferRates r;
  if (ParamHandler && ParamHandler->IniFile) {
    // Each step falls back to its built-in value; the keys count from 1, the array from 0.
    for (int i = 0; i < 4; ++i)
      r.Steps[i] = ParamHandler->IniFile->ReadInteger("Telemetry", "RingBufferSpeed_" + std::to_string(i + 1), r.Steps[i]);
    r.Selection = ParamHandler->IniFile->ReadInteger("Telemetry", "RingBufferSpeed_Selection", 0);
  }
  return r;
}

std::int64_t MonotonicMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + 1;
}

TKomRingPuffer::TKomRingPuffer(int BufferSize, const TRingBufferRates& Rates, TMillisecondClock Clock)
    : size_(std::max(1, BufferSize)), rates_(Rates), clock_(Clock ? std::move(Clock) : MonotonicMilliseconds) {
  // Bytes that must be queued before rate measurement starts: 512 in automatic mode, half a
  // second's worth for a fixed step, none for other selections.
  if (rates_.Selection == 0) initialFill_ = 512;
  else if (rates_.Selection >= 1 && rates_.Selection <= 4) initialFill_ = rates_.Steps[rates_.Selection - 1] / 2;
  else initialFill_ = 0;
  store_.assign(static_cast<std::size_t>(size_), 0);
  Reset();
}

// Called with the lock held. Logs at most once a second; drops in between add up and appear in the
// next warning that is let through.
void TKomRingPuffer::Warn(std::int64_t now, std::uint64_t dropped) {
  overrunUnreported_ += dropped;
  if (lastOverrunWarning_ != 0 && now - lastOverrunWarning_ < 1000) return;
  lastOverrunWarning_ = now;
  ProtWarning("Ring buffer overrun: " + std::to_string(overrunUnreported_) + " unread bytes dropped");
  overrunUnreported_ = 0;
}

void TKomRingPuffer::EnQueue(const void* Buffer, int Count) {
  std::lock_guard guard(lock_);
  const std::int64_t now = clock_();
  if (Count < 0) Count = 0;
  if (Count > size_) {
    ProtError("Too many bytes to fit in buffer!");
  } else if (Count > 0) {
    const int free = size_ - count_;
    if (Count > free) {
      // Make room by dropping the oldest bytes; the framing resynchronises.
      const int drop = Count - free;
      // With 10 places, 8 bytes queued and 5 arriving, 2 are free, so the 3 oldest go.
      read_ = (read_ + drop) % size_;
      count_ -= drop;
      overrun_ += static_cast<std::uint64_t>(drop);
      Warn(now, static_cast<std::uint64_t>(drop));
    }
    const auto* src = static_cast<const std::uint8_t*>(Buffer);
    // The chunk may wrap: with size 10 and write_ at 7, 5 bytes split into 3 at the end and 2 at
    // the start, leaving write_ at 2.
    const int first = std::min(Count, size_ - write_);
    std::copy(src, src + first, store_.begin() + write_);
    std::copy(src + first, src + Count, store_.begin());
    write_ = (write_ + Count) % size_;
    count_ += Count;
  }
  // Happens once per Reset. Measuring restarts here, so the time and bytes of the initial filling
  // do not distort the rate.
  if (!wasHalfFilled_ && count_ >= initialFill_) {
    wasHalfFilled_ = true;
    writeTimeStamp_ = writeTimeTotal_ = totalWritten_ = 0;
    realWriteTimeTotal_ = realTotalWritten_ = firstWriteStamp_ = 0;
  }
  if (firstWriteStamp_ == 0) firstWriteStamp_ = now;
  // The chunk that starts the clock is not counted, only those after it. If 900 bytes follow at
  // 500 ms and 900 more at 1000 ms, the rate is 1800 bytes per second.
  if (writeTimeStamp_ != 0) {
    writeTimeTotal_ = now - firstWriteStamp_;
    totalWritten_ += Count;
    realWriteTimeTotal_ = now - firstWriteStamp_;
    realTotalWritten_ += Count;
  }
  writeTimeStamp_ = now;
}

std::string TKomRingPuffer::DeQueue(int Count) {
  std::lock_guard guard(lock_);
  // Asking for too much returns what is there; a negative count returns an empty string.
  Count = std::clamp(Count, 0, count_);
  std::string out(static_cast<std::size_t>(Count), '\0');
  const int first = std::min(Count, size_ - read_);
  std::copy(store_.begin() + read_, store_.begin() + read_ + first, out.begin());
  std::copy(store_.begin(), store_.begin() + (Count - first), out.begin() + first);
  read_ = (read_ + Count) % size_;
  count_ -= Count;
  return out;
}

int TKomRingPuffer::ByteAvailable() const {
  std::lock_guard guard(lock_);
  return count_;
}

std::uint8_t TKomRingPuffer::ByteAtPos(int Index) const {
  std::lock_guard guard(lock_);
  // The second modulo makes negative indexes usable: size 10, read_ 2 and Index -3 give slot 9.
  // The index is not compared with the queued count, so places beyond it return whatever the store
  // holds.
  const int i = ((read_ + Index) % size_ + size_) % size_;
  return store_[static_cast<std::size_t>(i)];
}

int TKomRingPuffer::ReadPosition() const {
  std::lock_guard guard(lock_);
  return read_;
}
int TKomRingPuffer::WritePosition() const {
  std::lock_guard guard(lock_);
  return write_;
}
std::uint64_t TKomRingPuffer::OverrunBytes() const {
  std::lock_guard guard(lock_);
  return overrun_;
}

// The overrun total and the warning throttle are kept, as they cover the whole life of the buffer.
void TKomRingPuffer::Reset() {
  std::lock_guard guard(lock_);
  read_ = write_ = count_ = 0;
  writeTimeStamp_ = writeTimeTotal_ = totalWritten_ = 0;
  realWriteTimeTotal_ = realTotalWritten_ = firstWriteStamp_ = 0;
  oldRate_ = 0;
  std::fill(store_.begin(), store_.end(), 0);
  wasHalfFilled_ = false;
}

// The caller must hold lock_.
double TKomRingPuffer::CurrentRateLocked() {
  const double measured =
      writeTimeTotal_ == 0 ? 0.0 : static_cast<double>(totalWritten_ * 1000) / static_cast<double>(writeTimeTotal_);
  double result;
  if (rates_.Selection == 0) {
    const auto& s = rates_.Steps;
    // Picks the highest step of which more than 75 % is measured. With the default steps, 3000
    // bytes per second exceeds 2700 and gives 3600, while 1300 stays below 1350 and gives 920.
    if (measured > 0.75 * s[3]) result = s[3];
    else if (measured > 0.75 * s[2]) result = s[2];
    else if (measured > 0.75 * s[1]) result = s[1];
    else result = s[0];
    // Makes the counted bytes agree with the chosen step, so later measurements start from it:
    // 10000 ms at 1800 become 18000 bytes. The real totals are left alone for CalculatedRate.
    totalWritten_ = static_cast<std::int64_t>(std::nearbyint(static_cast<double>(writeTimeTotal_) * result / 1000.0));
  } else if (rates_.Selection >= 1 && rates_.Selection <= 4) {
    result = rates_.Steps[rates_.Selection - 1];
  } else {
    result = measured;
  }
  oldRate_ = result;
  return result;
}

double TKomRingPuffer::CurrentRate() {
  std::lock_guard guard(lock_);
  return CurrentRateLocked();
}

double TKomRingPuffer::CalculatedRate() const {
  std::lock_guard guard(lock_);
  if (writeTimeTotal_ == 0 || realWriteTimeTotal_ == 0) return 0;
  return static_cast<double>(realTotalWritten_ * 1000) / static_cast<double>(realWriteTimeTotal_);
}

bool TKomRingPuffer::TakePackage(int PackageLength, std::string& Package, std::uint64_t* Dropped) {
  std::lock_guard guard(lock_);
  // The header test reads byte 3, so it must lie inside the package; the follower needs one place
  // more than the package itself.
  if (PackageLength <= 3 || PackageLength >= size_) return false;
  auto at = [this](int index) { return store_[static_cast<std::size_t>((read_ + index) % size_)]; };
  // Strictly more, because the byte after the package is examined too. The last package therefore
  // waits until the first byte of the next one arrives.
  while (count_ > PackageLength) {
    if (at(0) == 0x2d && at(3) == 0 && at(PackageLength) == 0x2d) {
      Package.resize(static_cast<std::size_t>(PackageLength));
      for (int i = 0; i < PackageLength; ++i) Package[static_cast<std::size_t>(i)] = static_cast<char>(at(i));
      read_ = (read_ + PackageLength) % size_;
      count_ -= PackageLength;
      return true;
    }
    // Moving by a single byte finds a start at any offset. A chance match inside the data can
    // still pass here; the checksum in CheckRadioPackage is what rejects it.
    read_ = (read_ + 1) % size_;
    --count_;
    if (Dropped) ++*Dropped;
  }
  return false;
}

std::string TKomRingPuffer::DumpText(int ZeilenBreite) {
  std::vector<std::uint8_t> copy;
  int read, write, count;
  double rate;
  {
    // Only the snapshot is taken under the lock, so the slow formatting does not hold up the
    // thread that writes.
    std::lock_guard guard(lock_);
    copy = store_;
    read = read_;
    write = write_;
    count = count_;
    rate = CurrentRateLocked();
  }
  std::string t = "Dump of Ringbuffer\r\n\r\n";
  t += "Size of Buffer   : " + std::to_string(size_) + "\r\n";
  t += "WritePosition    : " + std::to_string(write) + "\r\n";
  t += "ReadPosition     : " + std::to_string(read) + "\r\n";
  t += "ByteInQueue      : " + std::to_string(count) + "\r\n";
  t += "TotalBytesInQueue: " + std::to_string(count) + "\r\n";
  t += "CurrentRate      : " + std::to_string(static_cast<long long>(std::nearbyint(rate))) + "\r\n";
  t += "\r\nDump\r\n\r\n";
  // Also keeps the division below from a zero width.
  if (ZeilenBreite <= 0) return t;
  // Prints full lines only: 100 bytes at width 16 give 6 lines, 96 bytes.
  const int lines = size_ / ZeilenBreite;
  char hex[4];
  for (int l = 0; l < lines; ++l) {
    std::string index = std::to_string(l * ZeilenBreite);
    if (index.size() < 5) index.append(5 - index.size(), ' ');
    t += index + ":  ";
    for (int b = 0; b < ZeilenBreite; ++b) {
      std::snprintf(hex, sizeof hex, "%02X", copy[static_cast<std::size_t>(l * ZeilenBreite + b)]);
      if (b) t += ' ';
      t += hex;
    }
    t += "\r\n";
  }
  return t;
}

bool TKomRingPuffer::DumpToFile(const std::string& FileName, int ZeilenBreite) {
  const std::string text = DumpText(ZeilenBreite);
  std::error_code ec;
  const std::filesystem::path path(FileName);
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closed before the test, so a failure while flushing counts as well. A folder that could not be
  // created also shows up here, since ec is not examined.
  out.close();
  if (!out) {
    ProtError("Ring buffer dump could not be written: " + FileName);
    return false;
  }
  return true;
}
