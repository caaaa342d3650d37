/*
 * Turns replay button presses into mode and block requests to the data source and maps the state
 * read back to the button shown down. RunReplayButton sends its requests and then reads the state
 * once more, so the caller sees what the source reports rather than what was asked for.
 * ReplayDownButton does no device work and relies on the state an earlier call filled in.
 */
#include "editors/logger/Replay.h"

#include "comm/LoggerDataSource.h"
#include "comm/SuspendStack.h"

namespace {

// Pauses the running search thread for the lifetime of the object.
class SearchPause {
 public:
  SearchPause() { PushSearchSuspend(CurrentSearchThread()); }
  ~SearchPause() { PopSearchSuspend(CurrentSearchThread()); }
  SearchPause(const SearchPause&) = delete;
  SearchPause& operator=(const SearchPause&) = delete;
};

bool InReplayOperation(const TSetting& s) { return (s.LoggerSetting.Status.Mode & kReplayOperationBit) != 0; }

}  // namespace

bool RunReplayButton(TReplayButton Button, TLoggerDataSource& Source, TSetting& Setting, TReplayState& State) {
  // Declared first and so destroyed last: the search thread stays paused through the final get().
  SearchPause pause;
  bool reread = false;
  auto get = [&] { Source.GetReplayMode(Setting, State.Mode, State.Block); };
  auto set = [&](int mode, int block) { Source.SetReplayMode(Setting, mode, block); };
  switch (Button) {
    case TReplayButton::Play:
      get();
      if (State.Mode == 0)
        set(1, 0);
      else if (State.Mode == 2)
        set(3, 0);
      // With the bit clear in Setting, play is requested from block 0 whatever mode was read, and
      // the setting is read again.
      if (!InReplayOperation(Setting)) {
        set(1, 0);
        Source.ReadLoggerSetting(Setting);
        reread = true;
      }
      break;
    case TReplayButton::Pause:
      // By the state last read, not a fresh one.
      if (State.Mode == 1)
        set(2, 0);
      else if (State.Mode == 2)
        set(3, 0);
      break;
    case TReplayButton::Stop:
      get();
      set(0, 0);
      if (!InReplayOperation(Setting)) {
        Source.ReadLoggerSetting(Setting);
        reread = true;
      }
      break;
    case TReplayButton::Forward:
      get();
      // A step taken while paused also sends mode 1: paused at block 4, it asks for playing at
      // block 5.
      if (State.Mode == 1 || State.Mode == 2) set(1, State.Block + 1);
      break;
    case TReplayButton::Back:
      get();
      if (State.Block > 0 && (State.Mode == 1 || State.Mode == 2)) set(1, State.Block - 1);
      break;
  }
  get();
  return reread;
}

void ReadReplayState(TLoggerDataSource& Source, TSetting& Setting, TReplayState& State) {
  SearchPause pause;
  Source.GetReplayMode(Setting, State.Mode, State.Block);
}

TReplayDown ReplayDownButton(const TLoggerSetting& Setting, const TReplayState& State) {
  // Without the replay bit the state is not looked at: even Mode 1 gives Rec.
  if ((Setting.Status.Mode & kReplayOperationBit) == 0) return TReplayDown::Rec;
  switch (State.Mode) {
    case 0: return TReplayDown::Stop;
    case 1: return TReplayDown::Play;
    case 2: return TReplayDown::Pause;
    default: return TReplayDown::None;
  }
}
