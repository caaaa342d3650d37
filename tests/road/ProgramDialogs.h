#pragma once
// A user's answers to the program's own message boxes, questions and file
// and text prompts (the widget side of the UI service), for the dialogs a
// test lets through the scripted service (ScriptedUi::ExpectShown...): the
// box is found when it shows, looked at, and answered by key or click. A
// box the answer did not close is closed by the test and reported, so that
// no test waits for a user who is not there.
#include <QAbstractButton>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/road/UserInput.h"
#include "tests/support/TestSupport.h"

namespace road {

// What the user saw of a box or prompt.
struct SeenDialog {
  bool shown = false;
  std::string title;
  std::string text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  std::string buttons;  // the texts of the box's buttons, left to right as the box lists them
};

// The message box whose text contains `part`.
inline Fits MessageBoxWith(const QString& part) {
  return Fits(
      [part](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        return box && box->text().contains(part);
      },
      "the message box with \"" + part.toStdString() + "\"");
}

inline Fits AFileDialog() {
  return Fits([](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; }, "a file dialog");
}

inline Fits AnInputDialog() {
  return Fits([](QWidget* w) { return qobject_cast<QInputDialog*>(w) != nullptr; }, "a text prompt");
}

// While the user answers: when the dialog is still there after five
// seconds (the answer did not close it, or opened another modal window that
// waits), the modal windows are closed from the innermost out until the
// dialog has gone, and the test fails; so no test waits for a user who is
// not there.
class AnswerWatch {
 public:
  explicit AnswerWatch(QWidget* dialog, const char* answer)
      : dialog_(dialog), title_(dialog->windowTitle().toStdString()), answer_(answer) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start(5000);
  }
  // Returns once the dialog has gone.
  ~AnswerWatch() {
    testsupport::WaitFor("the dialog \"" + title_ + "\" to go after " + answer_,
                         [&] { return !dialog_ || !dialog_->isVisible(); }, 60000);
  }
  AnswerWatch(const AnswerWatch&) = delete;
  AnswerWatch& operator=(const AnswerWatch&) = delete;

 private:
  void Look() {
    if (!dialog_ || !dialog_->isVisible()) {
      timer_.stop();
      return;
    }
    if (!reported_) ADD_FAILURE() << "the dialog \"" << dialog_->windowTitle().toStdString() << "\" stayed after "
                                  << answer_;
    reported_ = true;
    timer_.setInterval(100);
    QWidget* top = QApplication::activeModalWidget();
    if (!top) top = dialog_;
    if (auto* d = qobject_cast<QDialog*>(top)) d->reject();
    else top->close();
  }
  QPointer<QWidget> dialog_;
  std::string title_;
  const char* answer_;
  QTimer timer_;
  bool reported_ = false;
};

// Notes what the box shows into `seen`, then answers: `key` pressed on the
// box, or, when `button` is given, a click on the button with that text.
inline std::function<void(QWidget*)> AnswerBox(SeenDialog& seen, Qt::Key key, const QString& button = {}) {
  return [&seen, key, button](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    seen.shown = true;
    seen.title = box->windowTitle().toStdString();
    seen.text = box->text().toStdString();
    seen.icon = box->icon();
    for (QAbstractButton* b : box->buttons()) seen.buttons += (seen.buttons.empty() ? "" : " ") + b->text().toStdString();
    AnswerWatch watch(box, button.isEmpty() ? "a key" : "a click");
    if (!button.isEmpty()) {
      ClickButton(ButtonOf(box, button));
    } else {
      QTest::keyClick(box, key);
    }
  };
}

// Types `name` into the file dialog's name field and presses Enter.
inline std::function<void(QWidget*)> TypeFileName(SeenDialog& seen, const QString& name) {
  return [&seen, name](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    seen.shown = true;
    seen.title = dialog->windowTitle().toStdString();
    seen.text = dialog->directory().absolutePath().toStdString();
    auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(Usable(field)) << "the file dialog has no name field";
    AnswerWatch watch(dialog, "Enter");
    QTest::keyClicks(field, name, Qt::NoModifier, 10);
    QTest::keyClick(field, Qt::Key_Return);
  };
}

// Types `text` over the input dialog's field and presses Enter.
inline std::function<void(QWidget*)> TypeIntoPrompt(SeenDialog& seen, const QString& text) {
  return [&seen, text](QWidget* w) {
    auto* dialog = qobject_cast<QInputDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    seen.shown = true;
    seen.title = dialog->windowTitle().toStdString();
    seen.text = dialog->labelText().toStdString();
    auto* field = dialog->findChild<QLineEdit*>();
    ASSERT_TRUE(Usable(field)) << "the prompt has no field";
    AnswerWatch watch(dialog, "Enter");
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text, Qt::NoModifier, 10);
    QTest::keyClick(field, Qt::Key_Return);
  };
}

// The DBC import's name prompt ("fGetDBCName"): the file typed into its
// field, then OK.
inline std::function<void(QWidget*)> TypeDbcName(const std::string& file) {
  return [file](QWidget* w) {
    TypeInto(w->findChild<QLineEdit*>("Edit"), QString::fromStdString(file));
    ClickButton(ButtonOf(w, "&OK"));
  };
}

}  // namespace road
