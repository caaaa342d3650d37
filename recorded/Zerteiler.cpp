/*
 * Splits a logger's raw bank files into one data file per channel. Init lists the banks, orders
 * the channels, works out the byte layout of a vector and sizes the channel buffers; Zerteilen
 * then checks the setting and picks the decompression by CompressionType. ReadSector, ReadBlock
 * and NextVector supply raw bytes, StoreValue takes in values, and Write empties the buffers into
 * files. The per-channel arrays share one index, the position among the channels in use, which
 * UsedChannels maps back to the position in Channels. With FThreaded set, banks are read while a
 * download still produces them, paced by the global flags.
 */
#include "recorded/Zerteiler.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>

#include <fcntl.h>
#include <unistd.h>

#include "comm/BasicLogger.h"
#include "comm/LoggerSystem.h"
#include "frame/ParamHandler.h"
#include "frame/StatusWindow.h"
#include "platform/PathNames.h"
#include "recorded/EventTrigger.h"
#include "recorded/FileRewrite.h"
#include "recorded/ParallelJobs.h"
#include "recorded/StreamMemClass.h"
#include "settings/ChannelValues.h"
#include "settings/LogClient.h"
#include "settings/SettingsServices.h"

namespace fs = std::filesystem;

// NextBankName holds back while this equals the number of the bank it wants; -1 matches no bank.
std::atomic<int> BankBeingWritten{-1};
// While true, a missing bank is waited for without limit; when false, NextBankName gives up after
// two seconds.
std::atomic<bool> DownloadFormActive{false};
// Becomes false when a threaded run does not even get its first bank.
std::atomic<bool> DecompressorSucceeded{true};

namespace {

// An oversampling beyond this cannot come from a device and would make the
// layout loops run for ages.
constexpr int kMaxOversampling = 1 << 24;
constexpr int kMinChannelBuffer = 16;
constexpr std::size_t kReadChunk = 1 << 20;

std::string ZerteilerText(int number) { return SettingsServices().TranslatorText(number); }

std::string ZerteilerLower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool ZerteilerIsCan(const TLoggerChannel& c) { return (c.Status.Typ & (ChTypCanIn | ChTypCanOut)) != 0; }

// Bits 8 to 14 of P2 hold the length: P2 = 0x0C00 gives 12. A zero there means that the resolution
// counts instead.
int CanBitLength(const TLoggerChannel& c) {
  const int bits = (c.Params.P2 >> 8) & 0x7F;
  return bits != 0 ? bits : c.Status.Resolution;
}

}  // namespace

// Expects the extension without its dot: "000" and "1000" pass, "00" and "00a" do not.
bool IsBankFileName(const std::string& extension) {
  if (extension.size() < 3) return false;
  return std::all_of(extension.begin(), extension.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Pads to three digits but does not cut longer numbers: 7 gives ".007", 1000 gives ".1000".
std::string BankExtension(int n) {
  std::string digits = std::to_string(n);
  while (digits.size() < 3) digits.insert(digits.begin(), '0');
  return "." + digits;
}

// The shift in ticks for the n-th CAN input, counted from 1; channels are shifted in groups of
// eight. Above 48 the pattern repeats every 64 channels: 49 to 56 give -7, 57 to 64 give -6, up to
// 105 to 112 with 0, and 113 starts again at -7.
int GroupPhaseOffset56(int n) {
  if (n > 48) return ((n - 49) % 64) / 8 - 7;
  if ((n >= 1 && n <= 8) || (n >= 33 && n <= 40)) return -1;
  if (n >= 17 && n <= 24) return -3;
  if (n >= 25 && n <= 32) return -2;
  return 0;
}

// Same scheme as GroupPhaseOffset56 with other group limits, for the channel position counted from
// 1. The repeating part begins at 81 with -7, and 89 gives -6.
int GroupPhaseOffset8(int n) {
  if (n > 80) return ((n - 81) % 64) / 8 - 7;
  if ((n >= 17 && n <= 24) || (n >= 33 && n <= 40) || (n >= 65 && n <= 72)) return -1;
  if (n >= 49 && n <= 56) return -3;
  if (n >= 57 && n <= 64) return -2;
  return 0;
}

// The limits come from the setting here: O, F, H and Q are the sizes of the consecutive channel
// ranges, n counts from 1. With O = 8, F = 8, H = 16, Q = 32, channel 40 has a = 31 and b = 7,
// hence -3; channel 41 has b = 8, hence -2.
int GroupPhaseOffset11(int n, int O, int F, int H, int Q) {
  if (n <= O) return 0;
  const int a = n - O - 1;
  if (a < F) return 0;
  if (a < F + H) return (a - F) % 16 < 8 ? -1 : 0;
  if (a < F + H + Q) {
    const int b = (a - F - H) % 32;
    return b < 8 ? -3 : b < 16 ? -2 : b < 24 ? -1 : 0;
  }
  return ((a - F - H - Q) % 64) / 8 - 7;
}

// Starts from the largest value and doubles until every positive value divides the result: {2, 3}
// gives 6, {1, 2, 4} stays at 4. Doubling cannot supply a missing odd factor, so the count of
// doublings ends the loop: {3, 5} stops at 160. Zero and negative values are passed over, which
// also keeps them from being divisors.
int CommonOversampling(const std::vector<int>& values) {
  int result = 0;
  for (int v : values) result = std::max(result, v);
  if (result <= 0) return result;
  int doublings = 0;
  for (;;) {
    bool doubled = false;
    for (int v : values) {
      if (v > 0 && result % v != 0) {
        result *= 2;
        ++doublings;
        doubled = true;
      }
    }
    if (!doubled || doublings > 4) break;
  }
  return result;
}

TZerteiler::TZerteiler(TBasicLogger* aLogger, const std::string& aRawName, const std::string& aFileName,
                       TDecompressReporter* reporter, TWaitClock* clock)
    : Logger(aLogger), Channels(std::make_unique<T_Channels>()), RawName(aRawName), FileName(aFileName),
      reporter_(reporter), clock_(clock ? clock : &RealWaitClock()) {
  // A reporter passed in stays with the caller and must outlive this object; only the substitute
  // made here is owned.
  if (!reporter_) {
    ownReporter_ = std::make_unique<TStatusWindowReporter>();
    reporter_ = ownReporter_.get();
  }
  MemoryBudget = GetMemoryStreamSize();
  completeProtocol_ = GetCompleteProtocol();
  const int kind = Logger ? Logger->Setting.LoggerSetting.Memory.Compression : 2;
  // Anything outside 1 to 11, and a missing logger, is treated as kind 2.
  CompressionType = kind >= 1 && kind <= 11 ? kind : 2;
  // A base given with the first bank's extension lists the banks all the same.
  if (RawName.size() >= 4 && RawName.compare(RawName.size() - 4, 4, ".000") == 0)
    RawName.resize(RawName.size() - 4);
}

TZerteiler::~TZerteiler() {
  CloseRawFile();
  TempStreamArray.clear();
  TStreamMemClass::ReleaseSplitMemory();
}

// Code 10 gets through even to a reporter that wants no progress, because DecodeEventTrigger
// reports a failure with it.
void TZerteiler::Report(int wParam, std::int64_t lParam, const std::string& text) {
  if (reporter_->WantsProgress() || wParam == 10) reporter_->Step(wParam, lParam, text);
}

void TZerteiler::ReportMessage(const std::string& text) { reporter_->Message(text); }

bool TZerteiler::Cancelled() const { return StatusCancelPressed.load(); }

// ---------------------------------------------------------------------------
// Preparation

void TZerteiler::Init() {
  ProtWrite("Initializing decompressor.");
  CurrentBlockNumber = 0;
  FillFileList();
  BlockCount = static_cast<int>(FileList.size());
  const TLoggerMemory& m = Logger->Setting.LoggerSetting.Memory;
  // For kind 1 the banks after the current one are left out: AktBank 3 keeps four files, and a
  // negative value keeps none.
  if (CompressionType == 1 && BlockCount > m.AktBank + 1) {
    BlockCount = std::max(m.AktBank + 1, 0);
    FileList.resize(static_cast<std::size_t>(BlockCount));
  }
  // The files may not all be there yet during a download, so the count comes from the logger and
  // not from the folder.
  if (FThreaded) BlockCount = Logger->BlocksToDownload();
  // 64 sectors of 512 bytes make a bank of 32768 bytes, the size ReadBlock reads. A positive
  // Pointer replaces this estimate for the kinds from 2 on.
  SectorCount = static_cast<std::int64_t>(BlockCount) * 64;
  if (m.Pointer > 0 && CompressionType >= 2) SectorCount = m.Pointer;
  if (CompressionType == 7) SetupStreamChannels();
  SectorCounter = 0;
  // Sorting must precede the examination, whose offsets and vector layout follow the channel
  // order; the buffers come last, as they need the number of used channels and their rates.
  SortChannels();
  ProtWrite("Examining channels.");
  ExamineChannels();
  AllocateChannelMemory();
}

// Collects the files named like the raw base plus a bank number, ignoring case. Files that only
// share the beginning of the name are kept out by the dot at the end of stem.
void TZerteiler::FillFileList() {
  FileList.clear();
  Report(7, 1, "Adding files for decompress...");
  Report(8, 1, "Searching for files for decompress...");
  const fs::path base(RawName);
  fs::path folder = base.parent_path();
  if (folder.empty()) folder = ".";
  const std::string stem = ZerteilerLower(base.filename().string()) + ".";
  std::vector<std::pair<long long, std::string>> banks;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= stem.size() || ZerteilerLower(name.substr(0, stem.size())) != stem) continue;
    const std::string ext = name.substr(stem.size());
    if (!IsBankFileName(ext)) continue;
    std::error_code fileEc;
    if (!it->is_regular_file(fileEc)) continue;
    long long number = 0;
    // stoll would throw on a number beyond its range; extensions of more than 18 digits skip it
    // and sort as 0.
    if (ext.size() <= 18) number = std::stoll(ext);
    banks.emplace_back(number, (folder / name).string());
  }
  // Sorted by number, not by text: as text, ".1000" would come before ".999" and the banks would
  // be read out of order.
  std::sort(banks.begin(), banks.end());
  for (const auto& [number, name] : banks) {
    Report(8, 1, "Adding file: " + name);
    FileList.push_back(name);
  }
  Report(9, 0, "");
}

