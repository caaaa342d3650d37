/*
 * Reports only the steps from none to one and back, erasing a number at zero so that Empty holds
 * again after the last removal.
 */
#include "live/TransmitCounts.h"

bool TTransmitCounts::Add(int channelNr) { return ++counts_[channelNr] == 1; }

bool TTransmitCounts::Remove(int channelNr) {
  const auto it = counts_.find(channelNr);
  if (it == counts_.end()) return false;
  if (--it->second > 0) return false;
  counts_.erase(it);
  return true;
}

int TTransmitCounts::Count(int channelNr) const {
  const auto it = counts_.find(channelNr);
  return it == counts_.end() ? 0 : it->second;
}
