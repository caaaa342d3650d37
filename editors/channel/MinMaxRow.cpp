/*
 * Tracks the extremes of one channel's raw value and turns them into texts. SetData binds a
 * channel and clears the row, each TakeSample moves the ends that are still active, and the text
 * methods read the ends back, giving "-" where an end has no value yet.
 */
#include "editors/channel/MinMaxRow.h"

#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"
#include "settings/ChannelValues.h"
#include "settings/SettingsServices.h"

void TMinMaxRow::SetData(T_Channel* aChannel) {
  Reset();
  Channel = aChannel;
}

// The markers are crossed on purpose: Minimum starts at the largest number and Maximum at the
// smallest, so a first sample of 5 sets both ends to 5.
void TMinMaxRow::Reset() {
  Minimum = std::numeric_limits<std::int64_t>::max();
  Maximum = std::numeric_limits<std::int64_t>::min();
  MinActive = true;
  MaxActive = true;
  Sampled = false;
}

void TMinMaxRow::TakeSample() {
  if (!Channel) return;
  const std::int64_t v = SignExtendDigits(Channel->Data, Channel->Value());
  // Two separate tests, not an else: one sample may have to move both ends.
  if (MaxActive && v >= Maximum) Maximum = v;
  if (MinActive && v <= Minimum) Minimum = v;
  Sampled = true;
}

std::string TMinMaxRow::MinPhysText() const {
  return MinHeld() ? GetChannelValueOfDigitsAsString(Channel, static_cast<std::int32_t>(Minimum)) : "-";
}

std::string TMinMaxRow::MaxPhysText() const {
  return MaxHeld() ? GetChannelValueOfDigitsAsString(Channel, static_cast<std::int32_t>(Maximum)) : "-";
}

std::string TMinMaxRow::DeltaText() const {
  if (!Sampled) return "-";
  // Unsigned difference: the ends of a fresh row are the extreme 64-bit
  // values, whose distance does not fit a signed number.
  const std::uint64_t d = Maximum > Minimum ? static_cast<std::uint64_t>(Maximum) - static_cast<std::uint64_t>(Minimum)
                                            : static_cast<std::uint64_t>(Minimum) - static_cast<std::uint64_t>(Maximum);
  return std::to_string(d);
}

std::string TMinMaxRow::LoActionText() const { return SettingsServices().TranslatorText(MinActive ? 4010100 : 4010101); }
std::string TMinMaxRow::HiActionText() const { return SettingsServices().TranslatorText(MaxActive ? 4010100 : 4010101); }
