/*
 * Passes numbered messages between windows of this program and, through Unix sockets in a private
 * runtime folder, between programs of the same user. A handle found in the process-wide registry
 * is served directly: the handler is called at once in the window's own thread, otherwise an event
 * is queued for the Receiver. Any other handle is looked up among the socket files, and the
 * message travels as one frame per connection, answered by a status byte and a value. On the
 * receiving side AcceptConnections, ReadFrom and CloseConnection carry a connection through its
 * life in the window's thread.
 */
#include "platform/WindowMessages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <future>
#include <map>
#include <set>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

constexpr char kMagic[4] = {'T', 'V', 'W', 'M'};
// Magic, kind, message number, wParam, lParam and payload length, 29 bytes in all. The fields
// therefore start at 0, 4, 5, 9, 17 and 25, the offsets that ParseMessageFrame and ReadFrom use.
constexpr std::size_t kHeaderSize = 4 + 1 + 4 + 8 + 8 + 4;
constexpr std::size_t kReplySize = 1 + 8;
// 4 MiB. The sender checks it before connecting, the receiver before it reads the payload.
constexpr std::uint32_t kMaxPayload = 4u << 20;
// Enough for a burst of further starts beside a few idle or stuck clients;
// a client that holds a connection without sending a header loses it soon.
constexpr int kMaxConnections = 128;
constexpr int kListenBacklog = 128;
// A post is answered before its handler runs, so its sender waits briefly; a send is answered only
// after the handler returned, hence the much longer limit.
constexpr int kPostReplyWaitMs = 5000;
constexpr int kSendReplyWaitMs = 60000;
constexpr int kHeaderWaitMs = 1000;
constexpr int kFrameWaitMs = 5000;

// These values are the bytes on the wire. ParseMessageFrame refuses a kind above kSend, so a new
// kind has to change that check too.
enum FrameKind : std::uint8_t { kPost = 0, kSend = 1 };
enum ReplyStatus : std::uint8_t { kRefused = 0, kDone = 1 };

const QEvent::Type kMessageEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

// Lowest byte first, whatever the machine's own order: 1211 (0x4BB) in four bytes is BB 04 00 00.
void PutLe(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint64_t GetLe(const char* p, int bytes) {
  std::uint64_t v = 0;
  // Without the step through unsigned char, a byte of 0x80 or more could be sign-extended and set
  // all the higher bits of the result.
  for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
  return v;
}

// Makes a class name usable as a file name. A dot becomes "_" as well, so the last dot of a socket
// file name is the one before the handle. Different names can become equal: "a.b" and "a_b" both
// give "a_b".
std::string SafeClassName(std::string_view className) {
  std::string out;
  for (char c : className) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    out.push_back(ok ? c : '_');
  }
  return out.empty() ? std::string("_") : out;
}

// One message travelling to a window's thread. When the event is dropped
// unhandled (window destroyed) a waiting sender learns so.
struct Reply {
  std::promise<std::optional<std::int64_t>> promise;
  std::atomic<bool> answered{false};
  void Answer(std::optional<std::int64_t> v) {
    // Only the first answer counts. The handler's result and the event's destructor both call
    // this, and a second set_value would throw.
    if (!answered.exchange(true)) promise.set_value(v);
  }
};

class MessageEvent : public QEvent {
 public:
  MessageEvent(WindowMessage m, std::shared_ptr<Reply> r)
      : QEvent(kMessageEventType), message(std::move(m)), reply(std::move(r)) {}
  ~MessageEvent() override {
    // After normal handling the reply is already answered and this does nothing. It matters for an
    // event deleted undelivered, whose sender would otherwise wait forever.
    if (reply) reply->Answer(std::nullopt);
  }
  WindowMessage message;
  std::shared_ptr<Reply> reply;
};

