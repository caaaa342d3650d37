// A dialog that opens with a value in the field the user starts in opens
// with that value selected: the first key replaces it. Keys go where a
// user's keys go, to the field that has the focus, one at a time.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "frame/widgets/NumEdit.h"
#include "frame/widgets/OfferedText.h"
#include "frame/widgets/PictureEdit.h"
#include "tests/support/ModalWatch.h"

namespace OfferedTextTestFile {

// The watch over the dialogs, for this test only when it was not there.
class OfferedText : public testing::Test {
 protected:
  void SetUp() override {
    if (!OfferedTextSelectionInstalled()) {
      InstallOfferedTextSelection();
      installed_ = true;
    }
  }
  void TearDown() override {
    if (installed_) RemoveOfferedTextSelection();
  }

  // Runs the dialog modally as the program does; once it is up, `keys` are
  // typed into whatever field has the focus and Enter is pressed. Returns
  // the text of `field` after the dialog ended.
  static std::string TypeIntoDialog(QDialog& dialog, QLineEdit* field, const QString& keys) {
    QTimer::singleShot(0, &dialog, [&dialog, keys] {
      // The window comes up and takes the focus as the window system gives it.
      if (!QTest::qWaitForWindowActive(&dialog)) ADD_FAILURE() << "the dialog was not activated";
      QWidget* focus = QApplication::focusWidget();
      if (!focus) {
        ADD_FAILURE() << "no field has the focus";
        dialog.reject();
        return;
      }
      for (QChar c : keys) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    testsupport::ExecWithin(dialog, "the keys and Enter");
    return field->text().toStdString();
  }

 private:
  bool installed_ = false;
};

// A dialog with its fields and, after them, its default OK button, as the
// program's dialogs are built (the first field is the first in Tab order).
struct Dialog {
  QDialog d;
  QVBoxLayout* layout = new QVBoxLayout(&d);
  QPushButton* ok = nullptr;
  template <class W>
  W* Add(W* w) {
    layout->addWidget(w);
    return w;
  }
  QDialog& Built() {
    if (!ok) {
      ok = new QPushButton("&OK", &d);
      ok->setDefault(true);
      QObject::connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
      layout->addWidget(ok);
    }
    return d;
  }
};

// The kinds of entry field the dialogs offer a value in, each as the first
// field of its dialog: what a user's "50" and Enter leave in it.
TEST_F(OfferedText, TheFirstKeyReplacesTheOfferedValue) {
  struct Row {
    const char* what;
    std::function<QLineEdit*(Dialog&)> make;
    const char* typed;
    const char* held;
  };
  const Row rows[] = {
      {"number field with two decimals",
       [](Dialog& d) {
         auto* e = d.Add(new TNumEdit(&d.d));
         e->SetNachKomma(2);
         e->SetZahlDouble(262.525);
         return e;
       },
       "50", "50"},
      {"picture field of a time",
       [](Dialog& d) {
         auto* e = d.Add(new TPictureEdit(&d.d));
         e->SetPicture("99:99");
         e->setMaxLength(5);
         e->SetText("60:00");
         return e;
       },
       "0530", "05:30"},
      {"picture field with the caret put at the end",
       [](Dialog& d) {
         auto* e = d.Add(new TPictureEdit(&d.d));
         e->SetPicture("KKK");
         e->SetText("7FF");
         e->setCursorPosition(3);
         return e;
       },
       "1a", "1A"},
      {"masked hexadecimal field",
       [](Dialog& d) {
         auto* e = d.Add(new QLineEdit("123", &d.d));
         e->setInputMask("HHH");
         return e;
       },
       "4B", "4B"},
      // The increment of the identifier prompt: Qt puts the caret of a
      // masked field on its first place when Tab enters it, so 2 made 21.
      {"masked field entered with Tab",
       [](Dialog& d) {
         d.Add(new QLineEdit("123", &d.d));
         auto* e = d.Add(new QLineEdit(&d.d));
         e->setInputMask("HH");
         e->setText("01");
         return e;
       },
       "\t2", "2"},
      {"plain text field", [](Dialog& d) { return d.Add(new QLineEdit("DEMO##", &d.d)); }, "RUN", "RUN"},
      {"empty field", [](Dialog& d) { return d.Add(new QLineEdit(&d.d)); }, "RUN", "RUN"},
  };
  for (const Row& r : rows) {
    Dialog d;
    QLineEdit* field = r.make(d);
    EXPECT_EQ(TypeIntoDialog(d.Built(), field, r.typed), r.held) << r.what;
  }
}

TEST_F(OfferedText, AnEditableListAndASpinBoxAreSelectedToo) {
  {
    Dialog d;
    auto* box = d.Add(new QComboBox(&d.d));
    box->setEditable(true);
    box->addItems({"100", "400"});
    box->setCurrentIndex(1);
    EXPECT_EQ(TypeIntoDialog(d.Built(), box->lineEdit(), "25"), "25");
  }
  {
    Dialog d;
    auto* spin = d.Add(new QSpinBox(&d.d));
    spin->setRange(10, 255);
    spin->setValue(20);
    QTimer::singleShot(0, &d.d, [&] {
      ASSERT_TRUE(QTest::qWaitForWindowActive(&d.d));
      QTest::keyClicks(QApplication::focusWidget(), "42");
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    testsupport::ExecWithin(d.Built(), "the keys and Enter");
    EXPECT_EQ(spin->value(), 42);
  }
}

// Only the field the user starts in: a later field is selected by Tab
// (the widgets do that) and left alone when clicked into; a part the dialog
// selected itself stays; a read-only field is not touched.
TEST_F(OfferedText, OnlyTheFieldTheUserStartsIn) {
  {
    Dialog d;
    auto* first = d.Add(new QLineEdit("abc", &d.d));
    auto* second = d.Add(new QLineEdit("def", &d.d));
    QTimer::singleShot(0, &d.d, [&] {
      ASSERT_TRUE(QTest::qWaitForWindowActive(&d.d));
      EXPECT_EQ(first->selectedText(), "abc");
      QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(second->width() - 3, second->height() / 2));
      EXPECT_FALSE(second->hasSelectedText()) << "a click puts the caret";
      d.d.reject();
    });
    testsupport::ExecWithin(d.Built(), "the look at its fields");
  }
  {
    Dialog d;
    auto* name = d.Add(new QLineEdit("Speed.LDD", &d.d));
    name->setSelection(0, 5);
    QTimer::singleShot(0, &d.d, [&] {
      ASSERT_TRUE(QTest::qWaitForWindowActive(&d.d));
      EXPECT_EQ(name->selectedText(), "Speed");
      d.d.reject();
    });
    testsupport::ExecWithin(d.Built(), "the look at its fields");
  }
  {
    Dialog d;
    auto* shown = d.Add(new QLineEdit("12.5", &d.d));
    shown->setReadOnly(true);
    QTimer::singleShot(0, &d.d, [&] {
      ASSERT_TRUE(QTest::qWaitForWindowActive(&d.d));
      EXPECT_FALSE(shown->hasSelectedText());
      d.d.reject();
    });
    testsupport::ExecWithin(d.Built(), "the look at its fields");
  }
}

// A dialog shown a second time offers its value selected again.
TEST_F(OfferedText, EachShowOffersAgain) {
  Dialog d;
  auto* field = d.Add(new QLineEdit("60", &d.d));
  EXPECT_EQ(TypeIntoDialog(d.Built(), field, "5"), "5");
  field->setText("60");
  field->setCursorPosition(2);
  EXPECT_EQ(TypeIntoDialog(d.Built(), field, "7"), "7");
}

// Windows that are no dialogs (the main window's editors) keep the caret
// where the user puts it.
TEST_F(OfferedText, NoOtherWindow) {
  QMainWindow window;
  auto* field = new QLineEdit("100", &window);
  window.setCentralWidget(field);
  field->setCursorPosition(3);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_FALSE(field->hasSelectedText());
  QTest::keyClick(QApplication::focusWidget(), '5');
  EXPECT_EQ(field->text(), "1005");
}

}  // namespace OfferedTextTestFile
