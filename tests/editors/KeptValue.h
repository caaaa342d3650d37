#pragma once
// A program-wide value a test changes, put back when the test ends, also
// when a failed assertion ends it early: the test programs run whole and
// shuffled, so whichever test comes next must find the process as it was.
#include <atomic>
#include <functional>
#include <utility>

#include "tests/support/Kept.h"

namespace editorstest {

using testsupport::Kept;

// Runs `undo` when the scope ends: for a hook the program offers no
// reading of, set back to the program's own.
class AtScopeEnd {
 public:
  explicit AtScopeEnd(std::function<void()> undo) : undo_(std::move(undo)) {}
  ~AtScopeEnd() { undo_(); }
  AtScopeEnd(const AtScopeEnd&) = delete;
  AtScopeEnd& operator=(const AtScopeEnd&) = delete;

 private:
  std::function<void()> undo_;
};

}  // namespace editorstest
