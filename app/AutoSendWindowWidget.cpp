// The automatic-send window: a slim stay-on-top notice, bold red text.
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include "frame/widgets/WidgetServices.h"
#include "app/AutoSendWindow.h"
#include "frame/ParamHandler.h"
#include "frame/Translator.h"

namespace {
// Guarded pointers: they turn null when the owner deletes the window, so the next call builds a
// new one instead of touching a dead one.
QPointer<QWidget> gWindow;
QPointer<QLabel> gLabel;
}  // namespace

// The window is built on first need and afterwards only hidden and shown. With nothing to send, a
// window that was never built is not built just to be hidden.
void ShowAutoSendWindow(QWidget* Owner) {
  if (!AnySendSettingAfterDownload()) {
    if (gWindow) gWindow->hide();
    return;
  }
  if (!gWindow) {
    gWindow = new QWidget(Owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    gWindow->setObjectName("fShowAutoSendSetting");
    gWindow->setWindowTitle(WidgetText(Translator ? Translator->GetFormString("fShowAutoSendSetting", 1000)
                                                  : std::string()));
    // Reached without a translator as well as with an empty translation.
    if (gWindow->windowTitle().isEmpty()) gWindow->setWindowTitle("Automatic device programming after download");
    gWindow->setMinimumHeight(50);
    gWindow->resize(1055, 50);
    auto* layout = new QVBoxLayout(gWindow);
    gLabel = new QLabel(gWindow);
    gLabel->setWordWrap(true);
    gLabel->setStyleSheet("QLabel { color: red; font-weight: bold; }");
    layout->addWidget(gLabel);
  }
  // Hidden and shown again so that the text is built anew.
  gWindow->hide();
  // AutoSendText separates its lines with CR; the label gets line feeds instead.
  gLabel->setText(WidgetText(AutoSendText(AutoSendKeys())).replace('\r', '\n'));
  gWindow->show();
}

std::string AutoSendWindowText() {
  // Both pointers are tested before use, so this may be called before the first show or after the
  // owner is gone.
  return gWindow && gLabel && gWindow->isVisible() ? gLabel->text().toStdString() : std::string();
}

bool AutoSendWindowVisible() { return gWindow && gWindow->isVisible(); }
