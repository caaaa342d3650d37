#pragma once
// The live multi-bar view's instrument record, free of widgets: one entry
// per ticked channel with its number mask, digit and value ranges, alarm
// limits and the display-limit override.
#include <string>
#include <vector>

#include "gauges/InstrumentParameter.h"

class T_Channel;

// "##0" followed by "." and as many zeros as the channel has decimals.
std::string MultiBarFormat(int post);
TInstrumentenParameterOneChannel MultiBarEntry(T_Channel& channel);
// The entry of one seven-segment display of the live text view: digits 0 to
// 2^|Resolution| - 1 and their calibrated values, the channel's name and unit.
TInstrumentenParameterOneChannel LiveDisplayEntry(T_Channel& channel);
// The entries of the ticked channels in the given (tree) order.
TInstrumentenParameter MultiBarRecord(const std::vector<T_Channel*>& ticked);
