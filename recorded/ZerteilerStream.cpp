// Compression kind 7: the CAN stream. Every frame goes into the store of its
// identifier; each store is then resampled at the rate its frame intervals
// show most often, and its channels are cut out of the resampled frames.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "comm/BasicLogger.h"
#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "recorded/FileRewrite.h"
#include "recorded/ParallelJobs.h"
#include "recorded/StreamMemClass.h"
#include "recorded/Zerteiler.h"
#include "settings/ChannelFunctions.h"
#include "settings/LogClient.h"
#include "settings/SettingsServices.h"
#include "settings/TextHelpers.h"

namespace fs = std::filesystem;

namespace {

// A record is 16 bytes, so a 512-byte sector holds 32. Bytes 0 to 2 carry the time stamp, byte 3
// the bus number plus one in its upper half, bytes 4 to 7 the identifier with its flags, and bytes
// 8 to 15 the frame data.
constexpr int kRecord = 16;
// The identifier takes the low 29 bits of its dword. Above it, bit 31 marks an extended
// identifier, and bit 30 together with an all-ones identifier marks an overflow of the time stamp.
constexpr std::uint32_t kIdMask = 0x1FFFFFFF;

// Little-endian read that works on any host and alignment. The casts come before the shifts
// because a byte of 0x80 or more shifted by 24 as int would run into the sign bit.
std::uint32_t Dword(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}


// std::nearbyint in the default rounding mode (halves to even), without
// the library call for the numbers a stamp gives.
double RoundHalfEven(double x) {
  constexpr double kShift = 6755399441055744.0;  // 1.5 * 2^52
  // Near 1.5 * 2^52 neighbouring doubles are exactly 1 apart, so the addition itself rounds x to a
  // whole number and the subtraction brings it back: 2.5 gives 2, 3.5 gives 4. The two operations
  // must not be folded by relaxed floating-point options. NaN fails both comparisons and goes to
  // the library call, as larger numbers do.
  if (x > -1e15 && x < 1e15) return (x + kShift) - kShift;
  return std::nearbyint(x);
}

// The bytes in memory are little-endian on every host, which ExtractRun and the grid file count on
// when the frame is read again with LittleEndianQword.
void PutQword(std::uint8_t* p, std::uint64_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &v, 8);
  } else {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
}

// The digits are a minimum width: 0x12 with 3 digits becomes "012", while a wider number is not
// cut. A negative internal key cast to unsigned comes out with eight digits.
std::string StreamHexText(std::uint32_t v, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", digits, v);
  return buf;
}

std::string Rate3(double v) { return FormatC("%.3f", v); }

// Rate with trailing zeros and a trailing point removed.
std::string RateShort(double v) {
  // The three decimals guarantee a point, so stripping zeros stops there and leaves the whole part
  // alone: "100.000" becomes "100." and then "100", "12.500" becomes "12.5".
  std::string s = Rate3(v);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// True for either direction. Channels that fail this test are treated as internal ones, which are
// matched by channel number and record position instead of by identifier.
bool ZerteilerStreamIsCan(const TLoggerChannel& d) { return (d.Status.Typ & (ChTypCanIn | ChTypCanOut)) != 0; }

// Indexed by the same counter as FrequencyField, as is the table of names below, so the order of
// all three belongs together. Each rate is half the one before; the two end counters, for
// intervals outside the range, still map to a usable rate.
const double kCounterRates[13] = {6400, 3200, 1600, 800, 400, 200, 100, 50, 25, 12.5, 6.25, 3.125, 1.5625};
const char* const kCounterNames[13] = {"Too high:  ", "3200 Hz:   ", "1600 Hz:   ", "800 Hz:    ", "400 Hz:    ",
                                       "200 Hz:    ", "100 Hz:    ", "50 Hz:     ", "25 Hz:     ", "12 1/2 Hz: ",
                                       "6 1/4 Hz:  ", "3 1/8 Hz:  ", "Too low:   "};

// With nothing to write the file is still created, which WriteStatisticChannels needs for its
// final renaming. The result of fclose counts as well, since buffered bytes may fail to reach the
// disk only then.
void WriteWhole(const std::string& name, const std::vector<std::uint8_t>& data, std::size_t used, bool append) {
  if (!append) RemoveFileToRewrite(name);
  std::FILE* f = std::fopen(name.c_str(), append ? "ab" : "wb");
  if (!f) {
    // The text is taken at once, because the logging that follows could change errno.
    const std::string message = std::strerror(errno);
    JobLogError("Decompress IO-error: " + message);
    throw EZerteilerError(message);
  }
  const std::size_t written = used > 0 ? std::fwrite(data.data(), 1, used, f) : 0;
  const bool closed = std::fclose(f) == 0;
  if (written != used || !closed) {
    const std::string text = SettingsServices().TranslatorText(2000007);
    JobLogError(text + " Filename: " + name + " write attempt: " + std::to_string(used) + " written: " + std::to_string(written));
    throw EZerteilerError(text);
  }
}

// A file written in pieces through one handle: created (replacing an older
// one) with the first piece, so that no piece leaves no file.
class TAppendingFile {
 public:
  // `files` says whether an older file may be there to write over.
  TAppendingFile(std::string name, const TRunFiles& files) : name_(std::move(name)), files_(files) {}
  // A handle is still open here only when Close was not reached, as after an exception. The file
  // is cut to the bytes that arrived; errors are dropped, since a destructor must not throw.
  ~TAppendingFile() {
    if (file_.Fd < 0) return;
    CutRewrittenFile(file_, total_);
    ::close(file_.Fd);
  }
  // A copy would own the same descriptor and close it a second time.
  TAppendingFile(const TAppendingFile&) = delete;
  TAppendingFile& operator=(const TAppendingFile&) = delete;
  // Stays true after Close, so FillCanFileToRate can ask afterwards whether a grid was written at
  // all.
  bool Opened() const { return opened_; }
  void Write(const std::uint8_t* data, std::size_t used) {
    if (file_.Fd < 0) {
      file_ = files_.OpenFirst(name_);
      if (file_.Fd < 0) {
        const std::string message = std::strerror(errno);
        JobLogError("Decompress IO-error: " + message);
        throw EZerteilerError(message);
      }
      opened_ = true;
    }
    const std::size_t written = WriteFileBytes(file_.Fd, data, used);
    // Counted before the check, so that after a short write the destructor cuts the file at what
    // really got there.
    total_ += written;
    if (written != used) Fail(used, written);
  }
  void Close() {
    if (file_.Fd < 0) return;
    const TRewriteFile f = file_;
    // The member is emptied before anything can throw; otherwise the destructor would cut and
    // close the same descriptor again after a Fail.
    file_ = TRewriteFile{};
    const bool cut = CutRewrittenFile(f, total_);
    if (::close(f.Fd) != 0 || !cut) Fail(0, 0);
  }

 private:
  // Logs the details and throws the translated text. Close passes 0 and 0 because its failure does
  // not belong to one particular piece.
  void Fail(std::size_t used, std::size_t written) {
    const std::string text = SettingsServices().TranslatorText(2000007);
    JobLogError(text + " Filename: " + name_ + " write attempt: " + std::to_string(used) + " written: " + std::to_string(written));
    throw EZerteilerError(text);
  }
  std::string name_;
  // Held by reference: the object behind it has to outlive this one.
  const TRunFiles& files_;
  TRewriteFile file_;
  std::uint64_t total_ = 0;
  bool opened_ = false;
};

}  // namespace

// ---------------------------------------------------------------------------
// Preparation

void SetStreamSampling(TBasicLogger& logger) {
  TLoggerSetting& ls = logger.Setting.LoggerSetting;
  // The recorded rate has to be saved before the next line overwrites it. From then on
  // SamplingRate is 12800, the grid rate WriteStatisticChannels uses and the fallback of
  // SelectStreamRate.
  ls.OrgSampling = ls.SamplingRate;
  ls.SamplingRate = 12800;
  if (T_Channels* ch = logger.Channels())
    for (int i = 0; i < ch->Count(); ++i) ch->GetObject(i)->Data.Status.MainSampling = 12800;
}

