/*
 * Keeps one device's setting in memory and answers questions about it, passing device traffic on
 * to the data source it was given. Construction fills defaults and may read the logger part; the
 * predicates, block estimate and transmit list then work from that setting alone. The transmit
 * list pairs 32 record slots with a bit set of chosen channels, and the slots can be rebuilt from
 * the bits. Default lists, live objects, the vector size function and the program version are
 * shared by the whole process, each group under its own mutex. Channels are optional, so methods
 * check the collection before using it.
 */
#include "comm/BasicLogger.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <mutex>
#include <set>
#include <vector>

#include "frame/ParamHandler.h"
#include "comm/CommEvents.h"
#include "platform/Cp1252Case.h"
#include "platform/DelphiMath.h"
#include "settings/ChannelValues.h"
#include "settings/FileHelpers.h"
#include "settings/LogClient.h"
#include "settings/MyMemIniFile.h"
#include "settings/SettingTextWriter.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

std::atomic<bool> MemoryDumpMode{false};

namespace {

constexpr int kMaxTransmitChannel = 2047;  // the bit set holds channels 0..2047

// The process-wide default lists, one per numbering scheme: every restore
// overwrites the one of its scheme, every new device object copies the
// offset one.
std::mutex g_defaultsMutex;
// Offsets are multiples of 16. Record 0 takes every second slot, while 0x50 and 0x60 appear once
// each in the 32.
std::array<std::uint8_t, 32> g_offsetDefaults = {0x00, 0x10, 0x00, 0x20, 0x00, 0x30, 0x00, 0x40,
                                                 0x00, 0x10, 0x00, 0x20, 0x00, 0x30, 0x00, 0x50,
                                                 0x00, 0x10, 0x00, 0x20, 0x00, 0x30, 0x00, 0x40,
                                                 0x00, 0x10, 0x00, 0x20, 0x00, 0x30, 0x00, 0x60};
// Same pattern as the offsets, with each value divided by 16.
std::array<std::uint8_t, 32> g_numberDefaults = {0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04,
                                                 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x05,
                                                 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04,
                                                 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x06};

// The device objects that exist, so that a channel's owner can be checked
// before its setting is used.
std::mutex g_liveMutex;
// Holds addresses only, so a stale pointer can be looked up here without being dereferenced.
std::set<const void*> g_liveLoggers;

std::mutex g_vectorSizeMutex;
TVectorSizeFunction g_vectorSize;

std::mutex g_versionMutex;
bool g_versionKnown = false;
std::int32_t g_packedVersion = 0;

// Channel n sits in word n / 32 at bit n % 32: channel 33 is word 1, bit 1. Numbers outside
// 0..2047 read as not set, which keeps the index inside the array.
bool TestBit(const TTransmitList& list, int n) {
  if (n < 0 || n > kMaxTransmitChannel) return false;
  return (list.ChannelsToTransmit[static_cast<std::size_t>(n / 32)] >> (n % 32)) & 1u;
}

void SetBit(TTransmitList& list, int n) {
  if (n < 0 || n > kMaxTransmitChannel) return;
  list.ChannelsToTransmit[static_cast<std::size_t>(n / 32)] |= 1u << (n % 32);
}

int InterfaceKind(const TInterfaceComponent& i) { return i.Data.Typ; }

// The text split at every separator (empty fields kept).
std::vector<std::string> SplitFields(std::string_view text, char separator) {
  // There is one field more than there are separators: "a,,b" gives three with an empty middle
  // one, and an empty text gives one empty field. Callers may therefore rely on at least one
  // element.
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    fields.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return fields;
    start = at + 1;
  }
}

// Negative values become 0 and large ones the 32-bit maximum, so the later cast to int keeps the
// value.
std::int64_t Clamp32(std::int64_t v) {
  return std::clamp<std::int64_t>(v, 0, std::numeric_limits<std::int32_t>::max());
}

}  // namespace

