#pragma once
// TPictureEdit: a one-line entry bound to a TPictureRule. Keys the mask or
// the length refuse are not taken; leaving the field with a value outside
// the range puts the previous content back, as an edit (textEdited), and
// reports it.
#include <QLineEdit>

#include <functional>
#include <string>

#include "frame/PictureRule.h"

class QValidator;

// The keys a picture rule takes, for a plain line edit (the validator keeps
// its own copy of the rule).
QValidator* NewPictureValidator(const TPictureRule& rule, QObject* parent);

// A store started while a picture field still has the focus (a toolbar
// button, a shortcut: the focus does not move) leaves that field first, so
// its entry is checked as on every other way of leaving it.
void LeaveFocusedPictureEdit();

class TPictureEdit : public QLineEdit {
 public:
  explicit TPictureEdit(QWidget* parent = nullptr);

  const TPictureRule& Rule() const { return rule_; }
  void SetRule(const TPictureRule& rule);

  // Called when an entry outside the range was taken back (the caller shows
  // its own range text).
  std::function<void()> OnRangeRefused;

  // A plain picture mask ("KKK" for a hexadecimal identifier): the rule
  // takes its length from the mask, hexadecimal when every place is "K".
  void SetPicture(const std::string& picture);
  // The text in the system's 8-bit code page; SetText runs the change
  // handlers as typing does.
  std::string Text() const;
  void SetText(const std::string& text);

  // The value the field holds: the one SetAsDouble gave it while it shows
  // the text it was given for it, so a value shown with the mask's places
  // is read back whole; else the value of the text.
  double AsDouble() const;
  void SetAsDouble(double value);

  // Leaving the field: an entry outside the range is taken back. Runs on
  // focus out and Return, and from LeaveFocusedPictureEdit.
  void Leave();

 protected:
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  TPictureRule rule_;
  QString before_;
  std::string offered_;  // the text SetAsDouble showed for offeredValue_
  double offeredValue_ = 0;
  bool hasOffer_ = false;
};
