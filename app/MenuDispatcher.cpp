/*
 * Maps menu tags to commands and runs them one at a time. MenuCommand gets the command from Find,
 * which prefers a single tag over a range, starts polling where the tag needs it, then runs a
 * copy. The running_ flag blocks nested calls until the command ends.
 */
#include "app/MenuDispatcher.h"

#include <algorithm>
#include <iterator>

void TMenuDispatcher::Register(int Tag, TCommand Command) {
  if (single_.count(Tag)) ++again_[Tag];
  single_[Tag] = std::move(Command);
}

void TMenuDispatcher::RegisterRange(int First, int Last, TCommand Command) {
  // A second range with the same First replaces the earlier one and isn't counted in again_.
  ranges_[First] = {Last, std::move(Command)};
}

const TMenuDispatcher::TCommand* TMenuDispatcher::Find(int Tag) const {
  if (auto it = single_.find(Tag); it != single_.end()) return &it->second;
  // Only the range with the nearest start at or below Tag is tried: with 5301..5306 registered,
  // 5303 matches and 5307 gives null.
  auto it = ranges_.upper_bound(Tag);
  if (it == ranges_.begin()) return nullptr;
  --it;
  return Tag <= it->second.first ? &it->second.second : nullptr;
}

bool TMenuDispatcher::Registered(int Tag) const { return Find(Tag) != nullptr; }

bool TMenuDispatcher::NeedsPolling(int Tag) {
  static const int tags[] = {1115, 4001, 4002, 4004, 4005, 4006, 4902, 5005, 5006, 5007, 5009, 5010,
                             8012, 8014, 8100, 40031, 40032, 49011, 49012, 50101};
  if (std::find(std::begin(tags), std::end(tags), Tag) != std::end(tags)) return true;
  return (Tag >= 501010 && Tag <= 501019) || (Tag >= 4007000 && Tag <= 4007999);
}

bool TMenuDispatcher::IsSubMenuTag(int Tag) {
  static const int tags[] = {1000, 1008, 1010, 1011, 2000, 4000, 4003, 5000, 5300, 6000, 8200, 9000, 10111, 10112};
  return std::find(std::begin(tags), std::end(tags), Tag) != std::end(tags);
}

bool TMenuDispatcher::MenuCommand(int Tag) {
  if (running_ || Tag == 0 || IsSubMenuTag(Tag)) return false;
  const TCommand* command = Find(Tag);
  if (!command) return false;
  running_ = true;
  bool startedPolling = false;
  // Cleared again however the command ends.
  struct TFinally {
    TMenuDispatcher& d;
    // A reference, so the destructor sees the value set after this object is built.
    bool& started;
    ~TFinally() {
      d.running_ = false;
      if (started && d.hooks_.ReleasePollingLater) d.hooks_.ReleasePollingLater();
    }
  } finally{*this, startedPolling};
  // Polling that already runs is left alone afterwards, as startedPolling stays false.
  if (NeedsPolling(Tag) && hooks_.PollingRunning && hooks_.StartPolling && !hooks_.PollingRunning()) {
    hooks_.StartPolling();
    startedPolling = true;
  }
  const TCommand run = *command;  // a command may register others
  run(Tag);
  return true;
}
