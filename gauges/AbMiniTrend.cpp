/*
 * Scrolls two signals through an off-screen picture and sets that picture between scales, legends
 * and caption. The value setters just store numbers; WMFlash later shifts the picture left, adds
 * the newest strip and hands it to ShowPicture. RebuildCurveArea starts the picture afresh and
 * derives the timer interval on the way. PaintStatic works out the room left for the curves and
 * sets the Painting flag, which keeps ticks and ShowPicture off the picture meanwhile.
 */
#include "gauges/AbMiniTrend.h"

#include <algorithm>

#include <QPainter>

#include "gauges/GaugeClock.h"
#include "gauges/GaugeDrawing.h"
#include "gauges/GaugeMath.h"
#include "settings/TextHelpers.h"

namespace {
constexpr int kMinSide = 150;
constexpr std::int32_t kFirstPulse = 200;

// Maps a value to its digit along the signal's straight line and clamps before narrowing. With
// ValueFrom 0, DigitalFrom 0 and 10 digits per unit, 70 gives 700, while 5000 gives 50000 and is
// held at 32767 instead of wrapping to a negative number.
std::int16_t DigitOf(const TSignalSettings& s, float x) {
  const std::int32_t d = RoundOr(s.DigitalFrom() + (static_cast<double>(x) - s.ValueFrom()) * s.DigitPerValue, 0);
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(d, -32768, 32767));
}

float ValueOf(const TSignalSettings& s, std::int16_t d) {
  return static_cast<float>((d - s.DigitalFrom()) * s.ValuePerDigit + s.ValueFrom());
}
}  // namespace

TAbMiniTrend::TAbMiniTrend(QWidget* parent) : TAbGraphicControl(parent) {
  resize(400, 300);
  // The picture must exist before the setters below run, because RebuildCurveArea takes its width
  // and height from it and draws on it.
  FTrendBmp = NewGaugeImage(400, 300, FBkColor);
  for (TSignalSettings* s : {&FSignalSettingsCh1, &FSignalSettingsCh2}) {
    s->SetName1("Name1");
    s->SetName2("Name2");
    s->SetValueFormat("##0");
    s->Recompute();
  }
  FBevelInner.SetStyle(TBevelStyle::bsLowered);
  FBevelInner.SetSpacing(0);
  FBevelInner.SetWidth(2);
  FBevelInner.SetBevelLine(TBevelLine::blNone);
  FBevelOuter.SetSpacing(10);
  FBevelOuter.SetWidth(2);
  FBevelOuter.SetBevelLine(TBevelLine::blOuter);
  FCaptionFont.SetStyle(fsUnderline);
  FOptions = kAllMiniTrendOptions;
  SetDigitCh1(700);
  SetDigitCh2(300);
  // No update bracket is open: these setters rebuild the curve area and
  // compute the interval while Flow is still off.
  SetTimeScale(5);
  SetBkColor(clBlack);
  SetGridColor(clBtnShadow);
  SetTimeLineColor(clFuchsia);
  SetSignalColorCh1(0x00FF00);
  SetSignalColorCh2(0x00FFFF);
  TimeStamp = 5;
  // The interval computed above is needed here: with FInterval still 0, ApplyInterval would return
  // without registering the timer.
  SetFlow(true);
}

TAbMiniTrend::~TAbMiniTrend() { FlashTimerRemove(this); }

void TAbMiniTrend::Loaded() {
  TNotifyEvent toParamChange = [this](TAbObject* Sender) { ParamChange(Sender); };
  FSignalSettingsCh1.OnChange = toParamChange;
  FSignalSettingsCh2.OnChange = toParamChange;
  FBevelInner.OnChange = toParamChange;
  FBevelOuter.OnChange = toParamChange;
  EndUpdate();
}

void TAbMiniTrend::ParamChange(TAbObject* Sender) {
  TAbGraphicControl::ParamChange(Sender);
  Invalidate();
}

void TAbMiniTrend::SetCaptionFont(const TGaugeFont& f) {
  FCaptionFont.AssignFrom(f);
  DoChange();
}

void TAbMiniTrend::SetCaption(const std::string& v) {
  if (v == FCaption) return;
  FCaption = v;
  if (UpdateCount() == 0) ParamChange(this);
}

// Keeps digit and value in step but draws nothing. WMFlash reads FValueCh1 at its tick, so of
// several writes between two ticks just the last reaches the curve.
void TAbMiniTrend::SetDigitCh1(std::int16_t d) {
  FDigitCh1 = d;
  FValueCh1 = ValueOf(FSignalSettingsCh1, d);
}

void TAbMiniTrend::SetDigitCh2(std::int16_t d) {
  FDigitCh2 = d;
  FValueCh2 = ValueOf(FSignalSettingsCh2, d);
}

