/*
 * Copies channels, tables, interfaces or a whole setting from one logger to another, as a run that
 * is either committed or undone. CopySetting opens the run, picks the worker by Kind and closes
 * it. Single channels go through CopyChannel, which writes the properties, puts back the fields
 * bound to the slot and attaches the table. The workers share the state from CopyRunState, above
 * all CopyAborted, which a declined question sets and the loops test before going on. Duplicating
 * and restoring copy records while channel objects keep their own value cells.
 */
#include "editors/interface/CopySett.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>

#include <QCoreApplication>

#include "comm/BasicLogger.h"
#include "comm/CopyRunState.h"
#include "comm/LoggerDataSource.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/ObjectIds.h"
#include "comm/SettingReadSteps.h"
#include "comm/SuspendStack.h"
#include "editors/interface/CopyPrompts.h"
#include "frame/MessageBoxes.h"
#include "frame/StatusWindow.h"
#include "frame/Translator.h"
#include "platform/Cp1252Case.h"
#include "platform/HeapPolicy.h"
#include "settings/Channel.h"
#include "settings/ChangeReportHold.h"
#include "settings/ChannelFunctions.h"
#include "settings/ChannelValues.h"
#include "settings/Channels.h"
#include "settings/LogClient.h"
#include "settings/OversamplingRule.h"
#include "settings/SettingTextReader.h"
#include "settings/SettingTextWriter.h"
#include "settings/SettingsServices.h"
#include "settings/TableFiles.h"
#include "settings/TextTrim.h"

// Copies a record while the slot keeps its own value cell and its owning logger. Plain assignment
// would leave the slot pointing at the source's cell and logger. The same function puts saved
// records back, so an undone slot keeps its cell too.
void CopyChannelRecord(TLoggerChannel& D, const TLoggerChannel& S) {
  if (&D == &S) return;
  std::uint32_t* const cell = D.Status.LastValue;
  void* const owner = D.MyLogger;
  D = S;
  D.Status.LastValue = cell;
  D.MyLogger = owner;
}

// The copy is built in a local setting and moved into Dest at the end, so Dest stays untouched if
// an allocation throws halfway. The members are listed one by one, so a member added to TSetting
// takes part in a copy once it is added here.
void DuplicateSetting(const TSetting& Source, TSetting& Dest) {
  if (&Source == &Dest) return;
  // A paste makes one backup per channel: the megabytes of a large setting
  // are taken from blocks kept by the heap, not from fresh pages each time.
  platform::KeepFreedHeapForReuse();
  TSetting copy;
  copy.LoggerSetting = Source.LoggerSetting;
  // Fresh channel objects with copies of the records; each keeps its own
  // value cell, and no filter or callback comes along.
  if (Source.ChannelSetting) Source.ChannelSetting->CopyChannelsTo(copy.ChannelSetting);
  copy.TableSetting = Source.TableSetting;          // own value buffers and strings
  copy.InterfaceSetting = Source.InterfaceSetting;  // with their kind records
  copy.LoggerVectorSize = Source.LoggerVectorSize;
  copy.SettingChanged = Source.SettingChanged;
  copy.LoggerRead = Source.LoggerRead;
  copy.InterfaceRead = Source.InterfaceRead;
  copy.ChannelRead = Source.ChannelRead;
  copy.TableRead = Source.TableRead;
  copy.EmptyNeeded = Source.EmptyNeeded;
  copy.PointerToLogger = Source.PointerToLogger;
  copy.ShadowFileName = Source.ShadowFileName;
  copy.ShadowWarningShown = Source.ShadowWarningShown;
  copy.RunNoChecker = Source.RunNoChecker;
  copy.Trasko_ChannelReSort = Source.Trasko_ChannelReSort;
  copy.FactorySetting = Source.FactorySetting;
  copy.DealerSetting = Source.DealerSetting;
  copy.ChannelQuickDownList = Source.ChannelQuickDownList;
  // SettingAsText and LoggerChannels stay empty, Was_A2L_Import false.
  Dest = std::move(copy);
}

// Writes the saved records into the channel objects that already exist instead of replacing them,
// so pointers to those objects stay valid across an undo. Channels and tables are restored as far
// as both sides reach: with 40 channels in the setting and 50 in the backup the first 40 are
// written and the shortfall is logged.
void RestoreSetting(TSetting& Live, const TSetting& Copy) {
  if (&Live == &Copy) return;
  const int copyChannels = Copy.ChannelSetting ? Copy.ChannelSetting->Count() : 0;
  const int liveChannels = Live.ChannelSetting ? Live.ChannelSetting->Count() : 0;
  const int channels = std::min(copyChannels, liveChannels);
  if (liveChannels < copyChannels)
    ProtError("Setting restore: " + std::to_string(liveChannels) + " channels in the setting, " +
              std::to_string(copyChannels) + " in the backup; the first " + std::to_string(channels) +
              " restored");
  for (int i = 0; i < channels; ++i)
    CopyChannelRecord(Live.ChannelSetting->GetObject(i)->Data, Copy.ChannelSetting->GetObject(i)->Data);

  Live.LoggerSetting = Copy.LoggerSetting;

  const std::size_t tables = std::min(Copy.TableSetting.size(), Live.TableSetting.size());
  if (Live.TableSetting.size() < Copy.TableSetting.size())
    ProtError("Setting restore: " + std::to_string(Live.TableSetting.size()) + " tables in the setting, " +
              std::to_string(Copy.TableSetting.size()) + " in the backup; the first " + std::to_string(tables) +
              " restored");
  for (std::size_t i = 0; i < tables; ++i) Live.TableSetting[i] = Copy.TableSetting[i];

  Live.LoggerVectorSize = Copy.LoggerVectorSize;
  Live.SettingChanged = Copy.SettingChanged;
  Live.LoggerRead = Copy.LoggerRead;
  Live.InterfaceRead = Copy.InterfaceRead;
  Live.ChannelRead = Copy.ChannelRead;
  Live.TableRead = Copy.TableRead;
  Live.EmptyNeeded = Copy.EmptyNeeded;
  Live.FactorySetting = Copy.FactorySetting;
  Live.DealerSetting = Copy.DealerSetting;
  Live.ShadowFileName = Copy.ShadowFileName;
  Live.PointerToLogger = Copy.PointerToLogger;
  Live.ShadowWarningShown = Copy.ShadowWarningShown;
  Live.RunNoChecker = Copy.RunNoChecker;
  Live.Trasko_ChannelReSort = Copy.Trasko_ChannelReSort;
  Live.ChannelQuickDownList = Copy.ChannelQuickDownList;
  // The interfaces stay as the run left them.
}

void FreeSettingCopy(TSetting& Copy) { Copy = TSetting{}; }

void RestoreInterfaces(TSetting& Live, const TSetting& Copy) {
  if (&Live == &Copy) return;
  // With equal counts the Data of each interface is written in place, element by element. With
  // different counts the elements cannot be matched by index, so the whole list is taken from the
  // copy.
  if (Live.InterfaceSetting.size() != Copy.InterfaceSetting.size()) {
    Live.InterfaceSetting = Copy.InterfaceSetting;
    return;
  }
  for (std::size_t i = 0; i < Copy.InterfaceSetting.size(); ++i)
    Live.InterfaceSetting[i].Data = Copy.InterfaceSetting[i].Data;
}

// ===========================================================================
// Copy runs.

namespace {

constexpr std::uint32_t kMsg1046 = 1046;
constexpr int kCodeChanged = 1000;
constexpr int kCodeCopyStarts = 8003;
constexpr int kCodeCopyFinished = 8004;
constexpr int kCodeRefreshViews = 1007;
constexpr int kCodeMissingTables = 8007;

constexpr std::int32_t kCan = ChTypCanIn | ChTypCanOut;

TCopyRunState& Run() { return CopyRunState(); }

std::string Text(int id, const std::string& p1 = {}, const std::string& p2 = {}) {
  // The fallback without a translator returns the text without filling in p1 and p2.
  if (Translator != nullptr) return Translator->GetStringConstantWithPlaceHolders(id, p1, p2);
  return SettingsServices().TranslatorText(id);
}

void Post(int code, std::int64_t argument) {
  // With CopyNotify off none of the run's messages go out, the notice about missing tables
  // included.
  if (Run().CopyNotify) SettingsServices().PostMainWindowMessage(kMsg1046, code, argument);
}

bool AskYesNo(const std::string& text) { return AskYesNoOverForm(nullptr, text); }
void Message(const std::string& text) { ShowMessageHidingStatus(text); }

int ChannelCount(const TBasicLogger& logger) {
  return logger.Setting.ChannelSetting ? logger.Setting.ChannelSetting->Count() : 0;
}
T_Channel* ChannelAt(const TBasicLogger& logger, int index) {
  return logger.Setting.ChannelSetting ? logger.Setting.ChannelSetting->GetObject(index) : nullptr;
}
bool IsCan(const TLoggerChannel& c) { return (c.Status.Typ & kCan) != 0; }

// 2^shift in 32 bits as the record's fields hold it (wrapping, no signed overflow).
std::int32_t TimesPowerOfTwo(std::int32_t value, int shift) {
  // Reducing the count to 0..31 keeps the shift defined, since C++ leaves a shift of a 32-bit
  // value by 32 or more undefined. For example, 3 shifted by 4 gives 48.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << (shift & 31));
}

void IdentityCalc(TCalc& c) {
  c.Multi = 1;
  c.Divi = 1;
  c.Offset = 0;
  c.Calibration = TCalibration{1.0f, 0.0f, 0.0f, 1.0f};
}

// CopyChannelsByName recognizes a split pair by the same six characters, so both places must
// change together. EngineTemp becomes EngineLo and EngineHi.
std::string FirstSix(const TLoggerChannel& c) { return c.Name.Name.str().substr(0, 6); }

void CloseStatus() { CloseStatusWindow(); }

}  // namespace

// The backup is taken and the hold on change reports opened here, so the object has to be created
// before the first change to the target.
TCopyRun::TCopyRun(TSetting& Target) : target_(Target), backup_(Target), firstReport_(OpenChangeReportHold()) {}

TCopyRun::~TCopyRun() {
  // Leaving the scope without a commit undoes the run, also when an exception passes through.
  if (!ended_) Undo();
}

void TCopyRun::End(bool Keep) {
  ended_ = true;
  CloseChangeReportHold(firstReport_, Keep);
}

void TCopyRun::Commit() {
  if (!ended_) End(true);
}

void TCopyRun::Undo() {
  if (ended_) return;
  // The target is written back before the hold is closed, and the held reports are then dropped.
  // After that ended_ makes further calls of Commit and Undo do nothing.
  backup_.RestoreInto(target_);
  End(false);
}

void ResetCopyState() { Run().ResetCopyState(); }
void EnableCopyNotify() { Run().CopyNotify = true; }
void DisableCopyNotify() { Run().CopyNotify = false; }

// The object id is looked up under the collection's lock, but the report goes out after the lock
// has been released. Without a running collection the report is still made, with argument 0.
void NotifySettingChanged(const T_Channel& Channel) {
  if (!Run().CopyNotify) return;
  std::int64_t id = 0;
  if (TLoggerSystemCollection* systems = CurrentLoggerSystems()) {
    auto lock = systems->Lock();
    id = ChannelObjectId(*systems, Channel).ToMessageArgument();
  }
  ReportSettingChange(kCodeChanged, id);
}

void NotifyInterfaceChanged(const TBasicLogger& Logger, int InterfaceIndex) {
  if (!Run().CopyNotify) return;
  std::int64_t id = 0;
  if (TLoggerSystemCollection* systems = CurrentLoggerSystems()) {
    auto lock = systems->Lock();
    id = InterfaceObjectId(*systems, Logger, InterfaceIndex).ToMessageArgument();
  }
  ReportSettingChange(kCodeChanged, id);
}

// Translates a copy kind into a test on the channel's type and sub type. Kind 5 takes two type
// bits together with mask 0xC, while kinds 22, 23, 26 and 27 divide the types 0x2 and 0x1 by sub
// type bit 0x1000. Kinds outside the list, such as 16 for a single channel, match nothing.
bool ChannelMatchesKind(const TLoggerChannel& Channel, int Kind) {
  std::int32_t mask = 0, required = 0xFFFF, excluded = 0;
  switch (Kind) {
    case 3: mask = 0x1; break;
    case 4: mask = 0x2; break;
    case 5: mask = 0xC; break;
    case 6: mask = 0x8; break;
    case 7: mask = 0x20; break;
    case 8: mask = 0x80; break;
    case 9: mask = 0x40; break;
    case 10: mask = 0x10; break;
    case 11: mask = 0x100; break;
    case 12: mask = 0x1000; break;
    case 13: mask = 0x2000; break;
    case 14: mask = 0x400; break;
    case 15: mask = 0x800; break;
    case 22: mask = 0x2; required = 0x1000; break;
    case 23: mask = 0x2; excluded = 0x1000; break;
    case 26: mask = 0x1; excluded = 0x1000; break;
    case 27: mask = 0x1; required = 0x1000; break;
    default: return false;
  }
  const std::int32_t sub = Channel.Status.SubTyp;
  // A required value of 0xFFFF stands for no demand, so a sub type of 0 is let through as well.
  // Such a channel of type 0x2 passes kinds 4 and 23 but not kind 22, which asks for bit 0x1000.
  return (Channel.Status.Typ & mask) != 0 && ((sub & required) != 0 || (sub == 0 && required == 0xFFFF)) &&
         (sub & excluded) == 0;
}

