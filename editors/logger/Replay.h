#pragma once
// The replay buttons of a logger that can play back a recording: what each
// button asks of the device, and which button shows the state read back.
// The device work runs with the search thread paused.
#include "settings/Setting.h"

class TLoggerDataSource;

enum class TReplayButton { Play, Pause, Stop, Forward, Back };
enum class TReplayDown { None, Play, Pause, Stop, Rec };

struct TReplayState {
  int Mode = 0;   // 0 stopped, 1 playing, 2 paused (3 is sent to continue)
  int Block = 0;  // the block being played
};

// The "Status.Mode" bit of a logger in replay operation.
constexpr std::int32_t kReplayOperationBit = 0x400;

// Runs one button (not the record button) against the device and reads the
// state back into State. True when the logger's setting was read again and
// the frame must refill from its first page.
bool RunReplayButton(TReplayButton Button, TLoggerDataSource& Source, TSetting& Setting, TReplayState& State);

// Reads the state (ShowLogger), with the search thread paused.
void ReadReplayState(TLoggerDataSource& Source, TSetting& Setting, TReplayState& State);

// The button shown down for the state read.
TReplayDown ReplayDownButton(const TLoggerSetting& Setting, const TReplayState& State);