void TAbMiniTrend::SetValueCh1(float x) {
  FValueCh1 = x;
  FDigitCh1 = DigitOf(FSignalSettingsCh1, x);
}

void TAbMiniTrend::SetValueCh2(float x) {
  FValueCh2 = x;
  FDigitCh2 = DigitOf(FSignalSettingsCh2, x);
}

void TAbMiniTrend::SetTimeScale(std::int16_t v) {
  if (v <= 0) return;
  FTimeScale = v;
  if (UpdateCount() == 0) RebuildCurveArea();
}

// Pixels already drawn can't be recoloured, so a colour change restarts the picture and its
// history. alsoChange is true for the two curve colours, which PaintStatic also uses to fill the
// legend boxes.
void TAbMiniTrend::SetColorProp(TColor& field, TColor v, bool alsoChange) {
  field = v;
  if (UpdateCount() != 0) return;
  RebuildCurveArea();
  if (alsoChange) DoChange();
}

void TAbMiniTrend::SetGridColor(TColor v) { SetColorProp(FGridColor, v, false); }
void TAbMiniTrend::SetTimeLineColor(TColor v) { SetColorProp(FTimeLineColor, v, false); }
void TAbMiniTrend::SetBkColor(TColor v) { SetColorProp(FBkColor, v, false); }
void TAbMiniTrend::SetSignalColorCh1(TColor v) { SetColorProp(FSignalColorCh1, v, true); }
void TAbMiniTrend::SetSignalColorCh2(TColor v) { SetColorProp(FSignalColorCh2, v, true); }

void TAbMiniTrend::SetOptions(TMiniTrendOptions v) {
  FOptions = v & kAllMiniTrendOptions;
  if (UpdateCount() != 0) return;
  RebuildCurveArea();
  DoChange();
}

void TAbMiniTrend::SetFlow(bool v) {
  FFlow = v;
  ApplyInterval(FInterval);
}

// Stores the interval and registers or removes the timer to match FFlow; a t of 0 or less changes
// nothing. With t = 1000 the timer starts at 200 and FFirstPuls makes WMFlash switch to 1000 on
// the first tick; with t = 150 it is registered at 150 directly.
void TAbMiniTrend::ApplyInterval(std::int32_t t) {
  if (t <= 0) return;
  FInterval = t;
  if (!FFlow) {
    FlashTimerRemove(this);
    return;
  }
  if (t <= kFirstPulse) {
    FlashTimerAdd(this, t);
  } else {
    // The first tick comes soon, then the real rhythm.
    FlashTimerAdd(this, kFirstPulse);
    FFirstPuls = true;
  }
  TimeStamp = 5;
}

// The steps depend on one another: the grid follows from width and time scale, the interval from
// the grid, and the label's time division from FInterval, which ApplyInterval sets.
void TAbMiniTrend::RebuildCurveArea() {
  const int W = FTrendBmp.width(), H = FTrendBmp.height();
  FTrendBmp.fill(ToQColor(FBkColor));
  FyLastPosCh1 = FyLastPosCh2 = H;
  FGrid = MiniTrendGrid(W, FTimeScale);
  ApplyInterval(MiniTrendInterval(FGrid, FTimeScale));
  FTimeDiv = MiniTrendTimeDiv(FGrid, FInterval);
  {
    TGaugeCanvas can(FTrendBmp);
    can.Font.AssignFrom(FFont);
    can.Brush.Color = FBkColor;
    if (FOptions & TMiniTrendOption::opGrid) {
      can.Pen.Color = FGridColor;
      for (int i = 1; i <= 9; ++i) {
        // Nine inner lines split the height into tenths; with H = 300 the first lies at row 30 and
        // the ninth at 269. WMFlash reuses the stored rows to extend the lines without a break.
        Gridy[i] = RoundOr((H - 1) / 10.0 * i, 0);
        can.MoveTo(0, Gridy[i]);
        can.LineTo(W, Gridy[i]);
      }
      for (int j = 1; j <= 10; ++j) {
        can.Pen.Color = (j == 5 && (FOptions & TMiniTrendOption::opTimeLine)) ? FTimeLineColor : FGridColor;
        const int x = W - j * FGrid.GridX_Pixel;
        can.MoveTo(x, 0);
        can.LineTo(x, H);
      }
    }
    can.Font.SetColor(FTimeLineColor);
    TextOutAligned(can, W, H - 3, 8, MiniTrendTimeLabel(FTimeDiv, GaugeNow()));
  }
  // With the grid on, a full count makes the first tick draw a vertical line at once.
  Count = FGrid.GridX_Pixel;
  if (!FirstDraw) ShowPicture();
}

