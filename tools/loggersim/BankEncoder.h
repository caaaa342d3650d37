#pragma once
// The simulated logger's memory as a device fills it: from the logger's
// setting (read at the text level) and a signal per switched-on channel, the
// bank images of the setting's compression kind, the memory fields that
// describe them, and the channel files a decoder must make of them.
//
// The device side is modelled as a device runs: a loop over the base ticks
// of the logger rate that emits each channel's value when it falls due, in
// the kind's order and with its phase offsets, packed the way the kind packs
// its memory. It shares nothing with the program's decoder.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/loggersim/SettingStore.h"

namespace loggersim {

class SimLogger;

// The raw value of the channel at a position for its n-th sample (cut to
// the channel's raw width by the encoder; a negative value in two's
// complement).
using ChannelSignal = std::function<std::uint64_t(int position, std::int64_t sample)>;

// A CAN frame of a stream logger's memory.
struct StreamFrame {
  std::int64_t Tick = 0;    // time stamp in ticks of the stream's time constant
  int Bus = 0;              // 0-based bus; -1: an internal frame
  std::uint32_t Id = 0;     // identifier (internal: channel number - 1)
  bool Extended = false;
  int Length = 8;
  std::uint64_t Data = 0;   // data bytes, byte 0 lowest
};

struct EncodeOptions {
  // Sampling vectors to record (not the stream kind).
  std::int64_t Vectors = 0;
  // Delta-coded kinds: every value absolute behind its marker.
  bool AbsoluteValues = false;
  // Bank size; 0: the kind's usual size (32768; the setting's for 6 .. 11
  // when it has one).
  int BankSize = 0;
  // Ring memory of RingBanks banks that has wrapped: Vectors are written
  // round and round, whole vectors, the oldest overwritten.
  bool Ring = false;
  int RingBanks = 0;
  // Stream kind: the frames in order, the time constant in ns, the version,
  // and bytes before the header (none by default).
  std::vector<StreamFrame> Frames;
  std::uint32_t StreamTimeNs = 1000;
  std::uint8_t StreamVersion = 1;
  int PaddingRecords = 0;   // empty records at the end of the stream
};

struct EncodedMemory {
  int Compression = 0;
  int BankSize = 0, AnzBank = 0, AktBank = 0, Pointer = 0, StopAdresse = 0, SpeicherLaeufe = 0;
  bool Ring = false;
  int VectorSize = 0;     // bytes of one vector
  int MaxOversampling = 0;
  // Per bank: the bytes the device sends, and the bank file a download stores.
  std::vector<std::vector<std::uint8_t>> Wire;
  std::vector<std::vector<std::uint8_t>> Files;
  // The channel files a decoder must write, by channel position, and the
  // extension of each (as the setting gives it).
  std::map<int, std::vector<std::uint8_t>> Expected;
  std::map<int, std::string> Extensions;
};

// Builds the memory of the setting's kind; throws std::invalid_argument for
// a layout the device cannot record.
EncodedMemory EncodeMemory(const SettingStore& setting, const ChannelSignal& signal, const EncodeOptions& options);

// Writes the memory fields (and the ring bit) into the setting.
void ApplyMemoryFields(SettingStore& setting, const EncodedMemory& memory);

// Puts the images into a simulated logger (its banks, its memory fields and
// its vector size).
void PutMemory(SimLogger& logger, const EncodedMemory& memory);

// The logger's memory from its own signal (SimLogger::SignalValue): count
// vectors, or for a stream logger count frames of its CAN channels'
// identifiers, one every millisecond. Puts the memory in and returns it.
EncodedMemory RecordLoggerMemory(SimLogger& logger, std::int64_t count);

}  // namespace loggersim
