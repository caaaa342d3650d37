#pragma once
// The seven-segment display: a value drawn as segment polygons, one
// character a cell, with captions, a unit text and three bevels.
#include <cstdint>
#include <string>

#include "gauges/AbAnalogGControl.h"
#include "gauges/AbSBevel.h"
#include "gauges/AbValueInd.h"
#include "gauges/SevenSegment.h"

class TDigital : public TAbAnalogGControl {
 public:
  explicit TDigital(QWidget* parent = nullptr);

  TColor DigitColor() const { return FDigitColor; }
  void SetDigitColor(TColor v) {
    FDigitColor = v;
    Invalidate();
  }
  int Ziffern() const { return AnzZiffer; }
  void SetZiffern(int n);
  std::uint8_t ySpace() const { return FySpace; }
  void SetySpace(std::uint8_t v);
  const std::string& Dimension() const { return FDimension; }
  void SetDimension(const std::string& v);
  TGaugeFont& Dimension_Font() { return FDimensionFont; }
  void SetDimension_Font(const TGaugeFont& f);
  bool Dimension_AutoSize() const { return FDimensionAutoSize; }
  void SetDimension_AutoSize(bool v);
  double Dimension_SizeFaktor() const { return FDimensionSizeFaktor; }
  void SetDimension_SizeFaktor(double v);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool v);
  TGaugeFont& FontValue() { return FFontValue; }
  TAbSBevel& BevelInner() { return FBevelInner; }
  TAbSBevel& BevelOuter() { return FBevelOuter; }
  TAbSBevel& BevelValue() { return FBevelValue; }
  TValueIndOptions Options() const { return FOptions; }
  void SetOptions(TValueIndOptions v);
  TDigitalMode Mode() const { return FMode; }
  void SetMode(TDigitalMode v) { FMode = v; }

  // Draw their text into the buffer only; it shows with the next copy.
  void SetFloatValue(float v);
  void SetHexValue(std::int32_t v);
  void SetIntValue(std::int32_t v);

  // The cell layout for `count` cells (1 for 0).
  void SetDigits(int count);
  // One character a cell from the left, into the buffer.
  void DrawWert(const std::string& Wert);

  void Loaded() override;
  void CalcLayout() override;
  void ParamChange(TAbObject* Sender) override;
  void ValueChange() override;
  void OverflowChange(std::int32_t) override {}
  void WMFlash(std::int32_t, std::int32_t) override {}
  void ListFonts(TFontRegistry& registry) override;
  TGaugeLayout Layout() const override;

  // The colour the digits are filled with now.
  TColor SegmentColor() const;

  // The fonts follow the size the display was placed at (or last resized
  // to), never the size it grew to by itself.
  int ControlWidth() const override;
  int ControlHeight() const override;

  QImage CanvasBuf;
  TRect rValue;
  TTextSize sName1, sName2, sValue, sUnit;
  std::int16_t min_h = 0, min_w = 0;
  std::string SLastOutput;
  int AnzZiffer = 4;
  int ZiffLen = 0;
  int ZiffHigh = 0;
  int ZiffTop = 0;  // the cells' top in the value area
  TRect UnitRect;  // in the value area's coordinates
  // Width kept free right of the digits for the unit (0: the unit stands
  // below them), and the unit's font height in pixels (0: its own size).
  int UnitBeside = 0;
  int UnitFontHeight = 0;

 protected:
  void PaintStatic(TGaugeCanvas& can) override;
  void PaintDynamic(TGaugeCanvas& can) override;
  // The buffer cleared to the value area's size and colour.
  void ClearBuffer();
  // Where the unit goes, before the digits are laid out.
  void PlaceUnit();
  void DrawUnit();
  // What the bevels keep free at the edges of a unit drawn below the digits.
  int UnitInset() const;
  // Copies the buffer onto the visible picture (outside a full redraw).
  void ShowBuffer();
  bool painting_ = false;

 private:
  void ValueRoutine();
  // `font` at no more than the size it was made with.
  TGaugeFont NoLargerThanMade(const TGaugeFont& font) const;

  // The size placed from outside, and the size the display last grew to
  // on its own (empty before it grew): a size other than that one is a new
  // placement.
  QSize placed_;
  QSize grownTo_;

  TColor FDigitColor = clGreen;
  std::uint8_t FySpace = 0;
  std::string FDimension;
  TGaugeFont FDimensionFont{"Arial", 10};
  bool FDimensionAutoSize = true;
  double FDimensionSizeFaktor = 0.1;
  bool FAutoSize = false;
  TGaugeFont FFontValue{"System", 10, clLime};
  TAbSBevel FBevelInner, FBevelOuter, FBevelValue;
  TValueIndOptions FOptions = TValueIndOption::opBevelInner | TValueIndOption::opBevelOuter |
                              TValueIndOption::opName1 | TValueIndOption::opName2 | TValueIndOption::opUnit;
  TDigitalMode FMode = TDigitalMode::dmFloat;
};
