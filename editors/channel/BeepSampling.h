#pragma once
// The timed sampling prompt: averages the live raw values of one or more
// channels over a sampling time while a rising (minimum, zero) or falling
// (maximum) tone sequence plays. The sampler holds the whole behaviour and
// is driven by ticks; the window runs the timers and binds the fields.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class T_Channel;
class TbtBeeper;

enum TBeepMsgType { bmtMinimum, bmtMaximum, bmtZero };

class TBeepSampler {
 public:
  // single: one channel (SampleMinMaxTimed), else several.
  TBeepSampler(std::vector<T_Channel*> channels, TBeepMsgType type, bool single, TbtBeeper* beeper);

  std::string Caption;
  std::string Instruction;
  double TimeSeconds = 2.5;  // the sampling time field
  std::string TimeOffered;   // the text the time field was given
  bool MakeSound = true;
  bool AutoStart = false;
  bool Sampling = false;   // buttons disabled, timers running
  bool Finished = false;   // ended: the window closes with OK
  int BeepIntervalMs = 0;  // the end timer's interval once started
  int Ton = 440;
  int AnzahlSamples = 0;
  std::vector<double> MittelWert;
  // Brings the channels' values up to date before each sample when they
  // are working copies (TMinMaxSampling::FollowValues).
  std::function<void()> FollowValues;

  // The time field's text (1 decimal); the field offers it.
  std::string OfferTime();
  // The time field holds `text`: TimeSeconds becomes its number, unless it
  // still shows what it offered (2.25 s shown as 2.3 stays 2.25 s).
  void TakeTime(const std::string& text);
  // OK pressed.
  void Start();
  // One sampling tick; true when the sampling has just ended (250 samples).
  bool Tick();
  // The end timer fired.
  void End();
  // Sound box clicked.
  void SetSound(bool on);

 private:
  std::vector<T_Channel*> Channels;
  TBeepMsgType MsgType;
  TbtBeeper* Beeper;
};

// Shows the sampler modally and drives it; true when it ended with OK.
using TBeepSamplerWindow = std::function<bool(TBeepSampler&)>;
void SetBeepSamplerWindow(TBeepSamplerWindow window);
TBeepSamplerWindow CurrentBeepSamplerWindow();

bool SampleMinMaxTimed(T_Channel& aChannel, TBeepMsgType aType, double& Value, bool AutoStart,
                       const std::function<void()>& FollowValues = {});
// Values is sized by the caller to the number of channels.
bool SampleMinMaxTimedArray(const std::vector<T_Channel*>& aChannels, TBeepMsgType aType,
                            std::vector<double>& Values, const std::function<void()>& FollowValues = {});
