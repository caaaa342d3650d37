/*
 * Draws two signals as a cross over a map picture and refreshes it from the flash timer. A tick
 * enters WMFlash, which has RedrawPoint cut the plot out of the map and add tail, cross and origin
 * marks, and then copies the piece into the visible layer; PaintDynamic uses RedrawPoint in the
 * same way on a full paint. The cross is held in coordinates of that piece, so FxyRect has to be
 * added to place it on the control. The Painting flag keeps one redraw from starting inside
 * another.
 */
#include "gauges/AbOperatingPoint.h"

#include <algorithm>

#include <QPainter>

#include "gauges/GaugeDrawing.h"
#include "gauges/GaugeMath.h"

namespace {
// With DigitalFrom 0, ValueFrom -50 and 10 digits per unit, 20 gives 700. The clamp comes before
// the cast, so a far-off value stops at 32767 or -32768 and doesn't change sign.
std::int16_t AbOperatingPointDigitOf(const TSignalSettings& s, float x) {
  const std::int32_t d = RoundOr(s.DigitalFrom() + (static_cast<double>(x) - s.ValueFrom()) * s.DigitPerValue, 0);
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(d, -32768, 32767));
}

float AbOperatingPointValueOf(const TSignalSettings& s, std::int16_t d) {
  return static_cast<float>((d - s.DigitalFrom()) * s.ValuePerDigit + s.ValueFrom());
}

TRect Widened(const TRect& r, int d) { return TRect{r.Left - d, r.Top - d, r.Right + d, r.Bottom + d}; }
}  // namespace

// Clamps each edge to the 16-bit fields, 40000 to 32767 for instance, and sends no change notice.
void TIndRect::SetxyRect(const TRect& r) {
  auto small = [](int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); };
  Left = small(r.Left);
  Top = small(r.Top);
  Right = small(r.Right);
  Bottom = small(r.Bottom);
}

TAbOperatingPoint::TAbOperatingPoint(QWidget* parent) : TAbGraphicControl(parent) {
  BeginUpdate();  // closed by Loaded
  resize(150, 150);
  FIndRect.SetxyRect(TRect{4, 4, 146, 146});
  FSignalSettingsX.Recompute();
  FSignalSettingsY.Recompute();
}

TAbOperatingPoint::~TAbOperatingPoint() { FlashTimerRemove(this); }

void TAbOperatingPoint::Loaded() {
  TNotifyEvent toParamChange = [this](TAbObject* Sender) { ParamChange(Sender); };
  FSignalSettingsX.OnChange = toParamChange;
  FSignalSettingsY.OnChange = toParamChange;
  EndUpdate();
  FlashTimerAdd(this, FInterval);
}

void TAbOperatingPoint::ParamChange(TAbObject* Sender) {
  TAbGraphicControl::ParamChange(Sender);
  Invalidate();
}

void TAbOperatingPoint::SetInterval(std::int16_t v) {
  if (v < 50) return;
  FInterval = v;
  FlashTimerAdd(this, v);
}

// A map sets the control's size and resets the plot to a 4-pixel margin, so 640 by 480 gives 4, 4,
// 636, 476; a plot of one's own has to be set after the picture. A null picture removes the map
// and leaves size and plot as they are.
void TAbOperatingPoint::SetCharacteristicBMP(const QImage& picture) {
  FCharacteristicBMP = picture.isNull() ? QImage() : picture.convertToFormat(kGaugeImageFormat);
  if (!FCharacteristicBMP.isNull()) {
    resize(FCharacteristicBMP.width(), FCharacteristicBMP.height());
    const TRect r{4, 4, FCharacteristicBMP.width() - 4, FCharacteristicBMP.height() - 4};
    FIndRect.SetxyRect(r);
    FxyRect = r;
  }
  DoChange();
}

void TAbOperatingPoint::SetValueX(float x) {
  FValueX = x;
  FDigitX = AbOperatingPointDigitOf(FSignalSettingsX, x);
}
void TAbOperatingPoint::SetValueY(float y) {
  FValueY = y;
  FDigitY = AbOperatingPointDigitOf(FSignalSettingsY, y);
}
void TAbOperatingPoint::SetDigitX(std::int16_t d) {
  FDigitX = d;
  FValueX = AbOperatingPointValueOf(FSignalSettingsX, d);
}
void TAbOperatingPoint::SetDigitY(std::int16_t d) {
  FDigitY = d;
  FValueY = AbOperatingPointValueOf(FSignalSettingsY, d);
}

