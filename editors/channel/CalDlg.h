#pragma once
// Rule-of-three calibration of one channel: two points, each a raw value
// (in digits or as an input voltage) and the physical value belonging to
// it, become the straight-line calibration (M1·x + M2) / (0·x + 1). The
// model below holds every decision of the dialog; the window only binds its
// fields and is opened through an installed function, so tests answer it
// without showing it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class T_Channel;
struct TCalibration;
struct TLoggerChannel;

// The selectable input voltage ranges, shared by both calibration dialogs.
struct TVoltRange {
  double MinVolt = 0;
  double MaxVolt = 5.0;
  int RangeIndex = 0;  // 0..2 for 5, 10 and 20 V; -1: no selection
  bool Bipolar = false;

  // MinVolt 0, MaxVolt by the range index (unchanged without a selection),
  // MinVolt -MaxVolt when bipolar.
  void Update();
  // The three range captions for the present bipolar state.
  std::vector<std::string> Texts() const;
};

// The raw value span of a channel: 0 .. 2^width - 1 (1 for width 0), halved
// around zero for signed channels. CAN channels take their width from bits
// 8..14 of P2 when canWidth is set; widths beyond 32 count as 32.
void ChannelDigitRange(const TLoggerChannel& channel, bool canWidth, std::int64_t& minDigits,
                       std::int64_t& maxDigits);
// Range preselection of an analog input: P1 0 -> first, 16 -> second, else
// third; a bipolar input opens on the first range.
void PreselectVoltRange(const TLoggerChannel& channel, TVoltRange& range);

// Slope and offset of the line through (x1, y1) and (x2, y2); slope 0 for
// equal x, offsets below 1e-10 in magnitude become 0.
void LineFromTwoPoints(std::int64_t x1, std::int64_t x2, double& slope, double y1, double y2, double& offset);

// The four alarm and warning thresholds re-expressed from oldCal to the
// channel's present calibration, so that each keeps its physical value.
void RecalcThresholdsAfterCalibration(TLoggerChannel& rec, const TCalibration& oldCal);

// "<text 1000501> 05 Name".
std::string CalibrationCaption(const TLoggerChannel& channel);

// The four number entries of both calibration dialogs.
enum class TCalEntry { LowerPhys, UpperPhys, LowerPoint, UpperPoint };

// The numbers of the four entries and the texts the entries were given for
// them. An entry read back with the text it was given keeps its number, so
// an entry the user did not touch is never rebuilt from its rounded text.
class TCalEntries {
 public:
  // The point entries: digits (or fixpoint digits), or volts.
  double LowerPoint = 0, UpperPoint = 0;
  double LowerPhys = 0, UpperPhys = 0;
  // Of the physical values, the slope and the offset: the channel's
  // decimals + 3.
  int SignificantDigits = 3;

  // A physical value, slope or offset as the dialog shows it: as a single
  // with SignificantDigits significant digits.
  std::string ValueText(double value) const;
  // The text the entry shows for its number; the entry offers it from now on.
  std::string Offer(TCalEntry entry);
  // The entry holds `text`: another text than the one it offered is the
  // user's number, which the entry then holds (true).
  bool Take(TCalEntry entry, const std::string& text);

  virtual ~TCalEntries() = default;

 protected:
  // The point entries hold whole numbers (digits), not volts.
  virtual bool PointsWhole() const = 0;

 private:
  double& Number(TCalEntry entry);
  std::string offered_[4];
};

class TCalDlgModel : public TCalEntries {
 public:
  std::string Caption;
  std::string Dimension;  // unit text, up to 16 characters
  std::string Title;
  // The point entries hold digits while InDigits, else volts.
  bool DigitsFixed = false;  // point entries disabled
  bool InDigits = true;
  TVoltRange Range;
  std::int64_t MinDigits = 0, MaxDigits = 1;

  double DigitsToVolt(std::int64_t digits);
  std::int64_t VoltToDigits(double volt);
  // The points as digits, whatever unit the entries hold.
  std::int64_t LowerDigits();
  std::int64_t UpperDigits();
  // Slope and offset of the line the entries give now.
  void LiveLine(double& slope, double& offset);
  // "1" in digits, else the digit span "/" the rounded volt span.
  std::string FactorText() const;
  bool VoltControlsEnabled() const { return !InDigits; }

  // Unit radio group: entries converted to the new unit.
  void SelectDigits(bool digits);
  // Range group: the entries show the range's ends (in volts).
  void SelectRange(int index);
  // Bipolar box: new range texts, first range selected.
  void SetBipolar(bool bipolar);
  // OK button: false with text 3020200 shown for equal points.
  bool TryOk();

 protected:
  bool PointsWhole() const override { return InDigits; }
};

// The window: shows the model modally and edits it; true for OK.
using TCalDlgWindow = std::function<bool(TCalDlgModel&)>;
void SetCalDlgWindow(TCalDlgWindow window);
TCalDlgWindow CurrentCalDlgWindow();

bool RuleOfThreeCalibration(T_Channel& Channel, std::int32_t LowerDigits, std::int32_t UpperDigits,
                            bool DigitsFixed);
// The fixpoint dialog with the two values taken as fixpoint digits when
// UseFixpoint is set, else the rule of three.
bool CalibrateChannel(T_Channel& Channel, std::int32_t LowerDigits, std::int32_t UpperDigits, bool UseFixpoint,
                      bool DigitsFixed);
