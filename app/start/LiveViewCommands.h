#pragma once
// The main window's commands that open the live views, the dashboards and
// the countdown clock, and the clock docked into the notebook.
class QWidget;
class TMainCommands;
class TMainWindowStart;

// Registers the menu tags (4001/4004 live bars, 4002 raw values, 40031 and
// 40032 text values, 4006 trend, 4007000 new dashboard, 4008 last
// dashboard, 5008 countdown) and the channel commands' live-bar hook.
void WireLiveViews(TMainCommands& Commands, TMainWindowStart& Window, QWidget* Owner);

// The countdown clock (made on first use) docked into the page, filling it;
// and floated out again, hidden, as a 100 × 100 window at the top left.
void DockCountdownClock(QWidget* Owner, QWidget* Page);
void UndockCountdownClock(QWidget* Owner);
