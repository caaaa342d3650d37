/*
 * Plays one or more simulated loggers on a line, either TCP connections or one pseudo-terminal. A
 * single thread polls the descriptors, cuts the bytes it reads into frames and hands them to the
 * loggers, whose answers come back through Send into one output queue. That queue is written
 * strictly in order, on a pseudo-terminal at the pace of the line rate. One mutex, shared with the
 * loggers, guards the state; the thread holds it except while it sleeps in ppoll. A link is
 * started as TCP or as pseudo-terminal, and must be stopped before another can start.
 */
#include "tools/loggersim/LoggerSim.h"

#include <arpa/inet.h>
#include <asm/termbits.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

// <stdlib.h> pseudo-terminal functions without <termios.h>.
extern "C" {
// <asm/termbits.h>, needed for termios2, defines the same structures as <termios.h>, so the two
// cannot meet in one source. These signatures must therefore match the C library's by hand.
int posix_openpt(int flags);
int grantpt(int fd);
int unlockpt(int fd);
int ptsname_r(int fd, char* buf, std::size_t buflen);
}

namespace loggersim {

namespace {

// Limit for a frame whose end byte does not come: beyond 1 MiB the pending bytes are dropped and
// counted as noise.
constexpr std::size_t kMaxFrameBytes = 1u << 20;

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// An empty result stands for a missing file as well as an empty one; only ok tells them apart.
std::string ReadFileBytes(const std::string& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  if (!ok) return {};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// What a receiver hears at the wrong line rate. The high bit is set in each byte, so no ASCII
// character or control code survives: 'A' (0x41) becomes 0x14, then 0x94. The length stays the
// same, which WriteOutput needs to keep its position.
std::string Garble(std::string bytes) {
  for (char& c : bytes) c = static_cast<char>((static_cast<unsigned char>(c) ^ 0x55) | 0x80);
  return bytes;
}

}  // namespace

LoggerSim::LoggerSim() {
  // Non-blocking, so that neither Wake nor the read in Run can hang on it.
  wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  epochUs_ = std::chrono::duration_cast<std::chrono::microseconds>(
                 std::chrono::steady_clock::now().time_since_epoch())
                 .count();
}

LoggerSim::~LoggerSim() {
  // The thread polls wakeFd_, so it must have ended before the descriptor is closed.
  Stop();
  if (wakeFd_ >= 0) close(wakeFd_);
}

// Microseconds since construction on the steady clock; changes of the system time do not disturb
// delays and timers.
std::int64_t LoggerSim::NowUs() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
             .count() -
         epochUs_;
}

std::int64_t LoggerSim::NowMs() const { return NowUs() / 1000; }

SimLogger& LoggerSim::AddLogger(const std::string& lddText) {
  std::lock_guard lock(mutex_);
  // The logger works under this object's mutex. It is held by pointer, so the returned reference
  // stays valid when more loggers are added.
  loggers_.push_back(std::make_unique<SimLogger>(mutex_, lddText));
  return *loggers_.back();
}

// Also loads the companion texts lying beside the file: for "x/ab.LDD" it tries "x/ab.DLDD", then
// "x/ab.dldd", and the same way the factory pair. The first one that opens wins; a missing
// companion is no error, a missing main file throws.
SimLogger& LoggerSim::AddLoggerFromFile(const std::string& path) {
  bool ok = false;
  std::string text = ReadFileBytes(path, ok);
  if (!ok) throw std::runtime_error("cannot read " + path);
  SimLogger& logger = AddLogger(text);
  auto dot = path.find_last_of('.');
  std::string base = dot == std::string::npos ? path : path.substr(0, dot);
  for (const char* ext : {".DLDD", ".dldd"}) {
    std::string companion = ReadFileBytes(base + ext, ok);
    if (ok) {
      logger.SetDealerText(companion);
      break;
    }
  }
  for (const char* ext : {".FLDD", ".fldd"}) {
    std::string companion = ReadFileBytes(base + ext, ok);
    if (ok) {
      logger.SetFactoryText(companion);
      break;
    }
  }
  return logger;
}

SimLogger& LoggerSim::Logger(std::size_t index) {
  std::lock_guard lock(mutex_);
  return *loggers_.at(index);
}

std::size_t LoggerSim::LoggerCount() const {
  std::lock_guard lock(mutex_);
  return loggers_.size();
}

// Returns the port actually bound, so port 0 lets the system choose a free one. The new thread
// waits in Run for the mutex until this method has returned.
int LoggerSim::StartTcp(int port, const std::string& address) {
  std::lock_guard lock(mutex_);
  if (running_) throw std::runtime_error("the link runs already");
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
  int one = 1;
  // Lets the same port be bound again while connections of an earlier run still linger in the
  // system.
  setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  if (inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1) {
    close(listenFd_);
    listenFd_ = -1;
    throw std::runtime_error("not an address: " + address);
  }
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listenFd_, 8) != 0) {
    // Kept before close, which may change errno.
    int err = errno;
    close(listenFd_);
    listenFd_ = -1;
    throw std::runtime_error(std::string("bind/listen: ") + std::strerror(err));
  }
  socklen_t len = sizeof addr;
  getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  tcp_ = true;
  running_ = true;
  thread_ = std::thread([this] { Run(); });
  return ntohs(addr.sin_port);
}