// Fills Channels with copies of the logger's channels in the order the memory format expects. The
// rate corrections at the start are made in the logger's own list, so they outlast this object's
// copies.
void TZerteiler::SortChannels() {
  T_Channels* source = Logger->Channels();
  const int n = source ? source->Count() : 0;
  const std::int32_t rate = Logger->Setting.LoggerSetting.SamplingRate;
  for (int i = 0; i < n; ++i) {
    TStatus& st = source->GetObject(i)->Data.Status;
    st.MainSampling = rate;
    if (st.Sampling > static_cast<float>(rate)) st.Sampling = static_cast<float>(rate);
  }
  Channels->SetLength(n);
  FirstCanChannel = -1;
  std::vector<int> order;
  if (CompressionType == 5 || CompressionType == 6) {
    Logger->Setting.LoggerSetting.ChannelCount = static_cast<std::uint16_t>(n);
    auto typ = [&](int i) { return source->GetObject(i)->Data.Status.Typ; };
    auto add = [&](auto pred) {
      for (int i = 0; i < n; ++i)
        if (pred(i)) order.push_back(i);
    };
    std::vector<int> analog;
    for (int i = 0; i < n; ++i)
      if (typ(i) & ChTypAnalog) analog.push_back(i);
    auto analogRank = [&](int i) {
      return static_cast<int>(std::find(analog.begin(), analog.end(), i) - analog.begin());
    };
    // These tests exclude one another and together cover every type, so each channel enters order
    // exactly once. The copy at the end needs this, as it reads n entries of order.
    const auto isAnalog = [&](int i) { return (typ(i) & ChTypAnalog) != 0; };
    const auto isDigital = [&](int i) { return !isAnalog(i) && (typ(i) & ChTypDigital) != 0; };
    const auto isCanIn = [&](int i) { return !isAnalog(i) && !isDigital(i) && (typ(i) & ChTypCanIn) != 0; };
    const auto isRest = [&](int i) { return (typ(i) & (ChTypAnalog | ChTypDigital | ChTypCanIn)) == 0; };
    if (CompressionType == 5) {
      add(isAnalog);
      add(isDigital);
      add(isCanIn);
      add(isRest);
    } else {
      // Kind 6 puts the analog channels from the ninth on first, then the digital ones, and only
      // then the first eight analog channels.
      add([&](int i) { return isAnalog(i) && analogRank(i) >= 8; });
      add(isDigital);
      add([&](int i) { return isAnalog(i) && analogRank(i) < 8; });
      add(isCanIn);
      add(isRest);
    }
    for (int i = 0; i < n; ++i)
      if (typ(i) & ChTypCanIn) {
        FirstCanChannel = i;
        break;
      }
  } else {
    for (int i = 0; i < n; ++i) order.push_back(i);
  }
  for (int i = 0; i < n; ++i) *Channels->GetObject(i) = *source->GetObject(order[static_cast<std::size_t>(i)]);
}

