/*
 * The common base of the data sources. Operations that need a source of their own log an error and
 * fail here, while others quietly succeed or do nothing. Reading is built on
 * SendCommandAndReadAnswer: ReadSettingBlock fetches and checks one block and parses it into the
 * setting, the part readers repeat it and set their flags, and ReadCompleteSetting runs them in
 * order. The logger part has to come first, because its channel count sizes the channel list.
 * Setting files take a separate path through the same text reader and writer.
 */
#include "comm/LoggerDataSource.h"

#include <filesystem>
#include <memory>

#include "frame/ParamHandler.h"
#include "comm/BasicLogger.h"
#include "comm/CommEvents.h"
#include "comm/DeviceProtocol.h"
#include "comm/LDataSourceFile.h"
#include "comm/SettingChecker.h"
#include "comm/SettingReadSteps.h"
#include "comm/ShadowSetting.h"
#include "settings/ChannelValues.h"
#include "platform/AtomicFile.h"
#include "platform/PathNames.h"
#include "platform/UiService.h"
#include "settings/Channels.h"
#include "settings/LogClient.h"
#include "settings/SettingTextReader.h"
#include "settings/SettingTextWriter.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

namespace {

// The selector names the section group, as the four callers below use it: 1 interface, 2 logger, 3
// channels, 4 tables.
std::vector<std::string> PartLines(TSetting& setting, const char* selector) {
  return SplitSettingLines(BuildSettingText(setting, selector, -1));
}

// The file name with another extension (the companions of an .LDD file).
std::string WithExtension(const std::string& fileName, const std::string& ext) {
  std::filesystem::path p(fileName);
  p.replace_extension(ext);
  return p.string();
}

// The last line gets its CR LF too; an empty list gives an empty text.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

}  // namespace

TLoggerDataSource::TLoggerDataSource() = default;
TLoggerDataSource::~TLoggerDataSource() = default;

// ClassName is virtual, so the log names the derived source that lacks the operation, not this
// base.
void TLoggerDataSource::AbstractCalled(const char* operation) const {
  ProtError(ClassName() + "." + operation + " is not available for this data source");
}

void TLoggerDataSource::ReportCommError(std::int64_t Code) { PostCommEvent(kMsgCommEvent, 6, Code); }

// Fails without a log entry. A source that does not override it fails in ReadSettingBlock, and
// with it in each reader built on that.
bool TLoggerDataSource::SendCommandAndReadAnswer(int, const std::string&, const std::string&, std::string&) {
  return false;
}

bool TLoggerDataSource::ReadDataCount(int, int& Count, void*) {
  AbstractCalled("ReadDataCount");
  // Set to zero so that a caller who overlooks the false result does not go on with an old count.
  Count = 0;
  return false;
}

void TLoggerDataSource::LoggerSettingToText(TSetting& Setting, std::vector<std::string>& Text) {
  Text = PartLines(Setting, "2");
}

bool TLoggerDataSource::AcceptsQQCommand(TSetting&) {
  AbstractCalled("AcceptsQQCommand");
  return false;
}

void TLoggerDataSource::MinimizeSettingText(TSetting&, const std::vector<std::string>&,
                                            const std::vector<std::string>&, std::vector<std::string>&) {}

std::string TLoggerDataSource::MakeCommand(int, const std::string&, const std::string&, const std::string&) {
  return {};
}

void TLoggerDataSource::ChannelSettingToText(TSetting& Setting, std::vector<std::string>& SettingText) {
  SettingText = PartLines(Setting, "3");
}

void TLoggerDataSource::InterfaceSettingToText(TSetting& Setting, std::vector<std::string>& SettingText) {
  SettingText = PartLines(Setting, "1");
}

void TLoggerDataSource::TableSettingToText(TSetting& Setting, std::vector<std::string>& SettingText) {
  SettingText = PartLines(Setting, "4");
}

void TLoggerDataSource::SettingToText(TSetting& Setting, std::vector<std::string>& SettingText, bool) {
  // The short name lines are the device's form only: a file loses nothing.
  WriteSettingText(Setting, SettingText);
}