void SetVectorSizeFunction(TVectorSizeFunction fn) {
  std::lock_guard lock(g_vectorSizeMutex);
  g_vectorSize = std::move(fn);
}
TVectorSizeFunction CurrentVectorSizeFunction() {
  std::lock_guard lock(g_vectorSizeMutex);
  return g_vectorSize;
}

// Registers the object as live, sets defaults, then goes as far as the arguments allow. Without a
// data source it stops before a channel collection is created; without ReadLogger it takes the
// connection as Via_Comm with no traffic. Only a successful read derives the connection from the
// kind of source.
TBasicLogger::TBasicLogger(TLoggerDataSource* aLoggerDataSource, int aAdress, bool ReadLogger) {
  {
    std::lock_guard lock(g_liveMutex);
    g_liveLoggers.insert(static_cast<const void*>(this));
  }
  DeviceID = -1;
  TLoggerStrLength& len = Setting.LoggerSetting.StrLength;
  len.Name = 16;
  len.Dimension = 5;
  len.Prefix = 2;
  len.SensorInfo = 16;
  len.SensorSerNum = 8;
  Setting.LoggerSetting.Comm.BufferSize = 58;
  // This back pointer is one reason the object must stay at its address.
  Setting.PointerToLogger = this;
  TransmitList.ChannelsToTransmit.fill(0);
  {
    std::lock_guard lock(g_defaultsMutex);
    TransmitList.TransmitArray = g_offsetDefaults;
  }
  WasAvailable = false;
  ActiveReading = false;
  Setting.LoggerSetting.Name = "unknown";
  fConnected = TConnected::Via_Nothing;
  fLDataSource = aLoggerDataSource;
  if (!aLoggerDataSource) return;

  Setting.LoggerSetting.Comm.Adresse = aAdress;
  Setting.LoggerSetting.Comm.DTXBaud = 0;
  Setting.ChannelSetting = ValuePtr<T_Channels>(std::make_unique<T_Channels>());
  Setting.InterfaceSetting.clear();
  Setting.TableSetting.clear();
  if (!ReadLogger) {
    fConnected = TConnected::Via_Comm;
    return;
  }
  if (fLDataSource->ReadLoggerSetting(Setting)) {
    // The source is told apart by its class name as text, so renaming one of these classes means
    // changing this too. A source with another name leaves the connection at Via_Nothing even
    // though the read succeeded.
    const std::string cls = fLDataSource->ClassName();
    if (cls == "TLDataSourceComm") fConnected = TConnected::Via_Comm;
    else if (cls == "TLDataSourceFile") fConnected = TConnected::Via_File;
  } else {
    fConnected = TConnected::Via_Nothing;
    // The address makes unread devices distinguishable: address 10 turns "unknown" into
    // "unknown_0x0A".
    Setting.LoggerSetting.Name = Setting.LoggerSetting.Name + "_0x" + IntToHexText(aAdress, 2);
    PostCommEvent(kMsgCommEvent, 18, aAdress);
  }
}

TBasicLogger::~TBasicLogger() {
  {
    // The object leaves the live set before its setting is freed, so a lookup from now on gets
    // nullptr and not a setting being torn down.
    std::lock_guard lock(g_liveMutex);
    g_liveLoggers.erase(static_cast<const void*>(this));
  }
  FreeSetting(Setting);
}

// The pointer is only compared with the live set until it is known to be present; the cast comes
// after that. The lock covers the lookup alone, so the caller must see to it that the object
// outlives the use of the result.
TSetting* TBasicLogger::SettingOfLiveLogger(const void* Logger) {
  if (!Logger) return nullptr;
  std::lock_guard lock(g_liveMutex);
  if (!g_liveLoggers.count(Logger)) return nullptr;
  return &static_cast<TBasicLogger*>(const_cast<void*>(Logger))->Setting;
}

