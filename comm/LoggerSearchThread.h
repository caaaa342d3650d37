#pragma once
// TLoggerSearchThread: the one background thread that talks to the devices
// while the user does not: it searches every data source of the collection
// for devices, reads what it finds and adds it to its logger system, checks
// that known devices are still there, reads the live values of the active
// logger, and reports all of it to the main window with event messages
// (posted, never waited for). Anyone who needs a device pauses it first
// through the suspend stack; it pauses only between passes, never inside a
// multi-loop search.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "comm/LoggerDataSource.h"
#include "platform/PausableThread.h"

class TBasicLogger;
class TLoggerSystemCollection;

// The main window's automatic download mode.
extern std::atomic<bool> AutoDownloadMode;
// Which devices an automatic download addresses: 0 by the settings,
// 1 "/ALL", 2 "/REC", 3 "/NODES", 4 "/DISPLAY".
extern std::atomic<int> StartType;

// The bus addresses the main window searches and downloads, by StartType:
// 1 {0}, 2 the recording start addresses {17, 33, 49, 65, 81}, 3 the nodes
// {18..31, 34..47}, 4 the displays {241..255}; otherwise the list of
// [COM] "DownloadAdress" in the download mode, else of [COM] "SearchAdress"
// (default "0"). A word that is no number counts as 0; a number outside
// 0..255 is skipped with a warning line.
void GetDownloadAdresses(TAdressenSet& Addresses);

// Devices the kit frame wants read completely at login when the program
// acts as a kit system (and full login is off).
class TAtomicAdressenSet {
 public:
  void Include(int Adress);
  void Exclude(int Adress);
  bool Contains(int Adress) const;
  void Clear();
  TAdressenSet Get() const;

 private:
  mutable std::mutex mutex_;
  TAdressenSet set_;
};
extern TAtomicAdressenSet KitFullLoginAddresses;

class TLoggerSearchThread : public platform::PausableThread {
 public:
  // Created paused; the last pop of the suspend stack starts it. Address
  // 33 joins the search set when 17 is in it.
  TLoggerSearchThread(TLoggerSystemCollection* aSysColl, const TAdressenSet& Geraet_Search,
                      bool aCheckDifferentBaudRates);
  ~TLoggerSearchThread() override;

  TLoggerSystemCollection* const LoggerSysteme;
  const TAdressenSet Geraet_Try;
  const bool CheckDifferentBaudRates;

  // Number of the current search loop; 0 = no search under way.
  int SuchZaehler() const { return suchZaehler_.load(); }
  int TestBaudCounter() const { return testBaudCounter_.load(); }
  // The text of the thread's last log line.
  std::string ProtoStr() const;

  // For a thread that did not pause in time: asks it to end, closes the
  // transports of the collection so that a call blocked on a device
  // returns, and waits for its end (at most timeoutMs). True when it ended.
  bool StopUnresponsive(int timeoutMs);

  // The full read at login: full login, a master address, or a kit system's
  // chosen address.
  static bool FullLoginFor(int Adress);

 protected:
  void Execute() override;

 private:
  void NormalPass(std::uint32_t t);
  void FullSearch();
  bool TryLoggerAddress(TLoggerDataSource* ds, int a, bool expect, TAdressenSet& used);
  void LoggerUpdate();
  void ActiveLoggerUpdate();
  void AutoDownloadPass();
  void AddLogger(std::unique_ptr<TBasicLogger> logger, TAdressenSet& used, int a);
  void AddSystemIdToUpdate(int v);
  void PostPendingNotifications();
  void ClearAllPorts();
  void ReadUpdate(TBasicLogger& logger, bool interfaceFirst);
  void Log(const std::string& text, int level = 0);

  std::vector<int> SystemIdsToUpdate;
  std::atomic<int> suchZaehler_{0};
  std::atomic<int> testBaudCounter_{0};
  int loops_ = 1;
  int readCycleMs_ = 25;
  bool foundAny_ = false;
  bool tcpError_ = false;
  TAdressenSet used_;  // of the automatic-download pass
  // The active logger whose live values stopped, by identity.
  std::string lostActive_;
  const TLoggerDataSource* lostActiveSource_ = nullptr;
  mutable std::mutex protoMutex_;
  std::string protoStr_;
};
