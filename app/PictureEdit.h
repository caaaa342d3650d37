#pragma once
// TPictureEdit: a one-line entry bound to a TPictureRule. Keys the mask or
// the length refuse are not taken; leaving the field with a value outside
// the range puts the previous content back and reports it.
#include <QLineEdit>

#include <functional>

#include "frame/PictureRule.h"

class TPictureEdit : public QLineEdit {
 public:
  explicit TPictureEdit(QWidget* parent = nullptr);

  const TPictureRule& Rule() const { return rule_; }
  void SetRule(const TPictureRule& rule);

  // Called when an entry outside the range was taken back (the caller shows
  // its own range text).
  std::function<void()> OnRangeRefused;

  double AsDouble() const;
  void SetAsDouble(double value);

 protected:
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  TPictureRule rule_;
  QString before_;
};