// One accepted connection. Its socket stays open while its message is being
// handled, however long that takes (a handler may show a modal box), so the
// reply reaches the client that asked and no other that could have been
// given the same descriptor number.
struct Connection {
  int fd = -1;
  std::string buffer;
  PeerIdentity peer;
  QPointer<QSocketNotifier> notifier;
  QPointer<QTimer> timer;
  bool headerSeen = false;
  bool busy = false;           // its message is being handled
  bool closeWhenDone = false;  // the window went away meanwhile
  bool closed = false;
};

}  // namespace

// The state of a window, held by shared_ptr so that a sender or a running handler can go on using
// it after the MessageWindow is gone. The mutex covers only `alive` and `receiver`; the
// connections are used without a lock and belong to the window's thread.
struct MessageWindow::Impl {
  std::string className;
  WindowHandle handle = 0;
  Handler handler;
  QThread* thread = nullptr;

  std::mutex mutex;  // guards alive and receiver against a concurrent post
  bool alive = true;
  QObject* receiver = nullptr;

  int listenFd = -1;
  std::string socketPath;
  QSocketNotifier* listenNotifier = nullptr;
  // Tells who is at the other end of an accepted socket. It can be replaced through
  // SetPeerIdentityProvider; an empty function makes AcceptConnections refuse every connection.
  std::function<PeerIdentity(int)> peerProvider = KernelPeerIdentity;
  std::atomic<int> refused{0};
  std::set<std::shared_ptr<Connection>> connections;  // open ones, closed with the window
  int headerWaitMs = kHeaderWaitMs;
  int frameWaitMs = kFrameWaitMs;
  // Weak, because a shared_ptr to itself would keep the Impl alive forever.
  std::weak_ptr<Impl> self;

  std::optional<std::int64_t> Call(const WindowMessage& m) {
    try {
      // A window without a handler answers 0, which still counts as handled. Only an exception
      // gives nullopt; it is caught here so that it does not travel through Qt's event loop.
      return handler ? handler(m) : 0;
    } catch (...) {
      return std::nullopt;
    }
  }

  // Queues the message in the window's thread; false when the window is gone.
  bool Enqueue(WindowMessage m, std::shared_ptr<Reply> reply) {
    // The destructor clears `alive` and `receiver` under the same mutex, so the receiver cannot be
    // deleted between the check and postEvent.
    std::lock_guard lock(mutex);
    if (!alive || !receiver) return false;
    QCoreApplication::postEvent(receiver, new MessageEvent(std::move(m), std::move(reply)));
    return true;
  }

  void AcceptConnections();
  void ReadFrom(const std::shared_ptr<Connection>& c);
  void CloseConnection(const std::shared_ptr<Connection>& c);
  void ConnectionTimedOut(const std::shared_ptr<Connection>& c);
};

namespace {

// Lives in the thread that created the window, so Qt delivers the queued messages there. It is
// also the parent of the socket notifiers and timers, which go when it is deleted.
class Receiver : public QObject {
 public:
  explicit Receiver(MessageWindow::Impl* impl) : impl_(impl) {}
  bool event(QEvent* e) override {
    if (e->type() != kMessageEventType) return QObject::event(e);
    auto* me = static_cast<MessageEvent*>(e);
    auto result = impl_->Call(me->message);
    if (me->reply) me->reply->Answer(result);
    return true;
  }

