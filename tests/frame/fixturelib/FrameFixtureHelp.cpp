// A help library for the loader tests: it records the topic and language
// it was asked for.
#include <cstdint>

namespace FrameFixtureHelpFile {

std::int32_t gLanguage = -1;
std::int32_t gTopic = -1;

extern "C" {
__attribute__((visibility("default"))) void ForwardHelpId(std::int16_t languageIndex, std::int32_t helpId) {
  gLanguage = languageIndex;
  gTopic = helpId;
}
__attribute__((visibility("default"))) void FixtureLastHelp(std::int32_t* language, std::int32_t* topic) {
  *language = gLanguage;
  *topic = gTopic;
}
}

}  // namespace FrameFixtureHelpFile
