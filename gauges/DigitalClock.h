#pragma once
// The digital clock on the seven-segment display: time of day, countdown,
// alarm (elapsed time up to a moment) and lap time, on a timer. "Now" comes
// from the instruments' clock, so tests run it without waiting.
#include <memory>
#include <string>

#include "gauges/Digital.h"

class QTimer;

class TDigitalClock : public TDigital {
 public:
  explicit TDigitalClock(QWidget* parent = nullptr);
  ~TDigitalClock() override;

  TClockMode ClockMode() const { return FClockMode; }
  void SetClockMode(TClockMode v);
  double AlarmTime() const { return FAlarmTime; }
  // A negative value counts down; a moment in the future is a point in time.
  void SetAlarmTime(double v);
  int TimeStep() const;
  void SetTimeStep(int ms);
  const std::string& Format() const { return FFormat; }
  void SetFormat(const std::string& v);
  bool Continuous() const { return FContinuous; }
  void SetContinuous(bool v) { FContinuous = v; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v);
  bool AbsoluteTime() const { return FAbsoluteTime; }
  void SetAbsoluteTime(bool v);
  double LapTimeInSeconds() const { return FLapTimeInSeconds; }
  void SetLapTimeInSeconds(double v);

  // One tick of the clock timer (the timer calls it; tests too).
  void ClockTick();
  bool TimerRunning() const;
  void ValueChange() override;

  double StartTime = 0;
  double LapTimeAsDateTime = 0;

 private:
  void StartTimer();
  void StopTimer();

  std::unique_ptr<QTimer> timer_;
  TClockMode FClockMode = TClockMode::cmClock;
  double FAlarmTime = 0;
  std::string FFormat = "hh:nn:ss";
  bool FContinuous = false;
  bool FEnabled = false;
  bool FAbsoluteTime = false;
  double FLapTimeInSeconds = 0;
};
