/*
 * Builds the range error for the rounding templates, naming the operation and the value as given,
 * before rounding or cutting.
 */
#include "platform/DelphiMath.h"

#include <charconv>

namespace platform::delphi_math_detail {

void ThrowOutOfRange(const char* what, double value) {
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  throw std::range_error(std::string(what) + ": " + std::string(text, end) +
                         " is outside the range of the target type");
}

}  // namespace platform::delphi_math_detail