// Returns the path of the slave side, which the program opens like a serial port. Its settings,
// the line rate among them, are read back through the master.
std::string LoggerSim::StartPty() {
  std::lock_guard lock(mutex_);
  if (running_) throw std::runtime_error("the link runs already");
  ptyMaster_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (ptyMaster_ < 0 || grantpt(ptyMaster_) != 0 || unlockpt(ptyMaster_) != 0)
    throw std::runtime_error(std::string("pseudo-terminal: ") + std::strerror(errno));
  char name[128];
  if (ptsname_r(ptyMaster_, name, sizeof name) != 0) throw std::runtime_error("ptsname");
  // The slave is held open here as well: on Linux, reading the master fails once the last slave
  // descriptor is closed, so without this the link would not outlast the program closing and
  // reopening its port.
  ptyHold_ = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (ptyHold_ < 0) throw std::runtime_error(std::string("open slave: ") + std::strerror(errno));
  // Raw from the start, so that nothing is echoed before the program has
  // configured its side.
  struct termios2 tio {};
  ioctl(ptyHold_, TCGETS2, &tio);
  tio.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
  tio.c_oflag &= ~OPOST;
  tio.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
  tio.c_cflag |= CS8 | CREAD | CLOCAL;
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  ioctl(ptyHold_, TCSETS2, &tio);
  // The master is the only endpoint of a pseudo-terminal link; Send relies on that when it takes
  // the front one.
  endpoints_.push_back({nextEndpoint_++, ptyMaster_, {}});
  tcp_ = false;
  running_ = true;
  thread_ = std::thread([this] { Run(); });
  return name;
}

// The exchange lets just one caller stop and join the thread. The cleanup below runs even if no
// thread was running, and so also releases descriptors left by a start that threw.
void LoggerSim::Stop() {
  if (running_.exchange(false)) {
    Wake();
    // Joined before the mutex is taken: the thread needs the mutex to leave its loop, so holding
    // it here would deadlock.
    if (thread_.joinable()) thread_.join();
  }
  std::lock_guard lock(mutex_);
  for (Endpoint& ep : endpoints_) {
    // The master is also listed as an endpoint; it is skipped here because it is closed once
    // below.
    if (ep.Fd >= 0 && ep.Fd != ptyMaster_) close(ep.Fd);
  }
  endpoints_.clear();
  out_.clear();
  if (listenFd_ >= 0) close(listenFd_);
  if (ptyHold_ >= 0) close(ptyHold_);
  if (ptyMaster_ >= 0) close(ptyMaster_);
  listenFd_ = ptyHold_ = ptyMaster_ = -1;
}

