/*
 * Keeps messages in arrival order and hands them to Post one per tick.
 */
#include "app/MessageStack.h"

bool TMessageStack::IsDeferredCode(std::int64_t Code) {
  switch (Code) {
    case 18: case 4001: case 6004: case 7010: case 8002: case 8007: case 8008: case 9000: case 9001:
      return true;
    default:
      return false;
  }
}

bool TMessageStack::Tick(bool SearchRunning, const std::function<void(const TMessageForStack&)>& Post) {
  if (SearchRunning) return !stack_.empty();
  if (!stack_.empty()) {
    const TMessageForStack m = stack_.front();
    // Taken off before Post runs, so a Post that pushes again finds it gone.
    stack_.pop_front();
    Post(m);
  }
  return !stack_.empty();
}