// Builds the arrays that describe one vector. They are filled in step, one entry per used channel,
// so an entry added to one must be added to all. Afterwards come the offsets, the vector size, the
// recording times and the counts for the shift.
void TZerteiler::ExamineChannels() {
  const TLoggerSetting& ls = Logger->Setting.LoggerSetting;
  const TLoggerMemory& m = ls.Memory;
  const int kind = CompressionType;
  NumberOfOversampledChannels = FastChannels = HalfChannels = QuarterChannels = 0;
  OverSampFactor = std::max(m.OverSampFactor, 1);
  UsedChannels.clear();
  ChannelRates.clear();
  ChannelArray.clear();
  ChannelOversampling.clear();
  BytesPerValue.clear();
  OrgBytesPerValue.clear();
  ByteByCAN.clear();
  SignedArray.clear();
  Offsets.clear();
  VectorSize = 0;
  AnzahlNichtLeererCANKanaele = 0;
  const double rate = ls.SamplingRate;
  std::vector<int> positions;
  for (int q = 0; q < Channels->Count(); ++q) {
    T_Channel* ch = Channels->GetObject(q);
    const TLoggerChannel& d = ch->Data;
    if (ZerteilerIsCan(d) && d.Params.P1 != 0) ++AnzahlNichtLeererCANKanaele;
    const double r = d.Status.Sampling;
    // A channel skipped here gets no index at all. The negated comparison also drops a NaN rate,
    // and a channel faster than the logger has no whole number of ticks.
    if (!ch->SwitchedOn() || !(r > 0) || r > rate) continue;
    // The ranges go by the position q among all channels, but only used ones are counted. With 4
    // oversampled and 8 fast channels in the setting, positions 0 to 3 and 4 to 11 belong to them.
    if (q < m.OverSChCount) ++NumberOfOversampledChannels;
    else if (q < m.OverSChCount + m.FastChannels) ++FastChannels;
    else if (q < m.OverSChCount + m.FastChannels + m.HalfChannels) ++HalfChannels;
    else if (q < m.OverSChCount + m.FastChannels + m.HalfChannels + m.QuarterChannels) ++QuarterChannels;
    const int resolution = d.Status.Resolution;
    const int org = std::max((resolution + 7) / 8, 0);
    // Three widths are kept apart: bpv bytes in the raw vector, org bytes by the resolution, and
    // file bytes in the channel file. 12 bits round up to 2 bytes.
    int bpv = org;
    if (kind == 4 && (d.Status.Typ & ChTypMemory)) bpv = d.Params.P2;
    if (kind == 10 && ZerteilerIsCan(d)) bpv = (CanBitLength(d) + 7) / 8;
    int file = org;
    // CAN values take whole 16-bit words in the file: 12 bits give 2 bytes and 20 bits give 4, but
    // never more than the resolution needs.
    if (ZerteilerIsCan(d)) file = std::min((CanBitLength(d) + 15) / 16 * 2, org);
    // A value wider than 8 bytes cannot be a device's; it would leave every
    // fixed-size value copy.
    bpv = std::clamp(bpv, 0, 8);
    file = std::clamp(file, 0, 8);
    positions.push_back(q);
    UsedChannels.push_back(q);
    ChannelRates.push_back(r);
    ChannelArray.push_back(ch);
    const double ovs = std::nearbyint(rate / r);
    // How many ticks of the logger rate pass per value: 1000 / 100 gives 10. The lower limit of 1
    // keeps later divisions and countdowns valid.
    ChannelOversampling.push_back(static_cast<int>(std::clamp(ovs, 1.0, static_cast<double>(kMaxOversampling))));
    BytesPerValue.push_back(bpv);
    OrgBytesPerValue.push_back(std::clamp(org, 0, 8));
    ByteByCAN.push_back(file);
    SignedArray.push_back(d.Calc.GotDataType && (d.Calc.DataType & 1));
    Offsets.push_back(0);
  }
  AnzahlEingeschaltet = static_cast<int>(UsedChannels.size());
  if (AnzahlEingeschaltet == 0) {
    if (RaiseExceptions && kind != 7) throw EZerteilerError(ZerteilerText(2000004));
    if (!RaiseExceptions || kind != 7) return;
  }
  MaxOversampling = 0;
  for (int o : ChannelOversampling) MaxOversampling = std::max(MaxOversampling, o);
  // The vector must span a whole number of periods of its channels, so a common multiple is
  // sought: periods of 2 and 3 ticks need 6. Kind 7 keeps the plain maximum.
  if (kind != 7) MaxOversampling = CommonOversampling(ChannelOversampling);

  if (kind == 5 || kind == 6) {
    for (int i = 0; i < AnzahlEingeschaltet; ++i) {
      const int q = UsedChannels[static_cast<std::size_t>(i)];
      const TLoggerChannel& d = Channels->GetObject(q)->Data;
      int offset = 0;
      if ((d.Status.Typ & ChTypDigital) && ChannelOversampling[static_cast<std::size_t>(i)] > 1) offset = -1;
      if (d.Status.Typ & ChTypCanIn) {
        int n = 0;
        // Counts the CAN inputs up to and including q, switched off ones too, as the group limits
        // are laid out for all of them.
        for (int k = 0; k <= q; ++k)
          if (Channels->GetObject(k)->Data.Status.Typ & ChTypCanIn) ++n;
        offset = GroupPhaseOffset56(n);
      }
      Offsets[static_cast<std::size_t>(i)] = offset;
    }
  } else if (kind == 8 || kind == 11) {
    for (int i = 0; i < AnzahlEingeschaltet; ++i) {
      const int n = UsedChannels[static_cast<std::size_t>(i)] + 1;
      Offsets[static_cast<std::size_t>(i)] =
          kind == 8 ? GroupPhaseOffset8(n)
                    : GroupPhaseOffset11(n, m.OverSChCount, m.FastChannels, m.HalfChannels, m.QuarterChannels);
    }
  }

  const std::size_t used = static_cast<std::size_t>(AnzahlEingeschaltet);
  OvrCount = ChannelOversampling;
  if (kind == 11)
    for (int& c : OvrCount) c = (c + OverSampFactor - 1) / OverSampFactor;
  Decrement = 0;
  // The smallest period becomes the step of the countdowns, so the walk below visits no tick on
  // which nothing can fall due.
  for (std::size_t i = 0; i < used; ++i) Decrement = Decrement == 0 ? OvrCount[i] : std::min(Decrement, OvrCount[i]);
  if (Decrement <= 0) Decrement = 1;
  OvrCountPlusOffsets.assign(used, 0);
  // An offset moves a value to an earlier tick of its period, never before
  // the period's first: a full-rate CAN channel of kind 5 has offset -1 and
  // would otherwise never fall due, while the vector size counts its bytes,
  // so every later vector would be read out of step.
  for (std::size_t i = 0; i < used; ++i) OvrCountPlusOffsets[i] = std::max(OvrCount[i] + Offsets[i], 1);

  // Bytes of one vector: walk the ticks of one vector as the device does.
  const std::vector<int> start = OvrCount;
  std::int64_t size = 0;
  int s = MaxOversampling;
  if (kind == 11) {
    s = 0;
    for (int c : OvrCount) s = std::max(s, c);
  }
  // Two channels of 2 bytes with periods 1 and 4 take four rounds: the first falls due every time,
  // the second once, so the vector has 4 * 2 + 2 = 10 bytes.
  while (s > 0) {
    s -= Decrement;
    for (std::size_t i = 0; i < used; ++i) {
      OvrCount[i] -= Decrement;
      if (OvrCount[i] < 1) {
        OvrCount[i] = kind == 11 ? (ChannelOversampling[i] + OverSampFactor - 1) / OverSampFactor
                                 : ChannelOversampling[i];
        size += BytesPerValue[i];
      }
    }
  }
  // The walk used OvrCount as its countdown; it is set back so that the next user starts at the
  // beginning of a vector.
  OvrCount = start;
  double minRate = 0;
  for (double r : ChannelRates) minRate = minRate == 0 ? r : std::min(minRate, r);
  const double period = minRate > 0 ? 1.0 / minRate : 0;
  if (kind == 11 && NumberOfOversampledChannels > 0) {
    // The oversampled vector: each round holds every oversampled channel
    // OverSampFactor times and each other channel once when due.
    size = 0;
    std::vector<int> counts(used, 0);
    // Example with OverSampFactor 4 and MaxOversampling 8: two rounds. An oversampled two-byte
    // channel of period 1 adds 2 * 4 * 2 = 16 bytes, and another two-byte channel of period 8
    // falls due once, which makes 18 bytes.
    const int rounds = (MaxOversampling + OverSampFactor - 1) / OverSampFactor;
    for (int n = 0; n < rounds; ++n) {
      for (int f = 0; f < OverSampFactor; ++f)
        for (std::size_t j = 0; j < static_cast<std::size_t>(NumberOfOversampledChannels); ++j)
          if (++counts[j] == ChannelOversampling[j]) {
            size += BytesPerValue[j];
            counts[j] = 0;
          }
      for (std::size_t i = static_cast<std::size_t>(NumberOfOversampledChannels); i < used; ++i) {
        ++counts[i];
        // Falling due and starting over are separate tests, so an offset moves the tick but leaves
        // the period alone: with a period of 8 and offset -7 the value is due at tick 1 of each
        // eight.
        if (counts[i] == OvrCountPlusOffsets[i]) size += BytesPerValue[i];
        if (counts[i] == OvrCount[i]) counts[i] = 0;
      }
    }
  }
  if (size > MemoryBudget || size > std::numeric_limits<int>::max()) {
    // A vector that no buffer could hold.
    if (RaiseExceptions) throw EZerteilerError(ZerteilerText(2000006) + " " + std::to_string(size));
    // A vector size of 0 makes NextVector end at once, so nothing is read with a size that was
    // refused.
    size = 0;
  }
  VectorSize = static_cast<int>(size);
  // Whole vectors per sector: a size of 100 gives 5, with 12 bytes of the 512 left over.
  VectorsPerSector = VectorSize > 0 ? 512 / VectorSize : 0;

  double T = 1.0;
  const double bankSize = m.BankSize;
  // A bank of 32768 bytes holds 512 vectors of 64 bytes; if the slowest channel has a value every
  // 0.01 s, the bank lasts 5.12 s.
  if (kind >= 4) T = bankSize * period / VectorSize;
  else if (kind == 1) T = m.StopAdresse / static_cast<double>(VectorSize) * period;
  else T = bankSize / 512.0 * VectorsPerSector * period;
  // A vector size of 0 made the divisions above infinite or NaN; one second stands in so that the
  // times below stay finite.
  if (VectorSize == 0 || !std::isfinite(T)) T = 1.0;
  if (kind == 1 || kind == 3) T *= 1.3;
  SecondsPerBank = T;

  ShiftNeeded = kind == 1 || kind == 2 || kind == 3 || kind == 4 || kind == 11;
  DropCounts.assign(used, 0);
  Dropped.assign(used, 0);
  if (ShiftNeeded) {
    int largest = 0;
    for (int o : ChannelOversampling) largest = std::max(largest, o);
    for (std::size_t i = 0; i < used; ++i) {
      if (kind == 11) {
        const int q = UsedChannels[i];
        const TLoggerChannel& d = Channels->GetObject(q)->Data;
        if (!(d.Status.Typ & ChTypAnalog)) continue;
        int analogIndex = 0;
        for (int k = 0; k <= q; ++k)
          if (Channels->GetObject(k)->Data.Status.Typ & ChTypAnalog) ++analogIndex;
        // Only the analog channels 33 to 64 are concerned in kind 11, counted among the analog
        // ones in list order.
        if (analogIndex < 33 || analogIndex > 64) continue;
        const double dd = std::nearbyint(rate / ChannelRates[i]);
        // The faster the channel, the more values: a period of 1 tick gives 8 values, 2 gives 4, 4
        // gives 2 and 8 gives 1. Other periods give none.
        const int factor = dd == 1 ? 8 : dd == 2 ? 4 : dd == 4 ? 2 : dd == 8 ? 1 : 0;
        DropCounts[i] = BytesPerValue[i] * factor;
      } else {
        // Counted in bytes: with a largest period of 10, an own period of 2 and 2-byte values this
        // is (5 - 1) * 2 = 8 bytes. WriteChannelFile turns it back into 4 values of padding.
        DropCounts[i] = (largest / ChannelOversampling[i] - 1) * BytesPerValue[i];
      }
    }
  }
  const bool ring = (ls.Status.Mode & 0x8000) != 0;
  const double total = T * (ring ? m.StopAdresse : m.AnzBank);
  const double recorded = T * m.AktBank;
  // Converting a NaN or an out-of-range double to int is undefined in C++, so both cases are
  // settled before the cast.
  auto toInt = [](double v) {
    return std::isfinite(v) ? static_cast<int>(std::clamp(std::nearbyint(v), -2147483648.0, 2147483647.0)) : 0;
  };
  MaxRecordingTimeInSeconds = toInt(total);
  RecordedTimeInSeconds = toInt(recorded);
}

