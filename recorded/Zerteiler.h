#pragma once
// TZerteiler: turns the raw memory banks of one logger, as the download
// stored them ("DATA01.000", "DATA01.001", ...), into one file per
// switched-on channel. It works out from the channel rates how the device
// interleaved the channels in its memory (the vector layout), reads the bank
// files in the unit the device's compression kind needs (512-byte sectors,
// 32 KiB blocks, or vectors running across bank files), demultiplexes every
// value into a per-channel buffer and appends the buffers to the channel
// files when one is full and at the end.
//
// Bank files and the setting are outside input: every read is bounds
// checked, and corrupt data ends the kind's decoding with an error (logged,
// reported, result false), never a read outside a buffer.
//
// A TZerteiler belongs to one thread and is used once. Everything a run
// needs (budget, time constant of a stream, wanted identifiers) is its own.
#include <array>
#include <atomic>
#include <cstring>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "recorded/DecompressReporter.h"
#include "recorded/RunFiles.h"
#include "recorded/WaitClock.h"
#include "settings/Channels.h"
#include "settings/KanalWertePtr.h"

class TBasicLogger;
class TStreamMemClass;
class TParallelJobs;

class EZerteilerError : public std::runtime_error {
 public:
  explicit EZerteilerError(const std::string& what) : std::runtime_error(what) {}
};

// Meeting points of the download (GUI thread) and the decompressor thread.
extern std::atomic<int> BankBeingWritten;      // bank number being written, -1: none
extern std::atomic<bool> DownloadFormActive;
extern std::atomic<bool> DecompressorSucceeded;

// A bank file extension: at least three characters, all decimal digits.
bool IsBankFileName(const std::string& extension);
// "." + n with at least three digits.
std::string BankExtension(int n);

// Phase offsets of the vector groups.
int GroupPhaseOffset56(int n);
int GroupPhaseOffset8(int n);
int GroupPhaseOffset11(int n, int overSampled, int fast, int half, int quarter);
// The smallest multiple of the largest value (by doublings, at most five)
// that every value divides.
int CommonOversampling(const std::vector<int>& values);

struct TStreamID {
  int ID = 0;
  int CanBus = 0;
  bool operator==(const TStreamID&) const = default;
};

// The stream logger's sampling around a decompression: the rate of the
// stream grid, and a time and an identifier channel per CAN interface.
void SetStreamSampling(TBasicLogger& logger);
void AddStatisticChannels(TBasicLogger& logger);

class TZerteiler {
 public:
  // The budget comes from [Special] "MemoryStreamSize"; reporter and clock
  // are not owned (null: the status-window reporter and the real clock).
  TZerteiler(TBasicLogger* aLogger, const std::string& aRawName, const std::string& aFileName,
             TDecompressReporter* reporter = nullptr, TWaitClock* clock = nullptr);
  ~TZerteiler();
  TZerteiler(const TZerteiler&) = delete;
  TZerteiler& operator=(const TZerteiler&) = delete;

  void Init();
  bool Zerteilen();
  void Write(bool IsLastWrite);

  // The event channel's file into the event files; false without one.
  bool DecodeEventTrigger();
  // The lap and section tables the download stored, shifted by the time
  // dropped at the start of the channels.
  void ShiftLapAndSectionFiles();

  void SortChannels();
  void ExamineChannels();
  void FillFileList();

  bool ReadSector(std::vector<std::uint8_t>& Buffer);
  bool ReadBlock(std::vector<std::uint8_t>& Buffer);
  bool ReadVector(std::vector<std::uint8_t>& Buffer);
  void StoreValue(int Index, const void* Value, int Len);

