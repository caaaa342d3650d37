#pragma once
// TStreamMemClass: the frames of one CAN identifier (on one bus, of one
// identifier kind) while a CAN stream is decoded: the 64-bit time stamp
// and the 8 data bytes of every frame, and a histogram of the frame
// intervals from which the identifier's sampling rate is chosen. Full
// buffers go to stem + ".TME" (stamps) and stem + ".CAN" (data).
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

class TRunFiles;

// A stored stamp or data word: eight bytes, least significant first.
inline std::uint64_t LittleEndianQword(const std::uint8_t* p) {
  std::uint64_t v = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, p, 8);
  } else {
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  }
  return v;
}

// The fields a frame touches come first, so that a frame of one of many
// identifiers reads and writes few cache lines.
class alignas(64) TStreamMemClass {
 private:
  // Frames as (stamp, data) pairs of 8 bytes each, least significant byte
  // first: one stream of writes per identifier. The files get them apart.
  std::uint8_t* next_ = nullptr;  // where the next frame goes
  std::uint8_t* end_ = nullptr;   // end of the memory taken so far
  // The interval of the previous frame and its counter: most intervals
  // repeat, so the division is skipped for them.
  std::int64_t lastInterval_ = 0;
  int lastCounter_ = 0;

 public:
  // Counter order: TooHigh, F3200, F1600, F800, F400, F200, F100, F50, F25,
  // F12_5, F6_25, F3_125, TooLow.
  enum Counter { TooHigh, F3200, F1600, F800, F400, F200, F100, F50, F25, F12_5, F6_25, F3_125, TooLow };
  static constexpr std::size_t kStandardSize = 1048576;

  int Anzahl = 0;
  std::int64_t LastStamp = 0;
  bool NoValueSaved = true;
  std::array<int, 13> FrequencyField{};

  TStreamMemClass();
  ~TStreamMemClass();
  TStreamMemClass(const TStreamMemClass&) = delete;
  TStreamMemClass& operator=(const TStreamMemClass&) = delete;

  void SetCanIDToLog(int value) { FCanIDToLog = value; }
  void SetExtendedID(bool value) { FExtendedID = value; }
  void SetCanTimeConst(double value) {
    CanTimeConst = value;
    lastInterval_ = 0;
  }
  void SetTimeStampFileName(const std::string& value) { FTimeStampFileName = value; }
  // Room for NewSize div 2 bytes of stamps and as many of data; filled
  // frames are kept as far as they fit.
  void SetMemorySize(std::size_t NewSize);
  // A frame whose interval is counted later (CountIntervals, at the latest
  // before the frames are written or dropped): the decoder's way, which
  // touches no more of the store than its write position.
  void AddFrame(std::int64_t TimeStamp, std::int64_t Data) {
    // Full, or not yet taken as much memory as the next frame needs (a
    // store without buffers takes the standard size first).
    if (next_ == end_) [[unlikely]]
      MakeRoom();
    // The frames of one identifier come far apart among the others': the
    // memory a few frames ahead is asked for early, so that the write
    // does not wait for it.
    // (An address, not a pointer beyond the buffer: asking for memory
    // never faults.)
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(next_) + kPrefetchAhead), 1);
    PutLittleEndian64(next_, static_cast<std::uint64_t>(TimeStamp));
    PutLittleEndian64(next_ + 8, static_cast<std::uint64_t>(Data));
    next_ += kFrame;
  }
  void AddEntry(std::int64_t TimeStamp, std::int64_t Data) {
    AddFrame(TimeStamp, Data);
    CountIntervals();
  }
  // Anzahl, NoValueSaved, LastStamp and the interval histogram for the
  // frames added with AddFrame, as AddEntry keeps them.
  void CountIntervals();
  int GetCount() const { return static_cast<int>(UsedFrames()); }
  void ReleaseMemory();
  void WriteFiles();
  // For a store whose frames all are still in its buffers (nothing written
  // yet): the stamps go to stem + ".TME" and the frames straight to
  // stem + ".rec", where the resampling would move the ".CAN" file; the
  // frames stay in memory for the resampling (KeptFrames) until
  // ReleaseMemory. Nothing is written again on destruction.
  bool AllFramesInMemory() const { return bytesInFiles_ == 0 && UsedFrames() > 0; }
  void WriteFilesKeepingFrames();
  std::size_t KeptFrames() const { return kept_; }
  // The kept frames: 16 bytes each, the stamp and then the data.
  const std::uint8_t* KeptFrameData() const { return frames_; }
  static constexpr std::size_t kFrame = 16;
  // The memory in which the stores of this thread split their frames for
  // the files goes (kept between stores, given back after a run).
  static void ReleaseSplitMemory();

  int FCanIDToLog = 0;
  std::string FTimeStampFileName;
  bool FExtendedID = false;
  int fCanBus = 0;
  double CanTimeConst = 0;
  std::size_t SizeInByte = 0;
  // The files this store has written in the running decompression (the
  // first write replaces an older file, later ones append).
  TRunFiles* WrittenThisRun = nullptr;

 private:
  std::size_t UsedFrames() const { return frames_ ? static_cast<std::size_t>(next_ - frames_) / kFrame : 0; }
  void Append(const std::string& name, const std::uint8_t* data, std::size_t used, bool replace);
  void Reallocate(std::size_t frames);
  void Reallocate(std::size_t frames, std::size_t used);
  void MakeRoom();
  void CountNewInterval(std::int64_t d);
  // The stamps and the data of the first n frames, each in one piece.
  std::uint8_t* Split(std::size_t n);
  void CountInterval(std::int64_t stamp);
  // Least significant byte first.
  static void PutLittleEndian64(std::uint8_t* p, std::uint64_t v) {
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(p, &v, 8);
    } else {
      for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
  }
  static constexpr std::size_t kFirstFrames = 256;
  static constexpr std::uintptr_t kPrefetchAhead = 256;
  void FreeFrames();
  // Filled only as far as used: no zeroing of a megabyte per identifier.
  // Taken from and given back to the stores' pool (StreamStoreBuffers).
  std::uint8_t* frames_ = nullptr;
  std::size_t frameBytes_ = 0;  // the size frames_ was taken with
  std::size_t room_ = 0;       // frames the store may hold
  std::size_t allocated_ = 0;  // frames taken so far (up to room_)
  std::size_t kept_ = 0;       // frames kept after WriteFilesKeepingFrames
  std::size_t counted_ = 0;    // frames in the buffer whose intervals are counted
  std::uint64_t bytesInFiles_ = 0;  // stamp bytes written to the files so far
};

// The histogram counter of a rounded interval frequency in Hz (1 ... 4800).
int StreamFrequencyCounter(int f);
