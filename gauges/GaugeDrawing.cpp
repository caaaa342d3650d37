/*
 * Text placement, scale labels, pointer outlines and gradients are worked out here from their
 * arguments alone, with no state kept between calls. Text is measured first and then shifted by
 * its alignment code; pointer outlines are built upright, turned about their pivot and handed to
 * the canvas as a polygon. A gradient takes its step count from the two colours, maps each line or
 * shape to a step, and is painted into an image of its own before GradientRect copies it to the
 * canvas.
 */
#include "gauges/GaugeDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include <QPainter>

#include "settings/TextHelpers.h"

TTextHalf TextSizeHalf(const TGaugeFont& font, const std::string& text) {
  const TTextSize s = MeasureText(font, text);
  return TTextHalf{s.cx, s.cy, s.cx / 2, s.cy / 2};
}

TTextSize TextExtentOfList(const TGaugeFont& font, const std::string& list) {
  TTextSize result;
  result.cy = MeasureText(font, list).cy;
  std::string rest = list;
  // A trailing separator leaves the rest empty, so no empty item is measured after it.
  while (!rest.empty()) {
    const std::string item = NextListItem(rest);
    result.cx = std::max(result.cx, MeasureText(font, item).cx);
  }
  return result;
}

TPoint AlignedTextOrigin(int x, int y, int align, TTextSize s) {
  if (align < 0 || align > 8) return TPoint{0, 0};
  // The code is read as row times three plus column: 5 gives column 2 and row 1, so the text ends
  // at x and is centred on y.
  const int col = align % 3;
  const int row = align / 3;
  const int left = col == 0 ? x : col == 1 ? x - s.cx / 2 : x - s.cx;
  const int top = row == 0 ? y : row == 1 ? y - s.cy / 2 : y - s.cy;
  return TPoint{left, top};
}

TPoint TextOutAligned(TGaugeCanvas& can, int x, int y, int align, const std::string& text) {
  const TPoint p = AlignedTextOrigin(x, y, align, can.TextExtent(text));
  can.TextOut(p.X, p.Y, text);
  return p;
}

std::string NextListItem(std::string& list, char separator) {
  const std::size_t p = list.find(separator);
  std::string item;
  if (p == std::string::npos) {
    item = list;
    list.clear();
  } else {
    item = list.substr(0, p);
    // The separator is erased with the item; otherwise the next call would return an empty string
    // and a loop over the list would never end.
    list.erase(0, p + 1);
  }
  return item;
}

std::string LinearScaleLabels(int steps, const std::string& format, double from, double to) {
  if (steps <= 0) steps = 1;
  std::string text;
  for (int i = 0; i <= steps; ++i) text += FormatFloat(format, from + (to - from) * i / steps) + ";";
  return text;
}

std::string LogScaleLabels(int exp1, int exp2, int count, bool descending, const std::string& format) {
  if (count <= 0) count = 1;
  int step = (exp2 - exp1) / count;
  // A step of zero would keep the loops below from ending. Since the division truncates, the far
  // end can go unlabelled: exponents 0 to 5 with count 2 give step 2 and the labels for 0, 2 and
  // 4.
  if (step <= 0) step = 1;
  std::string text;
  auto label = [&](int k) { text += FormatFloat(format, std::pow(10.0, k)) + ";"; };
  if (descending) {
    for (int k = exp2; k >= exp1; k -= step) label(k);
  } else {
    for (int k = exp1; k <= exp2; k += step) label(k);
  }
  return text;
}

QImage CopyBackground(TGaugeCanvas& can, const TRect& r) {
  QImage out = NewGaugeImage(r.Width(), r.Height(), clBlack);
  TRect clip;
  // IntersectRects also accepts rectangles that merely touch, so the overlap needs its own test
  // for emptiness.
  if (r.IsEmpty() || !IntersectRects(can.ClipRect(), r, clip) || clip.IsEmpty()) return out;
  QPainter p(&out);
  // Source mode replaces the pixels, alpha included, instead of blending them with the black start
  // image.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  // The offset keeps the copied part in its place: with r starting at 10 and the clip at 15, it
  // lands at 5.
  p.drawImage(QPoint(clip.Left - r.Left, clip.Top - r.Top), can.Image(), clip.ToQRect());
  return out;
}

// Pie takes the two angles in the opposite order to this function's parameters.
void PieSector(TGaugeCanvas& can, const TRect& r, double alpha, double alphaFrom) { can.Pie(r, alphaFrom, alpha); }