 private:
  MessageWindow::Impl* impl_;
};

struct Registry {
  std::mutex mutex;
  std::map<WindowHandle, std::shared_ptr<MessageWindow::Impl>> windows;
  unsigned next = 1;
};

Registry& Windows() {
  static Registry* r = new Registry;  // outlives windows destroyed at exit
  return *r;
}

// Handles carry the process id, so that windows of different programs never
// share a number: pid × 512 + a counter of this program's windows.
WindowHandle AllocateHandle(Registry& r) {
  const std::uint32_t base = (static_cast<std::uint32_t>(getpid()) & 0x3FFFFF) << 9;
  for (int tries = 0; tries < 511; ++tries) {
    unsigned n = r.next;
    // Runs from 1 to 511 and then back to 1, leaving out 0. Numbers still in use are passed over;
    // 0 is returned when all 511 are taken.
    r.next = r.next % 511 + 1;
    auto h = static_cast<WindowHandle>(base | n);
    if (h > 0 && !r.windows.count(h)) return h;
  }
  return 0;
}

// Returns a shared_ptr copied under the lock, so the Impl stays valid for the caller even if the
// window is destroyed right after.
std::shared_ptr<MessageWindow::Impl> InProcess(WindowHandle handle) {
  auto& r = Windows();
  std::lock_guard lock(r.mutex);
  auto it = r.windows.find(handle);
  return it == r.windows.end() ? nullptr : it->second;
}

bool PrivateFolder(const std::string& path) {
  struct stat st {};
  // lstat does not follow a symbolic link, so a link placed under this name fails the directory
  // test. The folder must also belong to this user and give no rights to group or others.
  if (lstat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

bool WindowMessagesWriteAll(int fd, const std::string& bytes, int timeoutMs) {
  std::size_t done = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (done < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error; otherwise SIGPIPE would end the
    // program.
    ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A full send buffer on a non-blocking socket is waited out with poll. The deadline was set
      // once at the start, so slow progress does not extend it.
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) return false;
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, static_cast<int>(left));
      continue;
    }
    return false;
  }
  return true;
}

// Fills `out` completely or returns false. The time limit covers the whole read, and a peer that
// closes early (recv gives 0) counts as failure.
bool ReadExactly(int fd, char* out, std::size_t size, int timeoutMs) {
  std::size_t done = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (done < size) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    ssize_t n = ::recv(fd, out + done, size - done, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The address of a socket file. A socket address holds at most 107 bytes
// of path; a socket in a deeper folder is reached through an open
// descriptor of its folder ("/proc/self/fd/N/name"), so the depth of the
// runtime folder does not matter.
class SocketAddress {
 public:
  explicit SocketAddress(const std::string& path) {
    addr_.sun_family = AF_UNIX;
    std::string use = path;
    // At exactly the size of sun_path there would be no room for the closing NUL, so that length
    // already takes the detour through the folder.
    if (path.size() >= sizeof(addr_.sun_path)) {
      const auto slash = path.rfind('/');
      if (slash == std::string::npos || slash == 0) return;
      folderFd_ = ::open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (folderFd_ < 0) return;
      use = "/proc/self/fd/" + std::to_string(folderFd_) + path.substr(slash);
      if (use.size() >= sizeof(addr_.sun_path)) return;
    }
    std::memcpy(addr_.sun_path, use.c_str(), use.size() + 1);
    ok_ = true;
  }
  ~SocketAddress() {
    // The "/proc/self/fd/N" form is valid only while this descriptor is open, so the object must
    // live until connect or bind has been called.
    if (folderFd_ >= 0) ::close(folderFd_);
  }
  SocketAddress(const SocketAddress&) = delete;
  SocketAddress& operator=(const SocketAddress&) = delete;
  bool Ok() const { return ok_; }
  const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&addr_); }
  socklen_t Size() const { return sizeof(addr_); }

 private:
  sockaddr_un addr_{};
  int folderFd_ = -1;
  bool ok_ = false;
};

int ConnectTo(const std::string& path) {
  SocketAddress addr(path);
  if (!addr.Ok()) {
    // Sets a definite error, because Answers deletes the socket file on ECONNREFUSED and must not
    // act on a value left by an earlier call.
    errno = ENAMETOOLONG;
    return -1;
  }
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, addr.Get(), addr.Size()) != 0) {
    // close may change errno, and Answers needs the error of connect.
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

struct SocketEntry {
  std::string path;
  std::string className;
  WindowHandle handle = 0;
};

// Lists the files named class, dot, handle: "TfrmMivo.512001" gives class "TfrmMivo" and handle
// 512001. Without a usable folder the list is empty. An entry only means that a file exists;
// whether a program still listens there is for Answers to find out.
std::vector<SocketEntry> ListSockets() {
  std::vector<SocketEntry> out;
  const std::string folder = MessageSocketFolder();
  if (folder.empty()) return out;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return out;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) continue;
    const std::string digits = name.substr(dot + 1);
    // Leaves out the ".binding" names of sockets not yet listening. At most ten digits always fit
    // a long long, so stoll cannot throw.
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 10) continue;
    long long h = std::stoll(digits);
    if (h <= 0 || h > 0x7FFFFFFF) continue;
    out.push_back({folder + "/" + name, name.substr(0, dot), static_cast<WindowHandle>(h)});
  }
  ::closedir(d);
  return out;
}