void TBasicLogger::SetLoggerAdresse(int Value) {
  // The new address has to be in the setting before the write, because the data source takes it
  // from there. The old one is kept for a failed write or a missing source.
  const int old = Setting.LoggerSetting.Comm.Adresse;
  Setting.LoggerSetting.Comm.Adresse = Value;
  Setting.LoggerSetting.Comm.SendOnlyComm = true;
  if (!fLDataSource || !fLDataSource->WriteLoggerSetting(Setting)) Setting.LoggerSetting.Comm.Adresse = old;
}

std::string TBasicLogger::Identifier() const { return platform::Cp1252UpperText(LoggerIdText(Setting)); }

bool TBasicLogger::IsDisplay() const { return Setting.LoggerSetting.Version.Typ == 255; }

bool TBasicLogger::IsPandowLogger() const {
  const TLoggerVersion& v = Setting.LoggerSetting.Version;
  return v.HardwareNr == 9 && (v.RevisionsNr == 10 || v.RevisionsNr == 12) && v.HW_Typ == 0;
}

bool TBasicLogger::IsIntelFormat() const { return (Setting.LoggerSetting.Status.Mode & 0x40) != 0; }

bool TBasicLogger::IsSioToCan() const {
  const TLoggerVersion& v = Setting.LoggerSetting.Version;
  return v.HW_Typ == 10 && v.HardwareNr == 8;
}

// ComType is a 1-based index into the interface list: 2 looks at element 1, and kinds 1 and 6
// count as CAN. When it points at no interface, the answer is true as long as the interfaces have
// not been read and false afterwards.
bool TBasicLogger::IsConnectedOverCan() const {
  bool result = !Setting.InterfaceRead;
  const int n = Setting.LoggerSetting.Comm.ComType;  // signed byte
  const int count = static_cast<int>(Setting.InterfaceSetting.size());
  if (n > 0 && n <= count) {
    const int kind = InterfaceKind(Setting.InterfaceSetting[static_cast<std::size_t>(n - 1)]);
    result = kind == 1 || kind == 6;
  }
  return result;
}

bool TBasicLogger::IsBluetoothLogger() const {
  // An interface list that was not read proves nothing, so the answer stays false until then.
  if (!Setting.InterfaceRead) return false;
  return std::any_of(Setting.InterfaceSetting.begin(), Setting.InterfaceSetting.end(), [](const auto& i) {
    return InterfaceKind(i) == 8 || InterfaceKind(i) == 9;
  });
}

bool TBasicLogger::IsTraskoLogger() const { return Setting.LoggerSetting.Memory.Compression == 4; }

bool TBasicLogger::IsTireModule() const {
  const TLoggerVersion& v = Setting.LoggerSetting.Version;
  return v.HW_Typ == 12 && v.HardwareNr == 8;
}

bool TBasicLogger::IsVaroskUnit() const {
  return platform::Cp1252UpperText(Setting.LoggerSetting.Version.FW_Name).find("Q_BAG") != std::string::npos;
}

// The search runs through all channels without stopping, so the last one named "RecTime" wins.
// Blanks around the name are ignored.
std::int64_t TBasicLogger::RecordedTimeInSeconds() const {
  const T_Channels* channels = Setting.ChannelSetting.get();
  if (!channels) return 0;
  const T_Channel* found = nullptr;
  for (int i = 0; i < channels->Count(); ++i)
    if (TrimView(channels->GetObject(i)->Data.Name.Name.view()) == "RecTime") found = channels->GetObject(i);
  if (!found) return 0;
  const double value = GetChannelValue(found);
  // The limit lies just below the 64-bit maximum of about 9.22e18, so the rounded value fits. NaN,
  // infinity and larger values give 0, the same as a missing channel.
  if (!std::isfinite(value) || std::fabs(value) > 9.0e18) return 0;
  return platform::DelphiRound(value);
}

int TBasicLogger::RecordingChannels() const {
  const T_Channels* channels = Setting.ChannelSetting.get();
  int n = 0;
  if (channels)
    for (int i = 0; i < channels->Count(); ++i)
      if (channels->GetObject(i)->SwitchedOn()) ++n;
  return n;
}

