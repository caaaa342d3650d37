#pragma once
// The alarm sounds of a dashboard: the instruments say when a sound is due,
// this decides whether and how it is played. A board keeps sounds off for a
// moment after every load, drop and edit, so a value that already stands in
// an alarm sector does not sound at once.
#include <functional>
#include <memory>
#include <string>

// Plays one sound file without waiting. Failures are thrown as
// std::exception with a message for the log.
class TAlarmPlayer {
 public:
  virtual ~TAlarmPlayer() = default;
  virtual void Play(const std::string& fileName) = 0;
  virtual void Stop() = 0;
};

using TAlarmPlayerFactory = std::function<std::unique_ptr<TAlarmPlayer>()>;

class TAlarmSounds {
 public:
  // The player is made on the first sound that is played.
  explicit TAlarmSounds(TAlarmPlayerFactory factory) : factory_(std::move(factory)) {}

  bool Disabled() const { return disabled_; }
  void SetDisabled(bool disabled) { disabled_ = disabled; }

  // Nothing while disabled; an existing file is played; a missing one (named)
  // and a failing player are logged as errors, and the board goes on.
  void Play(const std::string& fileName);

 private:
  TAlarmPlayerFactory factory_;
  std::unique_ptr<TAlarmPlayer> player_;
  bool disabled_ = true;
};
