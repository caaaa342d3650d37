#pragma once
// Renders an instrument control offscreen and hands back its picture with the
// layout its drawing computed, so that probes take their positions from the
// layout and never from pixel numbers of the test. The same helper collects
// a PNG gallery in the build folder for review (never compared).
#include <string>

#include <QColor>
#include <QImage>

#include "gauges/AbGraphicControl.h"
#include "gauges/GaugeColor.h"
#include "gauges/GaugeLayout.h"

struct TRenderedGauge {
  QImage Picture;
  TGaugeLayout Layout;
};

// The control painted through its own paint path (as the screen would show
// it) at its current size.
TRenderedGauge RenderGauge(TAbGraphicControl& control);

// The colour at a point, as a TColor (0x00BBGGRR).
TColor PixelAt(const QImage& picture, TPoint p);
inline TPoint Centre(const TRect& r) { return TPoint{r.Left + r.Width() / 2, r.Top + r.Height() / 2}; }

// Writes the picture as <gallery>/<name>.png.
void AddToGallery(const QImage& picture, const std::string& name);
