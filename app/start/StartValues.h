#pragma once
// Program-wide values the main unit reads from the program settings once at
// start (and some again after the settings dialog), for parts that must not
// look the settings up on every use: the trend grid, the channel filter,
// the read thread, the live-value decoder and the device link. Without the
// program settings the defaults hold.
#include <atomic>
#include <bitset>

// "TrendGrid" "HystereseCount" (20) and "HystereseTime" (500 ms).
extern std::atomic<int> TrendHystereseCount;
extern std::atomic<int> TrendHystereseTime;
// "Appearance" FilterActive (false) and FilterDepth (5).
extern std::atomic<bool> FilterActive;
extern std::atomic<int> FilterDepth;
// "Special" "ReadChannelValueCycleTime" (25 ms).
extern std::atomic<int> ReadChannelValueCycleTime;

// Bus addresses whose device starts the recording of its system: 17, 33,
// 49 and 65, and 81 from program start on; the additional start address is
// 17 until then and 81 afterwards. Set before any thread runs.
extern std::bitset<256> RecordingStartAdresses;
extern std::atomic<int> AdditionalStartAdress;
void AddStartAdress81();

// Reads the values above, whether the live-value decoder logs skipped
// bytes ("Telemetry" WriteErrorsToProtocol), and the device link's waits ("COM" "MaxWaitTime"
// into the data wait time, "COM" "DefaultAckTimeout" into the default
// acknowledge time-out) from the program settings.
void ReadStartValues();
