#pragma once
// The main window's commands that open the live views, the dashboards and
// the countdown clock, and the clock docked into the notebook.
class QWidget;
struct TMainCommands;
class TMainWindowStart;

// The channel commands' live-bar hook (the menu tags of the live views reach
// it through the menu targets) and the docking of the countdown clock.
void WireLiveViews(TMainCommands& Commands, TMainWindowStart& Window, QWidget* Owner);

// The countdown clock (made on first use) docked into the page, filling it;
// and floated out again, hidden, as a 100 × 100 window at the top left.
void DockCountdownClock(QWidget* Owner, QWidget* Page);
void UndockCountdownClock(QWidget* Owner);
