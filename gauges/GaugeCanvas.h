#pragma once
// A drawing surface with the state the instruments' drawing code expects:
// a pen (colour, width, mode), a brush (colour, solid or clear) and a font,
// over a QPainter on a QImage. Shapes are drawn without antialiasing, so
// every pixel of a frame or bar has its exact colour; text is antialiased.
//
// Pixel rules: a rectangle covers Left … Right − 1 and Top … Bottom − 1;
// Rectangle outlines it with the pen and fills the inside with the brush;
// FillRect fills it with the brush only; LineTo leaves out the end point.
#include <memory>
#include <string>
#include <vector>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "gauges/GaugeColor.h"
#include "gauges/GaugeFont.h"
#include "gauges/GaugeGeometry.h"

// Pen modes: copy; mask (source AND destination), the cross of a missing
// channel; not-mask; xor.
enum class TPenMode { pmCopy, pmMask, pmNotMask, pmXor };
enum class TBrushStyle { bsSolid, bsClear };

struct TGaugePen {
  TColor Color = clBlack;
  int Width = 1;
  TPenMode Mode = TPenMode::pmCopy;
};

struct TGaugeBrush {
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::bsSolid;
};

struct TTextSize {
  int cx = 0;
  int cy = 0;
};

// The image format every layer of the instruments uses (raster operations
// need it).
constexpr QImage::Format kGaugeImageFormat = QImage::Format_RGB32;
QImage NewGaugeImage(int width, int height, TColor fill = clWhite);

// Text width and height of a font, measured as the canvas draws it.
TTextSize MeasureText(const TGaugeFont& font, const std::string& text);

class TGaugeCanvas {
 public:
  explicit TGaugeCanvas(QImage& image);
  ~TGaugeCanvas();
  TGaugeCanvas(const TGaugeCanvas&) = delete;
  TGaugeCanvas& operator=(const TGaugeCanvas&) = delete;

  QImage& Image() { return image_; }
  QPainter& Painter() { return painter_; }

  TGaugePen Pen;
  TGaugeBrush Brush;
  TGaugeFont Font;

  void FillRect(const TRect& r);
  void Rectangle(const TRect& r);
  void Rectangle(int left, int top, int right, int bottom) { Rectangle(TRect{left, top, right, bottom}); }
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  TPoint PenPos() const { return penPos_; }
  void Polygon(const std::vector<TPoint>& points);
  void Ellipse(const TRect& r);
  // A pie of the ellipse in r from AlphaFrom over Alpha degrees, clockwise
  // from 12 o'clock.
  void Pie(const TRect& r, double alphaFrom, double alpha);
  // Text with its top-left corner at (x, y), on the brush colour unless the
  // brush is clear.
  void TextOut(int x, int y, const std::string& text);
  TTextSize TextExtent(const std::string& text) const;
  int TextWidth(const std::string& text) const { return TextExtent(text).cx; }
  int TextHeight(const std::string& text) const { return TextExtent(text).cy; }
  // Draws an image with its top-left corner at (x, y), copying its pixels.
  void Draw(int x, int y, const QImage& image);
  // Combines an image onto the canvas by XOR (inverse colours where the
  // image is white).
  void DrawXor(int x, int y, const QImage& image);
  void SetClipPath(const QPainterPath& path);
  void ClearClip();
  TRect ClipRect() const;

 private:
  void ApplyPen(bool forFill);
  QPainter::CompositionMode Mode() const;

  QImage& image_;
  QPainter painter_;
  TPoint penPos_;
};