// Returns true when the rates do not fit. They fit when the larger is a whole multiple of the
// smaller within 0.01: 100 and 25 fit with ratio 4, 100 and 40 do not with 2.5. With PowerOfTwo
// the ratio must also be 1, 2, 4 and so on up to 256, so 100 and 20 are rejected for ratio 5. A
// rate of 0 or below counts as a mismatch and keeps the division defined.
bool SamplingMismatch(std::int32_t A, std::int32_t B, bool PowerOfTwo) {
  if (A <= 0 || B <= 0) return true;
  const double ratio = A >= B ? static_cast<double>(A) / B : static_cast<double>(B) / A;
  const double whole = std::nearbyint(ratio);
  if (std::fabs(ratio - whole) > 0.01) return true;
  if (!PowerOfTwo) return false;
  for (double p = 1; p <= 256; p *= 2)
    if (whole == p) return false;
  return true;
}

// Looks for the halving step of the destination's main rate that comes down to the source's rate.
// With a main rate of 1000 and a source rate of 100 the steps are 1000, 500, 250, 125 and 62.5, so
// the search ends at i = 4.
void AdaptSampling(const TStatus& Source, TStatus& Dest) {
  const double target = std::nearbyint(static_cast<double>(Source.Sampling));
  int i = 0;
  // Ends at the latest when the slot's rate rounds to 0.
  while (i < 62) {
    const double rate = std::nearbyint(std::ldexp(static_cast<double>(Dest.MainSampling), -i));
    if (rate <= target || rate <= 0) break;
    ++i;
  }
  // When the main rates differ, one step back picks the last rate above the target: in the example
  // with 1000 and 100 the channel gets 125 instead of 62.5.
  if (Dest.MainSampling != Source.MainSampling && i > 0) --i;
  Dest.Sampling = static_cast<float>(std::ldexp(static_cast<double>(Dest.MainSampling), -i));
}

bool TempCorrectionEqual(const TTempCorrection& A, const TTempCorrection& B) {
  return A.M1 == B.M1 && A.O1 == B.O1 && A.M2 == B.M2 && A.O2 == B.O2;
}

bool AccCompensationEqual(const TAccCompensation& A, const TAccCompensation& B) {
  return A.GotAccCompensation == B.GotAccCompensation && A.CompX == B.CompX && A.CompY == B.CompY &&
         A.CompZ == B.CompZ;
}

int CountTrailingZeroBits(std::int32_t Mask) {
  const auto m = static_cast<std::uint32_t>(Mask);
  // An empty mask yields 0, not the 32 that countr_zero would return, so callers shift by nothing.
  // A mask of 0xFF00 yields 8.
  return m == 0 ? 0 : std::countr_zero(m);
}

// ---------------------------------------------------------------------------

bool ChannelTypesCompatible(const TLoggerChannel& S, const TLoggerChannel& D, bool SameDevice, bool SourceIsTrasko) {
  // The low eight type bits have to agree. Within one device an output, event or alarm slot also
  // takes another type, because CopyChannelProperties can let it refer to the source by index in
  // P3. A Trasko source adds calculated slots to these exceptions.
  bool ok = (S.Status.Typ & 0xFF) == (D.Status.Typ & 0xFF);
  if (!ok && SameDevice)
    ok = (D.Status.Typ & (ChTypOutput | ChTypEvent | ChTypAlarm)) != 0 ||
         (SourceIsTrasko && (D.Status.Typ & ChTypCalc) != 0);
  if (!ok) {
    Message(Text(4009000, ChannelTypeText(S.Status.Typ), ChannelTypeText(D.Status.Typ)) + "\r\r" + Text(4009001));
    // A refusal counts as an abort, so loops over several channels stop and CopySetting undoes the
    // run.
    Run().CopyAborted = true;
  }
  return ok;
}

// Puts back what belongs to the slot and not to the channel copied onto it, such as its place in
// the record, its number and its logger. CopyChannel calls this after either copy path, with Old
// being the record from before the copy. The type tested here is the one the slot has after that
// copy.
void RestoreDestinationFields(const TBasicLogger& Dest, TLoggerChannel& D, const TLoggerChannel& Old) {
  const TLoggerSetting& l = Dest.Setting.LoggerSetting;
  const bool output = (D.Status.Typ & ChTypOutput) != 0;
  // A slot whose sub type lacks bit 0x2 keeps its own calculation. The next test makes exceptions
  // for one-bit outputs of a logger with an address below 0xF0 and for outputs of a display, which
  // take the copied one.
  bool keepCalc = (Old.Status.SubTyp & 0x2) == 0;
  if ((l.Comm.Adresse < 0xF0 && output && D.Status.Resolution == 1) || (Dest.IsDisplay() && output)) keepCalc = false;
  if (keepCalc) D.Calc = Old.Calc;
  D.Calc.CalibrationCalculated = Old.Calc.CalibrationCalculated;
  D.Calc.GotDataType = Old.Calc.GotDataType;
  D.Name.PossibleDims = Old.Name.PossibleDims;
  D.User.PosInRARecord = Old.User.PosInRARecord;
  D.User.ChannelNr = Old.User.ChannelNr;
  D.User.Extension = Old.User.Extension;
  D.Name.GotSensorInfo = Old.Name.GotSensorInfo;
  D.Name.GotSensorTyp = Old.Name.GotSensorTyp;
  D.Name.GotSensorSerNum = Old.Name.GotSensorSerNum;
  D.MyLogger = Old.MyLogger;
  // The copied rate is capped at the device's rate: 500 on a logger that runs at 100 becomes 100.
  if (static_cast<double>(l.SamplingRate) < static_cast<double>(D.Status.Sampling))
    D.Status.Sampling = static_cast<float>(l.SamplingRate);
  D.Status.MainSampling = l.SamplingRate;
  if (D.LEDUsage.GotLEDUsage != Old.LEDUsage.GotLEDUsage) D.LEDUsage = Old.LEDUsage;
}

// Gives the destination channel the table its source uses and counts the use. Returns true when no
// table is needed or one was attached, and false when no slot was free and the user agreed to go
// on without one. A No to that question throws CopyException, which CopySetting answers with an
// undo.
bool CopyChannelTable(TBasicLogger& Source, TBasicLogger& Dest, const T_Channel& S, T_Channel& D,
                      const std::string& TableName, bool Transfer) {
  TCopyRunState& run = Run();
  const TLoggerChannel& s = S.Data;
  TLoggerChannel& d = D.Data;
  const auto& sourceTables = Source.Setting.TableSetting;
  const bool validIndex = s.Format.TabNr >= 0 && static_cast<std::size_t>(s.Format.TabNr) < sourceTables.size();
  std::int32_t tableKind = validIndex ? sourceTables[static_cast<std::size_t>(s.Format.TabNr)].Typ : 0xFFFF;
  // On the transfer path a source with mode bit 0x10000 and a valid table index leaves the
  // receiver without a table: the table bit is cleared and nothing is attached or counted.
  if (Transfer && (s.Status.Mode & 1) && validIndex && (s.Status.Mode & 0x10000)) {
    d.Status.Mode &= ~1;
    return true;
  }
  d.Status.Mode = (d.Status.Mode & ~1) | (s.Status.Mode & 1);
  if ((d.Status.Mode & 1) == 0) return true;

  std::string file = TableName;
  // A file that cannot be found is accepted when the source's table has type bit 0x80.
  const bool found = FindTableFile(file) || (validIndex && (tableKind & 0x80) != 0);
  if (!found) {
    const std::string entry = TableName + ", ";
    // Separators on both sides make the search compare whole names, so a listed AB.TAB does not
    // hide a missing B.TAB.
    if ((", " + run.MissingTables).find(", " + entry) == std::string::npos)
      run.MissingTables = entry + run.MissingTables;
    if (!run.MissingTablesPosted) {
      Post(kCodeMissingTables, 0);
      run.MissingTablesPosted = true;
    }
    tableKind = 0xFFFF;
  }
  // Kind 0xFFFF takes any free slot: the attach compares the string and
  // ROM bits, so a numeric slot is tried first, then a string slot.
  const bool attached = tableKind == 0xFFFF ? AttachTableToChannel(Dest.Setting, D, TableName, 0) ||
                                                  AttachTableToChannel(Dest.Setting, D, TableName, TableTypString)
                                            : AttachTableToChannel(Dest.Setting, D, TableName, tableKind);
  if (attached) {
    // Counterpart of the DecTableUsage with which CopyChannel released the slot's former table;
    // without it the usage counters would drift.
    IncTableUsage(Dest.Setting, d.Format.TabNr);
    return true;
  }
  if (!run.TablesShortAnswered) {
    // The note of the missing tables posted above comes before the question.
    QCoreApplication::processEvents();
    const std::string question =
        Text(4000810, Dest.LoggerName()) + "\r" + Text(4000811) + "\r\r" + Text(4000812);
    if (!AskYesNo(question)) throw CopyException("Not enough free tables to complete copy!");
    run.TablesShortAnswered = true;
  }
  return false;
}

// ---------------------------------------------------------------------------