TArrowShape BuildArrowShape(int shape, const TRect& area) {
  // All measures derive from the width, which is why the area must be square. A width of 200 gives
  // c = 100, d = 10 and l = 6; below 20, d becomes 0 and outlines based on it alone collapse to a
  // line.
  const int c = area.Width() / 2;
  const int d = c / 10;
  const int l = c / 16;
  TArrowShape a;
  a.Pivot = TPoint{c, c};
  std::vector<TPoint> pts;
  switch (shape) {
    case 1:
      pts = {{c - l, c}, {c + l, c}, {c, 0}};
      a.Disc1Radius = d + d / 2;
      a.Disc2Radius = 3;
      break;
    case 2:
      pts = {{c - d, 4 * d}, {c + d, 4 * d}, {c, 0}};
      break;
    case 3:
      pts = {{c - l, c + 2 * d}, {c + l, c + 2 * d}, {c, 0}};
      a.Disc1Radius = d;
      a.Disc2Radius = 3;
      break;
    case 4:
      pts = {{c - l, c + d}, {c + l, c + d}, {c + l, 3 * d}, {c + 2 * d, 3 * d},
             {c, 0},         {c - 2 * d, 3 * d}, {c - l, 3 * d}};
      a.Disc1Radius = 2;
      break;
    case 5:
      pts = {{c - d, c + d}, {c + d, c + d}, {c + d, 2 * d}, {c, 0}, {c - d, 2 * d}};
      a.Disc1Radius = 2;
      break;
    case 6:
      pts = {{c - 1, c + 2 * d}, {c + 1, c + 2 * d}, {c + 1, 0}, {c - 1, 0}};
      a.Disc1Radius = 8;
      a.Disc2Radius = 3;
      a.Flag = 1;
      break;
    case 7:
      pts = {{c - d, c}, {c - d - l, c + 2 * d}, {c + d + l, c + 2 * d}, {c + d, c}, {c, 0}};
      a.Disc1Radius = l;
      a.Disc2Radius = 2;
      break;
    default:
      pts = {{c - d, c + d}, {c + d, c + d}, {c, 0}};
      a.Disc1Radius = 2;
      break;
  }
  a.Count = static_cast<int>(pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) {
    // Points holds eight entries and the largest outline, shape 4, uses seven; a shape with more
    // than eight would write past the array. The outlines are built from (0, 0) and moved to the
    // area here.
    a.Points[i] = TPoint{pts[i].X + area.Left, pts[i].Y + area.Top};
  }
  a.Pivot = TPoint{c + area.Left, c + area.Top};
  return a;
}

TArrowShape RotateArrowShape(const TArrowShape& shape, double angle, bool clockwise) {
  // The copy carries over the pivot, disc radii and flag. Rotation rounds to whole pixels, so turn
  // the upright shape each time rather than an already turned one, or the errors add up.
  TArrowShape r = shape;
  for (int i = 0; i < shape.Count; ++i) r.Points[static_cast<std::size_t>(i)] =
      RotatePoint(shape.Points[static_cast<std::size_t>(i)], shape.Pivot, clockwise, angle);
  return r;
}

void DrawRotatedPolygon(TGaugeCanvas& can, const TArrowShape& shape, double angle, bool clockwise) {
  can.Polygon(RotateArrowShape(shape, angle, clockwise).Outline());
}

// --- gradients ---------------------------------------------------------------

int GradientStepCount(TColor from, TColor to) {
  const TColor a = ColorToRGB(from), b = ColorToRGB(to);
  const int n = std::max({std::abs(GetRValue(b) - GetRValue(a)), std::abs(GetGValue(b) - GetGValue(a)),
                          std::abs(GetBValue(b) - GetBValue(a))});
  return std::max(1, n);
}

