// TLDataSourceComm: reading and writing a logger's setting, its parts, its
// tables and the raw dealer and factory settings.
#include <algorithm>
#include <memory>

#include "comm/LinkHelpers.h"
#include "frame/ParamHandler.h"
#include "comm/BasicLogger.h"
#include "comm/CommEvents.h"
#include "comm/DeviceProtocol.h"
#include "comm/DeviceSettingText.h"
#include "comm/LDataSourceComm.h"
#include "comm/ObjectIds.h"
#include "comm/SettingChecker.h"
#include "comm/SettingReadSteps.h"
#include "comm/ShadowSetting.h"
#include "settings/AnalyzerChannels.h"
#include "settings/ChannelValues.h"
#include "settings/LogClient.h"
#include "settings/SettingTextReader.h"
#include "settings/SettingTextWriter.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

namespace {

// Setting texts of "CW" carry the sum trailer when the logger asks for it.
bool WithSum(const TSetting& s) { return (s.LoggerSetting.Status.SubTyp & 0x200) != 0; }

// Converts in place. The write paths call it after minimising, because the stored text they
// compare with is kept in the program's characters.
void ToDevice(std::vector<std::string>& lines) {
  for (std::string& l : lines) l = ToDeviceChars(l);
}

// Events name the logger by its id (resolved by the window when it handles them).
std::int64_t LoggerParam(const TSetting& s) {
  return LoggerObjectId(static_cast<const TBasicLogger*>(s.PointerToLogger)).ToMessageArgument();
}

// The pause after a complete setting was taken, by the size that went out.
int PauseAfterWrite(int bufferSize, std::size_t textLength) {
  // The smaller of buffer and text decides. A text of 1200 with a buffer of 2048 gives 500, while
  // a buffer of 58 gives 250 however long the text is. A negative buffer size counts as 0.
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, bufferSize)), textLength);
  if (n < 500) return 250;
  if (n < 2000) return 500;
  return 1000;
}

// The names come in channel order, so comparing two such lists shows a changed order as well as a
// changed name. Without channels the list is empty.
std::vector<std::string> ChannelNames(const TSetting& s) {
  std::vector<std::string> names;
  if (const T_Channels* c = s.ChannelSetting.get())
    for (int i = 0; i < c->Count(); ++i) names.push_back(c->GetObject(i)->Data.Name.Name.str());
  return names;
}

}  // namespace

bool TLDataSourceComm::ReadLoggerSetting(TSetting& Setting) {
  if (!TLoggerDataSource::ReadLoggerSetting(Setting)) return false;
  const TLoggerSetting& l = Setting.LoggerSetting;
  // A compression outside 1 to 11 is only announced by an event; the read still counts as
  // successful.
  if (IsMasterAdress(l.Comm.Adresse) && l.Version.Typ != 255) {
    if (l.Memory.Compression < 1) PostCommEvent(kMsgCommEvent, 7020, LoggerParam(Setting));
    else if (l.Memory.Compression > 11) PostCommEvent(kMsgCommEvent, 7021, LoggerParam(Setting));
  }
  return true;
}

void TLDataSourceComm::MinimizeSettingText(TSetting&, const std::vector<std::string>& OldText,
                                           const std::vector<std::string>& KeepSections,
                                           std::vector<std::string>& NewText) {
  MinimizeDeviceSettingText(OldText, KeepSections, NewText);
}

void TLDataSourceComm::SettingToText(TSetting& Setting, std::vector<std::string>& SettingText,
                                     bool OnlyLoggerLines) {
  TSettingTextContext ctx;
  ctx.SettingTextForDevice = OnlyLoggerLines;
  WriteSettingText(Setting, SettingText, ctx);
}

