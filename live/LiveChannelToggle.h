#pragma once
// Ticking and unticking a channel in the live text and trend views: the
// logger's transmit list and auto-read state change while the system's read
// thread is paused.
#include <cstdint>

class TBasicLogger;
class TLoggerReadThread;

// Show: the logger is read actively, the channel joins its transmit list,
// the list is sent and the device starts sending. Hide: the channel leaves
// the list, the list is sent; an empty list ends the active reading, else
// the device starts sending again. The thread (may be null) is paused
// around it and resumed when it ran before.
void ToggleLiveChannel(TLoggerReadThread* thread, TBasicLogger& logger, std::uint16_t channelNr, bool show);
