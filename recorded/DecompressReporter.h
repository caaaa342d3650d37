#pragma once
// Where a decompression reports its progress steps (the numbers of event
// message 1056) and its messages. Each step carries its own text, so no
// text is ever left in a shared buffer for a reader on another thread.
//
//   wParam 1 / 2: open the progress window (2: with its cancel button)
//   3: close it; 4: maximum; 5: position; 6: one step on
//   7: status window with lParam lines; 8: text in line lParam; 9: close it
//   10: show the text as a message
#include <cstdint>
#include <functional>
#include <string>

class TDecompressReporter {
 public:
  virtual ~TDecompressReporter() = default;
  // True when the steps 1 ... 9 are wanted (the decompression runs in the
  // GUI thread); a worker's reporter takes only messages.
  virtual bool WantsProgress() const = 0;
  virtual void Step(int wParam, std::int64_t lParam, const std::string& text) = 0;
  // A message for the user (an error of the decompression).
  virtual void Message(const std::string& text) = 0;
};

// In the GUI thread: the steps drive the status and progress window of the
// frame directly (what the main window's handler of 1056 does), messages go
// through the message service.
class TStatusWindowReporter : public TDecompressReporter {
 public:
  bool WantsProgress() const override { return true; }
  void Step(int wParam, std::int64_t lParam, const std::string& text) override;
  void Message(const std::string& text) override;
};

// In the decompressor thread: no progress, each message handed to a sink
// that sends 1056 with wParam 10 and the text to the main window.
class TThreadReporter : public TDecompressReporter {
 public:
  using Sink = std::function<void(const std::string& text)>;
  explicit TThreadReporter(Sink sink) : sink_(std::move(sink)) {}
  bool WantsProgress() const override { return false; }
  void Step(int wParam, std::int64_t /*lParam*/, const std::string& text) override {
    if (wParam == 10 && sink_) sink_(text);
  }
  void Message(const std::string& text) override {
    if (sink_) sink_(text);
  }

 private:
  Sink sink_;
};