void TLoggerDataSource::TextToSetting(const std::vector<std::string>& SettingText, TSetting& Setting) {
  ReadSettingText(SettingText, Setting);
}

void TLoggerDataSource::TextToSetting(const std::vector<std::string>& SettingText, TSetting& Setting,
                                      TSettingTextContext& Context) {
  ReadSettingText(SettingText, Setting, Context);
}

// Sends one read command to the address held in the setting itself, so that address must be right
// before the call. False means no answer or a bad checksum, and the setting is then unchanged;
// repeating is left to the callers.
bool TLoggerDataSource::ReadSettingBlock(const std::string& Cmd, TSetting& Setting, const std::string& Param) {
  const int address = Setting.LoggerSetting.Comm.Adresse;
  std::string answer;
  if (!SendCommandAndReadAnswer(address, Cmd, Param, answer)) return false;
  std::vector<std::string> lines = SplitSettingLines(answer);
  // Copied before the check works on the lines, so that the log below shows the answer as it came.
  std::vector<std::string> received = lines;
  std::uint16_t deviceSum = 0, computedSum = 0;
  bool valid = CheckTextChecksum(lines, &deviceSum, &computedSum);
  if (!valid) {
    ProtError("CRC-error reading setting block! CRC from logger: " + IntToText(deviceSum) +
              " CRC calculated: " + IntToText(computedSum));
    ProtWrite("Last block-command: " + Cmd + " Adress: 0x" + IntToHexText(address, 2));
    ProtWrite("Received from logger:");
    ProtWrite(std::string(64, '='));
    // What the device sent may hold a PIN or password.
    for (const std::string& line : SplitSettingLines(HideSettingSecrets(JoinLines(received)))) ProtWrite(line);
    ProtWrite(std::string(64, '='));
    ProtWrite(" ");
    // With the switch set, a block with a wrong sum is still used, but only after the mismatch has
    // been logged.
    valid = IgnoreChecksumErrors.load();
  }
  // Converted only after the check, which has to see the characters as the device sent them.
  for (std::string& line : lines) line = FromDeviceChars(line);
  if (!valid) return false;
  // An answer of one line or none counts as success but leaves the setting as it was.
  if (lines.size() > 1) {
    TextToSetting(lines, Setting);
    // The stored text is made anew from the parsed setting after each block, so it covers all
    // parts read so far. RestoreSettingFromText goes back to this text.
    SettingToText(Setting, Setting.SettingAsText, true);
  }
  return true;
}

// Tries up to three times. Besides filling the setting, a success may change the buffer size used
// from then on.
bool TLoggerDataSource::ReadLoggerSetting(TSetting& Setting) {
  bool ok = false;
  for (int attempt = 0; attempt < 3 && !ok; ++attempt) ok = ReadSettingBlock("LR", Setting, "");
  if (!ok) return false;
  const int reported = Setting.LoggerSetting.Comm.BufferSize;
  // The smallest reported size above 58 wins. Starting from 58, a report of 512 sets 512, a later
  // 256 lowers it to 256, and 1024 then changes nothing. Reports of 58 or less are ignored.
  if (reported > 58 && (LoggerBufferSize == 58 || reported < LoggerBufferSize)) LoggerBufferSize = reported;
  // The special size comes last, so it overrides whatever the device reported.
  if (UseSpecialBufferSize) LoggerBufferSize = SpecialBufferSize;
  Setting.LoggerRead = true;
  return true;
}

bool TLoggerDataSource::WriteLoggerSetting(TSetting&) {
  AbstractCalled("WriteLoggerSetting");
  return false;
}

