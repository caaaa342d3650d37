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
#include <set>
#include <string>
#include <vector>

class TStreamMemClass {
 public:
  // Counter order: TooHigh, F3200, F1600, F800, F400, F200, F100, F50, F25,
  // F12_5, F6_25, F3_125, TooLow.
  enum Counter { TooHigh, F3200, F1600, F800, F400, F200, F100, F50, F25, F12_5, F6_25, F3_125, TooLow };
  static constexpr std::size_t kStandardSize = 1048576;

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
  // Two buffers of NewSize div 2 bytes; filled bytes are kept as far as they fit.
  void SetMemorySize(std::size_t NewSize);
  void AddEntry(std::int64_t TimeStamp, std::int64_t Data) {
    // Full, or not yet taken as much memory as the next frame needs (a
    // store without buffers takes the standard size first).
    if (allocated_ - stampsUsed_ < 8) [[unlikely]]
      MakeRoom();
    NoValueSaved = false;
    PutLittleEndian64(stamps_.get() + stampsUsed_, static_cast<std::uint64_t>(TimeStamp));
    PutLittleEndian64(data_.get() + dataUsed_, static_cast<std::uint64_t>(Data));
    stampsUsed_ += 8;
    dataUsed_ += 8;
    ++Anzahl;
    const std::int64_t d = TimeStamp - LastStamp;
    if (d > 0) {
      // Most intervals repeat: the division only for a new one.
      if (d != lastInterval_) [[unlikely]]
        CountNewInterval(d);
      else
        ++FrequencyField[static_cast<std::size_t>(lastCounter_)];
    }
    LastStamp = TimeStamp;
  }
  int GetCount() const { return static_cast<int>(stampsUsed_ / 8); }
  void ReleaseMemory();
  void WriteFiles();
  // For a store whose frames all are still in its buffers (nothing written
  // yet): the stamps go to stem + ".TME" and the frames straight to
  // stem + ".rec", where the resampling would move the ".CAN" file; the
  // frames stay in memory for the resampling (KeptFrames) until
  // ReleaseMemory. Nothing is written again on destruction.
  bool AllFramesInMemory() const { return bytesInFiles_ == 0 && stampsUsed_ > 0 && stampsUsed_ == dataUsed_; }
  void WriteFilesKeepingFrames();
  std::size_t KeptFrames() const { return kept_ / 8; }
  const std::uint8_t* KeptStamps() const { return stamps_.get(); }
  const std::uint8_t* KeptData() const { return data_.get(); }

  int FCanIDToLog = 0;
  std::string FTimeStampFileName;
  std::int64_t LastStamp = 0;
  int Anzahl = 0;
  bool FExtendedID = false;
  int fCanBus = 0;
  double CanTimeConst = 0;
  std::size_t SizeInByte = 0;
  bool NoValueSaved = true;
  std::array<int, 13> FrequencyField{};
  // The files this store has written in the running decompression (the
  // first write replaces an older file, later ones append).
  std::set<std::string>* WrittenThisRun = nullptr;

 private:
  void Append(const std::string& name, const std::uint8_t* data, std::size_t used, bool replace);
  void Reallocate(std::size_t bytes);
  void MakeRoom();
  void CountNewInterval(std::int64_t d);
  // Least significant byte first.
  static void PutLittleEndian64(std::uint8_t* p, std::uint64_t v) {
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(p, &v, 8);
    } else {
      for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
  }
  static constexpr std::size_t kFirstAllocation = 4096;
  // Filled only as far as used: no zeroing of a megabyte per identifier.
  std::unique_ptr<std::uint8_t[]> stamps_, data_;
  std::size_t room_ = 0;       // bytes of each buffer
  std::size_t allocated_ = 0;  // bytes of each buffer taken so far (up to room_)
  std::size_t stampsUsed_ = 0, dataUsed_ = 0;
  std::size_t kept_ = 0;          // bytes of each buffer kept after WriteFilesKeepingFrames
  std::uint64_t bytesInFiles_ = 0;  // stamp bytes written to the files so far
  // The interval of the previous frame and its counter: most intervals
  // repeat, so the division is skipped for them.
  std::int64_t lastInterval_ = 0;
  int lastCounter_ = 0;
};

// The histogram counter of a rounded interval frequency in Hz (1 ... 4800).
int StreamFrequencyCounter(int f);
