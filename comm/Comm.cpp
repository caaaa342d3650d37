/*
 * Runs one serial port on a non-blocking descriptor and builds timed reads and writes on it with
 * poll. Received bytes pass from the kernel through PullInput into inBuf_, from where TakeInput
 * hands them out. Reads and writes hold ioMutex_ for their whole duration, so a thread that closes
 * the port first signals wakeFd_ to end a running wait. Failures are left in a per-thread error
 * code, which CommError turns into CommOK; once that is false, the next WriteComm reconnects
 * before it sends.
 */
#include "comm/Comm.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>

#include "comm/Comms.h"
#include "comm/LinkHelpers.h"
#include "comm/PortDiscovery.h"
#include "comm/SerialLine.h"
#include "settings/LogClient.h"

namespace {
// One code per thread, like errno: CommError has to run on the thread whose call failed, or it
// sees a different code.
thread_local std::uint32_t t_lastSystemError = 0;

// More than this stays in the kernel until the program reads.
constexpr std::size_t kMaxBufferedInput = 4u << 20;
constexpr std::uint32_t kMaxDword = 0xFFFFFFFFu;

// The steady clock keeps deadlines right when the system time is changed.
std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

std::uint32_t GetLastCommSystemError() { return t_lastSystemError; }
void SetLastCommSystemError(std::uint32_t code) { t_lastSystemError = code; }

TComm::TComm(std::string cName, int aCOMBaud, int aCharSendDelay, int aCharReadDelay) {
  // Non-blocking, so that ClearWake returns at once when no signal is pending.
  wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  CommOK = true;
  CommName = std::move(cName);
  COMBaud = aCOMBaud;
  ComPortNumber = -1;
  if (CommName.find("COM") != std::string::npos) ComPortNumber = PortNumberOfName(CommName);
  SingleCharComm = false;
  CharSendDelay = aCharSendDelay;
  CharReadDelay = aCharReadDelay;
  ComReleased = false;
}

TComm::~TComm() {
  SetLastCommSystemError(0);
  // The port goes first, because closing it still uses wakeFd_.
  CloseHandleWaking();
  if (wakeFd_ >= 0) close(wakeFd_);
}

// The counter stays readable until ClearWake, so a signal sent just before the other thread enters
// poll is not lost.
void TComm::SignalWake() {
  if (wakeFd_ < 0) return;
  std::uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
}

void TComm::ClearWake() {
  if (wakeFd_ < 0) return;
  std::uint64_t value = 0;
  [[maybe_unused]] ssize_t n = read(wakeFd_, &value, sizeof value);
}

void TComm::CloseHandleWaking() {
  // The signal must come before the lock: a waiting reader or writer holds ioMutex_, and without
  // the wake this call would block until that wait timed out, or forever if it has no limit.
  SignalWake();
  std::lock_guard lock(ioMutex_);
  if (hComm >= 0) {
    serialline::CloseExclusive(hComm);
    hComm = -1;
  }
  DropInput();
  // Cleared while the lock is held; a signal left over would end the next wait on a reopened port
  // at once.
  ClearWake();
}

// A wake outranks data that is ready at the same time, so closing is not delayed by a busy line.
// An interrupted poll counts as a time-out, which is harmless because ReadRaw and WriteRaw work
// out the remaining time again and loop.
TComm::WaitResult TComm::WaitFd(int fd, short events, int timeoutMs) {
  pollfd fds[2] = {{fd, events, 0}, {wakeFd_, POLLIN, 0}};
  int n = poll(fds, wakeFd_ >= 0 ? 2 : 1, timeoutMs);
  if (n < 0) return errno == EINTR ? WaitResult::TimedOut : WaitResult::Error;
  if (n == 0) return WaitResult::TimedOut;
  if (wakeFd_ >= 0 && (fds[1].revents & POLLIN)) return WaitResult::Woken;
  if (fds[0].revents & events) return WaitResult::Ready;
  return WaitResult::Error;  // POLLERR, POLLHUP, POLLNVAL
}

std::string TComm::DevicePath() const { return DevicePathOfCommName(CommName); }

int TComm::GetBaudRate() { return 0; }
void TComm::SetBaudRate(int) {}

bool TComm::Init(int aCharSendDelay, int aCharReadDelay) {
  // SetTimeOut below takes the same mutex again, and Reset calls Init while holding it, so
  // ioMutex_ has to be recursive.
  std::lock_guard lock(ioMutex_);
  CharSendDelay = aCharSendDelay;
  CharReadDelay = aCharReadDelay;
  SingleCharComm = CharSendDelay > 0;
  if (hComm >= 0) {  // a stale handle would keep the port taken
    serialline::CloseExclusive(hComm);
    hComm = -1;
  }
  DropInput();
  SetLastCommSystemError(0);
  std::string path = DevicePath();
  if (path.empty()) {
    SetLastCommSystemError(ENOENT);
  } else {
    hComm = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (hComm < 0) {
      SetLastCommSystemError(static_cast<std::uint32_t>(errno));
    } else if (!serialline::SetExclusive(hComm)) {
      SetLastCommSystemError(static_cast<std::uint32_t>(errno));
    }
  }
  std::uint32_t err = CommError();
  if (err > 2000) err = 0;
  if (hComm < 0 || err != 0) return false;
  // A port that cannot be configured is closed again and not usable.
  auto failed = [&] {
    // Makes sure that some error code is set, because CommError would otherwise report the port as
    // good.
    if (GetLastCommSystemError() == 0) SetLastCommSystemError(errno != 0 ? static_cast<std::uint32_t>(errno) : EIO);
    CommError();
    serialline::CloseExclusive(hComm);
    hComm = -1;
    return false;
  };
  // Cleared so that a failing step without an errno of its own falls back to EIO and not to an
  // older error.
  errno = 0;
  if (!serialline::FlushBoth(hComm)) return failed();
  DropInput();
  // Reads get 1 ms per byte plus 100 ms and writes 1 ms per byte plus 40 ms: 50 bytes may take 150
  // ms to read and 90 ms to write. The leading 0 means no limit on the gap between bytes.
  if (!SetTimeOut(0, 1, 100, 1, 40)) return failed();
  int osRate = serialline::GetRate(hComm);
  ControlDeviceBlock.BaudRate = osRate;
  if (!serialline::ConfigureRaw(hComm)) return failed();
  ControlDeviceBlock.BaudRate = COMBaud;
  // SetBaudRate returns nothing, so its failure shows only in the error code, which must be 0
  // beforehand.
  SetLastCommSystemError(0);
  SetBaudRate(COMBaud);
  if (GetLastCommSystemError() != 0) return failed();
  ShortDelay(10);
  return true;
}

bool TComm::SetTimeOut(std::uint32_t ReadIntervalTimeout, std::uint32_t ReadTotalTimeoutMultiplier,
                       std::uint32_t ReadTotalTimeoutConstant, std::uint32_t WriteTotalTimeoutMultiplier,
                       std::uint32_t WriteTotalTimeoutConstant) {
  std::lock_guard lock(ioMutex_);
  if (hComm < 0) return false;
  // Only stored here. ReadRaw and WriteRaw copy the values when they start, so a change applies
  // from the next transfer.
  timeouts_ = {ReadIntervalTimeout, ReadTotalTimeoutMultiplier, ReadTotalTimeoutConstant,
               WriteTotalTimeoutMultiplier, WriteTotalTimeoutConstant};
  return true;
}

bool TComm::ClearComm() {
  std::lock_guard lock(ioMutex_);
  if (!CommOK || hComm < 0) return false;
  // Stale input goes; the output queue stays, as in WriteComm: a command
  // that waits for no answer may still be on its way to the device when
  // the next exchange clears the port.
  DropInput();
  return serialline::FlushInput(hComm);
}

// Takes what the kernel holds without waiting. True means no error, even when nothing came; after
// false, bytes pulled earlier are still in the buffer.
bool TComm::PullInput() {
  if (hComm < 0) return false;
  std::uint8_t chunk[8192];
  // The limit is tested before each read, so the buffer may pass 4 MiB by up to 8191 bytes.
  while (InputBuffered() < kMaxBufferedInput) {
    ssize_t n = read(hComm, chunk, sizeof chunk);
    if (n > 0) {
      if (inPos_ > 0 && inPos_ == inBuf_.size()) {
        inBuf_.clear();
        inPos_ = 0;
      }
      inBuf_.insert(inBuf_.end(), chunk, chunk + n);
      continue;
    }
    // A read of 0 bytes counts as "nothing yet", not as the end of the port.
    if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) return true;
    if (errno == EINTR) continue;
    SetLastCommSystemError(static_cast<std::uint32_t>(errno));
    return false;
  }
  return true;
}

