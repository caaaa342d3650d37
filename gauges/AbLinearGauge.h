#pragma once
// What the bars, the linear meters, the thermometer and the value indicator
// share: their option word, auto-size flag, value font and three bevels, the
// wiring of those to ParamChange once loaded, the frame with its caption lines
// at the bottom, the value box with its unit, and (for the bars) the overflow
// arrows whose blinking end depends on the orientation.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "gauges/AbAnalogGControl.h"
#include "gauges/AbPersistent.h"
#include "gauges/AbSBevel.h"

enum class TGaugeOrientation { Horizontal, Vertical };

// Which bit of a control's option word means which part; 0 where the control
// has no such option.
struct TLinearGaugeBits {
  std::uint16_t BevelInner = 0, BevelOuter = 0, Value = 0, Name1 = 0, Name2 = 0, Unit = 0, Overflow = 0;
};

// How one control differs from the others in the shared parts.
struct TLinearGaugeLook {
  TGaugeOrientation Orientation = TGaugeOrientation::Horizontal;
  TLinearGaugeBits Bits;
  std::uint16_t Options = 0;       // the option word at creation
  // The value (or unit) font at creation.
  std::string ValueFontFace = "Arial";
  int ValueFontSize = 8;
  TColor ValueFontColor = clBlack;
  const char* ValueFontName = "FontValue";  // its name among the fonts
  int InnerSpacing = 5;            // spacing of the inner bevel
  TColor ValueBevelColor = clBlack;
  bool AutoSize = true;
  bool MinMaxOnlyNotifies = false;  // a change of MinMax tells OnMinMaxChange and redraws nothing
};

// The colours of the low-end and high-end arrows on a flash tick: below the
// scale (PPT held under 1000) the low end blinks, else the high end.
struct TArrowColors {
  TColor Low = clBtnFace;
  TColor High = clBtnFace;
};
TArrowColors BarArrowColors(std::int32_t ppt, std::int32_t lParam, TColor alarm0, TColor alarm1);

class TAbLinearGauge : public TAbAnalogGControl {
 public:
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool v);
  TGaugeFont& FontValue() { return FFontValue; }
  void SetFontValue(const TGaugeFont& f);
  TAbSBevel& BevelInner() { return FBevelInner; }
  TAbSBevel& BevelOuter() { return FBevelOuter; }
  TAbSBevel& BevelValue() { return FBevelValue; }
  std::uint16_t Options() const { return FOptions; }
  void SetOptions(std::uint16_t v);
  TGaugeOrientation Orientation() const { return look_.Orientation; }

  void Loaded() override;
  void ListFonts(TFontRegistry& registry) override;
  TGaugeLayout Layout() const override { return layout_; }

  TTextSize sName1, sName2, sUnit;
  TRect rValue, rValueText;
  std::vector<TPoint> pUOverflow, pLOverflow;  // the first (left or top) and second arrow

 protected:
  TAbLinearGauge(QWidget* parent, TLinearGaugeLook look);

  bool Has(std::uint16_t bit) const { return bit != 0 && (FOptions & bit) != 0; }
  // How the control takes a changed look; the default redraws.
  virtual void LookChanged() { Invalidate(); }
  // Before a new option word is stored.
  virtual void OptionsChanging(std::uint16_t) {}
  // The settings objects of the control itself, wired like the bevels.
  virtual std::vector<TAbPersistent*> OwnSettings() { return {}; }

  // The outer bevel (when shown) on r; r shrinks to its inside. Returns the
  // offset of the caption lines.
  int PaintOuterBevel(TGaugeCanvas& can, TRect& r);
  // The caption lines, Name2 at the bottom and Name1 above it; r loses them.
  void PaintNames(TGaugeCanvas& can, TRect& r, int hs);
  // The value box at the top of r for a value text of that size, inset by a,
  // with the unit right of it when shown; sets rValue and rValueText.
  void PaintValueBox(TGaugeCanvas& can, const TRect& r, const TTextSize& size, int a);
  // The value text right-aligned in the value box.
  void PaintValueText(TGaugeCanvas& can);
  // A marker's value label: a rounded box with a black frame.
  static void PaintLabelBox(TGaugeCanvas& can, const TRect& r, TColor fill);

  // The bars' overflow arrows: both drawn in the given colours, started and
  // stopped blinking, and one flash tick.
  void PaintArrows(TGaugeCanvas& can, TColor first, TColor second);
  void ArrowOverflowChange(bool painting);
  void ArrowFlash(std::int32_t LParam);
  void ArrowOptionsChanging(std::uint16_t v);

  bool FAutoSize = true;
  TGaugeFont FFontValue;
  TAbSBevel FBevelInner, FBevelOuter, FBevelValue;
  std::uint16_t FOptions = 0;
  TGaugeLayout layout_;
  bool painting_ = false;

 private:
  TLinearGaugeLook look_;
};
