/*
 * Paints a stack of horizontal bars and keeps the picture current as values arrive. A paint runs
 * CalcLayout for the text sizes, then PaintStatic for frame and names, which ends in DrawBars for
 * the full set. SetValues takes a shorter path: RedrawBars calls DrawBars for one bar directly on
 * the visible layer. Each strip is composed in the shared buffer lBuf2 by DrawStrip and then
 * copied. Drawing also records the rectangles that right-click selection and Layout() read, so
 * these are as fresh as the last drawing.
 */
#include "gauges/MultiHBar.h"

#include <algorithm>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>

#include "gauges/GaugeDrawing.h"
#include "settings/TextHelpers.h"

TMultiHBar::TMultiHBar(QWidget* parent) : TAbAnalogGControl(parent) {
  resize(400, 96);
  FixWidthHeightRatio = false;
  FOptions = TMultiHBarOption::opBevelInner | TMultiHBarOption::opBevelOuter | TMultiHBarOption::opBevelBars |
             TMultiHBarOption::opName1 | TMultiHBarOption::opName2;
  FFont.AssignFrom(TGaugeFont("Arial", 8, clBlack));
  FBevelInner.SetStyle(TBevelStyle::bsLowered);
  FBevelInner.SetSpacing(5);
  FBevelInner.SetWidth(2);
  FBevelInner.SetBevelLine(TBevelLine::blInner);
  FBevelOuter.SetSpacing(0);
  FBevelOuter.SetBevelLine(TBevelLine::blOuter);
  FBevelOuter.SetWidth(2);
  FBevelBars.SetSpacing(5);
  FBevelBars.SetBevelLine(TBevelLine::blOuter);
  FBevelBars.SetWidth(2);
  SignalSettings().SetName1("");
  SignalSettings().SetName2("");
  // The default handler calls the virtual method when the event arrives, so an override takes
  // effect. Assigning another handler replaces bar selection unless that handler calls
  // SelectBarOnRButtonUp itself.
  OnWMRButtonUp = [this](TMultiHBar*, TWMRButtonUp& m) { SelectBarOnRButtonUp(m); };
}

TMultiHBar::~TMultiHBar() = default;

// Copies the defaults whatever the UseDefault flags say, and returns the new bar's position. A
// negative IIndex leaves ChannelIndex at -1. Bars are held by pointer, so references to existing
// ones survive the growth of the vector.
int TMultiHBar::Add(int IIndex) {
  auto bar = std::make_unique<TBar>();
  bar->SignalSettings.AssignFrom(FDefault.SignalSettings);
  bar->SignalSettings.Recompute();
  bar->SectorSettings.AssignFrom(FDefault.SectorSettings);
  bar->BevelOuter.AssignFrom(FDefault.BevelOuter);
  bar->BevelValue.AssignFrom(FDefault.BevelValue);
  bar->BarSettings.AssignFrom(FDefault.BarSettings);
  if (IIndex >= 0) bar->ChannelIndex = IIndex;
  FBars.push_back(std::move(bar));
  Invalidate();
  return static_cast<int>(FBars.size()) - 1;
}

void TMultiHBar::Delete(int IIndex) {
  if (FBars.empty()) return;
  if (IIndex < 0) FBars.pop_back();
  else if (IIndex < static_cast<int>(FBars.size())) FBars.erase(FBars.begin() + IIndex);
  Invalidate();
}

void TMultiHBar::SetValues(int index, float Value) {
  if (index < 0 || index >= static_cast<int>(FBars.size())) return;
  TBar& bar = *FBars[static_cast<std::size_t>(index)];
  if (bar.Value() == Value) return;
  bar.SetValue(Value);
  // Inside a BeginValueUpdate bracket the value and its extremes are stored at once, and drawing
  // waits for EndValueUpdate.
  if (FValueUpdateCnt == 0) RedrawBars(index);
}

void TMultiHBar::EndValueUpdate() {
  --FValueUpdateCnt;
  // Brackets may nest, and the outermost end redraws the bars. The reset to 0 keeps an unmatched
  // call from leaving the counter negative, which would stop SetValues from drawing.
  if (FValueUpdateCnt <= 0) {
    FValueUpdateCnt = 0;
    RedrawBars(-1);
  }
}

