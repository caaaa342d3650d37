#pragma once
// What a user's hands do on the program's windows: clicks on tree items,
// menus and buttons, keys into fields, and answers to the modal windows the
// program opens (run from a timer while the window's own loop runs). Only
// visible, enabled widgets are touched.
#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QUrl>
#include <QWidget>

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace road {

inline bool Usable(const QWidget* w) { return w && w->isVisible() && w->isEnabled(); }

// Clicks the item as a user does: scrolled into view, on its text.
inline void ClickItem(QTreeWidget* tree, QTreeWidgetItem* item) {
  ASSERT_NE(item, nullptr);
  tree->scrollToItem(item);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

// The action of a menu with this text ("&" included, as the menu shows it).
inline QAction* ActionOf(const QWidget* menu, const QString& text) {
  for (QAction* a : menu->actions())
    if (a->text() == text) return a;
  return nullptr;
}

// Clicks an item of a shown popup menu.
inline void ClickMenuAction(QMenu* menu, const QString& text) {
  ASSERT_TRUE(Usable(menu)) << text.toStdString();
  QAction* a = ActionOf(menu, text);
  ASSERT_NE(a, nullptr) << "no menu item " << text.toStdString();
  ASSERT_TRUE(a->isVisible() && a->isEnabled()) << text.toStdString();
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
}

// Opens the popup menu of the widget at `at` as the right mouse button does
// (the platform sends the widget a context-menu event) and clicks the entry
// `text`.
inline void ClickPopupAt(QWidget* widget, QPoint at, const QString& text) {
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
  QApplication::sendEvent(widget, &event);
  QMenu* menu = nullptr;
  ASSERT_TRUE(testsupport::WaitFor("a popup menu with " + text.toStdString(), [&] {
    return Usable(menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()));
  }, 5000));
  ClickMenuAction(menu, text);
}

// Drops an instrument of `type` on an instrument board as its toolbar's
// drag does: the drag enters the board's panel, moves and drops.
inline void DropInstrument(QWidget* board, int type) {
  QWidget* panel = nullptr;
  for (QWidget* c : board->findChildren<QWidget*>("Panel"))
    if (c->acceptDrops()) panel = c;
  ASSERT_NE(panel, nullptr);
  QMimeData mime;
  mime.setData("application/x-telvano-instrument", QByteArray::number(type));
  QDragEnterEvent enter(QPoint(70, 40), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(panel, &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDragMoveEvent move(QPoint(70, 40), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(panel, &move);
  QDropEvent drop(QPointF(70, 40), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(panel, &drop);
}

// Files dragged from a file manager and dropped together on `target` at
// `at` (the main window takes them anywhere, its tree on an item).
inline void DropFiles(QWidget* target, QPoint at, const std::vector<std::string>& names) {
  QMimeData data;
  QList<QUrl> urls;
  for (const auto& n : names) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(n)));
  data.setUrls(urls);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
}

// The same on a tree item.
inline void ClickPopupItem(QTreeWidget* tree, QTreeWidgetItem* item, const QString& text) {
  ASSERT_NE(item, nullptr);
  tree->scrollToItem(item);
  ClickPopupAt(tree->viewport(), tree->visualItemRect(item).center(), text);
}

// Opens the menu bar's menus along `path` with the mouse and clicks the
// last item; returns once the item's command has run.
inline void ClickMenuBar(QWidget* window, const std::vector<QString>& path) {
  ASSERT_GE(path.size(), 2u);
  QMenuBar* bar = window->findChild<QMenuBar*>();
  ASSERT_TRUE(Usable(bar));
  QAction* title = ActionOf(bar, path.front());
  ASSERT_NE(title, nullptr) << "no menu " << path.front().toStdString();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
  QMenu* menu = title->menu();
  ASSERT_TRUE(Usable(menu)) << path.front().toStdString();
  for (std::size_t i = 1; i + 1 < path.size(); ++i) {
    QAction* sub = ActionOf(menu, path[i]);
    ASSERT_NE(sub, nullptr) << path[i].toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(sub).center());
    menu = sub->menu();
    // A submenu opens from the menu's own timer.
    ASSERT_TRUE(testsupport::WaitFor("the submenu " + path[i].toStdString(), [&] { return Usable(menu); }, 5000));
  }
  ClickMenuAction(menu, path.back());
}

inline void ClickButton(QAbstractButton* b) {
  ASSERT_TRUE(Usable(b)) << (b ? b->text().toStdString() : std::string("no such button"));
  QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
}

// Opens the bar menu with a right click on the first bar and clicks the
// item; the bar is looked for from the top, as a user moves down to it.
inline void BarMenu(QWidget* barWindow, const QString& item) {
  QWidget* bars = barWindow->findChild<QWidget*>("MultiBar");
  ASSERT_TRUE(Usable(bars));
  QMenu* menu = nullptr;
  for (int y = 4; y < bars->height() && !menu; y += 6) {
    QTest::mouseClick(bars, Qt::RightButton, {}, QPoint(bars->width() / 2, y));
    testsupport::ProcessEventsUntil([&] {
      menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      return Usable(menu);
    }, 50);
  }
  ASSERT_TRUE(Usable(menu)) << "no bar menu";
  ClickMenuAction(menu, item);
}

// Clicks the toolbar button of the window's action with this object name.
inline void ClickToolButton(QWidget* window, const QString& actionName) {
  for (QToolBar* bar : window->findChildren<QToolBar*>()) {
    for (QAction* a : bar->actions()) {
      if (a->objectName() != actionName) continue;
      QWidget* button = bar->widgetForAction(a);
      // A toolbar wider than its window keeps its last buttons behind the
      // extension button, as a user sees it with wide fonts or a narrow
      // window: that button shows them.
      auto* more = bar->findChild<QToolButton*>("qt_toolbar_ext_button");
      if (!Usable(button) && a->isVisible() && Usable(more)) {
        QTest::mouseClick(more, Qt::LeftButton, {}, more->rect().center());
        testsupport::ProcessEventsUntil([&] { return Usable(button); }, 2000);
      }
      ASSERT_TRUE(Usable(button)) << actionName.toStdString();
      QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
      return;
    }
  }
  FAIL() << "no toolbar button " << actionName.toStdString();
}

// Clicks the tab of the page (by its object name) of a tab widget in `parent`.
inline void ClickTabOf(QWidget* parent, const QString& page) {
  for (QTabWidget* tabs : parent->findChildren<QTabWidget*>())
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->widget(i)->objectName() == page) {
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
        return;
      }
  FAIL() << "no tab of page " << page.toStdString();
}

// Where the window is too narrow for its toolbar, the button of the
// window's action with this object name is behind the toolbar's extension
// arrow: the arrow is clicked, as a user does, until the button shows.
inline void ShowToolButton(QWidget* window, const QString& actionName) {
  for (QToolBar* bar : window->findChildren<QToolBar*>()) {
    for (QAction* a : bar->actions()) {
      if (a->objectName() != actionName) continue;
      QWidget* button = bar->widgetForAction(a);
      if (Usable(button)) return;
      auto* arrow = bar->findChild<QAbstractButton*>("qt_toolbar_ext_button");
      ASSERT_TRUE(Usable(arrow)) << actionName.toStdString() << " is hidden and the toolbar has no extension arrow";
      QTest::mouseClick(arrow, Qt::LeftButton, {}, arrow->rect().center());
      ASSERT_TRUE(testsupport::WaitFor(actionName.toStdString() + " shown by the extension arrow",
                                       [&] { return Usable(button); }, 5000));
      return;
    }
  }
  FAIL() << "no toolbar button " << actionName.toStdString();
}

// The visible, enabled button of `window` with this text, or null.
inline QAbstractButton* FindButton(const QWidget* window, const QString& text) {
  for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
    if (b->text() == text && Usable(b)) return b;
  return nullptr;
}

// The same; a test failure when there is none.
inline QAbstractButton* ButtonOf(const QWidget* window, const QString& text) {
  if (QAbstractButton* b = FindButton(window, text)) return b;
  std::string seen;
  for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
    seen += " \"" + b->text().toStdString() + "\"" + (Usable(b) ? "" : "(unusable)");
  ADD_FAILURE() << "no button \"" << text.toStdString() << "\" on " << window->objectName().toStdString() << ":" << seen;
  return nullptr;
}

// Clicks the tab of each page that holds the field, outermost first.
inline void ShowPageOf(QWidget* dialog, QWidget* field) {
  for (QTabWidget* tabs : dialog->findChildren<QTabWidget*>())
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->widget(i)->isAncestorOf(field)) {
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
        testsupport::DrainPostedEvents();
      }
}

