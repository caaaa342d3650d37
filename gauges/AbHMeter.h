#pragma once
// The horizontal linear meter: the vertical meter's design turned by 90°,
// with the unit text in place of the value box and min/max texts.
#include <cstdint>
#include <vector>

#include "gauges/AbLinearGauge.h"
#include "gauges/ScaleSettings.h"

struct THMeterOption {
  enum : std::uint8_t {
    opBevelInner = 1 << 0,
    opBevelOuter = 1 << 1,
    opUnit = 1 << 2,
    opName1 = 1 << 3,
    opName2 = 1 << 4,
    opOverflow = 1 << 5,
    opLimit = 1 << 6,
    opSector = 1 << 7,
  };
};
using THMeterOptions = std::uint8_t;
constexpr THMeterOptions kAllHMeterOptions = 255;

class TAbHMeter : public TAbLinearGauge {
 public:
  explicit TAbHMeter(QWidget* parent = nullptr);
  ~TAbHMeter() override;

  // The unit text takes the place of the value box, so its font is the value font.
  TGaugeFont& FontUnit() { return FFontValue; }
  void SetFontUnit(const TGaugeFont& f) { SetFontValue(f); }
  TScaleSettings& ScaleSettings() { return FScaleSettings; }

  void CalcLayout() override;
  void ValueChange() override;
  void OverflowChange(std::int32_t) override { BlinkDecision(); }
  void LimitChange() override { BlinkDecision(); }
  void MinMaxChange(TAbObject* Sender) override;
  void LogScaleChange() override;
  void WMFlash(std::int32_t WParam, std::int32_t LParam) override;
  void ListFonts(TFontRegistry& registry) override;

  TColor PointerFill() const { return Flashing ? FlashColor : FScaleSettings.PointerColor(); }

  QImage BmpBuffer;
  TRect rBuffer, rPointer, rBand, rScale, InnerRect;
  TTextSize sSize;
  int UnitTop = 0;
  std::vector<TPoint> PointerPoly;
  bool isToSmall = false;
  bool Flashing = false;
  TColor FlashColor = clRed;

 protected:
  void PaintStatic(TGaugeCanvas& can) override;
  void PaintDynamic(TGaugeCanvas& can) override;
  void LookChanged() override {
    if (UpdateCount() == 0) Invalidate();
  }
  std::vector<TAbPersistent*> OwnSettings() override { return {&FScaleSettings}; }

 private:
  void BlinkDecision();
  void PaintPointer(TGaugeCanvas& can);
  // origin: where the canvas lies in the control (the background buffer).
  void PaintMinMaxTexts(TGaugeCanvas& can, TPoint origin = TPoint{0, 0});
  void RedrawMoving(bool minMax);

  TScaleSettings FScaleSettings;
};