void TZerteiler::AllocateChannelMemory() {
  ProtWrite("Grabbing memory for decompress.");
  const std::size_t used = static_cast<std::size_t>(AnzahlEingeschaltet);
  ChannelMemory.assign(used, Kanal_Werte_Ptr{});
  buffers_.clear();
  buffers_.resize(used);
  signBits_.assign(used, 0);
  lastFlushed_.assign(used, {});
  lastLen_.assign(used, 0);
  // Shares of the budget in proportion to the rates, so that all buffers
  // fill at about the same time. A buffer gets at least 16 bytes (room for
  // the widest value after a flush, or a store would flush and retry for
  // ever); those floors come out of the budget before the rest is shared.
  std::vector<std::int64_t> sizes(used, 0);
  std::vector<bool> floored(used, false);
  // Repeated because each floor shrinks what the others share. With a budget of 1000 and rates 999
  // and 1, the second share of 1 is raised to 16 and the first becomes 984 in the next pass. A
  // pass either floors another channel or is the last, so the loop ends.
  for (bool changed = true; changed;) {
    changed = false;
    double rateSum = 0, budget = static_cast<double>(MemoryBudget);
    for (std::size_t i = 0; i < used; ++i) {
      if (floored[i]) budget -= kMinChannelBuffer;
      else rateSum += ChannelRates[i];
    }
    for (std::size_t i = 0; i < used; ++i) {
      if (floored[i]) {
        sizes[i] = kMinChannelBuffer;
        continue;
      }
      double share;
      if (CompressionType == 7)
        share = AnzahlNichtLeererCANKanaele > 0 ? MemoryBudget / (3.0 * AnzahlNichtLeererCANKanaele) : MemoryBudget / 3.0;
      else
        share = rateSum > 0 ? budget * ChannelRates[i] / rateSum : 0;
      sizes[i] = static_cast<std::int64_t>(std::nearbyint(share));
      if (sizes[i] < kMinChannelBuffer) {
        floored[i] = true;
        changed = true;
      }
    }
  }
  for (std::size_t i = 0; i < used; ++i) {
    const std::int64_t size = std::max<std::int64_t>(sizes[i], kMinChannelBuffer);
    // nothrow gives a null pointer instead of bad_alloc, so a lack of memory is reported as
    // EZerteilerError with the size asked for.
    buffers_[i].reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size)]);
    if (!buffers_[i]) throw EZerteilerError(ZerteilerText(2000006) + " " + std::to_string(size));
    ChannelMemory[i].ByteSize = static_cast<std::int32_t>(size);
    ChannelMemory[i].ElementSize = 1;
    ChannelMemory[i].Count = 0;
    // Where a signed value's sign bit lies, as the channel's conversion
    // sees it.
    signBits_[i] = 0;
    if (SignedArray[i])
      for (int bit = 0; bit < 32; ++bit)
        if (SignedChannelDigits(1u << bit, *ChannelArray[i]) < 0) {
          signBits_[i] = bit + 1;
          break;
        }
  }
  Initialisiert = true;
}

