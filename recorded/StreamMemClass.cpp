/*
 * Gathers the frames of one identifier as 16-byte pairs of stamp and data in a buffer from the
 * stores' pool, and writes them out as separate stamp and data files. Adding a frame only moves
 * next_; the histogram catches up later from counted_, at the latest when the frames are split,
 * cut or dropped. When next_ meets end_, MakeRoom sets the size, writes a full buffer out or takes
 * more memory. Writing either empties the buffer (WriteFiles) or leaves the frames readable behind
 * kept_ (WriteFilesKeepingFrames). The file name must be set before the first write that has
 * frames.
 */
#include "recorded/StreamMemClass.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "recorded/BufferPool.h"
#include "recorded/FileRewrite.h"
#include "recorded/ParallelJobs.h"
#include "recorded/RunFiles.h"
#include "recorded/Zerteiler.h"
#include "settings/LogClient.h"
#include "settings/SettingsServices.h"

// Each bound is the last frequency of its class; from F50 upward it lies near one and a half times
// the nominal rate. So 149 Hz still counts as F100, 150 Hz as F200, and 4800 is the first TooHigh.
int StreamFrequencyCounter(int f) {
  if (f <= 1) return TStreamMemClass::TooLow;
  if (f <= 4) return TStreamMemClass::F3_125;
  if (f <= 8) return TStreamMemClass::F6_25;
  if (f <= 17) return TStreamMemClass::F12_5;
  if (f <= 36) return TStreamMemClass::F25;
  if (f <= 74) return TStreamMemClass::F50;
  if (f <= 149) return TStreamMemClass::F100;
  if (f <= 299) return TStreamMemClass::F200;
  if (f <= 599) return TStreamMemClass::F400;
  if (f <= 1199) return TStreamMemClass::F800;
  if (f <= 2399) return TStreamMemClass::F1600;
  if (f <= 4799) return TStreamMemClass::F3200;
  return TStreamMemClass::TooHigh;
}

TStreamMemClass::TStreamMemClass() = default;

TStreamMemClass::~TStreamMemClass() {
  // An exception must not leave a destructor, so a failed write ends up in the log. A store
  // without frames returns from WriteFiles before the file name is checked and needs none.
  try {
    WriteFiles();
  } catch (const std::exception& e) {
    ProtError(std::string("Decompress IO-error: ") + e.what());
  }
  FreeFrames();
}

void TStreamMemClass::FreeFrames() {
  StreamStoreBuffers().Give(frames_, frameBytes_);
  frames_ = nullptr;
  frameBytes_ = 0;
}

// Counting comes first because a smaller size can cut frames off, and their intervals still belong
// in the histogram. The standard size of 1048576 gives room for 65536 frames, of which an empty
// store takes only 256 at first.
void TStreamMemClass::SetMemorySize(std::size_t NewSize) {
  CountIntervals();
  // NewSize div 2 bytes of stamps in whole 8-byte stamps, as many frames.
  const std::size_t room = NewSize / 2 / 8;
  const std::size_t used = std::min(UsedFrames(), room);
  kept_ = std::min(kept_, room);
  room_ = room;
  Reallocate(std::min(room, std::max({used, kept_, kFirstFrames})), used);
  SizeInByte = NewSize;
  ProtWrite("Memory reallocated for timestamp array! New size: " + std::to_string(NewSize));
}

void TStreamMemClass::Reallocate(std::size_t frames) { Reallocate(frames, UsedFrames()); }

// The frames to preserve reach to the larger of used and kept_, since kept frames lie beyond next_
// once they are written. The old buffer is given back only after the copy, and a failed Take
// throws before this method has changed anything.
void TStreamMemClass::Reallocate(std::size_t frames, std::size_t used) {
  const std::size_t bytes = std::max<std::size_t>(frames * kFrame, 1);
  std::uint8_t* buffer = StreamStoreBuffers().Take(bytes);
  if (!buffer) throw EZerteilerError("Could not allocate enough memory for CAN stream timestamps!");
  const std::size_t keep = std::min(std::max(used, kept_), frames);
  if (keep > 0) std::memcpy(buffer, frames_, keep * kFrame);
  FreeFrames();
  frames_ = buffer;
  frameBytes_ = bytes;
  allocated_ = frames;
  next_ = frames_ + used * kFrame;
  end_ = frames_ + frames * kFrame;
  counted_ = std::min(counted_, used);
}

// The order matters: a store without room gets its size first, a full one is then written and
// starts again at the front, and only a buffer still too small grows. With the standard size it
// doubles from 256 through 512 up to 65536 frames.
void TStreamMemClass::MakeRoom() {
  if (room_ < 1) SetMemorySize(kStandardSize);
  if (UsedFrames() >= room_) WriteFiles();
  // The memory is taken as it fills, up to the room: a store of a rare
  // identifier does not hold a megabyte.
  if (UsedFrames() >= allocated_) Reallocate(std::min(room_, std::max(2 * allocated_, kFirstFrames)));
}

void TStreamMemClass::CountNewInterval(std::int64_t d) {
  // An interval of 1000 ticks of 0.00001 s gives 100 Hz and so F100. A time constant of 0 gives no
  // finite frequency and is taken as 4800, TooHigh; the clamp keeps the conversion to int in
  // range.
  const double f = 1.0 / (static_cast<double>(d) * CanTimeConst);
  const double r = std::isfinite(f) ? std::nearbyint(f) : 4800;
  const int fi = static_cast<int>(std::clamp(r, 1.0, 4800.0));
  lastCounter_ = StreamFrequencyCounter(fi);
  lastInterval_ = d;
  ++FrequencyField[static_cast<std::size_t>(lastCounter_)];
}

