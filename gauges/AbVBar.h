#pragma once
// The vertical bar gauge: the horizontal bar's design standing upright, with
// the markers and their labels right of the bar and the range texts left of
// it.
#include <cstdint>
#include <vector>

#include "gauges/AbAnalogGControl.h"
#include "gauges/AbHBar.h"
#include "gauges/AbSBevel.h"
#include "gauges/BarSettings.h"

using TVBarOption = THBarOption;
using TVBarOptions = THBarOptions;

class TAbVBar : public TAbAnalogGControl {
 public:
  explicit TAbVBar(QWidget* parent = nullptr);
  ~TAbVBar() override;

  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool v);
  TGaugeFont& FontValue() { return FFontValue; }
  void SetFontValue(const TGaugeFont& f);
  TBarSettings& BarSettings() { return FBarSettings; }
  TAbSBevel& BevelInner() { return FBevelInner; }
  TAbSBevel& BevelOuter() { return FBevelOuter; }
  TAbSBevel& BevelValue() { return FBevelValue; }
  TVBarOptions Options() const { return FOptions; }
  void SetOptions(TVBarOptions v);

  void Loaded() override;
  void ParamChange(TAbObject* Sender) override;
  void CalcLayout() override;
  void ValueChange() override;
  void OverflowChange(std::int32_t PPT) override;
  void WMFlash(std::int32_t WParam, std::int32_t LParam) override;
  void ListFonts(TFontRegistry& registry) override;
  TGaugeLayout Layout() const override { return layout_; }

  TTextSize MinimumSize() const { return minSize_; }
  bool MarkerVisible() { return MinMax().MinVisible() || MinMax().MaxVisible(); }

  std::vector<TPoint> pUOverflow, pLOverflow;  // top and bottom arrows
  int wMinMax = 0;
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
  void PaintArrows(TGaugeCanvas& can, TColor top, TColor bottom);
  TGaugeFont SmallFont(const TGaugeFont& from, int maxSize) const;

  bool painting_ = false;
  bool FAutoSize = true;
  TGaugeFont FFontValue{"Arial", 8, clLime};
  TBarSettings FBarSettings;
  TAbSBevel FBevelInner, FBevelOuter, FBevelValue;
  TVBarOptions FOptions = kAllHBarOptions;
  TTextSize minSize_;
  TGaugeLayout layout_;
};
