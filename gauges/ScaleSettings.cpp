/*
 * Builds a scale in three stages: labels and sizes from a value range, then a layout of ticks and
 * label boxes in a rectangle, then drawing of that layout. The stages share the public members, so
 * the matching Calc method must run before a layout: it fills Text, the text size, Spacing and the
 * pen width. Vertical layouts need the descending list from CalcSize, the others an ascending one.
 * Changing the font, steps or formats does not rebuild these members here; the Calc method has to
 * be called again.
 */
#include "gauges/ScaleSettings.h"

#include <algorithm>
#include <cmath>

#include "gauges/GaugeDrawing.h"
#include "gauges/GaugeMath.h"

TScaleSettings::TScaleSettings() {
  // The callback captures this, so it is tied to the address of this object.
  FFont.OnChange = [this](TAbObject*) { Change(); };
}

namespace {
// Values of zero or below have no logarithm and are treated as decade 0. A value of 500 has a
// logarithm of about 2.7 and counts as decade 3.
int DecadeOf(double x) { return x > 0 ? RoundOr(std::log10(x), 0) : 0; }
}  // namespace

void TScaleSettings::BuildLabels(float ValueFrom, float ValueTo, bool descending) {
  if (LogScale) {
    exp1 = DecadeOf(ValueFrom);
    exp2 = DecadeOf(ValueTo);
    LogSteps = 1;
    const int span = exp2 - exp1;
    if (span != 0) {
      // Takes the largest divisor of the decade span that does not exceed FSteps, so that labels
      // fall on whole exponents. Six decades with FSteps = 5 fail at 5 and 4 and give LogSteps =
      // 3, two decades per step. A span of zero is excluded above because it would be divisible by
      // everything.
      for (int d = FSteps; d >= 2; --d) {
        if (span % d == 0) {
          LogSteps = d;
          break;
        }
      }
    }
    Text = LogScaleLabels(exp1, exp2, LogSteps, descending, FValueFormatLog);
  } else {
    // Swapping the ends puts the label of ValueTo first, since a vertical scale is labelled from
    // the top down.
    Text = descending ? LinearScaleLabels(FSteps, FValueFormat, ValueTo, ValueFrom)
                      : LinearScaleLabels(FSteps, FValueFormat, ValueFrom, ValueTo);
  }
  const TTextSize s = TextExtentOfList(FFont, Text);
  TextW = s.cx;
  TextH = s.cy;
}

void TScaleSettings::CommonSizes() {
  PenW1 = RoundOr(TextH / 14.0, 1);
  // Uses the pen width just set: a TextH of 28 gives PenW1 = 2 and BarSpace = 4.
  BarSpace = PenW1 / 2 + 3;
}

void TScaleSettings::CalcSize(float ValueFrom, float ValueTo) {
  BuildLabels(ValueFrom, ValueTo, true);
  CommonSizes();
  Spacing = TextH / 3;
  sl1 = RoundOr(TextH / 1.4, 0);
  // For TextH = 14 the pen is 1 wide, the main tick 10 long and the sub tick 5; thicker pens get
  // relatively longer sub ticks.
  sl2 = PenW1 == 1 ? sl1 / 2 : RoundOr(sl1 / 1.4, 0);
  TotalWidth = TextW + sl1 + Spacing;
  minHeight = LogScale ? RoundOr(TextH * StepCount() * 1.4, 0) : RoundOr(static_cast<double>(TextH) * FSteps, 0);
}

void TScaleSettings::CalcHSize(float ValueFrom, float ValueTo) {
  BuildLabels(ValueFrom, ValueTo, false);
  CommonSizes();
  Spacing = TextH / 5;
  sl1 = RoundOr(TextH / 1.4, 0);
  sl2 = PenW1 == 1 ? sl1 / 2 : RoundOr(sl1 / 1.4, 0);
  // The factor 1.4 leaves room between neighbouring labels: five steps with a text width of 30
  // need 210 pixels.
  TotalWidth = RoundOr(TextW * StepCount() * 1.4, 0);
  minHeight = TextH / 2 + sl1 + Spacing;
}

void TScaleSettings::CalcRSize(float ValueFrom, float ValueTo) {
  BuildLabels(ValueFrom, ValueTo, false);
  CommonSizes();
  // Half the larger label side plus one keeps the ticks clear of labels centred on the scale
  // circle. Tick lengths are left to RoundLayout, which knows the radius.
  Spacing = std::max(TextW, TextH) / 2 + 1;
}

namespace {

TScaleLabel Label(const TGaugeFont& font, const std::string& text, TPoint anchor, int align) {
  // Measuring here fixes the box in the layout, so drawing can use its corner without aligning
  // again.
  const TTextSize s = MeasureText(font, text);
  const TPoint o = AlignedTextOrigin(anchor.X, anchor.Y, align, s);
  return TScaleLabel{text, anchor, align, TRect{o.X, o.Y, o.X + s.cx, o.Y + s.cy}};
}

int R(double x) { return RoundOr(x, 0); }

}  // namespace

