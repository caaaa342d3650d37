#pragma once
// Placing a dialog where it belongs.
class QWidget;

// Centres a window inside its parent control, else over the window it
// belongs to, else on the screen; a negative left or top becomes 0. A
// window, frame included, is kept wholly on the screen.
void Zentrieren(QWidget* form);