// Makes wakeFd_ readable so that ppoll returns at once. Several wakes add up in the counter and
// are cleared by one read; a write fails for a full counter, but then the descriptor is readable
// anyway.
void LoggerSim::Wake() {
  std::uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
}

// The caller holds mutex_. Returns 0 without a pseudo-terminal or if the settings cannot be read.
// termios2 carries the speed as a plain number, so unusual rates work too.
int LoggerSim::PortRateLocked() const {
  if (ptyMaster_ < 0) return 0;
  struct termios2 tio {};
  // On a pseudo-terminal's master the line settings are the slave's.
  if (ioctl(ptyMaster_, TCGETS2, &tio) != 0) return 0;
  return static_cast<int>(tio.c_ospeed);
}

int LoggerSim::PortRate() const {
  std::lock_guard lock(mutex_);
  return PortRateLocked();
}

// TCP has no line rate and always matches; on a pseudo-terminal the two rates must be equal. The
// caller holds mutex_.
bool LoggerSim::RateMatches(const SimLogger& logger) const { return tcp_ || logger.LineRate() == PortRateLocked(); }

void LoggerSim::SetMixedFaAnswers(bool mixed) {
  std::lock_guard lock(mutex_);
  mixedFa_ = mixed;
}

bool LoggerSim::SetFrameLog(const std::string& path) {
  std::lock_guard lock(mutex_);
  // Closing a log that is not open sets the stream's fail state, but a successful open clears it,
  // so the result speaks only of the new file.
  frameLog_.close();
  frameLog_.open(path, std::ios::binary | std::ios::app);
  return static_cast<bool>(frameLog_);
}

std::vector<ReceivedFrame> LoggerSim::ReceivedFrames() const {
  std::lock_guard lock(mutex_);
  return received_;
}

void LoggerSim::ClearReceivedFrames() {
  std::lock_guard lock(mutex_);
  received_.clear();
}

int LoggerSim::ConnectionsAccepted() const {
  std::lock_guard lock(mutex_);
  return accepted_;
}

int LoggerSim::LinkDrops() const {
  std::lock_guard lock(mutex_);
  return drops_;
}

int LoggerSim::NoiseBytes() const {
  std::lock_guard lock(mutex_);
  return noise_;
}

int LoggerSim::GarbledFrames() const {
  std::lock_guard lock(mutex_);
  return garbledFrames_;
}