// A socket whose program has ended refuses connections; its file is removed.
bool Answers(const SocketEntry& e) {
  // Connecting is the whole test. The other side sees a connection that closes without a frame and
  // drops it.
  int fd = ConnectTo(e.path);
  if (fd < 0) {
    if (errno == ECONNREFUSED) ::unlink(e.path.c_str());
    return false;
  }
  ::close(fd);
  return true;
}

// Sends one frame over a new connection and waits for the reply. No such window, a failed
// connection, a timeout and a refusal all give nullopt; a value comes back only with status kDone.
std::optional<std::int64_t> SendToOtherProgram(WindowHandle handle, FrameKind kind, std::uint32_t msg,
                                               std::int64_t w, std::int64_t l, std::string_view data) {
  if (data.size() > kMaxPayload) return std::nullopt;
  std::string path;
  for (const auto& e : ListSockets()) {
    if (e.handle == handle) path = e.path;
  }
  if (path.empty()) return std::nullopt;
  int fd = ConnectTo(path);
  if (fd < 0) return std::nullopt;
  const std::string frame = MakeMessageFrame(kind == kSend, msg, w, l, data);
  std::optional<std::int64_t> result;
  char reply[kReplySize];
  const int wait = kind == kSend ? kSendReplyWaitMs : kPostReplyWaitMs;
  if (WindowMessagesWriteAll(fd, frame, wait) && ReadExactly(fd, reply, kReplySize, wait) && reply[0] == kDone) {
    result = static_cast<std::int64_t>(GetLe(reply + 1, 8));
  }
  ::close(fd);
  return result;
}

}  // namespace

std::string MakeMessageFrame(bool waitForHandler, std::uint32_t msg, std::int64_t wParam, std::int64_t lParam,
                             std::string_view data) {
  std::string frame(kMagic, 4);
  frame.push_back(static_cast<char>(waitForHandler ? kSend : kPost));
  PutLe(frame, msg, 4);
  PutLe(frame, static_cast<std::uint64_t>(wParam), 8);
  PutLe(frame, static_cast<std::uint64_t>(lParam), 8);
  PutLe(frame, data.size(), 4);
  frame.append(data);
  return frame;
}

ParsedMessageFrame ParseMessageFrame(std::string_view bytes, std::string_view receiverClass) {
  ParsedMessageFrame f;
  // Too few bytes are not an error: the result keeps its initial state and the caller tries again
  // when more have arrived.
  if (bytes.empty()) return f;
  if (bytes.size() < kHeaderSize) {
    // A prefix that is already not ours is refused at once.
    if (std::memcmp(bytes.data(), kMagic, std::min<std::size_t>(bytes.size(), 4)) != 0)
      f.Result = ParsedMessageFrame::State::Refused;
    return f;
  }
  const char* p = bytes.data();
  const auto kind = static_cast<std::uint8_t>(p[4]);
  const auto msg = static_cast<std::uint32_t>(GetLe(p + 5, 4));
  const auto length = static_cast<std::uint32_t>(GetLe(p + 25, 4));
  // Everything that can be judged from the header is checked here, so an unwanted message is
  // refused before its payload has come in.
  if (std::memcmp(p, kMagic, 4) != 0 || kind > kSend || length > kMaxPayload ||
      !IsAcceptedFromOtherProgram(msg, receiverClass)) {
    f.Result = ParsedMessageFrame::State::Refused;
    return f;
  }
  // Set while the payload may still be missing. ReadFrom takes a non-zero Size as the sign that
  // the header was accepted.
  f.Size = kHeaderSize + length;
  f.WaitForHandler = kind == kSend;
  if (bytes.size() < f.Size) return f;
  f.Result = ParsedMessageFrame::State::Complete;
  f.Message.Msg = msg;
  f.Message.WParam = static_cast<std::int64_t>(GetLe(p + 9, 8));
  f.Message.LParam = static_cast<std::int64_t>(GetLe(p + 17, 8));
  f.Message.Data.assign(p + kHeaderSize, length);
  f.Message.FromOtherProgram = true;
  return f;
}