void CopyChannelProperties(TBasicLogger& Source, TBasicLogger& Dest, const T_Channel& S, T_Channel& D, bool Flag) {
  // Copies the whole source record onto the slot and then restores or adapts what the slot cannot
  // take over. old is the slot's record from before and serves as the reference in each of these
  // steps, so it must be taken before CopyChannelRecord runs. A question that is declined sets
  // CopyAborted, and CopyChannel then puts the slot back.
  TCopyRunState& run = Run();
  const TLoggerChannel& s = S.Data;
  TLoggerChannel& d = D.Data;
  const TLoggerChannel old = d;
  const bool tcUnset = TempCorrectionIsUnset(old);
  const bool accUnit = AccCompensationIsUnitAxis(old);
  const bool sameDevice = &Source == &Dest;

  // A value wider than 16 bits onto a 16-bit slot needs two slots.
  T_Channel* next = nullptr;
  // P2 holds the number of bits of a CAN value in bits 8 to 14 and its start bit in the low byte:
  // 0x2010 means 32 bits from bit 16 on. A source counts as wide when both its resolution and this
  // length exceed 16.
  const bool wideOntoNarrow = s.Status.Typ == old.Status.Typ && IsCan(s) && s.Status.Resolution > 16 &&
                              old.Status.Resolution <= 16 && ((s.Params.P2 >> 8) & 0x7F) > 16;
  if (wideOntoNarrow) {
    T_Channel* candidate = ChannelAt(Dest, old.User.ChannelNr);  // index (ChannelNr - 1) + 1
    if (candidate != nullptr && candidate != &D && candidate->Data.Status.Typ == old.Status.Typ) next = candidate;
    if (!AskYesNo(Text(2700002))) {
      run.CopyAborted = true;
      return;
    }
    // Both halves must lie in the same block of 8 record positions: 12 and 14 share block 1, while
    // 14 and 16 fall into blocks 1 and 2 and are refused. A missing neighbour or one of another
    // type is refused as well.
    if (next == nullptr || old.User.PosInRARecord / 8 != next->Data.User.PosInRARecord / 8) {
      Message(Text(3004000));
      run.CopyAborted = true;
      return;
    }
    // A P1 other than 0 marks the neighbour as in use, so it is overwritten after a question and
    // not silently.
    if (next->Data.Params.P1 != 0 && !AskYesNo(Text(2700003))) {
      run.CopyAborted = true;
      return;
    }
  }

  // Decides whether the source's P1 to P3 make sense in this slot. That holds for equal types, for
  // CAN channels of either direction, and for a calculated slot within a Trasko logger. Otherwise
  // the slot's own three parameters are put back below.
  bool sameKind = s.Status.Typ == old.Status.Typ || (IsCan(s) && IsCan(old)) ||
                  (sameDevice && Source.IsTraskoLogger() && (old.Status.Typ & ChTypCalc) != 0);
  CopyChannelRecord(d, s);

  // The slot decides whether it has a FixFormula. One without it drops the flag, and one that has
  // it but gets none from the source starts with factors of 1 and offset 0, so the value passes
  // unchanged.
  if (!old.FixFormula.GotFixFormula) d.FixFormula.GotFixFormula = false;
  else if (!s.FixFormula.GotFixFormula) {
    d.FixFormula.GotFixFormula = true;
    d.FixFormula.FixMulti = 1;
    d.FixFormula.FixDivi = 1;
    d.FixFormula.FixOffset = 0;
    d.FixFormula.TempFixMulti = 1;
    d.FixFormula.TempFixDivi = 1;
    d.FixFormula.TempFixOffset = 0;
  }
  // When just one of the two records has a temperature correction, the slot keeps its own.
  if (s.TempCorrection.GotTempCorrection != old.TempCorrection.GotTempCorrection) d.TempCorrection = old.TempCorrection;
  // Type and sub type stay the slot's own. They are put back this early because the mode,
  // parameter and mask steps below test them.
  d.Status.Typ = old.Status.Typ;
  d.Status.SubTyp = old.Status.SubTyp;
  d.Status.MainSampling = old.Status.MainSampling;

  // Whole ratios between the main rates pass here and the source's rate is taken as it is; other
  // ratios go through AdaptSampling. SamplingNoteShown keeps the note from appearing again for
  // later channels.
  if (SamplingMismatch(s.Status.MainSampling, d.Status.MainSampling, false)) {
    if (!run.SamplingNoteShown) {
      run.SamplingNoteShown = true;
      Message(Text(4009010));
    }
    AdaptSampling(s.Status, d.Status);
  } else {
    d.Status.Sampling = s.Status.Sampling;
  }
  if (static_cast<double>(d.Status.MainSampling) < static_cast<double>(d.Status.Sampling))
    d.Status.Sampling = static_cast<float>(d.Status.MainSampling);
  // A mode bit survives where the slot's sub type has the same bit: mode 0x5 on a sub type with
  // 0x4 but not 0x1 leaves 0x4.
  d.Status.Mode &= d.Status.SubTyp;
  d.Status.Resolution = old.Status.Resolution;
  // The slot keeps its own additional text unless both records have one.
  if (s.Additional.str().empty() || old.Additional.str().empty()) d.Additional = old.Additional;

  // Analog channels that differ in sub type bit 0x100 do not share the meaning of their
  // parameters, so sameKind is withdrawn after the fact and the user is told.
  if ((s.Status.Typ & ChTypAnalog) && (d.Status.Typ & ChTypAnalog) &&
      (s.Status.SubTyp & 0x100) != (d.Status.SubTyp & 0x100)) {
    sameKind = false;
    const std::string text = "Parameters of destination channel " + d.Name.Name.str() +
                             " not overwritten because of incompatible channel subtype! (Linear amplification)";
    ProtWarning(text);
    Message(text);
  }
  if (!sameKind) {
    d.Params.P1 = old.Params.P1;
    d.Params.P2 = old.Params.P2;
    d.Params.P3 = old.Params.P3;
  }

  // Keeps the neighbour's record from before, because its P3 is overwritten here and its low four
  // bits are needed again further down when Flag is set.
  TLoggerChannel nextBefore;
  if (next != nullptr) {
    nextBefore = next->Data;
    TLoggerChannel& n = next->Data;
    // The slot becomes the high half and its neighbour the low half, 2 bytes apart. For start byte
    // 2 with bit 0x8000 set, the slot gets start bit 16 and the neighbour 32; without that bit the
    // two are exchanged. The part 0x1000 sets the length of either half to 16 bits.
    const int start = (s.Params.P2 & 0xFF) / 8;
    const bool motorola = (s.Params.P2 & 0x8000) != 0;
    d.Params.P2 = motorola ? (start * 8) | 0x9000 : ((start + 2) * 8) | 0x1000;
    n.Params.P2 = motorola ? ((start + 2) * 8) | 0x9000 : (start * 8) | 0x1000;
    d.Status.Mode = s.Status.Mode & d.Status.SubTyp;
    d.Status.Mode &= ~0x4;
    // The low half inherits the source's calculation if its sub type has bit 0x2, but keeps two
    // fields that belong to the slot. The high half is set to factor 1 and offset 0 below.
    if (n.Status.SubTyp & 0x2) {
      const TCalc own = n.Calc;
      n.Calc = s.Calc;
      n.Calc.GotDataType = own.GotDataType;
      n.Calc.CalibrationCalculated = own.CalibrationCalculated;
    }
    n.Format = s.Format;
    n.User.DummyStr = s.User.DummyStr;
    n.User.TabellenName = s.User.TabellenName;
    n.Name.Dimension = s.Name.Dimension;
    n.Params.P1 = s.Params.P1;
    n.Params.P3 = s.Params.P3;
    n.Diverse = s.Diverse;
    n.Status.Mode = (s.Status.Mode & n.Status.SubTyp) & ~0x4;
    AdaptSampling(s.Status, n.Status);
    n.Name.Name = FirstSix(s) + "Lo";
    d.Name.Name = FirstSix(s) + "Hi";
    IdentityCalc(d.Calc);
    d.Calc.DataType &= ~0x2;
    n.Calc.DataType &= ~0x2;
    // CopyChannel reports the slot it was asked to fill, so the neighbour is reported here.
    NotifySettingChanged(*next);
    // Tells CopyChannelsByName that this channel took two slots.
    run.PairSplit = true;
  }

  // The question comes last in the condition, so it appears when both analog records have a
  // correction, the slot's was set before and the two differ. A No keeps the slot's values.
  if ((old.Status.Typ & ChTypAnalog) && (s.Status.Typ & ChTypAnalog) && s.TempCorrection.GotTempCorrection &&
      old.TempCorrection.GotTempCorrection && !tcUnset &&
      !TempCorrectionEqual(s.TempCorrection, old.TempCorrection) &&
      !CopyPrompts().AskTempCompOverWrite(s, old))
    d.TempCorrection = old.TempCorrection;

  if (s.AccCompensation.GotAccCompensation) {
    if (!old.AccCompensation.GotAccCompensation) d.AccCompensation = old.AccCompensation;
    else if (!accUnit && !AccCompensationEqual(s.AccCompensation, old.AccCompensation) &&
             !CopyPrompts().AskCrossCompOverWrite(s, old))
      d.AccCompensation = old.AccCompensation;
  }

  if ((old.Status.Typ & ChTypCalc) && (s.Status.Typ & ChTypCalc)) {
    const int destMax = Dest.Setting.LoggerSetting.StrLength.SensorInfo;
    const int sourceMax = Source.Setting.LoggerSetting.StrLength.SensorInfo;
    // The text is measured without surrounding blanks: 60 characters against a limit of 50 give
    // the message, 45 do not. The copy goes on either way.
    if (destMax < sourceMax && static_cast<int>(Trim(s.Name.SensorInfo.view()).size()) > destMax)
      Message("The calculation formula of the source channels \"" + s.Name.Name.str() +
              "\"is longer than the maximum length of " + std::to_string(destMax) + " characters!\r\r" +
              "The formula was truncated and will not work correctely!");
  }

  if (IsCan(s) && IsCan(d)) {
    // With Flag the slot keeps the low four bits of its own P3, which hold the CAN port, and takes
    // the rest from the source: 0x21 onto a slot with 0x13 gives 0x23. A split neighbour keeps its
    // own port in the same way.
    if (Flag) {
      d.Params.P3 = (d.Params.P3 & ~0xF) | (old.Params.P3 & 0xF);
      if (next != nullptr) next->Data.Params.P3 = (d.Params.P3 & ~0xF) | (nextBefore.Params.P3 & 0xF);
    }
    // The mask of a CAN value sits in one of two places: in TempCorrection when sub type bit
    // 0x1000 is set, otherwise in Calc.MaskValue with mode bit 0x100 marking it as used. The
    // branches convert when source and slot differ in this; when they agree, the copied record
    // already fits.
    const bool sourceMaskInTemp = (s.Status.SubTyp & 0x1000) != 0;
    const bool destMaskInTemp = (d.Status.SubTyp & 0x1000) != 0;
    if (sourceMaskInTemp && !destMaskInTemp) {
      const TTempCorrection& t = s.TempCorrection;
      // These three values are the neutral state, the same one the opposite branch writes for a
      // source without a mask.
      if (t.M1 == 0 && t.O1 == 0 && t.O2 == -1) {
        d.Status.Mode &= ~0x100;
      } else {
        d.Status.Mode |= 0x100;
        d.Calc.MaskValue = t.O2;
        // The divisor grows by the mask's trailing zero bits: 0xFF00 gives a shift of 8, so a
        // divisor of 1 becomes 256. A slot with a FixFormula takes this in FixDivi, another one in
        // Calc, where Divi and the calibration are changed together so that they keep describing
        // the same scaling.
        const int shift = CountTrailingZeroBits(t.O2);
        if (shift > 0) {
          if (d.FixFormula.GotFixFormula) {
            d.FixFormula.FixDivi = TimesPowerOfTwo(d.FixFormula.FixDivi, shift);
            d.FixFormula.TempFixDivi = d.FixFormula.FixDivi;
            d.Status.Mode |= 0x8000;
          } else {
            d.Calc.Divi = TimesPowerOfTwo(d.Calc.Divi, shift);
            d.Calc.Calibration.M1 = static_cast<float>(std::ldexp(d.Calc.Calibration.M1, -shift));
          }
        }
      }
    } else if (!sourceMaskInTemp && destMaskInTemp) {
      d.TempCorrection.M1 = 0;
      d.TempCorrection.O1 = 0;
      if (s.Status.Mode & 0x100) {
        d.TempCorrection.O2 = s.Calc.MaskValue;
        const int shift = CountTrailingZeroBits(s.Calc.MaskValue);
        if (shift > 0 && (d.Status.Mode & 0x8000)) {
          // A divisor that contains the power of two is reduced: 1024 with a shift of 8 becomes 4.
          // A divisor of 3 would leave a fraction, so the multiplier grows by 256 instead, which
          // gives the same ratio in whole numbers.
          const double x = std::ldexp(static_cast<double>(d.FixFormula.FixDivi), -shift);
          if (std::fabs(x - std::nearbyint(x)) <= 1e-6) {
            d.FixFormula.FixDivi = static_cast<std::int32_t>(std::nearbyint(x));
            d.FixFormula.TempFixDivi = d.FixFormula.FixDivi;
          } else {
            d.FixFormula.FixMulti = TimesPowerOfTwo(d.FixFormula.FixMulti, shift);
            d.FixFormula.TempFixMulti = d.FixFormula.FixMulti;
          }
        }
      } else {
        d.TempCorrection.O2 = -1;
      }
    }
  }

  // Within one device an output, alarm or event slot refers to the dropped channel by its index in
  // P3. An alarm keeps its own parameters, limits and sensor text, and an event keeps its name,
  // because these describe the slot's own task and not the source's value.
  if (sameDevice) {
    const std::int32_t sourceIndex = s.User.ChannelNr - 1;
    if ((d.Status.Typ & ChTypOutput) && !(s.Status.Typ & ChTypOutput)) {
      d.Params.P3 = sourceIndex;
      if (Dest.IsDisplay()) d.Status.Mode |= 0x40;
    } else if ((d.Status.Typ & ChTypAlarm) && !(s.Status.Typ & ChTypAlarm)) {
      d.Params.P1 = old.Params.P1;
      d.Params.P2 = old.Params.P2;
      d.Params.MinAlarm = old.Params.MinAlarm;
      d.Params.MaxAlarm = old.Params.MaxAlarm;
      d.Name.SensorInfo = old.Name.SensorInfo;
      d.Params.P3 = sourceIndex;
      if (Dest.IsDisplay() && (d.Status.SubTyp & 0x40)) d.Status.Mode |= 0x40;
    } else if ((d.Status.Typ & ChTypEvent) && !(s.Status.Typ & ChTypEvent)) {
      d.Params.P3 = sourceIndex;
      d.Name = old.Name;
    }
  }
}

