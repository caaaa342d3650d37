/*
 * Drives the seven-segment display from a QTimer that is stopped at the start of a tick and
 * started again only when the step result asks for it. ClockTick hands the mode, the current time,
 * the start and the alarm to DigitalClockStep and draws what comes back. Lap time needs no timer,
 * as its setter draws directly. Changing the mode or the alarm leaves the clock stopped, so
 * SetEnabled(true) has to follow.
 */
#include "gauges/DigitalClock.h"

#include <cmath>

#include <QTimer>

#include "gauges/GaugeClock.h"
#include "settings/TextHelpers.h"

TDigitalClock::TDigitalClock(QWidget* parent) : TDigital(parent), timer_(std::make_unique<QTimer>()) {
  timer_->setInterval(1000);
  QObject::connect(timer_.get(), &QTimer::timeout, [this] { ClockTick(); });
  SetDigits(static_cast<int>(FFormat.size()));
}

TDigitalClock::~TDigitalClock() { timer_->stop(); }

void TDigitalClock::StartTimer() { timer_->start(); }
void TDigitalClock::StopTimer() { timer_->stop(); }
bool TDigitalClock::TimerRunning() const { return timer_->isActive(); }
int TDigitalClock::TimeStep() const { return timer_->interval(); }

void TDigitalClock::SetEnabled(bool v) {
  StopTimer();
  FEnabled = v;
  // StartTime moves to now on each call, also when v is false.
  StartTime = GaugeNow();
  if (FClockMode != TClockMode::cmLapTime && v) StartTimer();
}

void TDigitalClock::SetClockMode(TClockMode v) {
  StopTimer();
  FClockMode = v;
  // A negative lap time, so that a following SetLapTimeInSeconds(0) differs from the stored value
  // and is still drawn.
  if (v == TClockMode::cmLapTime) FLapTimeInSeconds = -0.000001;
}

void TDigitalClock::SetAlarmTime(double v) {
  StopTimer();
  FAlarmTime = v;
  FClockMode = v < 0 ? TClockMode::cmCountDown : TClockMode::cmAlarm;
  // With now at 45000.5, v = 0.25 is a duration, while v = -45001 is a countdown to a moment and
  // also clears FContinuous.
  FAbsoluteTime = GaugeNow() <= std::fabs(v);
  if (FAbsoluteTime) FContinuous = false;
}

void TDigitalClock::SetAbsoluteTime(bool v) {
  StopTimer();
  FAbsoluteTime = v;
  if (FClockMode != TClockMode::cmLapTime && FEnabled) StartTimer();
}

void TDigitalClock::SetTimeStep(int ms) {
  // A stopped clock stays stopped; a running one begins a full new interval.
  const bool running = TimerRunning();
  timer_->setInterval(ms);
  if (running) StartTimer();
}

void TDigitalClock::SetFormat(const std::string& v) {
  FFormat = v;
  SetDigits(static_cast<int>(v.size()));
}

void TDigitalClock::SetLapTimeInSeconds(double v) {
  if (v == FLapTimeInSeconds) return;
  FLapTimeInSeconds = v;
  // Seconds become a fraction of a day: 43200 gives 0.5.
  LapTimeAsDateTime = v / 86400.0;
  const std::string text = FormatDateTime(FFormat, LapTimeAsDateTime);
  SetDigits(static_cast<int>(text.size()));
  DrawWert(text);
  ValueChange();
}

void TDigitalClock::ClockTick() {
  StopTimer();
  // An invisible clock stays stopped until an accessor starts it again.
  if (!ControlVisible()) return;
  ClearBuffer();
  SetDigits(static_cast<int>(FFormat.size()));
  const double now = GaugeNow();
  const TClockStep step = DigitalClockStep(FClockMode, now, StartTime, FAlarmTime, FAbsoluteTime, FContinuous);
  if (step.Show) DrawWert(FormatDateTime(FFormat, step.Shown));
  else DrawWert(SLastOutput);
  if (step.Restart) StartTime = now;
  if (step.RunOn) StartTimer();
  DrawUnit();
  ShowBuffer();
}

void TDigitalClock::ValueChange() {
  if (!ChannelPresent || !ControlVisible()) return;
  const std::string last = SLastOutput;
  ClearBuffer();
  // The unit (a lap time's) takes its place as a display's does, not the
  // size its font grew to with the clock.
  PlaceUnit();
  SetDigits(static_cast<int>(FFormat.size()));
  DrawWert(last);
  DrawUnit();
  ShowBuffer();
}