TScaleLayout TScaleSettings::HorizLayout(const TRect& r) {
  TScaleLayout l;
  const int n = std::max(1, StepCount());
  const int sub = std::max(1, FSubSteps);
  const double pitch = static_cast<double>(r.Right - r.Left) / (n * sub);
  pos0 = r.Left;
  pos100 = R(r.Left + n * sub * pitch);
  // With labels above, the base line moves down by half a text height, the gap and the tick
  // length, the same sum as minHeight in CalcHSize.
  const int base = FPosLeftTop ? r.Top + TextH / 2 + Spacing + sl1 : r.Top;
  const int dir = FPosLeftTop ? -1 : 1;
  // NextListItem consumes the list, so it works on a copy and Text survives for the next layout.
  std::string rest = Text;
  for (int i = 0; i <= n; ++i) {
    // Computed from the left edge instead of by adding rounded steps, so rounding errors do not
    // build up.
    const double step = r.Left + i * sub * pitch;
    const int x = R(step);
    l.Ticks.push_back(TScaleLine{{x, base}, {x, base + dir * sl1}, PenW1, true});
    const std::string text = NextListItem(rest);
    l.Labels.push_back(FPosLeftTop ? Label(FFont, text, {x, r.Top}, 4) : Label(FFont, text, {x, r.Top + sl1 + Spacing}, 1));
    if (i == n) break;
    // Logarithmic sub ticks start at 1 because the logarithm of 0 is not finite, and their last
    // one falls on the next main tick. With five sub steps over 100 pixels they sit at about 30,
    // 60, 78, 90 and 100. Linear ones start on the main tick itself.
    for (int j = LogScale ? 1 : 0; LogScale ? j <= sub : j < sub; ++j) {
      const double at = LogScale ? step + pitch * sub * std::log10(j * 10.0 / sub) : step + j * pitch;
      const int sx = R(at);
      l.Ticks.push_back(TScaleLine{{sx, base}, {sx, base + dir * sl2}, PenW2, false});
    }
  }
  if (FDrawLine) l.BaseLine = TScaleLine{{pos0, base}, {pos100, base}, PenW1, false};
  return l;
}

TScaleLayout TScaleSettings::VertiLayout(const TRect& r) {
  TScaleLayout l;
  const int n = std::max(1, StepCount());
  const int sub = std::max(1, FSubSteps);
  const double pitch = static_cast<double>(r.Bottom - r.Top) / (n * sub);
  pos0 = r.Bottom;
  pos100 = R(r.Bottom - n * sub * pitch);
  const int base = FPosLeftTop ? r.Right : r.Left;
  const int dir = FPosLeftTop ? -1 : 1;
  // Ticks are computed from the bottom up but labels are read from the top down, so the rounded
  // heights are kept to pair them afterwards.
  std::vector<int> mains;
  for (int i = 0; i <= n; ++i) {
    const double step = r.Bottom - i * sub * pitch;
    const int y = R(step);
    mains.push_back(y);
    l.Ticks.push_back(TScaleLine{{base, y}, {base + dir * sl1, y}, PenW1, true});
    if (i == n) break;
    for (int j = LogScale ? 1 : 0; LogScale ? j <= sub : j < sub; ++j) {
      const double at = LogScale ? step - pitch * sub * std::log10(j * 10.0 / sub) : step - j * pitch;
      const int sy = R(at);
      l.Ticks.push_back(TScaleLine{{base, sy}, {base + dir * sl2, sy}, PenW2, false});
    }
  }
  // The list starts at the top.
  std::string rest = Text;
  for (int i = n; i >= 0; --i) {
    const std::string text = NextListItem(rest);
    const int y = mains[static_cast<std::size_t>(i)];
    l.Labels.push_back(FPosLeftTop ? Label(FFont, text, {r.Right - sl1 - Spacing + 1, y}, 5)
                                   : Label(FFont, text, {r.Left + sl1 + Spacing, y}, 3));
  }
  if (FDrawLine) l.BaseLine = TScaleLine{{base, pos0}, {base, pos100}, PenW1, false};
  return l;
}

