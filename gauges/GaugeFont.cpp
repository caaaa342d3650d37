/*
 * The stored settings become a Qt font sized in pixels, never in points.
 */
#include "gauges/GaugeFont.h"

#include <algorithm>

#include "platform/Cp1252.h"

int TGaugeFont::PixelSize() const {
  // Positive sizes are points: 8 gives (768 + 36) / 72 = 11.
  if (FSize < 0) return -FSize;
  // Points to pixels at 96 DPI, as MulDiv rounds.
  return (FSize * 96 + 36) / 72;
}

QFont TGaugeFont::ToQFont() const {
  QFont f;
  f.setFamilies({QString::fromStdString(platform::Cp1252ToUtf8(FName))});
  // Qt rejects pixel sizes of zero or less.
  f.setPixelSize(std::max(1, PixelSize()));
  f.setBold((FStyle & fsBold) != 0);
  f.setItalic((FStyle & fsItalic) != 0);
  f.setUnderline((FStyle & fsUnderline) != 0);
  f.setStrikeOut((FStyle & fsStrikeOut) != 0);
  return f;
}
