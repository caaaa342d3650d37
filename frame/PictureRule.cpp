#include "frame/PictureRule.h"

namespace {

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::optional<std::string> TPictureRule::Accept(std::string_view text) const {
  if (picture_.empty()) return std::string(text);
  if (text.size() > picture_.size()) return std::nullopt;
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char p = picture_[i];
    const char c = text[i];
    if (p == 'K') {
      if (!IsHexDigit(c)) return std::nullopt;
      out += Upper(c);
    } else if (p == '#') {
      if (c < '0' || c > '9') return std::nullopt;
      out += c;
    } else {
      if (c != p) return std::nullopt;
      out += c;
    }
  }
  return out;
}

bool TPictureRule::Complete(std::string_view text) const {
  return !picture_.empty() && text.size() == picture_.size() && Accept(text).has_value();
}
