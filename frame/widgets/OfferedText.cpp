#include "frame/widgets/OfferedText.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>

#include <algorithm>
#include <memory>
#include <vector>

bool SelectOfferedText(QWidget* field) {
  if (auto* box = qobject_cast<QComboBox*>(field)) {
    if (!box->isEditable() || !box->lineEdit()) return false;
    field = box->lineEdit();
  }
  if (auto* edit = qobject_cast<QLineEdit*>(field)) {
    if (edit->isReadOnly() || edit->text().isEmpty() || edit->hasSelectedText()) return false;
    edit->selectAll();
    return true;
  }
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(field)) {
    if (spin->isReadOnly() || spin->text().isEmpty()) return false;
    spin->selectAll();
    return true;
  }
  return false;
}

namespace {

// Each dialog from its show until its first field has the focus: the field
// the user starts in gets its text selected. Focus by mouse or Tab is left
// to the widgets (a click puts the caret, Tab selects by itself), but for
// a masked field, whose text Tab leaves unselected.
class TOfferedTextWatch : public QObject {
 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::FocusIn) return false;
    if (!object->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(object);
    if (type == QEvent::FocusIn && EnterMasked(w, static_cast<QFocusEvent*>(event))) return true;
    if (type == QEvent::Show) {
      if (!w->isWindow() || !qobject_cast<QDialog*>(w) || event->spontaneous()) return false;
      Forget(w);
      opening_.emplace_back(w);
      // A field the dialog gave the focus before showing it holds it already;
      // the window's activation only focuses it again.
      if (QWidget* field = w->focusWidget()) SelectOfferedText(field);
      return false;
    }
    if (type == QEvent::Hide) {
      if (w->isWindow()) Forget(w);
      return false;
    }
    // The dialog itself takes the focus first on some platforms and hands
    // it on to its first field.
    QWidget* window = w->window();
    if (window == w || std::find(opening_.begin(), opening_.end(), window) == opening_.end()) return false;
    Forget(window);
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::OtherFocusReason) SelectOfferedText(w);
    return false;
  }

 private:
  // Tab selects the text of a field, except where the field has an input
  // mask: there Qt puts the caret on the first place, and the keys typed
  // overwrite the offered value place by place ("01" and 2 gave 21). Such a
  // field takes the focus as usual and is then selected whole.
  bool EnterMasked(QWidget* w, QFocusEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(w);
    const Qt::FocusReason reason = event->reason();
    if (entering_ || !edit || edit->inputMask().isEmpty() ||
        (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason && reason != Qt::ShortcutFocusReason))
      return false;
    entering_ = true;
    QCoreApplication::sendEvent(edit, event);
    entering_ = false;
    SelectOfferedText(edit);
    return true;
  }
  void Forget(QWidget* window) {
    opening_.erase(std::remove_if(opening_.begin(), opening_.end(),
                                  [window](const QPointer<QWidget>& p) { return !p || p == window; }),
                   opening_.end());
  }
  std::vector<QPointer<QWidget>> opening_;
  bool entering_ = false;
};

std::unique_ptr<TOfferedTextWatch> gOfferedWatch;

}  // namespace

void InstallOfferedTextSelection() {
  if (gOfferedWatch || !QCoreApplication::instance()) return;
  gOfferedWatch = std::make_unique<TOfferedTextWatch>();
  QCoreApplication::instance()->installEventFilter(gOfferedWatch.get());
}

void RemoveOfferedTextSelection() { gOfferedWatch.reset(); }

bool OfferedTextSelectionInstalled() { return gOfferedWatch != nullptr; }
