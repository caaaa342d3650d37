/*
 * Paints a push button into an off-screen image and copies it to the widget in one go. PaintFace
 * lays the gradient first, then the frame, the caption and the focus rectangle, so each covers the
 * one before. The setters that go through Changed store a value and ask for a repaint; the
 * painting reads those fields together with the button's down, enabled and focus states. The
 * caption is held twice, as the caller's bytes in FCaption and as converted text in the base
 * class, which is what gets drawn.
 */
#include "frame/widgets/GradBtn.h"

#include "platform/Cp1252.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPalette>

namespace {

// The lowest byte is red: 0x800000 becomes QColor(0, 0, 128), a dark blue.
QColor ButtonQColor(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
TColor ButtonColorOf(const QColor& c) {
  return static_cast<TColor>(c.red()) | (static_cast<TColor>(c.green()) << 8) | (static_cast<TColor>(c.blue()) << 16);
}

}  // namespace

// Each byte is stepped by itself, so no part carries into the next. Halfway (1 of 2) from 0x800000
// to 0xFFFF00, blue is 128 + 127 / 2 = 191 and green 255 / 2 = 127, giving 0xBF7F00. The clamp
// matters only for i outside 0 to n.
TColor GradientStep(TColor begin, TColor end, std::int64_t i, std::int64_t n) {
  if (n == 0) return begin;
  TColor out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const std::int64_t b = (begin >> shift) & 0xFF;
    const std::int64_t e = (end >> shift) & 0xFF;
    std::int64_t v = b + i * (e - b) / n;
    v = v < 0 ? 0 : v > 255 ? 255 : v;
    out |= static_cast<TColor>(v) << shift;
  }
  return out;
}

std::string CaptionWithoutAccelerators(const std::string& caption) {
  std::string out;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    // "Save &As" gives "Save As" and "R&&D" gives "R&D". A final "&" has nothing after it and is
    // copied.
    if (caption[i] == '&' && i + 1 < caption.size()) {
      ++i;  // the next character is taken as it is ("&&" gives "&")
    }
    out.push_back(caption[i]);
  }
  return out;
}

// The palette is read once, so these colours do not follow a later palette change.
TGradBtn::TGradBtn(QWidget* parent) : QAbstractButton(parent) {
  const QPalette pal = palette();
  FDisabledColor = ButtonColorOf(pal.color(QPalette::Disabled, QPalette::ButtonText));
  FBtnHiliteClr = ButtonColorOf(pal.color(QPalette::Light));
  FBtnShadowClr = ButtonColorOf(pal.color(QPalette::Dark));
  FTxtHiliteClr = FBtnHiliteClr;
  FTxtShadowClr = FBtnShadowClr;
  setFocusPolicy(Qt::StrongFocus);
  // Qt then skips clearing the background, which holds only while the face covers the whole
  // widget.
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(75, 25);
}

void TGradBtn::Changed() { update(); }

// Setting the value already held causes no repaint; decltype keeps each parameter the type of its
// field.
#define TELVANO_SETTER(name, field) \
  void TGradBtn::name(decltype(field) v) { \
    if (field == v) return;                 \
    field = v;                              \
    Changed();                              \
  }
TELVANO_SETTER(SetBeginColor, FBeginClr)
TELVANO_SETTER(SetEndColor, FEndClr)
TELVANO_SETTER(SetBtnHiliteClr, FBtnHiliteClr)
TELVANO_SETTER(SetBtnShadowClr, FBtnShadowClr)
TELVANO_SETTER(SetTxtHiliteClr, FTxtHiliteClr)
TELVANO_SETTER(SetTxtShadowClr, FTxtShadowClr)
TELVANO_SETTER(SetDisabledColor, FDisabledColor)
TELVANO_SETTER(SetGradientStyle, FGradientStyle)
TELVANO_SETTER(SetJustification, FJustify)
TELVANO_SETTER(SetTextStyle, FTextStyle)
TELVANO_SETTER(SetTextShadeType, FShadeType)
#undef TELVANO_SETTER