void TMultiHBar::RedrawBars(int only) {
  // Without a valid static picture there is nothing to draw a strip onto, so a normal paint is
  // requested instead.
  if (!StaticValid() || !FEnabled) {
    update();
    return;
  }
  {
    // The inner scope destroys the canvas before update() schedules the layer to be shown.
    TGaugeCanvas can(VisibleLayer());
    DrawBars(can, FBarRect, only);
  }
  update();
}

void TMultiHBar::SetEnabled(bool v) {
  FEnabled = v;
  Invalidate();
}

void TMultiHBar::SetOptions(TMultiHBarOptions v) {
  FOptions = v;
  DoChange();
}

void TMultiHBar::SetAutoSize(bool v) {
  FAutoSize = v;
  DoChange();
}

void TMultiHBar::SetDefaultBar_SignalSettings(const TSignalSettings& s) {
  FDefault.SignalSettings.AssignFrom(s);
  FDefault.SignalSettings.Recompute();
  // With the flag off the new defaults reach just the bars added later. Changes made through the
  // reference from DefaultBar_SignalSettings() do not pass here, so existing bars do not receive
  // them by that route.
  if (!UseDefaultSignalSettings) return;
  for (auto& b : FBars) {
    b->SignalSettings.AssignFrom(s);
    b->SignalSettings.Recompute();
  }
  Invalidate();
}

void TMultiHBar::SetDefaultBar_Settings(const TBarSettings& s) {
  FDefault.BarSettings.AssignFrom(s);
  if (!UseDefaultBarSettings) return;
  for (auto& b : FBars) b->BarSettings.AssignFrom(s);
  Invalidate();
}

void TMultiHBar::SetUseDefaultSignalSettings(bool v) {
  UseDefaultSignalSettings = v;
  // Switching the flag on pushes the stored defaults into existing bars at once; switching it off
  // leaves the bars as they are.
  if (v) SetDefaultBar_SignalSettings(FDefault.SignalSettings);
}

void TMultiHBar::SetUseDefaultBarSettings(bool v) {
  UseDefaultBarSettings = v;
  if (v) SetDefaultBar_Settings(FDefault.BarSettings);
}

void TMultiHBar::CalcLayout() {
  TAbAnalogGControl::CalcLayout();
  sName1 = MeasureText(FFont, SignalSettings().Name1());
  sName2 = MeasureText(FFont, SignalSettings().Name2());
  const int O = (FOptions & TMultiHBarOption::opBevelOuter) ? FBevelOuter.TotalWidth : 0;
  const int I = (FOptions & TMultiHBarOption::opBevelInner) ? FBevelInner.TotalWidth : 0;
  const int B = FBevelBars.TotalWidth;
  const bool n1 = FOptions & TMultiHBarOption::opName1, n2 = FOptions & TMultiHBarOption::opName2;
  // With O 2, I 9, B 7 and two names 14 high, the minimum height is 4 + 28 + 18 + 14 = 64.
  min_h = 2 * O + (n1 ? sName1.cy : 0) + (n2 ? sName2.cy : 0) + 2 * I + 2 * B;
  min_w = 2 * O;
  if (n1) min_w = std::max(min_w, 2 * O + sName1.cx);
  if (n2) min_w = std::max(min_w, 2 * O + sName2.cx);
  if (FOptions & TMultiHBarOption::opBevelInner) min_w = std::max(min_w, 2 * I + ((n1 || n2) ? 2 * O : 0));
  min_w = std::max(min_w, 2 * O + 2 * I + 2 * B);
  if (FAutoSize) {
    // Auto size follows the minimum both ways, whereas the other branch only enlarges. The size is
    // touched just when it differs, as this runs at the start of each enabled paint.
    if (width() != min_w || height() != min_h) resize(min_w, min_h);
  } else if (width() < min_w || height() < min_h) {
    resize(std::max(width(), min_w), std::max(height(), min_h));
  }
}

void TMultiHBar::paintEvent(QPaintEvent* event) {
  // Must precede the base paint: PaintStatic uses the name sizes measured here, and the control
  // may still be resized.
  if (FEnabled) CalcLayout();
  TAbAnalogGControl::paintEvent(event);
}

