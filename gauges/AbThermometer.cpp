/*
 * Draws a vertical bar gauge in two layers. PaintStatic lays out and paints bevels, captions,
 * value box, column and scales, then keeps a copy of the area around the column in BmpBuffer.
 * PaintMoving puts markers and bar on a fresh copy of that buffer and draws it back, which wipes
 * the previous level without repainting the rest. PaintDynamic does this during a full redraw, and
 * ValueChange does it directly on the visible layer between redraws, so the static part must have
 * run first.
 */
#include "gauges/AbThermometer.h"

#include "gauges/GaugeDrawing.h"
#include "gauges/GaugeMath.h"

namespace {
TLinearGaugeLook ThermometerLook() {
  TLinearGaugeLook look;
  look.Orientation = TGaugeOrientation::Vertical;
  look.Bits = TLinearGaugeBits{TThMetOption::opBevelInner, TThMetOption::opBevelOuter, TThMetOption::opValue,
                               TThMetOption::opName1,      TThMetOption::opName2,      TThMetOption::opUnit, 0};
  look.Options = kAllThMetOptions;
  look.ValueFontSize = 8;
  look.ValueFontColor = clBlue;
  look.ValueBevelColor = clBtnFace;
  return look;
}
}  // namespace

TAbThermometer::TAbThermometer(QWidget* parent) : TAbLinearGauge(parent, ThermometerLook()) {
  BeginUpdate();  // closed by Loaded; a thermometer built in code keeps it open
  FBarSettings.SetminWidth(3);
  FBarSettings.SetminHeight(100);
  FBarSettings.SetColor(clBlue);
  FBarSettings.SetBkColor(clBtnFace);
  FBarSettings.Bevel().SetSpacing(1);
  FBarSettings.Bevel().SetColor(clBtnFace);
  FBarSettings.Bevel().SetStyle(TBevelStyle::bsRaised);
  FScaleSettings.SetDrawLine(false);
  FScaleSettings.SetSubSteps(5);
  FScaleSettings.Font().SetSize(8);
  // The literal is split because a hex escape takes in as many hex digits as follow, and the C
  // would be read as one of them.
  SignalSettings().SetValueUnit("\xB0" "C");
  SignalSettings().SetValueFrom(-40);
  SignalSettings().SetValueTo(60);
  resize(108, 176);
  FixWidthHeightRatio = false;
}

void TAbThermometer::SetScaleSpacing(int v) {
  if (v == FScaleSpacing) return;
  FScaleSpacing = v;
  Invalidate();
}

void TAbThermometer::ListFonts(TFontRegistry& registry) {
  TAbLinearGauge::ListFonts(registry);
  registry.Descend(FBarSettings);
  registry.Descend(FScaleSettings);
}

void TAbThermometer::ParamChange(TAbObject* Sender) {
  TAnalogValueModel::ParamChange(Sender);
  // The place of value zero on the 0 to 1000 range of the bar, which moves whenever the range
  // does; from -40 to 60 it is 400 on a linear scale.
  FBarSettings.ppt0 = SignalSettings().GetPPT(0);
  Invalidate();
}

void TAbThermometer::LogScaleChange() {
  FScaleSettings.LogScale = LogScale();
  Invalidate();
}

void TAbThermometer::CalcLayout() {
  TAbGraphicState::CalcLayout();
  sName1 = MeasureText(FFont, SignalSettings().Name1());
  sName2 = MeasureText(FFont, SignalSettings().Name2());
  // Measured from the size string and not from the current value, so the box keeps its size while
  // the value changes.
  sSize = MeasureText(FFontValue, SignalSettings().ValueSizeStr);
  sUnit = MeasureText(FFontValue, SignalSettings().ValueUnit());
  if (!(FOptions & TThMetOption::opUnit)) sUnit.cx = 0;
  FScaleSettings.LogScale = LogScale();
  FScaleSettings.CalcSize(SignalSettings().ValueFrom(), SignalSettings().ValueTo());
  FBarSettings.ValueUnit = SignalSettings().ValueUnit();
}

