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
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>
#include <vector>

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
// the flags and the quick-download list. Interfaces are not restored here
// (RestoreInterfaces; a copy run's backup does both).
// With fewer live channels or tables than the snapshot only the common part
// is restored and an error line is logged; nothing is written past a list.
void RestoreSetting(TSetting& Live, const TSetting& Copy);

// Releases what the snapshot holds; Copy is an empty setting afterwards.
void FreeSettingCopy(TSetting& Copy);

// Writes the snapshot's interfaces back over the live ones (each kept in its
// place when the counts agree).
void RestoreInterfaces(TSetting& Live, const TSetting& Copy);

// A snapshot that frees itself: the form a run uses for its backup. It
// covers all a run may change, so RestoreInto puts the interfaces back too:
// a run undone after it copied interfaces must not leave them behind.
class TSettingBackup {
 public:
  explicit TSettingBackup(const TSetting& Source) { DuplicateSetting(Source, copy_); }
  ~TSettingBackup() { FreeSettingCopy(copy_); }
  TSettingBackup(const TSettingBackup&) = delete;
  TSettingBackup& operator=(const TSettingBackup&) = delete;
  void RestoreInto(TSetting& Live) const {
    RestoreSetting(Live, copy_);
    RestoreInterfaces(Live, copy_);
  }
  const TSetting& Copy() const { return copy_; }

 private:
  TSetting copy_;
};

// One run that changes a target setting (a copy, a send, a move of CAN
// channels): it ends whole or leaves the target as it found it. It keeps a
// backup of the target and holds back the change reports the run makes
// (settings/ChangeReportHold.h). Commit: the run ended whole, its reports
// go out (from the outermost run; an inner run leaves them to the one
// around it). Undo, and the destructor of a run neither committed nor
// undone: the target as before the run, and the run's reports dropped.
class TCopyRun {
 public:
  explicit TCopyRun(TSetting& Target);
  ~TCopyRun();
  TCopyRun(const TCopyRun&) = delete;
  TCopyRun& operator=(const TCopyRun&) = delete;
  void Commit();
  void Undo();

 private:
  void End(bool Keep);
  TSetting& target_;
  TSettingBackup backup_;
  std::size_t firstReport_;
  bool ended_ = false;
};

// Copies channel record S over D keeping D's own value cell and device
// object (a record copy must never point one channel at another's value).
void CopyChannelRecord(TLoggerChannel& D, const TLoggerChannel& S);

// ---------------------------------------------------------------------------
// Copy runs. The run state lives in CopyRunState() (comm/CopyRunState.h).