  // ---- state (public for the size queries and tests) ----
  TBasicLogger* Logger = nullptr;
  std::unique_ptr<T_Channels> Channels;
  std::string RawName, FileName;
  std::int64_t SectorCount = 0;
  int AnzahlEingeschaltet = 0;
  std::vector<int> UsedChannels;
  std::vector<double> ChannelRates;
  std::vector<int> ChannelOversampling, OvrCount, BytesPerValue, OrgBytesPerValue, ByteByCAN;
  std::vector<std::int32_t> LetzterWert;
  std::vector<Kanal_Werte_Ptr> ChannelMemory;
  std::vector<T_Channel*> ChannelArray;
  std::vector<int> Offsets, OvrCountPlusOffsets, DropCounts, Dropped;
  std::vector<bool> SignedArray;
  std::vector<int> Counts;
  int Decrement = 1;
  int VectorsPerSector = 0;
  int MaxOversampling = 0;
  bool FileOpened = false;
  bool Initialisiert = false;
  std::int64_t SectorCounter = 0;
  std::vector<std::string> FileList;
  std::int64_t VectorCount = 0, VectorCounter = 0;
  std::vector<std::uint8_t> RestOfBuffer;
  int RestLen = 0;
  int FirstCanChannel = -1;
  bool ShiftNeeded = false;
  std::int64_t TimeOverFlow = 0;
  std::vector<std::unique_ptr<TStreamMemClass>> TempStreamArray;
  int AnzahlNichtLeererCANKanaele = 0;
  bool FThreaded = false;
  int CurrentBlockNumber = 0;
  std::vector<TStreamID> StreamBaseIDsWanted, StreamExtendedIDsWanted;
  std::vector<std::string> StreamReport;
  std::int64_t LastTimeStamp = 0;
  int NumberOfOversampledChannels = 0, FastChannels = 0, HalfChannels = 0, QuarterChannels = 0;
  int OverSampFactor = 1;
  int VectorSize = 0;
  bool RaiseExceptions = true;
  int MaxRecordingTimeInSeconds = 0, RecordedTimeInSeconds = 0;
  int CompressionType = 2;
  int BlockCount = 0;
  double SecondsPerBank = 0;
  // Bytes for all channel buffers together; may be lowered before Init.
  std::int64_t MemoryBudget = 0;
  // Seconds per tick of a CAN stream (this run's own).
  double StreamTimeConstant = 0.0000016;
  // Folder of "StreamReport.txt"; empty: the translator's data folder +
  // "Protocol".
  std::string ReportFolder;
  // The lap and section tables as the download stored them (set by the
  // runner); empty: none.
  std::string LapSourceFile, SectionSourceFile;
  // Threads that share out the stores' work of a CAN stream (their files,
  // grids and channels); -1: up to 4, as the processors allow; 0: the
  // decompressing thread alone. Files, log and steps are the same.
  int StreamWorkers = -1;
  // When set, full buffers go here instead of the channel files (the
  // benchmark measures the decoding apart from the file writes).
  std::function<void(int Index, const std::uint8_t* Data, std::size_t Size)> FlushSink;

