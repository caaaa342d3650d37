// The library's one export.
#include <QApplication>
#include <QThread>

#include <string>

#include "frame/FrameWidgets.h"
#include "frame/widgets/WidgetServices.h"
#include "dexorn/DbcToLdd.h"
#include "platform/UiService.h"

namespace {

std::string FromLengthPrefixed(const unsigned char* text) {
  return std::string(reinterpret_cast<const char*>(text) + 1, text[0]);
}

// Inside a program that runs widgets on this thread, the library's own
// copies of the message boxes and the status window show themselves;
// otherwise (no display, a test) they stay silent. Decided anew on every
// call: the library stays loaded, and a window made for a later call whose
// host has no application any more, or calls from another thread, would
// end the host.
void ShowWindowsWhenPossible() {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (app && QThread::currentThread() == app->thread()) {
    InstallWidgetServices();
  } else {
    platform::SetUi(nullptr);
    InstallFrameWidgets(nullptr);
  }
}

}  // namespace

// Both arguments: a length byte (0..255), then that many bytes of the file
// name as the file system has it. Success shows only in the existence of
// the .LDD file; nothing is thrown across the library boundary.
extern "C" __attribute__((visibility("default"))) void ConvertDBCToLDD(const unsigned char* dbcPath,
                                                                       const unsigned char* lddPath) {
  if (!dbcPath || !lddPath) return;
  try {
    ShowWindowsWhenPossible();
    TFrameDbcConversionUi ui;
    ConvertDbcFileToLdd(FromLengthPrefixed(dbcPath), FromLengthPrefixed(lddPath), ui);
  } catch (...) {
    // ConvertDbcFileToLdd reports its own failures; this only keeps the
    // boundary closed.
  }
}
