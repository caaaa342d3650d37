#pragma once
// TLoggerSystemCollection: all logger systems and all data sources of the
// running communication. The main window makes one when communication
// starts (one device data source per configured serial port and used TCP
// address) and frees it when communication stops; the search thread fills
// the systems meanwhile.
//
// The GUI and the search thread share it. Changes of its systems, loggers
// and of the settings the search thread re-reads are made under Lock();
// the GUI holds Lock() while it reads them and the search thread runs. The
// flags are atomic. Data sources keep an id for their lifetime, which
// messages carry instead of a pointer.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "comm/LoggerSystem.h"

namespace platform {
class PausableThread;
}

// The collection's lock: recursive, and it knows whether the calling thread
// holds it. The search thread takes it on its way to a pause, so a thread
// that holds it must not wait for that pause, nor sit in a window meanwhile.
class TCollectionMutex {
 public:
  void lock() {
    mutex_.lock();
    if (depth_++ == 0) owner_.store(std::this_thread::get_id());
  }
  bool try_lock() {
    if (!mutex_.try_lock()) return false;
    if (depth_++ == 0) owner_.store(std::this_thread::get_id());
    return true;
  }
  void unlock() {
    if (--depth_ == 0) owner_.store(std::thread::id());
    mutex_.unlock();
  }
  bool HeldByThisThread() const { return owner_.load() == std::this_thread::get_id(); }

 private:
  std::recursive_mutex mutex_;
  int depth_ = 0;  // only the holder touches it
  std::atomic<std::thread::id> owner_{};
};
using TCollectionLock = std::unique_lock<TCollectionMutex>;

class TLoggerSystemCollection {
 public:
  // Opens the configured ports and TCP addresses.
  TLoggerSystemCollection();
  // Without any data source (tests, a collection of file loggers).
  struct Empty {};
  explicit TLoggerSystemCollection(Empty);
  ~TLoggerSystemCollection();
  TLoggerSystemCollection(const TLoggerSystemCollection&) = delete;
  TLoggerSystemCollection& operator=(const TLoggerSystemCollection&) = delete;

  TCollectionLock Lock() const { return TCollectionLock(mutex_); }
  bool LockedByThisThread() const { return mutex_.HeldByThisThread(); }

  // Flags (the search thread polls them).
  std::atomic<bool> FrageFlag{false};
  std::atomic<bool> SuchFlag{true};            // a full search is wanted
  std::atomic<bool> KompletteSuche{false};     // the next search also tries address 0
  std::atomic<bool> SingleLoggerUpdate{false}; // re-read the loggers once on the next pass
  std::atomic<bool> CompleteLoggerUpdate{false};
  std::atomic<platform::PausableThread*> SearchThread{nullptr};

  bool AutoUpdate() const { return fAutoUpdate.load(); }
  void SetAutoUpdate(bool v) { fAutoUpdate = v; }

  int Count() const;
  int DataSourceCount() const;
  int LoggerCount() const;

  TLoggerSystem* GetLoggerSystem(int ID) const;
  TLoggerSystem* GetLoggerSystemBySerial(std::int32_t Serial) const;
  // Takes the system unless it is there already.
  void AddLoggerSystem(std::unique_ptr<TLoggerSystem> LS);
  // Frees the ID-th system (and its tree node); with none left a full
  // search is wanted again.
  void RemoveLoggerSystem(int ID);

  TLoggerDataSource* GetLoggerDataSource(int ID) const;
  // Appends the data source with a new id (nothing when it is there).
  void AddDataSource(std::unique_ptr<TLoggerDataSource> DataSource);
  // Frees it; later ones move down.
  void RemoveDataSource(TLoggerDataSource* DataSource);
  // The id a data source keeps while it is in the collection (0: not here),
  // and the data source of an id (nullptr when gone). Ids are counted for the
  // whole process: a later collection never hands out an id again.
  int DataSourceId(const TLoggerDataSource* DataSource) const;
  TLoggerDataSource* DataSourceById(int Id) const;

  // Adds a found logger to the system that takes it and returns the
  // system's ID. When a logger of the same identity is there already, that
  // logger takes over the new one's setting and the new object is freed;
  // Kept (when given) names the logger that is in the system now.
  int AddSingleLogger(std::unique_ptr<TBasicLogger> Logger, TBasicLogger** Kept = nullptr);
  void RemoveSingleLogger(TBasicLogger* Logger);
  void RemoveSystemOfLogger(TBasicLogger* Logger);
  int LoggerToSystemID(const TBasicLogger* Logger) const;
  bool LoggerVorhanden(const TLoggerDataSource* DataSource, const std::string& LoggerID) const;
  void RemoveAll();

  TBasicLogger* ActiveLogger() const;
  void SetActiveLogger(TBasicLogger* Value);

  // The main window deletes a system's tree node through this.
  std::function<void(void* Node)> DeleteSystemNode;

 private:
  void Open();

  mutable TCollectionMutex mutex_;
  std::atomic<bool> fAutoUpdate{false};
  std::vector<std::unique_ptr<TLoggerSystem>> fLoggerSysteme;
  std::vector<std::unique_ptr<TLoggerDataSource>> fDataSources;
  std::vector<int> fDataSourceIds;
};

// The next data-source id of the process (1, 2, ...).
int NextDataSourceId();

// The check of a Bluetooth port before it is opened (the port test of the
// communication dialogs); without one a Bluetooth port is used as it is.
using TBluetoothPortCheck = std::function<bool(const std::string& PortName)>;
void SetBluetoothPortCheck(TBluetoothPortCheck check);
TBluetoothPortCheck CurrentBluetoothPortCheck();
