#pragma once
// What the linear meters decide without drawing: where the pointer and the
// min/max markers stand for a scale position, and the rectangles of the
// sector bands.
#include <vector>

#include "gauges/GaugeGeometry.h"
#include "gauges/SectorSettings.h"

// The pixel of a scale position between the pixels of 0 and 1000 per mille
// ((pos100 − pos0) / 1000 per step, single precision, rounded).
int LinearScalePixel(int pos0, int pos100, int ppt);

// Vertical meter. The pointer: flat side L1 long on `flatX`, tip L1 towards
// the scale (left with PosLeftTop, else right), on level y.
std::vector<TPoint> VMeterPointer(int y, int flatX, int L1, bool posLeftTop);
// A marker: a right triangle L1 by L1 div 2 on the scale side, overlapping
// the pointer's tip by 4 pixels; the min marker hangs below its level, the
// max marker stands above it.
std::vector<TPoint> VMeterMarker(int y, int flatX, int L1, bool posLeftTop, bool maxMarker);
// Sector bands of a vertical band rectangle, measured from its bottom.
struct TSectorBand {
  int Sector = 0;
  TColor Color = clBlack;
  TRect Rect;
};
std::vector<TSectorBand> VMeterSectorBands(const TSectorSettings& s, const TRect& band);

// Horizontal meter: pointer at x, flat side L1 wide; with PosLeftTop the
// flat side 2 pixels above the strip's bottom and the tip up, else on the
// strip's top and the tip down.
std::vector<TPoint> HMeterPointer(int x, const TRect& strip, int L1, bool posLeftTop);
std::vector<TPoint> HMeterMarker(int x, const TRect& strip, int L1, bool posLeftTop, bool maxMarker);
std::vector<TSectorBand> HMeterSectorBands(const TSectorSettings& s, const TRect& band);