// Appends a pair of channels per CAN interface, time first and identifier second. With 10 channels
// and 2 interfaces, indexes 10 and 11 belong to interface 1, 12 and 13 to interface 2.
// StreamDataRecord finds them by this order at the end of the list.
void AddStatisticChannels(TBasicLogger& logger) {
  T_Channels* ch = logger.Channels();
  if (!ch) ch = &logger.Setting.ChannelSetting.emplace();
  const int n = ch->Count();
  // The second to last channel is the time channel of the last pair, so a name starting with
  // "T_Ch" there means the pairs exist and a repeated call adds nothing.
  if (n >= 2 && StartsWith(ch->GetObject(n - 2)->Data.Name.Name.str(), "T_Ch")) return;
  const int interfaces = logger.NumberOfCanInts();
  ch->SetLength(n + 2 * interfaces);
  for (int k = 0; k < interfaces; ++k) {
    for (int j = 0; j < 2; ++j) {
      const int index = n + 2 * k + j;
      T_Channel& c = *ch->GetObject(index);
      ClearChannel(c, logger.Setting.LoggerSetting.SamplingRate);
      TLoggerChannel& d = c.Data;
      d.Status.Typ = 32;
      d.Status.SubTyp |= 0x80;
      c.SetSwitchedOn(true);
      // The factor of the time channel is a first value: when statistic channels are wanted,
      // DecompressKind7 later puts the time constant of the stream into Calibration.M1.
      d.Calc.Calibration = j == 0 ? TCalibration{0.000001f, 0, 0, 1} : TCalibration{1, 0, 0, 1};
      if (j == 0) d.Name.Dimension = "sec";
      d.Name.Name = (j == 0 ? "T_Ch_" : "ID_Ch_") + std::to_string(k + 1);
      d.Status.Resolution = 32;
      d.User.Storage = -4;
      d.Status.Sampling = 12800;
      d.User.ChannelNr = index + 1;
      d.User.Extension = ChannelFileExtension(logger.LoggerAdresse(), index + 1).substr(1);
    }
  }
}

void TZerteiler::SetupStreamChannels() {
  SetStreamSampling(*Logger);
  AddStatisticChannels(*Logger);
  const TLoggerSetting& ls = Logger->Setting.LoggerSetting;
  const TLoggerMemory& m = ls.Memory;
  // Full banks before the last one plus the fill level of the last, in sectors of 512 bytes: 3
  // blocks, a bank size of 65536 and a pointer of 1024 give (2 * 65536 + 1024) / 512 = 258. The
  // cast keeps the product out of 32-bit arithmetic. DecompressKind7 reports the count as the
  // total of its reading progress.
  SectorCount = (static_cast<std::int64_t>(Logger->BlocksToDownload() - 1) * m.BankSize + m.Pointer) / 512;
  // With this mode bit and at least one memory pass the size follows from the stop address instead
  // of the pointer. A stop address of 4 and banks of 65536 bytes give (262144 - 512) / 512 = 511,
  // less 2 is 509.
  if ((ls.Status.Mode & 0x8000) && m.SpeicherLaeufe > 0)
    SectorCount = static_cast<std::int64_t>(std::trunc((static_cast<double>(m.StopAdresse) * m.BankSize - 512) / 512)) - 2;
  const bool statistics = GetCreateStatisticChannels();
  if (T_Channels* ch = Logger->Channels()) {
    for (int i = 0; i < ch->Count(); ++i) {
      T_Channel& c = *ch->GetObject(i);
      const TLoggerChannel& d = c.Data;
      const std::string name = d.Name.Name.str();
      // Channels are only switched on here, none off: a CAN channel with an identifier takes part
      // even if it was off before. SwitchOffEmptyChannels sorts out at the end which of them got
      // data.
      const bool on = c.SwitchedOn() || (ZerteilerStreamIsCan(d) && d.Params.P1 != 0) ||
                      (statistics && (StartsWith(name, "ID_Ch") || StartsWith(name, "T_Ch")));
      c.SetSwitchedOn(on);
    }
  }
  StreamBaseIDsWanted.clear();
  StreamExtendedIDsWanted.clear();
}

// Collects each identifier and bus once, in separate lists for base and extended identifiers,
// because the same number can occur as both. The bus in the low four bits of P3 counts from zero
// like the bus StreamDataRecord derives.
void TZerteiler::BuildWantedLists() {
  StreamBaseIDsWanted.clear();
  StreamExtendedIDsWanted.clear();
  for (int i = 0; i < Channels->Count(); ++i) {
    const TLoggerChannel& d = Channels->GetObject(i)->Data;
    if (!ZerteilerStreamIsCan(d) || d.Params.P1 == 0) continue;
    const TStreamID id{d.Params.P1, d.Params.P3 & 0xF};
    auto& list = (d.Status.Mode & 0x800) ? StreamExtendedIDsWanted : StreamBaseIDsWanted;
    if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
  }
}

// Internal keys are negative and always pass, as does everything while stream statistics are
// shown. Two empty lists mean no restriction, but one empty list does not: with base identifiers
// listed and no extended ones, every extended frame is refused.
bool TZerteiler::IsStreamIDWanted(int id, int bus, bool extended) const {
  if (id < 0 || showStreamStatistics_) return true;
  if (StreamBaseIDsWanted.empty() && StreamExtendedIDsWanted.empty()) return true;
  const auto& list = extended ? StreamExtendedIDsWanted : StreamBaseIDsWanted;
  return std::find(list.begin(), list.end(), TStreamID{id, bus}) != list.end();
}

// ---------------------------------------------------------------------------
// Records

void TZerteiler::CheckStreamHeader(const std::uint8_t* r) {
  // The header is recognised by zero bytes 1 and 2 and by the top three bits of byte 7 being 011.
  // Without it the time constant is unknown, so the run ends here instead of producing wrong
  // rates.
  const bool header = r[1] == 0 && r[2] == 0 && (r[7] >> 5) == 0x3;
  if (!header) throw EZerteilerError("Invalid first record in stream recording!");
  if (r[0] == 254) throw EZerteilerError("Unsupported stream version found: 254");
  // The time constant is a 32-bit number; a length beyond 4 bytes says no more.
  const int len = std::min(r[3] & 0xF, 4);
  std::uint32_t ns = 0;
  // The number is little-endian, hence the walk from the last byte to the first: 40 06 00 00 with
  // length 4 gives 0x640 = 1600 nanoseconds, a tick of 0.0000016 seconds. A length of 0 leaves ns
  // at 0 and is refused below.
  for (int i = len - 1; i >= 0; --i) ns = (ns << 8) | r[8 + i];
  // Every frame interval is divided by it.
  if (ns == 0) throw EZerteilerError("Invalid first record in stream recording!");
  StreamTimeConstant = ns / 1000000000.0;
}

// The complete handling of a data record. DecompressKind7 repeats the plain case inline for speed,
// so stamp, bus, key and the update of LastTimeStamp have to stay the same in both places.
void TZerteiler::StreamDataRecord(const std::uint8_t* r) {
  const std::uint32_t d = Dword(r + 4);
  const int id = static_cast<int>(d & kIdMask);
  const int bus = (r[3] >> 4) - 1;
  const bool extended = (d & 0x80000000u) != 0;
  if (static_cast<std::uint32_t>(id) == kIdMask && (d & 0x40000000u)) {
    // The stamp in a record has only 24 bits. This marker says it has wrapped; it carries no frame
    // and leaves LastTimeStamp as it is.
    ++TimeOverFlow;
    return;
  }
  if (id == 0) return;
  // Each overflow adds 2^24 ticks: after 2 overflows the bytes 10 00 00 mean 33554432 + 16 =
  // 33554448. The 64-bit counter keeps the product from overflowing in long recordings.
  const std::int64_t stamp = TimeOverFlow * 16777216 + (r[0] | r[1] << 8 | r[2] << 16);
  // A backwards stamp brings a warning but the frame is kept. LastTimeStamp then takes the smaller
  // value, so the following frames are compared with that one.
  if (stamp < LastTimeStamp)
    ProtWarning("Decompressor: Suspicious stream data: Timestamp jumped backwards. Previous stamp: " +
                std::to_string(LastTimeStamp) + " current stamp: " + std::to_string(stamp));
  if (statisticChannelsWanted_) {
    // The statistic pairs are the last switched-on channels. With 10 of them, 2 interfaces and bus
    // 1 this gives 10 + 2 - 4 = 8 for the time and 9 for the identifier. It holds as long as the
    // pairs stay complete and at the end.
    const int k = AnzahlEingeschaltet + 2 * bus - 2 * Logger->NumberOfCanInts();
    const std::uint32_t ident = static_cast<std::uint32_t>(id);
    StoreValue(k + 1, &ident, 4);
    // The stamp is stored with 8 bytes and the identifier with 4. WriteStatisticChannels reads the
    // two files in that proportion.
    StoreValue(k, &stamp, 8);
  }
  StoreStreamFrame(id, bus, r + 8, stamp, extended);
  LastTimeStamp = stamp;
}

