#pragma once
// The one shared status window of long operations: up to eight text lines,
// an optional progress bar and an optional Cancel button, reached through
// plain functions (GUI thread only). The state lives here; a program with
// widgets installs the window that shows it (FrameWidgets.h). Without one
// (a library running headless) the functions keep the state and show
// nothing.
#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

// True after Cancel was pressed, until the window closes or opens anew.
extern std::atomic<bool> StatusCancelPressed;

enum class TStatusLayout { Lines, LinesWithButton, ProgressBar, ProgressWithButton };

struct TStatusWindowState {
  bool Open = false;
  bool Hidden = false;
  std::string Caption = "Progress";
  TStatusLayout Layout = TStatusLayout::Lines;
  int Anzahl = 0;                        // lines in use
  std::array<std::string, 8> Lines{};    // Label1 .. Label8
  std::array<std::string, 8> MerkListe{};
  bool Remembered = false;
  bool CancelVisible = false;
  bool ProgressVisible = false;
  int ProgressPosition = 0;  // 0..100
  long long maxwert = 0;
  long long akt = 0;
  bool TimerOn = false;      // pulls the window to the front every 500 ms
  // The findings of the operation, line by line (AddStatusText).
  std::vector<std::string> Text;
};

// What a status window on screen does for these functions.
class TStatusWindowView {
 public:
  virtual ~TStatusWindowView() = default;
  // Shows the state (size, caption, lines, bar, button) and the window.
  virtual void Show(const TStatusWindowState& state) = 0;
  virtual void Hide() = 0;
  virtual void BringToTop() = 0;
  virtual void ProcessPendingMessages() = 0;
};

const TStatusWindowState& StatusWindowState();

void OpenStatusWindow(std::string_view caption, int lines);
void OpenStatusWindowOwned(QWidget* owner, std::string_view caption, int lines);
void OpenStatusWindowWithButton(std::string_view caption, int lines);
void ShowStatusLine(int line, std::string_view text);
void CloseStatusWindow();
bool IsStatusWindowOpen();

void OpenProgressBarWindow(std::string_view caption);
void OpenProgressWindow(std::string_view caption);
void SetProgressMax(long long n);
void SetProgressPercent(int p);
void SetProgressValue(long long v);
void StepProgress();
void CloseProgressWindow();
// The archive writer's progress event.
void ArchivProgress(int progress, bool& abort);

// Adds a line to the status window's text and writes it to the log. The
// text outlives the window's closing, so the one who opened it can read it
// afterwards; it is emptied when a status window opens anew.
void AddStatusText(std::string_view text);

void RememberStatusLines();
void HideStatusWindow();
void RestoreStatusLines();
void RestoreStatusWindow();

void SetWaitCursor(bool busy);
