#pragma once
// A whole dashboard to and from a board file: the instruments built from
// the file's sections with the factories, bound to the logger's channels by
// name and announced in its transmit list, and the board window placed on
// the desktop; and the board's instruments and window written back.
#include <string>
#include <vector>

#include "live/BoardFile.h"

class QWidget;
class TAbGraphicControl;
class TBasicLogger;

struct TInstItem {
  TAbGraphicControl* Instrument = nullptr;  // owned by the panel
  int InstrumentType = 0;
};
using TInstrumentArray = std::vector<TInstItem>;

// Nothing happens when the file cannot be read. A damaged value ends the
// loading at its section with a message; the instruments before it stay.
// desktop: the virtual desktop the board window is held on.
void LoadBoardFile(QWidget* board, QWidget* panel, const std::string& fileName, TInstrumentArray& instruments,
                   TBasicLogger* logger, const TBoardRect& desktop);
// Replaces the file; false (with the reason in error) when it could not be written.
bool SaveBoardFile(QWidget* board, const std::string& fileName, const TInstrumentArray& instruments,
                   std::string* error = nullptr);
