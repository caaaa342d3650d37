#pragma once
// The text of a software dashboard file (".BRD"): one section per
// instrument (type, rectangle, grid column widths, parameter record) and the
// board window's place. Read and written as Windows-1252 bytes with CR LF,
// without any widget: the board builds its instruments from the sections.
// Board files are outside input: every count and text is bounded and a
// damaged value ends the loading at its section with a message.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gauges/InstrumentParameter.h"

struct TBoardRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const TBoardRect&) const = default;
};

struct TBoardSection {
  std::string Name;  // the section name as it stood in the file
  int InstrumentType = 0;
  TBoardRect Position;  // stored as Left, Width, Top, Height
  std::array<int, 3> ColWidths{60, 60, 60};
  TInstrumentenParameter Params;
};

// The keys of the window section that hold an integer; the others keep the
// window's current value.
struct TBoardWindowKeys {
  std::optional<int> Left, Top, Width, Height;
};

struct TBoardFileContent {
  std::vector<TBoardSection> Instruments;
  std::optional<TBoardRect> Window;  // absent keys as 0
  TBoardWindowKeys WindowKeys;
  // The last section of the file built an instrument: the reader then sends
  // the transmit list.
  bool LastSectionIsInstrument = false;
  // Set when a value ended the loading; the instruments before it stay.
  std::string Error;
};

constexpr int kMaxBoardEntries = 101;
constexpr int kInstrumentTypes = 19;

// How many entries an instrument of a type shows at least (a shorter
// record is completed with empty entries).
int MinEntriesOfType(int type);

// The channel of an entry as the file names it: its name and number.
struct TBoardChannelRef {
  std::string Name;
  int Number = 0;
};
using TChannelNameOf = std::function<TBoardChannelRef(const T_Channel&)>;
// The first channel of the logger's setting with that name (compared in
// upper case), or none.
using TChannelByName = std::function<T_Channel*(const std::string& upperName)>;

// The whole file text for the instruments and the window.
std::string WriteBoardFile(const std::vector<TBoardSection>& instruments, const TBoardRect& window,
                           const TChannelNameOf& nameOf);
// Reads the text; fileName only names the file in the error message.
TBoardFileContent ReadBoardFile(std::string_view text, const std::string& fileName, const TChannelByName& find);
// A board file holds a "[WINDOW]" section or a section of a known
// instrument type; anything else (empty, random bytes, another ini file)
// would open as an empty board.
bool IsBoardFileText(std::string_view text);

// The window rectangle held on the desktop as the board places it.
TBoardRect ClampBoardWindow(TBoardRect w, const TBoardRect& desktop);

// A number with six decimals and no exponent, rounded as FormatFloat does.
std::string BoardFloat(double v);
// The per-mille position of v on [from, to]; nullopt for a zero-width scale.
std::optional<int> BoardPerMille(double v, double from, double to);