void TGradBtn::SetBtnFrameSize(int size) {
  // At 75 by 25 the limits are 32 and 7, so 7 is the widest frame taken. The size at the time of
  // the call counts; a later resize does not check again.
  if (size > width() / 2 - 5 || size > height() / 2 - 5) return;
  if (size == FBtnFrameSize) return;
  FBtnFrameSize = size;
  Changed();
}

void TGradBtn::SetCaption(const std::string& caption) {
  FCaption = caption;
  // Qt shows a single "&" as the accelerator mark and "&&" as "&", like the
  // caption rule; a lone "&" at the end stays visible.
  std::string shown = caption;
  // An odd run of "&" at the end leaves one unpaired: "A&" becomes "A&&" and shows "A&", while
  // "A&&" needs nothing added. FCaption keeps the text as given.
  std::size_t run = 0;
  while (run < shown.size() && shown[shown.size() - 1 - run] == '&') ++run;
  if (run % 2 == 1) shown += "&";
  setText(QString::fromStdString(platform::Cp1252ToUtf8(shown)));
  Changed();
}

void TGradBtn::PaintGradient(QImage& bm, TColor begin, TColor end) const {
  QPainter p(&bm);
  p.setPen(Qt::NoPen);
  const std::int64_t w = bm.width();
  const std::int64_t h = bm.height();
  auto brush = [&](std::int64_t i, std::int64_t n) { p.setBrush(ButtonQColor(GradientStep(begin, end, i, n))); };
  switch (FGradientStyle) {
    case gsHorizontal:
      for (std::int64_t i = 0; i < 256; ++i) {
        brush(i, 255);
        // The width is the difference of two rounded edges, so strips meet without gaps. At width
        // 75, strips 0 to 2 are empty and strip 3 covers column 0.
        p.drawRect(QRect(int(i * w / 256), 0, int((i + 1) * w / 256 - i * w / 256), int(h)));
      }
      break;
    case gsVertical:
      for (std::int64_t i = 0; i < 256; ++i) {
        brush(i, 255);
        p.drawRect(QRect(0, int(i * h / 256), int(w), int((i + 1) * h / 256 - i * h / 256)));
      }
      break;
    case gsElliptic: {
      p.setRenderHint(QPainter::Antialiasing, false);
      // The first ellipse reaches a third beyond each side, enough to cover the corners. Dividing
      // by 51 for steps 0 to 50 keeps the last one from shrinking to nothing.
      const double startX = w / 3.0, startY = h / 3.0;
      const double stepX = (startX + w / 2.0) / 51.0, stepY = (startY + h / 2.0) / 51.0;
      for (std::int64_t i = 0; i <= 50; ++i) {
        brush(i, 50);
        const double dx = -startX + i * stepX, dy = -startY + i * stepY;
        p.drawEllipse(QRectF(dx, dy, w - 2 * dx, h - 2 * dy));
      }
      break;
    }
    case gsRectangle: {
      const double stepX = w / 2.0 / 255.0, stepY = h / 2.0 / 255.0;
      for (std::int64_t i = 0; i < 256; ++i) {
        brush(i, 255);
        p.drawRect(QRectF(-1 + i * stepX, -1 + i * stepY, w + 2 - 2 * i * stepX, h + 2 - 2 * i * stepY));
      }
      break;
    }
    case gsVertCenter: {
      // Rows are painted from both edges inwards. At height 25, n is 12 and both rows meet at 12;
      // at height 1, n is 0 and GradientStep gives the begin colour.
      const std::int64_t n = h / 2;
      for (std::int64_t i = 0; i <= n; ++i) {
        brush(i, n);
        p.drawRect(QRect(0, int(i), int(w), 1));
        p.drawRect(QRect(0, int(h - 1 - i), int(w), 1));
      }
      break;
    }
    case gsHorizCenter: {
      const std::int64_t n = w / 2;
      for (std::int64_t i = 0; i <= n; ++i) {
        brush(i, n);
        p.drawRect(QRect(int(i), 0, 1, int(h)));
        p.drawRect(QRect(int(w - 1 - i), 0, 1, int(h)));
      }
      break;
    }
  }
}