// Kind 5 is counted here but skipped by GetCanRFIntefaceName, so this count can be larger than the
// number of names that method can deliver.
int TBasicLogger::NumberOfCanInts() const {
  return static_cast<int>(std::count_if(Setting.InterfaceSetting.begin(), Setting.InterfaceSetting.end(),
                                        [](const auto& i) {
                                          const int k = InterfaceKind(i);
                                          return k == 1 || k == 4 || k == 5 || k == 6;
                                        }));
}

// Works in stages, each able to replace the result of the one before: fill level from the pointer,
// bank count for certain memory kinds, stop address, scaling for the quick partial download, and
// last the memory dump. The order matters, since the scaling needs the final normal count and a
// dump must ignore all of it.
int TBasicLogger::ComputeBlocksToDownload() {
  const TLoggerMemory& m = Setting.LoggerSetting.Memory;
  const TLoggerStatus& st = Setting.LoggerSetting.Status;
  // Here a block is 64 pointer units. Pointer 129 leaves remainder 1 and gives 2 blocks; pointer
  // 130 leaves 2 and gives 3.
  std::int64_t blocks = m.Pointer / 64;
  std::int64_t r = m.Pointer % 64;
  if (r > 0) --r;
  if (r > 0) ++blocks;  // a remainder of exactly 1 adds no block

  const int kind = m.Compression;
  // These kinds count whole banks, and a started bank counts as one more. With AktBank 7, Pointer
  // 10 and AnzBank 8 the result is 8; with AktBank 8 the sum 9 is cut to 8.
  if (kind == 1 || (kind >= 3 && kind <= 11)) {
    blocks = m.AktBank;
    if (m.Pointer > 0) ++blocks;
    blocks = std::min<std::int64_t>(blocks, m.AnzBank);
  }
  // With this mode bit set and at least one pass through the memory counted, the stop address
  // replaces the fill level worked out above.
  if ((st.Mode & 0x8000) && m.SpeicherLaeufe > 0) blocks = m.StopAdresse;

  if ((st.SubTyp & 0x10000) && GetQuickPartlyDownload() && !Setting.ChannelQuickDownList.empty()) {
    TVectorSizeFunction vectorSize;
    {
      // The function is copied and then called without the lock. Calling it under the mutex would
      // deadlock as soon as it asked for CurrentVectorSizeFunction, because the mutex is not
      // recursive.
      std::lock_guard lock(g_vectorSizeMutex);
      vectorSize = g_vectorSize;
    }
    if (!vectorSize) {
      ProtWarning("Quick partial download: no vector size available, all blocks are read");
    } else if (T_Channels* channels = Setting.ChannelSetting.get()) {
      // Must be measured before the channels are switched, as it is the divisor for the share of
      // data that remains.
      const int before = vectorSize(*this);
      std::vector<std::int32_t> modes;
      // The complete mode words are saved because the switching below is only a trial. They are
      // written back after the second measurement, so the setting keeps the user's channel
      // selection.
      for (int i = 0; i < channels->Count(); ++i) modes.push_back(channels->GetObject(i)->Data.Status.Mode);
      for (int i = 0; i < channels->Count(); ++i) channels->GetObject(i)->SetSwitchedOn(false);
      // Indexes that do not fit the current channel list are passed over, since the list itself is
      // filled without a range check.
      for (std::int32_t index : Setting.ChannelQuickDownList)
        if (index >= 0 && index < channels->Count()) channels->GetObject(index)->SetSwitchedOn(true);
      const int after = vectorSize(*this);
      // With no channel switched on there is no data to share out, and the division below would be
      // by zero.
      if (before == 0) {
        blocks = 0;
      } else {
        // The blocks shrink in proportion to the vector size. 100 blocks with 12 bytes before and
        // 5 after give 41.67; the fraction exceeds 1 / BankSize for a bank size of 256, so 42 are
        // read. A smaller fraction is dropped, and a bank size of 0 skips the rounding up.
        const double x = static_cast<double>(blocks) * after / before;
        const double whole = std::trunc(x);
        blocks = static_cast<std::int64_t>(whole);
        if (m.BankSize != 0 && x - whole > 1.0 / m.BankSize) ++blocks;
      }
      for (int i = 0; i < channels->Count(); ++i) channels->GetObject(i)->Data.Status.Mode = modes[static_cast<std::size_t>(i)];
    }
  }

  // A dump counts the whole memory in units of 32768: 1024 banks of 65536 give 2048 blocks. Kinds
  // 5 to 11 count one block for each bank instead.
  if (MemoryDumpMode) {
    // The sizes come from the device: computed in 64 bits, so a large memory
    // cannot wrap around into a small or negative count.
    blocks = static_cast<std::int64_t>(m.AnzBank) * m.BankSize / 32768;
    if (kind >= 5 && kind <= 11) blocks = m.AnzBank;
  }
  return static_cast<int>(Clamp32(blocks));
}

