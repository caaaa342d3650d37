/*
 * Shows the message window and connects it to the message state as three callbacks, Show, Update
 * and Close, which move to the GUI thread before they touch a widget. Current() holds the open
 * window, and closing_ tells a close that is already decided from one the user asks for. Pinging
 * runs as a chain: a timer tick looks up the address, a thread sends the echo, and PingDone
 * evaluates the answer and starts the timer again.
 */
#include "editors/channel/MsgNotModalForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "frame/widgets/FormCentring.h"
#include "comm/MessageNotModal.h"
#include "comm/Ping.h"
#include "platform/Cp1252.h"

namespace {

QString MsgNotModalFormQ(const std::string& s) { return QString::fromStdString(platform::Cp1252ToUtf8(s)); }

// A QPointer, because the window deletes itself on closing and the pointer then becomes null by
// itself.
QPointer<TFMsgNotModal>& Current() {
  static QPointer<TFMsgNotModal> w;
  return w;
}

// Widgets are touched on the GUI thread only.
void OnGui(std::function<void()> fn) {
  if (!qApp || QThread::currentThread() == qApp->thread())
    fn();
  else
    QMetaObject::invokeMethod(qApp, std::move(fn), Qt::QueuedConnection);
}

}  // namespace

std::function<bool(const std::string&)>& TFMsgNotModal::Echo() {
  static std::function<bool(const std::string&)> f = [](const std::string& host) { return IcmpEcho(host, 500); };
  return f;
}

std::function<std::string()>& TFMsgNotModal::Target() {
  static std::function<std::string()> f = &TPingWatch::DownloadTargetAddress;
  return f;
}

TFMsgNotModal::TFMsgNotModal(QWidget* Owner, const std::string& Caption, const std::string& Text)
    : QDialog(Owner) {
  setObjectName("FMsgNotModal");
  setWindowTitle(MsgNotModalFormQ(Caption));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  Label1 = new QLabel(MsgNotModalFormQ(Text), this);
  Label1->setAlignment(Qt::AlignCenter);
  Label1->setWordWrap(true);
  Label1->setMinimumHeight(3 * Label1->fontMetrics().height());
  layout->addWidget(Label1);
  btnOk = new QPushButton("&OK", this);
  btnOk->setVisible(false);
  layout->addWidget(btnOk, 0, Qt::AlignHCenter);
  connect(btnOk, &QPushButton::clicked, this, [] { MessageNotModalOkClicked(); });
  CheckTCPTimer = new QTimer(this);
  CheckTCPTimer->setInterval(2000);
  connect(CheckTCPTimer, &QTimer::timeout, this, &TFMsgNotModal::CheckTCPTimerTimer);
  CheckTCPTimer->start();
  resize(360, sizeHint().height());
  if (Owner) {
    Zentrieren(this);
    // Keeps the centred x position but lines the top edge up with the owner's.
    move(x(), Owner->geometry().top());
  }
}

TFMsgNotModal::~TFMsgNotModal() {
  // Destroying a std::thread that is still joinable ends the program, so closing may wait here for
  // a running echo.
  if (echo_.joinable()) echo_.join();
}

void TFMsgNotModal::Update(const std::string& Text, bool OkVisible) {
  Label1->setText(MsgNotModalFormQ(Text));
  btnOk->setVisible(OkVisible);
  if (OkVisible) btnOk->setFocus();
}

void TFMsgNotModal::CloseFromProgram() {
  // Set before close(), so that closeEvent skips the question whether the window may close.
  closing_ = true;
  close();
}

void TFMsgNotModal::closeEvent(QCloseEvent* event) {
  // Until the message state allows it, a close by the user is ignored and the timer goes on
  // running.
  if (!closing_ && !MessageNotModalMayClose()) {
    event->ignore();
    return;
  }
  CheckTCPTimer->stop();
  CloseShowTableWindows();
  // Accepted here, not through QDialog::closeEvent: that calls reject(),
  // whose close() does nothing inside this close, and then refuses the
  // close of a window still shown, so the window stayed on screen.
  event->accept();
  // The user's close box: the state closes with its steps too.
  if (!closing_) {
    closing_ = true;
    // Cleared before the state is closed, so that a Close callback arriving from there finds no
    // window to close a second time.
    if (Current() == this) Current() = nullptr;
    CloseMessageNotModal();
  }
}

// Escape arrives here. It goes through close() rather than hiding the dialog, so that the steps in
// closeEvent run.
void TFMsgNotModal::reject() {
  if (MessageNotModalMayClose()) close();
}

void TFMsgNotModal::CheckTCPTimerTimer() {
  // Stopped until PingDone starts it again, so the 2 s count from the answer and two echoes never
  // overlap.
  CheckTCPTimer->stop();
  const std::string host = Target() ? Target()() : std::string();
  if (host.empty()) {
    CheckTCPTimer->start();
    return;
  }
  // The last echo has finished its work by now, but its thread must be joined before echo_ is
  // assigned again.
  if (echo_.joinable()) echo_.join();
  // Only the echo leaves the GUI thread; its answer comes back queued.
  QPointer<TFMsgNotModal> self(this);
  echo_ = std::thread([self, host, echo = Echo()] {
    const bool replied = echo && echo(host);
    QMetaObject::invokeMethod(
        qApp, [self, replied] {
          // The window may be gone by the time the queued call runs; self is null then.
          if (self) self->PingDone(replied);
        },
        Qt::QueuedConnection);
  });
}

void TFMsgNotModal::PingDone(bool Replied) {
  if (closing_) return;
  if (Watch.Result(Replied, btnOk->isVisible())) {
    MessageNotModalOkClicked();
    // Pressing OK may have closed the window, and a closed window must not start its timer again.
    if (closing_) return;
  }
  CheckTCPTimer->start();
}

void CloseShowTableWindows() {
  static const char* titles[] = {"Laptime", "Sectime", "Start/St", "On/Off"};
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() != "FShowTable" && std::string(w->metaObject()->className()) != "TFShowTable") continue;
    for (const char* t : titles)
      if (w->windowTitle() == t) {
        // Queued, so that no window closes while the list is being walked.
        QMetaObject::invokeMethod(w, &QWidget::close, Qt::QueuedConnection);
        break;
      }
  }
}

TFMsgNotModal* MsgNotModalWindow() { return Current().data(); }

void InstallMessageNotModalWindow() {
  TMessageNotModalView view;
  view.Show = [](QWidget* owner, const std::string& text) {
    const std::string caption = MessageNotModalCaption();
    OnGui([owner = QPointer<QWidget>(owner), caption, text] {
      auto* w = new TFMsgNotModal(owner, caption, text);
      Current() = w;
      w->show();
    });
  };
  view.Update = [](const std::string& text, bool ok) {
    OnGui([text, ok] {
      if (Current()) Current()->Update(text, ok);
    });
  };
  view.Close = [] {
    OnGui([] {
      if (TFMsgNotModal* w = Current()) {
        // Cleared first, so that an Update or Close arriving during the closing finds no window.
        Current() = nullptr;
        w->CloseFromProgram();
      }
    });
  };
  SetMessageNotModalView(std::move(view));
}
