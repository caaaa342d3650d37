// The picture entry widget: refused keys are not taken, an entry outside
// the range is taken back when the field is left.
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include "frame/widgets/PictureEdit.h"

namespace PictureEditTestFile {


void Type(QWidget& w, const QString& keys) {
  for (QChar c : keys) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(&w, &press);
  }
}

// Three digits, 0 to 255.
void ByteRule(TPictureEdit& edit) {
  TPictureRule rule;
  rule.Mask = "999";
  rule.HasRange = true;
  rule.RangeMax = 255;
  rule.ValueType = TPictureValueType::Integer;
  edit.SetRule(rule);
}

TEST(PictureEdit, RefusedKeysAreNotTakenAndOutOfRangeIsTakenBack) {
  TPictureEdit edit;
  ByteRule(edit);
  int refused = 0;
  edit.OnRangeRefused = [&] { ++refused; };
  QStringList edited;
  QObject::connect(&edit, &QLineEdit::textEdited, [&](const QString& t) { edited << t; });
  Type(edit, "1a2");
  EXPECT_EQ(edit.text(), "12");
  QFocusEvent in(QEvent::FocusIn);
  QApplication::sendEvent(&edit, &in);
  Type(edit, "9");
  EXPECT_EQ(edit.text(), "129");
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(&edit, &out);
  EXPECT_EQ(edit.text(), "129") << "in range";
  EXPECT_EQ(refused, 0);
  QApplication::sendEvent(&edit, &in);
  edit.clear();
  Type(edit, "256");
  QApplication::sendEvent(&edit, &out);
  EXPECT_EQ(edit.text(), "129") << "the previous content is back";
  EXPECT_EQ(refused, 1);
  // and reaches the field's owner as an edit, as the keys typed did
  ASSERT_FALSE(edited.isEmpty());
  EXPECT_EQ(edited.back(), "129");
}

// Return leaves the entry as focus out does: an entry outside the range is
// taken back before anyone hears of Return, and what stands then is the
// content a later leaving compares with.
TEST(PictureEdit, ReturnTakesBackAnEntryOutsideTheRange) {
  TPictureEdit edit;
  ByteRule(edit);
  int refused = 0;
  edit.OnRangeRefused = [&] { ++refused; };
  QString atReturn;
  QObject::connect(&edit, &QLineEdit::returnPressed, [&] { atReturn = edit.text(); });
  edit.setText("12");
  QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
  QApplication::sendEvent(&edit, &in);
  edit.clear();
  Type(edit, "300");
  QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(&edit, &ret);
  EXPECT_EQ(edit.text(), "12");
  EXPECT_EQ(atReturn, "12") << "the owner heard of Return before the entry was taken back";
  EXPECT_EQ(refused, 1);
  // Left by focus afterwards: nothing more to take back or tell.
  QApplication::sendEvent(&edit, &out);
  EXPECT_EQ(edit.text(), "12");
  EXPECT_EQ(refused, 1);
  // An entry in the range stays on Return.
  QApplication::sendEvent(&edit, &in);
  edit.clear();
  Type(edit, "200");
  QApplication::sendEvent(&edit, &ret);
  EXPECT_EQ(edit.text(), "200");
  EXPECT_EQ(refused, 1);
}

// Content the field was given is not the user's entry: entered and left
// untouched, it stays, and nothing is reported.
TEST(PictureEdit, GivenContentOutsideTheRangeStaysWhenLeftUntouched) {
  TPictureEdit edit;
  TPictureRule rule;
  rule.Mask = "KKKK";
  rule.HasRange = true;
  rule.RangeMax = 0x7FF;
  rule.ValueType = TPictureValueType::Hex;
  edit.SetRule(rule);
  edit.setText("1ABC");
  int refused = 0, edited = 0;
  edit.OnRangeRefused = [&] { ++refused; };
  QObject::connect(&edit, &QLineEdit::textEdited, [&] { ++edited; });
  QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
  QApplication::sendEvent(&edit, &in);
  QApplication::sendEvent(&edit, &out);
  EXPECT_EQ(edit.text(), "1ABC");
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(edited, 0);
}

TEST(PictureEdit, HexDigitsAreTakenUpperCase) {
  TPictureEdit edit;
  TPictureRule rule;
  rule.Mask = "KKKKKKKK";
  rule.ValueType = TPictureValueType::Hex;
  edit.SetRule(rule);
  Type(edit, "abg1");
  EXPECT_EQ(edit.text(), "AB1");
  EXPECT_EQ(edit.AsDouble(), 0xAB1);
}


}  // namespace PictureEditTestFile