void TZerteiler::StreamInternalRecord(const std::uint8_t* r) {
  // Eight zero bytes are an empty record. It is skipped before its zero stamp could look like a
  // jump backwards.
  if (std::all_of(r, r + 8, [](std::uint8_t b) { return b == 0; })) return;
  const std::int64_t stamp = TimeOverFlow * 16777216 + (r[0] | r[1] << 8 | r[2] << 16);
  if (stamp < LastTimeStamp)
    ProtWarning("Decompressor: Suspicious stream data: Timestamp jumped backwards. Previous stamp: " +
                std::to_string(LastTimeStamp) + " current stamp: " + std::to_string(stamp));
  // Negative keys keep internal channels apart from CAN identifiers. Adding one before the sign
  // change lets number 0 become -1, which StoreChannels matches with channel number 1.
  const int key = -static_cast<int>((Dword(r + 4) & kIdMask) + 1);
  StoreStreamFrame(key, -1, r + 8, stamp, false);
  LastTimeStamp = stamp;
}

// Looks in one slot picked by the key before anything slower. A slot with the right key and no
// store means the identifier is not wanted, so the frame is dropped without another search; a
// different key there only means that the slot has to be filled anew.
void TZerteiler::StoreStreamFrame(int id, int bus, const std::uint8_t* data, std::int64_t stamp, bool extended) {
  const std::uint64_t key = StoreKey(id, bus, extended);
  const TStoreSlot& slot = SlotOf(key);
  TStreamMemClass* store = slot.Key == key ? slot.Store : WantedStreamStore(id, bus, extended, key);
  if (store) store->AddFrame(stamp, static_cast<std::int64_t>(LittleEndianQword(data)));
}

TStreamMemClass* TZerteiler::WantedStreamStore(int id, int bus, bool extended, std::uint64_t key) {
  TStoreSlot& slot = SlotOf(key);
  if (!IsStreamIDWanted(id, bus, extended)) {
    // Whether an identifier is wanted does not change during the run.
    slot = TStoreSlot{key, nullptr};
    return nullptr;
  }
  return FindOrCreateStreamStore(id, bus, extended, key, slot);
}

// The map knows every store, the slots only the ones used lately. When two keys share a slot they
// displace each other there, and the map finds the existing store again instead of creating a
// second one.
TStreamMemClass* TZerteiler::FindOrCreateStreamStore(int id, int bus, bool extended, std::uint64_t key, TStoreSlot& slot) {
  if (auto it = storeIndex_.find(key); it != storeIndex_.end()) {
    slot = TStoreSlot{key, it->second};
    return it->second;
  }
  try {
    auto store = std::make_unique<TStreamMemClass>();
    store->SetCanIDToLog(id);
    store->fCanBus = bus;
    store->SetExtendedID(extended);
    store->SetMemorySize(TStreamMemClass::kStandardSize);
    // The header record comes first in the stream, so the time constant is already the recorded
    // one when a store is created.
    store->SetCanTimeConst(StreamTimeConstant);
    store->WrittenThisRun = &writtenThisRun_;
    std::string name;
    if (id < 0) {
      name = "Ch_" + std::to_string(-id);
      ProtWrite("Created StreamMemClassObject for internal channel " + name);
    } else if (extended) {
      name = "0x" + StreamHexText(static_cast<std::uint32_t>(id), 8);
    } else {
      name = "0x" + StreamHexText(static_cast<std::uint32_t>(id), 3);
      ProtWrite("Created StreamMemClassObject for identifier 0x" + StreamHexText(static_cast<std::uint32_t>(id), 3) +
                " Can port: " + std::to_string(bus + 1));
    }
    // The same identifier on a second bus gets files of its own.
    const fs::path folder = fs::path(FileName).parent_path();
    std::string stem = (folder / name).string();
    // Identifier 0x123 on the first bus gets the stem "0x123", on the second "0x123_P2". Base and
    // extended identifiers of the same number already differ in their digits, "0x123" against
    // "0x00000123".
    for (const auto& s : TempStreamArray)
      if (s->FTimeStampFileName == stem) stem += "_P" + std::to_string(bus + 1);
    store->SetTimeStampFileName(stem);
    // The array owns the store; the map and the slots hold plain pointers. These stay valid while
    // the array grows, because the object itself does not move, but they must be cleared before
    // the array is.
    TempStreamArray.push_back(std::move(store));
    storeIndex_[key] = TempStreamArray.back().get();
    slot = TStoreSlot{key, TempStreamArray.back().get()};
    return TempStreamArray.back().get();
  } catch (const std::exception& e) {
    // The slot is left untouched on failure, so this frame is lost but the next one of the same
    // identifier tries again.
    ProtError("GetStreamMemClassForId excepted! ID: " + StreamHexText(static_cast<std::uint32_t>(id), 8) + " Error: " + e.what());
    return nullptr;
  }
}

// ---------------------------------------------------------------------------
// Rates and resampling

double TZerteiler::SelectStreamRate(const TStreamMemClass& store, bool report) {
  // Used when no counter holds anything, for instance when a store has no interval to count.
  double rate = Logger->Setting.LoggerSetting.SamplingRate;
  int best = 0;
  // The walk goes from the slowest rate to the fastest and replaces the choice only for a larger
  // count, so on a tie the slower rate wins: 40 intervals at 50 Hz and 40 at 100 Hz select 50 Hz.
  for (int c = TStreamMemClass::TooLow; c >= TStreamMemClass::TooHigh; --c) {
    if (store.FrequencyField[static_cast<std::size_t>(c)] > best) {
      best = store.FrequencyField[static_cast<std::size_t>(c)];
      rate = kCounterRates[c];
    }
  }
  if (report) {
    const std::uint32_t id = static_cast<std::uint32_t>(store.FCanIDToLog);
    ProtWrite("");
    ProtWrite("Spreading of frequencies of can stream for identifier 0x" + StreamHexText(id, store.FExtendedID ? 8 : 3) + ":");
    for (int c = TStreamMemClass::TooLow; c >= TStreamMemClass::TooHigh; --c)
      ProtWrite(std::string(kCounterNames[c]) + std::to_string(store.FrequencyField[static_cast<std::size_t>(c)]));
    ProtWrite("Rate selected: " + Rate3(rate));
    ProtWrite("");
  }
  return rate;
}

