#pragma once
// What a picture entry field accepts, without the widget: one character per
// picture position, "K" a hexadecimal digit (shown upper case), "#" a
// decimal digit, any other picture character itself. The hexadecimal and
// picture fields of the editors use it through TPictureEdit.
#include <optional>
#include <string>
#include <string_view>

class TPictureRule {
 public:
  TPictureRule() = default;
  explicit TPictureRule(std::string picture) : picture_(std::move(picture)) {}

  const std::string& Picture() const { return picture_; }
  // Characters the field takes; 0 when there is no picture (anything goes).
  int MaxLength() const { return static_cast<int>(picture_.size()); }
  // The text as the field keeps it (hexadecimal letters upper-cased), or
  // nothing when it is longer than the picture or a character does not fit
  // its position. A shorter text is accepted: the field is being typed.
  std::optional<std::string> Accept(std::string_view text) const;
  // The text fills every position.
  bool Complete(std::string_view text) const;

 private:
  std::string picture_;
};
