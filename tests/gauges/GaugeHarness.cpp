#include "GaugeHarness.h"

#include <QDir>
#include <QPixmap>

TRenderedGauge RenderGauge(TAbGraphicControl& control) {
  TRenderedGauge r;
  r.Picture = control.grab().toImage().convertToFormat(kGaugeImageFormat);
  r.Layout = control.Layout();
  return r;
}

TColor PixelAt(const QImage& picture, TPoint p) { return FromQColor(picture.pixelColor(p.X, p.Y)); }

void AddToGallery(const QImage& picture, const std::string& name) {
  QDir().mkpath(TELVANO_GALLERY_DIR);
  picture.save(QString::fromStdString(std::string(TELVANO_GALLERY_DIR) + "/" + name + ".png"));
}
