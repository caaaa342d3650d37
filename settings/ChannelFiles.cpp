/*
 * Reads, writes and thins out headerless files of channel values. ReadChannelFile opens the file,
 * seeks to the first value and then either fills the buffer directly or hands over to
 * ReduceSamples, which picks a reducer by element type and mode and streams the file through it
 * chunk by chunk. What a short read leaves unfilled is cleared, so stale values do not pass for
 * data. TChannelFile owns the stream: both open functions close an earlier one first, and its
 * destructor closes what is still open.
 */
#include "settings/ChannelFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "settings/LogClient.h"
#include "platform/PathNames.h"
#include "platform/UiService.h"

namespace {

// Values are read and reduced in chunks of this many bytes, so memory stays
// flat whatever the window or the factor.
constexpr std::size_t kChunkBytes = 1 << 20;

// The sign of ElementSize chooses the type and not the width: 4 is float and -4 a 32-bit integer,
// both four bytes. Offsets and counts therefore need the absolute value.
int AbsSize(const Kanal_Werte_Ptr& k) { return k.ElementSize < 0 ? -k.ElementSize : k.ElementSize; }

// Clears from the given byte up to ByteSize, or up to the end of the buffer if that comes first. A
// start at or past that end changes nothing.
void ZeroFrom(Kanal_Werte_Ptr& k, std::int64_t byte) {
  const std::size_t end = std::min<std::size_t>(k.Buffer.size(), static_cast<std::size_t>(std::max(0, k.ByteSize)));
  if (byte < 0) byte = 0;
  if (static_cast<std::size_t>(byte) < end)
    std::fill(k.Buffer.begin() + byte, k.Buffer.begin() + static_cast<std::ptrdiff_t>(end), 0);
}

// Sums of integer groups run in a wider integer; averages divide with
// truncation toward zero.
template <class T> struct SumOf { using type = std::int64_t; };
// For narrower integers 64 bits are enough: fewer than 2^31 values of magnitude up to 2^31 stay
// below 2^62. Two large 64-bit values can already overflow 64 bits, hence the wider sum here.
template <> struct SumOf<std::int64_t> { using type = __int128; };
template <> struct SumOf<float> { using type = float; };
template <> struct SumOf<double> { using type = double; };

// One running group of the reduction; fed value by value across chunks.
template <class T, int Mode>
struct Reducer {
  typename SumOf<T>::type sum{};
  T pick{};
  std::int32_t inGroup = 0;

  // Returns true and the output value when v completes a group.
  bool Feed(T v, std::int32_t factor, T& out) {
    // The first value of a group resets the sum and seeds pick, so minimum and maximum need no
    // start limits, and the modes from 3 up simply keep that first value. With factor 3 the values
    // 5, 2, 9 give 5 (16 / 3) as average, 2 as minimum, 9 as maximum and 5 in mode 3.
    if (inGroup == 0) {
      sum = 0;
      pick = v;
    }
    if constexpr (Mode == 0) sum += v;
    else if constexpr (Mode == 1) pick = v < pick ? v : pick;
    else if constexpr (Mode == 2) pick = v > pick ? v : pick;
    if (++inGroup < factor) return false;
    inGroup = 0;
    if constexpr (Mode == 0) out = static_cast<T>(sum / static_cast<typename SumOf<T>::type>(factor));
    else out = pick;
    return true;
  }
};

// Reads up to count values and reduces them; the number of values read.
template <class T, int Mode>
std::int64_t ReduceFile(std::FILE* f, std::int32_t count, std::int32_t factor, std::uint8_t* out) {
  // This may throw bad_alloc, which ReadChannelFile catches and turns into a result of 0.
  std::vector<T> chunk(std::max<std::size_t>(1, kChunkBytes / sizeof(T)));
  Reducer<T, Mode> reducer;
  std::int64_t read = 0, k = 0;
  while (read < count) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(count - read, chunk.size()));
    const std::size_t got = std::fread(chunk.data(), sizeof(T), want, f);
    for (std::size_t i = 0; i < got; ++i) {
      T value;
      // Output is written only when a group is complete, so a rest shorter than factor is dropped.
      // The writes are not checked here: the caller must have room for count / factor values.
      if (reducer.Feed(chunk[i], factor, value)) std::memcpy(out + sizeof(T) * k++, &value, sizeof(T));
    }
    read += static_cast<std::int64_t>(got);
    if (got < want) break;
  }
  return read;
}

