#pragma once
// Copies of logger settings: the backup snapshot that undoes a failed or
// cancelled run, and the copy runs themselves (channels, channel classes,
// interfaces, a whole setting, the channels of one CAN bus) from one device
// object's setting into another's, or within one.
//
// Threads: everything here runs on the GUI thread. A run changes device
// objects that the search thread re-reads, so every entry point of a run
// holds a TSearchSuspendGuard for the whole run (nested pushes only count).
// No lock is held across a modal question.
#include <cstdint>
#include <exception>
#include <string>

#include "settings/Setting.h"

class TBasicLogger;
class T_Channel;

// ---------------------------------------------------------------------------
// The snapshot.
//
// DuplicateSetting makes Dest a full, independent snapshot of Source: the
// logger part, fresh channel objects holding copies of the channel records
// (values, filters and callbacks are not copied), the tables with their own
// value buffers and strings, the interfaces with their kind records, the
// flags and lists. SettingAsText and LoggerChannels stay empty and
// Was_A2L_Import false: the snapshot is data only, never a second device.
// Whatever Dest held before is replaced.
void DuplicateSetting(const TSetting& Source, TSetting& Dest);

// Writes a snapshot back over the live setting it was taken of: each
// channel's record into the live channel object (which keeps its value
// cell, filter, callback and device object), the logger part, the tables,
// the flags and the quick-download list. Interfaces are not restored.
// With fewer live channels or tables than the snapshot only the common part
// is restored and an error line is logged; nothing is written past a list.
void RestoreSetting(TSetting& Live, const TSetting& Copy);

// Releases what the snapshot holds; Copy is an empty setting afterwards.
void FreeSettingCopy(TSetting& Copy);

// A snapshot that frees itself: the form a run uses for its backup.
class TSettingBackup {
 public:
  explicit TSettingBackup(const TSetting& Source) { DuplicateSetting(Source, copy_); }
  ~TSettingBackup() { FreeSettingCopy(copy_); }
  TSettingBackup(const TSettingBackup&) = delete;
  TSettingBackup& operator=(const TSettingBackup&) = delete;
  void RestoreInto(TSetting& Live) const { RestoreSetting(Live, copy_); }
  const TSetting& Copy() const { return copy_; }

 private:
  TSetting copy_;
};

// Copies channel record S over D keeping D's own value cell and device
// object (a record copy must never point one channel at another's value).
void CopyChannelRecord(TLoggerChannel& D, const TLoggerChannel& S);