// Tests pred at least once, even with a timeout of 0. pred runs with mutex_ held, so it sees a
// consistent state but holds up the link thread; the lock is released for the sleep so that the
// thread can get on.
bool LoggerSim::WaitUntil(const std::function<bool()>& pred, int timeoutMs) const {
  const std::int64_t end = NowMs() + timeoutMs;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (pred()) return true;
    }
    if (NowMs() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Writes one line per call, such as "120 RX 06 41 | .A": milliseconds, direction, hex bytes, and
// the text with a dot for what is not printable ASCII. It is flushed each time so the log can be
// followed while the link runs.
void LoggerSim::LogBytes(const char* direction, std::string_view bytes) {
  if (!frameLog_.is_open() || bytes.empty()) return;
  static const char digits[] = "0123456789ABCDEF";
  std::string hex, text;
  for (unsigned char c : bytes) {
    if (!hex.empty()) hex += ' ';
    hex += digits[c >> 4];
    hex += digits[c & 15];
    text += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '.';
  }
  frameLog_ << NowMs() << ' ' << direction << ' ' << hex << " | " << text << '\n';
  frameLog_.flush();
}

// The pointer holds only until endpoints_ changes. Code that may open or close endpoints keeps the
// id and looks it up again.
LoggerSim::Endpoint* LoggerSim::FindEndpoint(int id) {
  for (Endpoint& ep : endpoints_) {
    if (ep.Id == id) return &ep;
  }
  return nullptr;
}

// Only queues the answer; WriteOutput sends it later. Takes no lock itself, so the caller must
// hold mutex_. An Endpoint of 0 in the options means the logger's own endpoint.
void LoggerSim::Send(SimLogger& from, std::string bytes, SendOptions options) {
  OutItem item;
  const int endpoint = options.Endpoint != 0 ? options.Endpoint : from.Endpoint();
  item.Endpoint = tcp_ ? endpoint : (endpoints_.empty() ? 0 : endpoints_.front().Id);
  item.From = &from;
  item.Data = std::move(bytes);
  item.NotBeforeUs = NowUs() + static_cast<std::int64_t>(options.DelayMs) * 1000;
  item.Options = std::move(options);
  // While a frame is being dispatched the answers are gathered apart, so that DispatchFrame can
  // merge them before they are queued.
  if (collecting_) collecting_->push_back(std::move(item));
  else out_.push_back(std::move(item));
  Wake();
}

// Drops the answers still queued for the endpoint and tells the loggers. Afterwards references
// into endpoints_ and out_ are no longer valid. countDrop is for drops the simulation itself
// causes, not for a close by the program.
void LoggerSim::CloseEndpoint(int id, bool countDrop) {
  auto it = std::find_if(endpoints_.begin(), endpoints_.end(), [id](const Endpoint& e) { return e.Id == id; });
  if (it == endpoints_.end()) return;
  if (it->Fd != ptyMaster_) close(it->Fd);
  endpoints_.erase(it);
  out_.erase(std::remove_if(out_.begin(), out_.end(), [id](const OutItem& o) { return o.Endpoint == id; }),
             out_.end());
  for (auto& logger : loggers_) logger->OnLinkDropped(id);
  if (countDrop) ++drops_;
}

void LoggerSim::AcceptConnections() {
  for (;;) {
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    // The socket is non-blocking, so this is also the normal end: nobody is waiting any more.
    if (fd < 0) return;
    int one = 1;
    // Short answers go out at once instead of being held back to be joined with later ones.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    endpoints_.push_back({nextEndpoint_++, fd, {}});
    ++accepted_;
  }
}

// Reads until nothing is left. The endpoint is looked up in each round because handling the input
// may have closed it. On a pseudo-terminal an end or an error just ends the round and the endpoint
// stays.
void LoggerSim::ReadEndpoint(Endpoint& ep) {
  const int id = ep.Id;
  char buf[16384];
  for (;;) {
    Endpoint* e = FindEndpoint(id);
    if (!e) return;
    ssize_t n = read(e->Fd, buf, sizeof buf);
    if (n > 0) {
      ProcessInput(*e, std::string_view(buf, static_cast<std::size_t>(n)));
      continue;
    }
    if (n == 0 && tcp_) {  // the program closed the connection
      CloseEndpoint(id, false);
      return;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && tcp_) CloseEndpoint(id, false);
    return;
  }
}

// Parses frames byte by byte: start, two hex digits of address, two capital letters of command,
// then ENQ, or STX, parameter and ETX. For example start "01FA" ENQ is command FA for address 1
// without a parameter. An unfinished frame waits in Pending, so it may be spread over several
// reads.
void LoggerSim::ProcessInput(Endpoint& ep, std::string_view bytes) {
  // A logger in an upload or flash transfer takes the bytes as data.
  for (auto& logger : loggers_) {
    if (logger->InRawMode() && (!tcp_ || logger->Endpoint() == ep.Id)) {
      const bool rateMatches = RateMatches(*logger);
      const std::string heard = rateMatches ? std::string(bytes) : Garble(std::string(bytes));
      // npos means that the block does not end within these bytes, and the logger then takes them
      // all. Otherwise the bytes behind the end are parsed as frames below.
      const std::size_t end = logger->FlashBlockEnd(heard);
      LogBytes("RX", bytes.substr(0, end));
      logger->FeedRaw(std::string_view(heard).substr(0, end), *this);
      if (end == std::string_view::npos) return;
      logger->EndFlashBlock(*this);
      if (!rateMatches) return;  // the rest is not understood either
      bytes.remove_prefix(end);
      break;
    }
  }
  const int id = ep.Id;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    Endpoint* e = FindEndpoint(id);
    if (!e) return;
    const char b = bytes[i];
    std::string& pend = e->Pending;
    if (pend.empty()) {
      if (b == kStart) {
        pend = b;
      } else {
        // A byte outside a frame counts as noise, but each logger still gets to see it.
        ++noise_;
        LogBytes("RX", std::string_view(&bytes[i], 1));
        for (auto& logger : loggers_) logger->LooseByte(static_cast<std::uint8_t>(b));
      }
      continue;
    }
    if (b == kStart) {  // a new frame cuts the one in progress
      noise_ += static_cast<int>(pend.size());
      pend = b;
      continue;
    }
    pend += b;
    // k is the index of the byte just added. One wrong byte discards the whole frame so far, and
    // parsing waits for the next start byte.
    const std::size_t k = pend.size() - 1;
    bool bad = false;
    if (k == 1 || k == 2) bad = !IsHexDigit(b);
    else if (k == 3 || k == 4) bad = !(b >= 'A' && b <= 'Z');
    else if (k == 5) bad = b != kEnq && b != kStx;
    if (bad) {
      noise_ += static_cast<int>(pend.size());
      pend.clear();
      continue;
    }
    bool complete = (k == 5 && b == kEnq) || (k > 5 && b == kEtx);
    if (!complete) {
      if (pend.size() > kMaxFrameBytes) {
        noise_ += static_cast<int>(pend.size());
        pend.clear();
      }
      continue;
    }
    Frame f;
    f.Endpoint = id;
    f.Address = static_cast<int>(ParseHex(std::string_view(pend).substr(1, 2)));
    f.Command = pend.substr(3, 2);
    f.HasParam = pend[5] == kStx;
    // Between STX at index 5 and the closing ETX: with a parameter of 2 bytes the frame has 9, and
    // 9 - 7 = 2 are taken from index 6.
    if (f.HasParam) f.Param = pend.substr(6, pend.size() - 7);
    f.Length = pend.size();
    f.Raw = pend;
    // Cleared before the dispatch, after which pend may refer to an endpoint that is gone.
    pend.clear();
    DispatchFrame(f);
    // An upload or flash command: what follows on the line is its data.
    if (i + 1 < bytes.size()) {
      for (auto& logger : loggers_) {
        if (logger->InRawMode()) {
          // The nested call takes the rest through the raw-mode branch; returning afterwards keeps
          // the loop from reading the same bytes again.
          if (Endpoint* e = FindEndpoint(id)) ProcessInput(*e, bytes.substr(i + 1));
          return;
        }
      }
    }
  }
}