// Copies one channel onto one slot in a fixed order: the former table is released, the properties
// or the CAN layout are written, the slot's own fields are put back, and the table is attached to
// the finished record. Indices outside the lists and a copy of a channel onto itself change
// nothing. TransferOverCan must have been decided before the call.
void CopyChannel(TBasicLogger& Source, TBasicLogger& Dest, int SourceIndex, int DestIndex, bool Flag, int CanPort) {
  TCopyRunState& run = Run();
  // Cleared per channel, so that after the call it tells whether this one was split.
  run.PairSplit = false;
  if (SourceIndex < 0 || DestIndex < 0 || SourceIndex >= ChannelCount(Source) || DestIndex >= ChannelCount(Dest))
    return;
  T_Channel& S = *ChannelAt(Source, SourceIndex);
  T_Channel& D = *ChannelAt(Dest, DestIndex);
  if (&S == &D) return;
  const TLoggerChannel& s = S.Data;
  if (!run.TransferOverCan && !ChannelTypesCompatible(s, D.Data, &Source == &Dest, Source.IsTraskoLogger())) return;

  std::string tableName;
  // A table with a number below 240 supplies its own name from the table list; for others the name
  // stored with the channel stands.
  if (s.Status.Mode & 1) {
    tableName = s.User.TabellenName.str();
    const auto& tables = Source.Setting.TableSetting;
    if (s.Format.TabNr >= 0 && static_cast<std::size_t>(s.Format.TabNr) < tables.size() &&
        tables[static_cast<std::size_t>(s.Format.TabNr)].Number < 240)
      tableName = tables[static_cast<std::size_t>(s.Format.TabNr)].Name.str();
  }
  const TLoggerChannel old = D.Data;
  auto& destTables = Dest.Setting.TableSetting;
  const bool oldTableValid = (old.Status.Mode & 1) && old.Format.TabNr >= 0 &&
                             static_cast<std::size_t>(old.Format.TabNr) < destTables.size();
  // The counter is saved before DecTableUsage lowers it, so that a declined prompt can put it back
  // exactly.
  const std::int32_t oldUsage = oldTableValid ? destTables[static_cast<std::size_t>(old.Format.TabNr)].UsageCounter : 0;
  if (D.Data.Status.Mode & 1) DecTableUsage(Dest.Setting, D.Data.Format.TabNr);
  // The transfer path writes no P3 of its own, so without this a receiving slot would keep its
  // former one. With Flag the low four bits are settled after the copy instead.
  if (!Flag && (s.Status.Typ & ChTypCanIn) && (D.Data.Status.Typ & ChTypCanIn)) D.Data.Params.P3 = s.Params.P3;

  if (run.TransferOverCan) TransferChannelOverCan(Source, Dest, S, CanPort, DestIndex, D);
  else CopyChannelProperties(Source, Dest, S, D, Flag);
  RestoreDestinationFields(Dest, D.Data, old);
  if (run.CopyAborted) {
    // A declined prompt leaves the slot as it was, its table use included.
    CopyChannelRecord(D.Data, old);
    if (oldTableValid) destTables[static_cast<std::size_t>(old.Format.TabNr)].UsageCounter = oldUsage;
    return;
  }

  // When the user agreed to go on without a free table, the channel gives up its table bit and its
  // scaling returns to factor 1 and offset 0. The run state keeps the answer, so later channels
  // are treated alike without another question.
  if (!CopyChannelTable(Source, Dest, S, D, tableName, run.TransferOverCan) && run.TablesShortAnswered) {
    TLoggerChannel& d = D.Data;
    d.Status.Mode &= ~1;
    d.Calc.Multi = 1;
    d.Calc.Divi = 1;
    d.Calc.Offset = 0;
    d.Calc.Calibration = TCalibration{1.0f, 0.0f, 0.0f, 1.0f};
  }
  // Done after both paths because TransferChannelOverCan does not know Flag: the slot stays on its
  // own port.
  if (Flag && (s.Status.Typ & ChTypCanIn) && (D.Data.Status.Typ & ChTypCanIn))
    D.Data.Params.P3 = (D.Data.Params.P3 & ~0xF) | (old.Params.P3 & 0xF);
  if (run.CopyAborted) CopyChannelRecord(D.Data, old);
  else NotifySettingChanged(D);
}

// ---------------------------------------------------------------------------

namespace {

// The send identifier list of a CAN, radio or CCP V2 interface.
std::vector<std::int32_t>* CopySettSendIdsOf(TInterface& i) {
  if (auto* can = std::get_if<TCanInterface>(&i.Additional)) return &can->SendIds;
  if (auto* radio = std::get_if<TRadioInterface>(&i.Additional)) return &radio->RadioList3;
  if (auto* ccp = std::get_if<TCcpVariantInterface>(&i.Additional)) return &ccp->SendIds;
  // Null means that the interface has no such list, which callers have to test before they index
  // it.
  return nullptr;
}

// The interface that is port Port among those of kinds 1, 4 and 6; -1: none.
int InterfaceOfCanPort(const TBasicLogger& Logger, int Port) {
  // Ports are counted from 0 in list order over the three kinds: in a list of kinds 2, 1 and 4,
  // port 0 is index 1 and port 1 is index 2.
  int count = 0;
  const auto& list = Logger.Setting.InterfaceSetting;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const int k = list[i].Data.Typ;
    if (k == 1 || k == 4 || k == 6) {
      if (count == Port) return static_cast<int>(i);
      ++count;
    }
  }
  return -1;
}

// Mode bits that a receiving CAN channel never keeps.
constexpr std::int32_t kReceiveClearedModes = 0x100 | 0x200 | 0x400 | 0x8000 | 0x10000;

// Builds the receiver's mode anew from the source's bits that the slot's sub type allows. Bits
// 0x80 and 0x40 are added where the slot offers them, if the source uses one of them or offers
// neither. Bit 0x800 follows the sending interface's extended flag, and the cleared bits go last
// so that no earlier step can bring them back.
void ReceiveModes(const TLoggerChannel& s, TLoggerChannel& d, bool extended) {
  d.Status.Mode = s.Status.Mode & d.Status.SubTyp;
  if ((s.Status.Mode & 0xC0) != 0 || (s.Status.SubTyp & 0xC0) == 0) {
    if (d.Status.SubTyp & 0x80) d.Status.Mode |= 0x80;
    if (d.Status.SubTyp & 0x40) d.Status.Mode |= 0x40;
  }
  d.Status.Mode = extended ? d.Status.Mode | 0x800 : d.Status.Mode & ~0x800;
  d.Status.Mode &= ~kReceiveClearedModes;
}

void UnitFixFormula(TFixFormula& f) {
  f.FixMulti = 1;
  f.FixDivi = 1;
  f.FixOffset = 0;
  f.TempFixMulti = 1;
  f.TempFixDivi = 1;
  f.TempFixOffset = 0;
}

// The mask of a CAN value that the slot keeps in Calc (not in its
// temperature fields).
void MaskIntoCalc(TLoggerChannel& c, std::int32_t mask) {
  c.Status.Mode |= 0x100;
  c.Calc.MaskValue = mask;
  // A mask of 0xFF00 gives a shift of 8 and multiplies the factor by 256; a mask that includes bit
  // 0 needs no change. The factor is FixMulti where the sub type has bit 0x8000, otherwise the
  // calibration, after which CalibrationToMultiDivi brings the whole-number factors into line.
  const int shift = CountTrailingZeroBits(mask);
  if (shift <= 0) return;
  if (c.Status.SubTyp & 0x8000) {
    c.Status.Mode |= 0x8000;
    c.FixFormula.FixMulti = TimesPowerOfTwo(c.FixFormula.FixMulti, shift);
    c.FixFormula.TempFixMulti = c.FixFormula.FixMulti;
  } else {
    c.Calc.Calibration.M1 = static_cast<float>(std::ldexp(c.Calc.Calibration.M1, shift));
    CalibrationToMultiDivi(c, false);
  }
}

}  // namespace

// Makes the slot receive what the source sends instead of copying the source's parameters:
// identifier, start and length are worked out from the sending interface's list and the source's
// place in the record. A value too wide for the slot is spread over it and the following one. When
// a question is declined, CopyAborted is set and CopyChannel puts the slot back.
void TransferChannelOverCan(TBasicLogger& Source, TBasicLogger& Dest, const T_Channel& S, int CanPort, int DestIndex,
                            T_Channel& D) {
  TCopyRunState& run = Run();
  const TLoggerChannel& s = S.Data;
  TLoggerChannel& d = D.Data;
  const TLoggerChannel old = d;
  bool split = false, extended = false;
  T_Channel* next = ChannelAt(Dest, DestIndex + 1);
  if (next == &D) next = nullptr;
  // Both blocks are worked out before takeFromSource runs, because that overwrites User and with
  // it the slot's place in the record.
  const int dBlock = d.User.PosInRARecord / 8;
  const int nBlock = next ? next->Data.User.PosInRARecord / 8 : -1;
  TLoggerChannel nextOld;
  if (next) nextOld = next->Data;

  // Kept as a lambda because it runs a second time, after the send identifier was edited and the
  // slot was reset to its old record.
  auto takeFromSource = [&] {
    d.Calc = s.Calc;
    d.Name = s.Name;
    d.Format = s.Format;
    d.User = s.User;
    d.Diverse = s.Diverse;
  };
  takeFromSource();
  // A port given by the caller counts as chosen for the following channels too, so no question
  // about it comes up.
  if (CanPort != -1) {
    run.ChosenCanPort = CanPort;
    run.CanPortChosen = true;
  }

  if (IsCan(d)) {
    // Identifier and layout: false when the channel is given up at once,
    // true to go on with the flags (also after a declined pair question).
    const bool toFlags = [&] {
      CloseStatus();
      int port = 0;
      if (run.CanPortChosen) {
        port = run.ChosenCanPort;
      } else {
        if (!CopyPrompts().AskCanPortCopySource(Source, Dest, port)) {
          run.CopyAborted = true;
          CopyChannelRecord(d, old);
          return false;
        }
        run.ChosenCanPort = port;
        run.CanPortChosen = true;
      }
      const int interfaceIndex = InterfaceOfCanPort(Source, port);
      if (interfaceIndex < 0) return true;
      TInterface& sending = Source.Setting.InterfaceSetting[static_cast<std::size_t>(interfaceIndex)].Data;
      const int sBlock = s.User.PosInRARecord / 8;
      extended = (sending.ModeNew & 0x4) != 0;
      std::vector<std::int32_t>* ids = CopySettSendIdsOf(sending);
      // The source's record is sent in blocks of 8 positions with one identifier each: position 19
      // belongs to entry 2 and starts at byte 3. Without an entry the id stays -1 and the channel
      // is given up, while 0 stands for an entry without an identifier, which the user may supply.
      std::int32_t id = -1;
      if (ids && sBlock >= 0 && static_cast<std::size_t>(sBlock) < ids->size()) id = (*ids)[static_cast<std::size_t>(sBlock)];
      if (id == -1) {
        Message(Text(4000700, s.Name.Name.str(), Source.LoggerName()));
        run.CopyAborted = true;
        CopyChannelRecord(d, old);
        return false;
      }
      // Bits are rounded up to whole bytes, so 12 bits take 2.
      int bytes = (s.Status.Resolution + 7) / 8;
      int pos = s.User.PosInRARecord % 8;
      const bool motorola = !Source.IsIntelFormat();
      if (IsCan(s)) {
        const int bits = (s.Params.P2 >> 8) & 0x7F;
        const int bytes2 = (bits + 7) / 8;
        // In Motorola order a value shorter than its field sits at the field's end: 1 byte in a
        // 2-byte field at position 4 starts at byte 5. Adding 8 before the second remainder keeps
        // the result from turning negative.
        if (motorola) pos = ((s.User.PosInRARecord + bytes - bytes2) % 8 + 8) % 8;
        bytes = bytes2;
      }
      if (id == 0) {
        CloseStatus();
        Message(Text(2700001, s.Name.Name.str()) + "\r\r" + Text(2700005));
        if (ids && !ids->empty()) {
          int assigned = 0;
          if (!CopyPrompts().EditInterfaceModal(Source, interfaceIndex, sBlock, assigned)) {
            run.CopyAborted = true;
            CopyChannelRecord(d, old);
            return false;
          }
          id = assigned;
          CopyChannelRecord(d, old);
          takeFromSource();
        }
      }
      if (bytes > 2 && d.Status.Resolution <= 16) {
        if (!AskYesNo(Text(2700002))) {
          run.CopyAborted = true;
          return true;
        }
        // Both slots must lie in the same block, since their two halves come from one message.
        if (dBlock != nBlock) {
          CopyChannelRecord(d, old);
          Message(Text(3004000));
          run.CopyAborted = true;
          return true;
        }
        split = true;
        d.Params.P1 = id;
        d.Status.Mode = extended ? d.Status.Mode | 0x800 : d.Status.Mode & ~0x800;
        d.User.Storage = 2;
        d.User.StorageType = "W";
        if (next && next->Data.Status.Typ == d.Status.Typ) {
          TLoggerChannel& n = next->Data;
          if (n.Params.P1 != 0 && !AskYesNo(Text(2700003))) {
            run.CopyAborted = true;
            return true;
          }
          // The length goes into bits 8 to 14 of P2 and the Motorola mark into bit 15. For 4 bytes
          // from byte 4 on in Intel order, len is 16: the slot gets 16 * 256 + 48 = 4144 and its
          // neighbour 16 * 256 + 32 = 4128, so the high half lies behind the low one. Motorola
          // order exchanges the two starts.
          const int len = (bytes - 2) * 8 + (motorola ? 0x80 : 0);
          d.Params.P2 = len * 256 + (motorola ? pos * 8 : (pos + 2) * 8);
          n.Params.P2 = len * 256 + (motorola ? (pos + 2) * 8 : pos * 8);
          d.Status.Mode &= ~0x4;
          if (n.Status.SubTyp & 0x2) {
            const TCalc own = n.Calc;
            n.Calc = s.Calc;
            n.Calc.GotDataType = own.GotDataType;
            n.Calc.CalibrationCalculated = own.CalibrationCalculated;
          }
          n.Format = s.Format;
          n.User.DummyStr = s.User.DummyStr;
          n.User.TabellenName = s.User.TabellenName;
          n.Name.Dimension = s.Name.Dimension;
          n.Status.Sampling = std::min(s.Status.Sampling, static_cast<float>(n.Status.MainSampling));
          n.Diverse = s.Diverse;
          ReceiveModes(s, n, extended);
          n.Status.Mode &= ~0x4;
          UnitFixFormula(n.FixFormula);
          n.Calc.MaskValue = -1;
          n.Calc.GotMask = nextOld.Calc.GotMask;
          n.Params.P1 = id;
          n.Name.Name = FirstSix(s) + "Lo";
          d.Name.Name = FirstSix(s) + "Hi";
          IdentityCalc(d.Calc);
          NotifySettingChanged(*next);
          run.PairSplit = true;
          d.Calc.DataType &= ~0x2;
          n.Calc.DataType &= ~0x2;
        }
        return true;
      }
      d.Params.P1 = id;
      const int len = bytes * 8 + (motorola ? 0x80 : 0);
      // Two bytes from byte 2 on in Intel order give 16 * 256 + 16 = 4112.
      d.Params.P2 = len * 256 + pos * 8;
      return true;
    }();
    // False comes after the slot has been put back to its old record, so nothing more may be
    // written to it here.
    if (!toFlags) return;

    // Flags of every CAN destination that got here.
    ReceiveModes(s, d, extended);
    UnitFixFormula(d.FixFormula);
    d.Calc.MaskValue = -1;
    d.Calc.GotMask = old.Calc.GotMask;
    d.Calc.GotDataType = old.Calc.GotDataType;
    const bool sourceMaskInTemp = IsCan(s) && (s.Status.SubTyp & 0x1000) != 0;
    // split says that two slots are needed, PairSplit that the second one was really filled. The
    // mask is divided when both hold.
    T_Channel* half = split && run.PairSplit ? next : nullptr;
    if (d.Status.SubTyp & 0x1000) {
      if (sourceMaskInTemp) {
        d.TempCorrection = s.TempCorrection;
        if (half) {
          // The mask is divided like the value: 0x00FFFF00 gives 0x00FF to the high half and
          // 0xFF00 to the low half. Shifting it as unsigned keeps the sign bit from filling the
          // upper bits.
          d.TempCorrection.O2 = static_cast<std::int32_t>(static_cast<std::uint32_t>(s.TempCorrection.O2) >> 16);
          half->Data.TempCorrection = s.TempCorrection;
          half->Data.TempCorrection.O2 = s.TempCorrection.O2 & 0xFFFF;
        }
      } else {
        d.TempCorrection.M1 = 0;
        d.TempCorrection.O1 = 0;
        d.TempCorrection.M2 = 0;
        if (s.Status.Mode & 0x100) {
          d.TempCorrection.O2 = s.Calc.MaskValue;
          // The factor grows with the trailing zeros of the mask: 0xF0 has 4 of them and
          // multiplies it by 16.
          const int shift = CountTrailingZeroBits(s.Calc.MaskValue);
          if (d.Status.SubTyp & 0x8000) {
            d.Status.Mode |= 0x8000;
            d.FixFormula.FixMulti = TimesPowerOfTwo(d.FixFormula.FixMulti, shift);
            d.FixFormula.TempFixMulti = d.FixFormula.FixMulti;
          } else {
            d.Calc.Calibration.M1 = static_cast<float>(std::ldexp(d.Calc.Calibration.M1, shift));
            CalibrationToMultiDivi(d, false);
          }
        }
      }
    } else if (sourceMaskInTemp) {
      const auto mask = static_cast<std::uint32_t>(s.TempCorrection.O2);
      MaskIntoCalc(d, half ? static_cast<std::int32_t>(mask >> 16) : static_cast<std::int32_t>(mask));
      if (half) MaskIntoCalc(half->Data, static_cast<std::int32_t>(mask & 0xFFFF));
    }
    // The receiver drops mode bit 0x4 when the source has a FixFormula and either mode bit 0x8000
    // is set or its sub type lacks that bit.
    if ((s.Status.Mode & 0x4) && s.FixFormula.GotFixFormula &&
        ((s.Status.Mode & 0x8000) || !(s.Status.SubTyp & 0x8000)))
      d.Status.Mode &= ~0x4;
  }

  // Sampling of every destination.
  if (SamplingMismatch(s.Status.MainSampling, d.Status.MainSampling, true)) {
    if (!run.SamplingNoteShown) {
      run.SamplingNoteShown = true;
      Message(Text(4009010));
    }
    AdaptSampling(s.Status, d.Status);
  } else {
    d.Status.Sampling = s.Status.Sampling;
  }
  if (static_cast<double>(d.Status.MainSampling) < static_cast<double>(d.Status.Sampling))
    d.Status.Sampling = static_cast<float>(d.Status.MainSampling);
  // The two halves of one value need the same rate, or their samples could not be put together
  // again.
  if (split && run.PairSplit && next) next->Data.Status.Sampling = d.Status.Sampling;
}

