#pragma once
// The starting conditions of a recording logger: a channel of the setting
// (normally "TRIGGER...") holds in Params.P3 the index of the channel whose
// value starts the recording and in Params.P1 the threshold in that
// channel's raw digits. This class decides what the page's group shows and
// what is written back; the widgets only show it.
#include "settings/Setting.h"

#include <string>
#include <vector>

class T_Channel;
class T_Channels;

enum class TStartSource { Distance, Time, User };

struct TStartConditionsView {
  bool Visible = false;          // the group is shown
  bool DistanceVisible = false;  // the "Distance" choice is offered
  std::string Dimension;
  TStartSource Choice = TStartSource::User;
  std::vector<std::string> Items;  // the source channel list
  int ItemIndex = -1;
  float Threshold = 0;  // physical value
  bool Automatic = false;
};

// The channel holding the starting conditions; nullptr when the setting has
// no recordable channels.
T_Channel* FindStartChannel(const TSetting& Setting);
// Some counter channel (other than "TRIGGER") counts a digital channel.
bool HasDistanceCounter(const T_Channels& Channels);

class TStartConditions {
 public:
  // Fills from the setting's start channel (only at a master address). A
  // source outside the channel list is logged and reported once, and
  // channel 0 stands in for it.
  TStartConditionsView Fill(TSetting& Setting);
  // Writes the choices back into the start channel; nothing when there is
  // none. ItemIndex -1: no source chosen.
  void Store(TSetting& Setting, int ItemIndex, bool Automatic, double Threshold) const;

  // The source a radio choice selects (-1: the user's choice stays).
  int SourceIndexFor(TStartSource Choice) const;
  // The threshold as the start channel holds it once stored: in whole
  // digits of its source (what the group shows when filled again).
  double HeldThreshold(const TSetting& Setting, int ItemIndex, double Threshold) const;
  // "Time" starts no earlier than after 5 seconds.
  static double TimeThreshold(double Threshold) { return Threshold < 5 ? 5.0 : Threshold; }

  T_Channel* StartChannel = nullptr;
  // Which source index stands for "Distance" and for "Time"; they keep their
  // values from one logger to the next.
  int DistanceSourceIndex = 1;
  int TimeSourceIndex = 7;

 private:
  // The threshold in raw digits of its source (or, without one, by the
  // start channel's own calibration); 0 when it does not fit.
  static std::int32_t ThresholdDigits(const TLoggerChannel& Start, const T_Channel* Source, double Threshold);
};