// Records the frame, cancels bank output, lets the accepting loggers answer, merges answers where
// needed and queues them. The frame is recorded even if no logger accepts or understands it; over
// TCP its rate is recorded as 0.
void LoggerSim::DispatchFrame(const Frame& frame) {
  LogBytes("RX", frame.Raw);
  received_.push_back({frame.Endpoint, frame.Address, frame.Command, frame.HasParam, frame.Param, frame.Raw,
                       PortRateLocked()});
  // A new frame ends a bank that is still going out.
  for (auto it = out_.begin(); it != out_.end();) {
    if (it->Options.Bank) {
      if (it->From) it->From->AbortBank();
      it = out_.erase(it);
    } else {
      ++it;
    }
  }
  std::vector<OutItem> collected;
  // Points to a local vector, so it must be reset before this method returns.
  collecting_ = &collected;
  for (auto& logger : loggers_) {
    if (!logger->Accepts(frame)) continue;
    if (!RateMatches(*logger)) {
      // Counted per logger: a broadcast at the wrong rate adds one for each logger that accepts
      // it. None of them answers.
      ++garbledFrames_;
      continue;
    }
    logger->HandleFrame(frame, *this);
  }
  collecting_ = nullptr;
  // Acknowledges of a broadcast coincide on the wire: one byte.
  if (frame.Address == 0 && (frame.Command == "SB" || frame.Command == "RS")) {
    auto isAck = [](const OutItem& o) { return o.Data.size() == 1 && o.Data[0] == kAck; };
    // With three loggers acknowledging, one byte is kept, and its After runs the follow-up actions
    // of all three; dropping them with the bytes would leave loggers without the step that follows
    // their acknowledge.
    std::vector<std::function<void()>> afters;
    std::vector<OutItem> kept;
    bool haveAck = false;
    for (OutItem& o : collected) {
      if (isAck(o)) {
        if (o.Options.After) afters.push_back(std::move(o.Options.After));
        if (haveAck) continue;
        haveAck = true;
      }
      kept.push_back(std::move(o));
    }
    for (OutItem& o : kept) {
      if (!isAck(o)) continue;
      o.Options.After = [afters = std::move(afters)] {
        for (const auto& a : afters) a();
      };
      break;
    }
    collected = std::move(kept);
  }
  // Joins the answers into one: STX a ETX and STX b ETX become STX a b ETX. Timing and options are
  // those of the first answer.
  if (mixedFa_ && frame.Command == "FA" && !frame.HasParam && collected.size() >= 2) {
    std::string merged;
    for (std::size_t i = 0; i < collected.size(); ++i) {
      std::string d = collected[i].Data;
      if (i > 0 && !d.empty() && d.front() == kStx) d.erase(0, 1);
      if (i + 1 < collected.size() && !d.empty() && d.back() == kEtx) d.pop_back();
      merged += d;
    }
    collected.resize(1);
    collected[0].Data = merged;
  }
  for (OutItem& item : collected) out_.push_back(std::move(item));
}

