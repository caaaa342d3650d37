// Stand-in for the suite's help library: shows which help topic was asked
// for, in a small window of its own.
#include "platform/HelperLibraryAbi.h"
#include "platform/HelperLibraryCommon.h"

#include <QTextBrowser>

TELVANO_HELPER_HANDSHAKE

extern "C" __attribute__((visibility("default"))) void ForwardHelpId(std::int16_t languageIndex, std::int32_t helpId) {
  if (!helperlib::HasWidgets()) return;
  static QTextBrowser* viewer = nullptr;
  if (!viewer) {
    viewer = new QTextBrowser;
    viewer->setWindowTitle("Help");
    viewer->resize(480, 320);
  }
  viewer->setPlainText(QString("Help topic %1 (language %2)").arg(helpId).arg(languageIndex));
  viewer->show();
  viewer->raise();
}
