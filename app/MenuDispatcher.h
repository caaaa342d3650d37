#pragma once
// The one dispatcher of the main window's menu items: every item carries a
// numeric tag and a click runs the command registered for that tag. A
// command that needs the device link switches polling on first (when it is
// off) and has it switched off again shortly after; a click while a command
// runs (its modal dialog open) does nothing. Widget-free.
#include <functional>
#include <map>

struct TMenuDispatcherHooks {
  // Whether polling runs; switching it on (the polling button's click).
  std::function<bool()> PollingRunning;
  std::function<void()> StartPolling;
  // Polling is switched off again a little later, outside a search pass.
  std::function<void()> ReleasePollingLater;
};

class TMenuDispatcher {
 public:
  using TCommand = std::function<void(int Tag)>;

  TMenuDispatcherHooks& Hooks() { return hooks_; }
  // The command of one tag, or of every tag First..Last.
  void Register(int Tag, TCommand Command);
  void RegisterRange(int First, int Last, TCommand Command);
  bool Registered(int Tag) const;
  // Tags whose command was registered a second time (the later one holds):
  // two commands for one item mean one of them is never reached.
  const std::map<int, int>& Reregistered() const { return again_; }

  // Runs the command of Tag; false when nothing ran (tag 0, a sub-menu's
  // tag, an unknown tag, or a command already running).
  bool MenuCommand(int Tag);
  bool InMenueHandler() const { return running_; }

  // The tags whose commands need polling.
  static bool NeedsPolling(int Tag);
  // The tags of items that only open a sub-menu.
  static bool IsSubMenuTag(int Tag);

 private:
  const TCommand* Find(int Tag) const;

  TMenuDispatcherHooks hooks_;
  std::map<int, TCommand> single_;
  std::map<int, int> again_;  // tag -> times registered again
  std::map<int, std::pair<int, TCommand>> ranges_;  // First -> (Last, command)
  bool running_ = false;
};
