#pragma once
// One refresh pass of a dashboard: every instrument gets the value its type
// shows, from the board's value cache through the entry values; and the
// reset of all minimum and maximum trackers.
#include "live/forms/BoardLoading.h"

class TEntryValues;

void RefreshInstruments(const TInstrumentArray& instruments, TEntryValues& values);
// Analog gauges reset their trackers; a multi-bar takes every bar's value as
// its minimum and maximum.
void ResetAllMinMax(const TInstrumentArray& instruments);
