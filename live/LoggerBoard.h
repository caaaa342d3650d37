#pragma once
// The logger side of a dashboard: the channels its instruments show become
// the logger's transmit list, the read thread fills the value cache, and the
// toolbar commands (empty, recording, filter, download) reach the device.
// Every device access is made with the main window's device search
// suspended. The window only forwards its events here.
#include <memory>
#include <string>
#include <vector>

#include "comm/CommEvents.h"
#include "live/HiLoMerge.h"
#include "live/TransmitCounts.h"
#include "live/ValueCache.h"

class T_Channel;
class TBasicLogger;
class TNewLoggerReadThread;

class TLoggerBoard {
public:
  // Takes the logger for the board: merges HI/LO channel pairs, empties its
  // transmit list, points every channel's value callback at the cache and
  // creates the read thread paused. Sink gets the thread's silence report
  // (1049); the window turns it into a queued call of NoData.
  TLoggerBoard(TBasicLogger* logger, bool actAsKitSystem, CommEventSink sink);
  // Closes and restores the channels when that was not done.
  ~TLoggerBoard();
  TLoggerBoard(const TLoggerBoard&) = delete;
  TLoggerBoard& operator=(const TLoggerBoard&) = delete;

  TBasicLogger* Logger() const { return logger_; }
  TValueCache& Values() { return values_; }
  // The channel names after the merge, one per channel.
  const std::vector<std::string>& ChannelNames() const { return names_; }

  // An instrument entry starts showing a channel: it joins the transmit list.
  void ChannelAdded(T_Channel* channel);
  // An entry stops showing it: it leaves the list with the last such entry.
  // True when a channel was given (the board counts as changed).
  bool ChannelRemoved(T_Channel* channel);
  int ShownCount(int channelNr) const { return counts_.Count(channelNr); }

  void Start();
  void Stop();
  bool Running() const { return !stopped_; }

  // The read thread reported silence: restart the transmission, log it.
  void NoData();
  void StartRecording();
  void StopRecording();
  // After the user agreed: recording off, memory emptied, a kit system's
  // logger reset, the memory pointer read again.
  void EmptyLogger();
  // Inverts the program-wide filter switch and stores it; the new state.
  static bool ToggleFilter();

  // The window closes: the thread ends, the device stops sending and its
  // port is purged, the default transmit list is restored and sent, the
  // channels' callbacks are cleared.
  void Close();
  // After the modal run: the records from before the merge back into the
  // same channel objects, raw-record positions recomputed.
  void RestoreChannels();

private:
  void RunPaused(void (TLoggerBoard::*action)());
  void DoStartRecording();
  void DoStopRecording();
  void DoEmpty();

  TBasicLogger* logger_;
  bool kit_;
  std::unique_ptr<THiLoUndo> undo_;
  std::unique_ptr<TNewLoggerReadThread> thread_;
  TValueCache values_;
  TTransmitCounts counts_;
  std::vector<std::string> names_;
  bool stopped_ = true;
  bool closed_ = false;
  bool restored_ = false;
};
