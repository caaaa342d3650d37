/*
 * Rewrites neighbouring HI/LO channel records in place so that one record stands for the 32-bit
 * value and the other becomes an unused "-" entry, and can reverse this from a copy. The undo
 * object must be built before the merge, since it copies whatever the records hold at that moment.
 * Raw-record positions live in a separate list and are moved and restored along with the records.
 */
#include "live/HiLoMerge.h"

#include <algorithm>
#include <cctype>

#include "settings/Channel.h"
#include "settings/Channels.h"

namespace {

std::string UpperSuffix(const std::string& name) {
  std::string s = name.size() >= 2 ? name.substr(name.size() - 2) : name;
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

void SetRaPos(T_Channels& channels, int index, std::int32_t pos) {
  if (index >= 0 && index < static_cast<int>(channels.RaPosOfChannels.size())) channels.RaPosOfChannels[index] = pos;
}

// -1 marks a channel without a position, which is also the answer for an index outside the list.
std::int32_t RaPos(const T_Channels& channels, int index) {
  return index >= 0 && index < static_cast<int>(channels.RaPosOfChannels.size()) ? channels.RaPosOfChannels[index]
                                                                                  : -1;
}

}  // namespace

std::vector<std::string> MergeHiLoChannels(T_Channels& channels, bool intelFormat, std::int32_t compression) {
  std::vector<std::string> names;
  const int n = channels.Count();
  for (int i = 0; i < n; ++i) {
    T_Channel* ch = channels[i];
    if (i < n - 1) {
      T_Channel* next = channels[i + 1];
      const std::string a = ch->Data.Name.Name.str();
      const std::string b = next->Data.Name.Name.str();
      // The suffix ignores case but the stem does not: "TempHi" pairs with "TempLO", "tempHI" does
      // not.
      if (a.size() >= 2 && b.size() >= 2 && UpperSuffix(a) == "HI" && UpperSuffix(b) == "LO" &&
          a.substr(0, a.size() - 2) == b.substr(0, b.size() - 2)) {
        const std::string base = a.substr(0, a.size() - 2);
        if (intelFormat) {
          ch->Data.Status.Resolution = 32;
          // The surviving first record takes the LO channel's calculation data; in the other
          // branch the LO record survives and already has it.
          ch->Data.Calc = next->Data.Calc;
          ch->Data.Name.Name = base;
          next->Data.Status.Resolution = 0;
          next->Data.Name.Name = "-";
          SetRaPos(channels, i + 1, -1);
        } else {
          ch->Data.Status.Resolution = 0;
          ch->Data.Name.Name = "-";
          next->Data.Status.Resolution = 32;
          next->Data.Name.Name = base;
          // Copy the HI position before it is cleared on the next line, or it would be lost.
          SetRaPos(channels, i + 1, RaPos(channels, i));
          SetRaPos(channels, i, -1);
          if (compression >= 5 && compression <= 11) next->Data.SwapWords = true;
        }
      }
    }
    // Read after the merge, so a LO record changed in this pass delivers its new name in the next
    // one.
    names.push_back(ch->Data.Name.Name.str());
  }
  return names;
}

THiLoUndo::THiLoUndo(const T_Channels& channels) : raPos_(channels.RaPosOfChannels) {
  for (int i = 0; i < channels.Count(); ++i) records_.push_back(channels[i]->Data);
}

void THiLoUndo::Restore(T_Channels& channels) const {
  // Stops at the shorter count, so neither list is read past its end.
  const int n = std::min(channels.Count(), static_cast<int>(records_.size()));
  for (int i = 0; i < n; ++i) {
    T_Channel* ch = channels[i];
    // The record's value cell belongs to the object: keep it.
    std::uint32_t* cell = ch->Data.Status.LastValue;
    ch->Data = records_[i];
    ch->Data.Status.LastValue = cell;
  }
  channels.RaPosOfChannels = raPos_;
}
