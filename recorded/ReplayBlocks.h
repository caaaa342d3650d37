#pragma once
// Stream blocks for replay: a recorded measurement's 16-bit channels packed
// four at a time into CAN frames of eight data bytes, written with time
// stamps as 32 KiB blocks of stream records ("Play0001.000"), beside a
// setting that describes the frames as CAN channels ("Play0001.LDD"). A
// stream logger replays them after the upload.
//
// Rates count in ticks of 1/12800 s; a channel's oversampling factor OV is
// round(12800 / Sampling).
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "settings/LoggerChannel.h"

class T_Channels;
struct TSetting;

// Reader of one channel file.
class TStreamBuildChannelFileClass {
 public:
  // Opens the file when it exists; otherwise the reader delivers 0.
  explicit TStreamBuildChannelFileClass(const std::string& FileName);
  ~TStreamBuildChannelFileClass();
  TStreamBuildChannelFileClass(const TStreamBuildChannelFileClass&) = delete;
  TStreamBuildChannelFileClass& operator=(const TStreamBuildChannelFileClass&) = delete;

  // The next value of the frame: a new value from the file when the
  // reader's own period has passed, else the last one again.
  std::uint16_t ReadValue() {
    if (Counter == 0 && fd_ >= 0) {
      if (bufferAt_ + 2 > bufferEnd_) Refill();
      if (bufferAt_ + 2 <= bufferEnd_) {
        LastValue = (LastValue & 0xFFFF0000u) | buffer_[bufferAt_] | (static_cast<std::uint32_t>(buffer_[bufferAt_ + 1]) << 8);
        bufferAt_ += 2;
      } else {
        LastValue = 0;
        bufferAt_ = bufferEnd_;
      }
    }
    Counter += Identifier_OV;
    if (Counter >= OV) Counter = 0;
    const std::uint16_t v = static_cast<std::uint16_t>(LastValue);
    return SwapBytes ? static_cast<std::uint16_t>((v << 8) | (v >> 8)) : v;
  }
  bool HasFile() const { return fd_ >= 0; }
  // The read position: the bytes ReadValue took.
  std::int64_t Position() const { return bufferPos_ + static_cast<std::int64_t>(bufferAt_); }
  std::int64_t Size() const { return size_; }

  // The next piece of the file behind a left-over byte; the piece is at
  // most ChunkBytes long (0: a small default), and the buffer holds it.
  void Refill(std::size_t ChunkBytes = 0);

  int fd_ = -1;        // the open file; -1 without one
  bool eof_ = false;   // the reading reached the end of the file
  // Read ahead in pieces; buffer_[0] is the file's byte bufferPos_. The
  // buffer is a piece kept between builds, or the reader's own when a
  // larger one is asked for.
  std::uint8_t* buffer_ = nullptr;
  std::unique_ptr<std::uint8_t[]> ownBuffer_;
  bool keptBuffer_ = false;
  std::size_t bufferSize_ = 0;  // bytes buffer_ holds room for
  std::size_t bufferAt_ = 0;
  std::size_t bufferEnd_ = 0;  // bytes of buffer_ that hold file data
  std::int64_t bufferPos_ = 0;
  std::int64_t size_ = 0;
  std::uint32_t LastValue = 0;
  std::int32_t OV = 0;
  std::int32_t ID = 0;
  std::int32_t Counter = 0;
  std::int32_t PosInPackage = 0;  // byte of the value in the frame: (index mod 4) x 2
  std::int32_t ID_Index = 0;      // index div 4
  std::int32_t Identifier_OV = 0;  // the frame's oversampling factor
  bool SwapBytes = false;
  // Last: the fields ReadValue uses share the first cache lines.
  TLoggerChannel ChannelData;
};

using TChannelFileArray = std::vector<std::unique_ptr<TStreamBuildChannelFileClass>>;

struct TStreamBuildIdentifierPackage {
  std::int32_t OV = 0;
  std::int32_t ID = 0;
  std::int32_t Offset = 0;  // delay in ticks
  std::array<TStreamBuildChannelFileClass*, 4> ChannelFiles{};
};
using TStreamBuildIdentifierPackageArray = std::vector<TStreamBuildIdentifierPackage>;

using TReplayChannels = std::vector<TLoggerChannel>;

inline constexpr std::int32_t kNoIdentifier = 2147483647;
inline constexpr int kReplayBlockSize = 32768;
inline constexpr int kReplayRecordSize = 16;

// The whole build; true when the blocks were written (also after a cancel).
bool BuildReplayBlocks(const std::string& DDDFile, const std::string& LDDFile, const std::string& DestDir);

bool IsWordChannel(const TLoggerChannel& Channel);
// Removes the channels that cannot be carried: no word channel, or no
// sampling rate (its oversampling factor would have no value).
void RemoveUnusableChannels(TReplayChannels& Channels);
void MatchChannelPositions(const T_Channels& LoggerChannels, TReplayChannels& Channels);
void SortChannelsByIdentifier(TReplayChannels& Channels, std::vector<std::int32_t>& IDs);
// The smallest value above Value (wrapping past 2147483647) not in IDs.
std::int32_t NextFreeIdentifier(const std::vector<std::int32_t>& IDs, std::int32_t Value);
// One reader per channel; its file is Base's folder + one path component
// made of Base's name and the channel's extension.
void BuildChannelFileArray(const TReplayChannels& Channels, const std::string& Base,
                           const std::vector<std::int32_t>& IDs, TChannelFileArray& Files);
void FreeChannelFileArray(TChannelFileArray& Files);
void BuildIdentifierPackages(TChannelFileArray& Files, TStreamBuildIdentifierPackageArray& Packages);
// Replaces the setting's channels by one per reader and writes the setting
// as DestDir + "Play0001.LDD"; with Edit the formula editor may change it
// and the setting is read back. False when the file cannot be written.
bool WriteReplaySetting(TSetting& Setting, TChannelFileArray& Files, const std::string& DestDir, bool Edit);
// Writes "Play0001.000"; ends at the end of reader EndIndex's file or at a
// cancel. False when the file cannot be written.
bool WriteReplayRecords(TStreamBuildIdentifierPackageArray& Packages, const std::string& DestDir,
                        TChannelFileArray& Files, int EndIndex);
// The memory fields of the blocks the last WriteReplayRecords wrote, into
// the setting and its "Play0001.LDD".
bool WriteReplayBlockCount(TSetting& Setting);
void DropUnsentPackages(TReplayChannels& Channels, std::vector<std::int32_t>& IDs);
// Deletes the files the build makes ("Play0001.LDD", "Play0001." + a bank
// number), never other files of the folder.
void ClearFolder(const std::string& Folder);

// The blocks and the next record slot of the last WriteReplayRecords.
int ReplayBlocksWritten();
int ReplayNextSlot();