bool TLoggerDataSource::ReadRestOfIncompleteLogger(TSetting& Setting) {
  // The parts the search left out, in order; the interface part is read
  // whatever became of the logger part.
  const bool missing = !Setting.LoggerRead || !Setting.InterfaceRead || !Setting.ChannelRead || !Setting.TableRead;
  bool ok = true;
  if (!Setting.LoggerRead) ok = ReadLoggerSetting(Setting);
  // The call stands before "&& ok" on purpose: the other way round, a failed logger part would
  // keep the interface part from being read.
  if (!Setting.InterfaceRead) ok = ReadInterfaceSetting(Setting) && ok;
  if (ok && !Setting.ChannelRead) ok = ReadChannelSetting(Setting);
  if (ok && !Setting.TableRead) ok = ReadTableSetting(Setting);
  // Dealer and factory settings have no flag of their own, so they are read on each call that got
  // this far, even when no part was missing.
  if (ok) ok = ReadDealerSetting(Setting);
  if (ok) ok = ReadFactorySetting(Setting);
  MarkDisabledChannels(Setting);
  if (missing && ok) {
    MergeSettingsRead(Setting);
    FinishSettingRead(Setting);
    SetChannelTableNames(Setting);
    SettingChecker().CheckCompleteSetting(Setting);
  }
  return ok;
}

// Needs the logger part first, as the list is sized by its ChannelCount. Asks for all channels in
// one block, up to three times, and then for each channel by itself; when single reading is
// switched on, the block is not tried at all.
bool TLoggerDataSource::ReadChannelSetting(TSetting& Setting) {
  if (!Setting.ChannelSetting) Setting.ChannelSetting = ValuePtr<T_Channels>(std::make_unique<T_Channels>());
  T_Channels& channels = *Setting.ChannelSetting;
  channels.SetLength(Setting.LoggerSetting.ChannelCount);
  // Each channel starts from its defaults, so nothing of an earlier read remains where the device
  // sends no value.
  for (int i = 0; i < channels.Count(); ++i) *channels.GetObject(i) = T_Channel();
  bool ok = false;
  if (!GetSingleChannelRead()) {
    for (int attempt = 1; attempt <= 3 && !ok; ++attempt) {
      ok = ReadSettingBlock("CR", Setting, "");
      if (!ok) ProtWarning(IntToText(attempt) + ". try reading channel setting failed!");
    }
  }
  if (!ok) ok = ReadChannelSettingOneByOne(Setting);
  if (ok) Setting.ChannelRead = true;
  // Done after a failure too, since the list has been resized and reset in any case.
  if (Setting.ChannelSetting) Setting.ChannelSetting->UpdateRaPositions();
  return ok;
}

// The first channel that fails three times ends the read, and channels already read keep their
// values. Eight channels take 8 commands at best and 24 at most. An empty list succeeds without
// sending anything.
bool TLoggerDataSource::ReadChannelSettingOneByOne(TSetting& Setting) {
  const int count = Setting.ChannelSetting ? Setting.ChannelSetting->Count() : 0;
  for (int index = 0; index < count; ++index) {
    bool ok = false;
    for (int attempt = 1; attempt <= 3 && !ok; ++attempt) {
      ok = ReadSettingBlock("CR", Setting, IntToText(index));
      if (!ok) ProtWarning(IntToText(attempt) + ". try reading single channel " + IntToText(index) + " failed!");
    }
    if (!ok) return false;
  }
  return true;
}

bool TLoggerDataSource::ReadChannelsAfterAutoZero(TSetting&, const std::string&) { return true; }

bool TLoggerDataSource::WriteChannelSetting(TSetting&) {
  AbstractCalled("WriteChannelSetting");
  return false;
}

bool TLoggerDataSource::ReadTableSetting(TSetting& Setting) {
  bool ok = false;
  for (int attempt = 0; attempt < 3 && !ok; ++attempt) ok = ReadSettingBlock("TR", Setting, "");
  // The flag is only set, not cleared: after a failed repeat it still tells of the earlier
  // success. The interface part does the same.
  if (ok) Setting.TableRead = true;
  return ok;
}

bool TLoggerDataSource::WriteTableSetting(TSetting&, int) { return true; }

bool TLoggerDataSource::ReadInterfaceSetting(TSetting& Setting) {
  bool ok = false;
  for (int attempt = 0; attempt < 3 && !ok; ++attempt) ok = ReadSettingBlock("IR", Setting, "");
  if (ok) Setting.InterfaceRead = true;
  return ok;
}

bool TLoggerDataSource::WriteInterfaceSetting(TSetting&) { return false; }