 private:
  friend class TZerteilerKinds;
  bool OpenNextBankFile();
  // The next bank file's name (waiting for it while a download writes it);
  // false after the last.
  bool NextBankName(std::string& name);
  void CloseRawFile();
  void AllocateChannelMemory();
  void FreeChannelMemory();
  bool HasValidSamplingRates();
  void DeleteOldChannelFiles();
  void Report(int wParam, std::int64_t lParam, const std::string& text);
  void ReportMessage(const std::string& text);
  bool Cancelled() const;
  int StoredWidth(int i) const;
  // logLine false: the caller has the decompressing thread write the line.
  void WriteChannelFile(int i, bool IsLastWrite, bool logLine = true);
  void AppendToFile(const std::string& target, const std::uint8_t* data, std::size_t len);
  // What this thread last set out to write, for the log line of a failure
  // (a stream's channel files may be written on several threads).
  static std::string& LastJobOfThread();
  std::string ChannelFileName(int i) const;
  // The file of a channel of this measurement (FileName with its extension).
  std::string ChannelFileOf(const TLoggerChannel& Channel) const;
  // Kinds
  bool DecompressKind13();
  bool DecompressKind2();
  bool DecompressVectors();
  bool DecompressKind7();
  bool DecodeDeltaBlock(const std::vector<std::uint8_t>& block);
  // The rows of a delta-coded block after its priming row repeat: which
  // channels each row reads, and the counters before each row.
  void BuildDeltaSchedule();
  // The values of one vector: where each lies and whose it is, in the
  // kind's order (the channels' counters move on).
  template <class Emit>
  void WalkVector(Emit&& emit);
  void DecodeAt(int i, const std::uint8_t* p);
  int Convert(std::size_t u, const std::uint8_t* b, std::uint8_t* out) const;
  // StoreValue without the index check, for the decoders.
  void Put(std::size_t i, const std::uint8_t* bytes, int len) {
    if (ShiftNeeded && Dropped[i] < DropCounts[i]) {
      Dropped[i] += len;
      return;
    }
    Kanal_Werte_Ptr& k = ChannelMemory[i];
    if (k.Count + len > k.ByteSize) Write(false);
    std::uint8_t* out = buffers_[i].get() + k.Count;
    const int bits = signBits_[i];
    if (len <= 4 && bits > 0) {
      // The value is put together from its bytes: a narrow copy into a
      // wider variable read back at once would stall the store forwarding.
      std::uint32_t v;
      switch (len) {
        case 1: v = bytes[0]; break;
        case 2: v = bytes[0] | static_cast<std::uint32_t>(bytes[1]) << 8; break;
        case 3: v = bytes[0] | static_cast<std::uint32_t>(bytes[1]) << 8 | static_cast<std::uint32_t>(bytes[2]) << 16; break;
        default: std::memcpy(&v, bytes, 4); break;
      }
      if (bits < 32 && ((v >> (bits - 1)) & 1u)) v |= ~0u << bits;
      CopySmall(out, reinterpret_cast<const std::uint8_t*>(&v), len);
    } else {
      CopySmall(out, bytes, len);
    }
    k.Count += len;
    lastLen_[i] = len;
  }
  static void CopySmall(std::uint8_t* d, const std::uint8_t* s, int len) {
    switch (len) {
      case 1: d[0] = s[0]; break;
      case 2: std::memcpy(d, s, 2); break;
      case 4: std::memcpy(d, s, 4); break;
      case 8: std::memcpy(d, s, 8); break;
      default:
        for (int n = 0; n < len; ++n) d[n] = s[n];
        break;
    }
  }
  // Vector layout found once and replayed, when the counters come back to
  // where they started after one vector.
  struct VectorOp {
    int Index;
    int Pos;
  };
  bool BuildVectorProgram();
  void DecodeVector(const std::uint8_t* v);
  const std::uint8_t* NextVector();
  std::size_t ReadRaw(std::uint8_t* dst, std::size_t n);
  void ComputeVectorCount();
  void KindFailed(const std::string& message);
  // Kind 7
  void SetupStreamChannels();
  void BuildWantedLists();
  bool IsStreamIDWanted(int id, int bus, bool extended) const;
  void CheckStreamHeader(const std::uint8_t* r);
  void StreamDataRecord(const std::uint8_t* r);
  void StreamInternalRecord(const std::uint8_t* r);
  void StoreStreamFrame(int id, int bus, const std::uint8_t* data, std::int64_t stamp, bool extended);
  // A key with no store is an identifier that is not wanted (a store that
  // could not be made is not remembered, so it is tried again).
  struct TStoreSlot {
    std::uint64_t Key = ~std::uint64_t{0};
    TStreamMemClass* Store = nullptr;
  };
  static std::uint64_t StoreKey(int id, int bus, bool extended) {
    return static_cast<std::uint32_t>(id) | static_cast<std::uint64_t>(static_cast<std::uint8_t>(bus)) << 32 |
           (extended ? std::uint64_t{1} << 40 : 0);
  }
  TStoreSlot& SlotOf(std::uint64_t key) { return storeSlots_[(key ^ (key >> 29)) & (kStoreSlots - 1)]; }
  // The store of a wanted frame whose key is not in the small table; none
  // for a frame that is not wanted.
  TStreamMemClass* WantedStreamStore(int id, int bus, bool extended, std::uint64_t key);
  // The store of a frame whose key is not in the small table yet.
  TStreamMemClass* FindOrCreateStreamStore(int id, int bus, bool extended, std::uint64_t key, TStoreSlot& slot);
  double SelectStreamRate(const TStreamMemClass& store, bool report);
  // The memory a store's resampling works in, kept from store to store
  // (one per thread that resamples).
  struct TFillScratch {
    std::vector<std::uint8_t> Stamps, Data, Output;
    std::size_t Touched = 0;  // bytes of Output that may be non-zero
  };
  void FillCanFileToRate(TStreamMemClass& store, TFillScratch& scratch);
  void ExtractChannelsFromCanFile(TStreamMemClass& store);
  std::vector<int> StoreChannels(const TStreamMemClass& store) const;
  // Where a store's channel lies in its frames.
  struct TStreamExtraction {
    int Index;
    int Start, Bits, Bytes, Len;
    bool Reverse;
  };
  std::vector<TStreamExtraction> ExtractionPlan(const TStreamMemClass& store) const;
  void ExtractFrames(const std::vector<TStreamExtraction>& plan, const std::uint8_t* frames, std::size_t count);
  // Workers for the stores' jobs (0: the decompressing thread does them).
  int StoreWorkers() const;
  // Whether the stores' resampling may run on the workers: no two stores
  // share a channel. Notes each store's channels.
  bool ResamplingInParallel();
  // The lines of a flush while the stores' resampling runs on workers. One
  // thread would write every channel's buffer when one is full, and a
  // complete protocol lists each; a worker writes its own store's channels
  // and marks the flush (kFlushBegins, each channel it writes, kFlushEnds),
  // and the decompressing thread writes the lines one thread would have,
  // the other channels' included, from what the stores before left.
  static constexpr int kFlushBegins = -1, kFlushEnds = -2;
  void WriteFlushLines(int code);
  std::string ChannelWriteLine(int i) const;
  // Writes the buffers of one store's channels when one of them is full
  // while its jobs run in parallel: the other stores' channels belong to
  // other threads. Each channel gets the same bytes as through Write(false).
  void FlushStoreChannels(const std::vector<TStreamExtraction>& plan);
  // The last write of the channel files, one job per channel.
  void WriteChannelFilesInParallel();
  void SwitchOffEmptyChannels();
  void WriteStatisticChannels();
  void WriteStreamReport();
  bool AtomicFileWrite(const std::string& name, const std::uint8_t* data, std::size_t len, bool append);

