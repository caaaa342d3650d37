#pragma once
// The splash window shown while Telvano creates its windows: no border,
// centred on the screen, as large as its picture.
#include <QPixmap>
#include <QWidget>

class TfSplashScreen : public QWidget {
 public:
  TfSplashScreen();
  // Shows the window and paints it at once (the start keeps the event loop
  // busy until the windows exist).
  void ShowNow();

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QPixmap picture_;
};
