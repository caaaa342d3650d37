#pragma once
// The waits of the GUI thread on a worker (a collected bank, a paused read
// thread) keep the window responsive by handling its pending events. The
// program installs the function that does that; without one (tests, the
// libraries) the waits only wait.
#include <functional>

void SetMainThreadMessagePump(std::function<void()> pump);
std::function<void()> CurrentMainThreadMessagePump();
// Handles the GUI thread's pending events when called on the GUI thread
// with a pump installed; otherwise nothing.
void ProcessMainThreadMessages();
// The installed pump (empty when none), for waits that take a function.
std::function<void()> MainThreadMessagePump();
