/*
 * Turns the canvas's pen, brush and font into QPainter calls on an image. The three are plain
 * fields read anew by the drawing calls, so a change takes effect with the next shape. Drawing
 * calls that set another composition mode go back to SourceOver before they return, so a mask or
 * XOR pen does not leak into later drawing. The image is held by reference with a painter open on
 * it, so it must outlive the canvas.
 */
#include "gauges/GaugeCanvas.h"

#include <cmath>

#include "platform/Cp1252.h"

namespace {
// Texts arrive as Windows-1252 bytes, while QString::fromStdString expects UTF-8.
QString ToQString(const std::string& text) { return QString::fromStdString(platform::Cp1252ToUtf8(text)); }
}  // namespace

QImage NewGaugeImage(int width, int height, TColor fill) {
  // At least 1x1, because a QImage without width or height is null and cannot be painted on.
  QImage image(std::max(1, width), std::max(1, height), kGaugeImageFormat);
  image.fill(ToQColor(fill));
  return image;
}

TTextSize MeasureText(const TGaugeFont& font, const std::string& text) {
  const QFontMetrics fm(font.ToQFont());
  return TTextSize{fm.horizontalAdvance(ToQString(text)), fm.height()};
}

TGaugeCanvas::TGaugeCanvas(QImage& image) : image_(image), painter_(&image) {
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setRenderHint(QPainter::TextAntialiasing, true);
}

TGaugeCanvas::~TGaugeCanvas() { painter_.end(); }

QPainter::CompositionMode TGaugeCanvas::Mode() const {
  switch (Pen.Mode) {
    case TPenMode::pmMask: return QPainter::RasterOp_SourceAndDestination;
    // By De Morgan this is NOT (source AND destination), the inverse of pmMask.
    case TPenMode::pmNotMask: return QPainter::RasterOp_NotSourceOrNotDestination;
    case TPenMode::pmXor: return QPainter::RasterOp_SourceXorDestination;
    case TPenMode::pmCopy: break;
  }
  return QPainter::CompositionMode_SourceOver;
}

// Leaves the pen's composition mode set on the painter, so callers restore SourceOver after
// drawing. With forFill false, or a clear brush, shapes get no interior.
void TGaugeCanvas::ApplyPen(bool forFill) {
  painter_.setCompositionMode(Mode());
  QPen pen(ToQColor(Pen.Color));
  pen.setWidth(std::max(1, Pen.Width));
  pen.setCapStyle(Qt::SquareCap);
  pen.setJoinStyle(Qt::MiterJoin);
  painter_.setPen(pen);
  if (forFill && Brush.Style == TBrushStyle::bsSolid) painter_.setBrush(ToQColor(Brush.Color));
  else painter_.setBrush(Qt::NoBrush);
}

void TGaugeCanvas::FillRect(const TRect& r) {
  if (r.IsEmpty()) return;
  // Neither the pen mode nor the brush style counts here: a clear brush still fills with its
  // colour.
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter_.fillRect(r.ToQRect(), ToQColor(Brush.Color));
}