// The numbers other programs may send to a window of any class. Messages within the program do not
// pass this check.
bool IsAcceptedFromOtherProgram(std::uint32_t msg) {
  return msg == 1211 || msg == kCopyDataMessage || msg == 1028 || msg == 1064 || msg == 1080;
}

bool IsAcceptedFromOtherProgram(std::uint32_t msg, std::string_view receiverClass) {
  return IsAcceptedFromOtherProgram(msg) || (msg == 1318 && receiverClass == "TfrmMivo");
}

PeerIdentity KernelPeerIdentity(int fd) {
  ucred cred{};
  socklen_t len = sizeof(cred);
  PeerIdentity id;
  // The kernel supplies these values for the connected socket, so the peer cannot choose them
  // itself, as it could with a field in the frame.
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0) {
    id.Known = true;
    id.Uid = cred.uid;
    id.Pid = cred.pid;
  }
  return id;
}

std::string MessageSocketFolder() {
  QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (runtime.isEmpty()) return {};
  std::string folder = runtime.toStdString() + "/telvano-windows";
  // A folder that already exists is fine here, but it may have another owner or wider rights, so
  // PrivateFolder decides in either case. An empty result means there is no usable folder.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return PrivateFolder(folder) ? folder : std::string();
}

void MessageWindow::Impl::AcceptConnections() {
  // One signal may stand for several waiting clients, so connections are accepted until accept4
  // has none left.
  for (;;) {
    int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    PeerIdentity peer = peerProvider ? peerProvider(fd) : PeerIdentity{};
    // Only processes of the same user are let in. A connection over the limit is accepted and
    // closed at once, so its client fails quickly and does not wait in the queue.
    if (!peer.Known || peer.Uid != geteuid() || static_cast<int>(connections.size()) >= kMaxConnections) {
      ++refused;
      ::close(fd);
      continue;
    }
    auto c = std::make_shared<Connection>();
    c->fd = fd;
    c->peer = peer;
    c->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, receiver);
    c->timer = new QTimer(receiver);
    c->timer->setSingleShot(true);
    connections.insert(c);
    // The callbacks hold weak pointers, so neither the notifier nor the timer keeps a closed
    // connection or a destroyed window alive.
    std::weak_ptr<Impl> weakSelf = self;
    std::weak_ptr<Connection> weakConnection = c;
    QObject::connect(c->notifier, &QSocketNotifier::activated, receiver, [weakSelf, weakConnection] {
      auto impl = weakSelf.lock();
      auto connection = weakConnection.lock();
      if (impl && connection) impl->ReadFrom(connection);
    });
    QObject::connect(c->timer, &QTimer::timeout, receiver, [weakSelf, weakConnection] {
      auto impl = weakSelf.lock();
      auto connection = weakConnection.lock();
      if (impl && connection) impl->ConnectionTimedOut(connection);
    });
    c->timer->start(headerWaitMs);
  }
}

void MessageWindow::Impl::ConnectionTimedOut(const std::shared_ptr<Connection>& c) {
  if (c->busy || c->closed) return;  // a handler runs: it closes the connection when done
  CloseConnection(c);
}

