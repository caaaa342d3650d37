/*
 * Keeps one pending text per enum value under a single mutex; a later set replaces a text not yet
 * taken.
 */
#include "comm/MainWindowTexts.h"

#include <array>
#include <mutex>

namespace {
std::mutex gTextsLock;
std::array<std::string, 2> g_texts;

// The enum value is the array index; callers hold gTextsLock.
std::string& Slot(TMainWindowText which) { return g_texts[static_cast<std::size_t>(which)]; }
}  // namespace

void SetMainWindowText(TMainWindowText Which, const std::string& Text) {
  std::lock_guard lock(gTextsLock);
  Slot(Which) = Text;
}

std::string TakeMainWindowText(TMainWindowText Which) {
  std::lock_guard lock(gTextsLock);
  std::string out;
  out.swap(Slot(Which));
  return out;
}

std::string PeekMainWindowText(TMainWindowText Which) {
  std::lock_guard lock(gTextsLock);
  return Slot(Which);
}
