/*
 * Checks text typed into a line edit against a picture rule, converting between Qt's Unicode and
 * the 8-bit text the rule works on. The validator refers to the edit's own rule, so SetPicture
 * changes what it accepts without installing a new one.
 */
#include "app/PictureEdit.h"

#include <QValidator>

#include "platform/Cp1252.h"

namespace {

class PictureValidator : public QValidator {
 public:
  PictureValidator(const TPictureRule& rule, QObject* parent) : QValidator(parent), rule_(rule) {}
  State validate(QString& input, int& /*pos*/) const override {
    const auto accepted = rule_.Accept(platform::Utf8ToCp1252(input.toStdString()));
    if (!accepted) return Invalid;
    input = QString::fromStdString(platform::Cp1252ToUtf8(*accepted));
    // With MaxLength 0, accepted text is final at once; otherwise incomplete text stays
    // Intermediate so typing can go on.
    return rule_.MaxLength() == 0 || rule_.Complete(*accepted) ? Acceptable : Intermediate;
  }

 private:
  const TPictureRule& rule_;
};

}  // namespace

TPictureEdit::TPictureEdit(QWidget* parent) : QLineEdit(parent) {
  setValidator(new PictureValidator(rule_, this));
}

void TPictureEdit::SetPicture(const std::string& picture) {
  rule_ = TPictureRule(picture);
  setMaxLength(rule_.MaxLength() > 0 ? rule_.MaxLength() : 32767);
}

std::string TPictureEdit::Text() const { return platform::Utf8ToCp1252(text().toStdString()); }

void TPictureEdit::SetText(const std::string& text) { setText(QString::fromStdString(platform::Cp1252ToUtf8(text))); }
