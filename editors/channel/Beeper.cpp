/*
 * Plays queued tones on a worker thread, so BeepFor returns without waiting for the sound. Execute
 * takes the commands in order and passes each to the sink, whose calls last as long as the tone or
 * pause. Lock guards the queue and the end flag, and Wake tells the worker that either has
 * changed. The process-wide default sink has a lock of its own.
 */
#include "editors/channel/Beeper.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioDevice>
#include <QByteArray>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>

#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <utility>

#include "settings/LogClient.h"

namespace {

void SleepMs(std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class TAudioToneSink : public TToneSink {
 public:
  void Tone(std::uint16_t Hz, std::uint32_t MSecs) override {
    // Qt's audio objects need the application object; without one (or
    // without a device) the tone is a silent wait of its length.
    if (!QCoreApplication::instance()) return SleepMs(MSecs);
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
      // Atomic because several beepers may get here from their own threads; the message is logged
      // once per process.
      static std::atomic<bool> logged{false};
      if (!logged.exchange(true)) ProtWrite("Beeper: no audio output device, tones stay silent");
      return SleepMs(MSecs);
    }
    QAudioFormat format;
    format.setSampleRate(22050);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    // Widened to 64 bits so that a long tone can't overflow the product. 50 ms gives 1102 samples,
    // or 2204 bytes.
    const int samples = static_cast<int>(static_cast<std::int64_t>(format.sampleRate()) * MSecs / 1000);
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    auto* out = reinterpret_cast<std::int16_t*>(pcm.data());
    for (int i = 0; i < samples; ++i)
      out[i] = static_cast<std::int16_t>(
          12000 * std::sin(2 * std::numbers::pi * Hz * static_cast<double>(i) / format.sampleRate()));
    QAudioSink sink(device, format);
    QIODevice* io = sink.start();
    if (!io) return SleepMs(MSecs);
    // Half a second of grace covers start-up and draining. Without a deadline a stalled device
    // would hold the worker, and with it the destructor's join, for good.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(MSecs + 500);
    qsizetype written = 0;
    while (written < pcm.size() && std::chrono::steady_clock::now() < deadline) {
      // The device may accept only part of the data, so the rest is offered again, after a short
      // sleep if nothing was taken.
      const qsizetype n = io->write(pcm.constData() + written, pcm.size() - written);
      if (n > 0) written += n;
      else SleepMs(5);
    }
    // Drained when the whole buffer is free again.
    while (sink.bytesFree() < sink.bufferSize() && std::chrono::steady_clock::now() < deadline) SleepMs(5);
    sink.stop();
  }
  void Pause(std::uint32_t MSecs) override { SleepMs(MSecs); }
};

std::mutex& DefaultLock() {
  static std::mutex lock;
  return lock;
}
// Hands out the slot itself, so callers must hold DefaultLock while they use it.
std::shared_ptr<TToneSink>& DefaultSinkSlot() {
  static std::shared_ptr<TToneSink> sink;
  return sink;
}

}  // namespace

std::shared_ptr<TToneSink> MakeAudioToneSink() { return std::make_shared<TAudioToneSink>(); }

// Code that already holds the old sink keeps it alive and goes on using it. After a null, the next
// DefaultToneSink call makes an audio sink.
void SetDefaultToneSink(std::shared_ptr<TToneSink> sink) {
  std::lock_guard guard(DefaultLock());
  DefaultSinkSlot() = std::move(sink);
}

std::shared_ptr<TToneSink> DefaultToneSink() {
  std::lock_guard guard(DefaultLock());
  if (!DefaultSinkSlot()) DefaultSinkSlot() = MakeAudioToneSink();
  return DefaultSinkSlot();
}

TbtBeeper::TbtBeeper(std::shared_ptr<TToneSink> sink) : Sink(std::move(sink)) {
  if (!Sink) Sink = MakeAudioToneSink();
  // Started last, because Execute uses Sink without a lock.
  SoundThread = std::thread([this] { Execute(); });
}

TbtBeeper::~TbtBeeper() {
  {
    std::lock_guard guard(Lock);
    Terminated = true;
    SoundList.clear();
  }
  Wake.notify_all();
  // Tones still queued are dropped, but one already playing is finished before this returns.
  SoundThread.join();
}

void TbtBeeper::BeepFor(std::uint16_t Tone, std::uint32_t MSecs) {
  {
    std::lock_guard guard(Lock);
    SoundList.push_back({Tone, MSecs});
  }
  Wake.notify_one();
}

// The tone being played isn't counted, as Execute has already removed it.
std::size_t TbtBeeper::Queued() const {
  std::lock_guard guard(Lock);
  return SoundList.size();
}

void TbtBeeper::Execute() {
  for (;;) {
    TCmd cmd;
    {
      std::unique_lock guard(Lock);
      // The wait re-checks the queue under the lock: a push made while the
      // worker decided to wait is never missed.
      Wake.wait(guard, [this] { return Terminated || !SoundList.empty(); });
      if (Terminated) return;
      cmd = SoundList.front();
      SoundList.pop_front();
    }
    // A tone value of 1 stands for a pause. The lock is released by now, so BeepFor and Queued
    // don't wait for the sound to end.
    if (cmd.Tone == 1) Sink->Pause(cmd.Duration);
    else Sink->Tone(cmd.Tone, cmd.Duration);
  }
}
