/*
 * Holds the shared window's data in gState and shows it through gView, which stays null while no
 * widgets are installed. The opening functions go through Create, which starts a fresh state only
 * when none is open; most later calls return at once while it is closed. Progress runs from
 * StepProgress through SetProgressValue to SetProgressPercent, and closing discards everything but
 * the collected text.
 */
#include "frame/StatusWindow.h"

#include "frame/FrameWidgets.h"
#include "settings/LogClient.h"

std::atomic<bool> StatusCancelPressed{false};

namespace {

TStatusWindowState gState;
std::unique_ptr<TStatusWindowView> gView;
TFrameWidgets* gWidgets = nullptr;

void ShowState() {
  if (gView) gView->Show(gState);
}

// oeffnen: n lines emptied and shown, the others hidden.
void Oeffnen(int anz) {
  // Clamped to the eight slots of Lines: -1 becomes 0 and 12 becomes 8.
  const int n = anz < 0 ? 0 : anz > 8 ? 8 : anz;
  gState.Anzahl = n;
  for (auto& l : gState.Lines) l.clear();
  gState.Hidden = false;
}

void Create(QWidget* owner, std::string_view caption, TStatusLayout layout) {
  // Opening again while open reuses view and state: Text, a pressed Cancel and remembered lines
  // survive, owner is ignored, and an empty caption leaves the old one standing.
  if (!gState.Open) {
    gState = TStatusWindowState{};
    StatusCancelPressed = false;
    gState.Open = true;
    if (gWidgets) gView = gWidgets->CreateStatusWindow(owner);
  }
  if (!caption.empty()) gState.Caption = std::string(caption);
  gState.Layout = layout;
}

void OpenLines(QWidget* owner, std::string_view caption, int lines, bool withButton) {
  Create(owner, caption, withButton ? TStatusLayout::LinesWithButton : TStatusLayout::Lines);
  gState.CancelVisible = withButton;
  Oeffnen(lines);
  ShowState();
}

void OpenProgress(std::string_view caption, bool withButton) {
  Create(nullptr, caption, withButton ? TStatusLayout::ProgressWithButton : TStatusLayout::ProgressBar);
  gState.ProgressVisible = true;
  gState.ProgressPosition = 0;
  gState.CancelVisible = withButton;
  gState.akt = 0;
  gState.Anzahl = 0;
  ShowState();
}

}  // namespace

void InstallFrameWidgets(TFrameWidgets* widgets) {
  // The old view goes before the pointer to the widgets that created it is replaced. A running
  // operation then gets a new view without an owner.
  gView.reset();
  gWidgets = widgets;
  if (gWidgets && gState.Open) {
    gView = gWidgets->CreateStatusWindow(nullptr);
    ShowState();
  }
}

TFrameWidgets* FrameWidgets() { return gWidgets; }

const TStatusWindowState& StatusWindowState() { return gState; }

void OpenStatusWindow(std::string_view caption, int lines) {
  OpenLines(gWidgets ? gWidgets->MainForm() : nullptr, caption, lines, false);
}
void OpenStatusWindowOwned(QWidget* owner, std::string_view caption, int lines) {
  OpenLines(owner, caption, lines, false);
}
void OpenStatusWindowWithButton(std::string_view caption, int lines) {
  OpenLines(gWidgets ? gWidgets->MainForm() : nullptr, caption, lines, true);
}

void ShowStatusLine(int line, std::string_view text) {
  if (!gState.Open || line < 1 || line > 8) return;
  gState.Lines[line - 1] = std::string(text);
  gState.TimerOn = true;
  ShowState();
  if (gView) gView->BringToTop();
}

void CloseStatusWindow() {
  if (!gState.Open) return;
  // schliessen: timer off, button hidden, cancel flag cleared, lines hidden.
  StatusCancelPressed = false;
  gView.reset();
  std::vector<std::string> text = std::move(gState.Text);
  gState = TStatusWindowState{};
  gState.Text = std::move(text);
}

bool IsStatusWindowOpen() { return gState.Open; }

void OpenProgressBarWindow(std::string_view caption) { OpenProgress(caption, false); }
void OpenProgressWindow(std::string_view caption) { OpenProgress(caption, true); }

void SetProgressMax(long long n) {
  if (gState.Open) gState.maxwert = n;
}

void SetProgressPercent(int p) {
  if (!gState.Open) return;
  // Wraps instead of clamping: 100 stays 100, 101 becomes 0 and -1 becomes 100. The added 101 is
  // needed because % keeps the sign of a negative p.
  gState.ProgressPosition = ((p % 101) + 101) % 101;
  ShowState();
  if (gView) {
    gView->ProcessPendingMessages();
    gView->BringToTop();
  }
}

void SetProgressValue(long long v) {
  // A maximum of 0 would divide by zero, so nothing is shown until one is set. With maxwert 8, a v
  // of 3 gives 300 / 8 = 37.
  if (!gState.Open || gState.maxwert == 0) return;
  SetProgressPercent(static_cast<int>(v * 100 / gState.maxwert));
  if (gView && gState.CancelVisible) gView->ProcessPendingMessages();
}

void StepProgress() {
  if (!gState.Open) return;
  // Counts on even without a maximum, so steps made before SetProgressMax still show up in the
  // next percentage.
  ++gState.akt;
  SetProgressValue(gState.akt);
}

void CloseProgressWindow() {
  gState.ProgressVisible = false;
  CloseStatusWindow();
}

void ArchivProgress(int progress, bool& /*abort*/) {
  SetProgressMax(100);
  SetProgressValue(progress);
}

void AddStatusText(std::string_view text) {
  gState.Text.emplace_back(text);
  ProtWrite(text);
}

void RememberStatusLines() {
  if (!gState.Open) return;
  // There is one slot: remembering again overwrites it, and restoring does not empty it.
  gState.MerkListe = gState.Lines;
  gState.Remembered = true;
}

void HideStatusWindow() {
  if (!gState.Open) return;
  RememberStatusLines();
  gState.Hidden = true;
  if (gView) gView->Hide();
}

void RestoreStatusLines() {
  if (!gState.Open) return;
  if (gState.Remembered) gState.Lines = gState.MerkListe;
  // A hidden window gets its lines back but stays hidden; RestoreStatusWindow also clears Hidden.
  if (!gState.Hidden) ShowState();
  if (gView) gView->ProcessPendingMessages();
}

void RestoreStatusWindow() {
  if (!gState.Open) return;
  if (gState.Remembered) gState.Lines = gState.MerkListe;
  gState.Hidden = false;
  ShowState();
  if (gView) gView->ProcessPendingMessages();
}

void SetWaitCursor(bool busy) {
  if (gWidgets) gWidgets->SetWaitCursor(busy);
}
