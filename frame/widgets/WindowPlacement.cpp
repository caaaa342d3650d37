#include "frame/widgets/WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Qt places these itself, next to what opened them.
bool PlacedByQt(const QWidget* w) {
  const Qt::WindowType type = w->windowType();
  return type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop;
}

bool Frameless(const QWidget* w) {
  return w->windowFlags().testFlag(Qt::FramelessWindowHint) || w->windowType() == Qt::SplashScreen ||
         PlacedByQt(w);
}

std::optional<TFrameMargins> KnownFrame(const QWidget* w) {
  if (!w->testAttribute(Qt::WA_WState_Created) || !w->windowHandle()) return std::nullopt;
  const QMargins m = w->windowHandle()->frameMargins();
  if (m.isNull()) return std::nullopt;
  return TFrameMargins{m.left(), m.top(), m.right(), m.bottom()};
}

// The primary screen's first.
std::vector<TScreenRect> WorkAreas() {
  std::vector<TScreenRect> areas;
  QScreen* primary = QGuiApplication::primaryScreen();
  if (primary) areas.push_back(ToTRect(primary->availableGeometry()));
  for (QScreen* s : QGuiApplication::screens())
    if (s != primary) areas.push_back(ToTRect(s->availableGeometry()));
  return areas;
}

// The size the window is shown with: a window not shown yet is laid out
// as its showing will lay it out.
QSize ShownSize(QWidget* w) {
  if (!w->isVisible() && !w->testAttribute(Qt::WA_Resized)) w->adjustSize();
  if (QLayout* layout = w->layout()) layout->activate();
  return w->size();
}

// Puts the client area where the frame's top-left corner lands at `frame`,
// kept wholly inside the work area the frame lies on most; `always`: also
// when the window is there already, so that it keeps the place when shown.
void PlaceFrameAt(QWidget* w, QPoint frame, QSize size, const TFrameMargins& m, bool always) {
  const std::vector<TScreenRect> areas = WorkAreas();
  if (areas.empty()) return;
  const TScreenRect client{frame.x() + m.Left, frame.y() + m.Top, frame.x() + m.Left + size.width(),
                     frame.y() + m.Top + size.height()};
  const TScreenRect outer{frame.x(), frame.y(), client.Right + m.Right, client.Bottom + m.Bottom};
  const QSize min = w->minimumSize();
  const TScreenRect placed =
      PlaceWhollyInside(client, m, areas[WorkAreaOfWindow(outer, areas)], min.width(), min.height());
  const QRect now = w->geometry();
  const QRect want(placed.Left, placed.Top, placed.Right - placed.Left, placed.Bottom - placed.Top);
  if (always || now != want) w->setGeometry(want);
}

// Each window as it is shown; once more the windows not yet framed then,
// as soon as the window system has framed them.
class TWindowPlacementWatch : public QObject {
 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::Move && type != QEvent::Resize &&
        type != QEvent::WindowActivate)
      return false;
    if (!object->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(object);
    if (!w->isWindow()) return false;
    if (type == QEvent::Show) {
      // A window the program did not place is placed by the window system.
      if (event->spontaneous() || !w->testAttribute(Qt::WA_Moved)) return false;
      KeepWhollyOnScreen(w);
      if (!Frameless(w) && !KnownFrame(w)) unframed_.emplace_back(w);
      return false;
    }
    unframed_.erase(std::remove(unframed_.begin(), unframed_.end(), nullptr), unframed_.end());
    const auto it = std::find(unframed_.begin(), unframed_.end(), w);
    if (it == unframed_.end()) return false;
    const bool framed = type != QEvent::Hide && KnownFrame(w);
    if (type == QEvent::Hide || framed) unframed_.erase(it);
    if (framed) KeepWhollyOnScreen(w);
    return false;
  }

 private:
  std::vector<QPointer<QWidget>> unframed_;
};

std::unique_ptr<TWindowPlacementWatch> gWatch;

}  // namespace

TScreenRect ToTRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

TFrameMargins FrameMarginsOf(const QWidget* window) {
  if (!window || Frameless(window)) return {};
  if (auto m = KnownFrame(window)) return *m;
  for (const QWidget* other : QApplication::topLevelWidgets()) {
    if (other == window || !other->isVisible() || Frameless(other)) continue;
    if (auto m = KnownFrame(other)) return *m;
  }
  return kFrameGuess;
}

void KeepWhollyOnScreen(QWidget* window) {
  if (!window || !window->isWindow() || PlacedByQt(window)) return;
  if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return;
  const QSize size = ShownSize(window);
  const TFrameMargins m = FrameMarginsOf(window);
  const QPoint client = window->geometry().topLeft();
  PlaceFrameAt(window, QPoint(client.x() - m.Left, client.y() - m.Top), size, m, false);
}

void CentreOver(QWidget* window, const QRect& over) {
  if (!window) return;
  const QSize size = ShownSize(window);
  const TFrameMargins m = FrameMarginsOf(window);
  const int frameWidth = size.width() + m.Left + m.Right;
  const int frameHeight = size.height() + m.Top + m.Bottom;
  const int left = over.left() + (over.width() - frameWidth) / 2;
  const int top = over.top() + (over.height() - frameHeight) / 2;
  PlaceFrameAt(window, QPoint(std::max(left, 0), std::max(top, 0)), size, m, true);
}

void CentreOnScreen(QWidget* window) {
  if (!window) return;
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (screen) CentreOver(window, screen->availableGeometry());
}

void InstallWindowPlacement() {
  if (gWatch || !QCoreApplication::instance()) return;
  gWatch = std::make_unique<TWindowPlacementWatch>();
  QCoreApplication::instance()->installEventFilter(gWatch.get());
}

void RemoveWindowPlacement() { gWatch.reset(); }

bool WindowPlacementInstalled() { return gWatch != nullptr; }
