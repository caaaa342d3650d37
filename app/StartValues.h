#pragma once
// Program-wide values the main unit reads from the program settings once at
// start (and some again after the settings dialog), for parts that must not
// look the settings up on every use: the trend grid, the channel filter,
// the live-value decoder and the device link. Without the program settings
// the defaults hold.
#include <atomic>

// "TrendGrid" "HystereseCount" (20) and "HystereseTime" (500 ms).
extern std::atomic<int> TrendHystereseCount;
extern std::atomic<int> TrendHystereseTime;
// "Appearance" FilterDepth (5); FilterActive is the channel values' switch
// (settings/ChannelValues.h), filled here too.
extern std::atomic<int> FilterDepth;

// Reads the values above, whether the live-value decoder logs skipped
// bytes ("Telemetry" WriteErrorsToProtocol), and the device link's waits
// ("COM" "MaxWaitTime" into the data wait time, "COM" "DefaultAckTimeout"
// into the default acknowledge time-out) from the program settings.
void ReadStartValues();
