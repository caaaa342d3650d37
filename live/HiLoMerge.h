#pragma once
// Neighbouring channels "xxxHI" and "xxxLO" are one 32-bit value sent as two
// 16-bit halves; the board shows them as one channel while it is open and
// puts the records back into the same channel objects when it closes.
#include <cstdint>
#include <string>
#include <vector>

#include "settings/LoggerChannel.h"

class T_Channels;

// Merges every such pair of Channels in order; Intel byte order keeps the
// value in the first channel, otherwise in the second (words swapped for
// Compression 5 … 11). Returns the channel names after the merge.
std::vector<std::string> MergeHiLoChannels(T_Channels& channels, bool intelFormat, std::int32_t compression);

// The records and raw-record positions of a channel list, to be put back into
// the same channel objects.
class THiLoUndo {
public:
  explicit THiLoUndo(const T_Channels& channels);
  // Writes the saved records into the channels (same count required; extra or
  // missing channels are left alone) and restores the positions.
  void Restore(T_Channels& channels) const;

private:
  std::vector<TLoggerChannel> records_;
  std::vector<std::int32_t> raPos_;
};
