/*
 * Averages the raw values of channels over a series of ticks while a tone sequence plays. The two
 * sampling functions build a sampler with its own beeper, hand it to the installed window and copy
 * the averages out when that returns. The window is expected to call Start, then Tick repeatedly,
 * until Tick reports the end or the end timer calls End.
 */
#include "editors/channel/BeepSampling.h"

#include <cmath>
#include <utility>

#include "editors/channel/Beeper.h"
#include "frame/NumEditFormat.h"
#include "frame/ParamHandler.h"
#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"
#include "settings/SettingsServices.h"

namespace {

TBeepSamplerWindow& Window() {
  static TBeepSamplerWindow window;
  return window;
}

std::string BeepText(int n) { return SettingsServices().TranslatorText(n); }

constexpr int kMaxSamples = 250;

}  // namespace

TBeepSampler::TBeepSampler(std::vector<T_Channel*> channels, TBeepMsgType type, bool single, TbtBeeper* beeper)
    : Channels(std::move(channels)), MsgType(type), Beeper(beeper) {
  TimeSeconds = GetCalibSamplingTime();
  MakeSound = GetCalibrationBeepWanted();
  MittelWert.assign(Channels.size(), 0.0);
  if (single) {
    Caption = BeepText(1000501) + " " + (Channels.empty() ? std::string() : Channels[0]->Data.Name.Name.str());
    Instruction = BeepText(type == bmtMinimum ? 1000502 : type == bmtMaximum ? 1000503 : 1050002);
    Ton = type == bmtMaximum ? 1000 : 440;
  } else {
    Caption = BeepText(type == bmtZero ? 1000509 : 1000505);
    Instruction = BeepText(type == bmtMinimum ? 1000506 : type == bmtMaximum ? 1000507 : 1000508);
    Ton = type == bmtMaximum ? 10000 : 440;
  }
}

std::string TBeepSampler::OfferTime() {
  TimeOffered = NumEditWriteDouble(TimeSeconds, 1);
  return TimeOffered;
}

void TBeepSampler::TakeTime(const std::string& text) { NumEditTakeText(TimeOffered, text, TimeSeconds); }

void TBeepSampler::Start() {
  if (TimeSeconds < 1.0) TimeSeconds = 1.0;
  SetCalibSamplingTime(TimeSeconds);
  // The limit above comes first, so the interval is at least 1000 ms; 2.25 s gives 2250.
  BeepIntervalMs = static_cast<int>(std::nearbyint(TimeSeconds * 1000));
  Sampling = true;
  Instruction = BeepText(1000504);
}

bool TBeepSampler::Tick() {
  // A timer tick that arrives before Start or after End leaves the averages alone.
  if (!Sampling || Finished) return false;
  if (MakeSound && Beeper) Beeper->BeepFor(static_cast<std::uint16_t>(Ton), 50);
  // 440 rises to 449, 1000 falls to 980. Rounding ends the fall at 24, since 23.52 rounds back to
  // 24, so it never reaches 1, which TbtBeeper plays as a pause.
  Ton = static_cast<int>(std::nearbyint(Ton * (MsgType == bmtMaximum ? 0.98 : 1.02)));
  if (FollowValues) FollowValues();
  for (std::size_t i = 0; i < Channels.size(); ++i) {
    const double raw = static_cast<double>(SignExtendDigits(Channels[i]->Data, Channels[i]->Value()));
    // Running mean: two samples averaging 10 and a new 16 give (2 * 10 + 16) / 3 = 12. The count
    // goes up after the loop so that all channels use the same weight.
    MittelWert[i] = (AnzahlSamples * MittelWert[i] + raw) / (AnzahlSamples + 1);
  }
  ++AnzahlSamples;
  if (AnzahlSamples >= kMaxSamples) {
    End();
    return true;
  }
  return false;
}

void TBeepSampler::End() {
  Sampling = false;
  Finished = true;
  if (TimeSeconds < 1.0) TimeSeconds = 1.0;
  SetCalibSamplingTime(TimeSeconds);
}

void TBeepSampler::SetSound(bool on) {
  MakeSound = on;
  SetCalibrationBeepWanted(on);
}

void SetBeepSamplerWindow(TBeepSamplerWindow window) { Window() = std::move(window); }
TBeepSamplerWindow CurrentBeepSamplerWindow() {
  return Window();
}

bool SampleMinMaxTimed(T_Channel& aChannel, TBeepMsgType aType, double& Value, bool AutoStart,
                       const std::function<void()>& FollowValues) {
  // Declared before the sampler, which holds a plain pointer to it, so the beeper is destroyed
  // last.
  TbtBeeper beeper;
  TBeepSampler s({&aChannel}, aType, true, &beeper);
  s.AutoStart = AutoStart;
  s.FollowValues = FollowValues;
  const bool ok = Window() ? Window()(s) : false;
  // Written even when the result is false: it is then the mean of the samples so far, or 0 without
  // one.
  Value = s.MittelWert[0];
  return ok;
}

bool SampleMinMaxTimedArray(const std::vector<T_Channel*>& aChannels, TBeepMsgType aType,
                            std::vector<double>& Values, const std::function<void()>& FollowValues) {
  TbtBeeper beeper;
  TBeepSampler s(aChannels, aType, false, &beeper);
  s.AutoStart = false;
  s.FollowValues = FollowValues;
  const bool ok = Window() ? Window()(s) : false;
  // Stops at the shorter of the two lists; further entries of Values keep what they held.
  for (std::size_t i = 0; i < Values.size() && i < s.MittelWert.size(); ++i) Values[i] = s.MittelWert[i];
  return ok;
}
