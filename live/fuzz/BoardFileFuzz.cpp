// Board files are outside input: any bytes read without a fault, and what
// is written from them reads back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "live/BoardFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const TBoardFileContent first = ReadBoardFile(text, "fuzz.brd", nullptr);
  const TBoardRect window = first.Window.value_or(TBoardRect{});
  const std::string written = WriteBoardFile(first.Instruments, window, nullptr);
  const TBoardFileContent second = ReadBoardFile(written, "fuzz.brd", nullptr);
  if (WriteBoardFile(second.Instruments, second.Window.value_or(TBoardRect{}), nullptr) != written) std::abort();
  return 0;
}