void TMultiHBar::PaintStatic(TGaugeCanvas& can) {
  // Cleared first so that a disabled control reports no leftover rectangles or markers.
  layout_ = TGaugeLayout{};
  if (!FEnabled) return;
  FBarRect = TRect{0, 0, width(), height()};
  int offset = 0;
  if (FOptions & TMultiHBarOption::opBevelOuter) {
    FBevelOuter.PaintFilledBevel(can, FBarRect);
    offset = FBevelOuter.Spacing() / 2;
  }
  can.Font.AssignFrom(FFont);
  can.Brush.Style = TBrushStyle::bsClear;
  if (FOptions & TMultiHBarOption::opName2) {
    // Name 2 takes the bottom row before name 1 is placed, so name 1 ends up above it. What
    // remains of FBarRect is the space for the bars.
    FBarRect.Bottom -= sName2.cy;
    TextOutAligned(can, width() / 2, FBarRect.Bottom + offset, 1, SignalSettings().Name2());
  }
  if (FOptions & TMultiHBarOption::opName1) {
    FBarRect.Bottom -= sName1.cy;
    TextOutAligned(can, width() / 2, FBarRect.Bottom + offset, 1, SignalSettings().Name1());
  }
  can.Brush.Style = TBrushStyle::bsSolid;
  if (FOptions & TMultiHBarOption::opBevelInner) FBevelInner.PaintFilledBevel(can, FBarRect);
  layout_.Rects["BarRect"] = FBarRect;
  DrawBars(can, FBarRect, -1);
}

// An `only` of -1 draws the bars and the scale. For a single bar the geometry is still worked out
// from the whole set, because the columns depend on the widest texts, but just that strip is
// drawn.
void TMultiHBar::DrawBars(TGaugeCanvas& can, const TRect& R, int only) {
  const int n = static_cast<int>(FBars.size());
  if (n == 0 || only >= n || R.IsEmpty()) return;
  const TMultiBarPitch pitch =
      MultiBarPitch(R.Height(), n, AutoReSize, FDefault.BarSettings.minHeight(), MinBarHeight, MaxBarHeight, BarDistance);
  BarTotalWidth = pitch.Pitch;
  BarWidth = pitch.Height;
  if (pitch.MinHeight >= 0) MinHeight = pitch.MinHeight;
  const int H = pitch.Height;
  if (H <= 0) return;
  const int y0 = MultiBarTop(R, n, BarDistance, H);
  // The size follows the bar height, 18 giving -11, and overwrites any size set through
  // FontValue(); name and colour carry over.
  FFontValue.AssignFrom(TGaugeFont(FFontValue.Name(), -std::max(H - 7, 1), FFontValue.Color()));
  // Text widths are measured once per font; a single strip then costs only
  // its own drawing.
  const std::string fontKey = FFontValue.Name() + "/" + std::to_string(FFontValue.Size());
  if (fontKey != widthFont_) {
    widthCache_.clear();
    widthFont_ = fontKey;
  }
  auto width = [&](const std::string& text) {
    auto it = widthCache_.find(text);
    if (it != widthCache_.end()) return it->second;
    // Changing maxima keep producing new texts, so the cache is emptied once it holds more than
    // 4096 entries.
    if (widthCache_.size() > 4096) widthCache_.clear();
    const int w = MeasureText(FFontValue, text).cx;
    widthCache_.emplace(text, w);
    return w;
  };
  int valueW = 0, unitW = 0, nameW = 0;
  for (const auto& b : FBars) {
    // Measured from the largest value seen rather than the current one, so the column does not
    // shift with each change.
    valueW = std::max(valueW, width(FormatFloat(b->ValueFormat, b->MaxVal)));
    unitW = std::max(unitW, width(b->Dimension));
    nameW = std::max(nameW, width(b->ChannelName));
  }
  const TMultiBarColumns c = MultiBarColumns(R, width("0000"), width("0"), valueW, unitW, nameW);
  // One buffer serves the strips and the scale in turn; it is replaced when the size of the bar
  // area or the bar height changes.
  if (lBuf2.width() != R.Width() + 5 || lBuf2.height() != H + 4) lBuf2 = NewGaugeImage(R.Width() + 5, H + 4);
  std::vector<TRect>& bars = layout_.RectLists["Bars"];
  bars.resize(FBars.size());
  for (int i = 0; i < n; ++i) {
    TBar& bar = *FBars[static_cast<std::size_t>(i)];
    // Updated for bars that are not redrawn too, since the mouse hit test reads OuterRect.
    bar.OuterRect = MultiBarRect(R, c, y0, i, BarDistance, H);
    bars[static_cast<std::size_t>(i)] = bar.OuterRect;
    if (only < 0 || only == i) DrawStrip(can, bar, i, R, c, H);
  }
  if (only >= 0) return;
  // The common scale in the row under the last bar.
  const TRect last = MultiBarRect(R, c, y0, n, BarDistance, H);
  lBuf2.fill(ToQColor(FBevelInner.Color()));
  FScaleSettings.SetSteps(5);
  FScaleSettings.SetSubSteps(2);
  FScaleSettings.Spacing = 1;
  FScaleSettings.sl1 = 7;
  FScaleSettings.sl2 = 5;
  FScaleSettings.Font().AssignFrom(FFontValue);
  FScaleSettings.CalcHSize(0, 100);
  const int w = last.Width();
  // Labels need two thirds of TextW per step. With TextW 30 five steps take 100 pixels, so a bar
  // 90 wide falls back to two steps; steps times substeps stays 10. If the labels still do not
  // fit, the scale is left out.
  if (FScaleSettings.TextW * 2 / 3 * FScaleSettings.Steps() >= w) {
    FScaleSettings.SetSteps(2);
    FScaleSettings.SetSubSteps(5);
    FScaleSettings.CalcHSize(0, 100);
  }
  if (FScaleSettings.TextW * 2 / 3 * FScaleSettings.Steps() < w && MultiBarStripShown(last, H, R)) {
    {
      TGaugeCanvas sc(lBuf2);
      FScaleSettings.HorizScala(sc, TRect{3, 0, 3 + w, H});
    }
    can.Draw(R.Left - 3, last.Top - 3, lBuf2);
    layout_.Rects["Scale"] = TRect{R.Left, last.Top - 3, R.Left + w, last.Top + H + 1};
  }
}

