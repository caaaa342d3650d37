/*
 * Bounds a port open that can block by moving it to another thread and waiting for a message or a
 * timer, whichever comes first. CheckBluetoothPort builds the test object on its own stack and
 * hands it to the installed window function, or else runs it in a local event loop. Start must
 * follow SetPort, because the thread takes its copy of the port name at that moment. Both ways out
 * of the wait go through Close, and Available is read only after the wait has ended.
 */
#include "comm/BluetoothPortTest.h"

#include "comm/LinkHelpers.h"
#include "comm/PortDiscovery.h"
#include "settings/LogClient.h"

#include <QEventLoop>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <mutex>
#include <thread>

namespace {

std::mutex gBluetoothWindowLock;
std::function<void(TBluetoothTestWindow&)> gWindow;

}  // namespace

int OpenPortForTest(const std::string& ComName) {
  const std::string path = DevicePathOfCommName(ComName);
  if (path.empty()) return -1;
  // Blocking on purpose: this is the call that may hang.
  return ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
}

// The object lives on the heap and owns copies of the name and opener, so an open that is still
// blocked does not touch the test window after its destruction.
void TBt_PortTest_Thread::Start(const std::string& aComName, platform::WindowHandle window, TPortOpener opener) {
  auto* thread = new TBt_PortTest_Thread(aComName, window, std::move(opener));
  std::thread([thread] {
    thread->Execute();
    // The destructor closes the descriptor, so the test does not keep the port taken.
    delete thread;
  }).detach();
}

TBt_PortTest_Thread::TBt_PortTest_Thread(std::string aComName, platform::WindowHandle window, TPortOpener opener)
    : ComName(std::move(aComName)), window_(window), opener_(std::move(opener)) {}

TBt_PortTest_Thread::~TBt_PortTest_Thread() {
  if (hComm >= 0) ::close(hComm);
}

void TBt_PortTest_Thread::Execute() {
  hComm = opener_ ? opener_(ComName) : -1;
  SendAvailMessage();
}

void TBt_PortTest_Thread::SendAvailMessage() {
  // Posted: a window that is gone simply does not take it.
  platform::PostWindowMessage(window_, kMsgBluetoothPortOpened, 0, 0);
}

TBluetoothTestWindow::TBluetoothTestWindow(TPortOpener opener, int limitMs)
    : opener_(std::move(opener)), limitMs_(limitMs), Timer(std::make_unique<QTimer>()) {
  Timer->setSingleShot(true);
  QObject::connect(Timer.get(), &QTimer::timeout, [this] { Close(); });
  window_ = std::make_unique<platform::MessageWindow>("TfCheckBluetoothPortForm",
                                                      [this](const platform::WindowMessage& m) -> std::int64_t {
                                                        // close_ is empty before Start and after Close. A
                                                        // message handled after the time limit therefore
                                                        // leaves Available false.
                                                        if (m.Msg == kMsgBluetoothPortOpened && close_) {
                                                          Available = true;
                                                          Close();
                                                        }
                                                        return 0;
                                                      });
}

TBluetoothTestWindow::~TBluetoothTestWindow() = default;

void TBluetoothTestWindow::SetPort(const std::string& ComName) {
  aComName = ComName;
  label_ = "Testing port " + ComName + " ...";
}

void TBluetoothTestWindow::Start(std::function<void()> close) {
  close_ = std::move(close);
  TBt_PortTest_Thread::Start(aComName, window_->Handle(), opener_);
  Timer->start(limitMs_);
}

void TBluetoothTestWindow::Close() {
  Timer->stop();
  // The callback is moved out first, so a second Close finds nothing to call even if the callback
  // leads back here.
  auto close = std::move(close_);
  close_ = nullptr;
  if (close) close();
}

void SetBluetoothCheckWindow(std::function<void(TBluetoothTestWindow&)> window) {
  std::lock_guard lock(gBluetoothWindowLock);
  gWindow = std::move(window);
}

std::function<void(TBluetoothTestWindow&)> CurrentBluetoothCheckWindow() {
  std::lock_guard lock(gBluetoothWindowLock);
  return gWindow;
}

bool CheckBluetoothPort(const std::string& ComName, TPortOpener opener, int limitMs) {
  const std::uint32_t t0 = GetMilliseconds();
  bool available = false;
  {
    TBluetoothTestWindow check(std::move(opener), limitMs);
    check.SetPort(ComName);
    std::function<void(TBluetoothTestWindow&)> window;
    {
      // Copied under the lock and called outside it: the window may stay up for seconds, and its
      // code may install another one.
      std::lock_guard lock(gBluetoothWindowLock);
      window = gWindow;
    }
    if (window) {
      window(check);
    } else {
      QEventLoop loop;
      check.Start([&loop] { loop.quit(); });
      loop.exec();
    }
    available = check.Available;
  }
  // Unsigned subtraction survives a wrap of the counter: from 4294967290 to 10 gives 16 ms.
  const std::uint32_t dt = GetMilliseconds() - t0;
  ProtWrite("Time to check accessibility of " + ComName + " [ms]: " + std::to_string(dt) +
            (available ? ".   Port is available!" : ".   Port is not available!"));
  return available;
}

bool CheckBluetoothPort(const std::string& ComName) { return CheckBluetoothPort(ComName, OpenPortForTest, 5000); }