template <class T>
std::int64_t ReduceByMode(std::FILE* f, std::int32_t count, std::int32_t mode, std::int32_t factor,
                          std::uint8_t* out) {
  switch (mode) {
    case 0: return ReduceFile<T, 0>(f, count, factor, out);
    case 1: return ReduceFile<T, 1>(f, count, factor, out);
    case 2: return ReduceFile<T, 2>(f, count, factor, out);
    default: return ReduceFile<T, 3>(f, count, factor, out);
  }
}

// Counts the whole values a buffer of an unknown element type would get.
std::int64_t SkipValues(std::FILE* f, std::int32_t count, int size) {
  std::vector<std::uint8_t> chunk(kChunkBytes);
  std::int64_t bytes = 0;
  const std::int64_t wanted = std::int64_t{count} * size;
  while (bytes < wanted) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(wanted - bytes, chunk.size()));
    const std::size_t got = std::fread(chunk.data(), 1, want, f);
    bytes += static_cast<std::int64_t>(got);
    if (got < want) break;
  }
  // Whole values only: 11 bytes of a 4-byte type count as 2.
  return bytes / size;
}

void ReportProgrammingError(std::int32_t mode) {
  // The order matches the modes in ReduceByMode; modes above 3 share the last name just as they
  // share the last reducer.
  static const char* const names[] = {"SummenReduce", "MinimumReduce", "MaximumReduce", "NullReduce"};
  platform::Ui().ShowMessage(std::string("Programming error ") + names[std::clamp(mode, 0, 3)],
                             platform::MessageKind::Error);
}

}  // namespace

TChannelFile::~TChannelFile() {
  if (Handle) std::fclose(Handle);
}

bool OpenChannelFileForRead(const std::string& FileName, TChannelFile& File) {
  CloseChannelFile(File);
  const std::string path = platform::NativePath(FileName);
  struct stat st{};
  // Only regular files pass. On Linux, fopen would also open a directory for reading, and the
  // failure would show up only at the first read.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  File.Handle = std::fopen(path.c_str(), "rb");
  return File.Handle != nullptr;
}

bool OpenChannelFileForWrite(const std::string& FileName, TChannelFile& File, bool Append) {
  CloseChannelFile(File);
  const std::string path = platform::NativePath(FileName);
  struct stat st{};
  // The result of chmod is not looked at; if the file stays read-only, the fopen below reports it.
  if (::stat(path.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR)) ::chmod(path.c_str(), st.st_mode | S_IWUSR);
  File.Handle = std::fopen(path.c_str(), Append ? "ab" : "wb");
  return File.Handle != nullptr;
}

bool CloseChannelFile(TChannelFile& File) {
  if (!File.Handle) return true;
  const bool ok = std::fclose(File.Handle) == 0;
  // Cleared even when fclose fails, because the stream is gone either way and the destructor must
  // not close it a second time.
  File.Handle = nullptr;
  return ok;
}

bool WriteChannelBuffer(TChannelFile& File, const Kanal_Werte_Ptr& Values) {
  if (!File.Handle) return false;
  const std::size_t bytes = std::min<std::size_t>(Values.Buffer.size(), static_cast<std::size_t>(std::max(0, Values.ByteSize)));
  // A ByteSize larger than the buffer is refused before anything is written, so the file does not
  // get a part of the block.
  if (bytes != static_cast<std::size_t>(std::max(0, Values.ByteSize))) return false;
  return std::fwrite(Values.Buffer.data(), 1, bytes, File.Handle) == bytes;
}

std::int32_t ReadChannelBuffer(TChannelFile& File, Kanal_Werte_Ptr& Values) {
  const int size = AbsSize(Values);
  if (!File.Handle || Values.ByteSize <= 0 || size == 0) return 0;
  const std::size_t bytes = std::min<std::size_t>(Values.Buffer.size(), static_cast<std::size_t>(Values.ByteSize));
  const std::size_t got = std::fread(Values.Buffer.data(), 1, bytes, File.Handle);
  // A value cut off at the end of the file is not counted, though its first bytes are already in
  // the buffer; ReadChannelFile clears them when the window came up short.
  return static_cast<std::int32_t>(got / static_cast<std::size_t>(size));
}

