#include "gauges/AbGraphicControl.h"

#include <QPainter>
#include <QResizeEvent>

#include "platform/Cp1252.h"

TAbGraphicControl::TAbGraphicControl(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

TAbGraphicControl::~TAbGraphicControl() { FlashTimerRemove(this); }

TControlBounds TAbGraphicControl::Bounds() const {
  const QRect g = geometry();
  return TControlBounds{g.x(), g.y(), g.width(), g.height()};
}

void TAbGraphicControl::SetBounds(int left, int top, int width, int height) {
  setGeometry(left, top, width, height);
}

void TAbGraphicControl::Invalidate() {
  TAbGraphicState::Invalidate();
  update();
}

void TAbGraphicControl::SetHintText(const std::string& hint) {
  std::string text = hint;
  for (char& c : text) {
    if (c == '\r') c = '\n';
  }
  setToolTip(QString::fromStdString(platform::Cp1252ToUtf8(text)));
}

void TAbGraphicControl::PaintCross(TGaugeCanvas& can) {
  if (ChannelPresent) return;
  const int w = width(), h = height();
  can.Pen.Color = clRed;
  can.Pen.Width = w / 50 + 1;
  can.Pen.Mode = TPenMode::pmMask;
  can.MoveTo(w, 0);
  can.LineTo(0, h);
  can.Pen.Mode = TPenMode::pmCopy;
}

void TAbGraphicControl::FullPaint() {
  // A control that grows to its minimum size while it lays itself out is
  // painted once more at the size it grew to, so that a paint that resizes
  // still shows a picture.
  for (int pass = 0; pass < 2; ++pass) {
    static_ = NewGaugeImage(width(), height(), clBtnFace);
    {
      TGaugeCanvas can(static_);
      PaintStatic(can);
    }
    if (static_.size() == size()) break;
  }
  ++staticPaints_;
  CompInvalidate = false;
  visible_ = static_.copy();
  TGaugeCanvas can(visible_);
  PaintDynamic(can);
  PaintCross(can);
}

void TAbGraphicControl::RestoreStatic(const TRect& area) {
  if (!StaticValid()) return;
  QPainter p(&visible_);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(area.ToQRect().topLeft(), static_, area.ToQRect());
}

void TAbGraphicControl::RepaintDynamic() {
  if (!StaticValid()) {
    update();
    return;
  }
  {
    TGaugeCanvas can(visible_);
    PaintDynamic(can);
    PaintCross(can);
  }
  update();
}

const QImage& TAbGraphicControl::VisibleImage() {
  if (!StaticValid()) FullPaint();
  return visible_;
}

void TAbGraphicControl::paintEvent(QPaintEvent*) {
  if (!StaticValid()) FullPaint();
  QPainter p(this);
  p.drawImage(0, 0, visible_);
}

void TAbGraphicControl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int w = RatioWidth(width(), height());
  if (w != width() && w > 0) resize(w, height());
  // A resize event can arrive late (a hidden widget gets it when first
  // painted); only a changed size makes the static layer stale.
  if (static_.size() != size()) CompInvalidate = true;
}

void TAbGraphicControl::moveEvent(QMoveEvent* event) { QWidget::moveEvent(event); }
