#pragma once
// The horizontal bar gauge: a bar painted by the bar settings, the scale's
// end values beside it, min/max markers with value labels above it,
// captions, a value box, and overflow arrows at both ends that blink.
#include <cstdint>
#include <string>
#include <vector>

#include "gauges/AbLinearGauge.h"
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

// A marker label's text: the value in the picture form of the format
// (every "0" a "#"), trimmed.
std::string BarMarkerText(const std::string& valueFormat, double value);

class TAbHBar : public TAbLinearGauge {
 public:
  explicit TAbHBar(QWidget* parent = nullptr);
  ~TAbHBar() override;

  TBarSettings& BarSettings() { return FBarSettings; }

  void ParamChange(TAbObject* Sender) override;
  void CalcLayout() override;
  void ValueChange() override;
  void OverflowChange(std::int32_t PPT) override;
  void WMFlash(std::int32_t WParam, std::int32_t LParam) override;
  void ListFonts(TFontRegistry& registry) override;

  // The size the bar needs for its options, frames, captions and texts.
  TTextSize MinimumSize();
  bool MarkerVisible() { return MinMax().MinVisible() || MinMax().MaxVisible(); }

  int hMinMax = 0;
  TTextSize sSize;
  TRect rBuffer, InnerRect, rBar;
  QImage BmpBuffer;
  int pos0 = 0, pos100 = 0;

 protected:
  void PaintStatic(TGaugeCanvas& can) override;
  void PaintDynamic(TGaugeCanvas& can) override;
  void OptionsChanging(std::uint16_t v) override { ArrowOptionsChanging(v); }
  std::vector<TAbPersistent*> OwnSettings() override { return {&FBarSettings}; }

 private:
  void PaintMoving(TGaugeCanvas& can);
  void RedrawMoving();

  TBarSettings FBarSettings;
};
