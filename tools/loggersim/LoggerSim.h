#pragma once
// The simulated logger bus and its link: one or several SimLogger on one
// TCP server (127.0.0.1) or one pseudo-terminal, served by a thread of its
// own. Tests start it in-process; the loggersim program wraps it.
//
// On the pseudo-terminal the bus behaves like a wire: output is paced at
// baud / 10 bytes per second, and a logger whose rate differs from the rate
// the program set on its side neither understands the program nor is
// understood (its bytes arrive garbled).
#include <atomic>
#include <cstdint>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/loggersim/SimLogger.h"

namespace loggersim {

// A frame as the bus received it (for tests comparing what was sent).
struct ReceivedFrame {
  int Endpoint = 0;
  int Address = 0;
  std::string Command;
  bool HasParam = false;
  std::string Param;
  std::string Raw;
  int PortRate = 0;  // pseudo-terminal: the program's rate when it came
};

class LoggerSim : private SimLink {
 public:
  LoggerSim();
  ~LoggerSim() override;
  LoggerSim(const LoggerSim&) = delete;
  LoggerSim& operator=(const LoggerSim&) = delete;

  // Loggers join before the link starts (or under Lock()).
  SimLogger& AddLogger(const std::string& lddText);
  // Reads an .LDD file; a ".DLDD" / ".FLDD" beside it becomes the dealer /
  // factory setting. Throws std::runtime_error when the file cannot be read.
  SimLogger& AddLoggerFromFile(const std::string& path);
  SimLogger& Logger(std::size_t index);
  std::size_t LoggerCount() const;

  // Serves on 127.0.0.1 (or another loopback address, where a test needs
  // a device at a fixed port); port 0 chooses one. Returns the port.
  int StartTcp(int port = 0, const std::string& address = "127.0.0.1");
  // Opens a pseudo-terminal (slave set raw). Returns the slave's path.
  std::string StartPty();
  void Stop();

  // Pseudo-terminal: the rate the program has set on its side (0 on TCP).
  int PortRate() const;

  // Bus-wide behaviour.
  // "FA" answers of several loggers on one address run together: the ETX of
  // each frame but the last and the STX of each but the first are lost.
  void SetMixedFaAnswers(bool mixed);
  // Logs every frame received and every answer sent (hex and text).
  bool SetFrameLog(const std::string& path);

  std::vector<ReceivedFrame> ReceivedFrames() const;
  void ClearReceivedFrames();
  int ConnectionsAccepted() const;
  int LinkDrops() const;
  int NoiseBytes() const;       // bytes outside any frame
  int GarbledFrames() const;    // frames a logger missed because of its rate

  // The bus lock: hold it to change several things at once.
  std::recursive_mutex& Lock() { return mutex_; }

  // Waits (at most timeoutMs) until pred holds, checking under the lock.
  bool WaitUntil(const std::function<bool()>& pred, int timeoutMs = 5000) const;

  // Milliseconds of the bus clock.
  std::int64_t NowMs() const override;

 private:
  struct Endpoint {
    int Id = 0;
    int Fd = -1;
    std::string Pending;  // bytes of a frame not complete yet
  };
  struct OutItem {
    int Endpoint = 0;
    SimLogger* From = nullptr;
    std::string Data;
    std::size_t Pos = 0;
    std::int64_t NotBeforeUs = 0;
    SendOptions Options;
  };

  // SimLink
  bool IsTcp() const override { return tcp_; }
  void Send(SimLogger& from, std::string bytes, SendOptions options) override;

  void Run();
  void Wake();
  std::int64_t NowUs() const;
  void AcceptConnections();
  void ReadEndpoint(Endpoint& ep);
  void ProcessInput(Endpoint& ep, std::string_view bytes);
  void DispatchFrame(const Frame& frame);
  void WriteOutput();
  void CloseEndpoint(int id, bool countDrop);
  Endpoint* FindEndpoint(int id);
  void LogBytes(const char* direction, std::string_view bytes);
  bool RateMatches(const SimLogger& logger) const;
  int PortRateLocked() const;

  mutable std::recursive_mutex mutex_;
  std::vector<std::unique_ptr<SimLogger>> loggers_;
  std::thread thread_;
  std::atomic<bool> running_{false};
  int wakeFd_ = -1;
  bool tcp_ = false;
  int listenFd_ = -1;
  int ptyMaster_ = -1;
  int ptyHold_ = -1;  // keeps the slave open, so the program may close and reopen it
  std::vector<Endpoint> endpoints_;
  int nextEndpoint_ = 1;
  std::deque<OutItem> out_;
  std::int64_t lineFreeUs_ = 0;
  bool mixedFa_ = false;
  std::ofstream frameLog_;
  std::vector<ReceivedFrame> received_;
  int accepted_ = 0, drops_ = 0, noise_ = 0, garbledFrames_ = 0;
  // While a frame is dispatched, answers are collected here first.
  std::vector<OutItem>* collecting_ = nullptr;
  std::int64_t epochUs_ = 0;
};

}  // namespace loggersim
