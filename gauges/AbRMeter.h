#pragma once
// The round pointer meters: a circular scale with a sector ring, a turning
// pointer with centre discs, min/max marks and texts, captions, unit and
// value text inside two bevels. The 120°, 180° and 270° meters fix the
// geometry.
#include <cstdint>
#include <string>
#include <vector>

#include "gauges/AbAnalogGControl.h"
#include "gauges/AbSBevel.h"
#include "gauges/ArrowSettings.h"
#include "gauges/GaugeDrawing.h"
#include "gauges/RMeterGeometry.h"
#include "gauges/ScaleSettings.h"

class TAbRMeter : public TAbAnalogGControl {
 public:
  explicit TAbRMeter(QWidget* parent = nullptr);
  ~TAbRMeter() override;

  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool v);
  TArrowSettings& ArrowSettings() { return FArrowSettings; }
  TGaugeFont& FontUnit() { return FFontUnit; }
  // Assigned by value.
  void SetFontUnit(const TGaugeFont& f);
  TAbSBevel& BevelInner() { return FBevelInner; }
  TAbSBevel& BevelOuter() { return FBevelOuter; }
  TRMeterOptions Options() const { return FOptions; }
  void SetOptions(TRMeterOptions v);
  TScaleSettings& ScaleSettings() { return FScaleSettings; }

  void Loaded() override;
  void CalcLayout() override;
  void ParamChange(TAbObject* Sender) override;
  void ValueChange() override;
  void OverflowChange(std::int32_t PPT) override;
  void LimitChange() override;
  void MinMaxChange(TAbObject* Sender) override;
  void LogScaleChange() override;
  void WMFlash(std::int32_t WParam, std::int32_t LParam) override;
  void ListFonts(TFontRegistry& registry) override;
  TGaugeLayout Layout() const override { return layout_; }

  // The colours the pointer is drawn in now (its pen and brush).
  TColor PointerBrushColor() const;
  TColor PointerPenColor() const;
  // The font the value text is drawn in.
  const TGaugeFont& ValueTextFont() const { return FFontUnit; }

  bool isToSmall = false;
  QImage BmpPointerArea;
  bool Flashing = false;
  TColor FlashColor = clRed;
  bool vChange = false;
  TRect LastValueRect;
  // The min and max texts drawn last (cleared before the next).
  TRect LastMinRect, LastMaxRect;
  std::string SLastValue;
  TRect InnerRect;
  TRect rPointer;
  TRect rUnit;
  int PointerMaxY = 0;
  TTextSize sName1, sName2, sUnit;
  std::int16_t PPTOld = -1;
  TArrowShape ArrowStartPos, ArrowActPos;
  std::vector<TPoint> minPointerStart, maxPointerStart, minPointer, maxPointer;
  std::int16_t StartAngle = 225;
  std::int16_t RotAngle = 270;
  TMeterType MeterType = TMeterType::Ab270Meter;

 protected:
  void PaintStatic(TGaugeCanvas& can) override;
  void PaintDynamic(TGaugeCanvas& can) override;

 private:
  void UpdateFlashing();
  void PaintPointer(TGaugeCanvas& can);
  void PaintValueText(TGaugeCanvas& can);
  void PaintMinMaxTexts(TGaugeCanvas& can);
  void PaintSectorRing(TGaugeCanvas& can, const TRect& rect);
  // Pointer, value text and min/max texts drawn on the visible image now.
  void PaintMoving(bool minMaxOnly);
  int TextInset();

  bool painting_ = false;  // inside a full redraw: the moving parts go on its canvas
  bool FAutoSize = false;
  TArrowSettings FArrowSettings;
  TGaugeFont FFontUnit{"Arial", 10, clBlack};
  TAbSBevel FBevelInner;
  TAbSBevel FBevelOuter;
  TRMeterOptions FOptions = kAllRMeterOptions;
  TScaleSettings FScaleSettings;
  TGaugeLayout layout_;
};

class TAb120Meter : public TAbRMeter {
 public:
  explicit TAb120Meter(QWidget* parent = nullptr);
};

class TAb180Meter : public TAbRMeter {
 public:
  explicit TAb180Meter(QWidget* parent = nullptr);
};

class TAb270Meter : public TAbRMeter {
 public:
  explicit TAb270Meter(QWidget* parent = nullptr);
};