TScaleLayout TScaleSettings::RoundLayout(TRect& r, double AlphaFrom, double Alpha) {
  TScaleLayout l;
  const int n = std::max(1, StepCount());
  const int sub = std::max(1, FSubSteps);
  TPoint c = RectCenter(r);
  // A width of 200, Spacing 16 and TextW 30 give 84 + 16 - 15 = 85, leaving half a label width at
  // either side.
  const int radius = (r.Width() - 2 * Spacing) / 2 + Spacing - TextW / 2;
  sl1 = radius / 8;
  sl2 = PenW1 == 1 ? sl1 / 2 : R(sl1 / 1.4);
  // Lowers the centre by half a text height so that a label at 12 o'clock, centred on the circle,
  // begins at r.Top.
  c.Y = r.Top + radius + TextH / 2;
  cp = c;
  l.Centre = c;
  l.Radius = radius;
  const int outer = radius - Spacing;     // the main ticks' outer end
  const int inner = outer - sl1;          // their inner end, where sub ticks start
  // Starts straight above the centre at the given distance and turns that point, so angle 0 is 12
  // o'clock.
  auto at = [&](int rad, double angle) { return RotatePoint(TPoint{c.X, c.Y - rad}, c, true, angle); };
  const double stepAngle = Alpha / n;
  std::string rest = Text;
  for (int i = 0; i <= n; ++i) {
    const double a = AlphaFrom + i * stepAngle;
    l.Ticks.push_back(TScaleLine{at(outer, a), at(inner, a), PenW1, true});
    const std::string text = NextListItem(rest);
    // On a full circle the last label would cover the first, so it is left out, though its tick is
    // still added.
    if (!(i == n && Alpha == 360)) l.Labels.push_back(Label(FFont, text, at(radius, a), 4));
    if (i == n) break;
    for (int j = 1; j < sub; ++j) {
      const double sa = LogScale ? a + stepAngle * std::log10(j * 10.0 / sub) : a + j * stepAngle / sub;
      // Sub ticks snap to whole degrees, while main ticks keep their exact angle.
      const double rounded = std::nearbyint(sa);
      l.Ticks.push_back(TScaleLine{at(inner, rounded), at(inner + sl2, rounded), 1, false});
    }
  }
  r = TRect{c.X - outer, c.Y - outer, c.X + outer, c.Y + outer};
  // The arc is taken from r before the one-pixel correction below, which therefore affects the
  // caller's rectangle but not the arc. DrawLayout does not draw this arc; it is handed on through
  // the layout and LinePos.
  TRect arc = r;
  ShrinkRect(arc, sl1);
  arc.Bottom += 1;
  l.ArcRect = arc;
  l.ArcEnd = at(inner, AlphaFrom + Alpha);
  l.ArcStart = at(inner, AlphaFrom);
  LinePos.Arc = arc;
  LinePos.End = l.ArcEnd;
  LinePos.Start = l.ArcStart;
  if (PenW1 == 1) {
    r.Left += 1;
    r.Top += 1;
  }
  return l;
}

void TScaleSettings::DrawLayout(TGaugeCanvas& can, const TScaleLayout& layout) {
  can.Pen.Color = FColor;
  can.Pen.Mode = TPenMode::pmCopy;
  for (const TScaleLine& t : layout.Ticks) {
    can.Pen.Width = t.Pen;
    can.MoveTo(t.A.X, t.A.Y);
    can.LineTo(t.B.X, t.B.Y);
  }
  if (layout.BaseLine) {
    can.Pen.Width = layout.BaseLine->Pen;
    can.MoveTo(layout.BaseLine->A.X, layout.BaseLine->A.Y);
    can.LineTo(layout.BaseLine->B.X, layout.BaseLine->B.Y);
  }
  can.Font.AssignFrom(FFont);
  // A clear brush keeps the text from painting a background over the ticks. The solid style and
  // pen width 1 are set again afterwards, but colour and font stay changed.
  can.Brush.Style = TBrushStyle::bsClear;
  for (const TScaleLabel& label : layout.Labels) can.TextOut(label.Box.Left, label.Box.Top, label.Text);
  can.Brush.Style = TBrushStyle::bsSolid;
  can.Pen.Width = 1;
}

void TScaleSettings::HorizScala(TGaugeCanvas& can, const TRect& r) { DrawLayout(can, HorizLayout(r)); }

void TScaleSettings::VertiScala(TGaugeCanvas& can, const TRect& r) { DrawLayout(can, VertiLayout(r)); }

void TScaleSettings::RoundScala(TGaugeCanvas& can, TRect& r, double AlphaFrom, double Alpha) {
  DrawLayout(can, RoundLayout(r, AlphaFrom, Alpha));
}

void TScaleSettings::ListFonts(TFontRegistry& registry) { registry.Add("Font", FFont); }

void TScaleSettings::AssignFrom(const TScaleSettings& s) {
  FColor = s.FColor;
  FPointerColor = s.FPointerColor;
  FDrawLine = s.FDrawLine;
  FFont.AssignFrom(s.FFont);
  FPosLeftTop = s.FPosLeftTop;
  FSteps = s.FSteps;
  FSubSteps = s.FSubSteps;
  FValueFormat = s.FValueFormat;
  FValueFormatLog = s.FValueFormatLog;
  // The fields are copied directly, so listeners are told here. LogScale, the labels and the
  // computed sizes are not copied.
  Change();
}