// ---------------------------------------------------------------------------

bool ExchangeChannels(TSetting& Setting, T_Channel& A, T_Channel& B) {
  // Each slot keeps its place in the record, so contents can trade places between slots of the
  // same width alone.
  if (A.Data.Status.Resolution != B.Data.Status.Resolution) {
    Message(Text(4001001));
    return false;
  }
  if (&A == &B) return true;
  T_Channels* channels = Setting.ChannelSetting.get();
  // The position in the list comes first; the stored number minus 1 serves for a channel that is
  // not found there.
  auto indexOf = [&](const T_Channel& c) {
    for (int i = 0; channels && i < channels->Count(); ++i)
      if (channels->GetObject(i) == &c) return i;
    return c.Data.User.ChannelNr - 1;
  };
  const std::int32_t ia = indexOf(A);
  const std::int32_t ib = indexOf(B);
  // The first record has to be saved, because it is overwritten before the second slot receives
  // it. The saved copies also supply the places and numbers put back below.
  const TLoggerChannel a = A.Data;
  const TLoggerChannel b = B.Data;
  // Each slot keeps its place in the record and its number; port,
  // multiplexer value and SID in P3 travel with the record.
  CopyChannelRecord(A.Data, b);
  CopyChannelRecord(B.Data, a);
  A.Data.User.PosInRARecord = a.User.PosInRARecord;
  A.Data.User.ChannelNr = a.User.ChannelNr;
  B.Data.User.PosInRARecord = b.User.PosInRARecord;
  B.Data.User.ChannelNr = b.User.ChannelNr;

  std::string moved, calculated;
  for (int i = 0; channels && i < channels->Count(); ++i) {
    T_Channel& c = *channels->GetObject(i);
    TLoggerChannel& d = c.Data;
    // Channels with mode bit 0x40 refer to another channel. For four types the index in P3 is
    // turned to the other slot so that the reference follows the contents: after an exchange of
    // indices 3 and 7 a P3 of 3 becomes 7. Calculated channels are not changed but named to the
    // user.
    if ((d.Status.Mode & 0x40) == 0) continue;
    const std::string entry = std::to_string(d.User.ChannelNr) + " " + d.Name.Name.str() + ", ";
    if (d.Status.Typ & (ChTypCounter | ChTypEvent | ChTypOutput | ChTypAlarm)) {
      if (d.Params.P3 == ia) d.Params.P3 = ib;
      else if (d.Params.P3 == ib) d.Params.P3 = ia;
      else continue;
      moved += entry;
      NotifySettingChanged(c);
    } else if (d.Status.Typ & ChTypCalc) {
      calculated += entry;
    }
  }
  if (!moved.empty()) Message(Text(4001002) + "\r\r" + moved.substr(0, moved.size() - 2));
  if (!calculated.empty()) Message(Text(4001003) + "\r\r" + calculated.substr(0, calculated.size() - 2));
  return true;
}

// ---------------------------------------------------------------------------
// Interfaces.

namespace {

// The destination list keeps its length: zeros, then the source's entries
// as far as both reach.
template <class T>
void CopyList(const std::vector<T>& source, std::vector<T>& dest) {
  // A source of 1, 2, 3 becomes 1, 2, 3, 0, 0 in a list of five and 1, 2 in a list of two.
  std::fill(dest.begin(), dest.end(), T{});
  std::copy_n(source.begin(), std::min(source.size(), dest.size()), dest.begin());
}

// Copies the part that kinds 5 and 6 have in common. The kind 6 record can be passed as well,
// which lets a kind 5 source fill a kind 6 destination.
void CopyCcpFields(const TCcpInterface& a, TCcpInterface& b) {
  b.ModuleAddress = a.ModuleAddress;
  b.ReceiveId = a.ReceiveId;
  b.SendId = a.SendId;
  b.CcpFormat = a.CcpFormat;
  b.BurstMode = a.BurstMode;
  CopyList(a.DaqIds, b.DaqIds);
  CopyList(a.DaqSizes, b.DaqSizes);
  CopyList(a.EventIds, b.EventIds);
  CopyList(a.EventTimes, b.EventTimes);
}

template <std::size_t N>
void CopyShort(const ShortString<N>& a, ShortString<N>& b, std::size_t most) {
  b = a.view().substr(0, most);
}

}  // namespace

// N counts from 1 among the interfaces of the kind. With kinds 1, 2, 1 in the list, kind 1 and N =
// 2 give index 2; an N of 0 finds nothing.
int FindInterfaceOfKind(const TBasicLogger& Logger, int Kind, int N) {
  int count = 0;
  const auto& list = Logger.Setting.InterfaceSetting;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].Data.Typ == Kind && ++count == N) return static_cast<int>(i);
  return -1;
}

