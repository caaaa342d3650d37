#pragma once
// The test of a Bluetooth COM port before it is used: opening such a port
// makes the system reach out to the paired device, which can take long
// when the device is off. A background thread opens the port while a small
// window ("Checking accessibilty of bluetooth device") waits at most 5000 ms;
// a port that did not open in time is left out.
//
// The thread reports to the one window it was started for, by a posted
// message (1125); when that window is gone the report is dropped, so a
// late thread never counts for a later test. Nothing waits for the thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/WindowMessages.h"

class QTimer;

constexpr std::uint32_t kMsgBluetoothPortOpened = 1125;  // WM_USER + 101

// Opens a port by its name; the handle (a file descriptor), -1 on failure.
// It may block for as long as the system tries to reach the device.
using TPortOpener = std::function<int(const std::string& ComName)>;
int OpenPortForTest(const std::string& ComName);

class TBt_PortTest_Thread {
 public:
  // Starts the thread at once; it frees itself when it ends.
  static void Start(const std::string& aComName, platform::WindowHandle window, TPortOpener opener);

 private:
  TBt_PortTest_Thread(std::string aComName, platform::WindowHandle window, TPortOpener opener);
  ~TBt_PortTest_Thread();
  void Execute();
  void SendAvailMessage();

  std::string ComName;
  int hComm = -1;
  platform::WindowHandle window_;
  TPortOpener opener_;
};

// The test window's logic (TfCheckBluetoothPortForm).
class TBluetoothTestWindow {
 public:
  explicit TBluetoothTestWindow(TPortOpener opener = OpenPortForTest, int limitMs = 5000);
  ~TBluetoothTestWindow();

  void SetPort(const std::string& ComName);
  const std::string& LabelText() const { return label_; }
  // As the window is shown: the thread starts and the time limit runs;
  // `close` is called once, when the port opened or the limit passed.
  void Start(std::function<void()> close);

  bool Available = false;

 private:
  void Close();

  TPortOpener opener_;
  int limitMs_;
  std::string aComName;
  std::string label_;
  std::function<void()> close_;
  std::unique_ptr<QTimer> Timer;
  std::unique_ptr<platform::MessageWindow> window_;
};

// True when the port opened within the limit; logs how long it took. Shows
// the installed window, else waits in an event loop of its own.
bool CheckBluetoothPort(const std::string& ComName);
bool CheckBluetoothPort(const std::string& ComName, TPortOpener opener, int limitMs);
void SetBluetoothCheckWindow(std::function<void(TBluetoothTestWindow& check)> window);
// The installed window (empty when none), so that whoever replaces it can
// put it back.
std::function<void(TBluetoothTestWindow& check)> CurrentBluetoothCheckWindow();
