/*
 * Shows the state of an upload and drives it from a timer. The first show event prepares upload_
 * and starts the timer; each tick does one step, refreshes the display and starts the timer again
 * while there is more to do. Between ticks the event loop runs, which is where Cancel gets its
 * turn. The parameters must be set before the window is shown.
 */
#include "recorded/forms/Upload.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "frame/widgets/FormCentring.h"
#include "frame/widgets/WidgetServices.h"
#include "frame/FrameWidgets.h"
#include "frame/MessageBoxes.h"

TfUpload::TfUpload(QWidget* parent) : QDialog(parent) {
  setObjectName("fUpload");
  setWindowTitle("Upload");
  FileLabel = new QLabel(this);
  RemainingTimeLabel = new QLabel(this);
  BankLabel = new QLabel("Uploading...", this);
  MessageLabel = new QLabel(this);
  PortLabel = new QLabel("PortLabel", this);
  stxTimeLabel = new QLabel("Progress ...", this);
  PBarTotal = new QProgressBar(this);
  PBarTotal->setRange(0, 100);
  btnCancel = new QPushButton("&Cancel", this);
  TmeBank = new QTimer(this);
  // Single shot, so the next step is due only when TmeBankTimer asks for it and cannot fire while
  // a message box is still open.
  TmeBank->setSingleShot(true);
  auto* layout = new QVBoxLayout(this);
  for (QWidget* w : std::initializer_list<QWidget*>{FileLabel, BankLabel, PortLabel, stxTimeLabel, PBarTotal,
                                                     RemainingTimeLabel, MessageLabel})
    layout->addWidget(w);
  layout->addWidget(btnCancel, 0, Qt::AlignRight);
  resize(420, 240);
  connect(btnCancel, &QPushButton::clicked, this, &TfUpload::reject);
  connect(TmeBank, &QTimer::timeout, this, [this] { TmeBankTimer(); });
}

void TfUpload::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A window can receive further show events, for example when it is restored; only the first may
  // start the upload.
  if (!upload_.IsFirstShow) return;
  upload_.FirstShow();
  ShowState();
  // Zero delay still goes through the event loop, so the first step does not run inside the show
  // event.
  TmeBank->start(0);
}

void TfUpload::reject() {
  // The next bank's tick may already be due (the click came while a bank
  // was on its way): it must not send once the user cancelled.
  TmeBank->stop();
  cancelled_ = true;
  QDialog::reject();
}

void TfUpload::TmeBankTimer() {
  TmeBank->stop();
  if (cancelled_) return;
  const bool again = upload_.Tick();
  // The display is refreshed before the notice, so the window behind the message already shows the
  // new state.
  ShowState();
  if (!upload_.Notice.empty()) ShowMessageHidingStatus(upload_.Notice);
  // A Cancel handled during the step or the message has hidden the window, and isVisible then ends
  // the chain even if Tick wants to go on.
  if (again && isVisible()) TmeBank->start(0);
  else accept();
}

void TfUpload::ShowState() {
  setWindowTitle(WidgetText(upload_.Caption));
  FileLabel->setText(WidgetText(upload_.FileLabel));
  BankLabel->setText(WidgetText(upload_.BankLabel));
  PortLabel->setText(WidgetText(upload_.PortLabel));
  RemainingTimeLabel->setText(WidgetText(upload_.RemainingTimeLabel));
  MessageLabel->setText(WidgetText(upload_.MessageLabel));
  MessageLabel->setStyleSheet(upload_.Failed ? "color: red" : "color: black");
  PBarTotal->setStyleSheet(upload_.Failed ? "QProgressBar::chunk { background: red; }"
                                          : "QProgressBar::chunk { background: blue; }");
  // The bar's range is 0 to 100; QProgressBar ignores a value outside it.
  PBarTotal->setValue(upload_.Percent);
}

void ShowUpload(TBasicLogger* aLogger, const std::string& FileName) {
  TfUpload form(FrameWidgets() ? FrameWidgets()->MainForm() : nullptr);
  form.SetParameters(aLogger, FileName);
  Zentrieren(&form);
  form.exec();
}
