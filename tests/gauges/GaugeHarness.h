#pragma once
// Renders an instrument control offscreen and hands back its picture with the
// layout its drawing computed, so that probes take their positions from the
// layout and never from pixel numbers of the test. The same helper collects
// a PNG gallery in the build's pictures folder for review (never compared).
#include <string>

#include <QColor>
#include <QImage>
#include <QWidget>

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

// The control as a user sees it: it stands on a shown window (the gauges
// have no board of their own; `board` stands in for it), made visible
// there; the window's events are handled until the control has painted
// itself, and the picture is taken from the window.
TRenderedGauge RenderOnBoard(QWidget& board, TAbGraphicControl& control);

// Pixels that differ between two pictures inside the area.
int DifferingPixels(const QImage& a, const QImage& b, const TRect& area);
// Blank: one colour covers all but a sliver of the picture (a frame of a
// few pixels, nothing inside).
bool IsBlank(const QImage& picture);

// The colour at a point, as a TColor (0x00BBGGRR).
TColor PixelAt(const QImage& picture, TPoint p);
// Two rectangles share a pixel (right and bottom edges exclusive).
inline bool Overlap(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}
inline TPoint Centre(const TRect& r) { return TPoint{r.Left + r.Width() / 2, r.Top + r.Height() / 2}; }

// Writes the picture as <gallery>/<name>.png.
void AddToGallery(const QImage& picture, const std::string& name);
