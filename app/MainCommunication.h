#pragma once
// The main window's communication: the one logger system collection and
// the one search thread that exist from a start to the next stop, the
// polling switch (paused thread and released ports while off), file
// loggers, and the restart of a search. Widget-free; the window calls it
// and tests drive it directly against the simulated logger.
#include <memory>
#include <string>

#include "comm/LoggerSearchThread.h"
#include "comm/LoggerSystemCollection.h"

class TMainCommunication {
 public:
  TMainCommunication();
  ~TMainCommunication();
  TMainCommunication(const TMainCommunication&) = delete;
  TMainCommunication& operator=(const TMainCommunication&) = delete;

  // The collection (one device data source per configured port and used
  // TCP address) and, with serial or TCP communication on, the paused
  // search thread; both become the program's current ones. Scanned: a
  // COM-port scan ran just before (the next search is complete).
  void Start(bool Scanned);
  // The thread paused (unless it is already), ended and freed, every port
  // released, the collection freed.
  void Stop();
  // Takes a collection made elsewhere (file loggers only, tests) as the
  // running one, without a search thread.
  void Adopt(std::unique_ptr<TLoggerSystemCollection> Systems);

  TLoggerSystemCollection* Systems() const { return systems_.get(); }
  TLoggerSearchThread* SearchThread() const { return thread_.get(); }
  bool Started() const { return systems_ != nullptr; }

  // The polling switch: running means the search thread may run and the
  // ports are held.
  bool PollingRunning() const { return polling_; }
  void ThreadButtonClick();
  // Shows polling as running or stopped without touching thread or ports
  // (the automatic download does the pausing itself).
  void ShowPolling(bool Running) { polling_ = Running; }
  bool ThreadButtonClicked = false;

  void ReleasePorts();
  void ReAssignPorts();

  // Opens a setting file as a file logger of its own system; the system's
  // id, 0 when the file cannot be read (logged). FailureShown: the reading
  // already told the user why. WasA2LImport marks a setting an ASAP2
  // import made, which a drop onto a device copies as a CCP/XCP setting.
  int OpenFileLogger(const std::string& File, bool* FailureShown = nullptr, bool WasA2LImport = false);

  // Starts polling when it is stopped and asks the search thread for a new
  // search (Complete: address 0 too). The devices found but not identified
  // are removed before by the main window's one removal.
  void RestartSearch(bool Complete);

  // The search thread did not pause in time (event 8000): it is stopped
  // forcibly; only when it ended are the ports released and a new thread
  // started (then true). A thread that cannot be ended is left alone with
  // an error line; polling stays stopped.
  bool ReplaceUnresponsiveThread(int TimeoutMs);

  // With "/TELESERV": no search addresses.
  bool AutoStartTeleServer = false;

 private:
  std::unique_ptr<TLoggerSearchThread> MakeThread();

  std::unique_ptr<TLoggerSystemCollection> systems_;
  std::unique_ptr<TLoggerSearchThread> thread_;
  bool polling_ = false;
};
