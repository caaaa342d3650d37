/*
 * An ordered list of channel pointers that checks the index on access and insertion and throws
 * std::out_of_range for a bad one; it deletes no channel.
 */
#include "gauges/ChannelList.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {
[[noreturn]] void IndexError(int index) {
  throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
}
}  // namespace

int TChannelList::Add(T_Channel* AChannel) {
  items_.push_back(AChannel);
  return Count() - 1;
}

T_Channel* TChannelList::GetItems(int Index) const {
  if (Index < 0 || Index >= Count()) IndexError(Index);
  return items_[static_cast<std::size_t>(Index)];
}

void TChannelList::SetItems(int Index, T_Channel* AChannel) {
  if (Index < 0 || Index >= Count()) IndexError(Index);
  items_[static_cast<std::size_t>(Index)] = AChannel;
}

int TChannelList::Remove(T_Channel* AChannel) {
  const int i = IndexOf(AChannel);
  // Only the first match goes, as Add and Insert accept duplicates; later entries move down one
  // index.
  if (i >= 0) items_.erase(items_.begin() + i);
  return i;
}

int TChannelList::IndexOf(T_Channel* AChannel) const {
  auto it = std::find(items_.begin(), items_.end(), AChannel);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TChannelList::Insert(int Index, T_Channel* AChannel) {
  // Unlike in GetItems, Index may equal Count(), which appends.
  if (Index < 0 || Index > Count()) IndexError(Index);
  items_.insert(items_.begin() + Index, AChannel);
}
