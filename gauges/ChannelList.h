#pragma once
// The channels an instrument shows: references to channel objects of a
// logger's setting, never owned.
#include <cstddef>
#include <vector>

class T_Channel;

class TChannelList {
 public:
  int Add(T_Channel* AChannel);
  T_Channel* GetItems(int Index) const;
  void SetItems(int Index, T_Channel* AChannel);
  // The former index, −1 when it was not listed.
  int Remove(T_Channel* AChannel);
  int IndexOf(T_Channel* AChannel) const;
  void Insert(int Index, T_Channel* AChannel);
  int Count() const { return static_cast<int>(items_.size()); }
  void Clear() { items_.clear(); }
  T_Channel* operator[](int Index) const { return GetItems(Index); }

 private:
  std::vector<T_Channel*> items_;
};
