#pragma once
// The error a text-to-value conversion raises when the text cannot be read
// as the value asked for (an invalid date, for example).
#include <stdexcept>
#include <string>

namespace platform {

class ConvertError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

}  // namespace platform
