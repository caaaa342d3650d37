#pragma once
// The horizontal bar gauge: a bar painted by the bar settings, the scale's
// end values beside it, min/max markers with value labels above it,
// captions, a value box, and overflow arrows at both ends that blink.
#include <cstdint>
#include <string>
#include <vector>

#include "gauges/AbAnalogGControl.h"
#include "gauges/AbSBevel.h"
#include "gauges/BarSettings.h"

struct THBarOption {
  enum : std::uint8_t {
    opBevelInner = 1 << 0,
    opBevelOuter = 1 << 1,
    opValue = 1 << 2,
    opName1 = 1 << 3,
    opName2 = 1 << 4,
    opOverflow = 1 << 5,
    opUnit = 1 << 6,
  };
};
using THBarOptions = std::uint8_t;
constexpr THBarOptions kAllHBarOptions = 127;

// The colours of the low-end and high-end arrows on a flash tick: below the
// scale (PPT held under 1000) the low end blinks, else the high end.
struct TArrowColors {
  TColor Low = clBtnFace;
  TColor High = clBtnFace;
};
TArrowColors BarArrowColors(std::int32_t ppt, std::int32_t lParam, TColor alarm0, TColor alarm1);

// A marker label's text: the value in the picture form of the format
// (every "0" a "#"), trimmed.
std::string BarMarkerText(const std::string& valueFormat, double value);

class TAbHBar : public TAbAnalogGControl {
 public:
  explicit TAbHBar(QWidget* parent = nullptr);
  ~TAbHBar() override;

  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool v);
  TGaugeFont& FontValue() { return FFontValue; }
  void SetFontValue(const TGaugeFont& f);
  TBarSettings& BarSettings() { return FBarSettings; }
  TAbSBevel& BevelInner() { return FBevelInner; }
  TAbSBevel& BevelOuter() { return FBevelOuter; }
  TAbSBevel& BevelValue() { return FBevelValue; }
  THBarOptions Options() const { return FOptions; }
  void SetOptions(THBarOptions v);

  void Loaded() override;
  void ParamChange(TAbObject* Sender) override;
  void CalcLayout() override;
  void ValueChange() override;
  void OverflowChange(std::int32_t PPT) override;
  void WMFlash(std::int32_t WParam, std::int32_t LParam) override;
  void ListFonts(TFontRegistry& registry) override;
  TGaugeLayout Layout() const override { return layout_; }

  // The size the bar needs for its options, frames, captions and texts.
  TTextSize MinimumSize();
  bool MarkerVisible() { return MinMax().MinVisible() || MinMax().MaxVisible(); }

  std::vector<TPoint> pUOverflow, pLOverflow;  // low-end and high-end arrows
  int hMinMax = 0;
  TTextSize sName1, sName2, sSize, sUnit;
  TRect rValue, rValueText, rBuffer, InnerRect, rBar;
  QImage BmpBuffer;
  int pos0 = 0, pos100 = 0;

 protected:
  void PaintStatic(TGaugeCanvas& can) override;
  void PaintDynamic(TGaugeCanvas& can) override;

 private:
  void PaintMoving(TGaugeCanvas& can);
  void RedrawMoving();
  void PaintArrows(TGaugeCanvas& can, TColor low, TColor high);

  bool painting_ = false;
  bool FAutoSize = true;
  TGaugeFont FFontValue{"Arial", 8, clLime};
  TBarSettings FBarSettings;
  TAbSBevel FBevelInner, FBevelOuter, FBevelValue;
  THBarOptions FOptions = kAllHBarOptions;
  TGaugeLayout layout_;
};