// Puts each frame in the grid slot nearest to its time and repeats the previous frame in the slots
// between. With ticks of 1.6 microseconds and 100 Hz the factor is 0.00016: stamp 62500 lands in
// slot 10, stamp 81250 in slot 13, and slots 11 and 12 repeat the frame of slot 10. Slots before
// the first frame stay zero.
void TZerteiler::FillCanFileToRate(TStreamMemClass& store, TFillScratch& scratch) {
  const double rate = SelectStreamRate(store, false);
  const double factor = store.CanTimeConst * rate;
  const std::string stem = store.FTimeStampFileName;
  // A sixth of the memory budget, rounded down to whole 8-byte frames and never less than one: a
  // budget of 1000000 gives 166664 bytes or 20833 slots.
  const std::size_t chunk = std::max<std::size_t>(static_cast<std::size_t>(std::nearbyint(MemoryBudget / 6.0)) / 8 * 8, 8);
  const std::size_t capacity = chunk / 8;
  // A store whose frames are all still in memory wrote them as ".rec"
  // already and fills straight into ".CAN"; else the frames are read back
  // from its files and the grid goes to ".CAN_", renamed at the end.
  const bool inMemory = store.KeptFrames() > 0;
  const std::string outName = inMemory ? stem + ".CAN" : stem + ".CAN_";
  std::error_code ec;
  // A fill file an earlier run left behind goes (the folder was listed
  // before the first store file was written).
  if (writtenThisRun_.MayExist(stem + ".CAN_")) fs::remove(stem + ".CAN_", ec);
  // The channels are cut out of each piece of the grid as it is written,
  // so the grid is not read back.
  const std::vector<TStreamExtraction> plan = ExtractionPlan(store);
  // The grid grows as far as it is used, at most one chunk, and serves
  // every store of the run. Bytes below `touched` may hold values; all
  // above are zero.
  std::vector<std::uint8_t>& output = scratch.Output;
  std::size_t& touched = scratch.Touched;
  // The scratch memory may come from another store. Clearing as far as `touched` is enough, and it
  // is needed, because unwritten slots are expected to be zero.
  std::fill(output.begin(), output.begin() + static_cast<std::ptrdiff_t>(std::min(touched, output.size())), 0);
  touched = 0;
  TAppendingFile out(outName, writtenThisRun_);
  // `base` is the first slot of the window held in memory, `last` the slot of the latest accepted
  // frame and `highest` the furthest slot filled. -1 means none yet, so an empty store flushes
  // nothing.
  std::int64_t base = 0, last = -1, highest = -1;
  std::uint64_t lastData = 0;
  const std::int64_t cap = static_cast<std::int64_t>(capacity);
  // Grows at least twofold and never beyond one chunk. Growing may move the memory, so a pointer
  // into `output` is stale after this call.
  auto room = [&](std::size_t bytes) {
    if (output.size() >= bytes) return;
    output.resize(std::min(std::max({bytes, 2 * output.size(), std::size_t{65536}}), chunk), 0);
  };
  // Writes slots `base` to `upTo`, cuts the channels out of them and clears the window. Moving
  // `base` on is left to the caller; the last call, with `highest`, writes the partly filled
  // window.
  auto flush = [&](std::int64_t upTo) {
    const std::size_t used = upTo >= base ? static_cast<std::size_t>(upTo - base + 1) * 8 : 0;
    if (used > 0) {
      room(used);
      JobLogWrite("Writing filled CAN data file: " + outName);
      out.Write(output.data(), used);
      ExtractFrames(plan, output.data(), used / 8);
    }
    std::fill(output.begin(), output.begin() + static_cast<std::ptrdiff_t>(std::min(touched, output.size())), 0);
    touched = 0;
  };
  // Slots [index, index + n) of the grid get the same frame.
  auto put = [&](std::int64_t index, std::int64_t n, std::uint64_t value) {
    while (n > 0) {
      // Windows are written in order until the one holding the index is reached. With 100 slots
      // and base 0, index 250 writes 0 to 99 and 100 to 199 and sets base to 200.
      while (index - base >= cap) {
        flush(base + cap - 1);
        base += cap;
      }
      // A run across the end of the window is split here; the rest goes on in the next round after
      // a flush.
      const std::int64_t here = std::min(n, base + cap - index);
      const std::size_t at = static_cast<std::size_t>(index - base) * 8;
      const std::size_t end = at + static_cast<std::size_t>(here) * 8;
      room(end);
      std::uint8_t* o = output.data() + at;
      for (std::int64_t k = 0; k < here; ++k, o += 8) PutQword(o, value);
      touched = std::max(touched, end);
      highest = std::max(highest, index + here - 1);
      index += here;
      n -= here;
    }
  };
  // Frame f: its stamp at stamps + f * stride, its data at data + f * stride.
  auto frames = [&](const std::uint8_t* stamps, const std::uint8_t* data, std::size_t stride, std::size_t count) {
    // Most frames land one or a few slots behind the previous one, inside
    // the grid memory taken so far: they are written here at once; every
    // other case takes `put`.
    std::uint8_t* grid = output.data();
    std::int64_t gridSlots = std::min(static_cast<std::int64_t>(output.size() / 8), cap);
    for (std::size_t f = 0; f < count; ++f) {
      const std::int64_t stamp = static_cast<std::int64_t>(LittleEndianQword(stamps + stride * f));
      const std::uint64_t value = LittleEndianQword(data + stride * f);
      const double y = static_cast<double>(stamp) * factor;
      std::int64_t index;
      if (y > -1e15 && y < 1e15) [[likely]] {
        index = static_cast<std::int64_t>(RoundHalfEven(y));
      } else {
        const double x = RoundHalfEven(y);
        // Converting a number outside the integer range, or NaN, is undefined, so the value is
        // limited first and a non-finite one becomes slot 0.
        index = std::isfinite(x) ? static_cast<std::int64_t>(std::clamp(x, -1e15, 1e15)) : 0;
      }
      const std::int64_t slot = index - base;
      // A frame in the same slot as the previous one, or in an earlier slot of the window, fails
      // this test and is written over the old content by `put`. So of two frames in one slot the
      // later one stays.
      if (index > last && slot >= 0 && slot < gridSlots) [[likely]] {
        // The previous frame is held up to this one.
        std::int64_t k = last >= 0 ? last + 1 - base : slot;
        // The start of the gap cannot lie before the window: `base` moves only inside `put`, and
        // `last` is then set to a slot of the new window.
        for (; k < slot; ++k) PutQword(grid + 8 * k, lastData);
        PutQword(grid + 8 * slot, value);
        touched = std::max(touched, static_cast<std::size_t>(slot + 1) * 8);
        highest = std::max(highest, index);
        last = index;
        lastData = value;
        continue;
      }
      // The previous frame is held up to this one.
      if (last >= 0 && index > last + 1) put(last + 1, index - last - 1, lastData);
      // That slot has already been written to the file. The frame is left out and `last` stays, so
      // the next frame still continues from the accepted one.
      if (index < base) {
        JobLogWarning("Timestamp jumped backwards!!!  Identifier: " + StreamHexText(static_cast<std::uint32_t>(store.FCanIDToLog), 8) +
                    "  Index: " + std::to_string(index));
        continue;
      }
      put(index, 1, value);
      last = index;
      lastData = value;
      // `put` may have enlarged and moved the output, so the pointer and the limit of the quick
      // path are fetched again.
      grid = output.data();
      gridSlots = std::min(static_cast<std::int64_t>(output.size() / 8), cap);
    }
  };
  if (inMemory) {
    // Kept frames lie interleaved in memory, the stamp in the first 8 bytes and the data behind
    // it, while the files hold them apart. Hence the different strides in the two calls of
    // `frames`.
    frames(store.KeptFrameData(), store.KeptFrameData() + 8, TStreamMemClass::kFrame, store.KeptFrames());
    flush(highest);
    out.Close();
    // No grid at all leaves no ".CAN", as the renaming would.
    if (!out.Opened()) fs::remove(outName, ec);
    store.ReleaseMemory();
    return;
  }
  // The files are read in pieces of the chunk, shared out among the
  // threads that resample at once (the piece does not change the grid).
  const std::size_t piece = std::max<std::size_t>(chunk / static_cast<std::size_t>(std::max(storeWorkers_, 1)) / 8 * 8, 8);
  std::vector<std::uint8_t>& stamps = scratch.Stamps;
  std::vector<std::uint8_t>& data = scratch.Data;
  if (stamps.size() != piece) {
    stamps.assign(piece, 0);
    data.assign(piece, 0);
  }
  std::ifstream tme(stem + ".TME", std::ios::binary), can(stem + ".CAN", std::ios::binary);
  for (;;) {
    tme.read(reinterpret_cast<char*>(stamps.data()), static_cast<std::streamsize>(piece));
    can.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(piece));
    const std::size_t gotT = static_cast<std::size_t>(tme.gcount()), gotC = static_cast<std::size_t>(can.gcount());
    if (gotT == 0 && gotC == 0) break;
    // Both files hold 8 bytes per frame, so equal reads have to return equal lengths. A difference
    // means that stamps and data no longer belong together.
    if (gotT < gotC) throw EZerteilerError("Error reading time channel!");
    if (gotC < gotT) throw EZerteilerError("Error reading ID channel!");
    frames(stamps.data(), data.data(), 8, gotT / 8);
    if (gotT < piece) break;
  }
  tme.close();
  can.close();
  flush(highest);
  out.Close();
  // The order matters: the raw ".CAN" has to move to ".rec" before the grid takes its name, or the
  // recorded frames would be overwritten. Both inputs and the output are closed before this.
  fs::remove(stem + ".rec", ec);
  fs::rename(stem + ".CAN", stem + ".rec", ec);
  if (fs::exists(outName)) fs::rename(outName, stem + ".CAN", ec);
}

// Gives indexes into ChannelArray. A CAN store matches by identifier, kind and bus. An internal
// store matches its head by channel number and then the channels up to 7 positions behind it: a
// head at 16 takes 17 to 23. These have to follow the head in the array, since its position is
// known only once it has been met.
std::vector<int> TZerteiler::StoreChannels(const TStreamMemClass& store) const {
  std::vector<int> result;
  int internalPos = -1;
  for (int i = 0; i < AnzahlEingeschaltet; ++i) {
    const TLoggerChannel& d = ChannelArray[static_cast<std::size_t>(i)]->Data;
    bool belongs = false;
    if (store.FCanIDToLog >= 0) {
      belongs = (d.Status.Typ & ChTypCanIn) && d.Params.P1 == store.FCanIDToLog &&
                ((d.Status.Mode & 0x800) != 0) == store.FExtendedID && (d.Params.P3 & 0xF) == store.fCanBus;
    } else if (d.User.ChannelNr == -store.FCanIDToLog && !ZerteilerStreamIsCan(d)) {
      belongs = true;
      internalPos = d.User.PosInRARecord;
    } else if (internalPos >= 0 && !ZerteilerStreamIsCan(d) && d.User.PosInRARecord > 0 && d.User.PosInRARecord > internalPos &&
               d.User.PosInRARecord < internalPos + 8) {
      belongs = true;
    }
    if (belongs) result.push_back(i);
  }
  return result;
}

