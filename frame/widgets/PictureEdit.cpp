#include "frame/widgets/PictureEdit.h"

#include "platform/Cp1252.h"

#include <QApplication>
#include <QValidator>

namespace {

class TPictureValidator : public QValidator {
 public:
  TPictureValidator(const TPictureRule* rule, QObject* parent) : QValidator(parent), rule_(rule) {}
  State validate(QString& input, int& pos) const override {
    std::string text = input.toStdString();
    if (rule_->CheckText(text) == TPictureCheck::None) {
      input = QString::fromStdString(text);
      return Acceptable;
    }
    // A key typed at the end is taken as the rule takes a typed key (a time
    // gets its ":" after the hours), so "0705" becomes "07:05".
    if (!text.empty() && pos == input.size()) {
      std::string head = text.substr(0, text.size() - 1);
      if (rule_->TypeKey(head, text.back()) == TPictureCheck::None) {
        input = QString::fromStdString(head);
        pos = static_cast<int>(input.size());
        return Acceptable;
      }
    }
    return Invalid;
  }

 protected:
  const TPictureRule* rule_;
};

// The same over a rule of its own.
class TOwnRuleValidator : public TPictureValidator {
 public:
  TOwnRuleValidator(const TPictureRule& rule, QObject* parent) : TPictureValidator(nullptr, parent), own_(rule) {
    rule_ = &own_;
  }

 private:
  TPictureRule own_;
};

}  // namespace

QValidator* NewPictureValidator(const TPictureRule& rule, QObject* parent) {
  return new TOwnRuleValidator(rule, parent);
}

TPictureEdit::TPictureEdit(QWidget* parent) : QLineEdit(parent) {
  setValidator(new TPictureValidator(&rule_, this));
  // Return leaves the entry as well (a dialog's default button may take it
  // next); connected first, so the owner hears of it before it stores.
  connect(this, &QLineEdit::returnPressed, this, [this] { Leave(); });
}

void LeaveFocusedPictureEdit() {
  if (auto* e = dynamic_cast<TPictureEdit*>(QApplication::focusWidget())) e->Leave();
}

void TPictureEdit::SetRule(const TPictureRule& rule) {
  rule_ = rule;
  hasOffer_ = false;
  if (rule_.MaxLength > 0) setMaxLength(rule_.MaxLength);
}

void TPictureEdit::SetPicture(const std::string& picture) {
  TPictureRule rule;
  rule.Mask = picture;
  const bool hex = !picture.empty() && picture.find_first_not_of('K') == std::string::npos;
  rule.ValueType = hex ? TPictureValueType::Hex : TPictureValueType::Double;
  SetRule(rule);
}

std::string TPictureEdit::Text() const { return platform::Utf8ToCp1252(text().toStdString()); }

void TPictureEdit::SetText(const std::string& text) { setText(QString::fromStdString(platform::Cp1252ToUtf8(text))); }

double TPictureEdit::AsDouble() const {
  const std::string shown = text().toStdString();
  if (!hasOffer_) return rule_.Value(shown).value_or(0.0);
  return rule_.HeldValue(shown, offered_, offeredValue_).value_or(0.0);
}

void TPictureEdit::SetAsDouble(double value) {
  offered_ = rule_.Text(value);
  offeredValue_ = value;
  hasOffer_ = true;
  setText(QString::fromStdString(offered_));
}

void TPictureEdit::focusInEvent(QFocusEvent* e) {
  before_ = text();
  QLineEdit::focusInEvent(e);
}

void TPictureEdit::Leave() {
  // Only an entry the user made is taken back: content the field was given
  // stays as it is.
  if (text() != before_ && rule_.CheckLeave(text().toStdString()) == TPictureCheck::Range) {
    setText(before_);
    // What the field shows again is what its owner holds: it hears of the
    // content put back as it heard of each key typed.
    emit textEdited(text());
    if (OnRangeRefused) OnRangeRefused();
  }
  // What stands now was taken: typing on after it is a new entry.
  before_ = text();
}

void TPictureEdit::focusOutEvent(QFocusEvent* e) {
  Leave();
  QLineEdit::focusOutEvent(e);
}
