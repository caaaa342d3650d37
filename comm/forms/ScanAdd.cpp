/*
 * Runs a COM-port scan on the GUI thread while its window is open. Showing the window arms a zero
 * timer, the timer runs the whole scan, and the end of the scan closes the dialog; meanwhile the
 * line and wait callbacks process events so that the window can repaint and take clicks.
 */
#include "comm/forms/ScanAdd.h"

#include "frame/widgets/FormCentring.h"
#include "frame/widgets/WidgetServices.h"
#include "frame/StatusWindow.h"
#include "comm/ComPortScan.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TFScanAdd::TFScanAdd(TComPortScan& scan, QWidget* parent) : QDialog(parent), scan_(scan) {
  setObjectName("FScanAdd");
  setWindowTitle("Scanning COM ports");
  Memo = new QPlainTextEdit(this);
  Memo->setReadOnly(true);
  btnCancel = new QPushButton("&Cancel", this);
  Timer = new QTimer(this);
  Timer->setSingleShot(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Memo);
  layout->addWidget(btnCancel, 0, Qt::AlignRight);
  resize(460, 360);
  // Cancel only raises the shared flag; the window stays until Run returns.
  connect(btnCancel, &QPushButton::clicked, [] { StatusCancelPressed = true; });
  connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
}

void TFScanAdd::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Memo->appendPlainText("");
  Memo->appendPlainText("");
  // Cleared on each show, or a cancel from an earlier operation would count for this scan.
  StatusCancelPressed = false;
  // Lets showEvent return and the event loop start before the blocking scan begins.
  Timer->start(0);
}

void TFScanAdd::TimerTimer() {
  Timer->stop();
  scan_.Form = this;
  scan_.Run();
  accept();
}

void ShowScanWindow(TComPortScan& scan) {
  TFScanAdd form(scan);
  scan.SetMemo([&form](const std::string& line) {
    if (auto* memo = form.findChild<QPlainTextEdit*>()) memo->appendPlainText(WidgetText(line));
    QCoreApplication::processEvents();
  });
  // The wait before reading keeps the window answering (Cancel, repaints).
  scan.Wait = [](int ms) {
    // Event handling comes in slices of up to 20 ms, so the wait may end slightly late.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  };
  Zentrieren(&form);
  form.exec();
}
