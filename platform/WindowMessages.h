#pragma once
// Window handles and the messages windows exchange, inside the program and
// with the other programs of the suite.
//
// A window handle is a positive 32-bit number. A window that other programs
// may reach listens on a local socket in a user-private folder of the
// runtime folder; the socket's name carries the window's class and handle,
// so a program finds a window by class or by handle. From another program
// only a short list of message numbers is accepted, and only from the same
// user; the receiver learns the sender's process id.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform {

using WindowHandle = std::int32_t;  // 0: no window

constexpr std::uint32_t kCopyDataMessage = 74;  // WM_COPYDATA

struct WindowMessage {
  std::uint32_t Msg = 0;
  std::int64_t WParam = 0;
  std::int64_t LParam = 0;
  std::string Data;               // copy-data bytes, unchanged
  bool FromOtherProgram = false;
  pid_t SenderPid = 0;            // the sending process (our own inside the program)
};

// The numbers a window accepts from another program: the second-start
// notice 1211, copy data 74, 1028, 1064 and 1080. A window of class
// "TfrmMivo" (the dashboard program's main window) also takes 1318, the
// notice that the communication settings were changed.
bool IsAcceptedFromOtherProgram(std::uint32_t msg);
bool IsAcceptedFromOtherProgram(std::uint32_t msg, std::string_view receiverClass);

struct PeerIdentity {
  bool Known = false;
  uid_t Uid = 0;
  pid_t Pid = 0;
};

// The identity the kernel reports for the peer of a connected local socket.
PeerIdentity KernelPeerIdentity(int fd);

// A window as a receiver of messages. It must be created in a thread that
// runs a Qt event loop: posted messages are handled there, in order.
class MessageWindow {
 public:
  using Handler = std::function<std::int64_t(const WindowMessage&)>;

  MessageWindow(std::string className, Handler handler);
  ~MessageWindow();
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;

  WindowHandle Handle() const;
  const std::string& ClassName() const;

  // Starts listening for other programs. False when the socket folder is
  // not private to this user or the socket cannot be made.
  bool ListenForOtherPrograms();
  bool IsListening() const;
  std::string SocketPath() const;

  // Tests replace how the peer of a connection is identified (a second
  // user cannot be had in a test).
  void SetPeerIdentityProvider(std::function<PeerIdentity(int fd)> provider);

  // Tests shorten how long a connection may take to send its header and
  // its whole frame (by default about 1 s and 5 s).
  void SetConnectionTimeouts(int headerMs, int frameMs);
  int OpenConnectionCount() const;

  // Counts connections and messages turned away (wrong user, number not
  // accepted, malformed frame).
  int RefusedCount() const;

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

// The frame a message travels in between programs: "TVWM", the kind (0 a
// post, 1 a send that waits for the handler), the message number, wParam
// and lParam (little-endian), the payload length and the payload.
std::string MakeMessageFrame(bool waitForHandler, std::uint32_t msg, std::int64_t wParam, std::int64_t lParam,
                             std::string_view data);

struct ParsedMessageFrame {
  enum class State { Incomplete, Refused, Complete } Result = State::Incomplete;
  bool WaitForHandler = false;
  WindowMessage Message;   // Msg, WParam, LParam and Data when complete
  std::size_t Size = 0;    // bytes the whole frame takes, once the header is there
};

// Reads a frame from the bytes received so far. Refused: not our frame, a
// kind or number not accepted from other programs, or a payload beyond the
// limit. Never reads past `bytes`. `receiverClass` is the class of the
// window the frame is for (see IsAcceptedFromOtherProgram).
ParsedMessageFrame ParseMessageFrame(std::string_view bytes, std::string_view receiverClass = {});

// The user-private folder that holds the sockets; created (mode 0700) when
// missing. Empty when the runtime folder cannot be had or is not private.
std::string MessageSocketFolder();

// A window of this class inside this program, 0 when none. Never looks at
// other programs.
WindowHandle FindWindowInProcess(std::string_view className);

// A listening window of this class in another program of the same user,
// 0 when none answers.
WindowHandle FindWindowOfOtherProgram(std::string_view className);

bool IsWindow(WindowHandle handle);

// Queues a message for the window; true when it was taken. Another
// program's window answers whether it accepted the message.
bool PostWindowMessage(WindowHandle handle, std::uint32_t msg, std::int64_t wParam,
                       std::int64_t lParam);

// Delivers a message and waits until the window has handled it; the
// handler's result, or nothing when the window is gone or refused it.
// Inside the program a send from the window's own thread calls the handler
// directly.
std::optional<std::int64_t> SendWindowMessage(WindowHandle handle, std::uint32_t msg,
                                              std::int64_t wParam, std::int64_t lParam,
                                              std::string_view data = {});

// Copy data (74): the bytes reach the handler unchanged; true after the
// handler ran.
bool SendCopyData(WindowHandle handle, std::string_view bytes, std::int64_t wParam = 0);

}  // namespace platform