// Writes the curves straight into the finished layer, so a tick needs no new scales or legends.
// Without a valid static picture it just asks for a repaint.
void TAbMiniTrend::ShowPicture() {
  if (Painting) return;  // the paint under way shows it
  if (StaticValid()) {
    QPainter p(&VisibleLayer());
    p.drawImage(xOrg, yOrg, FTrendBmp);
  }
  update();
}

void TAbMiniTrend::WMFlash(std::int32_t, std::int32_t) {
  if (FFirstPuls) {
    FlashTimerAdd(this, FInterval);
    FFirstPuls = false;
  }
  if (Painting) return;
  const int W = FTrendBmp.width(), H = FTrendBmp.height();
  const int n = FGrid.PixelNo;
  QImage work = NewGaugeImage(W, H, FBkColor);
  const int y1 = MiniTrendRow(FValueCh1, FSignalSettingsCh1.ValueFrom(), FSignalSettingsCh1.TotalValue, H);
  const int y2 = MiniTrendRow(FValueCh2, FSignalSettingsCh2.ValueFrom(), FSignalSettingsCh2.TotalValue, H);
  {
    TGaugeCanvas can(work);
    can.Font.AssignFrom(FFont);
    can.Draw(-n, 0, FTrendBmp);
    can.Brush.Color = FBkColor;
    can.FillRect(TRect{W - n, 0, W, H});
    // Grid steps are counted in pixels: with a step of 40 and n = 2, a line comes every 20 ticks.
    // The test below uses >= because n need not divide the step.
    Count += n;
    if (FOptions & TMiniTrendOption::opGrid) {
      if (Count >= FGrid.GridX_Pixel) {
        ++TimeStamp;
        can.Pen.Color = FGridColor;
        // TimeStamp runs from 1 to 4 for plain lines and reaches 5 on the time line, which sets it
        // back to 0.
        if (TimeStamp > 4 && (FOptions & TMiniTrendOption::opTimeLine)) {
          can.Pen.Color = FTimeLineColor;
          can.Font.SetColor(FTimeLineColor);
          TextOutAligned(can, W, H - 3, 8, MiniTrendTimeLabel(FTimeDiv, GaugeNow()));
          TimeStamp = 0;
        }
        can.MoveTo(W - 1, 0);
        can.LineTo(W - 1, H);
        Count = 0;
      }
      can.Pen.Color = FGridColor;
      for (int i = 1; i <= 9; ++i) {
        can.MoveTo(W - n, Gridy[i]);
        can.LineTo(W, Gridy[i]);
      }
    }
    can.Pen.Color = FSignalColorCh1;
    // A step curve: along the old level, then straight up or down to the new one. With W = 400 and
    // n = 2 it starts at column 397, where the scroll has moved the former last column 399.
    can.MoveTo(W - n - 1, FyLastPosCh1);
    can.LineTo(W - 1, FyLastPosCh1);
    can.LineTo(W - 1, y1);
    can.Pen.Color = FSignalColorCh2;
    can.MoveTo(W - n - 1, FyLastPosCh2);
    can.LineTo(W - 1, FyLastPosCh2);
    can.LineTo(W - 1, y2);
  }
  FyLastPosCh1 = y1;
  FyLastPosCh2 = y2;
  FTrendBmp = std::move(work);
  // The history moves on even while the control is hidden; just the display waits.
  if (ControlVisible() || DesignState()) ShowPicture();
}

void TAbMiniTrend::paintEvent(QPaintEvent* event) {
  if (Painting) return;
  if (width() < kMinSide || height() < kMinSide) resize(std::max(width(), kMinSide), std::max(height(), kMinSide));
  TAbGraphicControl::paintEvent(event);
}