bool TBasicLogger::ReadChannels() { return fLDataSource && fLDataSource->ReadChannelValues(Setting); }

// Like the other operations, it reports failure when no data source is set, so callers need not
// check for one.
bool TBasicLogger::Reset(int Grad) {
  return fLDataSource && fLDataSource->Reset(Setting.LoggerSetting.Comm.Adresse, Grad);
}

void TBasicLogger::StopRecording() {
  if (fLDataSource) fLDataSource->StopRecording(Setting.LoggerSetting.Comm.Adresse);
}

bool TBasicLogger::Available() {
  if (!fLDataSource) return false;
  // The expected text is built from the setting before asking. Its first two characters are the
  // address, the third is "h" and the serial number starts at position 3, which the substr calls
  // below depend on.
  const std::string expected = LoggerIdText(Setting);
  const int address = Setting.LoggerSetting.Comm.Adresse;
  std::string answer;
  if (!fLDataSource->ReadLoggerIdentifier(address, answer)) return false;
  // An all-zero serial number means unknown. Then whatever answer arrives is accepted, and its
  // digits are stored in the setting, so the next call compares against them: "0Ah00001234"
  // supplies 00001234. The length checks keep substr from throwing on a short text.
  if (expected.size() >= 11 && expected.substr(3, 8) == "00000000") {
    // The serial number is not known yet: the answer tells it.
    const std::string serial = answer.size() >= 4 ? answer.substr(3, 8) : std::string();
    Setting.LoggerSetting.Version.SerienNr = HexTextToInt(serial);
    return true;
  }
  if (platform::Cp1252EqualNoCase(answer, expected)) return true;
  ProtWrite("LoggerID read but unexpected! Adress: 0x" + IntToHexText(address, 2) + " ID read: " + answer +
            " ID expected: " + expected);
  return false;
}

std::string TBasicLogger::GetCanRFIntefaceName(int Number) const {
  // Counts matching interfaces only, so Number is not an index into InterfaceSetting. With kinds
  // 8, 1, 4 the number 1 names the third interface. A negative or too large number gives an empty
  // text.
  int seen = 0;
  for (const TInterfaceComponent& i : Setting.InterfaceSetting) {
    const int k = InterfaceKind(i);
    if (k != 1 && k != 4 && k != 6) continue;
    if (seen++ == Number) return i.Data.Name.str();
  }
  return {};
}

void TBasicLogger::SetLoggerOfChannels() {
  T_Channels* channels = Setting.ChannelSetting.get();
  if (!channels) return;
  for (int i = 0; i < channels->Count(); ++i) {
    TLoggerChannel& d = channels->GetObject(i)->Data;
    // An owner already entered stays, even if it is another device object.
    if (!d.MyLogger) d.MyLogger = this;
  }
}

// ---- transmit list ----

