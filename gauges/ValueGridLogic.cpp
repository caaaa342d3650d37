/*
 * Decides what a grid row shows and sounds from a value, a tick count and the row's settings,
 * keeping no state of its own. Colour and bar level depend on the current value, whereas the alarm
 * and the trend also depend on records the caller keeps per row and passes in at each write. A
 * range whose two ends are equal counts as switched off throughout. Ticks are unsigned and
 * compared by difference, so a counter wrap does no harm.
 */
#include "gauges/ValueGridLogic.h"

#include <cmath>

#include "gauges/GaugeMath.h"
#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"

// The alarm range is tested first, so it wins when both are left. The limits themselves still
// count as inside: with an alarm range of 0 to 100, 100 is no alarm and 100.5 is.
TValueCellState ValueCellState(const TInstrumentenParameterOneChannel& p, double v) {
  if (p.AlarmFrom != p.AlarmTo && (v < p.AlarmFrom || v > p.AlarmTo)) return TValueCellState::vcsAlarm;
  if (p.WarnFrom != p.WarnTo && (v < p.WarnFrom || v > p.WarnTo)) return TValueCellState::vcsWarning;
  return TValueCellState::vcsNormal;
}

TColor ValueCellColor(TValueCellState s) {
  switch (s) {
    case TValueCellState::vcsAlarm: return clRed;
    case TValueCellState::vcsWarning: return clYellow;
    default: return clWhite;
  }
}

TColor ValueBarColor(TValueCellState s) {
  switch (s) {
    // The bytes run blue, green, red, so the low byte D0 is the red part.
    case TValueCellState::vcsAlarm: return 0x0000D0;
    case TValueCellState::vcsWarning: return 0x18BDF3;
    default: return clLime;
  }
}

double ValueLevelFraction(const TInstrumentenParameterOneChannel& p, const T_Channel* channel, double v) {
  // Raw digits stay 0 for a calculated channel or without a channel, and just the last two cases
  // below use them.
  double raw = 0;
  if (!p.IsCalcChannel && channel) raw = RoundOr(UncalibratedValue(channel->Data.Calc.Calibration, v), 0);
  double f = 0;
  if (p.ValueFrom != p.ValueTo) f = (v - p.ValueFrom) / (p.ValueTo - p.ValueFrom);
  else if (p.AlarmFrom != p.AlarmTo) f = (v - p.AlarmFrom) / (p.AlarmTo - p.AlarmFrom);
  else if (p.WarnFrom != p.WarnTo) f = (raw - p.WarnFrom) / (p.WarnTo - p.WarnFrom);
  else if (channel) {
    // The double modulo brings any resolution into 0 to 31, negative ones included. A resolution
    // of 12 gives 4095 as the full scale, and 0 gives no scale and an empty bar.
    const double m = std::ldexp(1.0, ((channel->Data.Status.Resolution % 32) + 32) % 32) - 1;
    if (m > 0) f = raw / m;
  }
  if (!std::isfinite(f) || f < 0) return 0;
  return f > 1 ? 1 : f;
}