void TZerteiler::FreeChannelMemory() {
  for (Kanal_Werte_Ptr& k : ChannelMemory) {
    k.ByteSize = 0;
    k.Count = 0;
  }
  for (auto& b : buffers_) b.reset();
}

// ---------------------------------------------------------------------------
// Bank files

void TZerteiler::CloseRawFile() {
  // Besides closing the file this empties the read window; bytes left from one bank would
  // otherwise be taken for the start of the next.
  if (raw_.is_open()) raw_.close();
  raw_.clear();
  chunkPos_ = chunkLen_ = 0;
  FileOpened = false;
  rawSize_ = rawPos_ = 0;
}

// False means that there is no further bank, an exception that a bank was named but could not be
// opened.
bool TZerteiler::OpenNextBankFile() {
  CloseRawFile();
  std::string name;
  if (!NextBankName(name)) return false;
  chunkPos_ = chunkLen_ = 0;
  raw_.open(name, std::ios::binary);
  if (!raw_) throw EZerteilerError("Cannot open bank file " + name + ": " + std::strerror(errno));
  std::error_code ec;
  const auto size = fs::file_size(name, ec);
  rawSize_ = ec ? 0 : static_cast<std::int64_t>(size);
  rawPos_ = 0;
  if (FThreaded && CompressionType == 7 && SectorCount < 1) SectorCount = rawSize_ / 512;
  FileOpened = true;
  return true;
}

// Yields the next bank by one of two ways: without a download it takes the first entry off
// FileList, during one it forms the name from CurrentBlockNumber and waits for the file. Each call
// uses up a bank, so a caller must read what it was given.
bool TZerteiler::NextBankName(std::string& name) {
  if (!FThreaded) {
    if (FileList.empty()) return false;
    // The total must be taken before the first entry is removed from the list below, or that bank
    // would be missing from it.
    if (CompressionType == 7 && SectorCount < 1) {
      std::int64_t total = 0;
      std::error_code ec;
      for (const std::string& f : FileList) {
        const auto size = fs::file_size(f, ec);
        if (!ec) total += static_cast<std::int64_t>(size);
      }
      SectorCount = total / 512;
    }
    name = FileList.front();
    FileList.erase(FileList.begin());
    ProtOverWrite("Current block: " + name);
  } else {
    if (CurrentBlockNumber >= BlockCount) return false;
    name = RawName + BankExtension(CurrentBlockNumber);
    std::error_code ec;
    if (!fs::exists(name, ec)) {
      const std::int64_t start = clock_->NowMs();
      while (!fs::exists(name, ec)) {
        // The limit counts only while no download is active; a running one may take as long as it
        // needs for the next bank.
        if (!DownloadFormActive && clock_->NowMs() - start > 2000) {
          if (CurrentBlockNumber == 0) DecompressorSucceeded = false;
          return false;
        }
        clock_->SleepMs(100);
      }
    }
    bool waited = false;
    // The file exists as soon as writing begins, so its presence alone does not mean that it is
    // complete.
    while (BankBeingWritten == CurrentBlockNumber) {
      clock_->SleepMs(50);
      waited = true;
    }
    // Only a bank that was seen being written gets the extra five seconds; one already finished is
    // read at once.
    if (waited) clock_->SleepMs(5000);
    ++CurrentBlockNumber;
  }
  return true;
}

