/*
 * Declares the option bits of the meter and the state its paint steps share. Overflow and limit
 * events both end in BlinkDecision, which sets Flashing; from then on PointerFill chooses between
 * FlashColor and the pointer colour of the scale settings.
 */
#pragma once
// The vertical linear meter: a triangular pointer sliding along a vertical
// scale, sector bands beside it, min/max markers, captions and a value box.
#include <cstdint>
#include <vector>

#include "gauges/AbLinearGauge.h"
#include "gauges/ScaleSettings.h"

struct TAbVMeterOption {
  // Sixteen bits are needed because opUnit is 256 and no longer fits a byte.
  enum : std::uint16_t {
    opBevelInner = 1 << 0,
    opBevelOuter = 1 << 1,
    opValue = 1 << 2,
    opName1 = 1 << 3,
    opName2 = 1 << 4,
    opOverflow = 1 << 5,
    opLimit = 1 << 6,
    opSector = 1 << 7,
    opUnit = 1 << 8,
  };
};
using TAbVMeterOptions = std::uint16_t;
// All nine bits, 1 << 0 to 1 << 8, add up to 511; a further option needs a new sum here.
constexpr TAbVMeterOptions kAllVMeterOptions = 511;

class TAbVMeter : public TAbLinearGauge {
 public:
  explicit TAbVMeter(QWidget* parent = nullptr);
  ~TAbVMeter() override;

  TScaleSettings& ScaleSettings() { return FScaleSettings; }

  void CalcLayout() override;
  void ValueChange() override;
  // The position passed in is ignored, since BlinkDecision reads PPT itself.
  void OverflowChange(std::int32_t) override { BlinkDecision(); }
  void LimitChange() override { BlinkDecision(); }
  void LogScaleChange() override;
  void WMFlash(std::int32_t WParam, std::int32_t LParam) override;
  void ListFonts(TFontRegistry& registry) override;

  // The colour the pointer is filled with now.
  TColor PointerFill() const { return Flashing ? FlashColor : FScaleSettings.PointerColor(); }

  // Background of rBuffer without moving parts; PaintMoving copies it and leaves the original
  // untouched.
  QImage BmpBuffer;
  TRect rBuffer, rPointer, rBand, rScale;
  TTextSize sSize;
  std::vector<TPoint> PointerPoly;  // control coordinates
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
  void PaintMoving(TGaugeCanvas& can);
  void RedrawMoving();

  TScaleSettings FScaleSettings;
};
