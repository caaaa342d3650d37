#pragma once
// The stateless drawing procedures the settings objects and controls share:
// text placement and measuring, scale label lists, gradients, rotation, pies
// and pointer outlines. The computing parts (label lists, gradient colours,
// outlines) need no canvas and are tested directly.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <QImage>

#include "gauges/GaugeCanvas.h"
#include "gauges/GaugeColor.h"
#include "gauges/GaugeGeometry.h"
#include "gauges/GaugeMath.h"

enum class TGradientStyle {
  gsHorizontal1,
  gsVertical1,
  gsHorizontal2,
  gsVertical2,
  gsHorizontal3,
  gsVertical3,
  gsElliptic1,
  gsElliptic2,
  gsElliptic3,
  gsRectangle,
  gsDiamond1,
  gsDiamond2,
  gsTopLeft,
  gsTopRight,
};

struct TTextHalf {
  int w = 0, h = 0, w2 = 0, h2 = 0;
};

// Text extent and its halves (div 2).
TTextHalf TextSizeHalf(const TGaugeFont& font, const std::string& text);
// Width of the widest ";"-separated item (the last one included), height of
// the whole text.
TTextSize TextExtentOfList(const TGaugeFont& font, const std::string& list);
// (X, Y) as 0 top-left, 1 top-centre, 2 top-right, 3 middle-left, 4 centre,
// 5 middle-right, 6 bottom-left, 7 bottom-centre, 8 bottom-right; other codes
// draw at (0, 0). Returns the top-left corner used.
TPoint TextOutAligned(TGaugeCanvas& can, int x, int y, int align, const std::string& text);
// The top-left corner TextOutAligned uses for a text of that size.
TPoint AlignedTextOrigin(int x, int y, int align, TTextSize size);
// Removes and returns the text up to the first separator (the whole rest when
// there is none).
std::string NextListItem(std::string& list, char separator = ';');
// Steps + 1 labels From + (To − From) × i / Steps, each followed by ";".
std::string LinearScaleLabels(int steps, const std::string& format, double from, double to);
// Labels of the decades Exp1 … Exp2 (or Exp2 down to Exp1) in steps of
// (Exp2 − Exp1) div Count, each followed by ";".
std::string LogScaleLabels(int exp1, int exp2, int count, bool descending, const std::string& format);
// The part of the canvas under r (within its clip) as an image of r's size.
QImage CopyBackground(TGaugeCanvas& can, const TRect& r);
void PieSector(TGaugeCanvas& can, const TRect& r, double alpha, double alphaFrom);

// A pointer outline: the pivot and up to eight points, the radii of the two
// centre discs and the shape's flag.
struct TArrowShape {
  int Count = 0;
  TPoint Pivot;
  std::array<TPoint, 8> Points{};
  int Disc1Radius = 0;
  int Disc2Radius = 0;
  int Flag = 0;
  std::vector<TPoint> Outline() const { return std::vector<TPoint>(Points.begin(), Points.begin() + Count); }
};
// The outline of a pointer shape in a square pointer area (12 o'clock up);
// unknown shapes give shape 0.
TArrowShape BuildArrowShape(int shape, const TRect& pointerArea);
// The outline turned about its pivot.
TArrowShape RotateArrowShape(const TArrowShape& shape, double angle, bool clockwise);
// Fills the outline turned about its pivot with the canvas pen and brush.
void DrawRotatedPolygon(TGaugeCanvas& can, const TArrowShape& shape, double angle, bool clockwise);

// Gradients: the number of colour steps between two colours (the largest
// channel difference, at least 1) and the colour of step k of n.
int GradientStepCount(TColor from, TColor to);
TColor GradientStepColor(TColor from, TColor to, int n, int k);
// The ramp as an image of the given size.
QImage GradientImage(int width, int height, TColor colorFrom, TGradientStyle style, TColor colorTo);
void GradientRect(TGaugeCanvas& can, const TRect& r, TColor colorFrom, TGradientStyle style, TColor colorTo);