// Sends only the logger lines that differ from the stored text, resets the device and reads the
// setting back to see whether it took the values. When nothing differs it returns true without
// touching the line.
bool TLDataSourceComm::WriteLoggerSetting(TSetting& Setting) {
  const int address = Setting.LoggerSetting.Comm.Adresse;
  std::vector<std::string> text;
  LoggerSettingToText(Setting, text);
  MinimizeSettingText(Setting, Setting.SettingAsText, {}, text);
  if (text.empty()) return true;
  ToDevice(text);
  // The restriction holds for one write: the flag is cleared before the send, whatever comes of
  // it. A call that ends above for lack of differences leaves it set.
  if (Setting.LoggerSetting.Comm.SendOnlyComm) {
    KeepOnlyCommLines(text);
    Setting.LoggerSetting.Comm.SendOnlyComm = false;
  }
  // Copied because the read below fills the same Setting with the device's values, and the
  // comparison needs what was asked for.
  const TLoggerSetting wanted = Setting.LoggerSetting;
  const bool written = WriteDataAcknowledged(address, "CW", JoinSettingLines(text), true, WithSum(Setting));
  // The reset goes out even when the write was not acknowledged; WritePart resets only after an
  // acknowledged one.
  Reset(address, -1);
  if (!written) return false;
  if (!ReadLoggerSetting(Setting)) return false;
  const TLoggerSetting& got = Setting.LoggerSetting;
  // 19200 travels as the code of its 1.5 Mbaud alias and comes back as that
  // rate: the two are the same rate.
  auto sameRate = [](int a, int b) { return MapAliasedBaud(a) == MapAliasedBaud(b); };
  // The result rests on these six values alone; a difference in another logger value does not make
  // the write fail.
  return got.Name == wanted.Name && got.SamplingRate == wanted.SamplingRate && got.Comm.Adresse == wanted.Comm.Adresse &&
         sameRate(got.Comm.COMBaud, wanted.Comm.COMBaud) && sameRate(got.Comm.DTXBaud, wanted.Comm.DTXBaud) &&
         got.Comm.BufferSize == wanted.Comm.BufferSize;
}

namespace {
// The part text, minimised, for the device; "CW" acknowledged, then a reset.
template <class F>
bool WritePart(TLDataSourceComm& ds, TSetting& Setting, F&& partText) {
  // partText fills the list with one part of the setting, and the comparison with the stored text
  // leaves only what changed. An empty rest means success without a command or a reset. Nothing is
  // read back here, so SettingAsText still shows the state before the write.
  std::vector<std::string> text;
  partText(text);
  ds.MinimizeSettingText(Setting, Setting.SettingAsText, {}, text);
  if (text.empty()) return true;
  ToDevice(text);
  const int address = Setting.LoggerSetting.Comm.Adresse;
  if (!ds.WriteDataAcknowledged(address, "CW", JoinSettingLines(text), true, WithSum(Setting))) return false;
  ds.Reset(address, -1);
  return true;
}
}  // namespace

bool TLDataSourceComm::WriteChannelSetting(TSetting& Setting) {
  return WritePart(*this, Setting, [&](std::vector<std::string>& t) { ChannelSettingToText(Setting, t); });
}

bool TLDataSourceComm::WriteInterfaceSetting(TSetting& Setting) {
  return WritePart(*this, Setting, [&](std::vector<std::string>& t) { InterfaceSettingToText(Setting, t); });
}

// The table goes out whole, without a comparison with the stored text, and without a reset.
// WriteCompleteSetting follows it with SendTableSetCommand and does the reset once after all its
// tables.
bool TLDataSourceComm::WriteTableSetting(TSetting& Setting, int TableNumber) {
  std::string text = BuildSettingText(Setting, "4", TableNumber);
  if (text.empty()) return true;
  return WriteDataAcknowledged(Setting.LoggerSetting.Comm.Adresse, "CW", ToDeviceChars(text), true, WithSum(Setting));
}

bool TLDataSourceComm::ReReadChannelSetting(TSetting& Setting) {
  bool ok = false;
  for (int attempt = 0; attempt < 3 && !ok; ++attempt) ok = ReadSettingBlock("RR", Setting, "");
  // The positions are worked out anew even when all three attempts failed, as long as there are
  // channels.
  if (Setting.ChannelSetting) Setting.ChannelSetting->UpdateRaPositions();
  return ok;
}