QImage TAbOperatingPoint::RedrawPoint() {
  // Widened by the arm length of the cross: 4, 4, 146, 146 becomes -1, -1, 151, 151.
  FxyRect = Widened(FIndRect.GetxyRect(), 5);
  if (FCharacteristicBMP.isNull() || FxyRect.IsEmpty()) return QImage();
  QImage work = NewGaugeImage(FxyRect.Width(), FxyRect.Height(), clBlack);
  {
    QPainter p(&work);
    // Source mode replaces the black fill, so transparent map pixels are copied as they are
    // instead of blending with it.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(0, 0), FCharacteristicBMP, FxyRect.ToQRect());
  }
  FPPTx = OperatingPointPPT(FValueX, FSignalSettingsX.ValueFrom(), FSignalSettingsX.TotalValue);
  FPPTy = OperatingPointPPT(FValueY, FSignalSettingsY.ValueFrom(), FSignalSettingsY.TotalValue);
  FCross = OperatingPointPosition(FPPTx, FPPTy, work.width(), work.height());
  // Place and MoveOn run on each redraw that has a map and a plot, even with FTail off; the switch
  // governs the drawing alone.
  FTailBuffer.Place(FCross);
  {
    TGaugeCanvas can(work);
    if (FTail) {
      const std::vector<TPoint> tail = FTailBuffer.TailPoints();
      can.Pen.Color = FTailColor;
      can.Pen.Width = 1;
      for (std::size_t i = 0; i < tail.size(); ++i) {
        if (i == 0) can.MoveTo(tail[i].X, tail[i].Y);
        else can.LineTo(tail[i].X, tail[i].Y);
      }
    }
    can.Pen.Color = FColor;
    can.Pen.Width = 3;
    can.MoveTo(FCross.X - 5, FCross.Y);
    can.LineTo(FCross.X + 5, FCross.Y);
    can.MoveTo(FCross.X, FCross.Y - 5);
    can.LineTo(FCross.X, FCross.Y + 5);
    const TOriginMarks m = OperatingPointOriginMarks(FxyRect, FSignalSettingsX.ValueFrom(), FSignalSettingsX.ValueTo(),
                                                     FSignalSettingsY.ValueFrom(), FSignalSettingsY.ValueTo());
    if (m.Valid) {
      can.Pen.Color = clBlack;
      can.Pen.Width = 2;
      can.Brush.Style = TBrushStyle::bsClear;
      can.Ellipse(m.Circle);
      can.Ellipse(m.Half);
      can.Ellipse(m.Full);
    }
  }
  FTailBuffer.MoveOn();
  return work;
}

void TAbOperatingPoint::WMFlash(std::int32_t, std::int32_t) {
  if (Painting) return;
  Painting = true;
  // Redrawn before the visibility test, so a hidden control still feeds its tail.
  const QImage work = RedrawPoint();
  Painting = false;
  if (work.isNull() || !(ControlVisible() || DesignState())) return;
  if (StaticValid()) {
    QPainter p(&VisibleLayer());
    p.drawImage(FxyRect.Left, FxyRect.Top, work);
  }
  update();
}

void TAbOperatingPoint::PaintStatic(TGaugeCanvas& can) {
  if (FCharacteristicBMP.isNull()) {
    can.Pen.Color = clBlack;
    can.Brush.Color = clBtnHighlight;
    can.Rectangle(0, 0, width(), height());
    can.Brush.Style = TBrushStyle::bsClear;
    TextOutAligned(can, width() / 2, height() / 2, 4, "No CharacteristicBMP");
    return;
  }
  FxyRect = FIndRect.GetxyRect();
  // Map pixels and control pixels must match one to one, as the plot is given in map coordinates.
  if (size() != FCharacteristicBMP.size()) resize(FCharacteristicBMP.size());
  can.Draw(0, 0, FCharacteristicBMP);
}

void TAbOperatingPoint::PaintDynamic(TGaugeCanvas& can) {
  if (FCharacteristicBMP.isNull() || Painting) return;
  Painting = true;
  const QImage work = RedrawPoint();
  Painting = false;
  if (!work.isNull()) can.Draw(FxyRect.Left, FxyRect.Top, work);
  if (DesignState()) {
    can.Pen.Color = FTailColor;
    can.Pen.Width = 1;
    can.Brush.Style = TBrushStyle::bsClear;
    can.Rectangle(FIndRect.GetxyRect());
  }
}

TGaugeLayout TAbOperatingPoint::Layout() const {
  TGaugeLayout l;
  l.Rects["Plot"] = FxyRect;
  l.Points["Cross"] = TPoint{FxyRect.Left + FCross.X, FxyRect.Top + FCross.Y};
  return l;
}
