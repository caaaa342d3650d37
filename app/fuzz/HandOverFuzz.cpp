// libFuzzer target: any bytes from another program on the main window's
// socket, as a frame and as the hand-over text it carries: the frame is
// read or refused without reading past the bytes, a frame made from a
// message reads back as that message, and the hand-over text splits into
// arguments that are read as command-line switches and setting files.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/CommandLine.h"
#include "platform/WindowMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const platform::ParsedMessageFrame frame = platform::ParseMessageFrame(bytes);
  if (frame.Result == platform::ParsedMessageFrame::State::Complete && frame.Size > size) std::abort();

  // The bytes as the payload of a hand-over: made, read back unchanged.
  const std::string made = platform::MakeMessageFrame(true, platform::kCopyDataMessage, 7, -1, bytes);
  const platform::ParsedMessageFrame back = platform::ParseMessageFrame(made);
  if (back.Result != platform::ParsedMessageFrame::State::Complete || back.Message.Data != bytes ||
      back.Message.WParam != 7 || back.Message.LParam != -1 || back.Size != made.size())
    std::abort();

  const auto args = SplitHandOverText(bytes);
  (void)EvaluateCommandLine(args);
  for (const auto& a : args) (void)SettingFileOfArgument(a);
  return 0;
}
