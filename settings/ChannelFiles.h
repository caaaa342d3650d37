#pragma once
// Channel data files: one headerless file of values per channel, all of one
// element type (the buffer's ElementSize), little-endian, value i at byte
// i·|ElementSize|. Windows of a file are read back into a value buffer,
// optionally thinned out by a factor with the buffer's ReduceMode: 0 average,
// 1 minimum, 2 maximum, 3 and above every n-th value.
#include <cstdint>
#include <cstdio>
#include <string>

#include "settings/KanalWertePtr.h"

// An open channel file (byte-addressed).
struct TChannelFile {
  std::FILE* Handle = nullptr;
  TChannelFile() = default;
  TChannelFile(const TChannelFile&) = delete;
  TChannelFile& operator=(const TChannelFile&) = delete;
  ~TChannelFile();
};

bool OpenChannelFileForRead(const std::string& FileName, TChannelFile& File);
// Makes the file writable first; Append false creates it anew.
bool OpenChannelFileForWrite(const std::string& FileName, TChannelFile& File, bool Append);
bool CloseChannelFile(TChannelFile& File);
bool WriteChannelBuffer(TChannelFile& File, const Kanal_Werte_Ptr& Values);
// Reads up to ByteSize bytes; the number of whole values read.
std::int32_t ReadChannelBuffer(TChannelFile& File, Kanal_Werte_Ptr& Values);
bool WriteBufferToFile(const std::string& FileName, const Kanal_Werte_Ptr& Values, bool Append);
// Values from StartIndex on, reduced by Factor (0 counts as 1); the number
// of values delivered. A missing file gives a zero buffer and 0.
std::int32_t ReadChannelFile(Kanal_Werte_Ptr& Values, std::int64_t StartIndex, std::int32_t Count,
                             std::int32_t Factor, const std::string& FileName);
// Reads up to Count values from the current position and writes one reduced
// value per whole group of Factor values into Values (from its start); the
// rest of Values is zero. A buffer too small for Count div Factor values is
// an error: nothing is read and Delivered is 0.
void ReduceSamples(Kanal_Werte_Ptr& Values, TChannelFile& File, std::int32_t Count, std::int32_t Mode,
                   std::int32_t Factor, std::int32_t& Delivered);
