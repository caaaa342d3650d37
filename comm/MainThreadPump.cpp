/*
 * Stores one pump with the id of the thread that installed it, under one mutex, and offers it for
 * running to that thread alone; other threads get an empty function.
 */
#include "comm/MainThreadPump.h"

#include <memory>
#include <mutex>
#include <thread>

namespace {
std::mutex g_mutex;
std::function<void()> g_pump;
std::thread::id g_pumpThread;
}  // namespace

void SetMainThreadMessagePump(std::function<void()> pump) {
  std::lock_guard lock(g_mutex);
  g_pump = std::move(pump);
  g_pumpThread = std::this_thread::get_id();
}
std::function<void()> CurrentMainThreadMessagePump() {
  std::lock_guard lock(g_mutex);
  return g_pump;
}

std::function<void()> MainThreadMessagePump() {
  std::lock_guard lock(g_mutex);
  if (!g_pump || g_pumpThread != std::this_thread::get_id()) return {};
  return g_pump;
}

void ProcessMainThreadMessages() {
  // The lock is already released here, so the pump may call these functions again.
  if (auto pump = MainThreadMessagePump()) pump();
}
