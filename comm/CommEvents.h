#pragma once
// Event messages of the device link to the main window (1046 with its codes:
// 6 communication error, 7001 ping activity, 6001 port write error, ...).
// The link does not know the window; the program installs a sink that posts
// to it, tests install one that records. Without a sink events are dropped.
#include <cstdint>
#include <functional>

constexpr std::uint32_t kMsgCommEvent = 1046;  // WM_USER + 22

using CommEventSink = std::function<void(std::uint32_t msg, std::int64_t wParam, std::int64_t lParam)>;

// Replaces the sink (an empty function removes it). Safe from any thread.
void SetCommEventSink(CommEventSink sink);

// Posts one event; never blocks on the receiver.
void PostCommEvent(std::uint32_t msg, std::int64_t wParam, std::int64_t lParam);