// May be called repeatedly; a closed connection is left alone. While a handler runs the socket
// stays open for the reply, and ReadFrom calls this again afterwards.
void MessageWindow::Impl::CloseConnection(const std::shared_ptr<Connection>& c) {
  if (c->closed) return;
  if (c->busy) {
    c->closeWhenDone = true;
    return;
  }
  c->closed = true;
  if (c->notifier) {
    // The notifier is switched off before its descriptor is closed. It is deleted later because
    // this often runs inside its own signal.
    c->notifier->setEnabled(false);
    c->notifier->deleteLater();
  }
  if (c->timer) {
    c->timer->stop();
    c->timer->deleteLater();
  }
  ::close(c->fd);
  c->fd = -1;
  connections.erase(c);
}

// Runs whenever the socket has data. It collects what is there, has ParseMessageFrame judge it,
// and then refuses, handles or goes on waiting. Each connection carries one message and is closed
// after the answer.
void MessageWindow::Impl::ReadFrom(const std::shared_ptr<Connection>& c) {
  if (c->busy || c->closed) return;
  auto keepAlive = self.lock();  // the window may be destroyed while a handler runs
  char chunk[4096];
  bool peerClosed = false;
  for (;;) {
    // Never more than one frame: a client cannot make the buffer grow
    // beyond the largest frame accepted.
    std::size_t want = sizeof(chunk);
    if (c->buffer.size() >= kHeaderSize) {
      // With a payload length of 10 the frame is 39 bytes; once 29 are in the buffer, at most 10
      // more are asked for.
      const std::size_t frame = kHeaderSize + GetLe(c->buffer.data() + 25, 4);
      if (c->buffer.size() >= frame) break;
      want = std::min(want, frame - c->buffer.size());
    }
    ssize_t n = ::recv(c->fd, chunk, want, 0);
    if (n > 0) {
      c->buffer.append(chunk, static_cast<std::size_t>(n));
      if (c->buffer.size() >= kHeaderSize) {
        const char* p = c->buffer.data();
        // Stops reading as soon as the header is wrong; ParseMessageFrame then finds the same
        // fault and the client gets a refusal.
        if (std::memcmp(p, kMagic, 4) != 0 || GetLe(p + 25, 4) > kMaxPayload) break;
      }
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // EAGAIN only means nothing more for now. A closed peer is just noted, since a complete frame
    // may already be in the buffer and is still handled.
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) peerClosed = true;
    break;
  }
  auto reply = [&](std::uint8_t status, std::int64_t value) {
    std::string r(1, static_cast<char>(status));
    PutLe(r, static_cast<std::uint64_t>(value), 8);
    WindowMessagesWriteAll(c->fd, r, 1000);
  };
  ParsedMessageFrame frame = ParseMessageFrame(c->buffer, className);
  if (frame.Result == ParsedMessageFrame::State::Refused) {
    ++refused;
    reply(kRefused, 0);
    CloseConnection(c);
    return;
  }
  // The shorter header limit is replaced by the one for the whole frame. This happens once, so a
  // client sending byte by byte cannot keep restarting the timer.
  if (frame.Size > 0 && !c->headerSeen) {
    c->headerSeen = true;
    if (c->timer) c->timer->start(frameWaitMs);
  }
  if (frame.Result == ParsedMessageFrame::State::Complete) {
    WindowMessage m = std::move(frame.Message);
    // Taken from the accepted connection, not from anything the frame says.
    m.SenderPid = c->peer.Pid;
    c->buffer.clear();
    c->buffer.shrink_to_fit();
    if (frame.WaitForHandler) {
      // The handler may run an event loop of its own, for example in a modal box. The flag and the
      // disabled notifier keep this connection from being read again, and the stopped timer from
      // closing it meanwhile.
      c->busy = true;
      if (c->notifier) c->notifier->setEnabled(false);
      if (c->timer) c->timer->stop();
      auto result = Call(m);
      // Must be cleared before CloseConnection below, which would otherwise leave the socket open.
      c->busy = false;
      reply(result ? kDone : kRefused, result.value_or(0));
    } else {
      // The sender of a post is answered before the message is queued, so kDone means accepted,
      // not handled.
      reply(kDone, 0);
      Enqueue(std::move(m), nullptr);
    }
    CloseConnection(c);
    return;
  }
  if (peerClosed) CloseConnection(c);  // a probe, or a sender that gave up
}