// Sends what is due, front item first; an item that must still wait holds back those behind it.
// Returns when the front is not due, the line is busy or the descriptor takes no more.
void LoggerSim::WriteOutput() {
  while (!out_.empty()) {
    OutItem& item = out_.front();
    const std::int64_t now = NowUs();
    if (item.NotBeforeUs > now) return;
    Endpoint* ep = FindEndpoint(item.Endpoint);
    if (!ep) {
      out_.pop_front();
      continue;
    }
    std::size_t remaining = item.Data.size() - item.Pos;
    int rate = 0;
    // Pseudo-terminal: the line has carried this answer since it was free
    // and the answer was ready.
    std::int64_t lineFrom = now;
    if (!tcp_) {
      rate = item.From ? item.From->LineRate() : PortRateLocked();
      if (rate <= 0) rate = 38400;
      if (lineFreeUs_ > now) return;  // the wire is still busy
      lineFrom = std::max(lineFreeUs_, item.NotBeforeUs);
      // About 2 ms of line time per write, and what the line carried while
      // the thread waited for the processor: a device's line keeps its rate
      // however busy the machine that plays it is.
      const auto owed = static_cast<std::size_t>((now - lineFrom) * rate / 10'000'000);
      // rate / 5000 is 2 ms of bytes: 23 at 115200. At 38400 it would be 7, so the minimum of 16
      // applies.
      std::size_t chunk = std::max<std::size_t>({16, static_cast<std::size_t>(rate) / 5000, owed});
      remaining = std::min(remaining, chunk);
    }
    // Negative: no drop. With DropAfter 5, five bytes go out and the next round finds none left
    // and cuts the link. An answer no longer than DropAfter is completed first and does not drop
    // it.
    if (item.Options.DropAfter >= 0) {
      std::size_t left = item.Pos < static_cast<std::size_t>(item.Options.DropAfter)
                             ? static_cast<std::size_t>(item.Options.DropAfter) - item.Pos
                             : 0;
      if (left == 0) {
        // The link goes down in the middle of the answer.
        if (item.From) item.From->OnLinkDropped(item.Endpoint);
        if (tcp_) {
          // This also removes the item from out_, so item must not be used afterwards.
          CloseEndpoint(item.Endpoint, true);
        } else {
          ++drops_;
          out_.pop_front();
        }
        continue;
      }
      remaining = std::min(remaining, left);
    }
    std::string chunk = item.Data.substr(item.Pos, remaining);
    if (!tcp_ && item.From && !RateMatches(*item.From)) chunk = Garble(std::move(chunk));
    // MSG_NOSIGNAL: a connection closed by the peer gives an error here instead of a SIGPIPE that
    // would end the process.
    ssize_t n = tcp_ ? send(ep->Fd, chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT)
                     : write(ep->Fd, chunk.data(), chunk.size());
    if (n < 0) {
      // The item stays at the front with its position, and Run tries again.
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
      if (tcp_) CloseEndpoint(item.Endpoint, false);
      else out_.pop_front();
      continue;
    }
    if (!tcp_) {
      // The long-run rate stays exact when the thread wakes late.
      lineFreeUs_ = lineFrom + static_cast<std::int64_t>(n) * 10'000'000 / rate;
    }
    item.Pos += static_cast<std::size_t>(n);
    if (item.Pos >= item.Data.size()) {
      // Taken off the queue before After runs, since After may itself queue answers or change
      // out_. Only answers sent in full are logged.
      OutItem done = std::move(out_.front());
      out_.pop_front();
      LogBytes("TX", done.Data);
      if (done.Options.After) done.Options.After();
    }
  }
}