std::size_t TComm::TakeInput(std::uint8_t* data, std::size_t wanted) {
  std::size_t n = std::min(wanted, InputBuffered());
  if (n > 0) {
    std::memcpy(data, inBuf_.data() + inPos_, n);
    inPos_ += n;
  }
  if (inPos_ == inBuf_.size()) {
    inBuf_.clear();
    inPos_ = 0;
  } else if (inPos_ > (1u << 16) && inPos_ * 2 > inBuf_.size()) {
    // Reached once more than 65536 bytes are used up and they make up over half the buffer. With
    // 70000 of 100000 used, the remaining 30000 move to the front; with 70000 of 200000 nothing
    // moves, which keeps the copying rare.
    inBuf_.erase(inBuf_.begin(), inBuf_.begin() + static_cast<std::ptrdiff_t>(inPos_));
    inPos_ = 0;
  }
  return n;
}

void TComm::DropInput() {
  inBuf_.clear();
  inPos_ = 0;
}

// Returns the bytes obtained, possibly fewer than wanted. A time-out or a wake gives a short count
// with failed still false; only a port error sets it.
std::size_t TComm::ReadRaw(std::uint8_t* data, std::size_t wanted, bool& failed) {
  failed = false;
  const Timeouts t = timeouts_;
  std::size_t got = TakeInput(data, wanted);
  // The serial time-out rules of the design: a total limit of multiplier x
  // bytes + constant, an interval limit between bytes once one came, and
  // "interval = all bits set, totals 0" for "return what is there".
  const bool immediate = t.ReadInterval == kMaxDword && t.ReadMultiplier == 0 && t.ReadConstant == 0;
  const bool hasTotal = t.ReadMultiplier != 0 || t.ReadConstant != 0;
  const std::int64_t start = NowMs();
  const std::int64_t totalDeadline =
      start + static_cast<std::int64_t>(t.ReadMultiplier) * static_cast<std::int64_t>(wanted) + t.ReadConstant;
  std::int64_t lastByte = got > 0 ? start : -1;
  while (got < wanted) {
    // Input is fetched before the deadlines are tested, so bytes that have already arrived are
    // delivered even when the time is up.
    if (!PullInput()) {
      failed = true;
      break;
    }
    std::size_t n = TakeInput(data + got, wanted - got);
    if (n > 0) {
      got += n;
      lastByte = NowMs();
      continue;
    }
    if (immediate) break;
    const std::int64_t now = NowMs();
    std::int64_t wait = -1;  // no limit
    if (hasTotal) {
      wait = totalDeadline - now;
      if (wait <= 0) break;
    }
    // The gap limit starts with the first byte; until then lastByte is -1. With a limit of 20, a
    // last byte at 1000 and now 1015, 5 ms remain, and the shorter of this and the total limit
    // applies.
    if (t.ReadInterval != 0 && t.ReadInterval != kMaxDword && lastByte >= 0) {
      std::int64_t w = lastByte + t.ReadInterval - now;
      if (w <= 0) break;
      wait = wait < 0 ? w : std::min(wait, w);
    }
    WaitResult r = WaitFd(hComm, POLLIN, wait < 0 ? -1 : static_cast<int>(std::min<std::int64_t>(wait, INT_MAX)));
    if (r == WaitResult::Woken) break;
    if (r == WaitResult::Error) {
      // A pty whose other side went away reports a hang-up; the read below
      // tells whether bytes are still there.
      if (!PullInput() || InputBuffered() == 0) {
        failed = true;
        break;
      }
    }
  }
  return got;
}

