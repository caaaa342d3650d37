#include "recorded/StreamMemClass.h"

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
  std::unique_ptr<std::uint8_t[]> stamps(new (std::nothrow) std::uint8_t[std::max<std::size_t>(room, 1)]);
  std::unique_ptr<std::uint8_t[]> data(new (std::nothrow) std::uint8_t[std::max<std::size_t>(room, 1)]);
  if (!stamps || !data) throw EZerteilerError("Could not allocate enough memory for CAN stream timestamps!");
  stampsUsed_ = std::min(stampsUsed_, room);
  dataUsed_ = std::min(dataUsed_, room);
  if (stampsUsed_ > 0) std::memcpy(stamps.get(), stamps_.get(), stampsUsed_);
  if (dataUsed_ > 0) std::memcpy(data.get(), data_.get(), dataUsed_);
  stamps_ = std::move(stamps);
  data_ = std::move(data);
  room_ = room;
  SizeInByte = NewSize;
  ProtWrite("Memory reallocated for timestamp array! New size: " + std::to_string(NewSize));
}

void TStreamMemClass::AddEntry(std::int64_t TimeStamp, std::int64_t Data) {
  // A store without buffers takes the standard size first.
  if (room_ < 8) SetMemorySize(kStandardSize);
  if (room_ - stampsUsed_ < 8) WriteFiles();
  NoValueSaved = false;
  for (int i = 0; i < 8; ++i) {
    stamps_[stampsUsed_ + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(TimeStamp) >> (8 * i));
    data_[dataUsed_ + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(Data) >> (8 * i));
  }
  stampsUsed_ += 8;
  dataUsed_ += 8;
  ++Anzahl;
  const std::int64_t d = TimeStamp - LastStamp;
  if (d > 0) {
    const double f = 1.0 / (static_cast<double>(d) * CanTimeConst);
    const double r = std::isfinite(f) ? std::nearbyint(f) : 4800;
    const int fi = static_cast<int>(std::clamp(r, 1.0, 4800.0));
    ++FrequencyField[static_cast<std::size_t>(StreamFrequencyCounter(fi))];
  }
  LastStamp = TimeStamp;
}

void TStreamMemClass::ReleaseMemory() {
  stamps_.reset();
  data_.reset();
  room_ = 0;
  stampsUsed_ = dataUsed_ = 0;
}

void TStreamMemClass::Append(const std::string& name, const std::uint8_t* data, std::size_t used) {
  const bool first = !WrittenThisRun || WrittenThisRun->insert(name).second;
  std::FILE* f = std::fopen(name.c_str(), first && WrittenThisRun ? "wb" : "ab");
  if (!f) {
    const std::string message = std::strerror(errno);
    ProtError("Decompress IO-error: " + message);
    throw EZerteilerError(message);
  }
  const std::size_t written = std::fwrite(data, 1, used, f);
  const bool closed = std::fclose(f) == 0;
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
  Append(tme, stamps_.get(), stampsUsed_);
  ProtWrite("Writing time stamp file : " + tme);
  stampsUsed_ = 0;
  const std::string can = FTimeStampFileName + ".CAN";
  Append(can, data_.get(), dataUsed_);
  ProtWrite("Writing CAN data file : " + can);
  dataUsed_ = 0;
}
