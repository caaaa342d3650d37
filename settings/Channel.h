#pragma once
// One channel at run time: its record, the current raw value, an optional
// moving-average filter and a value-changed callback.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "settings/ChannelFilter.h"
#include "settings/LoggerChannel.h"

class T_Channel;
using TChannelValueChangedProc = std::function<void(T_Channel&)>;

class T_Channel {
public:
  T_Channel();
  // A copy has the same record, value, filter state and Disabled flag; its
  // record's value cell is its own, and it has no callback (observers of the
  // original do not follow the copy).
  T_Channel(const T_Channel& other);
  T_Channel& operator=(const T_Channel& other);
  virtual ~T_Channel();

  // The value is written by a read thread while the GUI thread reads it:
  // the cell is accessed atomically, the filter under its own lock.
  std::uint32_t Value() const { return std::atomic_ref<const std::uint32_t>(fValue).load(std::memory_order_relaxed); }
  // Stores the digits (also in the cell the record refers to), feeds the
  // filter of a sampled channel and calls the callback.
  void SetValue(std::uint32_t v);

  std::uint32_t FilteredDigits() const;

  bool SwitchedOn() const;
  void SetSwitchedOn(bool on);
  bool IsAlarm() const;
  void SetIsAlarm(bool on);
  bool UseCalibration() const;
  bool HasToBeCalibratedOverFixpoint() const;
  bool GetIsInGroup(std::int32_t GroupId) const;

  const TChannelValueChangedProc& ChannelValueChangedProc() const { return FChannelValueChangedProc; }
  void SetChannelValueChangedProc(TChannelValueChangedProc proc) { FChannelValueChangedProc = std::move(proc); }

  TLoggerChannel Data;
  std::unique_ptr<TChannelFilter> Filter;  // created on demand
  bool Disabled = false;
  // Free for the caller (the live views keep their tree node here); a copy
  // starts with 0.
  std::intptr_t Tag = 0;

private:
  alignas(std::atomic_ref<std::uint32_t>::required_alignment) std::uint32_t fValue = 0;
  mutable std::mutex filterLock_;
  TChannelValueChangedProc FChannelValueChangedProc;
};
