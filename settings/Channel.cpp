/*
 * Runs one channel's live state: raw digits go into an atomic cell, then to the cell the record
 * points at, to the moving-average filter of a sampled channel, and last to a callback. The
 * record's LastValue starts out pointing at the object's own fValue, so construction, copy and
 * assignment each set that pointer anew. The filter has its own lock because one thread feeds it
 * while another reads the average. The flag methods work directly on bits of the record.
 */
#include "settings/Channel.h"

T_Channel::T_Channel() {
  Data.Status.LastValue = &fValue;
  SetValue(0);
}

namespace {
std::unique_ptr<TChannelFilter> CopyFilter(const std::unique_ptr<TChannelFilter>& filter, std::mutex& lock) {
  std::lock_guard guard(lock);
  return filter ? std::make_unique<TChannelFilter>(*filter) : nullptr;
}
}  // namespace

T_Channel::T_Channel(const T_Channel& other)
    : Data(other.Data),
      Filter(CopyFilter(other.Filter, other.filterLock_)),
      Disabled(other.Disabled),
      fValue(other.Value()) {
  Data.Status.LastValue = &fValue;
}

T_Channel& T_Channel::operator=(const T_Channel& other) {
  if (this != &other) {
    Data = other.Data;
    Data.Status.LastValue = &fValue;
    // The source's lock is released before this object's own is taken; holding both could deadlock
    // two threads that assign in opposite directions.
    auto filter = CopyFilter(other.Filter, other.filterLock_);
    {
      std::lock_guard lock(filterLock_);
      Filter = std::move(filter);
    }
    Disabled = other.Disabled;
    std::atomic_ref<std::uint32_t>(fValue).store(other.Value(), std::memory_order_relaxed);
  }
  return *this;
}

T_Channel::~T_Channel() = default;

void T_Channel::SetValue(std::uint32_t v) {
  std::atomic_ref<std::uint32_t>(fValue).store(v, std::memory_order_relaxed);
  if (Data.Status.LastValue && Data.Status.LastValue != &fValue)
    std::atomic_ref<std::uint32_t>(*Data.Status.LastValue).store(v, std::memory_order_relaxed);
  if (Data.Status.Sampling != 0) {
    std::lock_guard lock(filterLock_);
    if (!Filter) Filter = std::make_unique<TChannelFilter>(Data.Status.Resolution, (Data.Calc.DataType & 1) != 0, 5);
    Filter->SetNewValue(v);
  }
  // Called after the filter lock has been released: the mutex is not recursive, so a callback
  // asking for FilteredDigits would otherwise block itself.
  if (FChannelValueChangedProc) FChannelValueChangedProc(*this);
}

std::uint32_t T_Channel::FilteredDigits() const {
  std::lock_guard lock(filterLock_);
  return Filter ? Filter->AktValue() : Value();
}

bool T_Channel::SwitchedOn() const { return (Data.Status.Mode & 0x80) != 0; }

void T_Channel::SetSwitchedOn(bool on) {
  if (on) Data.Status.Mode |= 0x80;
  else Data.Status.Mode &= ~0x80;
}

bool T_Channel::IsAlarm() const { return (Data.Status.SubTyp & 0x10) != 0 && (Data.Status.Mode & 0x10) != 0; }

void T_Channel::SetIsAlarm(bool on) {
  if ((Data.Status.SubTyp & 0x10) == 0) return;
  if (on) Data.Status.Mode |= 0x10;
  else Data.Status.Mode &= ~0x10;
}

bool T_Channel::UseCalibration() const {
  const TCalibration& c = Data.Calc.Calibration;
  return c.M1 != 1 || c.M2 != 0 || c.D1 != 0 || c.D2 != 1;
}

bool T_Channel::HasToBeCalibratedOverFixpoint() const {
  if (Data.Status.SubTyp & 0x8000) return (Data.Status.Mode & 0x8000) != 0;
  return Data.FixFormula.GotFixFormula;
}

bool T_Channel::GetIsInGroup(std::int32_t GroupId) const {
  if (GroupId == 0) return Data.Diverse.InGruppen == 0;
  // Group n sits in bit n - 1: group 3 tests 0x4, group 32 the sign bit. Group 0 above matches
  // channels that are in no group.
  if (GroupId >= 1 && GroupId <= 32) return (static_cast<std::uint32_t>(Data.Diverse.InGruppen) >> (GroupId - 1)) & 1u;
  return false;
}