  TDecompressReporter* reporter_ = nullptr;
  TWaitClock* clock_ = nullptr;
  std::unique_ptr<TDecompressReporter> ownReporter_;
  std::ifstream raw_;
  std::int64_t rawSize_ = 0, rawPos_ = 0;
  TRunFiles writtenThisRun_;
  // The jobs of a stream's stores and channel files may run on several
  // threads: the benchmark's sink and the injected clock see one at a time.
  std::mutex flushSinkMutex_, clockMutex_;
  std::vector<std::vector<std::uint8_t>> lastFlushed_;  // last value written per channel
  std::vector<int> lastLen_;
  std::vector<std::uint8_t> vectorBuffer_;
  std::vector<std::unique_ptr<std::uint8_t[]>> buffers_;  // the channel buffers
  std::vector<int> signBits_;  // sign bit + 1 of a signed channel's value; 0: none
  std::vector<VectorOp> program_;
  struct ChannelGroup {
    int Index;
    int Len;  // stored bytes per value
    std::vector<int> Pos;
    // Pos as runs of values that lie next to each other in the vector
    // (first position, count), copied at once where the bytes are stored
    // as they stand.
    std::vector<std::pair<int, int>> Runs;
    // How the stored bytes come from the vector's: as they stand, the two
    // bytes swapped, the four bytes reversed, or through Convert.
    enum Coding { AsStored, Swap2, Swap4, Converted } How = Converted;
    int PerVector = 0;  // stored bytes per vector
    // Sign extension inside the stored width (a signed value narrower than
    // its width); 0: none.
    std::uint32_t SignBit = 0, SignFill = 0;
  };
  std::vector<ChannelGroup> groups_;
  bool useProgram_ = false;
  // Decodes n whole vectors in one pass per channel; every channel's
  // buffer has room for them and no value is dropped any more.
  void DecodeBatch(const std::uint8_t* const* vectors, std::size_t n);
  // How many of n vectors fit into the buffers as they are (0: at least
  // one buffer cannot take one more vector).
  std::size_t VectorsThatFit(std::size_t n) const;
  // Decodes n vectors, in batches where the buffers allow, else value by
  // value (flushes and dropped values as StoreValue does them).
  void DecodeVectors(const std::uint8_t* const* vectors, std::size_t n);
  bool DropsPending() const;
  bool dropsPending_ = true;
  // Delta-coded blocks: each channel's absolute-value marker and sign
  // widening, and its place in its buffer while a block is decoded.
  std::vector<std::uint8_t> deltaMarker_;
  std::vector<std::uint32_t> deltaSignBit_, deltaSignFill_;
  std::vector<std::int64_t> deltaPerPeriod_;  // values of each channel in the schedule's rows
  struct DeltaLane {
    std::uint8_t* Out;
    std::int32_t Last;
    std::uint32_t SignBit, SignFill;
    std::uint8_t Marker;
  };
  std::vector<DeltaLane> lanes_;
  std::vector<std::int16_t> deltaValues_;
  // Each channel's places in a tile of whole periods of the numbers, and
  // its absolute values of the block (which of its values, value).
  std::int64_t deltaTile_ = 0;
  std::vector<std::vector<int>> deltaTilePos_;
  std::vector<int> deltaRank_;  // each place of a period: which of its channel's values there
  struct DeltaAbsolute {
    std::int64_t Index;
    std::uint16_t Value;
  };
  std::vector<std::vector<DeltaAbsolute>> deltaAbsolutes_;
  std::vector<std::size_t> deltaAbsCursor_;
  // Absolute values by place in the numbers, for summing row by row.
  std::vector<DeltaAbsolute> deltaAbsoluteSlots_;
  bool deltaRowWise_ = false;
  std::vector<std::uint16_t> deltaRowSums_, deltaRowHistory_;
  std::vector<std::uint8_t*> deltaRowOut_;
  void SumDeltaRows(std::int16_t* vals, std::int64_t rows);
  bool DecodeDeltaRowsAtOnce(const std::uint8_t* block, int pos, int cycles);
  std::vector<const std::uint8_t*> batch_;
  std::vector<int> deltaDue_, deltaRowStart_, deltaStates_;
  int deltaRows_ = 0;  // rows of one period; 0: no schedule, every row walks all channels
  std::vector<std::uint8_t> chunk_;
  std::vector<TFillScratch> fillScratch_;
  std::vector<std::vector<int>> storeChannels_;  // each store's channels, ascending
  // Channels whose bytes one thread would write at the next flush.
  std::vector<std::uint8_t> flushPending_;
  // Channels whose remaining bytes a flush line has announced already: the
  // last write writes them without one.
  std::vector<std::uint8_t> linesWrittenAhead_;
  int flushLineNext_ = 0;  // the channel the running flush's lines have reached
  int storeWorkers_ = 0;
  TParallelJobs* jobs_ = nullptr;  // the workers of a stream's stores while it is decoded
  bool storeJobsParallel_ = false;  // the stores' jobs run on workers now
  bool parallelChannelWrite_ = false;  // Write(true) writes the channel files on workers
  std::unordered_map<std::uint64_t, TStreamMemClass*> storeIndex_;  // identifier, bus, kind -> store
  static constexpr std::size_t kStoreSlots = 1024;
  std::array<TStoreSlot, kStoreSlots> storeSlots_{};
  std::size_t chunkPos_ = 0, chunkLen_ = 0;
  bool statisticChannelsWanted_ = false;
  bool showStreamStatistics_ = true;
  bool completeProtocol_ = false;
  bool haveHeader_ = false;
};
