#pragma once
// What the main window does from its creation to its close before its
// pages, tree and menus exist: the command line, the first activation
// (files to open, or the start of communication), the hand-over of a
// further start, event 11 and 17, and the close steps. The window's widget
// (TfMarvekMain) forwards to this class; tests drive it directly.
//
// Communication itself (the logger system collection and the search
// thread) is plugged in through CommunicationHooks(); until that exists,
// starting communication runs the COM-port scan where the settings ask for
// it and marks communication as started. Opening a setting file as a file
// logger is plugged in the same way; until then the file is recorded.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <string_view>
#include <vector>

#include "app/start/CommandLine.h"

class QObject;
#include "platform/WindowMessages.h"

constexpr std::uint32_t kMsgEvent = 1046;  // event message with a code
constexpr std::int64_t kEventStartCommunication = 11;
constexpr std::int64_t kEventStartWithFiles = 17;

struct TCommunicationHooks {
  // Creates the collection and the paused search thread; `scanned` tells
  // whether a COM-port scan ran just before.
  std::function<void(bool scanned)> Start;
  // Ends the search thread, releases the ports, frees the collection.
  std::function<void()> Stop;
  // The polling switch (event 11 switches polling on after the start).
  std::function<void()> ThreadButtonClick;
  // A download runs: the window may not close, hand-overs are ignored.
  std::function<bool()> DownloadRunning;
  // Opens a setting file as a file logger; true when opened.
  std::function<bool(const std::string& file)> OpenFileLogger;
};
TCommunicationHooks& CommunicationHooks();

class TMainWindowStart {
 public:
  TMainWindowStart(platform::WindowHandle window, std::vector<std::string> args);
  ~TMainWindowStart();

  // The caption: the program file's name ("Telvano" or "Halvex" in their
  // own spelling), a blank and the program version.
  static std::string MainCaption(const std::string& programBaseName, const std::string& version);

  // The creation steps that apply: the port bookkeeping, the event names
  // and the command line. False when the start must end (exit code 2).
  bool Create();
  // The first activation (later ones do nothing): opens the setting files
  // of the command line, or posts event 11.
  void Activate();
  // Event message 1046.
  void HandleEvent(std::int64_t code, std::int64_t argument);
  // Copy data of a further start; relative names are taken relative to the
  // working folder of the sending program (0: this program's). The names
  // are queued, so that the sender gets its answer at once, and opened
  // from the event loop a chunk at a time: the window stays responsive
  // and a stop request is honoured however many names came.
  void HandleCopyData(std::string_view bytes, int senderPid = 0);
  // Opens up to `count` queued names; true while names are left.
  bool OpenQueuedFiles(std::size_t count);
  std::size_t QueuedFileCount() const { return queued_.size() - queuedDone_; }
  // Called when the queue has been worked off.
  std::function<void()> OnQueuedFilesOpened;
  // False when the file is open already or missing (message 4000600).
  bool OpenSettingFile(const std::string& file);

  void StartCommunication(bool WithScan);
  void StopCommunication();
  // Docks the countdown clock into the notebook. The clock itself comes with
  // the live views; until then the window's handler (when set) stands in
  // and ClockDocked records the request.
  void ShowDockedClock();

  // Closing is refused silently while communication has not been started,
  // a pause of the search thread is pending, or a download or a search
  // pass runs. When it goes ahead the search thread is paused.
  bool CloseQuery();
  // The close steps that apply now: communication stopped when it was
  // started, the log closed.
  void Close();

  bool First = true;
  bool Initialized = false;
  bool CommunicationStarted = false;
  bool AutoStartTeleServerFlag = false;
  bool ClockDocked = false;
  std::function<void()> OnShowDockedClock;
  TCommandLineSwitches Switches;
  // The setting files opened (or, until file loggers exist, recorded).
  std::vector<std::string> OpenedFiles;

 private:
  void ScheduleQueuedFiles();

  platform::WindowHandle window_;
  std::vector<std::string> args_;
  // The opened files by their case-folded name (a look-up per name).
  std::unordered_set<std::string> openedKeys_;
  std::vector<std::string> queued_;
  std::size_t queuedDone_ = 0;
  std::unique_ptr<QObject> scheduler_;  // its timers end with this object
};
