#pragma once
// The dashboards' alarm player on Qt Multimedia. Without an audio output it
// stays silent and says so once in the log.
#include <memory>

#include "live/AlarmSounds.h"

class QAudioOutput;
class QMediaPlayer;

class TMediaAlarmPlayer : public TAlarmPlayer {
 public:
  TMediaAlarmPlayer();
  ~TMediaAlarmPlayer() override;
  void Play(const std::string& fileName) override;
  void Stop() override;

 private:
  std::unique_ptr<QAudioOutput> output_;
  std::unique_ptr<QMediaPlayer> player_;
};

// What the boards make their player with; tests put a recording one.
extern TAlarmPlayerFactory AlarmPlayerFactory;