TColor GradientStepColor(TColor from, TColor to, int n, int k) {
  if (n <= 0) n = 1;
  k = std::clamp(k, 0, n);
  const TColor a = ColorToRGB(from), b = ColorToRGB(to);
  // Multiplying before dividing makes step n land exactly on the end colour; steps between are cut
  // towards the start, so 0 to 10 at step 128 of 255 gives 5.
  auto mix = [&](int x, int y) { return x + k * (y - x) / n; };
  return RGBColor(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

namespace {

// A colour index of a position d of span steps.
int Index(double d, double span, int n) {
  // Written this way, the test catches a NaN span as well as zero, which a gradient one pixel long
  // produces.
  if (!(span > 0)) return 0;
  const double k = d * n / span;
  return std::clamp(static_cast<int>(std::isfinite(k) ? k : 0), 0, n);
}

void Lines(QPainter& p, int w, int h, bool vertical, const std::function<TColor(int)>& colourOf) {
  const int count = vertical ? w : h;
  for (int i = 0; i < count; ++i) {
    p.setPen(ToQColor(colourOf(i)));
    if (vertical) p.drawLine(i, 0, i, h - 1);
    else p.drawLine(0, i, w - 1, i);
  }
}

}  // namespace

QImage GradientImage(int width, int height, TColor colorFrom, TGradientStyle style, TColor colorTo) {
  const int w = std::max(1, width), h = std::max(1, height);
  QImage img = NewGaugeImage(w, h, colorTo);
  // Resolved values are compared, so a system colour and its plain RGB equal count as the same.
  if (ColorToRGB(colorFrom) == ColorToRGB(colorTo)) {
    img.fill(ToQColor(colorFrom));
    return img;
  }
  const int n = GradientStepCount(colorFrom, colorTo);
  auto col = [&](int k) { return GradientStepColor(colorFrom, colorTo, n, k); };
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  using S = TGradientStyle;
  switch (style) {
    case S::gsHorizontal1:
    case S::gsVertical1: {
      const bool v = style == S::gsVertical1;
      const int len = v ? w : h;
      // Dividing by len - 1 gives the last line the full end colour.
      Lines(p, w, h, v, [&](int i) { return col(Index(i, len - 1, n)); });
      break;
    }
    case S::gsHorizontal2:
    case S::gsVertical2:
    case S::gsHorizontal3:
    case S::gsVertical3: {
      const bool v = style == S::gsVertical2 || style == S::gsVertical3;
      const bool third = style == S::gsHorizontal3 || style == S::gsVertical3;
      const int len = v ? w : h;
      const int mid = third ? len / 3 : len / 2;
      // From the middle (or the third) line outwards: the halves reach
      // ColorTo at their edges; the third's ramp runs over 0.67 of the length.
      const double thirdSpan = std::nearbyint(0.67 * len);
      Lines(p, w, h, v, [&](int i) {
        const double span = third ? thirdSpan : (i < mid ? mid : len - 1 - mid);
        return col(Index(std::abs(i - mid), span, n));
      });
      break;
    }
    case S::gsElliptic1:
    case S::gsElliptic2:
    case S::gsElliptic3:
    case S::gsRectangle: {
      const double factor = style == S::gsElliptic2 ? 0.695 : style == S::gsElliptic3 ? 0.82 : 0.5;
      const double rx = static_cast<double>(w) / n * factor;
      const double ry = static_cast<double>(h) / n * factor;
      double cx = w / 2.0, cy = h / 2.0;
      if (style == S::gsElliptic3) {
        cx -= w / 4.0 - 1;
        cy -= h / 4.0 - 1;
      }
      p.setPen(Qt::NoPen);
      // The largest shape goes first because each smaller one covers its middle. The centre ends
      // up in colorFrom and the outermost shape one step short of colorTo.
      for (int k = n; k >= 1; --k) {
        p.setBrush(ToQColor(col(k - 1)));
        const QRectF r(cx - k * rx, cy - k * ry, 2 * k * rx, 2 * k * ry);
        if (style == S::gsRectangle) p.drawRect(r);
        else p.drawEllipse(r);
      }
      break;
    }
    case S::gsDiamond1:
    case S::gsDiamond2: {
      const int m = std::max(w, h);
      const bool first = style == S::gsDiamond1;
      // At least n steps are taken so that small images do not skip colours, and more for large
      // ones to keep the bands narrow.
      const int steps = std::max(first ? m / 2 : m, n);
      const double cx = w / 2.0, cy = h / 2.0;
      p.setPen(Qt::NoPen);
      for (int k = steps; k >= 1; --k) {
        // The first style's outermost diamond touches the middles of the edges; the second's is
        // twice as large and passes through the corners, filling the image.
        const double dx = first ? k * static_cast<double>(w) / steps / 2 : k * static_cast<double>(w) / steps;
        const double dy = first ? k * static_cast<double>(h) / steps / 2 : k * static_cast<double>(h) / steps;
        p.setBrush(ToQColor(col(Index(k - 1, steps - 1, n))));
        const QPointF pts[] = {{cx, cy - dy}, {cx + dx, cy}, {cx, cy + dy}, {cx - dx, cy}};
        p.drawPolygon(pts, 4);
      }
      break;
    }
    case S::gsTopLeft:
    case S::gsTopRight: {
      const int m = std::max(w, h);
      auto stepCol = [&](double j) { return col(Index(j, m, n)); };
      const bool mirror = style == S::gsTopRight;
      auto X = [&](double x) { return mirror ? w - 1 - x : x; };
      // Each pass draws two slanted lines, one moving in from each of two opposite corners. Their
      // colour positions run from 0 up and from m down, and meet at m / 2 on the diagonal.
      for (int k = 0; k <= m; ++k) {
        const double fy = static_cast<double>(k) * h / m;
        const double fx = static_cast<double>(k) * w / m;
        p.setPen(ToQColor(stepCol(k / 2.0)));
        p.drawLine(QPointF(X(0), fy), QPointF(X(fx), -1));
        p.setPen(ToQColor(stepCol(m - k / 2.0)));
        p.drawLine(QPointF(X(w), h - fy), QPointF(X(w - fx), h));
      }
      break;
    }
  }
  return img;
}

void GradientRect(TGaugeCanvas& can, const TRect& r, TColor colorFrom, TGradientStyle style, TColor colorTo) {
  // GradientImage raises sizes to at least one pixel, so an empty rectangle would otherwise leave
  // a dot.
  if (r.IsEmpty()) return;
  can.Draw(r.Left, r.Top, GradientImage(r.Width(), r.Height(), colorFrom, style, colorTo));
}
