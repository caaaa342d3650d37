/*
 * Draws the start picture once into a pixmap while the window is constructed; painting afterwards
 * only copies that pixmap, so it stays cheap.
 */
#include "app/SplashScreen.h"

#include "frame/widgets/UniForm.h"

#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

namespace {

// The picture: the program's name and version on a dark gradient.
QPixmap MakePicture() {
  QPixmap pixmap(420, 220);
  QPainter p(&pixmap);
  QLinearGradient gradient(0, 0, 0, pixmap.height());
  gradient.setColorAt(0, QColor(20, 40, 70));
  gradient.setColorAt(1, QColor(5, 10, 25));
  p.fillRect(pixmap.rect(), gradient);
  p.setPen(Qt::white);
  QFont title = p.font();
  title.setPointSize(32);
  title.setBold(true);
  p.setFont(title);
  p.drawText(QRect(0, 40, pixmap.width(), 80), Qt::AlignCenter, "Telvano");
  QFont small = p.font();
  small.setPointSize(10);
  small.setBold(false);
  p.setFont(small);
  // Without a version the second line reads "Starting...".
  const std::string version = TfUniForm::GetProgramFileVersion();
  p.drawText(QRect(0, 130, pixmap.width(), 30), Qt::AlignCenter,
             QString::fromStdString(version.empty() ? std::string("Starting...") : "Version " + version));
  return pixmap;
}

}  // namespace

TfSplashScreen::TfSplashScreen() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName("fSplashScreen");
  // The picture comes first: the window's size is taken from it, and the centring below uses that
  // size.
  picture_ = MakePicture();
  setFixedSize(picture_.size());
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    // Adding the screen's own corner keeps this right when it is not at 0,0. On 1920 x 1080 at 0,0
    // the window goes to 750,430.
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
  }
}

void TfSplashScreen::ShowNow() {
  show();
  // show() alone leaves painting to the event loop; repaint() draws without waiting for it.
  repaint();
}

void TfSplashScreen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawPixmap(0, 0, picture_);
}