// Bytes of the open bank file through a read buffer; fewer than n at its end.
std::size_t TZerteiler::ReadRaw(std::uint8_t* dst, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    if (chunkPos_ == chunkLen_) {
      if (chunk_.empty()) chunk_.resize(kReadChunk);
      raw_.read(reinterpret_cast<char*>(chunk_.data()), static_cast<std::streamsize>(chunk_.size()));
      chunkLen_ = static_cast<std::size_t>(raw_.gcount());
      chunkPos_ = 0;
      // An empty refill is the end of the file; without this break the loop would never finish.
      if (chunkLen_ == 0) break;
    }
    const std::size_t take = std::min(n - done, chunkLen_ - chunkPos_);
    std::memcpy(dst + done, chunk_.data() + chunkPos_, take);
    chunkPos_ += take;
    done += take;
  }
  rawPos_ += static_cast<std::int64_t>(done);
  return done;
}

// False is the regular end, either at SectorCount or when no bank follows. A sector cut short
// raises an exception, as sectors do not run on from one file into the next.
bool TZerteiler::ReadSector(std::vector<std::uint8_t>& Buffer) {
  Buffer.resize(512);
  if (SectorCounter < SectorCount) {
    if (!FileOpened && !OpenNextBankFile()) {
      ProtWrite("Decompressed " + std::to_string(SectorCounter) + " sectors.");
      return false;
    }
    const std::size_t got = ReadRaw(Buffer.data(), 512);
    if (got < 512) {
      CloseRawFile();
      throw EZerteilerError(ZerteilerText(2000005));
    }
    // Closing at the end of the file makes the next call open the following bank.
    if (rawPos_ >= rawSize_) CloseRawFile();
    ++SectorCounter;
    return true;
  }
  ProtWrite("Decompressed " + std::to_string(SectorCounter) + " sectors.");
  return false;
}