std::vector<TZerteiler::TStreamExtraction> TZerteiler::ExtractionPlan(const TStreamMemClass& store) const {
  std::vector<TStreamExtraction> plan;
  for (int i : StoreChannels(store)) {
    const TLoggerChannel& d = ChannelArray[static_cast<std::size_t>(i)]->Data;
    int bits, start;
    // P2 packs the signal: the start bit in the low byte, the length in bits 8 to 14 and the byte
    // order in bit 15. So 0x9008 means 16 bits from bit 8, big-endian.
    const bool bigEndian = ZerteilerStreamIsCan(d) && (d.Params.P2 & 0x8000);
    if (ZerteilerStreamIsCan(d)) {
      bits = (d.Params.P2 >> 8) & 0x7F;
      start = d.Params.P2 & 0xFF;
      // Start 15 with 8 bits becomes 8, start 7 with 12 bits becomes 4. The result can fall
      // outside the frame for odd settings; ExtractRun then gives zeros.
      if (bigEndian && (start & 7) && d.Status.Resolution > 7) start -= (bits - 1) % 8;
    } else {
      // Internal values take whole bytes at their place in the group of eight: a resolution of 12
      // reads 16 bits, and position 18 starts at byte 2, which is bit 16.
      bits = (d.Status.Resolution + 7) / 8 * 8;
      start = (d.User.PosInRARecord % 8) * 8;
    }
    // No shift or copy may leave the 64-bit frame.
    TStreamExtraction e;
    e.Index = i;
    e.Bits = std::clamp(bits, 0, 64);
    e.Bytes = std::min((e.Bits + 7) / 8, 8);
    e.Start = start;
    e.Reverse = bigEndian && e.Bytes >= 2;
    // The stored size follows the resolution, not the number of bits cut out. It picks the
    // function in kExtractRuns, so it has to stay between 1 and 8.
    e.Len = std::clamp((d.Status.Resolution + 7) / 8, 1, 8);
    plan.push_back(e);
  }
  return plan;
}

namespace {

// The low `len` bytes of v, least significant first.
template <int Len>
void PutLow(std::uint8_t* out, std::uint64_t v) {
  // A copy of constant size becomes a single store for these lengths; the other lengths and
  // big-endian hosts take the loop.
  if constexpr (std::endian::native == std::endian::little && (Len == 1 || Len == 2 || Len == 4 || Len == 8)) {
    std::memcpy(out, &v, Len);
  } else {
    for (int n = 0; n < Len; ++n) out[n] = static_cast<std::uint8_t>(v >> (8 * n));
  }
}

// One channel's values of `count` grid frames into `out`, `Len` bytes each:
// the bits cut out of the frame, the bytes of a big-endian value turned
// round, a signed value of at most 4 bytes sign-extended from its sign bit
// (signBits > 0) as the channel buffers store it.
template <int Len>
void ExtractRun(std::uint8_t* out, const std::uint8_t* frames, std::size_t count, int start, std::uint64_t mask,
                int reverseShift, int signBits) {
  // Shifting a 64-bit number by a negative count or by 64 and more is undefined. Such a start
  // reads with shift 0 and an empty mask instead, so the values come out as 0.
  const bool inRange = start >= 0 && start < 64;
  const int shift = inRange ? start : 0;
  const std::uint64_t m = inRange ? mask : 0;
  // A width of 32 needs no extension because it fills the word, and shifting by 32 for the fill
  // bits would be undefined.
  const bool extend = Len <= 4 && signBits > 0 && signBits < 32;
  const std::uint32_t signBit = extend ? std::uint32_t{1} << (signBits - 1) : 0;
  // With 12 sign bits the sign bit is 0x800 and the fill 0xFFFFF000, so 0xFFE becomes 0xFFFFFFFE,
  // which is -2.
  const std::uint32_t fill = extend ? ~0u << signBits : 0;
  for (std::size_t f = 0; f < count; ++f, out += Len) {
    std::uint64_t v = (LittleEndianQword(frames + 8 * f) >> shift) & m;
    // The swap moves the value's bytes to the top of the word and the shift brings them down
    // again: 0x3412 with two bytes becomes 0x1234 after a shift of 48.
    if (reverseShift >= 0) v = __builtin_bswap64(v) >> reverseShift;
    if (extend) {
      std::uint32_t x = static_cast<std::uint32_t>(v);
      if constexpr (Len < 4) x &= (std::uint32_t{1} << (8 * Len)) - 1;
      if (x & signBit) x |= fill;
      v = x;
    }
    PutLow<Len>(out, v);
  }
}

using TExtractRun = void (*)(std::uint8_t*, const std::uint8_t*, std::size_t, int, std::uint64_t, int, int);
// One loop per stored length, so that the length is a constant inside it. Entry 0 is empty and
// must not be reached, which the limits on Len in ExtractionPlan take care of.
constexpr TExtractRun kExtractRuns[9] = {nullptr,         ExtractRun<1>, ExtractRun<2>, ExtractRun<3>, ExtractRun<4>,
                                         ExtractRun<5>,   ExtractRun<6>, ExtractRun<7>, ExtractRun<8>};

}  // namespace

void TZerteiler::ExtractFrames(const std::vector<TStreamExtraction>& plan, const std::uint8_t* frames, std::size_t count) {
  // Channel by channel: each channel's values go to its buffer in the
  // frames' order (the files do not depend on the order in which the
  // buffers fill).
  for (const TStreamExtraction& e : plan) {
    if (e.Index < 0 || e.Index >= AnzahlEingeschaltet) continue;
    const std::size_t u = static_cast<std::size_t>(e.Index);
    // A shift by 64 is undefined, so a full-width value gets its mask separately.
    const std::uint64_t mask = e.Bits < 64 ? (std::uint64_t{1} << e.Bits) - 1 : ~std::uint64_t{0};
    // The value's own bytes turned round; bytes beyond them are zero
    // (masked).
    const int reverseShift = e.Reverse ? 64 - 8 * e.Bytes : -1;
    const int signBits = signBits_[u] > 0 && e.Len <= 4 ? signBits_[u] : 0;
    const TExtractRun run = kExtractRuns[e.Len];
    Kanal_Werte_Ptr& k = ChannelMemory[u];
    for (std::size_t f = 0; f < count;) {
      // Whole values that still fit: 5 free bytes take 2 values of 2 bytes.
      const std::int64_t fit = (k.ByteSize - k.Count) / e.Len;
      if (!(ShiftNeeded && Dropped[u] < DropCounts[u]) && fit > 0) {
        // As many as the buffer has room for go straight into it.
        const std::size_t n = std::min(count - f, static_cast<std::size_t>(fit));
        run(buffers_[u].get() + k.Count, frames + 8 * f, n, e.Start, mask, reverseShift, signBits);
        k.Count += static_cast<std::int32_t>(n * static_cast<std::size_t>(e.Len));
        lastLen_[u] = e.Len;
        f += n;
        continue;
      }
      // A full buffer (flushed by the store) or values still to drop.
      std::uint8_t b[8];
      // The value is handed to Put without sign extension; the bulk branch above extends by itself
      // because it writes into the buffer directly.
      run(b, frames + 8 * f, 1, e.Start, mask, reverseShift, 0);
      // While several stores are resampled at once, other threads are filling the other channels'
      // buffers. So the full buffer is emptied here together with the channels of this store
      // alone, before Put adds the value.
      if (storeJobsParallel_ && k.Count + e.Len > k.ByteSize) FlushStoreChannels(plan);
      Put(u, b, e.Len);
      ++f;
    }
  }
}

