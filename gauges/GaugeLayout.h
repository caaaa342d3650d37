#pragma once
// The computed layout of a control, by name: what its drawing used
// (rectangles, points, slot lists, scale labels). Tests probe pictures at
// these positions instead of at pixel numbers of their own.
#include <map>
#include <string>
#include <vector>

#include "gauges/GaugeGeometry.h"
#include "gauges/ScaleSettings.h"

struct TGaugeLayout {
  std::map<std::string, TRect> Rects;
  std::map<std::string, TPoint> Points;
  std::map<std::string, std::vector<TRect>> RectLists;
  std::vector<TScaleLabel> Labels;
};
