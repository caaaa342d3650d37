#pragma once
// Every window of the program wholly on the screen, title bar included. A
// window whose place the program chose (a stored geometry, centring) is
// placed by the client area, and the window system adds its frame around
// it: the frame is reckoned in, as the window system shows it once the
// window is framed, as a framed window of the program shows it before.
// The watch over the program's windows does this for each window as it is
// shown, and once more when the window system has framed it.
#include <QRect>

#include "frame/FormGeometry.h"

class QWidget;

// A rectangle of the screen in the rules' form (right and bottom exclusive).
TScreenRect ToTRect(const QRect& r);

// The frame around the window: its own once it is framed, else that of a
// shown, framed window of the program, else a usual one; none for a window
// without a frame.
TFrameMargins FrameMarginsOf(const QWidget* window);

// Moves the window (and, down to its minimum size, shrinks it) so that it
// lies wholly in the work area of the screen it is mostly on. A maximised,
// full-screen or minimised window stays as it is.
void KeepWhollyOnScreen(QWidget* window);

// Centres the window, frame included, over the rectangle (screen
// coordinates); a negative left or top becomes 0; then it is kept wholly
// on the screen. A window not yet shown takes the size it will be shown
// with.
void CentreOver(QWidget* window, const QRect& over);
// Centres the window on the work area of its screen.
void CentreOnScreen(QWidget* window);

// The watch over all windows of the program; installed once.
void InstallWindowPlacement();
void RemoveWindowPlacement();
bool WindowPlacementInstalled();
