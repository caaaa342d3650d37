/*
 * Runs a bank download as a chain of queued steps behind a modal dialog. The first show event
 * queues NextBankMessage; each call lets the TBankDownload do one bank and queues the next call
 * while the result is Running, so clicks and repaints are handled in between. The buttons only
 * pass their press to the download. In return the download writes its labels, percentage and Skip
 * state through the view methods, from the end of the constructor until the destructor.
 */
#include "recorded/forms/DownloadDialog.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "frame/widgets/FormCentring.h"
#include "frame/widgets/WidgetServices.h"
#include "frame/FrameWidgets.h"
#include "frame/Translator.h"

TfrmDownload::TfrmDownload(TBankDownload& Download, QWidget* parent) : QDialog(parent), download_(Download) {
  setObjectName("frmDownload");
  setWindowTitle(WidgetText(Download.Caption));
  stxTimeLabel = new QLabel("Progress ...", this);
  FileLabel = new QLabel(this);
  RemainingTimeLabel = new QLabel(this);
  BankLabel = new QLabel("Downloading...", this);
  PBarTotal = new QProgressBar(this);
  PBarTotal->setRange(0, 100);
  MessageLabel = new QLabel(this);
  PortLabel = new QLabel(WidgetText(Download.PortLabel), this);
  IgnoreButton = new QPushButton("&Skip this block", this);
  // A child of the progress bar, so its position is counted from the bar's left edge. It stays
  // hidden until PlaceLastDownloadMark has a mark to show.
  LastDLBevel = new QFrame(PBarTotal);
  LastDLBevel->setFrameShape(QFrame::VLine);
  LastDLBevel->setFixedWidth(3);
  LastDLBevel->hide();
  ButtonCancelWithout = new QPushButton("Cancel without Jastel", this);
  ButtonCancelWith = new QPushButton("Cancel and run Jastel", this);
  auto* layout = new QVBoxLayout(this);
  for (QWidget* w : std::initializer_list<QWidget*>{stxTimeLabel, FileLabel, RemainingTimeLabel, BankLabel, PBarTotal,
                                                     MessageLabel, PortLabel})
    layout->addWidget(w);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(IgnoreButton);
  buttons->addStretch();
  buttons->addWidget(ButtonCancelWithout);
  buttons->addWidget(ButtonCancelWith);
  layout->addLayout(buttons);
  resize(460, 260);
  if (Translator) Translator->TranslateForm(this);
  connect(IgnoreButton, &QPushButton::clicked, this, [this] { download_.PressSkip(); });
  connect(ButtonCancelWithout, &QPushButton::clicked, this, [this] { download_.PressCancelWithout(); });
  connect(ButtonCancelWith, &QPushButton::clicked, this, [this] { download_.PressCancelWith(); });
  // Registered last, because the view methods use widgets that must exist by then.
  Download.SetView(this);
}

// The download is held by reference and outlives the dialog, so it must drop its pointer to this
// view here.
TfrmDownload::~TfrmDownload() { download_.SetView(nullptr); }

void TfrmDownload::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  IgnoreButton->hide();
  PlaceLastDownloadMark();
  // A dialog can be shown more than once; a second chain of bank messages would then run beside
  // the first.
  if (started_) return;
  started_ = true;
  // The first step, as every later one, is a queued message to the dialog.
  QMetaObject::invokeMethod(this, [this] { NextBankMessage(); }, Qt::QueuedConnection);
}

void TfrmDownload::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  PlaceLastDownloadMark();
}

void TfrmDownload::PlaceLastDownloadMark() {
  // A negative mark means there is none to show.
  if (download_.LastDownloadMark < 0) return;
  // The mark is a fraction of the bar's width: 0.25 on a bar 400 pixels wide gives x = 100. A
  // resize changes the width, so resizeEvent calls this again.
  const int x = static_cast<int>(std::nearbyint(PBarTotal->width() * download_.LastDownloadMark));
  LastDLBevel->setGeometry(x, 0, 3, PBarTotal->height());
  LastDLBevel->show();
}

void TfrmDownload::keyPressEvent(QKeyEvent* e) {
  // Escape takes the way of the cancel button, so the download learns of it; QDialog's own
  // handling would just close the window.
  if (e->key() == Qt::Key_Escape) {
    ButtonCancelWithout->click();
    return;
  }
  if (e->key() == Qt::Key_I && (e->modifiers() & Qt::ControlModifier) && (e->modifiers() & Qt::AltModifier)) {
    download_.PressSkip();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TfrmDownload::NextBankMessage() {
  const TBankDownload::TResult r = download_.NextBank();
  if (r == TBankDownload::TResult::Running) {
    QMetaObject::invokeMethod(this, [this] { NextBankMessage(); }, Qt::QueuedConnection);
    return;
  }
  // Any result other than Ok rejects the dialog. No further message is queued, so the chain ends
  // here.
  done(r == TBankDownload::TResult::Ok ? QDialog::Accepted : QDialog::Rejected);
}

void TfrmDownload::SetBankLabel(const std::string& Text) { BankLabel->setText(WidgetText(Text)); }
void TfrmDownload::SetFileLabel(const std::string& Text) { FileLabel->setText(WidgetText(Text)); }
void TfrmDownload::SetRemainingLabel(const std::string& Text) { RemainingTimeLabel->setText(WidgetText(Text)); }

void TfrmDownload::SetMessage(const std::string& Text, bool Red) {
  MessageLabel->setText(WidgetText(Text));
  MessageLabel->setStyleSheet(Red ? "color: red" : "color: black");
}

void TfrmDownload::SetPercent(int Percent, bool Red) {
  PBarTotal->setValue(Percent);
  PBarTotal->setStyleSheet(Red ? "QProgressBar::chunk { background: red; }" : "QProgressBar::chunk { background: blue; }");
}

// Skip takes the place of the file and remaining-time labels, and the focus follows, so the Enter
// or space key acts on the button now offered.
void TfrmDownload::SetSkipVisible(bool Visible) {
  IgnoreButton->setVisible(Visible);
  RemainingTimeLabel->setVisible(!Visible);
  FileLabel->setVisible(!Visible);
  if (Visible) IgnoreButton->setFocus();
  else ButtonCancelWith->setFocus();
}

void TfrmDownload::ProcessMessages() { QCoreApplication::processEvents(); }

void InstallBankDownloadDialog() {
  SetBankDownloadDialogFunction([](TBankDownload& Download) {
    TfrmDownload form(Download, FrameWidgets() ? FrameWidgets()->MainForm() : nullptr);
    Zentrieren(&form);
    form.exec();
    // The caller gets the download's own result, not the accepted or rejected code of exec().
    return Download.Result();
  });
}