// Replaces a field's text by keystrokes: the field is clicked, its text
// selected with Ctrl+A and typed over.
inline void TypeInto(QLineEdit* field, const QString& text) {
  ASSERT_TRUE(Usable(field));
  QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(field, text);
}

// What a hand looks for: the test on a window, and the words that name the
// window in a failure.
struct Fits {
  template <class F>
    requires(!std::is_same_v<std::decay_t<F>, Fits> && std::is_invocable_r_v<bool, const F&, QWidget*>)
  Fits(F test, std::string what = "the window the hand looks for")  // NOLINT: a plain test converts
      : Test(std::move(test)), What(std::move(what)) {}
  bool operator()(QWidget* w) const { return Test(w); }
  std::function<bool(QWidget*)> Test;
  std::string What;
};

// Runs `act` once on the first window the program shows that `fits`
// (looked for every 20 ms while the program's own loops run). The test
// keeps the returned object until the window is expected to have gone.
// A hand that never ran fails the test when it goes, unless it was made
// for a window that may not come (Must::MayNotRun); a modal window its
// hand left up after a failure is closed, so that the run goes on.
class WhenShown {
 public:
  enum class Must { Run, MayNotRun };
  WhenShown(Fits fits, std::function<void(QWidget*)> act, Must must = Must::Run)
      : fits_(std::move(fits)), act_(std::move(act)), must_(must) {
    timer_ = std::make_unique<QTimer>();
    timer_->setInterval(20);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { Look(); });
    timer_->start();
  }
  ~WhenShown() {
    if (!done_ && must_ == Must::Run && !::testing::Test::HasFailure())
      ADD_FAILURE() << fits_.What << " never showed: its hand did not run";
  }
  WhenShown(const WhenShown&) = delete;
  WhenShown& operator=(const WhenShown&) = delete;
  bool Done() const { return done_; }
  // Waits until the window showed and the hand ran; a failure naming the
  // window when it did not come within the limit.
  bool Wait(int limitMs = 30000, testsupport::SourcePlace where = {__builtin_FILE(), __builtin_LINE()}) {
    return testsupport::WaitFor(fits_.What + " to show and its hand to run", [this] { return done_; }, limitMs,
                                where);
  }

 private:
  void Look() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (done_ || !w->isVisible() || !fits_(w)) continue;
      done_ = true;
      timer_->stop();
      Run(w);
      return;
    }
  }
  void Run(QWidget* w) {
    const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()
                                              ? ::testing::UnitTest::GetInstance()->current_test_info()->result()
                                              : nullptr;
    const int failuresBefore = result ? result->total_part_count() : 0;
    QPointer<QWidget> window(w);
    {
      // The hand's own steps (and the modal windows they open) come after
      // the waits that were open when the window showed.
      testsupport::detail::StepOnList hand(-1, testsupport::SourcePlace{__builtin_FILE(), __builtin_LINE()});
      act_(w);
    }
    if (result && result->total_part_count() > failuresBefore && window && window->isVisible() && window->isModal()) {
      ADD_FAILURE() << "the hand on " << fits_.What << " failed and left it up; the test closed it";
      if (auto* d = qobject_cast<QDialog*>(window.data())) d->reject();
      else window->close();
    }
  }
  Fits fits_;
  std::function<void(QWidget*)> act_;
  Must must_;
  std::unique_ptr<QTimer> timer_;
  bool done_ = false;
};

// A window fits by its object name.
inline Fits Named(const QString& name) {
  return Fits([name](QWidget* w) { return w->objectName() == name; }, "the window " + name.toStdString());
}

}  // namespace road
