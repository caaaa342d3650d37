#include "recorded/StreamMemClass.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "recorded/Zerteiler.h"
#include "settings/LogClient.h"
#include "settings/SettingsServices.h"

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
  try {
    WriteFiles();
  } catch (const std::exception& e) {
    ProtError(std::string("Decompress IO-error: ") + e.what());
  }
}

void TStreamMemClass::SetMemorySize(std::size_t NewSize) {
  const std::size_t room = NewSize / 2 / 8 * 8;
  stampsUsed_ = std::min(stampsUsed_, room);
  dataUsed_ = std::min(dataUsed_, room);
  kept_ = std::min(kept_, room);
  room_ = room;
  Reallocate(std::min(room, std::max({stampsUsed_, dataUsed_, kept_, kFirstAllocation})));
  SizeInByte = NewSize;
  ProtWrite("Memory reallocated for timestamp array! New size: " + std::to_string(NewSize));
}

void TStreamMemClass::Reallocate(std::size_t bytes) {
  std::unique_ptr<std::uint8_t[]> stamps(new (std::nothrow) std::uint8_t[std::max<std::size_t>(bytes, 1)]);
  std::unique_ptr<std::uint8_t[]> data(new (std::nothrow) std::uint8_t[std::max<std::size_t>(bytes, 1)]);
  if (!stamps || !data) throw EZerteilerError("Could not allocate enough memory for CAN stream timestamps!");
  const std::size_t stampsKept = std::max(stampsUsed_, kept_), dataKept = std::max(dataUsed_, kept_);
  if (stampsKept > 0) std::memcpy(stamps.get(), stamps_.get(), stampsKept);
  if (dataKept > 0) std::memcpy(data.get(), data_.get(), dataKept);
  stamps_ = std::move(stamps);
  data_ = std::move(data);
  allocated_ = bytes;
}

void TStreamMemClass::MakeRoom() {
  if (room_ < 8) SetMemorySize(kStandardSize);
  if (room_ - stampsUsed_ < 8) WriteFiles();
  // The buffers take memory as they fill, up to their room: a store of a
  // rare identifier does not hold a megabyte.
  if (allocated_ - stampsUsed_ < 8) Reallocate(std::min(room_, std::max(2 * allocated_, kFirstAllocation)));
}

void TStreamMemClass::CountNewInterval(std::int64_t d) {
  const double f = 1.0 / (static_cast<double>(d) * CanTimeConst);
  const double r = std::isfinite(f) ? std::nearbyint(f) : 4800;
  const int fi = static_cast<int>(std::clamp(r, 1.0, 4800.0));
  lastCounter_ = StreamFrequencyCounter(fi);
  lastInterval_ = d;
  ++FrequencyField[static_cast<std::size_t>(lastCounter_)];
}

void TStreamMemClass::ReleaseMemory() {
  stamps_.reset();
  data_.reset();
  room_ = allocated_ = 0;
  stampsUsed_ = dataUsed_ = 0;
  kept_ = 0;
}

void TStreamMemClass::Append(const std::string& name, const std::uint8_t* data, std::size_t used, bool replace) {
  const bool first = !WrittenThisRun || WrittenThisRun->insert(name).second;
  const int mode = replace || (first && WrittenThisRun) ? O_TRUNC : O_APPEND;
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | mode, 0666);
  if (fd < 0) {
    const std::string message = std::strerror(errno);
    ProtError("Decompress IO-error: " + message);
    throw EZerteilerError(message);
  }
  std::size_t written = 0;
  while (written < used) {
    const ssize_t n = ::write(fd, data + written, used - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  const bool closed = ::close(fd) == 0;
  if (written != used || !closed) {
    const std::string text = SettingsServices().TranslatorText(2000007);
    ProtError(text + " Filename: " + name + " write attempt: " + std::to_string(used) + " written: " + std::to_string(written));
    throw EZerteilerError(text);
  }
}

void TStreamMemClass::WriteFiles() {
  if (stampsUsed_ == 0 || dataUsed_ == 0) return;
  if (FTimeStampFileName.empty()) throw EZerteilerError("Filename for timestamp file not set!");
  const std::string tme = FTimeStampFileName + ".TME";
  Append(tme, stamps_.get(), stampsUsed_, false);
  ProtWrite("Writing time stamp file : " + tme);
  bytesInFiles_ += stampsUsed_;
  stampsUsed_ = 0;
  const std::string can = FTimeStampFileName + ".CAN";
  Append(can, data_.get(), dataUsed_, false);
  ProtWrite("Writing CAN data file : " + can);
  dataUsed_ = 0;
}

void TStreamMemClass::WriteFilesKeepingFrames() {
  if (!AllFramesInMemory()) throw EZerteilerError("Stream store: frames already written");
  if (FTimeStampFileName.empty()) throw EZerteilerError("Filename for timestamp file not set!");
  const std::string tme = FTimeStampFileName + ".TME";
  Append(tme, stamps_.get(), stampsUsed_, false);
  ProtWrite("Writing time stamp file : " + tme);
  // The frames as received replace an older ".rec" file, as the renaming
  // of the ".CAN" file would.
  const std::string rec = FTimeStampFileName + ".rec";
  Append(rec, data_.get(), dataUsed_, true);
  ProtWrite("Writing CAN data file : " + rec);
  bytesInFiles_ += stampsUsed_;
  kept_ = stampsUsed_;
  stampsUsed_ = dataUsed_ = 0;
}