// Each round runs the loggers' timers, writes what is due, then sleeps until the next timer, the
// next output or input, at most 100 ms.
void LoggerSim::Run() {
  std::unique_lock lock(mutex_);
  while (running_) {
    for (auto& logger : loggers_) logger->Tick(*this);
    WriteOutput();
    // When to look again.
    const std::int64_t now = NowUs();
    std::int64_t next = now + 100'000;
    for (auto& logger : loggers_) {
      std::int64_t t = logger->NextTimerMs();
      // A negative time means that the logger has no timer running.
      if (t >= 0) next = std::min(next, t * 1000);
    }
    bool wantWrite = false;
    if (!out_.empty()) {
      std::int64_t ready = std::max(out_.front().NotBeforeUs, tcp_ ? 0 : lineFreeUs_);
      // POLLOUT is asked for only in this case; a writable descriptor would otherwise end each
      // ppoll at once and the loop would spin.
      if (ready <= now) wantWrite = true;  // blocked by a full buffer
      else next = std::min(next, ready);
    }
    std::vector<pollfd> fds;
    fds.push_back({wakeFd_, POLLIN, 0});
    if (listenFd_ >= 0) fds.push_back({listenFd_, POLLIN, 0});
    // Ids in the order of the endpoint entries in fds. endpoints_ may change while handling the
    // events, so positions or pointers would not do.
    std::vector<int> ids;
    for (const Endpoint& ep : endpoints_) {
      fds.push_back({ep.Fd, static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0});
      ids.push_back(ep.Id);
    }
    std::int64_t waitUs = std::max<std::int64_t>(0, next - now);
    timespec ts{static_cast<time_t>(waitUs / 1'000'000), static_cast<long>(waitUs % 1'000'000) * 1000};
    lock.unlock();
    int rc = ppoll(fds.data(), fds.size(), &ts, nullptr);
    lock.lock();
    // Timeout or interruption: the next round handles the timers and output that are due.
    if (rc <= 0) continue;
    if (fds[0].revents & POLLIN) {
      std::uint64_t v;
      [[maybe_unused]] ssize_t n = read(wakeFd_, &v, sizeof v);
    }
    std::size_t k = 1;
    // k must step through fds in the order it was filled: wake descriptor, listener if there is
    // one, endpoints.
    if (listenFd_ >= 0) {
      if (fds[k].revents & POLLIN) AcceptConnections();
      ++k;
    }
    for (std::size_t i = 0; i < ids.size(); ++i, ++k) {
      // Hang-ups and errors go to the read as well, which finds the end of the connection and
      // closes it.
      if (fds[k].revents & (POLLIN | POLLHUP | POLLERR)) {
        if (Endpoint* ep = FindEndpoint(ids[i])) ReadEndpoint(*ep);
      }
    }
  }
}

}  // namespace loggersim