// The creating thread becomes the window's thread, and its event loop must run for queued messages
// to arrive. The window enters the registry last, when handler and receiver are set, so no other
// thread finds it half built.
MessageWindow::MessageWindow(std::string className, Handler handler) : impl_(std::make_shared<Impl>()) {
  impl_->className = std::move(className);
  impl_->handler = std::move(handler);
  impl_->thread = QThread::currentThread();
  impl_->self = impl_;
  impl_->receiver = new Receiver(impl_.get());
  auto& r = Windows();
  std::lock_guard lock(r.mutex);
  impl_->handle = AllocateHandle(r);
  r.windows[impl_->handle] = impl_;
}

MessageWindow::~MessageWindow() {
  {
    auto& r = Windows();
    std::lock_guard lock(r.mutex);
    // Taken out of the registry first, so no new sender finds the window. One that already holds
    // the Impl is turned away by `alive` in the next step.
    r.windows.erase(impl_->handle);
  }
  QObject* receiver = nullptr;
  {
    std::lock_guard lock(impl_->mutex);
    impl_->alive = false;
    receiver = impl_->receiver;
    impl_->receiver = nullptr;
  }
  // A connection whose message is being handled keeps its notifier until
  // the handler returns: the notifier's signal is still on the stack.
  for (const auto& c : impl_->connections) {
    if (!c->busy) continue;
    if (c->notifier) c->notifier->setParent(nullptr);
    if (c->timer) c->timer->setParent(nullptr);
  }
  delete receiver;  // drops queued messages (waiting senders learn so) and the notifiers
  // A connection whose message is being handled is closed by its handler's
  // caller once the reply is sent.
  for (const auto& c : std::vector<std::shared_ptr<Connection>>(impl_->connections.begin(), impl_->connections.end()))
    impl_->CloseConnection(c);
  // The listening notifier went with the receiver, so nothing watches this descriptor any more
  // when it is closed.
  if (impl_->listenFd >= 0) {
    ::close(impl_->listenFd);
    ::unlink(impl_->socketPath.c_str());
  }
}

WindowHandle MessageWindow::Handle() const { return impl_->handle; }
const std::string& MessageWindow::ClassName() const { return impl_->className; }
bool MessageWindow::IsListening() const { return impl_->listenFd >= 0; }
std::string MessageWindow::SocketPath() const { return impl_->socketPath; }
int MessageWindow::RefusedCount() const { return impl_->refused.load(); }

void MessageWindow::SetPeerIdentityProvider(std::function<PeerIdentity(int fd)> provider) {
  impl_->peerProvider = std::move(provider);
}

void MessageWindow::SetConnectionTimeouts(int headerMs, int frameMs) {
  impl_->headerWaitMs = headerMs;
  impl_->frameWaitMs = frameMs;
}

int MessageWindow::OpenConnectionCount() const { return static_cast<int>(impl_->connections.size()); }