// With a name, rereads the channels that bear it; with a blank name, those whose mode has bit 0x4
// set. A channel that cannot be read in three attempts ends the loop with false, while no matching
// channel at all counts as success.
bool TLDataSourceComm::ReadChannelsAfterAutoZero(TSetting& Setting, const std::string& ChannelName) {
  T_Channels* channels = Setting.ChannelSetting.get();
  if (!channels) return true;
  const std::string wanted = Trim(ChannelName);
  for (int i = 0; i < channels->Count(); ++i) {
    const TLoggerChannel& d = channels->GetObject(i)->Data;
    const bool zeroed = (d.Status.Mode & 0x4) != 0;
    // Both sides are trimmed, so padding in the stored name does not prevent a match.
    if (wanted.empty() ? !zeroed : Trim(d.Name.Name.view()) != wanted) continue;
    ProtWrite("ReadChannelsAfterAutoZero Logger:" + Setting.LoggerSetting.Name + " Nr: " + IntToText(i));
    bool ok = false;
    int index = i;
    for (int attempt = 0; attempt < 3 && !ok; ++attempt) ok = ReadLoggerChannel(Setting, index);
    if (!ok) return false;
  }
  return true;
}

// Number -1 reads all tables of the setting, another value only those with that number. Each table
// is requested, checked by its sum and put into Setting before the next one is asked for. A
// failure ends the run at once: tables taken before it stay in Setting, and the stored text is not
// touched.
bool TLDataSourceComm::ReadTablesContent(TSetting& Setting, int Number) {
  const int address = Setting.LoggerSetting.Comm.Adresse;
  // The numbers are collected first because TextToSetting writes into Setting inside the loop
  // below, and iterating over TableSetting itself would not survive a change to that list.
  std::vector<std::int32_t> numbers;
  for (const TLoggerTable& t : Setting.TableSetting)
    if (Number == -1 || t.Number == Number) numbers.push_back(t.Number);
  // These three attempts cover a failed transfer only. A sum that does not match leads to a second
  // call, so one table can cost up to six requests. The purge keeps remains of a failed attempt
  // out of the next answer.
  auto readTable = [&](std::int32_t n, std::string& answer) {
    bool ok = false;
    for (int attempt = 0; attempt < 3 && !ok; ++attempt) {
      Purge();
      ok = WriteCommand(address, "TR", IntToText(n), false, false) && ReadAnswer(answer);
    }
    return ok;
  };
  // Besides the verdict, it leaves the split lines and both sums with the caller; a second call
  // overwrites those of the first.
  auto sumMatches = [](const std::string& answer, std::vector<std::string>& lines, std::uint16_t& device,
                       std::uint16_t& computed) {
    lines = SplitSettingLines(answer);
    return CheckTextChecksum(lines, &device, &computed);
  };
  for (std::int32_t n : numbers) {
    const std::string what = "table " + IntToText(n) + " from logger with adress " + IntToHexText(address, 2);
    std::string answer;
    if (!readTable(n, answer)) {
      ProtError("Could not read the contents of " + what);
      return false;
    }
    std::vector<std::string> lines;
    std::uint16_t device = 0, computed = 0;
    if (!sumMatches(answer, lines, device, computed)) {
      // A garbled byte would give wrong entries without a word. Some devices
      // may build this sum by another rule: the same answer twice is taken.
      ProtWarning("Sum of " + what + " does not match (logger: " + IntToText(device) + ", calculated: " +
                  IntToText(computed) + "); reading it again");
      std::string again;
      if (!readTable(n, again)) {
        ProtError("Could not read the contents of " + what);
        return false;
      }
      // A second answer whose sum matches is taken even if it differs from the first, since lines
      // already holds it. Only when both sums fail do the two answers have to be equal byte for
      // byte.
      if (!sumMatches(again, lines, device, computed)) {
        if (again != answer) {
          ProtError("Contents of " + what + " differ between two reads and their sums do not match; not taken");
          return false;
        }
        // Taken as the device sent it: only a last line that looks like a
        // sum is dropped.
        lines = SplitSettingLines(again);
        DropChecksumTrailer(lines);
      }
    }
    // Converted only after the check, because the sum was tested on the characters as the device
    // sent them.
    for (std::string& line : lines) line = FromDeviceChars(line);
    TextToSetting(lines, Setting);
  }
  // The table sections of the stored text follow the setting.
  RemoveSectionsWithPrefix(Setting.SettingAsText, "4");
  // The old sum no longer fits once table sections are removed, and left in place it would stand
  // in the middle of the text after the tables are appended.
  DropChecksumTrailer(Setting.SettingAsText);
  std::vector<std::string> tables;
  TableSettingToText(Setting, tables);
  Setting.SettingAsText.insert(Setting.SettingAsText.end(), tables.begin(), tables.end());
  return true;
}