QImage TGradBtn::PaintFace() const {
  const int w = width();
  const int h = height();
  QImage bm(w > 0 ? w : 1, h > 0 ? h : 1, QImage::Format_RGB32);
  // An empty widget gives a null image, which paintEvent tests for.
  if (w <= 0 || h <= 0) return QImage();
  const bool pressed = isDown();
  const bool swap = pressed && FSwapClr;
  PaintGradient(bm, swap ? FEndClr : FBeginClr, swap ? FBeginClr : FEndClr);

  QPainter p(&bm);
  p.setFont(font());
  // Frame: light top-left while up, dark top-left while pressed.
  const QColor light = ButtonQColor(pressed ? FBtnShadowClr : FBtnHiliteClr);
  const QColor dark = ButtonQColor(pressed ? FBtnHiliteClr : FBtnShadowClr);
  // Each pass draws one ring further in. The dark lines come second and so own the two corners
  // they share with the light ones.
  for (int k = 0; k < FBtnFrameSize; ++k) {
    p.setPen(light);
    p.drawLine(k, k, w - 1 - k, k);
    p.drawLine(k, k, k, h - 1 - k);
    p.setPen(dark);
    p.drawLine(k, h - 1 - k, w - 1 - k, h - 1 - k);
    p.drawLine(w - 1 - k, k, w - 1 - k, h - 1 - k);
  }

  // Caption.
  const int shift = pressed ? 1 : 0;
  int align = Qt::AlignVCenter | Qt::TextShowMnemonic;
  // While pressed, the caption moves one pixel right and down.
  QRect area(shift, shift, w, h);
  if (FJustify == jLeft) {
    align |= Qt::AlignLeft;
    area.adjust(2, 0, 0, 0);
  } else if (FJustify == jRight) {
    align |= Qt::AlignRight;
    area.adjust(0, 0, -2, 0);
  } else {
    align |= Qt::AlignHCenter;
  }
  auto draw = [&](int dx, int dy, TColor c) {
    p.setPen(ButtonQColor(c));
    p.drawText(area.translated(dx, dy), align, text());
  };
  // A disabled button is drawn inset whatever its text style.
  const TTextStyle style = isEnabled() ? FTextStyle : tsInset;
  const TColor textColor = isEnabled() ? ButtonColorOf(palette().color(QPalette::ButtonText)) : FDisabledColor;
  if (style == tsRaised) {
    draw(-1, -1, FTxtHiliteClr);
    if (FShadeType == stHeavy) draw(1, 1, FTxtShadowClr);
  } else if (style == tsInset) {
    draw(-1, -1, FTxtShadowClr);
    if (FShadeType == stHeavy) draw(1, 1, FTxtHiliteClr);
  }
  // Drawn last, so that the shade copies show only at the edges of the letters.
  draw(0, 0, textColor);

  if (hasFocus() && FShowFocus && w > 4 && h > 4) {
    QPen pen(ButtonQColor(textColor));
    pen.setStyle(Qt::DotLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The outline lies two pixels inside each edge.
    p.drawRect(QRect(2, 2, w - 5, h - 5));
  }
  return bm;
}

void TGradBtn::paintEvent(QPaintEvent*) {
  const QImage face = PaintFace();
  if (face.isNull()) return;
  QPainter p(this);
  p.drawImage(0, 0, face);  // one block, no flicker
}

void TGradBtn::enterEvent(QEnterEvent* e) {
  QAbstractButton::enterEvent(e);
  // The hook is optional: calling an empty std::function would throw.
  if (OnMouseEnter) OnMouseEnter();
}

void TGradBtn::leaveEvent(QEvent* e) {
  QAbstractButton::leaveEvent(e);
  if (OnMouseLeave) OnMouseLeave();
}