void TBasicLogger::ClearTransmitList() {
  // 255 marks a free slot, which AddChannelNrToTransmitList leaves out when it collects the
  // records in use.
  TransmitList.TransmitArray.fill(255);
  TransmitList.ChannelsToTransmit.fill(0);
}

// Both conditions are needed: a memory kind from 4 to 11 and software number 3 or higher. The
// answer selects the unit of the slot values, so it must not change between filling a list and
// using it.
bool TBasicLogger::UsesRecordNumbers() const {
  const int kind = Setting.LoggerSetting.Memory.Compression;
  return kind >= 4 && kind <= 11 && Setting.LoggerSetting.Version.SoftwareNr >= 3;
}

// The same position gives both forms: 0x35 is record number 3, or offset 0x30. The low four bits
// are the place inside the record and drop out. Without a channel the result is record 0.
int TBasicLogger::RecordOfChannel(int index) const {
  const T_Channels* channels = Setting.ChannelSetting.get();
  const T_Channel* ch = channels ? channels->GetObject(index) : nullptr;
  const std::int32_t pos = ch ? ch->Data.User.PosInRARecord : 0;
  if (UsesRecordNumbers()) return (pos >> 4) & 0xFF;
  // The design states the offset once as "mod 255" and once as "and 0xFF";
  // the device's records are 256 bytes apart in their offsets, so and 0xFF.
  return pos & 0xF0;
}

// Collects the distinct records already in the slots, adds the one holding this channel, and
// spreads them again over all 32 slots. Channels in the same record share one entry. Number 0 and
// numbers beyond the channel count change nothing.
void TBasicLogger::AddChannelNrToTransmitList(std::uint16_t ChannelNumber) {
  const T_Channels* channels = Setting.ChannelSetting.get();
  const int count = channels ? channels->Count() : 0;
  if (ChannelNumber == 0 || ChannelNumber > count) return;
  std::vector<std::uint8_t> collected;
  for (std::uint8_t v : TransmitList.TransmitArray)
    if (v != 255 && std::find(collected.begin(), collected.end(), v) == collected.end()) collected.push_back(v);
  const auto record = static_cast<std::uint8_t>(RecordOfChannel(ChannelNumber - 1));
  if (std::find(collected.begin(), collected.end(), record) == collected.end()) collected.push_back(record);
  // At least the new record is in the list, so c is never 0 and the modulo below is defined. With
  // 0x10 and 0x20 collected, slot 1 gets 0x20, slot 2 gets 0x10, and so on in turn.
  const std::size_t c = collected.size();
  // Slot j (1-based) takes element (j mod c) + 1: the cycle starts with the
  // second collected value.
  for (std::size_t j = 1; j <= 32; ++j) TransmitList.TransmitArray[j - 1] = collected[j % c];
  // The bit remembers the channel itself, which the slots cannot tell. Removal rebuilds the list
  // from these bits.
  SetBit(TransmitList, ChannelNumber);
}

// The channel's record cannot simply be deleted, because other channels may live in it. The list
// is cleared and built anew from the remaining bits; records that no bit stands for, such as
// restored defaults, disappear with it. Removing the last channel leaves every slot at 255.
void TBasicLogger::RemoveChannelNrFromTransmitList(std::uint16_t ChannelNumber) {
  if (!TestBit(TransmitList, ChannelNumber)) return;
  const TTransmitList copy = TransmitList;
  ClearTransmitList();
  for (int n = 0; n <= kMaxTransmitChannel; ++n)
    if (n != ChannelNumber && TestBit(copy, n)) AddChannelNrToTransmitList(static_cast<std::uint16_t>(n));
}

