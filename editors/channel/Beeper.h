#pragma once
// TbtBeeper: plays tones without blocking the caller. Requests (frequency
// in Hz, duration in ms) are queued; one worker per beeper plays them in
// order, each after the previous one has finished. Tone 1 is a silent wait.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

// Produces one tone and returns when it has been heard (its samples have
// drained); Pause waits without sound.
class TToneSink {
 public:
  virtual ~TToneSink() = default;
  virtual void Tone(std::uint16_t Hz, std::uint32_t MSecs) = 0;
  virtual void Pause(std::uint32_t MSecs) = 0;
};

// A sine tone through the default audio output; silent (but keeping the
// duration) without an audio device, which is logged once.
std::shared_ptr<TToneSink> MakeAudioToneSink();

// The sink new beepers use (tests install a recording one); nullptr
// restores the audio sink.
void SetDefaultToneSink(std::shared_ptr<TToneSink> sink);
std::shared_ptr<TToneSink> DefaultToneSink();

class TbtBeeper {
 public:
  explicit TbtBeeper(std::shared_ptr<TToneSink> sink = DefaultToneSink());
  // Finishes the tone in progress, drops the queued rest, joins the worker.
  ~TbtBeeper();
  TbtBeeper(const TbtBeeper&) = delete;
  TbtBeeper& operator=(const TbtBeeper&) = delete;

  // Queues the request and returns at once.
  void BeepFor(std::uint16_t Tone, std::uint32_t MSecs);
  // Requests still waiting (not counting the one playing).
  std::size_t Queued() const;

 private:
  struct TCmd {
    std::uint16_t Tone;
    std::uint32_t Duration;
  };
  void Execute();

  std::shared_ptr<TToneSink> Sink;
  mutable std::mutex Lock;
  std::condition_variable Wake;
  std::deque<TCmd> SoundList;
  bool Terminated = false;
  std::thread SoundThread;
};
