#pragma once
// The parameter record of a dashboard instrument: which logger channels it
// shows and how (ranges, names, unit, number format, limits, warning and
// alarm borders, alarm sounds, calculation line). Board files store it, the
// instrument dialogs edit it, the value grids keep one entry per row.
#include <cstdint>
#include <string>
#include <vector>

#include "settings/ShortString.h"

class T_Channel;

struct TInstrumentenParameterOneChannel {
  T_Channel* Channel = nullptr;  // not owned; none for a calculation line
  ShortString<35> NameOfChannel;
  std::int32_t DigitsFrom = 0;
  std::int32_t DigitsTo = 0;
  double LimitFrom = 0;
  double LimitTo = 0;
  double WarnFrom = 0;
  double WarnTo = 0;
  double AlarmFrom = 0;
  double AlarmTo = 0;
  bool UseWarnForLimits = false;
  ShortString<32> Name1;
  ShortString<32> Name2;
  ShortString<6> Dimension;
  ShortString<20> FormatStr;
  double ValueFrom = 0;
  double ValueTo = 0;
  ShortString<128> LowAlarmSoundFileName;
  ShortString<128> HighAlarmSoundFileName;
  std::int32_t MinAlarmTime = 0;
  ShortString<128> CalcLine;
  bool IsCalcChannel = false;
  bool CalcChannelMissing = false;
};

struct TInstrumentenParameter {
  std::vector<TInstrumentenParameterOneChannel> ParamArray;
  bool DrawNames = false;
};

// Name2, or Name1 when Name2 is empty.
std::string EntryDisplayName(const TInstrumentenParameterOneChannel& Entry);
// The text shown when a channel of the entry is missing: translator text
// 1300001, a blank, the entry's display name and "!".
std::string MissingChannelText(const TInstrumentenParameterOneChannel& Entry);