// Writes the record of the interface's kind first and the common fields after it, and reports the
// change when something was copied. The kinds must agree, except that kind 5 may go onto kind 6.
// Lists filled through CopyList keep the destination's length.
void CopyInterface(TBasicLogger& Source, TBasicLogger& Dest, int SourceIndex, int DestIndex) {
  auto& sourceList = Source.Setting.InterfaceSetting;
  auto& destList = Dest.Setting.InterfaceSetting;
  if (SourceIndex < 0 || DestIndex < 0 || static_cast<std::size_t>(SourceIndex) >= sourceList.size() ||
      static_cast<std::size_t>(DestIndex) >= destList.size())
    return;
  const TInterface a = sourceList[static_cast<std::size_t>(SourceIndex)].Data;  // a copy: Source may be Dest
  TInterface& b = destList[static_cast<std::size_t>(DestIndex)].Data;
  const bool sameKind = a.Typ == b.Typ;
  if (!sameKind && !(a.Typ == 5 && b.Typ == 6)) return;

  bool copied = true;
  if (const auto* ccp = std::get_if<TCcpInterface>(&a.Additional); ccp && b.Typ == 6) {
    if (auto* v2 = std::get_if<TCcpVariantInterface>(&b.Additional)) CopyCcpFields(*ccp, *v2);
    else copied = false;
  } else if (a.AdditionalKind() != b.AdditionalKind()) {
    copied = false;  // a record that does not fit its kind
  } else {
    switch (a.Typ) {
      case 1: {
        const auto& x = std::get<TCanInterface>(a.Additional);
        auto& y = std::get<TCanInterface>(b.Additional);
        const std::int32_t qa = Source.Setting.LoggerSetting.Version.Quarz;
        const std::int32_t qb = Dest.Setting.LoggerSetting.Version.Quarz;
        // The copy goes ahead when both clock values are equal, both are at most 18432000, or the
        // source states a baud rate. For example, 20000000 against 16000000 with a Baudrate of 0
        // is refused before anything is written.
        if (!(qa == qb || (qa <= 18432000 && qb <= 18432000) || a.Baudrate != 0)) {
          Message(Text(3003000));
          return;
        }
        CopyList(x.SendIds, y.SendIds);
        CopyList(x.RoutingIds, y.RoutingIds);
        y.GlobalMaskShort = x.GlobalMaskShort;
        y.GlobalMaskLong = x.GlobalMaskLong;
        y.MaskLastMessage = x.MaskLastMessage;
        y.BitTimingRegister = x.BitTimingRegister;
        y.BaseCanId = x.BaseCanId;
        y.CanParam = x.CanParam;
        y.SendCycleTime = x.SendCycleTime;
        y.MaxIdsPerCycle = x.MaxIdsPerCycle;
        y.CurIdsPerCycle = x.CurIdsPerCycle;
        break;
      }
      case 2:
      case 3:
      case 7:
        b.Additional = a.Additional;
        break;
      case 4: {
        const auto& x = std::get<TRadioInterface>(a.Additional);
        auto& y = std::get<TRadioInterface>(b.Additional);
        y.RadioChannel = x.RadioChannel;
        y.BaseFrequency = x.BaseFrequency;
        y.TransmitPower = x.TransmitPower;
        y.RadioParam = x.RadioParam;
        y.ModulationMode = x.ModulationMode;
        y.ModulationList = x.ModulationList;
        CopyList(x.RadioList3, y.RadioList3);
        break;
      }
      case 5: {
        const auto& x = std::get<TCcpInterface>(a.Additional);
        auto& y = std::get<TCcpInterface>(b.Additional);
        CopyCcpFields(x, y);
        CopyList(x.Routes, y.Routes);
        break;
      }
      case 6: {
        const auto& x = std::get<TCcpVariantInterface>(a.Additional);
        auto& y = std::get<TCcpVariantInterface>(b.Additional);
        CopyCcpFields(x, y);
        CopyList(x.SendIds, y.SendIds);
        CopyList(x.Routes, y.Routes);
        break;
      }
      case 8: {
        const auto& x = std::get<TBtCentralInterface>(a.Additional);
        auto& y = std::get<TBtCentralInterface>(b.Additional);
        y.Peripherals = x.Peripherals;
        CopyShort(x.HwAddress, y.HwAddress, 128);
        break;
      }
      case 9: {
        const auto& x = std::get<TBtPeripheralInterface>(a.Additional);
        auto& y = std::get<TBtPeripheralInterface>(b.Additional);
        y.Services = x.Services;
        CopyShort(x.HwAddress, y.HwAddress, 128);
        break;
      }
      case 10: {
        const auto& x = std::get<TGoProInterface>(a.Additional);
        auto& y = std::get<TGoProInterface>(b.Additional);
        y.CameraMode = x.CameraMode;
        y.VideoResolution = x.VideoResolution;
        y.Fps = x.Fps;
        y.Fov = x.Fov;
        y.PhotoResolution = x.PhotoResolution;
        y.Orientation = x.Orientation;
        y.Profile = x.Profile;
        y.CameraStatus = x.CameraStatus;
        CopyShort(x.SerialNumber, y.SerialNumber, 128);
        CopyShort(x.Appearance, y.Appearance, 128);
        CopyShort(x.CameraType, y.CameraType, 128);
        CopyShort(x.HwAddress, y.HwAddress, 128);
        y.ModeOptions = x.ModeOptions;
        y.ResolutionOptions = x.ResolutionOptions;
        y.FpsOptions = x.FpsOptions;
        y.FovOptions = x.FovOptions;
        y.PhotoOptions = x.PhotoOptions;
        y.OrientationOptions = x.OrientationOptions;
        y.ProfileOptions = x.ProfileOptions;
        y.RecordChannels = x.RecordChannels;
        break;
      }
      default:
        copied = false;
    }
  }
  if (!copied) return;
  // A kind 6 interface that received kind 5 data keeps its own sub type. In ModeNew a bit 0x40 set
  // at the destination survives next to the source's bits.
  if (sameKind) b.SubTyp = a.SubTyp;
  b.ModeNew = a.ModeNew | (b.ModeNew & 0x40);
  b.StatusNew = a.StatusNew;
  b.Baudrate = a.Baudrate;
  b.ReceivedMSG_Ok = a.ReceivedMSG_Ok;
  b.ReceivedMSG_Bad = a.ReceivedMSG_Bad;
  NotifyInterfaceChanged(Dest, DestIndex);
}

// Pairs interfaces by kind and order: the source's second of kind 1 goes onto the destination's
// second of kind 1. Kinds 5 and 6 look for their own kind first and then for the other. The
// counter that advances is that of the kind really used, so no destination interface is handed out
// twice.
void CopyInterfaces(TBasicLogger& Source, TBasicLogger& Dest) {
  // Indexed by the kind itself, hence 11 entries for kinds up to 10.
  int counter[11] = {};
  const auto& list = Source.Setting.InterfaceSetting;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const int k = list[i].Data.Typ;
    int dest = -1;
    if ((k >= 1 && k <= 4) || (k >= 7 && k <= 10)) {
      dest = FindInterfaceOfKind(Dest, k, ++counter[k]);
    } else if (k == 5 || k == 6) {
      const int other = k == 5 ? 6 : 5;
      dest = FindInterfaceOfKind(Dest, k, counter[k] + 1);
      if (dest >= 0) ++counter[k];
      else if ((dest = FindInterfaceOfKind(Dest, other, counter[other] + 1)) >= 0) ++counter[other];
    }
    if (dest >= 0) CopyInterface(Source, Dest, static_cast<int>(i), dest);
  }
}

// ---------------------------------------------------------------------------
// Runs.

namespace {

std::vector<int> IndexesOfKind(const TBasicLogger& logger, int kind) {
  std::vector<int> result;
  for (int i = 0; i < ChannelCount(logger); ++i)
    if (ChannelMatchesKind(ChannelAt(logger, i)->Data, kind)) result.push_back(i);
  return result;
}

std::vector<int> IndexesWithTyp(const TBasicLogger& logger, std::int32_t mask) {
  std::vector<int> result;
  for (int i = 0; i < ChannelCount(logger); ++i)
    if (ChannelAt(logger, i)->Data.Status.Typ & mask) result.push_back(i);
  return result;
}

}  // namespace

// Chooses between copying a channel's parameters and letting the slot receive the source's value
// over CAN, and leaves the choice in TransferOverCan for CopyChannel. The user is asked for a CAN
// to CAN copy between two loggers when the source is not connected through a file. While
// CopyDropAsked is set the question is skipped and the earlier value stands. False is returned for
// a cancelled question.
bool DecideTransferOverCan(TBasicLogger& Source, TBasicLogger& Dest, const TLoggerChannel& S, const TLoggerChannel& D) {
  TCopyRunState& run = Run();
  if (!IsCan(D) || (D.Status.Typ & ChTypCalc)) {
    run.TransferOverCan = false;
  } else if ((S.Status.Typ & ChTypCalc) && IsCan(D)) {
    if (&Source != &Dest) run.TransferOverCan = true;
  } else if (Source.NumberOfCanInts() == 0) {
    run.TransferOverCan = false;
  } else if (&Source == &Dest) {
    run.TransferOverCan = false;
  } else if (!IsCan(S)) {
    run.TransferOverCan = true;
  } else if (Source.Connected() == TConnected::Via_File) {
    run.TransferOverCan = false;
  } else if (!run.CopyDropAsked) {
    CloseStatus();
    const TAskCopyDropAnswer answer = CopyPrompts().AskCopyDrop();
    run.CopyDropAsked = true;
    if (answer == cdaCancel) {
      run.CopyAborted = true;
      return false;
    }
    run.TransferOverCan = answer == cdaTransferData;
  }
  return true;
}

void CopyChannelsOfKind(TBasicLogger& Source, TBasicLogger& Dest, int Kind, bool Flag) {
  const std::vector<int> sources = IndexesOfKind(Source, Kind);
  const std::vector<int> dests = IndexesOfKind(Dest, Kind);
  // The nth channel of the kind in one logger goes onto the nth in the other; with 10 sources and
  // 8 slots the last two sources are left out.
  const std::size_t pairs = std::min(sources.size(), dests.size());
  for (std::size_t i = 0; i < pairs; ++i) {
    TLoggerChannel& d = ChannelAt(Dest, dests[i])->Data;
    // The tables of the paired slots are released before the first copy, so that the early
    // channels find free slots. Clearing the mode bit as well keeps CopyChannel from releasing the
    // same table again.
    if (d.Status.Mode & 1) {
      DecTableUsage(Dest.Setting, d.Format.TabNr);
      d.Status.Mode &= ~1;
    }
  }
  // A declined prompt ends the pass; the run then puts the destination back
  // whole, the tables freed above included.
  for (std::size_t i = 0; i < pairs && !Run().CopyAborted; ++i)
    CopyChannel(Source, Dest, sources[i], dests[i], Flag, -1);
}

void CopyCanInputsToOutputs(TBasicLogger& Source, TBasicLogger& Dest) {
  const std::vector<int> sources = IndexesWithTyp(Source, ChTypCanIn);
  const std::vector<int> dests = IndexesWithTyp(Dest, ChTypCanOut);
  for (std::size_t i = 0; i < std::min(sources.size(), dests.size()) && !Run().CopyAborted; ++i)
    CopyChannel(Source, Dest, sources[i], dests[i], false, -1);
}

void CopyCanBusChannels(TBasicLogger& Source, TBasicLogger& Dest, int SourceBus, int DestBus) {
  Run().CopyDropAsked = false;
  auto onBus = [](const TBasicLogger& logger, int bus) {
    std::vector<int> result;
    for (int i = 0; i < ChannelCount(logger); ++i) {
      const TLoggerChannel& c = ChannelAt(logger, i)->Data;
      // The bus is held in the low four bits of P3. Channels wider than 16 bits are left out on
      // both sides, and ChannelNr - 1 is the index that CopyChannel expects.
      if (IsCan(c) && (c.Params.P3 & 0xF) == bus && c.Status.Resolution <= 16) result.push_back(c.User.ChannelNr - 1);
    }
    return result;
  };
  const std::vector<int> a = onBus(Source, SourceBus);
  const std::vector<int> b = onBus(Dest, DestBus);
  // The channels are dropped onto the destination bus: they keep its port.
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    CopyChannel(Source, Dest, a[i], b[i], true, -1);
    if (Run().CopyAborted) break;
  }
}

// A source without interfaces of kind 5 or 6, or with none that has ModeNew bit 0x100, fits every
// destination. Otherwise SubTyp bit 0x100 at the destination's interfaces of these kinds decides,
// and a destination without such interfaces counts as fitting.
bool XcpCompatible(const TBasicLogger& Source, const TBasicLogger& Dest) {
  bool hasCcp = false, usesXcp = false;
  for (const auto& i : Source.Setting.InterfaceSetting)
    if (i.Data.Typ == 5 || i.Data.Typ == 6) {
      hasCcp = true;
      if (i.Data.ModeNew & 0x100) usesXcp = true;
    }
  if (!hasCcp) return true;
  bool result = true;
  for (const auto& i : Dest.Setting.InterfaceSetting)
    if ((i.Data.Typ == 5 || i.Data.Typ == 6) && usesXcp) result = (i.Data.SubTyp & 0x100) != 0;
  return result;
}

namespace {
// Shows the reason and throws. CopySetting catches the exception and undoes its run, while
// CopyXcpSetting lets it reach the caller before anything was changed.
[[noreturn]] void RefuseXcp(const TBasicLogger& Dest) {
  const std::string text = "XCP setting not usable on device " + Dest.LoggerName();
  Message(text);
  throw CopyException(text);
}
}  // namespace