bool TLDataSourceComm::ReadTablesContentWhenNeeded(TSetting& Setting) {
  std::vector<std::int32_t> numbers;
  for (const TLoggerTable& t : Setting.TableSetting)
    if (!t.ContentsRead && TableContentNeeded(Setting, t)) numbers.push_back(t.Number);
  bool ok = true;
  // The read stands before "&& ok" so that one failed table does not keep the remaining ones from
  // being read.
  for (std::int32_t n : numbers) ok = ReadTablesContent(Setting, n) && ok;
  return ok;
}

namespace {
// The raw dealer or factory setting the device holds: nothing to do without
// room for one, cleared when the device says it holds none.
bool ReadStoredSetting(TLDataSourceComm& ds, TSetting& Setting, std::int32_t room, std::uint32_t statusBit,
                       const char* which, std::string& target, const char* error) {
  const TLoggerSetting& l = Setting.LoggerSetting;
  // Without room the target keeps its old value and the call succeeds; only a clear status bit
  // empties it.
  if (room < 1) return true;
  if (!(static_cast<std::uint32_t>(l.Status.Status) & statusBit)) {
    target.clear();
    return true;
  }
  // Read into a local string first, so a failed transfer leaves the target as it was.
  std::string answer;
  if (!ds.SendCommandAndReadAnswer(l.Comm.Adresse, "SR", which, answer)) {
    ProtError(error);
    return false;
  }
  target = answer;
  return true;
}
}  // namespace

// The dealer setting goes with status bit 0x10000000 and argument "1", the factory setting below
// with 0x20000000 and "0"; each pair must stay together.
bool TLDataSourceComm::ReadDealerSetting(TSetting& Setting) {
  return ReadStoredSetting(*this, Setting, Setting.LoggerSetting.Memory.DealerSettSize, 0x10000000u, "1",
                           Setting.DealerSetting, "Unable to read dealer setting!");
}

bool TLDataSourceComm::ReadFactorySetting(TSetting& Setting) {
  return ReadStoredSetting(*this, Setting, Setting.LoggerSetting.Memory.FactorySettSize, 0x20000000u, "0",
                           Setting.FactorySetting, "Unable to read factory setting!");
}

namespace {
// Transfers the text in a sequence of acknowledged commands: an empty one opens the store, the
// pieces follow in order, and another empty one closes it. The text is taken by value because the
// checksum is appended to it here, and the framing test then covers that checksum too.
bool SendStoredSetting(TLDataSourceComm& ds, TSetting& Setting, std::string text, const char* cmd, const char* what) {
  const int address = Setting.LoggerSetting.Comm.Adresse;
  const std::string name = Setting.LoggerSetting.Name;
  AppendSettingChecksum(text);
  // A framing byte inside would end a piece early and leave the store open.
  if (HasFramingBytes(text)) {
    ProtError(std::string("Unable to send part of ") + what + " setting! Sending cancelled!");
    return false;
  }
  if (!ds.WriteDataAcknowledged(address, cmd, "", false, false)) {
    ProtError(std::string("Unable to open ") + what + " setting file in device " + name);
    return false;
  }
  // Ten bytes of the buffer are kept back from each piece. With a buffer of 58 a piece has 48
  // bytes, so a text of 100 goes out as 48, 48 and 4. The lower limit of 1 keeps the loop moving
  // when the buffer size is 10 or less.
  const std::size_t piece = static_cast<std::size_t>(std::max(1, ds.LoggerBufferSize - 10));
  for (std::size_t at = 0; at < text.size(); at += piece) {
    if (!ds.WriteDataAcknowledged(address, cmd, text.substr(at, piece), false, false)) {
      ProtError(std::string("Unable to send part of ") + what + " setting! Sending cancelled!");
      return false;
    }
  }
  if (!ds.WriteDataAcknowledged(address, cmd, "", false, false)) {
    ProtError(std::string("Unable to close ") + what + " setting file in device " + name);
    return false;
  }
  return true;
}
}  // namespace

