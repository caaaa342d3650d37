/*
 * Chooses one of three ways to centre a widget: direct arithmetic for a child control, CentreOver
 * for an owned window, CentreOnScreen without a parent; null is ignored.
 */
#include "frame/widgets/FormCentring.h"

#include <QWidget>

#include "frame/widgets/WindowPlacement.h"

void Zentrieren(QWidget* form) {
  if (!form) return;
  QWidget* parent = form->parentWidget();
  if (parent && !form->isWindow()) {
    const int left = parent->x() + (parent->width() - form->width()) / 2;
    const int top = parent->y() + (parent->height() - form->height()) / 2;
    form->move(left < 0 ? 0 : left, top < 0 ? 0 : top);
  } else if (parent) {
    CentreOver(form, parent->window()->frameGeometry());
  } else {
    CentreOnScreen(form);
  }
}
