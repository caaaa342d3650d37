// Linked into every test program: before main() runs, the process takes the
// locale of its environment, as the programs do (the widget library sets it
// from the environment when it starts). So the test programs without
// widgets meet the number formats a user's locale gives the C library as
// the programs meet them, and a run under a locale with a decimal comma
// shows what such a user gets.
#include <clocale>

namespace EnvironmentLocaleFile {

const bool kEnvironmentLocaleTaken = std::setlocale(LC_ALL, "") != nullptr;

}  // namespace EnvironmentLocaleFile
