#include "app/TelvanoApplication.h"

#include <exception>

#include "settings/LogClient.h"

bool TTelvanoApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ProtError(std::string("Exception in an event handler: ") + e.what());
  } catch (...) {
    ProtError("Exception in an event handler!");
  }
  return false;
}
