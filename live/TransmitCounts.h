#pragma once
// How many instrument entries of a board show each channel number, so that a
// channel stays in the logger's transmit list while any instrument shows it.
#include <map>

class TTransmitCounts {
public:
  // Counts one more entry showing ChannelNr; true when it is the first.
  bool Add(int channelNr);
  // Counts one entry less; true when none is left (the channel leaves the
  // list). A number not counted gives false.
  bool Remove(int channelNr);
  int Count(int channelNr) const;
  void Clear() { counts_.clear(); }
  bool Empty() const { return counts_.empty(); }

private:
  std::map<int, int> counts_;
};