// Calling it again while listening changes nothing and returns true. On failure the window still
// works inside its own program, and a later call may try again.
bool MessageWindow::ListenForOtherPrograms() {
  if (impl_->listenFd >= 0) return true;
  const std::string folder = MessageSocketFolder();
  if (folder.empty() || impl_->handle <= 0) return false;
  std::string path = folder + "/" + SafeClassName(impl_->className) + "." + std::to_string(impl_->handle);
  // Bound under a name no search lists and renamed once it listens: a
  // socket file that refuses connections is taken for one left by an ended
  // program and removed by whoever looks for windows at that moment.
  const std::string binding = path + ".binding";
  SocketAddress addr(binding);
  if (!addr.Ok()) return false;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  ::unlink(binding.c_str());  // left by an ended program that had our process id
  // The socket file gets its rights from the umask at bind, here none for group and others. The
  // umask belongs to the whole process, so it is put back at once.
  const mode_t old = ::umask(077);
  const bool bound = ::bind(fd, addr.Get(), addr.Size()) == 0;
  ::umask(old);
  if (!bound || ::listen(fd, kListenBacklog) != 0 || ::rename(binding.c_str(), path.c_str()) != 0) {
    if (bound) ::unlink(binding.c_str());
    ::close(fd);
    return false;
  }
  impl_->listenFd = fd;
  impl_->socketPath = path;
  impl_->listenNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, impl_->receiver);
  // A plain pointer is enough: the notifier is a child of the receiver, which the window's
  // destructor deletes.
  Impl* impl = impl_.get();
  QObject::connect(impl_->listenNotifier, &QSocketNotifier::activated, impl_->receiver,
                   [impl] { impl->AcceptConnections(); });
  return true;
}

WindowHandle FindWindowInProcess(std::string_view className) {
  auto& r = Windows();
  std::lock_guard lock(r.mutex);
  for (const auto& [h, w] : r.windows) {
    // The map is ordered by handle, so among several windows of one class the lowest handle is
    // returned.
    if (w->className == className) return h;
  }
  return 0;
}

WindowHandle FindWindowOfOtherProgram(std::string_view className) {
  const std::string safe = SafeClassName(className);
  for (const auto& e : ListSockets()) {
    // File names hold the cleaned class name, so the cleaned form is compared. This program's own
    // windows have socket files in the same folder and are passed over.
    if (e.className != safe || InProcess(e.handle)) continue;
    if (Answers(e)) return e.handle;
  }
  return 0;
}

bool IsWindow(WindowHandle handle) {
  if (handle <= 0) return false;
  if (InProcess(handle)) return true;
  for (const auto& e : ListSockets()) {
    if (e.handle == handle) return Answers(e);
  }
  return false;
}

// Does not wait for the handler. True means the message was queued here or accepted by the other
// program, which must answer within kPostReplyWaitMs.
bool PostWindowMessage(WindowHandle handle, std::uint32_t msg, std::int64_t wParam, std::int64_t lParam) {
  if (handle <= 0) return false;
  if (auto w = InProcess(handle)) {
    WindowMessage m{msg, wParam, lParam, {}, false, getpid()};
    return w->Enqueue(std::move(m), nullptr);
  }
  return SendToOtherProgram(handle, kPost, msg, wParam, lParam, {}).has_value();
}

std::optional<std::int64_t> SendWindowMessage(WindowHandle handle, std::uint32_t msg, std::int64_t wParam,
                                              std::int64_t lParam, std::string_view data) {
  if (handle <= 0) return std::nullopt;
  if (auto w = InProcess(handle)) {
    WindowMessage m{msg, wParam, lParam, std::string(data), false, getpid()};
    // In the window's own thread the handler is called directly; waiting for a queued event would
    // block the very thread that has to deliver it. The lock is released first, so the handler may
    // itself post to this window.
    if (QThread::currentThread() == w->thread) {
      {
        std::lock_guard lock(w->mutex);
        if (!w->alive) return std::nullopt;
      }
      return w->Call(m);
    }
    auto reply = std::make_shared<Reply>();
    auto future = reply->promise.get_future();
    if (!w->Enqueue(std::move(m), reply)) return std::nullopt;
    // Waits without a time limit until the handler has answered or the event is dropped with the
    // window, which gives nullopt.
    return future.get();
  }
  return SendToOtherProgram(handle, kSend, msg, wParam, lParam, data);
}

bool SendCopyData(WindowHandle handle, std::string_view bytes, std::int64_t wParam) {
  // Any answer counts as success, even 0; false means that the message was not handled.
  return SendWindowMessage(handle, kCopyDataMessage, wParam, 0, bytes).has_value();
}

}  // namespace platform
