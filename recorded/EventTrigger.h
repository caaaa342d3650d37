#pragma once
// TEventTrigger: turns the file of a logger's event channel ("EVENTTRG")
// into the measurement's event files: the lap, section, on/off and
// start/stop tables (".LAP", ".SEC", ".ONO", ".STP"), the section index
// ".IST" and the user-defined markers ".UDM".
//
// The event file is outside input: a bad check word is logged and skipped,
// an entry cut by the end of the file ends the reading. The table files go
// through SaveTable; a failure is handed to TableFailed so that the caller
// decides how to tell the user (a box in the GUI thread, a report from a
// worker).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "settings/Setting.h"

// " (n)" for the n-th occurrence when n > 1, else "".
std::string CountSuffix(int n);

// Writes a table file of 32-bit values through SaveValuesToFile. False when
// the file could not be written.
bool SaveTableValues(const std::string& FileName, const std::vector<std::int32_t>& Values, std::int32_t Rate);

class TEventTrigger {
 public:
  // Base of the measurement's files (without extension).
  std::string FileName;
  // The event channel's file.
  std::string EventFile;
  float M1 = 0;
  float Sampling = 0;
  std::int32_t MainSampling = 0;
  std::int32_t LoggerSamplingRate = 0;
  // The setting's tables (numbers 255, 254, 253, 252 are emptied and
  // refilled); null: tables of its own.
  TTableSetting* Tables = nullptr;

  std::function<bool(const std::string&, const std::vector<std::int32_t>&, std::int32_t)> SaveTable = SaveTableValues;
  std::function<void(const std::string& file)> TableFailed;
  // Log lines; default ProtWrite / ProtWarning / ProtError.
  std::function<void(const std::string&)> Log, LogWarning, LogError;

  // Reads the event file and writes the event files.
  void Decode();

  // Results (for the caller and tests).
  std::int32_t Rate = 0;
  std::vector<std::string> Markers;
  std::vector<std::int32_t> Laps, Sections, OnOff, StartStop;
  int IstCount = 0;

 private:
  void Info(const std::string& line);
  void Error(const std::string& line);
  void Entry(int R, std::int32_t V, std::int64_t tick, std::FILE* ist);
  void Flags(std::int32_t F, std::int64_t tick);
  void AddMarker(const std::string& line);
  std::string Suffix(const std::string& key);
  void Save(const std::string& ext, const std::vector<std::int32_t>& values);

  int infoLines_ = 0, errorLines_ = 0;
  std::int32_t lastFlags_ = 0;
  std::vector<std::pair<std::string, int>> counts_;
};

// Copies Source over Target as 32-bit records: the first three unchanged,
// every later value greater than 0 lowered by Shift (a result below 0
// becomes 0). A missing Target is made; nothing when Source is missing
// (found in any letter case).
void ShiftTableFile(const std::string& Target, const std::string& Source, std::int64_t Shift);