// R starts as the whole control and each part cuts off its share; what remains is the curve area.
// Changing the order moves the parts that follow.
void TAbMiniTrend::PaintStatic(TGaugeCanvas& can) {
  Painting = true;
  TRect R{0, 0, width(), height()};
  if (FOptions & TMiniTrendOption::opBevelOuter) FBevelOuter.PaintFilledBevel(can, R);
  const int spacing = FBevelOuter.Spacing();
  can.Brush.Style = TBrushStyle::bsClear;
  if (FOptions & TMiniTrendOption::opCaption) {
    can.Font.AssignFrom(FCaptionFont);
    const TTextSize ts = can.TextExtent(FCaption);
    can.TextOut(width() / 2 - ts.cx / 2, R.Top, FCaption);
    R.Top += ts.cy + spacing;
  }
  can.Font.AssignFrom(FFont);
  const int h = can.TextHeight("H");
  const int legendRow = R.Bottom;
  if (FOptions & (TMiniTrendOption::opSignDescCh1 | TMiniTrendOption::opSignDescCh2)) R.Bottom -= h + spacing;
  int col1 = 0, col2 = 0;
  auto scaleWidth = [&](TSignalSettings& s) {
    return std::max(can.TextWidth(FormatFloat(s.ValueFormat(), s.ValueTo())),
                    can.TextWidth(FormatFloat(s.ValueFormat(), s.ValueFrom())));
  };
  if (FOptions & TMiniTrendOption::opScaleCh1) {
    const int w = scaleWidth(FSignalSettingsCh1);
    col1 = R.Left + w / 2;
    // The label takes w pixels, and the further 12 hold the 10-pixel tick marks drawn left of
    // R.Left.
    R.Left += w + 12;
  }
  if (FOptions & TMiniTrendOption::opScaleCh2) {
    const int w = scaleWidth(FSignalSettingsCh2);
    col2 = R.Right - w / 2;
    R.Right -= w + 12;
  }
  if (FOptions & (TMiniTrendOption::opScaleCh1 | TMiniTrendOption::opScaleCh2)) {
    if (!(FOptions & TMiniTrendOption::opCaption)) R.Top += h / 3;
    R.Bottom -= h / 2;
  }
  if (FOptions & TMiniTrendOption::opBevelInner) FBevelInner.PaintFilledBevel(can, R);
  const int outer = (FOptions & TMiniTrendOption::opBevelOuter) ? FBevelOuter.TotalWidth : 0;
  auto legend = [&](TSignalSettings& s, TColor colour, bool right, const char* ch) {
    const std::string text = std::string(ch) + " : " + s.Name1() + " - " + s.Name2();
    can.Brush.Style = TBrushStyle::bsSolid;
    can.Brush.Color = colour;
    can.Pen.Color = FBkColor;
    if (!right) {
      const int x0 = outer;
      can.Rectangle(x0, legendRow - h + 1, x0 + h - 2, legendRow - 1);
      can.Brush.Style = TBrushStyle::bsClear;
      TextOutAligned(can, x0 + h + 3, legendRow, 6, text);
    } else {
      const int x0 = width() - outer;
      can.Rectangle(x0 - h + 2, legendRow - h + 1, x0, legendRow - 1);
      can.Brush.Style = TBrushStyle::bsClear;
      TextOutAligned(can, x0 - h - 3, legendRow, 8, text);
    }
  };
  if (FOptions & TMiniTrendOption::opSignDescCh1) legend(FSignalSettingsCh1, FSignalColorCh1, false, "Ch1");
  if (FOptions & TMiniTrendOption::opSignDescCh2) legend(FSignalSettingsCh2, FSignalColorCh2, true, "Ch2");
  can.Brush.Style = TBrushStyle::bsClear;
  can.Pen.Color = clBlack;
  auto scale = [&](TSignalSettings& s, bool right, int col) {
    for (int i = 0; i <= 10; ++i) {
      // Same tenths as the grid rows in RebuildCurveArea, so ticks and grid lines meet; 0 and 10
      // add the two edges.
      const int y = RoundOr((R.Height() - 1) / 10.0 * i + R.Top, R.Top);
      const int x = right ? R.Right : R.Left - 10;
      can.MoveTo(x, y);
      can.LineTo(x + 10, y);
    }
    TextOutAligned(can, col, R.Top, 4, FormatFloat(s.ValueFormat(), s.ValueTo()));
    TextOutAligned(can, col, R.Top + h, 4, s.ValueUnit());
    TextOutAligned(can, col, R.Bottom, 4, FormatFloat(s.ValueFormat(), s.ValueFrom()));
  };
  if (FOptions & TMiniTrendOption::opScaleCh1) scale(FSignalSettingsCh1, false, col1);
  if (FOptions & TMiniTrendOption::opScaleCh2) scale(FSignalSettingsCh2, true, col2);
  FScaleRect = R;
  // At least one pixel each way, since a QImage without extent is null and can't be painted on.
  const int rw = std::max(R.Width(), 1), rh = std::max(R.Height(), 1);
  if (FTrendBmp.width() != rw || FTrendBmp.height() != rh) {
    FTrendBmp = NewGaugeImage(rw, rh, FBkColor);
    xOrg = R.Left;
    yOrg = R.Top;
    // The picture is the history: a new size loses it.
    RebuildCurveArea();
  }
  xOrg = R.Left;
  yOrg = R.Top;
  Painting = false;
}

void TAbMiniTrend::PaintDynamic(TGaugeCanvas& can) {
  can.Draw(xOrg, yOrg, FTrendBmp);
  FirstDraw = false;
}

TGaugeLayout TAbMiniTrend::Layout() const {
  TGaugeLayout l;
  l.Rects["Curves"] = TRect{xOrg, yOrg, xOrg + FTrendBmp.width(), yOrg + FTrendBmp.height()};
  return l;
}