// One try for one channel. ChannelRead and the record positions stay as they are, so a caller that
// changes a channel's width this way has to update the positions itself.
bool TLoggerDataSource::ReadLoggerChannel(TSetting& Setting, int& Channel) {
  return ReadSettingBlock("CR", Setting, IntToText(Channel));
}

bool TLoggerDataSource::ReadLoggerMemoryPointer(TSetting&) { return true; }

// Refreshes only the memory state and the status. The logger part is read into a scratch setting,
// so that changes not yet sent to the device are not overwritten; after a failure the setting is
// untouched.
bool TLoggerDataSource::ReadLoggerMemoryByLoggerSetting(TSetting& Setting) {
  TSetting scratch;
  // Copied for the address: ReadSettingBlock takes it from the setting it fills.
  scratch.LoggerSetting = Setting.LoggerSetting;
  scratch.ChannelSetting = ValuePtr<T_Channels>(std::make_unique<T_Channels>());
  if (!ReadLoggerSetting(scratch)) return false;
  Setting.LoggerSetting.Memory.AktBank = scratch.LoggerSetting.Memory.AktBank;
  Setting.LoggerSetting.Memory.Pointer = scratch.LoggerSetting.Memory.Pointer;
  Setting.LoggerSetting.Memory.BankSize = scratch.LoggerSetting.Memory.BankSize;
  Setting.LoggerSetting.Status.Status = scratch.LoggerSetting.Status.Status;
  return true;
}

// Reads all parts whatever the flags say, and each step runs only when the one before succeeded.
// Unlike ReadRestOfIncompleteLogger, it merges and finishes even a partly read setting; only the
// final check needs a full success.
bool TLoggerDataSource::ReadCompleteSetting(TSetting& Setting) {
  bool ok = ReadLoggerSetting(Setting);
  if (ok) ok = ReadChannelSetting(Setting);
  if (ok) ok = ReadTableSetting(Setting);
  if (ok) ok = ReadInterfaceSetting(Setting);
  if (ok) ok = ReadDealerSetting(Setting);
  if (ok) ok = ReadFactorySetting(Setting);
  MarkDisabledChannels(Setting);
  MergeSettingsRead(Setting);
  FinishSettingRead(Setting);
  // Cleared after merging and finishing, so changes these steps make to the setting do not count
  // as the user's.
  Setting.SettingChanged = false;
  if (ok) SettingChecker().CheckCompleteSetting(Setting);
  return ok;
}

bool TLoggerDataSource::ReadTablesContent(TSetting&, int) { return false; }
bool TLoggerDataSource::ReadTablesContentWhenNeeded(TSetting&) { return false; }

bool TLoggerDataSource::WriteCompleteSetting(TSetting&, bool) {
  AbstractCalled("WriteCompleteSetting");
  return false;
}

bool TLoggerDataSource::SetDTXRate(int, int) {
  AbstractCalled("SetDTXRate");
  return false;
}

// Uses the table command with a parameter of its own. There is one try, and TableRead is not set.
bool TLoggerDataSource::ReadLaps(TSetting& Setting) { return ReadSettingBlock("TR", Setting, "255"); }

bool TLoggerDataSource::ReadLoggerName(int, std::string&) {
  AbstractCalled("ReadLoggerName");
  return false;
}

void TLoggerDataSource::StopRecording(int) { AbstractCalled("StopRecording"); }

int TLoggerDataSource::ReadBank(TSetting&, Kanal_Werte_Ptr& Data, std::uint16_t, int&) {
  AbstractCalled("ReadBank");
  // The count is cleared so that a caller finds no values to work on, whatever it does with the
  // result.
  Data.Count = 0;
  return 2;
}

bool TLoggerDataSource::Reset(int, int) {
  AbstractCalled("Reset");
  return false;
}

std::uint8_t TLoggerDataSource::GetError() { return fError; }

bool TLoggerDataSource::ReadChannelValues(TSetting&) {
  AbstractCalled("ReadChannelValues");
  return false;
}

