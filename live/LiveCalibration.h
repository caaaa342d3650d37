#pragma once
// The channel changes of the live multi-bar view, free of widgets: zeroing
// or setting a channel to a value from its current reading, the digits a
// sampled mean gives for a calibration, and the key of the tree's sorting
// by text.
#include <cstdint>
#include <string>

class T_Channel;

// A fix-point channel moves its fix offset so that its current raw value
// reads target; another channel moves its calibration offset. False when
// refused (a table channel, or a fix offset outside -32768 … 32767).
bool SetLiveChannelValue(T_Channel& channel, double target);
// The sampled mean rounded (halves to even); for a fix-point channel then
// turned into raw digits by the inverse fix formula.
std::int32_t CalibrationDigits(const T_Channel& channel, double mean);
// A node's text from its third character on (after the channel number), trimmed.
std::string MultiBarTextKey(const std::string& nodeText);
