/*
 * Draws a caption turned counter-clockwise in steps of 45 degrees and keeps the widget large
 * enough for it. A new caption, angle or font recomputes the minimum size through RotatedSize, and
 * paintEvent draws with the same font and angle through PaintRotated. Measuring and drawing must
 * therefore change together.
 */
#include "editors/channel/AngleLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTransform>
#include <cmath>

TantAngleDirection AngleDirectionOf(int Angle) {
  int a = Angle % 360;
  // The remainder keeps the sign of the angle: -90 stays -90 and becomes 270 here.
  if (a < 0) a += 360;
  return static_cast<TantAngleDirection>(((a + 23) % 360) / 45);
}

TantAngleLabel::TantAngleLabel(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  setFont(QFont("Arial", 14));
}

void TantAngleLabel::SetCaption(const QString& caption) {
  caption_ = caption;
  updateGeometry();
  setMinimumSize(sizeHint());
  update();
}

void TantAngleLabel::SetAngle(int angle) {
  // Storing a multiple of 45 from 0 to 315 keeps the division in AngleDirection exact: 100 is
  // stored as 90.
  angle_ = static_cast<int>(AngleDirectionOf(angle)) * 45;
  updateGeometry();
  setMinimumSize(sizeHint());
  update();
}

QSize TantAngleLabel::RotatedSize(const QString& caption, const QFont& font, int angle) {
  const QFontMetrics fm(font);
  const QRectF text(0, 0, fm.horizontalAdvance(caption), fm.height());
  QTransform t;
  // Qt turns clockwise for positive angles, hence the minus sign.
  t.rotate(-angle);
  // The bounding box of the turned text: 100 by 20 at 90 degrees needs 20 by 100.
  const QRectF r = t.mapRect(text);
  // One pixel each side for antialiasing.
  return QSize(static_cast<int>(std::ceil(r.width())) + 2, static_cast<int>(std::ceil(r.height())) + 2);
}

void TantAngleLabel::PaintRotated(QPainter& p, const QRect& rect, const QString& caption, const QFont& font,
                                  int angle) {
  const QFontMetrics fm(font);
  const int w = fm.horizontalAdvance(caption);
  p.save();
  p.setFont(font);
  // The origin moves to the centre before the rotation, so the text turns about the middle of
  // rect.
  p.translate(QRectF(rect).center());
  p.rotate(-angle);
  p.drawText(QRectF(-w / 2.0, -fm.height() / 2.0, w, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, caption);
  p.restore();
}

QSize TantAngleLabel::sizeHint() const { return RotatedSize(caption_, font(), angle_); }

void TantAngleLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setPen(palette().color(QPalette::WindowText));
  PaintRotated(p, rect(), caption_, font(), angle_);
}

void TantAngleLabel::changeEvent(QEvent* e) {
  if (e->type() == QEvent::FontChange) {
    updateGeometry();
    setMinimumSize(sizeHint());
  }
  QWidget::changeEvent(e);
}
