#pragma once
// The value indicator: the formatted value in a bevelled box with captions
// and unit; the value's colour follows the alarm sectors.
#include <cstdint>

#include "gauges/AbAnalogGControl.h"
#include "gauges/AbSBevel.h"

struct TValueIndOption {
  enum : std::uint8_t {
    opBevelInner = 1 << 0,
    opBevelOuter = 1 << 1,
    opName1 = 1 << 2,
    opName2 = 1 << 3,
    opUnit = 1 << 4,
    opUseSectorCol = 1 << 5,  // the seven-segment display's digits in the sector colour
  };
};
using TValueIndOptions = std::uint8_t;
constexpr TValueIndOptions kAllValueIndOptions = 31;

// The value text's colour on entering a sector (leaving one changes nothing).
TColor ValueIndSectorColor(bool sector1, bool sector2, bool sector3, bool enter, TColor current);

class TAbValueInd : public TAbAnalogGControl {
 public:
  explicit TAbValueInd(QWidget* parent = nullptr);

  bool AutoSize() const { return FAutoSize; }
  // These three repaint at once.
  void SetAutoSize(bool v);
  TGaugeFont& FontValue() { return FFontValue; }
  void SetFontValue(const TGaugeFont& f);
  TAbSBevel& BevelInner() { return FBevelInner; }
  TAbSBevel& BevelOuter() { return FBevelOuter; }
  TAbSBevel& BevelValue() { return FBevelValue; }
  TValueIndOptions Options() const { return FOptions; }
  void SetOptions(TValueIndOptions v);

  void Loaded() override;
  void CalcLayout() override;
  void ValueChange() override;
  void OverflowChange(std::int32_t) override {}
  void WMFlash(std::int32_t, std::int32_t) override {}
  void ListFonts(TFontRegistry& registry) override;
  TGaugeLayout Layout() const override { return layout_; }

  // The indicator's own sector handler.
  void SectorChange(TAbObject* Sender, bool Sector1, bool Sector2, bool Sector3, bool Enter);
  TTextSize MinimumSize() const { return minSize_; }

  bool BAllowResize = false;
  TTextSize sName1, sName2, sValue, sUnit;
  TRect rValue, rValueText;

 protected:
  void PaintStatic(TGaugeCanvas& can) override;
  void PaintDynamic(TGaugeCanvas& can) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void PaintValue(TGaugeCanvas& can);

  bool FAutoSize = false;
  TGaugeFont FFontValue{"Arial", 14, clLime};
  TAbSBevel FBevelInner, FBevelOuter, FBevelValue;
  TValueIndOptions FOptions = kAllValueIndOptions;
  TTextSize minSize_;
  QSize knownSize_;
  bool painting_ = false;
  TGaugeLayout layout_;
};
