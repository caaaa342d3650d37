#include "app/TelvanoApplication.h"

#include <exception>
#include <string>

#include "platform/UiService.h"
#include "settings/LogClient.h"

namespace {

// A box of this handler is on show: a failure in the events it runs is
// logged only, so one fault cannot stack boxes without end.
bool reportShown = false;

void ReportEventHandlerFailure(const std::string& what) {
  ProtError("Exception in an event handler: " + what);
  if (reportShown) return;
  reportShown = true;
  struct Reset {
    ~Reset() { reportShown = false; }
  } reset;
  try {
    platform::Ui().ShowMessage("An operation failed: " + what + "\rThe program goes on; the log holds the details.",
                               platform::MessageKind::Error);
  } catch (...) {
    ProtError("The failure of an event handler could not be shown");
  }
}

}  // namespace

bool TTelvanoApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ReportEventHandlerFailure(e.what());
  } catch (...) {
    ReportEventHandlerFailure("an unknown error");
  }
  return false;
}