// Aborts a run; the run's backup is restored.
class CopyException : public std::exception {
 public:
  explicit CopyException(std::string Message) : message_(std::move(Message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// Before a run of several copies (the tree drop and the paste call it).
void ResetCopyState();
void EnableCopyNotify();
void DisableCopyNotify();
// 1046/1000 for the channel or interface, when CopyNotify is set.
void NotifySettingChanged(const T_Channel& Channel);
void NotifyInterfaceChanged(const TBasicLogger& Logger, int InterfaceIndex);

// Whether a channel belongs to a channel-class copy kind (3 to 15, 22, 23,
// 26, 27); false for every other kind.
bool ChannelMatchesKind(const TLoggerChannel& Channel, int Kind);

// Copies part of Source's setting into Dest's (see the kinds in the .cpp);
// true when the run completed. Every other end (a refused check, a No or
// Cancel to a question, a CopyException) restores the backup, interfaces
// included, drops the run's change reports and gives false; any other
// exception does the same and is passed on.
bool CopySetting(TBasicLogger* Source, TBasicLogger* Dest, int Kind, int SourceIndex, int DestIndex, bool Flag);
// Kind 16: sets TransferOverCan for the pair S -> D (asking once per run
// when both are CAN channels of two devices); false when that question was
// cancelled.
bool DecideTransferOverCan(TBasicLogger& Source, TBasicLogger& Dest, const TLoggerChannel& S, const TLoggerChannel& D);
void CopyChannelsOfKind(TBasicLogger& Source, TBasicLogger& Dest, int Kind, bool Flag);
void CopyCanInputsToOutputs(TBasicLogger& Source, TBasicLogger& Dest);
void CopyCanBusChannels(TBasicLogger& Source, TBasicLogger& Dest, int SourceBus, int DestBus);
bool XcpCompatible(const TBasicLogger& Source, const TBasicLogger& Dest);
// Throws CopyException when Dest cannot take XCP (no backup involved).
bool CopyXcpSetting(TBasicLogger& Source, TBasicLogger& Dest);
void CopyChannelsByName(TBasicLogger& Source, TBasicLogger& Dest, std::vector<T_Channel*>& Selected,
                        std::vector<T_Channel*>& Free, std::vector<T_Channel*>& Existing);

// One channel. CanPort -1: not given.
void CopyChannel(TBasicLogger& Source, TBasicLogger& Dest, int SourceIndex, int DestIndex, bool Flag, int CanPort);
bool ChannelTypesCompatible(const TLoggerChannel& S, const TLoggerChannel& D, bool SameDevice, bool SourceIsTrasko);
void CopyChannelProperties(TBasicLogger& Source, TBasicLogger& Dest, const T_Channel& S, T_Channel& D, bool Flag);
void RestoreDestinationFields(const TBasicLogger& Dest, TLoggerChannel& D, const TLoggerChannel& Old);
bool CopyChannelTable(TBasicLogger& Source, TBasicLogger& Dest, const T_Channel& S, T_Channel& D,
                      const std::string& TableName, bool Transfer);
void AdaptSampling(const TStatus& Source, TStatus& Dest);
// Whether two main rates cannot be matched by a whole ratio (a rate of 0
// never matches); PowerOfTwo: the ratio must also be 1, 2, 4 ... 256.
bool SamplingMismatch(std::int32_t A, std::int32_t B, bool PowerOfTwo);
bool TempCorrectionEqual(const TTempCorrection& A, const TTempCorrection& B);
bool AccCompensationEqual(const TAccCompensation& A, const TAccCompensation& B);
// Trailing zero bits of a mask, 0 for a mask of 0.
int CountTrailingZeroBits(std::int32_t Mask);

// Swaps two channels of one setting (the interface editor's exchange).
bool ExchangeChannels(TSetting& Setting, T_Channel& A, T_Channel& B);

// The destination CAN channel D receives S's value over the CAN bus.
void TransferChannelOverCan(TBasicLogger& Source, TBasicLogger& Dest, const T_Channel& S, int CanPort, int DestIndex,
                            T_Channel& D);

// Interfaces.
int FindInterfaceOfKind(const TBasicLogger& Logger, int Kind, int N);
void CopyInterface(TBasicLogger& Source, TBasicLogger& Dest, int SourceIndex, int DestIndex);
void CopyInterfaces(TBasicLogger& Source, TBasicLogger& Dest);

// The complete setting (kind 1).
bool ConfirmSettingCompatibility(TBasicLogger& Source, TBasicLogger& Dest);
void CopyCompleteSetting(TBasicLogger& Source, TBasicLogger& Dest, bool Flag);
void CopyTables(TBasicLogger& Source, TBasicLogger& Dest);
void CopyTable(const TBasicLogger& Dest, const TLoggerTable& T, TLoggerTable& U);
void RebuildChannelReferences(TBasicLogger& Source, TBasicLogger& Dest);
// False when a send identifier could not be placed (entries set so far stay).
bool SetCanSendIdsOfDestination(TBasicLogger& Source, TBasicLogger& Dest);
int CountChannelsOfType(const TBasicLogger& Logger, std::int32_t Mask);
int CountCanChannelsOfResolution(const TBasicLogger& Logger, std::int32_t Resolution);