bool WriteBufferToFile(const std::string& FileName, const Kanal_Werte_Ptr& Values, bool Append) {
  TChannelFile file;
  if (!OpenChannelFileForWrite(FileName, file, Append)) return false;
  const bool written = WriteChannelBuffer(file, Values);
  // The close counts toward success, since buffered data may reach the disk only then and a full
  // disk can show up this late.
  const bool closed = CloseChannelFile(file);
  return written && closed;
}

void ReduceSamples(Kanal_Werte_Ptr& Values, TChannelFile& File, std::int32_t Count, std::int32_t Mode,
                   std::int32_t Factor, std::int32_t& Delivered) {
  Delivered = 0;
  ZeroFrom(Values, 0);
  if (!File.Handle || Count <= 0 || Factor <= 0) return;
  const int size = AbsSize(Values);
  if (size == 0) {
    ReportProgrammingError(Mode);
    return;
  }
  const std::int64_t room = std::min<std::int64_t>(KP_Count(Values), static_cast<std::int64_t>(Values.Buffer.size()) / size);
  // This check is what keeps ReduceFile inside the buffer. Count 1000 with Factor 3 needs room for
  // 333 values.
  if (room < Count / Factor) {
    ProtError("ReduceSamples: the buffer holds " + std::to_string(room) + " values, " +
              std::to_string(Count / Factor) + " reduced values were asked for");
    return;
  }
  std::uint8_t* out = Values.Buffer.data();
  std::int64_t read = 0;
  switch (Values.ElementSize) {
    case 2: read = ReduceByMode<std::uint16_t>(File.Handle, Count, Mode, Factor, out); break;
    case -2: read = ReduceByMode<std::int16_t>(File.Handle, Count, Mode, Factor, out); break;
    case 4: read = ReduceByMode<float>(File.Handle, Count, Mode, Factor, out); break;
    case -4: read = ReduceByMode<std::int32_t>(File.Handle, Count, Mode, Factor, out); break;
    case 8: read = ReduceByMode<double>(File.Handle, Count, Mode, Factor, out); break;
    case -8: read = ReduceByMode<std::int64_t>(File.Handle, Count, Mode, Factor, out); break;
    default:
      // No reduction for this element type: the output stays zero.
      read = SkipValues(File.Handle, Count, size);
      ReportProgrammingError(Mode);
      break;
  }
  // Counts whole groups from the values really read: 100 values at Factor 8 deliver 12.
  Delivered = static_cast<std::int32_t>(read / Factor);
}

std::int32_t ReadChannelFile(Kanal_Werte_Ptr& Values, std::int64_t StartIndex, std::int32_t Count,
                             std::int32_t Factor, const std::string& FileName) {
  TChannelFile file;
  if (!OpenChannelFileForRead(FileName, file)) {
    ZeroFrom(Values, 0);
    return 0;
  }
  const int size = AbsSize(Values);
  // Value 100 of a 4-byte type starts at byte 400. Seeking past the end of the file succeeds; the
  // read then gets nothing and the result is 0.
  if (size == 0 || StartIndex < 0 || fseeko(file.Handle, static_cast<off_t>(StartIndex * size), SEEK_SET) != 0)
    return 0;
  if (Factor < 1) Factor = 1;
  std::int32_t result = 0;
  try {
    // Without reduction ByteSize sets how much is read; Count only decides below whether a rest
    // has to be cleared.
    if (Factor == 1) result = ReadChannelBuffer(file, Values);
    else ReduceSamples(Values, file, Count, Values.ReduceMode, Factor, result);
  } catch (const std::bad_alloc&) {
    result = 0;
  }
  // If 10 two-byte values were wanted and 15 bytes came, result is 7 and clearing starts at byte
  // 14, which also removes the half value.
  if (Count / Factor > result) ZeroFrom(Values, std::int64_t{result} * size);
  return result;
}