void TZerteiler::FlushStoreChannels(const std::vector<TStreamExtraction>& plan) {
  // As Write(false) would, for this store's channels; the lines come from
  // the decompressing thread (WriteFlushLines).
  JobLogMarker(kFlushBegins);
  if (!Initialisiert) return;
  std::vector<int> channels;
  for (const TStreamExtraction& e : plan)
    if (e.Index >= 0 && e.Index < AnzahlEingeschaltet) channels.push_back(e.Index);
  // Ascending order is required by WriteFlushLines, which moves through the channel numbers only
  // forwards within one flush.
  std::sort(channels.begin(), channels.end());
  channels.erase(std::unique(channels.begin(), channels.end()), channels.end());
  try {
    for (int i : channels) {
      if (ChannelMemory[static_cast<std::size_t>(i)].Count <= 0) continue;
      JobLogMarker(i);
      WriteChannelFile(i, false, false);
    }
  } catch (const EZerteilerError&) {
    throw;
  } catch (const std::exception& e) {
    // Any other exception is logged with the job it happened in and turned into EZerteilerError,
    // the type the branch above passes on unchanged.
    JobLogError("Decompress IO-error: " + std::string(e.what()) + " Last job: " + LastJobOfThread());
    throw EZerteilerError(e.what());
  }
  JobLogMarker(kFlushEnds);
}

std::string TZerteiler::ChannelWriteLine(int i) const {
  return "Writing channel " + ChannelArray[static_cast<std::size_t>(i)]->Data.Name.Name.str() + " to file " + ChannelFileName(i);
}

// Turns the markers of a flush into the protocol lines that a flush of all channels would give. If
// channels 2 and 3 are pending and the store writes channel 5, marker 5 brings the lines for 2, 3
// and 5, and the end marker those still pending behind it. The begin and end codes must not
// coincide with a channel index.
void TZerteiler::WriteFlushLines(int code) {
  if (code == kFlushBegins) {
    ProtWrite("Writing decompressed channels " + FileName);
    flushLineNext_ = 0;
    return;
  }
  const int upTo = code == kFlushEnds ? AnzahlEingeschaltet : std::min(code, AnzahlEingeschaltet);
  for (; flushLineNext_ < upTo; ++flushLineNext_) {
    const std::size_t u = static_cast<std::size_t>(flushLineNext_);
    if (!flushPending_[u]) continue;
    // One thread would write these bytes now; here they wait in their
    // buffer for the last write.
    flushPending_[u] = 0;
    // Notes that the line is already out although the bytes are not.
    linesWrittenAhead_[u] = 1;
    if (completeProtocol_) ProtWrite(ChannelWriteLine(flushLineNext_));
  }
  if (code >= 0 && code < AnzahlEingeschaltet) {
    if (completeProtocol_) ProtWrite(ChannelWriteLine(code));
    flushLineNext_ = code + 1;
  }
}

// A single store leaves nothing to share out, so it gets no extra threads. Otherwise a
// StreamWorkers value of 0 or more takes precedence over the computed number.
int TZerteiler::StoreWorkers() const {
  if (TempStreamArray.size() < 2) return 0;
  return StreamWorkers >= 0 ? StreamWorkers : TParallelJobs::WorkersFor(TempStreamArray.size());
}

// Decides whether the stores can be resampled side by side and on the way lists the channels of
// each, in the order of TempStreamArray. If a channel turns up in two stores the lists are emptied
// and the stores run one after the other.
bool TZerteiler::ResamplingInParallel() {
  storeChannels_.clear();
  if (storeWorkers_ <= 0) return false;
  // A channel cut out of two stores' frames would be filled by two threads.
  std::vector<bool> taken(static_cast<std::size_t>(std::max(AnzahlEingeschaltet, 0)), false);
  for (const auto& s : TempStreamArray) {
    std::vector<int>& channels = storeChannels_.emplace_back();
    for (const TStreamExtraction& e : ExtractionPlan(*s)) {
      if (e.Index < 0 || e.Index >= AnzahlEingeschaltet) continue;
      if (taken[static_cast<std::size_t>(e.Index)]) {
        storeChannels_.clear();
        return false;
      }
      taken[static_cast<std::size_t>(e.Index)] = true;
      channels.push_back(e.Index);
    }
    std::sort(channels.begin(), channels.end());
  }
  return true;
}

void TZerteiler::ExtractChannelsFromCanFile(TStreamMemClass& store) {
  // The values were cut out of the grid while it was written; what is left
  // is the rate of the store's channels.
  const std::vector<int> channels = StoreChannels(store);
  // The counters are unchanged since the resampling, so this is the rate the grid was built with.
  // The spread of frequencies is written to the protocol here, where the stores are handled one by
  // one, and not from the threads.
  const double rate = SelectStreamRate(store, true);
  T_Channels* own = Logger->Channels();
  for (int i : channels) {
    TLoggerChannel& d = ChannelArray[static_cast<std::size_t>(i)]->Data;
    d.Status.Sampling = static_cast<float>(rate);
    // The rate also goes to the channels of the same name in the logger's own list, which is the
    // one the later steps work on.
    if (own)
      for (int k = 0; k < own->Count(); ++k)
        if (own->GetObject(k)->Data.Name.Name == d.Name.Name) own->GetObject(k)->Data.Status.Sampling = static_cast<float>(rate);
  }
}

// Collects the names of channels that have a store, switches everything off and then only those on
// again. It needs the stores, so it has to run before TempStreamArray is cleared, and it needs the
// old switches, since an internal channel that was off is not collected.
void TZerteiler::SwitchOffEmptyChannels() {
  T_Channels* own = Logger->Channels();
  if (!own) return;
  std::vector<std::string> names;
  auto add = [&](const std::string& n) {
    if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
  };
  for (int k = 0; k < own->Count(); ++k) {
    const T_Channel& c = *own->GetObject(k);
    const TLoggerChannel& d = c.Data;
    if (d.Status.Typ & ChTypCanIn) {
      for (const auto& s : TempStreamArray)
        if (s->FCanIDToLog >= 0 && s->FCanIDToLog == d.Params.P1 && s->FExtendedID == ((d.Status.Mode & 0x800) != 0))
          add(d.Name.Name.str());
    } else if (c.SwitchedOn() && !ZerteilerStreamIsCan(d)) {
      for (const auto& s : TempStreamArray) {
        if (s->FCanIDToLog >= 0) continue;
        if (d.User.ChannelNr == -s->FCanIDToLog) add(d.Name.Name.str());
        for (int j = 0; j < own->Count(); ++j) {
          const TLoggerChannel& head = own->GetObject(j)->Data;
          if (head.User.ChannelNr == -s->FCanIDToLog && d.User.PosInRARecord > head.User.PosInRARecord &&
              d.User.PosInRARecord < head.User.PosInRARecord + 8)
            add(d.Name.Name.str());
        }
      }
    }
  }
  if (statisticChannelsWanted_)
    for (int n = 1; n <= Logger->NumberOfCanInts(); ++n) {
      add("T_Ch_" + std::to_string(n));
      add("ID_Ch_" + std::to_string(n));
    }
  std::sort(names.begin(), names.end());
  for (int k = 0; k < own->Count(); ++k) own->GetObject(k)->SetSwitchedOn(false);
  for (const std::string& n : names) {
    T_Channel* c = own->FindByNameAndTyp(n, ChTypCanIn | ChTypCanOut);
    // AddStatisticChannels sets subtype bit 0x80 on its channels, which are no CAN channels and so
    // are missed by the search above.
    if (!c) c = own->FindByNameAndSubTyp(n, 0x80);
    if (c) c->SetSwitchedOn(true);
  }
}

