/*
 * Extends the linear gauge with a bar and a scale, keeping the painted background apart from the
 * parts that move with the value.
 */
#pragma once
// The thermometer: a narrow column between two mirrored scales, with min/max
// markers, captions and a value box; −40 to 60 °C at first.
#include <cstdint>

#include "gauges/AbLinearGauge.h"
#include "gauges/AbSBevel.h"
#include "gauges/BarSettings.h"
#include "gauges/ScaleSettings.h"

struct TThMetOption {
  enum : std::uint8_t {
    opBevelInner = 1 << 0,
    opBevelOuter = 1 << 1,
    opValue = 1 << 2,
    opName1 = 1 << 3,
    opName2 = 1 << 4,
    opUnit = 1 << 5,
  };
};
using TThMetOptions = std::uint8_t;
// The six option bits together: 1 + 2 + 4 + 8 + 16 + 32.
constexpr TThMetOptions kAllThMetOptions = 63;

class TAbThermometer : public TAbLinearGauge {
 public:
  explicit TAbThermometer(QWidget* parent = nullptr);

  TBarSettings& BarSettings() { return FBarSettings; }
  TScaleSettings& ScaleSettings() { return FScaleSettings; }
  int ScaleSpacing() const { return FScaleSpacing; }
  void SetScaleSpacing(int v);

  void ParamChange(TAbObject* Sender) override;
  void LogScaleChange() override;
  void CalcLayout() override;
  void ValueChange() override;
  void ListFonts(TFontRegistry& registry) override;

  TTextSize sSize;
  TRect rBuffer, rScale, rColumn;
  // Column and scales without bar and markers; one pixel wide when the gauge was too small to draw
  // them.
  QImage BmpBuffer;
  bool isToSmall = false;

 protected:
  void PaintStatic(TGaugeCanvas& can) override;
  void PaintDynamic(TGaugeCanvas& can) override;
  std::vector<TAbPersistent*> OwnSettings() override { return {&FScaleSettings, &FBarSettings}; }

 private:
  void PaintMoving(TGaugeCanvas& can);

  TBarSettings FBarSettings;
  TScaleSettings FScaleSettings;
  int FScaleSpacing = 2;
  // The bar's area relative to rBuffer, not to the control; valid once PaintStatic has passed its
  // size check.
  TRect barInBuffer_;
};
