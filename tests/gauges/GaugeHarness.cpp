/*
 * Renders a gauge either by itself or from a shown parent window, and compares, tests for
 * blankness and saves the resulting images. Both render functions read the layout after the grab,
 * since the grab runs the paint that computes it. Both convert to kGaugeImageFormat, so raw pixel
 * values from two renders can be compared directly.
 */
#include "GaugeHarness.h"

#include <QDir>
#include <QPixmap>

#include <algorithm>
#include <map>

#include "tests/support/TestSupport.h"

TRenderedGauge RenderGauge(TAbGraphicControl& control) {
  TRenderedGauge r;
  r.Picture = control.grab().toImage().convertToFormat(kGaugeImageFormat);
  r.Layout = control.Layout();
  return r;
}

TRenderedGauge RenderOnBoard(QWidget& board, TAbGraphicControl& control) {
  control.setVisible(true);
  board.show();
  testsupport::ProcessEventsUntil([&] { return control.isVisible() && control.StaticPaintCount() > 0; });
  QCoreApplication::processEvents();  // what the first paint posted (a control that sizes itself)
  TRenderedGauge r;
  r.Picture = board.grab(QRect(control.mapTo(&board, QPoint(0, 0)), control.size()))
                  .toImage()
                  .convertToFormat(kGaugeImageFormat);
  r.Layout = control.Layout();
  return r;
}

int DifferingPixels(const QImage& a, const QImage& b, const TRect& area) {
  int n = 0;
  // The area is clipped to both pictures, so a rectangle reaching past an edge reads no pixel
  // outside them.
  for (int y = std::max(area.Top, 0); y < std::min({area.Bottom, a.height(), b.height()}); ++y)
    for (int x = std::max(area.Left, 0); x < std::min({area.Right, a.width(), b.width()}); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) ++n;
  return n;
}

bool IsBlank(const QImage& picture) {
  std::map<QRgb, int> counts;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) ++counts[picture.pixel(x, y)];
  int most = 0;
  for (const auto& [colour, n] : counts) most = std::max(most, n);
  // A null picture has no pixels to count and needs its own test. With 400 pixels the limit is
  // 396, so 397 equal ones are blank.
  return picture.isNull() || most > picture.width() * picture.height() * 99 / 100;
}

TColor PixelAt(const QImage& picture, TPoint p) { return FromQColor(picture.pixelColor(p.X, p.Y)); }

void AddToGallery(const QImage& picture, const std::string& name) {
  QDir().mkpath(TELVANO_GALLERY_DIR);
  picture.save(QString::fromStdString(std::string(TELVANO_GALLERY_DIR) + "/" + name + ".png"));
}