bool TZerteiler::ReadBlock(std::vector<std::uint8_t>& Buffer) {
  // This way of reading uses its own descriptor, so a stream still open from the other readers is
  // dropped first.
  CloseRawFile();
  std::string name;
  if (!NextBankName(name)) return false;
  // A whole bank file at once, straight into the block: its size is fixed,
  // so the file is neither measured nor read through a stream.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw EZerteilerError("Cannot open bank file " + name + ": " + std::strerror(errno));
  Buffer.resize(32768);
  std::size_t got = 0;
  while (got < 32768) {
    const ssize_t n = ::read(fd, Buffer.data() + got, 32768 - got);
    // A signal may interrupt read before any byte has come; that is no failure and the call is
    // repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  // End of file and read error both leave the loop early and show here as a block that is too
  // short.
  if (got < 32768) throw EZerteilerError(ZerteilerText(2000005));
  return true;
}

// The next vector, in the read buffer where it lies there whole, else put
// together in the vector buffer; nullptr after the last one.
const std::uint8_t* TZerteiler::NextVector() {
  if (VectorCounter >= VectorCount || VectorSize <= 0) {
    ProtWrite("Decompressed " + std::to_string(VectorCounter) + " vectors.");
    CloseRawFile();
    return nullptr;
  }
  const std::size_t want = static_cast<std::size_t>(VectorSize);
  if (FileOpened && chunkLen_ - chunkPos_ >= want) {
    // Points into the read buffer, which spares a copy. It holds only until the next read refills
    // that buffer, so the caller must be done with a vector before asking for another.
    const std::uint8_t* v = chunk_.data() + chunkPos_;
    chunkPos_ += want;
    rawPos_ += static_cast<std::int64_t>(want);
    // Closing resets the positions but leaves the bytes of the buffer in place, so v can still be
    // returned.
    if (rawPos_ >= rawSize_ && chunkPos_ == chunkLen_) CloseRawFile();
    ++VectorCounter;
    return v;
  }
  vectorBuffer_.resize(want);
  std::size_t filled = 0;
  // The vectors run on across bank files: a vector begun in one file ends
  // in the next.
  while (filled < want) {
    if (!FileOpened && !OpenNextBankFile()) break;
    const std::size_t got = ReadRaw(vectorBuffer_.data() + filled, want - filled);
    filled += got;
    // Closing discards the read window, so a file is closed only when it ran short or when its
    // window has been used up.
    if (filled < want || (rawPos_ >= rawSize_ && chunkPos_ == chunkLen_)) CloseRawFile();
  }
  // A vector begun but not completed by the last bank is an error, not a quiet end.
  if (filled < want) throw EZerteilerError(ZerteilerText(2000005));
  ++VectorCounter;
  return vectorBuffer_.data();
}

// Copies the vector, so unlike the pointer from NextVector it stays valid over later reads.
bool TZerteiler::ReadVector(std::vector<std::uint8_t>& Buffer) {
  const std::uint8_t* v = NextVector();
  if (!v) return false;
  Buffer.assign(v, v + VectorSize);
  return true;
}

// ---------------------------------------------------------------------------
// Channel buffers and files

int TZerteiler::StoredWidth(int i) const {
  // Kinds 2 and 4 widen 3-byte values to 4, while kinds 1 and 3 store 2 bytes whatever the raw
  // width. The other kinds use the file width found in ExamineChannels.
  const int bpv = BytesPerValue[static_cast<std::size_t>(i)];
  switch (CompressionType) {
    case 1:
    case 3: return 2;
    case 2:
    case 4: return bpv == 3 ? 4 : bpv;
    default: return ByteByCAN[static_cast<std::size_t>(i)];
  }
}

void TZerteiler::StoreValue(int Index, const void* Value, int Len) {
  // A value for no used channel (below 0, or a statistic pair the setting
  // does not have) is not stored.
  if (Index < 0 || Index >= AnzahlEingeschaltet || Len <= 0 || Len > 8) return;
  Put(static_cast<std::size_t>(Index), static_cast<const std::uint8_t*>(Value), Len);
}

std::string TZerteiler::ChannelFileName(int i) const {
  return ChannelFileOf(ChannelArray[static_cast<std::size_t>(i)]->Data);
}

std::string TZerteiler::ChannelFileOf(const TLoggerChannel& Channel) const {
  // The extension is kept with its dot by the runners' numbering and
  // without it where a channel was added here: one dot either way.
  std::string ext = Channel.User.Extension.str();
  while (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  return FileName + "." + ext;
}

// One text per thread, so that an error during parallel writing names the job of the thread it
// happened in.
std::string& TZerteiler::LastJobOfThread() {
  thread_local std::string job;
  return job;
}

void TZerteiler::AppendToFile(const std::string& target, const std::uint8_t* data, std::size_t len) {
  // The first write of this run replaces the file, later ones append: a
  // second decompression into the same folder gives the same files.
  const bool first = writtenThisRun_.FirstWrite(target);
  TRewriteFile file;
  std::FILE* f = nullptr;
  for (int attempt = 1; attempt <= 5; ++attempt) {
    if (first) file = writtenThisRun_.OpenFirst(target);
    else f = std::fopen(target.c_str(), "ab");
    if (first ? file.Fd >= 0 : f != nullptr) break;
    // Taken at once, because the logging that follows may overwrite errno.
    const std::string message = std::strerror(errno);
    JobLogError("Failed to open file " + target + " error: " + message + " Attempt: " + std::to_string(attempt));
    if (attempt == 5) {
      JobLogError("Decompress IO-error: " + message + " Last job: " + LastJobOfThread());
      throw EZerteilerError(message);
    }
    // Parallel jobs share one clock, and an implementation such as TManualWaitClock does not guard
    // its counters, so sleeping is done one thread at a time.
    std::lock_guard lock(clockMutex_);
    clock_->SleepMs(1000);
  }
  std::size_t written = 0;
  bool closed;
  if (first) {
    closed = WriteRewrittenFile(file, data, len, written);
  } else {
    written = len > 0 ? std::fwrite(data, 1, len, f) : 0;
    // fwrite may only have filled the stream's buffer; a full disk can show first at fclose, so
    // its result counts as well.
    closed = std::fclose(f) == 0;
  }
  if (written != len || !closed) {
    JobLogError(ZerteilerText(2000007) + " Filename: " + target + " write attempt: " + std::to_string(len) +
                " written: " + std::to_string(written));
    throw EZerteilerError(ZerteilerText(2000007));
  }
}

// Empties one channel's buffer into its file or into FlushSink. On the last write of the kinds
// with ShiftNeeded it also repeats the final value, so that a channel with dropped values gets its
// length back.
void TZerteiler::WriteChannelFile(int i, bool IsLastWrite, bool logLine) {
  const std::size_t u = static_cast<std::size_t>(i);
  Kanal_Werte_Ptr& k = ChannelMemory[u];
  const int width = lastLen_[u] > 0 ? lastLen_[u] : StoredWidth(i);
  // 8 dropped bytes of a 2-byte channel give 4 repeats.
  const int pad = IsLastWrite && ShiftNeeded && BytesPerValue[u] > 0 ? DropCounts[u] / BytesPerValue[u] : 0;
  if (k.Count <= 0 && pad <= 0) return;
  const std::string target = ChannelFileName(i);
  LastJobOfThread() = "Writing channel " + ChannelArray[u]->Data.Name.Name.str();
  const bool announced = u < linesWrittenAhead_.size() && linesWrittenAhead_[u] != 0;
  if (completeProtocol_ && logLine && !announced) JobLogWrite("Writing channel " + ChannelArray[u]->Data.Name.Name.str() + " to file " + target);
  // The mark holds for one write only; later ones log their line again.
  if (announced) linesWrittenAhead_[u] = 0;
  std::vector<std::uint8_t> last(static_cast<std::size_t>(width), 0);
  // The value to repeat is the last in the buffer. If the buffer holds less than one value, the
  // one kept from the previous flush is used, and zeros if there was none of this width.
  if (k.Count >= width) {
    std::memcpy(last.data(), buffers_[u].get() + k.Count - width, static_cast<std::size_t>(width));
  } else if (lastFlushed_[u].size() == last.size()) {
    last = lastFlushed_[u];
  }
  if (FlushSink) {
    // The sink may be called from several writing jobs; the lock lets it see one block at a time.
    // It receives the bare buffer without padding.
    std::lock_guard lock(flushSinkMutex_);
    FlushSink(i, buffers_[u].get(), static_cast<std::size_t>(k.Count));
  } else if (pad > 0) {
    std::vector<std::uint8_t> all(buffers_[u].get(), buffers_[u].get() + k.Count);
    for (int n = 0; n < pad; ++n) all.insert(all.end(), last.begin(), last.end());
    AppendToFile(target, all.data(), all.size());
    if (completeProtocol_) JobLogWrite("Filled " + target + " with " + std::to_string(pad) + " values");
  } else {
    AppendToFile(target, buffers_[u].get(), static_cast<std::size_t>(k.Count));
  }
  lastFlushed_[u] = last;
  k.Count = 0;
}

// Can be called repeatedly: an ordinary call only empties the buffers, while the last one also
// pads, decodes the event trigger and shifts the lap and section files.
void TZerteiler::Write(bool IsLastWrite) {
  ProtWrite("Writing decompressed channels " + FileName);
  if (!Initialisiert) return;
  try {
    if (IsLastWrite && parallelChannelWrite_) WriteChannelFilesInParallel();
    else
      for (int i = 0; i < AnzahlEingeschaltet; ++i) WriteChannelFile(i, IsLastWrite);
  } catch (const EZerteilerError&) {
    throw;
  } catch (const std::exception& e) {
    ProtError("Decompress IO-error: " + std::string(e.what()) + " Last job: " + LastJobOfThread());
    throw EZerteilerError(e.what());
  }
  // With a sink no channel files were written, so the steps below, which work on files, have
  // nothing to start from.
  if (!IsLastWrite || FlushSink) return;
  DecodeEventTrigger();
  if (ShiftNeeded) ShiftLapAndSectionFiles();
}

void TZerteiler::WriteChannelFilesInParallel() {
  const std::size_t n = static_cast<std::size_t>(std::max(AnzahlEingeschaltet, 0));
  // Stands in when no set of jobs was given, so the same call serves both cases.
  TParallelJobs none(0);
  (jobs_ ? *jobs_ : none).Run(
      n,
      [&](std::size_t i, int) {
        try {
          WriteChannelFile(static_cast<int>(i), true);
        } catch (const EZerteilerError&) {
          throw;
        } catch (const std::exception& e) {
          // As the decompressing thread would log it, with this job's name.
          JobLogError("Decompress IO-error: " + std::string(e.what()) + " Last job: " + LastJobOfThread());
          throw EZerteilerError(e.what());
        }
      },
      [](std::size_t) {});
}

// Looks for the first used channel named EVENTTRG, in any case, and hands its file to the decoder.
// It must therefore run after the channel files are written. False means that there is no such
// channel.
bool TZerteiler::DecodeEventTrigger() {
  int found = -1;
  for (int i = 0; i < AnzahlEingeschaltet && found < 0; ++i) {
    std::string name = ChannelArray[static_cast<std::size_t>(i)]->Data.Name.Name.str();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name == "EVENTTRG") found = i;
  }
  if (found < 0) return false;
  const TLoggerChannel& ch = ChannelArray[static_cast<std::size_t>(found)]->Data;
  TEventTrigger events;
  events.FileName = FileName;
  events.EventFile = ChannelFileName(found);
  events.M1 = ch.Calc.Calibration.M1;
  events.Sampling = ch.Status.Sampling;
  events.MainSampling = ch.Status.MainSampling;
  events.LoggerSamplingRate = Logger->Setting.LoggerSetting.SamplingRate;
  events.Tables = &Logger->Setting.TableSetting;
  // In the worker the failure becomes a report to the main window; in the
  // GUI thread the reporter shows it.
  events.TableFailed = [this](const std::string& file) {
    ProtError(ZerteilerText(1000905) + platform::PathToText(file));
    Report(10, 0, ZerteilerText(1000905) + platform::PathToText(file));
  };
  events.Decode();
  return true;
}

void TZerteiler::ShiftLapAndSectionFiles() {
  int largest = -1;
  std::int64_t most = 0;
  for (int i = 0; i < AnzahlEingeschaltet; ++i) {
    const std::size_t u = static_cast<std::size_t>(i);
    if (u >= DropCounts.size() || BytesPerValue[u] <= 0) continue;
    const std::int64_t e = DropCounts[u] / BytesPerValue[u];
    // Looks for the channel that lost the most values; among equals the first stays.
    if (e > most) {
      most = e;
      largest = i;
    }
  }
  if (largest < 0) return;
  // Values times ticks per value gives ticks of the logger rate: 4 values dropped from a channel
  // with a period of 2 make a shift of 8.
  const std::int64_t shift = static_cast<std::int64_t>(ChannelOversampling[static_cast<std::size_t>(largest)]) * most;
  if (!LapSourceFile.empty()) ShiftTableFile(FileName + ".LAP", LapSourceFile, shift);
  if (!SectionSourceFile.empty()) ShiftTableFile(FileName + ".SEC", SectionSourceFile, shift);
}

// ---------------------------------------------------------------------------
// Dispatch

bool TZerteiler::HasValidSamplingRates() {
  if (CompressionType == 7) return true;
  const double rate = Logger->Setting.LoggerSetting.SamplingRate;
  for (int i = 0; i < Channels->Count(); ++i) {
    const T_Channel* ch = Channels->GetObject(i);
    if (!ch->SwitchedOn()) continue;
    const double r = ch->Data.Status.Sampling;
    // The logger rate must be a whole multiple of each used channel's rate: 1000 to 250 gives 4
    // and passes, 1000 to 300 gives 3.33 and is refused. The small tolerance allows for rates held
    // as float.
    const double ratio = r != 0 ? rate / r : 0;
    if (r == 0 || !std::isfinite(ratio) || std::fabs(ratio - std::nearbyint(ratio)) > 0.00001) {
      ProtError("Channel with invalid samplingrate: " + ch->Data.Name.Name.str());
      return false;
    }
  }
  return true;
}

// Clears the results of an earlier run, but only when the logger stands at a recording's start
// address. Files of this base go if their extension begins with a, b or c, which spares the
// numbered banks; files ending in .tme or .can go whatever their base name.
void TZerteiler::DeleteOldChannelFiles() {
  if (!IsRecordingStartAdress(Logger->LoggerAdresse())) return;
  const fs::path base(FileName);
  fs::path folder = base.parent_path();
  if (folder.empty()) folder = ".";
  const std::string stem = ZerteilerLower(base.filename().string()) + ".";
  std::error_code ec;
  // Collected first and removed afterwards, since a directory iterator need not cope with entries
  // vanishing during the listing.
  std::vector<fs::path> doomed;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::string lower = ZerteilerLower(name);
    const bool channelFile = lower.size() > stem.size() && lower.compare(0, stem.size(), stem) == 0 &&
                             (lower[stem.size()] == 'a' || lower[stem.size()] == 'b' || lower[stem.size()] == 'c');
    const std::string ext = lower.size() >= 4 ? lower.substr(lower.size() - 4) : "";
    if (channelFile || ext == ".tme" || ext == ".can") doomed.push_back(it->path());
  }
  for (const fs::path& p : doomed) fs::remove(p, ec);
}

