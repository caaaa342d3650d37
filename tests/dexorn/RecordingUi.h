/*
 * Keeps each text in call order, with messages and status text in separate lists because tests
 * tell the two apart. Nothing is cleared between conversions except the step counter, which
 * restarts when a progress window opens.
 */
#pragma once
// Records what a conversion shows, so tests can assert on messages and on
// the progress counter without any window.
#include <string>
#include <vector>

#include "dexorn/DbcToLdd.h"

class RecordingUi : public TDbcConversionUi {
public:
  void OpenProgressWindow(const std::string& caption) override {
    captions.push_back(caption);
    open = true;
    steps = 0;
  }
  void SetProgressMax(int m) override { max = m; }
  void StepProgress() override { ++steps; }
  void CloseProgressWindow() override {
    open = false;
    ++closed;
  }
  void ShowMessageHidingStatus(const std::string& text) override { messages.push_back(text); }
  void AddStatusText(const std::string& text) override { statusText.push_back(text); }

  int CountStartingWith(const std::string& prefix) const {
    int n = 0;
    // Counts a text only if the prefix stands at its very start; an empty prefix counts every
    // message.
    for (const auto& m : messages) n += m.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }

  std::vector<std::string> captions;
  std::vector<std::string> messages;
  std::vector<std::string> statusText;
  bool open = false;
  int closed = 0;
  int max = -1;
  int steps = 0;
};
