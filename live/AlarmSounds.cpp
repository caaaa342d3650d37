/*
 * Plays alarm sounds through one player that is kept between calls; a missing file or a failing
 * player ends in the log.
 */
#include "live/AlarmSounds.h"

#include <exception>

#include "platform/PathNames.h"
#include "settings/LogClient.h"

void TAlarmSounds::Play(const std::string& fileName) {
  if (disabled_) return;
  const auto found = fileName.empty() ? std::nullopt : platform::FindPathNoCase(fileName);
  if (!found) {
    if (!fileName.empty()) ProtError("Could not play alarm sound: " + fileName + " File not found!");
    return;
  }
  // A factory that gives no player is asked again at the next sound.
  if (!player_ && factory_) player_ = factory_();
  if (!player_) return;
  try {
    player_->Play(*found);
  } catch (const std::exception& e) {
    player_->Stop();
    ProtError(std::string("Error playing sound: ") + e.what());
  }
}
