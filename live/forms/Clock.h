#pragma once
// The countdown clock window (stand-alone or docked) and its start-time
// dialog: thin widgets over TCountdownClock.
#include <QDialog>
#include <QWidget>

#include <functional>

#include "live/CountdownClock.h"

class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class TPictureEdit;

class TfClock : public QWidget {
 public:
  // `now` is the clock's "now" as a day number; empty takes the local time.
  explicit TfClock(QWidget* parent = nullptr, TCountdownClock::NowFunction now = {});
  ~TfClock() override;

  // Shows the window; the stored value is applied at the first show only.
  void ShowClock();
  void StartClock();
  void StopClock();
  void SetClock();
  // Writes the clock to [Special] Timer (at program end; also on destroy).
  void StoreClock();
  // Takes the clock out of the page it was docked into: a window of
  // `owner` again, hidden, placed anew when it is next shown.
  void Float(QWidget* owner);
  // The size the window opens with: its buttons and its digits shown.
  QSize OpeningSize() const;

  TCountdownClock& Logic() { return clock_; }
  QLabel* TimePanel() const { return timePanel_; }
  QPushButton* StartButton() const { return startButton_; }
  QPushButton* StopButton() const { return stopButton_; }
  QPushButton* SetButton() const { return setButton_; }
  QMenu* PopupMenu() const { return popup_; }
  QTimer* Timer() const { return timer_; }
  bool TextRed() const { return red_; }
  // One timer tick (tests drive it with the injected clock).
  void Tick();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void ShowTime();
  void SetRed(bool red);
  void FitFont();

  TCountdownClock clock_;
  QLabel* timePanel_ = nullptr;
  QWidget* buttonPanel_ = nullptr;
  QPushButton* startButton_ = nullptr;
  QPushButton* stopButton_ = nullptr;
  QPushButton* setButton_ = nullptr;
  QMenu* popup_ = nullptr;
  QTimer* timer_ = nullptr;
  bool red_ = false;
  bool stored_ = false;
  // Shown as a window of its own at its opening place.
  bool placed_ = false;
};

class TfGetStart : public QDialog {
 public:
  explicit TfGetStart(QWidget* parent = nullptr);
  TPictureEdit* Edit() const { return edit_; }

 private:
  TPictureEdit* edit_ = nullptr;
};

// The start-time question: true on OK with `seconds` from the entry.
bool AskCountdownStart(QWidget* owner, int& seconds);
// Tests answer the question through this hook instead of the dialog.
extern std::function<bool(QWidget* owner, int& seconds)> CountdownStartAsker;

// The one clock window of the run: created on the first call (owner: the
// main window), shown non-modally; later calls show the same window.
// `now` as for TfClock (tests inject their clock).
TfClock* ShowCountdownClock(QWidget* mainWindow = nullptr, TCountdownClock::NowFunction now = {});
// The window of this run, or null before the first show.
TfClock* CountdownClockWindow();
// Stores the clock and destroys the window (program end; tests).
void CloseCountdownClock();
