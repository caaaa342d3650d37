#pragma once
// The value indicator: the formatted value in a bevelled box with captions
// and unit; the value's colour follows the alarm sectors.
#include <cstdint>

#include "gauges/AbLinearGauge.h"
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

class TAbValueInd : public TAbLinearGauge {
 public:
  explicit TAbValueInd(QWidget* parent = nullptr);

  void CalcLayout() override;
  void ValueChange() override;
  void OverflowChange(std::int32_t) override {}
  void WMFlash(std::int32_t, std::int32_t) override {}

  // The indicator's own sector handler.
  void SectorChange(TAbObject* Sender, bool Sector1, bool Sector2, bool Sector3, bool Enter);
  TTextSize MinimumSize() const { return minSize_; }

  bool BAllowResize = false;
  TTextSize sValue;

 protected:
  void PaintStatic(TGaugeCanvas& can) override;
  void PaintDynamic(TGaugeCanvas& can) override;
  void resizeEvent(QResizeEvent* event) override;
  // A changed auto-size, value font or option word repaints at once.
  void LookChanged() override {
    DoChange();
    Invalidate();
  }

 private:
  void PaintValue(TGaugeCanvas& can);

  TTextSize minSize_;
  QSize knownSize_;
};