// Up to here the two files of an interface hold one entry per frame, without gaps. They are spread
// over a grid of 12800 slots per second with 4 bytes each, empty slots being zero, and the results
// replace the originals.
void TZerteiler::WriteStatisticChannels() {
  // Slots per tick: with 1.6 microseconds it is 0.02048, so stamp 1000 gives 20.48 and lands in
  // slot 20.
  const double factor = StreamTimeConstant * 12800;
  T_Channels* own = Logger->Channels();
  for (int n = 1; n <= Logger->NumberOfCanInts(); ++n) {
    T_Channel* t = own ? own->FindByName("T_Ch_" + std::to_string(n)) : nullptr;
    T_Channel* id = own ? own->FindByName("ID_Ch_" + std::to_string(n)) : nullptr;
    if (!t) throw EZerteilerError("Channel T_Ch_" + std::to_string(n) + " not found!");
    if (!id) throw EZerteilerError("Channel ID_Ch_" + std::to_string(n) + " not found!");
    t->Data.Status.Resolution = 32;
    t->Data.User.Storage = -4;
    const std::string tName = ChannelFileOf(t->Data);
    const std::string idName = ChannelFileOf(id->Data);
    std::error_code ec;
    const std::uint64_t idSize = fs::exists(idName, ec) ? fs::file_size(idName, ec) : 0;
    Report(1, 0, "Filling time and id channels...");
    Report(4, static_cast<std::int64_t>(idSize), "");
    const std::size_t stampChunk = std::max<std::size_t>(static_cast<std::size_t>(std::nearbyint(MemoryBudget / 3.0)) / 8 * 8, 8);
    // Half the bytes, because an identifier takes 4 bytes where a stamp takes 8: a budget of
    // 3000000 reads 125000 entries of each per round, 1000000 and 500000 bytes.
    const std::size_t idChunk = stampChunk / 2;
    const std::size_t capacity = idChunk / 4;
    std::vector<std::uint8_t> stamps(stampChunk), ids(idChunk);
    std::vector<std::uint8_t> outIds(capacity * 4, 0), outStamps(capacity * 4, 0);
    std::ifstream tin(tName, std::ios::binary), iin(idName, std::ios::binary);
    const std::string tOut = tName + "_", idOut = idName + "_";
    // The flushes append, so a leftover of these names has to go first or the new grid would be
    // added behind it.
    fs::remove(tOut, ec);
    fs::remove(idOut, ec);
    std::int64_t base = 0, highest = -1, entries = 0;
    // Both files get the same number of slots in every flush, which keeps time and identifier
    // aligned. Even an empty flush creates the files for the renaming at the end.
    auto flush = [&](std::int64_t upTo) {
      const std::size_t used = upTo >= base ? static_cast<std::size_t>(upTo - base + 1) * 4 : 0;
      ProtWrite("Writing filled time channel: " + tOut);
      WriteWhole(tOut, outStamps, used, true);
      ProtWrite("Writing filled id channel: " + idOut);
      WriteWhole(idOut, outIds, used, true);
      std::fill(outStamps.begin(), outStamps.end(), 0);
      std::fill(outIds.begin(), outIds.end(), 0);
    };
    for (;;) {
      tin.read(reinterpret_cast<char*>(stamps.data()), static_cast<std::streamsize>(stampChunk));
      const std::size_t gotT = static_cast<std::size_t>(tin.gcount());
      const std::size_t wantI = gotT / 2;
      iin.read(reinterpret_cast<char*>(ids.data()), static_cast<std::streamsize>(wantI));
      const std::size_t gotI = static_cast<std::size_t>(iin.gcount());
      if (gotT == 0 && gotI == 0) break;
      // Every stamp needs its identifier; a shorter identifier file would pair stamps with old
      // buffer content.
      if (gotI < wantI) throw EZerteilerError("Error reading ID channel!");
      if (gotT % 8 != 0) throw EZerteilerError("Error reading time channel!");
      for (std::size_t f = 0; f < gotT / 8; ++f) {
        const std::int64_t stamp = static_cast<std::int64_t>(LittleEndianQword(stamps.data() + 8 * f));
        const double x = std::nearbyint(static_cast<double>(stamp) * factor);
        const std::int64_t index = std::isfinite(x) ? static_cast<std::int64_t>(std::clamp(x, -1e15, 1e15)) : 0;
        if (++entries % 100 == 0) Report(5, static_cast<std::int64_t>(entries * 4), "");
        // The slot of this entry has already been written, so the entry is left out. Within the
        // window a later entry replaces an earlier one in the same slot.
        if (index < base) continue;
        while (index - base >= static_cast<std::int64_t>(capacity)) {
          flush(base + static_cast<std::int64_t>(capacity) - 1);
          base += static_cast<std::int64_t>(capacity);
        }
        const std::size_t at = static_cast<std::size_t>(index - base) * 4;
        std::memcpy(outIds.data() + at, ids.data() + 4 * f, 4);
        // The grid has 4 bytes per slot, so just the low 32 bits of the stamp are kept. With ticks
        // of 1.6 microseconds they start again after about 6872 seconds.
        const std::uint32_t low = static_cast<std::uint32_t>(stamp);
        std::memcpy(outStamps.data() + at, &low, 4);
        highest = std::max(highest, index);
      }
      if (gotT < stampChunk) break;
    }
    tin.close();
    iin.close();
    flush(highest);
    fs::remove(tName, ec);
    fs::remove(idName, ec);
    fs::rename(tOut, tName, ec);
    fs::rename(idOut, idName, ec);
    Report(3, 0, "");
  }
}

// Only collects lines in StreamReport; DecompressKind7 writes them to the file at the end. It
// reads the stores and their counters, so it has to run while they exist.
void TZerteiler::WriteStreamReport() {
  StreamReport.push_back("Number of identifiers found: " + std::to_string(TempStreamArray.size()));
  bool first = true;
  auto spectrum = [&](const TStreamMemClass& s) {
    StreamReport.push_back("Determined sampling rate: " + RateShort(SelectStreamRate(s, false)));
    StreamReport.push_back("Time spectrum in stream:");
    // The column heads appear once for the whole report. They run from slow to fast like the loop
    // below, the reverse of the order in kCounterRates.
    if (first) {
      StreamReport.push_back("Low     |3.125   |6.25    |12.5    |25      |50      |100     |200     |400     |800     |1600    |3200    |High");
      first = false;
    }
    std::string line;
    for (int c = TStreamMemClass::TooLow; c >= TStreamMemClass::TooHigh; --c) {
      std::string v = std::to_string(s.FrequencyField[static_cast<std::size_t>(c)]);
      if (c != TStreamMemClass::TooHigh) {
        // Pads to the column width but never cuts: a count of more than 8 digits widens its column
        // instead of losing digits.
        v.resize(std::max<std::size_t>(v.size(), 8), ' ');
        line += v + "|";
      } else {
        line += v;
      }
    }
    StreamReport.push_back(line);
  };
  auto internalNames = [&](int n, bool all) {
    std::string names;
    const int head = n - 1;
    T_Channels* own = Logger->Channels();
    if (!own || head < 0 || head >= own->Count()) return names;
    // Positions are grouped by eight: a head at position 16 is in group 2 with positions 16 to 23.
    // With `all` set, the names of later channels in the same group are added.
    const int group = own->GetObject(head)->Data.User.PosInRARecord / 8;
    names = own->GetObject(head)->Data.Name.Name.str();
    if (!all) return names;
    for (int k = head + 1; k < own->Count(); ++k)
      if (own->GetObject(k)->Data.User.PosInRARecord / 8 == group) names += ", " + own->GetObject(k)->Data.Name.Name.str();
    return names;
  };
  // Base identifiers come first, extended ones in the second pass. Internal stores are created as
  // not extended and so appear in the first list.
  for (int pass = 0; pass < 2; ++pass) {
    const bool extended = pass == 1;
    bool any = false;
    for (const auto& s : TempStreamArray) any = any || s->FExtendedID == extended;
    if (!any) continue;
    StreamReport.push_back(extended ? "List of extended identifiers in order of occurrance"
                                    : "List of base identifiers in order of occurrance");
    StreamReport.push_back(std::string(46, '='));
    for (const auto& s : TempStreamArray) {
      if (s->FExtendedID != extended) continue;
      if (s->FCanIDToLog < 0) {
        const int n = -s->FCanIDToLog;
        StreamReport.push_back(extended ? "Internal channel: " + std::to_string(n) + " " + internalNames(n, false)
                                        : "Internal channel(s): " + std::to_string(n) + " " + internalNames(n, true));
      } else {
        StreamReport.push_back("0x" + StreamHexText(static_cast<std::uint32_t>(s->FCanIDToLog), extended ? 8 : 3) +
                               "CAN port: " + std::to_string(s->fCanBus + 1));
      }
      spectrum(*s);
    }
  }
}

// ---------------------------------------------------------------------------