// Counts the bytes the kernel accepted, which may still be waiting to go out on the line.
std::size_t TComm::WriteRaw(const std::uint8_t* data, std::size_t count) {
  const Timeouts t = timeouts_;
  const bool hasTotal = t.WriteMultiplier != 0 || t.WriteConstant != 0;
  const std::int64_t deadline =
      NowMs() + static_cast<std::int64_t>(t.WriteMultiplier) * static_cast<std::int64_t>(count) + t.WriteConstant;
  std::size_t written = 0;
  while (written < count) {
    ssize_t n = write(hComm, data + written, count - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      SetLastCommSystemError(static_cast<std::uint32_t>(errno));
      break;
    }
    std::int64_t wait = hasTotal ? deadline - NowMs() : -1;
    // The error code stays 0 here, so a caller detects the time-out only by comparing the count.
    if (hasTotal && wait <= 0) break;  // time-out: a short write
    WaitResult r = WaitFd(hComm, POLLOUT, static_cast<int>(std::min<std::int64_t>(wait, INT_MAX)));
    if (r == WaitResult::Woken) {
      SetLastCommSystemError(ECANCELED);
      break;
    }
    if (r == WaitResult::Error) {
      SetLastCommSystemError(EIO);
      break;
    }
  }
  return written;
}