// Cycles through the records from 0 up to the one holding the last channel. For a last position of
// 0x35 the slots become 0, 16, 32, 48, 0, ... with offsets, or 0, 1, 2, 3, 0, ... with numbers.
// Without channels every slot is 0. The result also becomes the shared default of its scheme.
bool TBasicLogger::RestoreDefaultTransmitList() {
  const T_Channels* channels = Setting.ChannelSetting.get();
  std::int32_t last = 0;
  if (channels && channels->Count() > 0) last = channels->GetObject(channels->Count() - 1)->Data.User.PosInRARecord;
  std::array<std::uint8_t, 32> values{};
  {
    std::lock_guard lock(g_defaultsMutex);
    std::array<std::uint8_t, 32>& target = UsesRecordNumbers() ? g_numberDefaults : g_offsetDefaults;
    const int step = UsesRecordNumbers() ? 1 : 16;
    const int top = UsesRecordNumbers() ? ((last & 0xFFF) >> 4) : ((last & 0xFF) & ~0xF);
    int v = 0;
    for (std::uint8_t& slot : target) {
      slot = static_cast<std::uint8_t>(v);
      v = v + step > top ? 0 : v + step;
    }
    values = target;
  }
  // Clearing also empties the channel bits, so TransmitListIsEmpty is true after a restore
  // although the slots are filled.
  ClearTransmitList();
  TransmitList.TransmitArray = values;
  return fLDataSource ? fLDataSource->SetTransmitList(Setting, TransmitList) : false;
}

bool TBasicLogger::TransmitListIsEmpty() const {
  return std::all_of(TransmitList.ChannelsToTransmit.begin(), TransmitList.ChannelsToTransmit.end(),
                     [](std::uint32_t w) { return w == 0; });
}

// ---- quick-download list ----

void TBasicLogger::EmptyQuickDownList() { Setting.ChannelQuickDownList.clear(); }

// The list stays in ascending order. Duplicates are kept; in the block estimate they only switch
// the same channel on twice.
void TBasicLogger::AddChannelToQuickDownList(int Number) {
  std::vector<std::int32_t>& list = Setting.ChannelQuickDownList;
  list.push_back(Number);
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    for (std::size_t i = 1; i < list.size(); ++i)
      if (list[i - 1] > list[i]) {
        std::swap(list[i - 1], list[i]);
        exchanged = true;
      }
  }
}

// ---- free functions ----

bool IsKitTevrin(const TBasicLogger* logger) {
  if (!logger) return false;
  const TLoggerVersion& v = logger->Setting.LoggerSetting.Version;
  return v.HardwareNr == 7 && v.GotKitLine && v.HW_Typ == 3;
}

// The channel's own bit is enough, even without a logger. Otherwise one of the two type bits in
// 0xC must be set, and the low four bits of P3 pick the interface, 0-based. An index beyond the
// list means not hidden.
bool IsChannelParamHidden(const TBasicLogger* logger, const T_Channel* channel) {
  if (!channel) return false;
  const TLoggerChannel& d = channel->Data;
  if (d.Status.Mode & 0x4000) return true;
  if ((d.Status.Typ & 0xC) == 0 || !logger) return false;
  const std::int32_t k = d.Params.P3 & 15;
  const TIntArray& ints = logger->Setting.InterfaceSetting;
  return k < static_cast<std::int32_t>(ints.size()) && (ints[static_cast<std::size_t>(k)].Data.ModeNew & 0x40) != 0;
}

bool SameTransmitList(const TTransmitList& A, const TTransmitList& B) {
  // The free-slot value 255 takes part like a record, so a cleared list differs from a filled one.
  // The channel bits are not compared.
  const std::set<std::uint8_t> a(A.TransmitArray.begin(), A.TransmitArray.end());
  const std::set<std::uint8_t> b(B.TransmitArray.begin(), B.TransmitArray.end());
  return a == b;
}

std::string TransmitListToHex(const TTransmitList& list) {
  std::string text;
  for (std::uint8_t v : list.TransmitArray) text += IntToHexText(v, 2);
  return text;
}