void TMultiHBar::DrawStrip(TGaugeCanvas& can, TBar& bar, int index, const TRect& R, const TMultiBarColumns& c, int H) {
  // The buffer's pixel 0,0 stands for ox, oy in the control. Column positions are control
  // coordinates, so ox is subtracted for drawing in the buffer and added back for the layout
  // entries.
  const int ox = R.Left - 3, oy = bar.OuterRect.Top - 3;
  const int bw = bar.OuterRect.Width();
  lBuf2.fill(ToQColor(FBevelInner.Color()));
  TRect area{3, 3, bw, H};
  {
    TGaugeCanvas s(lBuf2);
    s.Pen.Color = bar.BorderColor;
    s.Pen.Width = bar.BorderWidth;
    if (bar.Highlighted()) {
      s.Pen.Color = clRed;
      s.Pen.Width = 2;
      s.Brush.Style = TBrushStyle::bsClear;
      s.Rectangle(1, 1, lBuf2.width() - 1, lBuf2.height() - 1);
      s.Brush.Style = TBrushStyle::bsSolid;
      // Restores the bar's own pen after the red highlight frame, so the drawing that follows does
      // not inherit it.
      s.Pen.Color = bar.BorderColor;
      s.Pen.Width = bar.BorderWidth;
    }
    s.Brush.Color = bar.BackColor;
    bar.BevelOuter.PaintFilledBevel(s, area);
    bar.BarSettings.Bevel().PaintFilledBevel(s, area);
    bar.BarSettings.BarRect = area;
    bar.BarSettings.PaintBar(s, bar.SignalSettings.GetPPT(bar.Value()));
    // The value box over the value and unit columns.
    TRect box{c.ValueStart - 3 - ox, 3, c.UnitStart + c.UnitWidth + 3 - ox, 3 + H - 3};
    s.Brush.Color = clSilver;
    s.Pen.Color = clBlack;
    bar.BevelValue.PaintFilledBevel(s, box);
    s.Brush.Color = clSilver;
    s.FillRect(box);
    // Markers are left out when the bar area is not wider than it is high. The minimum's stem
    // rises from below and the maximum's hangs from above, both ending at mid-height, so they stay
    // distinguishable on the same column.
    if (bar.ShowMinMax && area.Width() > area.Height()) {
      const float from = bar.SignalSettings.ValueFrom(), to = bar.SignalSettings.ValueTo();
      const int xmin = area.Left + MultiBarMarkerX(bar.MinVal, from, to, area.Width());
      const int xmax = area.Left + MultiBarMarkerX(bar.MaxVal, from, to, area.Width());
      const int mid = (area.Top + area.Bottom) / 2, top = area.Top, bottom = area.Bottom - 1;
      s.Brush.Color = 0xD0D0D0;
      s.Pen.Color = 0x202020;
      s.Pen.Width = 1;
      s.Polygon({{xmin - 4, bottom + 3}, {xmin + 4, bottom + 3}, {xmin + 4, bottom + 1}, {xmin + 1, bottom + 1},
                 {xmin + 1, mid}, {xmin - 1, mid}, {xmin - 1, bottom + 1}, {xmin - 4, bottom + 1}});
      s.Polygon({{xmax - 4, top - 3}, {xmax + 4, top - 3}, {xmax + 4, top - 1}, {xmax + 1, top - 1},
                 {xmax + 1, mid}, {xmax - 1, mid}, {xmax - 1, top - 1}, {xmax - 4, top - 1}});
      layout_.Points["MinMarker" + std::to_string(index)] = TPoint{ox + xmin, oy + bottom + 2};
      layout_.Points["MaxMarker" + std::to_string(index)] = TPoint{ox + xmax, oy + top - 2};
    }
    s.Font.AssignFrom(FFontValue);
    s.Font.SetColor(clBlack);
    s.Brush.Style = TBrushStyle::bsClear;
    // The value is anchored at its column's right edge, the unit and name at the left edge of
    // theirs.
    TextOutAligned(s, c.ValueStart + c.ValueWidth - ox, 2, 2, FormatFloat(bar.ValueFormat, bar.Value()));
    if (!bar.Dimension.empty()) TextOutAligned(s, c.UnitStart - ox, 2, 0, bar.Dimension);
    if (!bar.ChannelName.empty()) {
      s.Brush.Style = TBrushStyle::bsSolid;
      s.Brush.Color = FBevelInner.Color();
      TextOutAligned(s, c.NameStart - ox, 2, 0, bar.ChannelName);
    }
  }
  bar.HighlightChanged = false;
  layout_.RectLists["BarAreas"].resize(FBars.size());
  layout_.RectLists["BarAreas"][static_cast<std::size_t>(index)] =
      TRect{ox + area.Left, oy + area.Top, ox + area.Right, oy + area.Bottom};
  // The flag and the area list are already updated at this point, even for a strip that does not
  // fit. Such a strip is neither copied nor counted.
  if (!MultiBarStripShown(bar.OuterRect, H, R)) return;
  can.Draw(ox, oy, lBuf2);
  ++stripDraws_;
}