bool TComm::WriteComm(std::uint32_t BytesToWrite, const void* Buffer) {
  std::lock_guard lock(ioMutex_);
  // While the port is released a write reports success and sends nothing.
  if (ComReleased) return true;
  // Stale answers go before a command. What earlier writes left in the
  // output queue stays: write() returns before the bytes are on the line,
  // and purging it would lose the previous command to the device.
  if (CommOK && hComm >= 0) {
    DropInput();
    serialline::FlushInput(hComm);
  }
  if (!CommOK) {
    DisConnect();
    Connect();
  }
  if (CommOK && hComm < 0) {
    // The port was closed under us (an adapter pulled out): a failed write,
    // after which the next one reopens the port.
    SetLastCommSystemError(EBADF);
    CommError();
    return false;
  }
  bool ok = CommOK && BytesToWrite > 0;
  if (!ok) return false;
  SetLastCommSystemError(0);
  const auto* bytes = static_cast<const std::uint8_t*>(Buffer);
  int rate = BaudRate();
  // Decided anew for each write, since the rate may have changed. At 115200 or 19200 with a delay
  // of 1, 20 bytes go out singly with 20 pauses; at 38400 they go in one block.
  SingleCharComm = (rate >= 115200 || rate == 19200) && CharSendDelay > 0;
  std::size_t written = 0;
  if (SingleCharComm) {
    for (std::uint32_t i = 0; i < BytesToWrite && ok; ++i) {
      std::size_t n = WriteRaw(bytes + i, 1);
      written += n;
      if (n == 0) {
        ok = false;
        break;
      }
      ShortDelay(CharSendDelay);
    }
  } else {
    written = WriteRaw(bytes, BytesToWrite);
    // A block cut short by the time-out, say 30 of 50 bytes, still passes this test because its
    // code is 0. The count comparison below turns it into a failure.
    ok = GetLastCommSystemError() == 0;
  }
  std::uint32_t code = 0;
  if (!ok) {
    code = GetLastCommSystemError();
    if (code != 0) ProtError("WriteComm failed. LastError: " + SysErrorText(static_cast<int>(code)));
  }
  if (ok && written != BytesToWrite) {
    ok = false;
    SetLastCommSystemError(kShortWriteError);
  }
  // An aborted write (the port closed or purged under it) is a failure
  // here: the bytes did not reach the device.
  if (!ok) {
    CommError();
    ClearComm();
  }
  return ok;
}

// Unlike WriteComm, this neither drops old input nor reconnects a failed port.
bool TComm::WriteCommPacket(std::uint32_t BytesToWrite, int PacketSize, int SleepTime, const void* Buffer) {
  std::lock_guard lock(ioMutex_);
  const bool ready = CommOK && hComm >= 0;
  SetLastCommSystemError(0);
  return SendPackets(ready, BytesToWrite, PacketSize, SleepTime, Buffer, [this](const std::uint8_t* p, std::uint32_t n) {
    std::size_t written = WriteRaw(p, n);
    // An error is passed on as 0 bytes, which makes SendPackets stop.
    return GetLastCommSystemError() == 0 ? static_cast<std::uint32_t>(written) : 0u;
  });
}