// Only ever sets Disabled and never clears it, so results from several texts add up. The caller
// has to reset the flags first.
void MarkDisabledChannelsFromText(T_Channels& Channels, const std::string& Text) {
  TMyMemIniFile ini("", false);
  ini.SetStrings(SplitSettingLines(Text));
  for (int i = 0; i < Channels.Count(); ++i) {
    // The section is "3" and the channel index as two hex digits: index 10 is looked up in "30A".
    const std::string section = "3" + IntToHexText(i, 2);
    T_Channel* ch = Channels.GetObject(i);
    if (!ini.ValueExists(section, "1")) continue;
    if (platform::Cp1252UpperText(ch->Data.Name.Name.view()) != "N/A") continue;
    const std::string value = SpaceAfterCommas(ini.ReadString(section, "1", ",,,,,,,,,,"));
    const std::vector<std::string> fields = SplitFields(value, ',');
    // The third field is the mode in hex. When it is missing or blank the channel stays as it is,
    // since an empty mode would otherwise pass for one without the two bits.
    if (fields.size() < 3 || Trim(fields[2]).empty()) continue;
    const std::int32_t mode = HexTextToInt(Trim(fields[2]));
    if ((mode & 0xC0) == 0) ch->Disabled = true;
  }
}

void MarkDisabledChannels(TSetting& Setting) {
  T_Channels* channels = Setting.ChannelSetting.get();
  if (!channels) return;
  // Flags from an earlier run are cleared first. After that the dealer and the factory text can
  // each disable a channel, and neither can enable it again.
  for (int i = 0; i < channels->Count(); ++i) channels->GetObject(i)->Disabled = false;
  const auto status = static_cast<std::uint32_t>(Setting.LoggerSetting.Status.Status);
  if ((status & 0x10000000u) && !Setting.DealerSetting.empty())
    MarkDisabledChannelsFromText(*channels, Setting.DealerSetting);
  if ((status & 0x20000000u) && !Setting.FactorySetting.empty())
    MarkDisabledChannelsFromText(*channels, Setting.FactorySetting);
}

namespace {
// Packs three words of the version text, one byte apart. Five words use the last three:
// "2020.1.3.4.5" gives 3 × 65536 + 4 × 256 + 5 = 197637. Other lengths use words 2 to 4, with
// missing words as 0.
std::int32_t ReadOwnPackedVersion() {
  const std::string text = GetFileVersionText(ExeFileName(), "ProductVersion");
  std::vector<std::int32_t> words;
  for (const std::string& w : SplitFields(text, '.')) words.push_back(TextToInt(w));
  auto word = [&](std::size_t n) { return n <= words.size() ? words[n - 1] : 0; };
  if (words.size() == 5) return word(3) * 65536 + word(4) * 256 + word(5);
  return word(2) * 65536 + word(3) * 256 + word(4);
}
}  // namespace

bool ProgramOlderThan(std::int32_t MinVersion) {
  std::int32_t packed;
  {
    // The version is read at the first call and kept. Holding the lock during the read makes other
    // threads wait for the value, so they do not read it a second time.
    std::lock_guard lock(g_versionMutex);
    if (!g_versionKnown) {
      g_packedVersion = ReadOwnPackedVersion();
      g_versionKnown = true;
    }
    packed = g_packedVersion;
  }
  // An equal version does not count as older.
  return MinVersion > packed;
}

void SetProgramVersionForTesting(std::int32_t packed) {
  std::lock_guard lock(g_versionMutex);
  // A negative value clears the known flag, which makes the next ProgramOlderThan read the real
  // version.
  g_versionKnown = packed >= 0;
  g_packedVersion = packed >= 0 ? packed : 0;
}

std::string MinVersionText(std::int32_t MinVersion) {
  // Unsigned, so that the shifts bring in no sign bits. 197637 becomes "xxxx.x.3.4.5".
  const auto v = static_cast<std::uint32_t>(MinVersion);
  return "xxxx.x." + IntToText((v >> 16) & 0xFF) + "." + IntToText((v >> 8) & 0xFF) + "." + IntToText(v & 0xFF);
}