void TMultiHBar::SelectBarOnRButtonUp(TWMRButtonUp& m) {
  if (m.LeftButton || m.MiddleButton || m.Shift || m.Ctrl) return;
  std::vector<TRect> outer;
  for (const auto& b : FBars) outer.push_back(b->OuterRect);
  const int hit = MultiBarHit(outer, m.X, m.Y, width());
  // Passes the bar's position in FBars, not its ChannelIndex. The rectangles come from the last
  // drawing.
  if (hit >= 0 && OnSelectChannel) OnSelectChannel(this, hit);
}

void TMultiHBar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::RightButton) {
    TAbAnalogGControl::mouseReleaseEvent(event);
    return;
  }
  TWMRButtonUp m;
  const QPoint p = event->position().toPoint();
  m.X = p.x();
  m.Y = p.y();
  // On a release, Qt's buttons() no longer includes the released button, so these flags report
  // other buttons still held down.
  m.LeftButton = event->buttons() & Qt::LeftButton;
  m.MiddleButton = event->buttons() & Qt::MiddleButton;
  m.Shift = event->modifiers() & Qt::ShiftModifier;
  m.Ctrl = event->modifiers() & Qt::ControlModifier;
  if (OnWMRButtonUp) OnWMRButtonUp(this, m);
  if (m.Result != 0) return;
  // The menu of the control or of its parent opens on the release.
  QContextMenuEvent menu(QContextMenuEvent::Mouse, p, event->globalPosition().toPoint(), event->modifiers());
  // sendEvent delivers synchronously, so the flag is set just while this one request is handled.
  // The handler above runs first and can still prevent the menu through Result.
  menuFromRelease_ = true;
  QApplication::sendEvent(this, &menu);
  menuFromRelease_ = false;
}

void TMultiHBar::contextMenuEvent(QContextMenuEvent* event) {
  if (!menuFromRelease_) {
    // Accepting the event also keeps Qt from passing the request on to the parent, which would
    // open its menu too early.
    event->accept();  // the press-time request; the release opens the menu
    return;
  }
  TAbAnalogGControl::contextMenuEvent(event);
}
