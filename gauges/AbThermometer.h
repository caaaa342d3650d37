#pragma once
// The thermometer: a narrow column between two mirrored scales, with min/max
// markers, captions and a value box; −40 to 60 °C at first.
#include <cstdint>

#include "gauges/AbAnalogGControl.h"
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
constexpr TThMetOptions kAllThMetOptions = 63;

class TAbThermometer : public TAbAnalogGControl {
 public:
  explicit TAbThermometer(QWidget* parent = nullptr);

  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool v);
  TGaugeFont& FontValue() { return FFontValue; }
  void SetFontValue(const TGaugeFont& f);
  TBarSettings& BarSettings() { return FBarSettings; }
  TAbSBevel& BevelInner() { return FBevelInner; }
  TAbSBevel& BevelOuter() { return FBevelOuter; }
  TAbSBevel& BevelValue() { return FBevelValue; }
  TThMetOptions Options() const { return FOptions; }
  void SetOptions(TThMetOptions v);
  TScaleSettings& ScaleSettings() { return FScaleSettings; }
  int ScaleSpacing() const { return FScaleSpacing; }
  void SetScaleSpacing(int v);

  void Loaded() override;
  void ParamChange(TAbObject* Sender) override;
  void LogScaleChange() override;
  void CalcLayout() override;
  void ValueChange() override;
  void ListFonts(TFontRegistry& registry) override;
  TGaugeLayout Layout() const override { return layout_; }

  TTextSize sName1, sName2, sSize, sUnit;
  TRect rValue, rValueText, rBuffer, rScale, rColumn;
  QImage BmpBuffer;
  bool isToSmall = false;

 protected:
  void PaintStatic(TGaugeCanvas& can) override;
  void PaintDynamic(TGaugeCanvas& can) override;

 private:
  void PaintMoving(TGaugeCanvas& can);

  bool painting_ = false;
  bool FAutoSize = true;
  TGaugeFont FFontValue{"Arial", 8, clBlue};
  TBarSettings FBarSettings;
  TAbSBevel FBevelInner, FBevelOuter, FBevelValue;
  TThMetOptions FOptions = kAllThMetOptions;
  TScaleSettings FScaleSettings;
  int FScaleSpacing = 2;
  TRect barInBuffer_;
  TGaugeLayout layout_;
};
