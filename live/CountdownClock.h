#pragma once
// The countdown clock's arithmetic, free of widgets: what the time panel
// shows, start, stop and set, and the value kept in [Special] Timer across
// program runs. Date-times are day numbers (days since 30.12.1899, the
// fraction the time of day); "now" comes from one injectable clock.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TCountdownClock {
 public:
  using NowFunction = std::function<double()>;
  explicit TCountdownClock(NowFunction now);

  // What the panel shows now, and whether in red (the time has run out).
  struct Display {
    std::string Text;
    bool Red = false;
  };
  Display Show() const;
  // The remaining seconds as the panel reads them (below zero once run out).
  long long Remaining() const;

  // Start after a stop does not count the stopped span.
  void Start();
  // Stop on a stopped clock changes nothing.
  void Stop();
  // A new countdown of `seconds` from now; the stopped flag is kept, and a
  // stopped clock holds the whole of `seconds` until Start.
  void Set(int seconds);

  // Applies the stored value at the first show of the run; later calls do
  // nothing, so showing the window again keeps the running clock. Returns
  // true when the restored clock is a stopped one (the window then stops).
  bool Restore(double stored);
  bool Restored() const { return restored_; }
  // The value written at program end: a running clock's end time, or minus
  // a stopped clock's remaining time as a fraction of a day.
  double StoredValue() const;

  double Now() const { return now_(); }
  bool Stopped() const { return stopped_; }
  int StartSeconds() const { return startSeconds_; }
  double StartTime() const { return startTime_; }
  double StopTime() const { return stopTime_; }

  // The setting's text as stored: empty gives the default (now minus one
  // day); a text that is no finite number, or a value so far from now that
  // the remaining seconds do not fit an Integer, gives the default too and
  // a warning naming the key through `warn`.
  static double StoredFromText(std::string_view text, double now, const std::function<void(const std::string&)>& warn);

  // The start-time entry "mm:ss" as seconds: split at ":", each side
  // trimmed and read as a number (empty or unreadable counts 0).
  static int EntrySeconds(std::string_view entry);
  // "mm:ss", each at least two digits; a negative count shows 00:00.
  static std::string Format(long long remaining);

 private:
  NowFunction now_;
  bool stopped_ = false;
  int startSeconds_ = 3600;
  double startTime_ = 0;
  double stopTime_ = 0;
  bool restored_ = false;
};

// The font fitting of the time panel over measured text sizes: starting
// from `size`, shrinks by one while the text does not fit (down to 0) and
// grows by one while it fits with more than 25 pixels to spare in width and
// more than 10 in height. `measure` gives the text's width and height at a
// font size.
struct TextExtent {
  int Width = 0;
  int Height = 0;
};
int FitCountdownFont(int size, int panelWidth, int panelHeight, const std::function<TextExtent(int)>& measure);

// The window's client size when it opens: as wide as the wider of the
// button row (`buttonRow`: the three buttons and the gaps between them)
// with a gap of `gap` either side and the digits (`digits`: the time
// panel's text at the opening font size, its frame included) with the room
// the font fitting leaves spare; as high as those digits with that room
// above the button panel.
TextExtent CountdownOpeningSize(int buttonRow, int gap, TextExtent digits, int buttonPanelHeight);