bool TLoggerDataSource::StartAutoReadChannels(TSetting&) { return true; }
void TLoggerDataSource::StopAutoReadChannels(TSetting&) {}
void TLoggerDataSource::GetAutoReadResults(TSetting&, bool& SomethingReceived) { SomethingReceived = false; }

// Writes the setting and its two companions. On failure the user sees the reason and the result is
// false; files written before the failure stay in their new form.
bool TLoggerDataSource::WriteSettingToFile(TSetting& Setting, const std::string& FileName) {
  std::vector<std::string> lines;
  SettingToText(Setting, lines, false);
  std::string error;
  const std::string factoryFile = WithExtension(FileName, ".FLDD");
  const std::string dealerFile = WithExtension(FileName, ".DLDD");
  // A text of nothing but white space counts as absent, so its companion file is deleted, not
  // written.
  const bool factory = !Trim(Setting.FactorySetting).empty(), dealer = !Trim(Setting.DealerSetting).empty();
  // The new files first, each replacing its old one whole; only when all
  // are written do the companions the setting no longer has go. Deleted
  // first, a failed write would lose the old companions with nothing new.
  bool ok = platform::WriteFileAtomic(FileName, JoinLines(lines), &error);
  // After the first failure nothing more is written, so error keeps the reason of that failure. If
  // this companion fails, the main file is new, both old companions remain and nothing is deleted.
  if (ok && factory) ok = platform::WriteFileAtomic(factoryFile, Setting.FactorySetting, &error);
  if (ok && dealer) ok = platform::WriteFileAtomic(dealerFile, Setting.DealerSetting, &error);
  std::error_code ec;
  // With the error code, remove does not throw, and a companion that never existed or can not be
  // deleted does not turn the save into a failure.
  if (ok && !factory) std::filesystem::remove(factoryFile, ec);
  if (ok && !dealer) std::filesystem::remove(dealerFile, ec);
  if (!ok) {
    // The reason names the file: a path, not yet a text of the system.
    ProtError("Writing " + LogPath(FileName) + " failed: " + platform::PathToText(error));
    platform::Ui().ShowMessage(platform::PathToText(error), platform::MessageKind::Error);
  }
  return ok;
}

// A missing or unreadable file gives false without a log entry, and a file that is no setting is
// only logged, so telling the user is up to the caller. In both cases the setting is unchanged.
bool TLoggerDataSource::LoadSettingFromFile(TSetting& Setting, const std::string& FileName,
                                            bool ClearAllObjectsBefore) {
  std::string text;
  if (!std::filesystem::is_regular_file(FileName) || !platform::ReadWholeFile(FileName, text)) return false;
  const std::vector<std::string> lines = SplitSettingLines(text);
  // A file that is no setting would read as an empty one: refused before
  // anything the logger holds is cleared.
  if (!HoldsSettingSection(lines)) {
    ProtError("Can not load file " + LogPath(FileName) + "! It is not a setting file.");
    return false;
  }
  // Without clearing, the file is read over what the logger already holds.
  if (ClearAllObjectsBefore) {
    // Empties the list but keeps the list object for the reader below.
    if (Setting.ChannelSetting) Setting.ChannelSetting->FreeAllChannels();
    Setting.TableSetting.clear();
    Setting.InterfaceSetting.clear();
    Setting.LoggerSetting = TLoggerSetting();
  }
  TextToSetting(lines, Setting);
  std::string companion;
  if (platform::ReadWholeFile(WithExtension(FileName, ".FLDD"), companion)) Setting.FactorySetting = companion;
  if (platform::ReadWholeFile(WithExtension(FileName, ".DLDD"), companion)) Setting.DealerSetting = companion;
  // The file may have brought other channels or widths, so the record positions are worked out
  // anew.
  if (Setting.ChannelSetting) Setting.ChannelSetting->UpdateRaPositions();
  return true;
}

bool TLoggerDataSource::ReadAktualValueString(int, std::string&) {
  AbstractCalled("ReadAktualValueString");
  return false;
}

bool TLoggerDataSource::ReadLoggerIdentifier(int, std::string&) { return false; }
bool TLoggerDataSource::WriteLoggerIdentifier(const std::string&) { return false; }

