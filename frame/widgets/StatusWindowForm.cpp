/*
 * Draws the status state it is handed: each Show lays out the labels, bar and Cancel button anew
 * from that state and repaints at once, so the window keeps no copy of it. Clicking Cancel only
 * sets the shared StatusCancelPressed flag. That click can arrive only while events are
 * dispatched, which a busy caller does through ProcessPendingMessages. A timer keeps the window in
 * front, and messages to window_ pause it while a message box is up.
 */
#include "frame/widgets/StatusWindowForm.h"

#include <QKeyEvent>

#include "platform/Cp1252.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {
QString StatusText(const std::string& s) { return QString::fromStdString(platform::Cp1252ToUtf8(s)); }
constexpr int kWidth = 420;
}  // namespace

TAnzeige::TAnzeige(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      owner_(owner),
      window_("TAnzeige", [this](const platform::WindowMessage& m) -> std::int64_t {
        if (m.Msg == 1025) messageBoxActive_ = true;
        if (m.Msg == 1026) messageBoxActive_ = false;
        return 0;
      }) {
  setWindowTitle("Progress");
  for (int i = 0; i < 8; ++i) {
    Label[i] = new QLabel(this);
    Label[i]->hide();
  }
  Button1 = new QPushButton("&Cancel", this);
  Button1->hide();
  connect(Button1, &QPushButton::clicked, [] { StatusCancelPressed = true; });
  ProgressBar = new QProgressBar(this);
  ProgressBar->setRange(0, 100);
  ProgressBar->setFixedSize(kProgressWidth, kProgressHeight);
  ProgressBar->hide();
  Timer = new QTimer(this);
  Timer->setInterval(500);
  // The timer is started by Show and keeps ticking while the window is hidden, so visibility is
  // tested on each tick.
  connect(Timer, &QTimer::timeout, [this] {
    if (isVisible() && !messageBoxActive_) SetToTop();
  });
}

TAnzeige::~TAnzeige() = default;

void TAnzeige::Show(const TStatusWindowState& state) {
  setWindowTitle(StatusText(state.Caption));
  const double scale = logicalDpiY() / 96.0;
  const int lineHeight = static_cast<int>(28 * scale);
  const int buttonHeight = Button1->sizeHint().height();
  int width = kWidth;
  int height = 0;
  const bool progress = state.Layout == TStatusLayout::ProgressBar || state.Layout == TStatusLayout::ProgressWithButton;
  if (progress) {
    width = kProgressWidth + 20;
    height = kProgressHeight + (state.CancelVisible ? 30 + buttonHeight : 20);
    ProgressBar->move(10, 10);
    Button1->move((width - Button1->sizeHint().width()) / 2, 10 + kProgressHeight + 10);
  } else {
    // Three lines at 96 dpi give 3 * 28 + 8 = 92 pixels; a Cancel button adds 20 pixels plus its
    // own height.
    height = static_cast<int>((state.Anzahl * 28 + 8) * scale);
    if (state.CancelVisible) height += static_cast<int>((10 + 10) * scale) + buttonHeight;
    Button1->move((width - Button1->sizeHint().width()) / 2, height - 10 - buttonHeight);
  }
  for (int i = 0; i < 8; ++i) {
    Label[i]->setText(StatusText(state.Lines[i]));
    Label[i]->setGeometry(8, 4 + i * lineHeight, width - 16, lineHeight);
    Label[i]->setVisible(!progress && i < state.Anzahl);
  }
  ProgressBar->setVisible(state.ProgressVisible);
  ProgressBar->setValue(state.ProgressPosition);
  Button1->resize(Button1->sizeHint());
  Button1->setVisible(state.CancelVisible);
  setFixedSize(width, height);
  if (state.TimerOn && !Timer->isActive()) Timer->start();
  // A hidden state still updates the contents without opening the window. Centring happens only on
  // the way from hidden to visible, so later updates leave the window where the user moved it.
  // Centre reads width() and height(), so the fixed size must be set before it.
  if (!state.Hidden && !isVisible()) {
    Centre();
    QWidget::show();
  }
  // Paints immediately, so the new text appears even when the caller does not return to the event
  // loop.
  repaint();
}

void TAnzeige::Centre() {
  int left = 0;
  int top = 0;
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect();
  if (owner_) {
    const QRect o = owner_->window()->frameGeometry();
    left = o.left() + (o.width() - width()) / 2;
    top = o.top() + (o.height() - height()) / 2;
  }
  // Only a negative left falls back to the desktop: a 420 wide window over a 400 wide owner at 0
  // gives -10 and is centred on the primary screen instead.
  if (!owner_ || left < 0) {
    left = area.left() + (area.width() - width()) / 2;
    top = area.top() + (area.height() - height()) / 2;
  }
  move(left, top);
}

void TAnzeige::Hide() { QWidget::hide(); }

void TAnzeige::SetToTop() {
  raise();
  if (QWidget* box = QApplication::activeModalWidget()) box->raise();  // an open message box stays above
}

void TAnzeige::BringToTop() { SetToTop(); }

void TAnzeige::ProcessPendingMessages() { QCoreApplication::processEvents(); }

void TAnzeige::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape && Button1->isVisible() && Button1->isEnabled()) {
    Button1->click();
    return;
  }
  QWidget::keyPressEvent(e);
}

void TAnzeige::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // Windows that are hidden or already minimised are skipped, so hidden ones are not brought up as
  // icons.
  if (e->type() != QEvent::WindowStateChange || !(windowState() & Qt::WindowMinimized)) return;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != this && w->isVisible() && !(w->windowState() & Qt::WindowMinimized)) w->showMinimized();
}
