#pragma once
// The vertical bar gauge: the horizontal bar's design standing upright, with
// the markers and their labels right of the bar and the range texts left of
// it.
#include <cstdint>
#include <vector>

#include "gauges/AbHBar.h"
#include "gauges/AbLinearGauge.h"
#include "gauges/BarSettings.h"

using TVBarOption = THBarOption;
using TVBarOptions = THBarOptions;

class TAbVBar : public TAbLinearGauge {
 public:
  explicit TAbVBar(QWidget* parent = nullptr);
  ~TAbVBar() override;

  TBarSettings& BarSettings() { return FBarSettings; }

  void ParamChange(TAbObject* Sender) override;
  void CalcLayout() override;
  void ValueChange() override;
  void OverflowChange(std::int32_t PPT) override;
  void WMFlash(std::int32_t WParam, std::int32_t LParam) override;
  void ListFonts(TFontRegistry& registry) override;

  TTextSize MinimumSize() const { return minSize_; }
  bool MarkerVisible() { return MinMax().MinVisible() || MinMax().MaxVisible(); }

  int wMinMax = 0;
  TTextSize sSize;
  TRect rBuffer, InnerRect, rBar;
  int RangeTop = 0;  // top of the range texts' strip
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
  TGaugeFont SmallFont(const TGaugeFont& from, int maxSize) const;

  TBarSettings FBarSettings;
  TTextSize minSize_;
};