// Runs one copy from start to end. Kind picks the worker, and the two indices are channels for
// kind 16, interfaces for kind 17 and CAN buses for kind 24. Kind 0 or a missing logger counts as
// nothing to do and returns true. Otherwise true means that the run was committed, and false that
// the destination was put back.
bool CopySetting(TBasicLogger* Source, TBasicLogger* Dest, int Kind, int SourceIndex, int DestIndex, bool Flag) {
  if (Kind == 0 || Source == nullptr || Dest == nullptr) return true;
  TSearchSuspendGuard suspend;
  TCopyRunState& run = Run();
  bool result = true;
  run.CopyAborted = false;
  run.MissingTablesPosted = false;
  // Every way the run can end early (a refused check, a No or Cancel to a
  // question, a failure) puts the destination back whole and drops its
  // change reports: a later Apply must not send half a copy.
  TCopyRun copyRun(Dest->Setting);
  // A clash the destination already had is left to Apply; one the copy
  // makes is refused here.
  const bool clashBefore = static_cast<bool>(FindOversamplingClash(Dest->Setting));
  Post(kCodeCopyStarts, 0);

  auto finish = [&] {
    // The run is closed before the messages are posted, so a view that refreshes on them reads the
    // final state. An abort flagged by a worker turns the result into false even when nothing was
    // thrown.
    result = result && !run.CopyAborted;
    if (result) copyRun.Commit();
    else copyRun.Undo();
    Post(kCodeCopyFinished, 0);
    Post(kCodeRefreshViews, 0);
  };
  try {
    switch (Kind) {
      case 1:
        if (ConfirmSettingCompatibility(*Source, *Dest)) {
          if (!XcpCompatible(*Source, *Dest)) RefuseXcp(*Dest);
          CopyCompleteSetting(*Source, *Dest, Flag);
        }
        break;
      case 2:
        for (int k = 3; k <= 15 && !run.CopyAborted; ++k) CopyChannelsOfKind(*Source, *Dest, k, Flag);
        break;
      case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 14: case 15:
      case 22: case 23: case 26: case 27:
        CopyChannelsOfKind(*Source, *Dest, Kind, Flag);
        break;
      case 16: {
        if (SourceIndex < 0 || SourceIndex >= ChannelCount(*Source) || DestIndex < 0 ||
            DestIndex >= ChannelCount(*Dest))
          break;
        // False stands for a cancelled question, so the run ends without copying the channel.
        if (!DecideTransferOverCan(*Source, *Dest, ChannelAt(*Source, SourceIndex)->Data, ChannelAt(*Dest, DestIndex)->Data)) {
          result = false;
          break;
        }
        CopyChannel(*Source, *Dest, SourceIndex, DestIndex, Flag, -1);
        break;
      }
      case 17:
        CopyInterface(*Source, *Dest, SourceIndex, DestIndex);
        break;
      case 18:
        CopyInterfaces(*Source, *Dest);
        break;
      case 19:
        CopyCanInputsToOutputs(*Source, *Dest);
        break;
      case 24:
        CopyCanBusChannels(*Source, *Dest, SourceIndex, DestIndex);
        break;
      default:
        break;
    }
    // Rates whose oversamplings do not divide each other would make memory
    // that cannot be decompressed: the copy is undone.
    if (!clashBefore && !run.CopyAborted)
      if (const TOversamplingClash clash = FindOversamplingClash(Dest->Setting)) {
        const std::string text = OversamplingClashText(clash);
        Message(text);
        throw CopyException(text);
      }
  } catch (const CopyException& e) {
    // A CopyException is an expected end of a run: it is logged and answered with false instead of
    // being passed on.
    ProtWarning(std::string("Setting copy aborted: ") + e.what());
    run.CopyAborted = true;
    result = false;
  } catch (...) {
    // Other exceptions are undone in the same way but thrown on, so the finish has to be called
    // before the rethrow.
    run.CopyAborted = true;
    result = false;
    finish();
    throw;
  }
  finish();
  return result;
}

// Copies the channels first and the interfaces after them. The run opened here encloses the runs
// that CopySetting opens for single channels, so a late failure also takes back channels those
// runs had already committed. Returns false when a step was aborted.
bool CopyXcpSetting(TBasicLogger& Source, TBasicLogger& Dest) {
  TSearchSuspendGuard suspend;
  // A run of its own: an abort of an earlier run does not fail this one.
  Run().CopyAborted = false;
  if (!XcpCompatible(Source, Dest)) RefuseXcp(Dest);
  // Channels placed before a No, a failed channel or a full destination
  // are put back with the interfaces.
  TCopyRun copyRun(Dest.Setting);
  std::vector<T_Channel*> selected, free, existing;
  // A source channel takes part when its P1 is not 0. At the destination the inputs with sub type
  // bit 0x1000 are divided by the same test into those in use and those that are free.
  for (int i = 0; i < ChannelCount(Source); ++i)
    if (ChannelAt(Source, i)->Data.Params.P1 != 0) selected.push_back(ChannelAt(Source, i));
  for (int i = 0; i < ChannelCount(Dest); ++i) {
    T_Channel* c = ChannelAt(Dest, i);
    if ((c->Data.Status.Typ & ChTypCanIn) && (c->Data.Status.SubTyp & 0x1000))
      (c->Data.Params.P1 != 0 ? existing : free).push_back(c);
  }
  CopyChannelsByName(Source, Dest, selected, free, existing);
  if (!Run().CopyAborted) CopyInterfaces(Source, Dest);
  if (Run().CopyAborted) return false;
  copyRun.Commit();
  return true;
}

// First overwrites destination channels of the same name, after one question that lists them, and
// then spreads the rest over the free slots. A channel that was split in an earlier copy is found
// again by its LO and HI names. Failure is not returned but shows in CopyAborted, which the caller
// has to test.
void CopyChannelsByName(TBasicLogger& Source, TBasicLogger& Dest, std::vector<T_Channel*>& Selected,
                        std::vector<T_Channel*>& Free, std::vector<T_Channel*>& Existing) {
  TCopyRunState& run = Run();
  // The three lists are put in order with wide channels first. The two counts kept are the borders
  // at which the narrow ones begin, and the index arithmetic below rests on them.
  const int wideSel = SortChannelsWideFirst(Selected, true);
  const int wideFree = SortChannelsWideFirst(Free, true);
  SortChannelsWideFirst(Existing, true);
  auto upper = [](const std::string& s) { return platform::Cp1252UpperText(s); };
  std::map<std::string, int> names;
  // Names are compared in upper case, and emplace keeps the first of several equal names, so the
  // sorted order decides which channel is overwritten.
  for (std::size_t i = 0; i < Existing.size(); ++i) names.emplace(upper(Existing[i]->Data.Name.Name.str()), static_cast<int>(i));
  auto indexOf = [](const T_Channel* c) { return c->Data.User.ChannelNr - 1; };

  std::string conflicts;
  for (const T_Channel* c : Selected) {
    const std::string name = upper(c->Data.Name.Name.str());
    if (names.count(name)) {
      conflicts += c->Data.Name.Name.str() + ", ";
    } else {
      // EngineTemp is looked up as ENGINELO and ENGINEHI; both halves must exist to count as a
      // conflict.
      const std::string six = upper(c->Data.Name.Name.str().substr(0, 6));
      if (names.count(six + "LO") && names.count(six + "HI")) conflicts += six + "LO, " + six + "HI, ";
    }
  }
  int wideLeft = wideSel;
  if (!conflicts.empty()) {
    if (!AskYesNo("Overwrite existing channel(s) " + conflicts.substr(0, conflicts.size() - 2) + "?")) {
      run.CopyAborted = true;
      return;
    }
    std::vector<T_Channel*> rest;
    for (std::size_t k = 0; k < Selected.size(); ++k) {
      T_Channel* c = Selected[k];
      const std::string name = upper(c->Data.Name.Name.str());
      const std::string six = upper(c->Data.Name.Name.str().substr(0, 6));
      if (auto it = names.find(name); it != names.end()) {
        T_Channel* target = Existing[static_cast<std::size_t>(it->second)];
        if (!CopySetting(&Source, &Dest, 16, indexOf(c), indexOf(target), true)) return;
        NotifySettingChanged(*target);
      } else if (names.count(six + "LO") && names.count(six + "HI")) {
        T_Channel* lo = Existing[static_cast<std::size_t>(names[six + "LO"])];
        T_Channel* hi = Existing[static_cast<std::size_t>(names[six + "HI"])];
        // With P1 at 0 the low slot counts as free, which spares the user a second question about
        // it during the split.
        if (IsCan(lo->Data)) lo->Data.Params.P1 = 0;
        if (!CopySetting(&Source, &Dest, 16, indexOf(c), indexOf(hi), true)) return;
        NotifySettingChanged(*hi);
        NotifySettingChanged(*lo);
      } else {
        rest.push_back(c);
        continue;
      }
      // An index below wideSel is a wide channel that leaves the list, so the border between wide
      // and narrow in the remaining list moves down by one.
      if (static_cast<int>(k) < wideSel) --wideLeft;
    }
    Selected = rest;
  }

  // The rest onto free channels: wide ones first.
  const int narrowFree = static_cast<int>(Free.size()) - wideFree;
  // p counts slots used up by split pairs and narrow channels, w those taken by wide channels that
  // fit into one slot. After one split channel and one whole one, p is 2 and w is 1, so the next
  // target is index 3.
  int p = 0, w = 0;
  std::size_t k = 0;
  for (; k < static_cast<std::size_t>(wideLeft) && k < Selected.size(); ++k) {
    if (static_cast<std::size_t>(p + w) >= Free.size()) break;
    T_Channel* target = Free[static_cast<std::size_t>(p + w)];
    if (!CopySetting(&Source, &Dest, 16, indexOf(Selected[k]), indexOf(target), true)) return;
    NotifySettingChanged(*target);
    if (run.PairSplit) p += 2;
    else ++w;
  }
  const std::size_t narrowStart = static_cast<std::size_t>(wideLeft);
  for (k = narrowStart; k < Selected.size(); ++k) {
    std::size_t at;
    // Narrow channels start behind the wide free slots and fall back on wide ones when the narrow
    // ones are used up. With 4 wide and 6 narrow free slots, one of the wide ones taken and six
    // narrow channels placed, the next position is 1 + 6 - 6 = 1, the first unused wide slot.
    if (wideFree + p < static_cast<int>(Free.size())) {
      at = static_cast<std::size_t>(wideFree + p);
    } else {
      const int wide = w + p - narrowFree;
      // Tested before the copy: no position past the free wide channels.
      // The channels that do not fit refuse the copy whole.
      if (wide < 0 || wide >= wideFree) {
        ShowInfoOverMainForm(Text(3050008));
        run.CopyAborted = true;
        return;
      }
      at = static_cast<std::size_t>(wide);
    }
    if (!CopySetting(&Source, &Dest, 16, indexOf(Selected[k]), indexOf(Free[at]), true)) return;
    ++p;
  }
}

// ---------------------------------------------------------------------------
// The complete setting.

int CountChannelsOfType(const TBasicLogger& Logger, std::int32_t Mask) {
  int n = 0;
  for (int i = 0; i < ChannelCount(Logger); ++i)
    if (ChannelAt(Logger, i)->Data.Status.Typ & Mask) ++n;
  return n;
}

int CountCanChannelsOfResolution(const TBasicLogger& Logger, std::int32_t Resolution) {
  int n = 0;
  for (int i = 0; i < ChannelCount(Logger); ++i) {
    const TLoggerChannel& c = ChannelAt(Logger, i)->Data;
    if (IsCan(c) && c.Status.Resolution == Resolution) ++n;
  }
  return n;
}

// Decides whether a whole setting may go onto another device. Equal firmware date and time need no
// question, nor does a source whose logger part was not read. Two displays with different numbers
// of 32-bit CAN channels are refused outright. In the remaining cases the channel counts per type
// decide which question is put.
bool ConfirmSettingCompatibility(TBasicLogger& Source, TBasicLogger& Dest) {
  const TLoggerVersion& sv = Source.Setting.LoggerSetting.Version;
  const TLoggerVersion& dv = Dest.Setting.LoggerSetting.Version;
  if ((sv.Date == dv.Date && sv.Time == dv.Time) || !Source.Setting.LoggerRead) return true;
  CloseStatus();
  if (Source.IsDisplay() && Dest.IsDisplay() &&
      CountCanChannelsOfResolution(Source, 32) != CountCanChannelsOfResolution(Dest, 32)) {
    Message("The display setting you copied on the device is from a complete different display firmware!\r\r"
            "The differences make automatic copying of the setting impossible!\r\r\r"
            "Please set the device manually!");
    return false;
  }
  struct ClassText {
    std::int32_t mask;
    int more, fewer;
  };
  // One row per type bit with the text for more and the text for fewer channels at the source: 8
  // against 5 channels of type 0x1 give text 4000008 with the number 3, and 5 against 8 give text
  // 4000009.
  static constexpr ClassText classes[] = {
      {0x1, 4000008, 4000009},   {0x2, 4000010, 4000011},   {0x4, 4000012, 4000013}, {0x8, 4000014, 4000015},
      {0x10, 4000016, 4000017},  {0x20, 4000018, 4000019},  {0x40, 4000020, 4000021}, {0x80, 4000022, 4000023},
      {0x100, 4000024, 4000025}, {0x400, 4000026, 4000027}};
  const std::string header = Text(4000000, Dest.LoggerName()) + "\r\r" + Text(4000028, sv.Date + " " + sv.Time) +
                             "\r" + "Firmware: " + sv.FW_Name + "\r\r" + Text(4000029, dv.Date + " " + dv.Time) +
                             "\r" + "Firmware: " + dv.FW_Name + "\r\r";
  std::string list;
  for (const ClassText& c : classes) {
    const int diff = CountChannelsOfType(Source, c.mask) - CountChannelsOfType(Dest, c.mask);
    if (diff != 0) list += Text(diff > 0 ? c.more : c.fewer, std::to_string(diff > 0 ? diff : -diff)) + "\r\r";
  }
  TCopyPrompts& prompts = CopyPrompts();
  // With equal counts per type the question can be suppressed by the program setting or by a
  // remembered answer. With differences the list is put to ConfirmCopyDifferentFirmware instead.
  if (list.empty()) {
    if (prompts.DoNotConfirmCopyOfDifferentFirmware()) return true;
    if (Run().CopyConfirmRemembered) return Run().CopyConfirmAnswer;
    return AskYesNo(header + Text(4000003) + "\r\r" + Text(4000002) + "\r\r" + Text(4000007));
  }
  const int sc = Source.Setting.LoggerSetting.ChannelCount;
  const int dc = Dest.Setting.LoggerSetting.ChannelCount;
  std::string text;
  if (sc < dc)
    text = header + Text(4000005) + "\r\r\r" + Text(4000006) + "\r\r" + list + Text(4000030) + "\r\r\r" + Text(4000007);
  else if (sc > dc)
    text = header + Text(4000004) + "\r\r\r" + Text(4000006) + "\r\r" + list + "\r" + Text(4000007);
  else
    text = header + Text(4000031) + "\r\r\r" + Text(4000006) + "\r\r" + list + "\r" + Text(4000007);
  return prompts.ConfirmCopyDifferentFirmware(text);
}