void TStreamMemClass::CountInterval(std::int64_t stamp) {
  NoValueSaved = false;
  ++Anzahl;
  const std::int64_t d = stamp - LastStamp;
  // A repeated or backward stamp counts as a frame but enters no histogram counter. As d is above
  // 0 here, a lastInterval_ of 0 never matches, which is how SetCanTimeConst forces a new
  // division.
  if (d > 0) {
    // Most intervals repeat: the division only for a new one.
    if (d != lastInterval_) [[unlikely]]
      CountNewInterval(d);
    else
      ++FrequencyField[static_cast<std::size_t>(lastCounter_)];
  }
  LastStamp = stamp;
}

void TStreamMemClass::CountIntervals() {
  const std::size_t used = UsedFrames();
  for (std::size_t f = counted_; f < used; ++f) CountInterval(static_cast<std::int64_t>(LittleEndianQword(frames_ + kFrame * f)));
  counted_ = used;
}

// Frames not yet written are dropped, only their intervals are counted. The null pointers are
// equal, so the next AddFrame goes to MakeRoom, and the zero room makes that take the standard
// size.
void TStreamMemClass::ReleaseMemory() {
  CountIntervals();
  counted_ = 0;
  FreeFrames();
  next_ = end_ = nullptr;
  room_ = allocated_ = 0;
  kept_ = 0;
}

namespace {
// One piece of memory for the files of every store of the thread.
thread_local std::vector<std::uint8_t> split;
}  // namespace

void TStreamMemClass::ReleaseSplitMemory() { std::vector<std::uint8_t>().swap(split); }

// For 3 frames the stamps fill bytes 0 to 23 and the data bytes 24 to 47. The result points into
// memory shared by the thread's stores and holds only until the next Split or ReleaseSplitMemory.
std::uint8_t* TStreamMemClass::Split(std::size_t n) {
  if (split.size() < 2 * 8 * n) split.resize(2 * 8 * n);
  std::uint8_t* stamps = split.data();
  std::uint8_t* data = stamps + 8 * n;
  const std::uint8_t* frames = frames_;
  // The frames not counted yet are counted on the way.
  const std::size_t counted = std::min(counted_, n);
  for (std::size_t f = 0; f < n; ++f) {
    std::memcpy(stamps + 8 * f, frames + kFrame * f, 8);
    std::memcpy(data + 8 * f, frames + kFrame * f + 8, 8);
    if (f >= counted) CountInterval(static_cast<std::int64_t>(LittleEndianQword(frames + kFrame * f)));
  }
  counted_ = std::max(counted_, n);
  return stamps;
}

void TStreamMemClass::Append(const std::string& name, const std::uint8_t* data, std::size_t used, bool replace) {
  const bool first = !WrittenThisRun || WrittenThisRun->FirstWrite(name);
  TRewriteFile f;
  if (replace || (first && WrittenThisRun))
    f = WrittenThisRun ? WrittenThisRun->OpenFirst(name) : OpenToRewrite(name, true);
  else
    f.Fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_APPEND, 0666);
  if (f.Fd < 0) {
    // The error text is fetched before logging, since later calls may change errno.
    const std::string message = std::strerror(errno);
    JobLogError("Decompress IO-error: " + message);
    throw EZerteilerError(message);
  }
  std::size_t written = 0;
  if (!WriteRewrittenFile(f, data, used, written)) {
    const std::string text = SettingsServices().TranslatorText(2000007);
    JobLogError(text + " Filename: " + name + " write attempt: " + std::to_string(used) + " written: " + std::to_string(written));
    throw EZerteilerError(text);
  }
}

void TStreamMemClass::WriteFiles() {
  const std::size_t n = UsedFrames();
  if (n == 0) return;
  if (FTimeStampFileName.empty()) throw EZerteilerError("Filename for timestamp file not set!");
  const std::uint8_t* stamps = Split(n);
  const std::string tme = FTimeStampFileName + ".TME";
  Append(tme, stamps, 8 * n, false);
  JobLogWrite("Writing time stamp file : " + tme);
  bytesInFiles_ += 8 * n;
  // The buffer counts as empty as soon as the stamps are in their file, so a failing ".CAN" write
  // does not lead to the same stamps being appended again. If the stamps themselves fail, the
  // frames stay for another try.
  next_ = frames_;
  counted_ = 0;
  const std::string can = FTimeStampFileName + ".CAN";
  Append(can, stamps + 8 * n, 8 * n, false);
  JobLogWrite("Writing CAN data file : " + can);
}

void TStreamMemClass::WriteFilesKeepingFrames() {
  if (!AllFramesInMemory()) throw EZerteilerError("Stream store: frames already written");
  if (FTimeStampFileName.empty()) throw EZerteilerError("Filename for timestamp file not set!");
  const std::size_t n = UsedFrames();
  const std::uint8_t* stamps = Split(n);
  const std::string tme = FTimeStampFileName + ".TME";
  Append(tme, stamps, 8 * n, false);
  JobLogWrite("Writing time stamp file : " + tme);
  // The frames as received replace an older ".rec" file, as the renaming
  // of the ".CAN" file would.
  const std::string rec = FTimeStampFileName + ".rec";
  Append(rec, stamps + 8 * n, 8 * n, true);
  JobLogWrite("Writing CAN data file : " + rec);
  bytesInFiles_ += 8 * n;
  // With next_ back at the start the destructor finds nothing to write, while kept_ lets
  // Reallocate still copy the frames. A further AddFrame would overwrite them from the first one
  // on, so none may be added while they are needed.
  kept_ = n;
  next_ = frames_;
  counted_ = 0;
}
