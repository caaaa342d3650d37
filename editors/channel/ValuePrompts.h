#pragma once
// Two small prompts: one additional value of a channel record (kept as raw
// digits, shown and entered as the channel's physical value) and one
// floating-point number with a caller's caption and question.
#include <cstdint>
#include <functional>
#include <string>

#include "frame/PictureRule.h"

class T_Channel;

struct TAddValuePrompt {
  std::string Caption;  // "Change additional value" and the index
  TPictureRule Rule;    // the channel's value mask, its length as limit
  std::string Text;     // the entry
};

struct TRealValuePrompt {
  std::string Caption, Prompt;
  bool Preset = false;
  double Value = 0;  // shown when preset; the entered number afterwards
  std::string Offered;  // the text the entry was given

  // The entry's text for the preset value (2 decimals); the entry offers it.
  std::string Offer();
  // The entry holds `text`: Value becomes its number, unless the entry still
  // shows what it offered (an untouched preset keeps all its digits).
  void Take(const std::string& text);
  // Whether `text` reads whole as a number: an empty entry, or a sign or
  // point alone, holds none, and OK would set a value nobody typed.
  static bool HoldsNumber(const std::string& text);
};

using TAddValueWindow = std::function<bool(TAddValuePrompt&)>;
using TRealValueWindow = std::function<bool(TRealValuePrompt&)>;
void SetAddValueWindow(TAddValueWindow window);
TAddValueWindow CurrentAddValueWindow();
void SetRealValueWindow(TRealValueWindow window);
TRealValueWindow CurrentRealValueWindow();

// On OK Value takes the raw digits of the entered physical value; a cancel
// leaves it as it was.
bool EditSingleAddValue(int Index, std::int32_t& Value, T_Channel* aChannel);
// Value takes the entered number on OK and on Cancel alike.
bool AskRealValue(const std::string& Caption, const std::string& Prompt, double& Value, bool Preset);