void CopyTable(const TBasicLogger& Dest, const TLoggerTable& T, TLoggerTable& U) {
  U.Typ = T.Typ;
  U.Name = T.Name.view().substr(0, 20);
  U.Count = T.Count;
  U.Calc = T.Calc;
  U.Index = T.Index;
  U.ContentsRead = T.ContentsRead;
  U.Dimension = T.Dimension;
  // Strings are taken over when both tables have some, so a table without strings does not gain
  // any.
  if (!U.Strings.empty() && !T.Strings.empty()) U.Strings = T.Strings;
  KP_Free(U.Values);
  KP_Clone(T.Values, U.Values);
  // Determined last, because the judgement is about the table as it stands after the copy.
  U.HasToBeSend = TableHasToBeSend(Dest.Setting, U);
}

// Matches tables by the type bits 0x3F0 and by their order within such a group: the third source
// table of a group goes onto the destination's third. Source tables without a partner are left
// out, as are those with a number of 240 or above.
void CopyTables(TBasicLogger& Source, TBasicLogger& Dest) {
  int ordinal = 0;
  std::int32_t previousGroup = -1;
  for (const TLoggerTable& t : Source.Setting.TableSetting) {
    if (!(t.Number < 240 && ((t.Typ & 0x40) || (t.Typ & 0x3F0) == 0))) continue;
    const std::int32_t group = t.Typ & 0x3F0;
    // The count starts anew whenever the group changes, so it relies on the tables of one group
    // standing together in the source's list.
    ordinal = group == previousGroup ? ordinal + 1 : 0;
    previousGroup = group;
    int seen = 0;
    for (TLoggerTable& u : Dest.Setting.TableSetting)
      if ((u.Typ & 0x3F0) == group && seen++ == ordinal) {
        CopyTable(Dest, t, u);
        break;
      }
  }
}

// The low 16 bits of P3 hold the index of a referenced channel, and after a copy that index still
// follows the source's numbering. The channel is therefore looked up in the source, its reference
// is followed there, and the referenced channel is found again at the destination by name and
// type. When one of these lookups fails, P3 stays as it is.
void RebuildChannelReferences(TBasicLogger& Source, TBasicLogger& Dest) {
  T_Channels* sc = Source.Setting.ChannelSetting.get();
  T_Channels* dc = Dest.Setting.ChannelSetting.get();
  if (!sc || !dc) return;
  const bool opened = !IsStatusWindowOpen();
  if (opened) OpenStatusWindow("Rebulding channel dependencies...", 1);
  // The numbers must be current on both sides, because the new reference is built from ChannelNr.
  sc->NumberChannels();
  dc->NumberChannels();
  for (int k = 0; k < dc->Count(); ++k) {
    TLoggerChannel& c = dc->GetObject(k)->Data;
    if ((c.Status.Typ & 0x70) == 0) continue;
    const T_Channel* f = sc->FindByNameAndTypAt(c.Name.Name.view(), c.Status.Typ, k);
    if (!f) continue;
    const T_Channel* referenced = sc->GetObject(f->Data.Params.P3 & 0xFFFF);
    const std::int32_t refTyp = referenced ? referenced->Data.Status.Typ : 0;
    ShowStatusLine(1, "Current channel: " + c.Name.Name.str());
    const T_Channel* g = sc->FindByNameAndRefTyp(c.Name.Name.view(), c.Status.Typ, refTyp);
    if (!g) continue;
    const int p = g->Data.Params.P3 & 0xFFFF;
    const T_Channel* sp = sc->GetObject(p);
    if (!sp) continue;
    const T_Channel* h = dc->FindByNameAndTypAt(sp->Data.Name.Name.view(), sp->Data.Status.Typ, p);
    if (!h) continue;
    // The upper 16 bits are kept. A reference to source index 12 whose channel has number 16 at
    // the destination becomes 15.
    c.Params.P3 = static_cast<std::int32_t>((static_cast<std::uint32_t>(c.Params.P3) & 0xFFFF0000u) |
                                            static_cast<std::uint32_t>(h->Data.User.ChannelNr - 1));
  }
  if (opened) CloseStatusWindow();
}

// Assigns the send identifiers to the blocks in which the same channels lie at the destination,
// for the nth interfaces of kind 1 on both sides. Source position 18 in block 2 and destination
// position 26 in block 3 both start at byte 2, so entry 2 of the source becomes entry 3. Returns
// false when a channel that is sent does not fit this way.
bool SetCanSendIdsOfDestination(TBasicLogger& Source, TBasicLogger& Dest) {
  T_Channels* sc = Source.Setting.ChannelSetting.get();
  T_Channels* dc = Dest.Setting.ChannelSetting.get();
  const bool opened = !IsStatusWindowOpen();
  if (opened) OpenStatusWindow("Setting CAN send IDs of destination device!", 1);
  // The positions compared below have to be up to date on both sides first.
  if (sc) sc->UpdateRaPositions();
  if (dc) dc->UpdateRaPositions();
  bool allSet = true;
  for (int n = 1; allSet; ++n) {
    const int si = FindInterfaceOfKind(Source, 1, n);
    const int di = FindInterfaceOfKind(Dest, 1, n);
    if (si < 0 || di < 0) break;
    TInterface& a = Source.Setting.InterfaceSetting[static_cast<std::size_t>(si)].Data;
    TInterface& b = Dest.Setting.InterfaceSetting[static_cast<std::size_t>(di)].Data;
    ShowStatusLine(1, "Current interface: " + a.Name.str());
    const auto* x = std::get_if<TCanInterface>(&a.Additional);
    auto* y = std::get_if<TCanInterface>(&b.Additional);
    if (!x || !y) continue;
    // Cleared first, so that a block to which no channel leads ends with identifier 0 and not with
    // a former one.
    std::fill(y->SendIds.begin(), y->SendIds.end(), 0);
    for (int i = 0; sc && dc && i < sc->Count(); ++i) {
      const TLoggerChannel& s = sc->GetObject(i)->Data;
      const T_Channel* dch = dc->FindByNameTypAndRaPos(s.Name.Name.view(), s.Status.Typ, s.User.PosInRARecord);
      // A channel that lies elsewhere in the destination's record is still found by name and type.
      if (!dch) dch = dc->FindByNameAndTyp(s.Name.Name.view(), s.Status.Typ);
      if (!dch) continue;
      const TLoggerChannel& d = dch->Data;
      const std::size_t sb = static_cast<std::size_t>(s.User.PosInRARecord / 8);
      const std::size_t db = static_cast<std::size_t>(d.User.PosInRARecord / 8);
      const std::int32_t entry = sb < x->SendIds.size() ? x->SendIds[sb] : 0;
      if (s.User.PosInRARecord % 8 == d.User.PosInRARecord % 8) {
        if (sb < x->SendIds.size() && db < y->SendIds.size()) y->SendIds[db] = x->SendIds[sb];
      } else if (entry != 0) {
        allSet = false;
        break;
      }
    }
  }
  if (allSet) ProtWrite("Copy of setting: Send-IDs set correctely!");
  else Message(Text(4007000) + "\r\r" + Text(4007001));
  if (opened) CloseStatusWindow();
  return allSet;
}

// Copies the logger part, the tables, the channels and the interfaces in this order, so that the
// tables are in place when the channels attach to them. With differing serial numbers and changed
// compensation values the user is asked first, and a No returns before anything is written.
void CopyCompleteSetting(TBasicLogger& Source, TBasicLogger& Dest, bool Flag) {
  TLoggerSetting& dl = Dest.Setting.LoggerSetting;
  const TLoggerSetting& sl = Source.Setting.LoggerSetting;
  if (sl.Version.SerienNr != dl.Version.SerienNr && Source.Setting.ChannelSetting && Dest.Setting.ChannelSetting &&
      AccCompensationChanged(*Source.Setting.ChannelSetting, *Dest.Setting.ChannelSetting) &&
      !AskYesNo(Text(4100000)))
    return;
  TCopyRunState& run = Run();
  const bool notify = run.CopyNotify;
  // Single reports are switched off for the bulk copy, and one report for the whole logger follows
  // at the end. The local guard puts the flag back on leaving, also when an exception ends the
  // copy.
  run.CopyNotify = false;
  struct RestoreNotify {
    TCopyRunState& run;
    bool value;
    ~RestoreNotify() { run.CopyNotify = value; }
  } restoreNotify{run, notify};

  // A copy and not a reference, because reading the text below overwrites dl.
  const TLoggerSetting kept = dl;
  if (Source.Setting.LoggerRead) {
    std::vector<std::string> text;
    if (Source.fLDataSource) Source.fLDataSource->SettingToText(Source.Setting, text, false);
    else WriteSettingText(Source.Setting, text);
    // Only the logger part: channel ([3..]), table ([4..]) and interface
    // ([1..]) sections are left out.
    std::vector<std::string> loggerPart;
    bool keep = true;
    for (const std::string& line : text) {
      // keep holds from one section header to the next, so the lines under a dropped header are
      // dropped with it.
      if (!line.empty() && line[0] == '[') keep = !(line.size() > 1 && (line[1] == '1' || line[1] == '3' || line[1] == '4'));
      if (keep) loggerPart.push_back(line);
    }
    TSettingTextContext context;
    context.CopyOption = true;
    if (Dest.fLDataSource) Dest.fLDataSource->TextToSetting(loggerPart, Dest.Setting, context);
    else ReadSettingText(loggerPart, Dest.Setting, context);

    // Address, counts, type and serial number describe the device and not its configuration, so
    // they return after the text was read.
    dl.Comm.Adresse = kept.Comm.Adresse;
    dl.RecordableChannels = kept.RecordableChannels;
    dl.AdditionalChannels = kept.AdditionalChannels;
    // The total as the reader makes it from the two counts kept.
    dl.ChannelCount = static_cast<std::uint16_t>(kept.RecordableChannels + kept.AdditionalChannels);
    dl.Status.Typ = kept.Status.Typ;
    dl.Status.SubTyp = kept.Status.SubTyp;
    dl.Version.SerienNr = kept.Version.SerienNr;
    dl.Memory.AktBank = 0;
    dl.Memory.Pointer = 0;
    // The slots get the new main rate before the channels are copied, because the rate comparison
    // in CopyChannelProperties works with it.
    for (int i = 0; i < ChannelCount(Dest); ++i) ChannelAt(Dest, i)->Data.Status.MainSampling = dl.SamplingRate;
    dl.OpModes.PossibleOpModes = kept.OpModes.PossibleOpModes;
    dl.OpModes.OpModeList = kept.OpModes.OpModeList;
    if (!kept.OpModes.GotOpModes) dl.OpModes = kept.OpModes;
    if (sl.MountPos.GotMountPos != kept.MountPos.GotMountPos) dl.MountPos = kept.MountPos;
    dl.AdditionalOpModes = kept.AdditionalOpModes;
    // The destination keeps its own list of additional modes; an entry takes the source's values
    // when the names agree.
    for (auto& entry : dl.AdditionalOpModes)
      for (const auto& source : sl.AdditionalOpModes)
        if (entry.OpModeName == source.OpModeName) {
          entry = source;
          break;
        }
  }
  CopyTables(Source, Dest);
  for (int k = 3; k <= 15 && !run.CopyAborted; ++k) CopyChannelsOfKind(Source, Dest, k, Flag);
  CopyInterfaces(Source, Dest);
  // Another firmware may lay out the channels differently, so references and send identifiers are
  // worked out again from names and positions. With equal date and time the copied values are left
  // as they are.
  if (sl.Version.Date != kept.Version.Date || sl.Version.Time != kept.Version.Time) {
    RebuildChannelReferences(Source, Dest);
    SetCanSendIdsOfDestination(Source, Dest);
  }
  // The flag saved at the start is tested, because the shared one is still off at this point.
  if (notify) {
    std::int64_t id = 0;
    if (TLoggerSystemCollection* systems = CurrentLoggerSystems()) {
      auto lock = systems->Lock();
      id = LoggerObjectId(*systems, Dest).ToMessageArgument();
    }
    ReportSettingChange(1005, id);
  }
}
