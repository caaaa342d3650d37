#pragma once
// A recording logger interleaves its channels in vectors of the logger rate:
// each channel falls due every "oversampling" base ticks (logger rate ÷
// channel rate). The decompressor lays a vector out in steps of the smallest
// oversampling and takes the largest as the vector's length, so it reads the
// memory back only when every two oversamplings divide one another (3 and 4
// of 1200/s, channels at 400/s and 300/s, cannot be read). This is the one
// rule the places that set rates (channel editor, setting copy, Apply) ask.
#include <string>
#include <vector>

#include "settings/Setting.h"

// A channel taken as if it recorded at Rate (Recording: switched on).
struct TRateOverride {
  const T_Channel* Channel = nullptr;
  double Rate = 0;
  bool Recording = true;
};

struct TOversamplingClash {
  bool Found = false;
  std::string First, Second;  // the channels' names, in list order
  double FirstRate = 0, SecondRate = 0;
  double LoggerRate = 0;
  explicit operator bool() const { return Found; }
};

// The first two recording channels of the setting whose oversamplings do not
// divide each other; none for a logger without memory banks or a CAN stream
// logger (its rates come from the frames, not from a vector). With
// overrides, only a clash that involves an overridden channel counts.
TOversamplingClash FindOversamplingClash(const TSetting& Setting, const std::vector<TRateOverride>& Overrides = {});

// The message that refuses the clash, naming both channels and their rates.
std::string OversamplingClashText(const TOversamplingClash& Clash);