void TAbThermometer::PaintStatic(TGaugeCanvas& can) {
  layout_ = TGaugeLayout{};
  isToSmall = false;
  // A one-pixel buffer marks that there is nothing to restore: if the method returns early below,
  // PaintMoving sees the width of 1 and leaves the column out.
  BmpBuffer = NewGaugeImage(1, 1);
  CalcLayout();
  TRect r{0, 0, width(), height()};
  const int hs = PaintOuterBevel(can, r);
  PaintNames(can, r, hs);
  if (FOptions & TThMetOption::opValue) {
    PaintValueBox(can, r, sSize, sSize.cy / 3);
    r.Top += rValue.Height() + FBevelOuter.Spacing();
    layout_.Rects["ValueText"] = rValueText;
  }
  can.Font.AssignFrom(FScaleSettings.Font());
  if (FOptions & TThMetOption::opBevelInner) {
    FBevelInner.PaintFilledBevel(can, r);
  } else {
    const int d = (can.TextHeight("X") / 2) / 2;
    r.Top += d;
    r.Bottom -= d;
  }
  rBuffer = r;
  if (r.Width() < 2 || r.Height() < 2) {
    isToSmall = true;
    return;
  }
  // The negative amount enlarges the rectangle, so the buffer also covers the spacing strip inside
  // the bevel.
  ShrinkRect(rBuffer, -FBevelInner.Spacing());
  // The column, centred, the height of what remains.
  const int d = 2 * FBarSettings.Bevel().TotalWidth + FBarSettings.minWidth();
  // With minWidth 3 and a bevel TotalWidth of 3, d is 9, and in a gauge 108 wide the column runs
  // from 49 to 58.
  const int left = (width() - d) / 2;
  rColumn = TRect{left, r.Top, left + d, r.Bottom};
  TRect inside = rColumn;
  FBarSettings.Bevel().PaintFilledBevel(can, inside);
  FBarSettings.BarRect = inside;
  // The two mirrored scales: ticks reach ScaleSpacing − 1 pixels into the
  // column from either side.
  FScaleSettings.CalcSize(SignalSettings().ValueFrom(), SignalSettings().ValueTo());
  // The sides are crossed on purpose: the left edge is counted from the right side of the column
  // and the right edge from its left. For an inside of 52 to 55 and a spacing of 2, both come to
  // 53. The bottom is the last row inside, the row where PaintMoving puts level 0.
  rScale = TRect{inside.Right - FScaleSpacing, inside.Top, inside.Left + FScaleSpacing - 1, inside.Bottom - 1};
  // Switching sides for the two drawings is no change of the settings.
  TNotifyEvent wired = std::move(FScaleSettings.OnChange);
  // A moved-from handler is in an unspecified state, so it is cleared explicitly; otherwise the
  // setter calls below could raise a change notice in the middle of painting. Any exit added
  // before the handler is put back would lose it.
  FScaleSettings.OnChange = nullptr;
  FScaleSettings.SetPosLeftTop(true);
  const TScaleLayout leftScale = FScaleSettings.VertiLayout(rScale);
  FScaleSettings.DrawLayout(can, leftScale);
  FScaleSettings.SetPosLeftTop(false);
  const TScaleLayout rightScale = FScaleSettings.VertiLayout(rScale);
  FScaleSettings.DrawLayout(can, rightScale);
  FScaleSettings.OnChange = std::move(wired);
  layout_.Labels = leftScale.Labels;
  layout_.Labels.insert(layout_.Labels.end(), rightScale.Labels.begin(), rightScale.Labels.end());
  // Copied after column and scales are drawn, so that the buffer holds them, and before any bar or
  // marker, which must not become part of it.
  BmpBuffer = CopyBackground(can, rBuffer);
  // The same bar area in buffer coordinates, since PaintMoving draws on the buffer copy and not on
  // the control.
  barInBuffer_ = TRect{inside.Left - rBuffer.Left, inside.Top - rBuffer.Top,
                       inside.Left - rBuffer.Left + FBarSettings.minWidth(), inside.Bottom - rBuffer.Top};
  layout_.Rects["Column"] = rColumn;
  layout_.Rects["Bar"] = TRect{barInBuffer_.Left + rBuffer.Left, barInBuffer_.Top + rBuffer.Top,
                               barInBuffer_.Right + rBuffer.Left, barInBuffer_.Bottom + rBuffer.Top};
  layout_.Rects["Buffer"] = rBuffer;
}