bool TComm::SendPackets(bool ready, std::uint32_t BytesToWrite, int PacketSize, int SleepTime, const void* Buffer,
                        const std::function<std::uint32_t(const std::uint8_t*, std::uint32_t)>& writePacket) {
  bool ok = ready && BytesToWrite > 0 && PacketSize > 0;
  std::uint32_t sent = 0;
  const auto* bytes = static_cast<const std::uint8_t*>(Buffer);
  while (ok && sent < BytesToWrite) {
    // 250 bytes with a packet size of 100 go as 100, 100 and 50.
    std::uint32_t chunk = std::min<std::uint32_t>(BytesToWrite - sent, static_cast<std::uint32_t>(PacketSize));
    std::uint32_t n = writePacket(bytes + sent, chunk);
    ok = n > 0;
    // Advances by what was really taken: after 60 of 100 bytes the next packet starts at byte 60,
    // so nothing is skipped or sent twice.
    sent += n;
    if (OnPacketSentProc) {
      // Copies, so a callback that changes its arguments cannot disturb the loop. It is also
      // called after a packet that failed.
      std::uint32_t total = BytesToWrite, already = sent;
      OnPacketSentProc(total, already);
    }
    if (SleepTime > 0) ShortDelay(SleepTime);
  }
  ok = ok && sent == BytesToWrite;
  if (!ok) CommError();
  return ok;
}

std::uint32_t TComm::BytesInQueue() {
  std::lock_guard lock(ioMutex_);
  if (!CommOK || hComm < 0) return 0;
  // Bytes pulled in before an error still count, so they can be read.
  if (!PullInput()) return static_cast<std::uint32_t>(InputBuffered());
  return static_cast<std::uint32_t>(InputBuffered());
}

std::uint32_t TComm::BytesOutQueue() {
  std::lock_guard lock(ioMutex_);
  if (!CommOK || hComm < 0) return 0;
  int n = serialline::OutputQueued(hComm);
  return n > 0 ? static_cast<std::uint32_t>(n) : 0;
}

bool TComm::ReadComm(int WantedAnzahl, int& ReceivedAnzahl, void* Buffer) {
  // A request for 0 bytes succeeds even on a closed port and leaves ReceivedAnzahl as it was.
  if (WantedAnzahl == 0) return true;
  std::lock_guard lock(ioMutex_);
  if (ComReleased || WantedAnzahl < 0) {
    // A released port has nothing to give; the caller's count must not
    // survive as if bytes had come.
    ReceivedAnzahl = 0;
    return false;
  }
  if (!CommOK || hComm < 0) {
    ReceivedAnzahl = 0;
    return false;
  }
  bool failed = false;
  std::size_t got = ReadRaw(static_cast<std::uint8_t*>(Buffer), static_cast<std::size_t>(WantedAnzahl), failed);
  ReceivedAnzahl = static_cast<int>(got);
  // A partial read counts as success, so the caller has to check ReceivedAnzahl. A time-out
  // without a byte gives false.
  return !failed && got > 0;
}

std::uint32_t TComm::CommError() {
  std::uint32_t code = GetLastCommSystemError();
  // CommOK follows the latest code only, so call this before another operation clears or replaces
  // it.
  CommOK = code == 0;
  return code;
}

int TComm::GetHandle() { return hComm; }

void TComm::Reset() {
  std::lock_guard lock(ioMutex_);
  // A port that is not open stays closed; this reopens but does not connect.
  if (hComm >= 0) {
    serialline::CloseExclusive(hComm);
    hComm = -1;
    Init(CharSendDelay, CharReadDelay);
  }
}

void TComm::Release() {
  // The rate is read before the port closes, for ReAssign to restore. ComReleased is set before
  // DisConnect so that a write arriving meanwhile does not reopen the port.
  ReleaseBaudRate = BaudRate();
  ComReleased = true;
  DisConnect();
}

void TComm::ReAssign() {
  if (ComReleased) {
    Connect();
    SetBaudRate(ReleaseBaudRate);
  }
  // Cleared last, so that writes are not sent before the port is back at its old rate.
  ComReleased = false;
}

bool TComm::Connect() {
  SetConnected(true);
  // The result is true whatever happened; CommOK and the handle tell whether the port is usable.
  return true;
}

void TComm::DisConnect() {
  SetConnected(false);
  CloseHandleWaking();
}
