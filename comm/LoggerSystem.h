#pragma once
// TLoggerSystem: the devices that answer on one bus behind one data source
// (a master logger with its slaves, modules and displays), kept in
// ascending order of bus address. The system owns its device objects.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "comm/BasicLogger.h"
#include "comm/LoggerDataSource.h"

class TLoggerSystemCollection;

class TLoggerSystem {
 public:
  explicit TLoggerSystem(int SystemID);
  ~TLoggerSystem();
  TLoggerSystem(const TLoggerSystem&) = delete;
  TLoggerSystem& operator=(const TLoggerSystem&) = delete;

  // Fields, in the original order.
  std::string SName;
  std::vector<std::unique_ptr<TBasicLogger>> LoggerImSystem;
  TAdressenSet GeraetInUse;
  void* SystemNode = nullptr;  // the main window's tree node of the system
  TLoggerSystemCollection* LoggerSystemCollection = nullptr;
  bool HadMoreThanOneLogger = false;
  int Tag = 0;  // the system ID: 1-based position in the collection when it was made

  // "System " + the main logger's name once the system holds loggers.
  std::string SystemName();
  void SetSystemName(const std::string& name) { SName = name; }
  std::string Identifier() const;
  int LoggerAnzahl() const { return static_cast<int>(LoggerImSystem.size()); }
  int LoggerAnzahlOhneDisplays() const;
  int NumberOfSio2Can() const;
  TLoggerDataSource* LoggerDataSource() const;

  // -1: the main logger (the only one; else the first in address order at
  // address 0 or at a recording start address that is not reached over
  // CAN; else logger 1);
  // 1..LoggerAnzahl: that logger; otherwise nullptr.
  TBasicLogger* GetLogger(int ID) const;
  TBasicLogger* GetLoggerBySerialNumber(std::int32_t Serial) const;
  // With nobody at Adress 0, the only logger of a one-logger system.
  TBasicLogger* GetLoggerByAdress(std::uint8_t Adress) const;
  bool Holds(const TBasicLogger* Logger) const;

  // Takes the logger unless one with its Identifier is there already (then
  // Logger stays with the caller and the result is false). With more than
  // two loggers the system is sorted by bus address.
  bool AddLogger(std::unique_ptr<TBasicLogger>& Logger);
  // Frees the logger; false for nullptr or a logger of another system.
  bool RemoveLogger(TBasicLogger*& Logger);
  void RemoveAllLogger();
  void SetActiveLogger(TBasicLogger* Logger, bool OnlyOneActive);
  // Changes with every logger that joins or leaves, and differs between
  // systems: a view that shows the system compares it to know whether the
  // loggers it points at are still these.
  std::uint64_t Changes() const { return changes_; }

 private:
  std::uint64_t changes_;
};

// The bus addresses whose devices start the recording of their system
// (17, 33, 49, 65, and 81 once the program has started).
bool IsRecordingStartAdress(int Adress);
// Whether 81 counts as a recording start address (the program sets it at start).
void SetStartAdress81(bool on);