// Each side moves from none to waiting to played. The waiting state records the start tick, and
// played keeps the sound from repeating until the value leaves that side. A jump straight across
// to the other side starts a new excursion with its own waiting time.
std::string AdvanceValueAlarm(TAlarmRec& rec, const TInstrumentenParameterOneChannel& p, double v, std::uint32_t t) {
  std::string play;
  if (p.AlarmFrom == p.AlarmTo) return play;
  // The time must be exceeded, not just reached, so with MinAlarmTime 0 the sound comes at a later
  // tick than the entry. A negative value plays it at once.
  auto elapsed = [&] { return p.MinAlarmTime < 0 || t - rec.InAlarmRangeStartTime > static_cast<std::uint32_t>(p.MinAlarmTime); };
  TAlarmState& s = rec.AlarmState;
  if (v < p.AlarmFrom) {
    if (s == TAlarmState::alsNone || s == TAlarmState::alsHigh || s == TAlarmState::alsHighPlayed) {
      s = TAlarmState::alsLow;
      rec.InAlarmRangeStartTime = t;
    }
    if (s != TAlarmState::alsLowPlayed && elapsed()) {
      s = TAlarmState::alsLowPlayed;
      play = p.LowAlarmSoundFileName.str();
    }
  } else if (s == TAlarmState::alsLow || s == TAlarmState::alsLowPlayed) {
    s = TAlarmState::alsNone;
  }
  if (v > p.AlarmTo) {
    if (s == TAlarmState::alsNone || s == TAlarmState::alsLow || s == TAlarmState::alsLowPlayed) {
      s = TAlarmState::alsHigh;
      rec.InAlarmRangeStartTime = t;
    }
    if (s != TAlarmState::alsHighPlayed && elapsed()) {
      s = TAlarmState::alsHighPlayed;
      play = p.HighAlarmSoundFileName.str();
    }
  } else if (s == TAlarmState::alsHigh || s == TAlarmState::alsHighPlayed) {
    s = TAlarmState::alsNone;
  }
  return play;
}

TRowInfo NewRowInfo(int historyCount) {
  TRowInfo r;
  r.OldValues.assign(static_cast<std::size_t>(historyCount), 0.0f);
  return r;
}

bool TrendSample(TRowInfo& row, float v, std::uint32_t t, int spacing) {
  bool taken = false;
  const int last = static_cast<int>(row.OldValues.size()) - 1;
  if (last >= 0 && t - row.LastValTime > static_cast<std::uint32_t>(spacing)) {
    if (row.FilledTo < last) {
      ++row.FilledTo;
      row.OldValues[static_cast<std::size_t>(row.FilledTo)] = v;
    } else {
      // A full history drops its oldest value, so its length stays as NewRowInfo set it.
      row.OldValues.erase(row.OldValues.begin());
      row.OldValues.push_back(v);
      row.Initialized = true;
    }
    EvaluateTrend(row);
    row.LastValTime = t;
    taken = true;
  }
  row.LastValue = v;
  return taken;
}

// Compares neighbouring values and calls a direction only when it leads by at least two steps.
// Three rises against one fall is rising, but two against one stays stable. Equal pairs do not
// influence the result.
void EvaluateTrend(TRowInfo& row) {
  int rising = 0, falling = 0, equal = 0;
  for (int i = 1; i <= row.FilledTo && i < static_cast<int>(row.OldValues.size()); ++i) {
    const float a = row.OldValues[static_cast<std::size_t>(i - 1)], b = row.OldValues[static_cast<std::size_t>(i)];
    if (b > a) ++rising;
    else if (b < a) ++falling;
    else ++equal;
  }
  row.IsStable = true;
  row.IsRising = false;
  row.IsFalling = false;
  if (rising == 0 && falling == 0) return;
  if (falling + 1 < rising) {
    row.IsRising = true;
    row.IsStable = false;
  } else if (rising + 1 < falling) {
    row.IsFalling = true;
    row.IsStable = false;
  }
}

// Each setting is checked on its own, so one bad value does not discard the other.
TTrendGridHistory CheckTrendGridHistory(int storedCount, int storedTime) {
  TTrendGridHistory h;
  if (storedCount < 2 || storedCount > 1000) {
    h.Warnings.push_back("[TrendGrid] HystereseCount=" + std::to_string(storedCount) + " out of range, " +
                         std::to_string(kTrendHistoryCount) + " used");
  } else {
    h.Count = storedCount;
  }
  if (storedTime < 10) {
    h.Warnings.push_back("[TrendGrid] HystereseTime=" + std::to_string(storedTime) + " out of range, " +
                         std::to_string(kTrendHistoryTime) + " used");
  } else {
    h.Time = storedTime;
  }
  return h;
}
