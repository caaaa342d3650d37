#include "frame/widgets/FormCentring.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void Zentrieren(QWidget* form) {
  if (!form) return;
  int left = 0;
  int top = 0;
  QWidget* parent = form->parentWidget();
  if (parent && !form->isWindow()) {
    left = parent->x() + (parent->width() - form->width()) / 2;
    top = parent->y() + (parent->height() - form->height()) / 2;
  } else if (parent) {
    const QRect owner = parent->window()->frameGeometry();
    left = owner.left() + (owner.width() - form->frameGeometry().width()) / 2;
    top = owner.top() + (owner.height() - form->frameGeometry().height()) / 2;
  } else {
    QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 0, 0);
    left = area.left() + (area.width() - form->frameGeometry().width()) / 2;
    top = area.top() + (area.height() - form->frameGeometry().height()) / 2;
  }
  form->move(left < 0 ? 0 : left, top < 0 ? 0 : top);
}
