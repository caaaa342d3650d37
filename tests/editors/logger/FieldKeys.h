#pragma once
// A field typed over as a user types over it, sent to the field as events:
// the field entered, its text selected and deleted, the keys typed one by
// one, the field left.
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QString>

namespace fieldkeys {

inline void TypeOverAndLeave(QLineEdit* Field, const QString& Keys) {
  QFocusEvent in(QEvent::FocusIn);
  QApplication::sendEvent(Field, &in);
  Field->selectAll();
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
  QApplication::sendEvent(Field, &del);
  for (QChar c : Keys) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(Field, &press);
  }
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(Field, &out);
}

}  // namespace fieldkeys
