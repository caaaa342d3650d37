// A helper library for the loader tests: it records the handle handshake.
#include <cstdint>

namespace FrameFixtureHelperFile {

std::int32_t gForm = 0;
std::int32_t gApplication = 0;
int gHandshakes = 0;

extern "C" {
__attribute__((visibility("default"))) void SetMainFormHandle(std::int32_t h) {
  gForm = h;
  ++gHandshakes;
}
__attribute__((visibility("default"))) void SetMainApplicationHandle(std::int32_t h) { gApplication = h; }
__attribute__((visibility("default"))) int FixtureHandshakes(std::int32_t* form, std::int32_t* application) {
  *form = gForm;
  *application = gApplication;
  return gHandshakes;
}
__attribute__((visibility("default"))) int FixtureAnswer() { return 42; }
}

}  // namespace FrameFixtureHelperFile