// Goes back to the setting as last stored as text. Without such a text the whole setting is read
// again, which on a real device means traffic on the link. The changed mark is cleared either way,
// even if that read fails.
void TLoggerDataSource::RestoreSettingFromText(TSetting& Setting) {
  if (!Setting.SettingAsText.empty()) TextToSetting(Setting.SettingAsText, Setting);
  else ReadCompleteSetting(Setting);
  Setting.SettingChanged = false;
}

void TLoggerDataSource::LeereSpeicher(TSetting&) {}
bool TLoggerDataSource::SetTransmitList(TSetting&, const TTransmitList&) { return true; }
void TLoggerDataSource::MergeSettingsWrite(TSetting& Setting) { ShadowSettingWrite(*this, Setting); }
void TLoggerDataSource::MergeSettingsRead(TSetting& Setting) { ShadowSettingRead(*this, Setting); }

// Each source feeds its own decoder, so a record split over two calls is completed only by bytes
// from the same source.
bool TLoggerDataSource::FillString2Channels(TSetting& Setting, std::string_view Data) {
  return LiveDecoder.Fill(Setting, Data);
}

bool TLoggerDataSource::FixLoggerAdress(const std::string&, int) {
  AbstractCalled("FixLoggerAdress");
  return false;
}

void TLoggerDataSource::SendAufzeichnungAus(TSetting&) {}
void TLoggerDataSource::SendAufzeichnungEin(TSetting&) {}
void TLoggerDataSource::PleaseZero() {}
bool TLoggerDataSource::PleaseZeroByName(TSetting&, const std::string&, bool) { return false; }
bool TLoggerDataSource::SendOneSingleParameter(int, int, int, const std::string&, int, const std::string&) {
  return true;
}
bool TLoggerDataSource::FlashProgram(TSetting&, const std::string&, int) { return true; }
bool TLoggerDataSource::SendTableSetCommand(TSetting&, int) { return true; }
bool TLoggerDataSource::SendContrastToDisplay(TSetting&, int) { return true; }
bool TLoggerDataSource::SendBackLightToDisplay(TSetting&, int) { return true; }
bool TLoggerDataSource::SendBrightnessToDisplay(TSetting&, int) { return true; }
bool TLoggerDataSource::MakeSettingPermanent(TSetting&, bool) { return true; }
void TLoggerDataSource::ReleaseComInterface() {}
void TLoggerDataSource::ReAssignComInterface() {}
// The address is left untouched, so it has no meaning after false.
bool TLoggerDataSource::FindDeviceBySerial(std::uint32_t, std::uint8_t&) { return false; }
bool TLoggerDataSource::UploadDataBlock(TSetting&, int, Kanal_Werte_Ptr&) { return true; }
// Succeeds without setting either number, so the caller has to give both a value beforehand.
bool TLoggerDataSource::GetReplayMode(TSetting&, int&, int&) { return true; }
bool TLoggerDataSource::SetReplayMode(TSetting&, int, int) { return true; }
bool TLoggerDataSource::IsCalibrationFile() { return false; }
bool TLoggerDataSource::SendDealerSetting(TSetting&, const std::string&) { return true; }
bool TLoggerDataSource::SendFactorySetting(TSetting&, const std::string&) { return true; }

// Succeeds with an empty text, so that ReadCompleteSetting goes on. It also means that a later
// WriteSettingToFile finds no dealer text and removes the .DLDD companion, so a source that has
// such a setting must override this.
bool TLoggerDataSource::ReadDealerSetting(TSetting& Setting) {
  Setting.DealerSetting.clear();
  return true;
}

// The same for the factory text and its .FLDD companion.
bool TLoggerDataSource::ReadFactorySetting(TSetting& Setting) {
  Setting.FactorySetting.clear();
  return true;
}

bool TLoggerDataSource::SendQuickDownList(TSetting&) { return true; }
int TLoggerDataSource::ReadBluetoothMSecsToWait(TSetting&) { return 0; }
bool TLoggerDataSource::SendBtStartScan(TSetting&) { return true; }