bool TZerteiler::DecompressKind7() {
  // The steps depend on each other: sectors fill the stores, the stores write their files, the
  // resampling fills the channel buffers, and only then can the channel files be finished, empty
  // channels switched off and the statistic grid built. An exception in any step ends in the
  // handler below, which reports it and returns false.
  try {
    LastTimeStamp = 0;
    TimeOverFlow = 0;
    statisticChannelsWanted_ = GetCreateStatisticChannels();
    showStreamStatistics_ = GetShowStreamStatistics();
    StreamReport.clear();
    storeIndex_.clear();
    // Pointers from an earlier run would lead to stores that are gone.
    storeSlots_.fill(TStoreSlot{});
    BuildWantedLists();
    // What the measurement folder holds before the stores write there.
    writtenThisRun_.ListFolder(fs::path(FileName).parent_path().string());
    Report(2, 0, "Building CAN data files...");
    Report(4, SectorCount, "");
    // Holds until the header record replaces it, so it matters only when no sector can be read.
    StreamTimeConstant = 0.0000016;
    SectorCounter = 0;
    haveHeader_ = false;
    std::vector<std::uint8_t> sector;
    bool cancelled = false;
    // Cancelling ends just the reading; the frames collected so far are still resampled and
    // written.
    while (!cancelled && ReadSector(sector)) {
      Report(6, 0, "");
      for (int k = 0; k < 512 / kRecord; ++k) {
        const std::uint8_t* r = sector.data() + k * kRecord;
        // The header is the first record of the whole stream, not of each sector.
        if (!haveHeader_) {
          CheckStreamHeader(r);
          haveHeader_ = true;
          continue;
        }
        // One read covers the first half of the record: the low 24 bits are the stamp, the next
        // byte holds the bus, and the upper dword holds the identifier with its flags.
        const std::uint64_t w = LittleEndianQword(r);
        const std::uint32_t d = static_cast<std::uint32_t>(w >> 32);
        const unsigned b3 = static_cast<unsigned>(w >> 24) & 0xFFu;
        // A bus number in bits 4 to 6 makes it a data frame. Without one the record is an overflow
        // marker or comes from an internal channel.
        if (b3 & 0x70) {
          // A data frame, read here at once; the rare ones (overflow,
          // identifier 0, a backwards stamp, statistic channels) take
          // the long way.
          const std::uint32_t id = d & kIdMask;
          const std::int64_t stamp = TimeOverFlow * 16777216 + static_cast<std::int64_t>(w & 0xFFFFFF);
          if (id == kIdMask || id == 0 || stamp < LastTimeStamp || statisticChannelsWanted_) [[unlikely]] {
            StreamDataRecord(r);
            continue;
          }
          const int bus = static_cast<int>(b3 >> 4) - 1;
          const bool extended = (d & 0x80000000u) != 0;
          const std::uint64_t key = StoreKey(static_cast<int>(id), bus, extended);
          const TStoreSlot& slot = SlotOf(key);
          TStreamMemClass* store = slot.Key == key ? slot.Store : WantedStreamStore(static_cast<int>(id), bus, extended, key);
          if (store) store->AddFrame(stamp, static_cast<std::int64_t>(LittleEndianQword(r + 8)));
          LastTimeStamp = stamp;
        } else if (d & 0x40000000u) {
          // Other records with bit 30 set and no bus are passed over.
          if ((d & kIdMask) == kIdMask) ++TimeOverFlow;
        } else {
          StreamInternalRecord(r);
        }
      }
      cancelled = Cancelled();
    }
    Report(3, 0, "");
    Report(7, 1, "Decompressing data...");
    Report(8, 1, "Writing timestamp files...");
    // From here on each store's work is its own: its files, its grid and
    // its channels. A few threads share it out.
    TParallelJobs jobs(StoreWorkers());
    storeWorkers_ = jobs.Workers();
    jobs_ = &jobs;
    TParallelJobs none(0);
    const std::size_t stores = TempStreamArray.size();
    // A store that never filled its buffers keeps its frames for the
    // resampling, which then need not read its files back.
    jobs.Run(
        stores,
        [&](std::size_t i, int) {
          TStreamMemClass& s = *TempStreamArray[i];
          // Kept frames stay in memory after writing and are released by FillCanFileToRate; the
          // other stores are released below, before the grid needs the memory.
          if (s.AllFramesInMemory()) s.WriteFilesKeepingFrames();
          else s.WriteFiles();
        },
        [](std::size_t) {});
    WriteStreamReport();
    Report(8, 1, "Releasing temporary memory...");
    for (const auto& s : TempStreamArray)
      if (s->KeptFrames() == 0) s->ReleaseMemory();
    TStreamMemClass::ReleaseSplitMemory();
    Report(9, 0, "");

    Report(1, 0, "Filling CAN data files to fit to determined sampling rate ...");
    Report(4, 0, "");
    // One scratch area per worker, picked by the worker's number, so that no two threads share a
    // grid. At least one is needed when there are no extra threads.
    fillScratch_.resize(static_cast<std::size_t>(std::max(storeWorkers_, 1)));
    // Has to come before the run: it fills storeChannels_, which the completion step below reads,
    // and the flag tells ExtractFrames how to empty a full buffer.
    storeJobsParallel_ = ResamplingInParallel();
    const std::size_t used = static_cast<std::size_t>(std::max(AnzahlEingeschaltet, 0));
    flushPending_.assign(used, 0);
    linesWrittenAhead_.assign(used, 0);
    // Bytes already buffered before the resampling count as pending too, so that the first flush
    // lists their channels.
    for (std::size_t u = 0; u < used; ++u) flushPending_[u] = ChannelMemory[u].Count > 0 ? 1 : 0;
    (storeJobsParallel_ ? jobs : none).Run(
        stores,
        [&](std::size_t i, int worker) { FillCanFileToRate(*TempStreamArray[i], fillScratch_[static_cast<std::size_t>(worker)]); },
        [&](std::size_t i) {
          // What the store left in its buffers goes with the next flush.
          if (i < storeChannels_.size())
            for (int c : storeChannels_[i]) flushPending_[static_cast<std::size_t>(c)] = ChannelMemory[static_cast<std::size_t>(c)].Count > 0 ? 1 : 0;
          Report(6, 0, "");
        },
        [&](int code) { WriteFlushLines(code); });
    storeJobsParallel_ = false;
    // Swapping with an empty vector really gives the grid memory back; clear would keep the
    // vector's own capacity.
    std::vector<TFillScratch>().swap(fillScratch_);
    Report(3, 0, "");
    Report(1, 0, "Extracting channel data from CAN data files...");
    Report(4, static_cast<std::int64_t>(TempStreamArray.size()), "");
    for (const auto& s : TempStreamArray) {
      ExtractChannelsFromCanFile(*s);
      Report(6, 0, "");
    }
    Report(3, 0, "");

    Report(7, 1, "Decompressing data...");
    Report(8, 1, "Writing channel files...");
    // Channel files are written by several threads only when no FlushSink is set.
    parallelChannelWrite_ = !FlushSink;
    Write(true);
    parallelChannelWrite_ = false;
    jobs_ = nullptr;
    Report(8, 1, "Releasing channel memory...");
    FreeChannelMemory();
    Report(8, 1, "Switching off channels without data...");
    SwitchOffEmptyChannels();
    Report(9, 0, "");
    if (statisticChannelsWanted_) WriteStatisticChannels();
    Report(7, 1, "Decompressing data...");
    Report(8, 1, "Releasing temporary structures...");
    // Both hold plain pointers into the stores, so they go before the array that owns them.
    storeIndex_.clear();
    storeSlots_.fill(TStoreSlot{});
    TempStreamArray.clear();
    Report(9, 0, "");

    if (T_Channels* own = Logger->Channels()) {
      for (int n = 1; n <= 7; ++n) {
        T_Channel* t = own->FindByName("T_Ch_" + std::to_string(n));
        T_Channel* id = own->FindByName("ID_Ch_" + std::to_string(n));
        if (statisticChannelsWanted_) {
          // The time channel holds ticks, and this factor turns them into seconds: 62500 ticks of
          // 0.0000016 are 0.1 seconds.
          if (t) t->Data.Calc.Calibration.M1 = static_cast<float>(StreamTimeConstant);
        } else {
          if (t) t->SetSwitchedOn(false);
          if (id) id->SetSwitchedOn(false);
        }
      }
    }
    std::string folder = ReportFolder;
    // Without a report folder the "Protocol" folder of the application data is used; with neither,
    // no report is written.
    if (folder.empty() && Translator) folder = Translator->AppDataPath() + "Protocol";
    if (!folder.empty()) {
      std::error_code ec;
      fs::create_directories(folder, ec);
      // Written over as the run's other files are (a truncated file would
      // first be written out by the file system).
      std::string text;
      for (const std::string& line : StreamReport) text += line + "\r\n";
      const TRewriteFile out = OpenToRewrite((fs::path(folder) / "StreamReport.txt").string(), true);
      if (out.Fd >= 0) {
        std::size_t written = 0;
        WriteRewrittenFile(out, text.data(), text.size(), written);
      }
    }
    return true;
  } catch (const std::exception& e) {
    // The exception can come from any step, so the flags may still be set. jobs_ would otherwise
    // point to an object that was destroyed when the try block was left.
    storeJobsParallel_ = parallelChannelWrite_ = false;
    jobs_ = nullptr;
    Report(3, 0, "");
    KindFailed(e.what());
    return false;
  }
}
