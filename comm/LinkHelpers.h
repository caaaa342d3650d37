#pragma once
// Small services of the device link: the millisecond clock of every device
// time-out, the short delay of the serial transport, the adapter rates of
// aliased baud rates and the byte sum of a settings text.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Milliseconds of a steady clock, truncated to 32 bits. Callers measure
// intervals as differences (unsigned arithmetic allows for wrap-around).
std::uint32_t GetMilliseconds();

// Milliseconds passed since t0, allowing for wrap-around.
inline std::uint32_t MillisecondsSince(std::uint32_t t0) { return GetMilliseconds() - t0; }

// Tests replace the clock (nullptr restores the steady clock). The function
// must be safe to call from any thread.
using MillisecondClockFn = std::uint32_t (*)();
void SetMillisecondClock(MillisecondClockFn clock);

// Waits ms milliseconds. The kernel's high-resolution sleep is accurate well
// below 10 ms, so no calibrated busy loop is needed.
void ShortDelay(int ms);

// Tests replace the delay (nullptr restores the real one), so that long
// waits are counted instead of slept. Safe to call from any thread.
using ShortDelayFn = void (*)(int ms);
void SetShortDelay(ShortDelayFn delay);

// The rate a fast USB-serial adapter really runs at for the aliased rates
// 460800, 921600 and 19200; other rates unchanged.
int MapAliasedBaud(int rate);

// 16-bit sum of the bytes of the lines, each followed by CR LF (the text of
// a string list).
std::uint16_t TextByteSum(const std::vector<std::string>& lines);