bool TZerteiler::Zerteilen() {
  if (!HasValidSamplingRates())
    throw EZerteilerError(
        "Decompress not possible! At least one channel has an invalid samplingrate!\r\rIf the download is still "
        "running, it can be canceled!");
  if (CompressionType == 1 || CompressionType == 3) {
    // The delta coding has a marker for the first 32 channel positions only.
    for (int i = 0; i < AnzahlEingeschaltet; ++i)
      if (UsedChannels[static_cast<std::size_t>(i)] >= 32)
        throw EZerteilerError("Decompress not possible! Channel " + ChannelArray[static_cast<std::size_t>(i)]->Data.Name.Name.str() +
                              " lies beyond the 32 channels this memory format can hold.");
  }
  if (CompressionType == 11 && !Logger->Setting.LoggerSetting.Memory.GotChannelCount)
    throw EZerteilerError(
        "Decompress not possible! No values in setting for fast, half and quarter speed channels!\r\rIf the "
        "download is still running, it can be canceled!");
  // Comes after all the checks, so a setting that is refused leaves the earlier channel files in
  // place.
  DeleteOldChannelFiles();
  switch (CompressionType) {
    case 1:
    case 3: return DecompressKind13();
    case 2: return DecompressKind2();
    case 7: return DecompressKind7();
    // Takes the kinds 4, 5, 6, 8, 9, 10 and 11, as the constructor admits only 1 to 11.
    default: return DecompressVectors();
  }
}

// Logs the failure and passes it to the reporter without throwing, so the caller goes on and
// decides what to return.
void TZerteiler::KindFailed(const std::string& message) {
  ProtError("Decompress-error: " + message);
  ReportMessage(message);
}
