/*
 * Keeps the loggers of one bus: adds them without duplicates, frees them, and picks the main
 * logger, on which the system's name and Identifier rest. Each successful join or removal draws a
 * fresh number from one process-wide counter, which Changes() hands out. Nothing here takes a
 * lock, so threads that share a system must hold the collection's lock around these calls.
 */
#include "comm/LoggerSystem.h"

#include <algorithm>
#include <atomic>

#include "settings/LogClient.h"
#include "settings/SettingsServices.h"

namespace {
std::atomic<bool> g_start81{true};
std::atomic<std::uint64_t> g_systemChanges{0};
// One counter serves all systems, so two of them do not show the same number: systems made at 1
// and 2, then a logger added to the first, give 3 and 2.
std::uint64_t NextSystemChange() { return ++g_systemChanges; }
}  // namespace

bool IsRecordingStartAdress(int Adress) {
  return Adress == 17 || Adress == 33 || Adress == 49 || Adress == 65 || (Adress == 81 && g_start81.load());
}

void SetStartAdress81(bool on) { g_start81 = on; }

TLoggerSystem::TLoggerSystem(int SystemID) : Tag(SystemID), changes_(NextSystemChange()) {}

TLoggerSystem::~TLoggerSystem() { RemoveAllLogger(); }

// The name is built on the first call that finds a logger and no name, and then kept, so a later
// change of the main logger does not rename the system.
std::string TLoggerSystem::SystemName() {
  if (!LoggerImSystem.empty() && SName.empty()) SName = "System " + GetLogger(-1)->LoggerName();
  return SName;
}

std::string TLoggerSystem::Identifier() const {
  const TBasicLogger* main = GetLogger(-1);
  return main ? main->Identifier() : std::string();
}

int TLoggerSystem::LoggerAnzahlOhneDisplays() const {
  return static_cast<int>(std::count_if(LoggerImSystem.begin(), LoggerImSystem.end(),
                                        [](const auto& l) { return l->LoggerAdresse() < 241; }));
}

int TLoggerSystem::NumberOfSio2Can() const {
  return static_cast<int>(
      std::count_if(LoggerImSystem.begin(), LoggerImSystem.end(), [](const auto& l) { return l->IsSioToCan(); }));
}

TLoggerDataSource* TLoggerSystem::LoggerDataSource() const {
  return LoggerImSystem.empty() ? nullptr : LoggerImSystem.front()->LoggerDataSource();
}

TBasicLogger* TLoggerSystem::GetLogger(int ID) const {
  if (ID == -1) {
    if (LoggerImSystem.empty()) return nullptr;
    if (LoggerImSystem.size() == 1) return LoggerImSystem.front().get();
    // The lowest address that qualifies: with two loggers the stored order
    // is the order they were found in, not their addresses.
    TBasicLogger* main = nullptr;
    // If 33 was found first and then 17, the main logger is 17, while GetLogger(1) still gives 33.
    for (const auto& l : LoggerImSystem) {
      const int a = l->LoggerAdresse();
      if ((a == 0 || IsRecordingStartAdress(a)) && !l->IsConnectedOverCan() &&
          (!main || a < main->LoggerAdresse()))
        main = l.get();
    }
    return main ? main : LoggerImSystem.front().get();
  }
  if (ID >= 1 && ID <= LoggerAnzahl()) return LoggerImSystem[static_cast<std::size_t>(ID - 1)].get();
  return nullptr;
}

TBasicLogger* TLoggerSystem::GetLoggerBySerialNumber(std::int32_t Serial) const {
  for (const auto& l : LoggerImSystem)
    if (l->Connected() != TConnected::Via_File && l->Setting.LoggerSetting.Version.SerienNr == Serial) return l.get();
  return nullptr;
}

TBasicLogger* TLoggerSystem::GetLoggerByAdress(std::uint8_t Adress) const {
  for (const auto& l : LoggerImSystem)
    if (l->LoggerAdresse() == Adress) return l.get();
  if (Adress == 0 && LoggerImSystem.size() == 1) return LoggerImSystem.front().get();
  return nullptr;
}

bool TLoggerSystem::Holds(const TBasicLogger* Logger) const {
  return std::any_of(LoggerImSystem.begin(), LoggerImSystem.end(), [&](const auto& l) { return l.get() == Logger; });
}

// The reference lets ownership move only on success: the caller's pointer is null afterwards, so a
// raw pointer needed later has to be taken before the call.
bool TLoggerSystem::AddLogger(std::unique_ptr<TBasicLogger>& Logger) {
  if (!Logger) return false;
  const std::string id = Logger->Identifier();
  for (const auto& l : LoggerImSystem)
    if (l->Identifier() == id) return false;
  LoggerImSystem.push_back(std::move(Logger));
  changes_ = NextSystemChange();
  // With exactly two loggers the order of insertion stays.
  if (LoggerImSystem.size() > 2) {
    // Neighbours swap only when the left address is strictly greater, so equal addresses keep
    // their order; 49, 17, 33 becomes 17, 33, 49. Positions, and with them the IDs for GetLogger,
    // can shift here.
    for (std::size_t pass = 0; pass + 1 < LoggerImSystem.size(); ++pass)
      for (std::size_t i = 0; i + 1 < LoggerImSystem.size() - pass; ++i)
        if (LoggerImSystem[i]->LoggerAdresse() > LoggerImSystem[i + 1]->LoggerAdresse())
          std::swap(LoggerImSystem[i], LoggerImSystem[i + 1]);
  }
  if (LoggerImSystem.size() > 1) HadMoreThanOneLogger = true;
  return true;
}

bool TLoggerSystem::RemoveLogger(TBasicLogger*& Logger) {
  if (!Logger) return false;
  auto it = std::find_if(LoggerImSystem.begin(), LoggerImSystem.end(), [&](const auto& l) { return l.get() == Logger; });
  if (it == LoggerImSystem.end()) return false;
  ProtWrite(SettingsServices().TranslatorText(1000909) + ": " + Logger->LoggerName());
  // The object outlives its slot: it is freed on return, when the list no longer holds it and the
  // caller's pointer is already null.
  std::unique_ptr<TBasicLogger> gone = std::move(*it);
  LoggerImSystem.erase(it);
  changes_ = NextSystemChange();
  Logger = nullptr;
  return true;
}

void TLoggerSystem::RemoveAllLogger() {
  for (std::size_t n = LoggerImSystem.size(); n > 0; --n) {
    // The main logger is chosen anew in each round, so 17, 33, 49 go in that order.
    TBasicLogger* main = GetLogger(-1);
    RemoveLogger(main);
  }
}

void TLoggerSystem::SetActiveLogger(TBasicLogger* Logger, bool OnlyOneActive) {
  if (Logger) Logger->ActiveReading = true;
  if (!OnlyOneActive) return;
  for (const auto& l : LoggerImSystem)
    if (l.get() != Logger) l->ActiveReading = false;
}