void TGaugeCanvas::Rectangle(const TRect& r) {
  if (r.IsEmpty()) return;
  const int w = std::max(1, Pen.Width);
  // The inside is filled only when something remains between the bands, and as a plain copy even
  // if the pen mode is XOR.
  if (Brush.Style == TBrushStyle::bsSolid && r.Width() > 2 * w && r.Height() > 2 * w) {
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_.fillRect(QRect(r.Left + w, r.Top + w, r.Width() - 2 * w, r.Height() - 2 * w), ToQColor(Brush.Color));
  }
  // The outline as four bands of the pen's width inside the rectangle.
  painter_.setCompositionMode(Mode());
  const QColor c = ToQColor(Pen.Color);
  // The side bands leave out the corners, so from two pen widths each way no pixel is painted
  // twice, which under XOR would cancel it. A 10x6 rectangle with a pen of 1 gets two 10x1 bands,
  // two 1x4 bands and an 8x4 inside.
  const QRect bands[] = {QRect(r.Left, r.Top, r.Width(), std::min(w, r.Height())),
                         QRect(r.Left, r.Bottom - std::min(w, r.Height()), r.Width(), std::min(w, r.Height())),
                         QRect(r.Left, r.Top + w, std::min(w, r.Width()), std::max(0, r.Height() - 2 * w)),
                         QRect(r.Right - std::min(w, r.Width()), r.Top + w, std::min(w, r.Width()),
                               std::max(0, r.Height() - 2 * w))};
  for (const QRect& b : bands) {
    if (b.width() > 0 && b.height() > 0) painter_.fillRect(b, c);
  }
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TGaugeCanvas::MoveTo(int x, int y) { penPos_ = TPoint{x, y}; }

void TGaugeCanvas::LineTo(int x, int y) {
  ApplyPen(false);
  QPen pen = painter_.pen();
  // A square cap would extend a thin line by half its width beyond both ends.
  if (Pen.Width <= 1) pen.setCapStyle(Qt::FlatCap);
  painter_.setPen(pen);
  // The half-pixel offset puts the ends at pixel centres instead of pixel corners.
  const QPointF a(penPos_.X + 0.5, penPos_.Y + 0.5);
  const QPointF b(x + 0.5, y + 0.5);
  painter_.drawLine(a, b);
  // The end becomes the next start, so successive calls draw a connected line.
  penPos_ = TPoint{x, y};
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TGaugeCanvas::Polygon(const std::vector<TPoint>& points) {
  if (points.empty()) return;
  ApplyPen(true);
  QPolygon poly;
  for (const TPoint& p : points) poly << p.ToQPoint();
  painter_.drawPolygon(poly);
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TGaugeCanvas::Ellipse(const TRect& r) {
  if (r.IsEmpty()) return;
  ApplyPen(true);
  // Qt's outline reaches one pixel beyond the given size with a pen of 1, so a width of 10 is
  // passed as 9 to stay inside r.
  painter_.drawEllipse(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1));
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TGaugeCanvas::Pie(const TRect& r, double alphaFrom, double alpha) {
  if (r.IsEmpty()) return;
  ApplyPen(true);
  // Qt counts in sixteenths of a degree, counter-clockwise from 3 o'clock.
  const int start = static_cast<int>(std::lround((90.0 - alphaFrom) * 16));
  const int span = static_cast<int>(std::lround(-alpha * 16));
  painter_.drawPie(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1), start, span);
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

TTextSize TGaugeCanvas::TextExtent(const std::string& text) const { return MeasureText(Font, text); }

void TGaugeCanvas::TextOut(int x, int y, const std::string& text) {
  const QFont f = Font.ToQFont();
  const QFontMetrics fm(f);
  const QString s = ToQString(text);
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (Brush.Style == TBrushStyle::bsSolid) {
    // Uses the same advance and height as MeasureText, so the background covers just what
    // TextExtent reports.
    painter_.fillRect(QRect(x, y, fm.horizontalAdvance(s), fm.height()), ToQColor(Brush.Color));
  }
  painter_.setFont(f);
  painter_.setPen(ToQColor(Font.Color()));
  // drawText places the baseline, so the ascent is added to make y the top of the text.
  painter_.drawText(QPoint(x, y + fm.ascent()), s);
}

void TGaugeCanvas::Draw(int x, int y, const QImage& image) {
  // Source mode replaces the pixels outright instead of blending them by alpha.
  painter_.setCompositionMode(QPainter::CompositionMode_Source);
  painter_.drawImage(QPoint(x, y), image);
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TGaugeCanvas::DrawXor(int x, int y, const QImage& image) {
  // Drawing the same image twice at the same place brings the former colours back.
  painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter_.drawImage(QPoint(x, y), image);
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TGaugeCanvas::SetClipPath(const QPainterPath& path) { painter_.setClipPath(path); }

void TGaugeCanvas::ClearClip() { painter_.setClipping(false); }

TRect TGaugeCanvas::ClipRect() const {
  // A clip with fractional edges is rounded outwards to whole pixels; with no clip the whole image
  // counts.
  if (painter_.hasClipping()) return TRect::FromQRect(painter_.clipBoundingRect().toAlignedRect());
  return TRect{0, 0, image_.width(), image_.height()};
}
