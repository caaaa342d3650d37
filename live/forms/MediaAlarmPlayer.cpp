/*
 * Keeps one Qt media player and its audio output, both built on the first Play that finds an
 * output and reused after that. Stop therefore has to cope with a player that was never made.
 */
#include "live/forms/MediaAlarmPlayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

#include <atomic>

#include "settings/LogClient.h"

TAlarmPlayerFactory AlarmPlayerFactory = [] { return std::make_unique<TMediaAlarmPlayer>(); };

namespace {
bool HaveAudioOutput() {
  static std::atomic<bool> told{false};
  if (!QMediaDevices::audioOutputs().isEmpty()) return true;
  // exchange returns the old value, so just the first call that finds no output writes the
  // warning, even with several threads.
  if (!told.exchange(true)) ProtWarning("No audio output found: the alarm sounds stay silent");
  return false;
}
}  // namespace

TMediaAlarmPlayer::TMediaAlarmPlayer() = default;
TMediaAlarmPlayer::~TMediaAlarmPlayer() = default;

void TMediaAlarmPlayer::Play(const std::string& fileName) {
  if (!HaveAudioOutput()) return;
  if (!player_) {
    // Declared before player_ and so destroyed after it: the player never outlives its output.
    output_ = std::make_unique<QAudioOutput>();
    player_ = std::make_unique<QMediaPlayer>();
    player_->setAudioOutput(output_.get());
    // Errors come later than the call; they are logged as the call's would be.
    QObject::connect(player_.get(), &QMediaPlayer::errorOccurred, player_.get(),
                     [this](QMediaPlayer::Error, const QString& text) {
                       ProtError("Error playing sound: " + text.toStdString());
                       Stop();
                     });
  }
  // A sound still running is cut off; the new file replaces it.
  player_->stop();
  player_->setSource(QUrl::fromLocalFile(QString::fromStdString(fileName)));
  player_->play();
}

void TMediaAlarmPlayer::Stop() {
  if (player_) player_->stop();
}
