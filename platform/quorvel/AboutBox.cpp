// Stand-in for the about-box library: names the program and its version.
#include "platform/HelperLibraryAbi.h"
#include "platform/HelperLibraryCommon.h"

#include <QMessageBox>

TELVANO_HELPER_HANDSHAKE

extern "C" __attribute__((visibility("default"))) void ShowAbout() {
  if (!helperlib::HasWidgets()) return;
  const QString name = QCoreApplication::applicationName().isEmpty() ? QString("Telvano")
                                                                      : QCoreApplication::applicationName();
  // Not modal: the program goes on while the box is open.
  auto* box = new QMessageBox(QMessageBox::Information, "About " + name,
                              name + " " + QCoreApplication::applicationVersion() + "\nData logger suite",
                              QMessageBox::Ok, helperlib::HostWindow());
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}
