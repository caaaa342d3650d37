#pragma once
// What a value-grid row shows and does, without any widget: the colour state
// of the value cell, its level bar, the low/high alarm state machine that
// plays a row's sound once per excursion, and the rising/falling trend of
// the trend grid's rows.
#include <cstdint>
#include <string>
#include <vector>

#include "gauges/AbGraphicState.h"
#include "gauges/GaugeColor.h"
#include "gauges/InstrumentParameter.h"

enum class TValueCellState { vcsNormal, vcsWarning, vcsAlarm };

// Alarm outside a non-empty alarm range, else warning outside a non-empty
// warning range, else normal.
TValueCellState ValueCellState(const TInstrumentenParameterOneChannel& p, double v);
TColor ValueCellColor(TValueCellState s);  // red, yellow, white
TColor ValueBarColor(TValueCellState s);   // dark red, orange, lime
// The level bar's share of the cell (0 … 1): by the value range, else the
// alarm range, else the raw digits over the warning range, else the raw
// digits over the channel's resolution.
double ValueLevelFraction(const TInstrumentenParameterOneChannel& p, const T_Channel* channel, double v);

struct TAlarmRec {
  TAlarmState AlarmState = TAlarmState::alsNone;
  std::uint32_t InAlarmRangeStartTime = 0;
};

// Advances a row's alarm state for value v at tick t; returns the sound file
// to play, or an empty text.
std::string AdvanceValueAlarm(TAlarmRec& rec, const TInstrumentenParameterOneChannel& p, double v, std::uint32_t t);

// What a written value text makes of a row.
struct TValueCell {
  std::string Text;
  double Value = 0;
  TValueCellState State = TValueCellState::vcsNormal;
  double Fraction = 0;
};

struct TRowInfo {
  bool IsRising = false;
  bool IsFalling = false;
  bool IsStable = true;
  bool Initialized = false;
  std::vector<float> OldValues;
  float LastValue = 0;
  int FilledTo = 0;
  std::uint32_t LastValTime = 0;
};

constexpr int kTrendHistoryCount = 20;
constexpr int kTrendHistoryTime = 500;

TRowInfo NewRowInfo(int historyCount);
// Takes v into the history when more than `spacing` ms passed since the last
// sample and evaluates the trend then; returns whether it did.
bool TrendSample(TRowInfo& row, float v, std::uint32_t t, int spacing);
void EvaluateTrend(TRowInfo& row);

// The trend grid's history settings as used: out-of-range stored values
// give the defaults, each with a warning line naming key and value.
struct TTrendGridHistory {
  int Count = kTrendHistoryCount;
  int Time = kTrendHistoryTime;
  std::vector<std::string> Warnings;
};
TTrendGridHistory CheckTrendGridHistory(int storedCount, int storedTime);
