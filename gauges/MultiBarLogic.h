#pragma once
// The multi-bar's bars and the numbers of its layout, without any widget:
// one bar's value with its smallest and largest value seen, the bar pitch,
// the columns of value, unit and name texts, the strips that may be drawn,
// the min/max marker positions and the bar under the mouse.
#include <cstdint>
#include <string>
#include <vector>

#include "gauges/AbSBevel.h"
#include "gauges/BarSettings.h"
#include "gauges/GaugeGeometry.h"
#include "gauges/SectorSettings.h"
#include "gauges/SignalSettings.h"

class TBar {
 public:
  TBar();
  float Value() const { return FValue; }
  // A different value is stored, marked changed and tracked in MinVal and
  // MaxVal.
  void SetValue(float v);
  bool Highlighted() const { return FHighlighted; }
  void SetHighlighted(bool v);

  std::string ValueFormat = "0.00";
  float MinVal = 1.0e8f;
  float MaxVal = -1.0e8f;
  std::string Dimension = "%";
  std::string ChannelName;
  TColor BackColor = clBlack;
  TColor ValueColor = clMaroon;
  TColor SectorColor1 = clYellow, SectorColor2 = clGreen, SectorColor3 = clRed;
  int BorderWidth = 1;
  TColor BorderColor = clSilver;
  int Space = 0;
  TBarSettings BarSettings;
  TAbSBevel BevelOuter;
  TAbSBevel BevelValue;
  TSectorSettings SectorSettings;
  TSignalSettings SignalSettings;
  bool ShowMinMax = true;
  bool ValueChanged = true;
  bool HighlightChanged = false;
  int ChannelIndex = -1;
  TRect OuterRect;

 private:
  float FValue = 0;
  bool FHighlighted = false;
};

struct TMultiBarPitch {
  int Pitch = 0;      // BarTotalWidth
  int Height = 0;     // bar height (BarWidth)
  int MinHeight = -1; // set without AutoReSize
};
TMultiBarPitch MultiBarPitch(int rectHeight, int barCount, bool autoReSize, int defaultMinHeight, int minBarHeight,
                             int maxBarHeight, int barDistance);
// Top of the first bar: the bars and the scale row centred in the rectangle.
int MultiBarTop(const TRect& r, int barCount, int barDistance, int barHeight);

struct TMultiBarColumns {
  int TextArea = 0;
  int ValueStart = 0, ValueWidth = 0;
  int UnitStart = 0, UnitWidth = 0;
  int NameStart = 0;
};
TMultiBarColumns MultiBarColumns(const TRect& r, int width0000, int width0, int valueWidth, int unitWidth,
                                 int nameWidth);
TRect MultiBarRect(const TRect& r, const TMultiBarColumns& c, int top0, int index, int barDistance, int barHeight);
// A strip (origin 3 pixels left of and above its bar, H + 4 high) is copied
// only when its origin lies below the control's top edge and it ends inside r.
bool MultiBarStripShown(const TRect& bar, int barHeight, const TRect& r);
// A marker's column from the bar's left edge, held on the bar.
int MultiBarMarkerX(float value, float valueFrom, float valueTo, int barWidth);
// The bar whose row holds the pointer and whose columns reach it, or −1.
int MultiBarHit(const std::vector<TRect>& outer, int x, int y, int controlWidth);