bool TLDataSourceComm::SendDealerSetting(TSetting& Setting, const std::string& SettingFileText) {
  return SendStoredSetting(*this, Setting, SettingFileText, "DS", "dealer");
}

bool TLDataSourceComm::SendFactorySetting(TSetting& Setting, const std::string& SettingFileText) {
  return SendStoredSetting(*this, Setting, SettingFileText, "FS", "factory");
}

// Writes one value without a TSetting: nothing is compared or read back, and the sum is always
// sent, as there is no SubTyp to ask. A caller that holds a setting has to bring it up to date
// itself.
bool TLDataSourceComm::SendOneSingleParameter(int Adresse, int Group, int GroupIndex, const std::string& Row,
                                              int Index, const std::string& Value) {
  const std::string text = SingleParameterText(Group, GroupIndex, Row, Index, Value);
  if (!WriteDataAcknowledged(Adresse, "CW", text, true, true)) return false;
  Reset(Adresse, -1);
  return true;
}

// Builds the device text, reduces it to what must be sent, writes it and the flagged tables,
// resets the device and reads the setting back. The result is true only if each of these steps
// succeeded or nothing had to be sent. LastWriteNotConfirmed separates a write that was taken but
// not read back from one that failed earlier.
bool TLDataSourceComm::WriteCompleteSetting(TSetting& Setting, bool Minimize) {
  LastWriteNotConfirmed = false;
  ProtWrite("Using buffersize " + IntToText(LoggerBufferSize));
  TLoggerSetting& l = Setting.LoggerSetting;
  const int address = l.Comm.Adresse;
  const int kind = l.Memory.Compression;
  Setting.Trasko_ChannelReSort = false;
  // Kept only for kind 4, where the comparison at the end sets Trasko_ChannelReSort.
  const std::vector<std::string> namesBefore = kind == 4 ? ChannelNames(Setting) : std::vector<std::string>();

  // Names are settled before the text is built, so the lines sent carry the unique ones.
  if (IsMasterAdress(address)) MakeChannelNamesUnique(Setting);
  SetChannelTableNames(Setting);

  std::vector<std::string> text;
  {
    TSettingTextContext ctx;
    ctx.SettingTextForDevice = true;
    WriteSettingText(Setting, text, ctx);
  }
  DropChecksumTrailer(text);
  MergeSettingsWrite(Setting);
  // This and the merge above run whether or not anything is left to send afterwards.
  if (address < 240 && GetWriteToAnalyzer() && Setting.ChannelSetting) WriteAnalyzerChannels(*Setting.ChannelSetting);
  // Must come before ToDevice: the stored text is in the program's characters, and converted lines
  // would look changed. Without Minimize the whole text stays.
  if (Minimize) MinimizeSettingText(Setting, Setting.SettingAsText, SendAlwaysSections(Setting), text);
  ToDevice(text);
  RemoveSeparatelySentTables(text, Setting);
  RemoveHiddenParamKeys(text, Setting);
  // Follows the conversion, so the limits apply to the characters that really go out.
  TrimToStringLengths(text, l.StrLength);
  if (WriteSettingDifferenceFile) SaveSettingDifferenceFile(l.Name, text);

  bool ok = true;
  bool sent = false;
  std::size_t length = 0;
  if (!text.empty()) {
    const std::string joined = JoinSettingLines(text);
    length = joined.size();
    ok = WriteDataAcknowledged(address, "CW", joined, true, WithSum(Setting));
    if (!ok) ProtError("Error sending complete setting to device " + l.Name);
    // Set even after a failed write, so that the reset below still reaches a device that may have
    // taken part of the text.
    sent = true;
  }
  if (ok && sent) ShortDelay(PauseAfterWrite(LoggerBufferSize, length));

  if (ok) {
    bool tables = false;
    // Tables get a longer time for their acknowledgement. The loop is left by break and not by
    // return, because the default has to be restored after it.
    AckTimeOut = 12000;
    for (TLoggerTable& t : Setting.TableSetting) {
      if (!t.HasToBeSend) continue;
      t.HasToBeSend = false;
      // What the program does not know of a table it must not write over
      // what the device holds.
      if (!t.ContentsRead) {
        // A skipped table does not change ok: the other tables are still sent and the write can
        // succeed.
        ProtError("Table " + std::string(t.Name.view()) + " of device " + l.Name +
                  " not sent: its contents were not read!");
        continue;
      }
      tables = true;
      // Each table is followed by its own set command before the next one goes out; the first
      // failure ends the loop.
      ok = WriteTableSetting(Setting, t.Number) && SendTableSetCommand(Setting, -1);
      if (!ok) break;
    }
    AckTimeOut = DefaultAckTimeout.load();
    sent = sent || tables;
  }

  if (sent) {
    // Address 241 takes the storing reset whatever its kind, and so does address 3 with kind 7;
    // address 3 with kind 2 gets the plain reset. In both branches the call stands before "&& ok",
    // so it runs after an earlier failure too and cannot turn that failure into success.
    if (address >= 240 || (kind >= 4 && kind <= 11)) {
      // A setting the device did not confirm storing was not written.
      ok = StoringReset(address) && ok;
    } else {
      ok = Reset(address, -1) && ok;
    }
  }
  // Nothing differed from what the device holds (a channel's user and
  // display groups stay with the program's shadow setting): the program's
  // setting is the device's, and no change waits to be applied.
  if (!sent) {
    if (ok) Setting.SettingChanged = false;
    return ok;
  }
  if (!ok) return false;

  // The read back goes into this copy, so Setting keeps the user's edits until the read is
  // complete. SettingAsText is not copied: text found in it later came from the read.
  TSetting scratch;
  scratch.LoggerSetting = Setting.LoggerSetting;
  scratch.InterfaceSetting = Setting.InterfaceSetting;
  scratch.TableSetting = Setting.TableSetting;
  scratch.PointerToLogger = Setting.PointerToLogger;
  if (Setting.ChannelSetting) Setting.ChannelSetting->CopyChannelsTo(scratch.ChannelSetting);
  else scratch.ChannelSetting.emplace();
  PostCommEvent(kMsgCommEvent, 5001, LoggerParam(Setting));
  ProtWrite("Reading setting to get changes after write!");
  bool readBack;
  // With bit 0x100 only the channel block is read again, which spares the complete read; that one
  // remains the fallback when the block fails three times.
  if (l.Status.SubTyp & 0x100) {
    readBack = ReReadChannelSetting(scratch);
    if (readBack) MergeSettingsRead(scratch);
    else readBack = ReadCompleteSetting(scratch);
  } else {
    readBack = ReadCompleteSetting(scratch);
  }
  // The device took the setting but did not let it be read back: what it
  // holds is not confirmed. The edits stay in the program, marked changed,
  // and are compared with the text last read, so the next write sends them
  // again; a part read before the link dropped replaces nothing.
  if (!readBack) {
    ok = false;
    LastWriteNotConfirmed = true;
    ProtWarning("Setting of device " + l.Name + " was written but could not be read back!");
  } else if (!scratch.SettingAsText.empty()) {
    // The text read back becomes the base, is parsed into Setting with the shadow merge active,
    // and is then written anew from Setting. The next minimised write compares with this last
    // form, so it must match what Setting would produce.
    Setting.SettingAsText = scratch.SettingAsText;
    TSettingTextContext ctx;
    ctx.ShadowMergeActive = true;
    ReadSettingText(Setting.SettingAsText, Setting, ctx);
    SettingToText(Setting, Setting.SettingAsText, true);
  }
  FreeSetting(scratch);
  if (ok) {
    Setting.SettingChanged = false;
    // Reached only after a confirmed write. After a failed one EmptyNeeded stays set and the step
    // is left to a later write.
    if (Setting.EmptyNeeded) {
      LeereSpeicher(Setting);
      Setting.EmptyNeeded = false;
    }
  }
  if (kind == 4) Setting.Trasko_ChannelReSort = ChannelNames(Setting) != namesBefore;
  return ok;
}
