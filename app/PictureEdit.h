#pragma once
// The hexadecimal and picture entry field of the editors: a line edit that
// takes only what its picture (TPictureRule) allows, at most one character
// per picture position. Texts are the system's 8-bit texts.
#include <QLineEdit>
#include <string>

#include "frame/PictureRule.h"

class TPictureEdit : public QLineEdit {
 public:
  explicit TPictureEdit(QWidget* parent = nullptr);

  void SetPicture(const std::string& picture);
  const TPictureRule& Rule() const { return rule_; }
  std::string Text() const;
  // Sets the text as the program does (change handlers run as on typing).
  void SetText(const std::string& text);

 private:
  TPictureRule rule_;
};