void TAbThermometer::PaintMoving(TGaugeCanvas& can) {
  if (!isToSmall && BmpBuffer.width() > 1) {
    // Drawing goes to a copy, because BmpBuffer has to stay free of bar and markers for the next
    // value.
    QImage img = BmpBuffer.copy();
    {
      TGaugeCanvas pc(img);
      const TRect& b = barInBuffer_;
      // The height less one makes 0 the bottom row and 1000 the top row: a bar 101 high gives k =
      // 0.1, so 400 lies 40 rows above the bottom one.
      const double k = (b.Height() - 1) / 1000.0;
      auto level = [&](int ppt) { return b.Bottom - 1 - RoundOr(ppt * k, 0); };
      const int L1 = FScaleSettings.sl1;
      const int R = b.Right;
      auto marker = [&](bool isMax, int ppt, TColor own, bool visible) {
        if (!visible) return;
        TColor c = own;
        if (MinMax().UseSectorCol()) SectorSettings().CheckSectorColor(ppt, c);
        const int y = level(ppt);
        pc.Pen.Color = clBlack;
        pc.Brush.Style = TBrushStyle::bsSolid;
        pc.Brush.Color = c;
        // The flat edge lies on the marked level; the maximum's triangle extends upwards from it
        // and the minimum's downwards, so the two do not overlap when both levels are equal.
        pc.Polygon({{R, y}, {R + L1, y}, {R + L1, isMax ? y - L1 / 2 : y + L1 / 2}});
        layout_.Points[isMax ? "MaxMarker" : "MinMarker"] =
            TPoint{R + L1 - 2 + rBuffer.Left, (isMax ? y - 2 : y + 2) + rBuffer.Top};
      };
      // Removed first, so that a marker that has been hidden leaves no old point in the layout.
      layout_.Points.erase("MinMarker");
      layout_.Points.erase("MaxMarker");
      marker(false, MinPPT, MinMax().MinColor(), MinMax().MinVisible());
      marker(true, MaxPPT, MinMax().MaxColor(), MinMax().MaxVisible());
      FBarSettings.Value = ValueStr;
      const bool inSector = InSector1 || InSector2 || InSector3;
      FBarSettings.SectorCol =
          ((FBarSettings.Options() & opUseSectorCol) && inSector) ? ActSectorCol : FBarSettings.Color();
      FBarSettings.BarRect = b;
      FBarSettings.PaintBar(pc, PPT);
      layout_.Points["Level"] = TPoint{b.Left + b.Width() / 2 + rBuffer.Left, level(PPT) + rBuffer.Top};
    }
    can.Draw(rBuffer.Left, rBuffer.Top, img);
  }
  // Stands outside the size check, so the value text is still drawn when there is no room for the
  // column.
  if (FOptions & TThMetOption::opValue) PaintValueText(can);
}

void TAbThermometer::PaintDynamic(TGaugeCanvas& can) {
  if (!ChannelPresent) return;
  // While this is set, a ValueChange reached from the base call does not paint on the visible
  // layer; the moving parts go on the canvas passed in.
  painting_ = true;
  TAnalogValueModel::ValueChange();
  painting_ = false;
  PaintMoving(can);
}

void TAbThermometer::ValueChange() {
  if (!ChannelPresent) return;
  TAnalogValueModel::ValueChange();
  // Without a valid static part there is no background to restore; the next full redraw then
  // paints the new value.
  if (painting_ || !StaticValid() || !ControlVisible()) return;
  {
    TGaugeCanvas can(VisibleLayer());
    PaintMoving(can);
  }
  update();
}
