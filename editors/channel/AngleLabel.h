#pragma once
// A label whose caption is drawn rotated to one of eight directions (0°,
// 45° ... 315°, counter-clockwise); the label sizes itself so the rotated
// text stays inside it.
#include <QFont>
#include <QWidget>

enum TantAngleDirection { adEast, adNothEast, adNoth, adNothWest, adWest, adSouthWest, adSouth, adSouthEast };

// The direction nearest to an angle in degrees (any sign or size).
TantAngleDirection AngleDirectionOf(int Angle);

class TantAngleLabel : public QWidget {
 public:
  explicit TantAngleLabel(QWidget* parent = nullptr);

  void SetCaption(const QString& caption);
  QString Caption() const { return caption_; }
  // Snaps to the nearest direction.
  void SetAngle(int angle);
  int Angle() const { return angle_; }
  void SetAngleDirection(TantAngleDirection direction) { SetAngle(static_cast<int>(direction) * 45); }
  TantAngleDirection AngleDirection() const { return static_cast<TantAngleDirection>(angle_ / 45); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }
  // Draws a caption rotated by angle degrees, centred in rect.
  static void PaintRotated(QPainter& p, const QRect& rect, const QString& caption, const QFont& font, int angle);
  // The size the rotated caption needs.
  static QSize RotatedSize(const QString& caption, const QFont& font, int angle);

 protected:
  void paintEvent(QPaintEvent*) override;
  void changeEvent(QEvent* e) override;

 private:
  QString caption_;
  int angle_ = 0;
};
