/*
 * Runs one telemetry server session and its window. StartTeleServer opens the radio port, loads
 * the telemetry setting and stays in an event loop of its own until the window reports its close.
 * The window owns the server core: its first show starts listening and a 500 ms timer, the timer
 * sets up the channels, and the requested viewers follow 250 ms later. Callbacks from the core
 * feed the memo and the counters. Closing shuts the core down; the logger and the data source must
 * outlive the window.
 */
#include "live/forms/TeleServerForm.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "comm/BasicLogger.h"
#include "comm/LDataSourceComm.h"
#include "comm/LiveValueDecoder.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/Serial.h"
#include "frame/MessageBoxes.h"
#include "frame/SettingsHelpers.h"
#include "frame/Translator.h"
#include "live/TeleServerRun.h"
#include "platform/WindowMessages.h"
#include "settings/LogClient.h"
#include "settings/FileHelpers.h"
#include "settings/TextHelpers.h"

namespace {
std::function<void(TFTeleServer&)> g_windowHook;
QString Text(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<int>(s.size())); }
}  // namespace

void SetTeleServerWindowHook(std::function<void(TFTeleServer&)> Hook) { g_windowHook = std::move(Hook); }

TFTeleServer::TFTeleServer(QWidget* Owner, TBasicLogger& Logger, TLDataSourceComm* DataSource)
    : TfUniForm("TFTeleServer", "FTeleServer", Owner),
      core_(std::make_unique<TTeleServerCore>(Logger, DataSource, ReadTeleServerSettings())) {
  setWindowTitle("Zorq Remote Telemetry Server");
  setMinimumWidth(600);
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  memo_ = new QPlainTextEdit(central);
  memo_->setReadOnly(true);
  // Qt drops the oldest lines beyond this count, so a long run cannot grow the memo without bound.
  memo_->setMaximumBlockCount(kMemoLines);
  layout->addWidget(memo_, 1);
  panel_ = new QWidget(central);
  panel_->setMinimumHeight(60);
  auto* row = new QHBoxLayout(panel_);
  const auto& viewers = ViewerPrograms();
  for (int i = 0; i < 4; ++i) {
    buttons_[i] = new QPushButton(viewers[static_cast<std::size_t>(i)].Caption, panel_);
    // i is captured by value so that each button keeps its own index; ViewerFolder is read at the
    // click, so a folder set later still counts.
    QObject::connect(buttons_[i], &QPushButton::clicked, this, [this, i] { StartViewer(i, ViewerFolder); });
    row->addWidget(buttons_[i]);
  }
  buttons_[4] = new QPushButton("Stop Server", panel_);
  QObject::connect(buttons_[4], &QPushButton::clicked, this, [this] { close(); });
  row->addWidget(buttons_[4]);
  row->addStretch(1);
  // The counters and times have an area of their own beside the buttons, so
  // that no label, however long its text, lies over a button.
  labelArea_ = new QWidget(panel_);
  labelArea_->setObjectName("LabelArea");
  // The labels sit in no layout, so the filter has to place them again whenever their area is
  // resized.
  labelArea_->installEventFilter(this);
  row->addWidget(labelArea_);
  okCaption_ = new QLabel("OK:", labelArea_);
  badCaption_ = new QLabel("Bad:", labelArea_);
  okLabel_ = new QLabel("0", labelArea_);
  badLabel_ = new QLabel("0", labelArea_);
  rateLabel_ = new QLabel("", labelArea_);
  timeLabel_ = new QLabel("   0 sec", labelArea_);
  refreshTimeLabel_ = new QLabel("? ms", labelArea_);
  refreshTimeLabel_->setToolTip("Average time between sending data to clients");
  layout->addWidget(panel_);
  setCentralWidget(central);

  ViewerFolder = Translator ? Translator->AppPath() : std::string();
  // Set only after the memo and the labels exist, because the callbacks write to them without a
  // check.
  core_->OnMemo = [this](const std::string& line) { memo_->appendPlainText(Text(line)); };
  core_->OnStatistics = [this] { UpdateLabels(); };
  // The device layer's own decoder reports its packages here (1035).
  SetRaNoticeWindow([this](std::uint32_t, std::int64_t wParam, std::int64_t) {
    // Queued, so the notice returns at once and the core handles the package from the window's
    // event loop; with the window as context, calls still waiting are dropped when it is
    // destroyed.
    QMetaObject::invokeMethod(this, [this, wParam] { core_->SingleRaPackageProcessed(wParam); },
                              Qt::QueuedConnection);
  });
  startTimer_ = new QTimer(this);
  startTimer_->setSingleShot(true);
  startTimer_->setInterval(500);
  QObject::connect(startTimer_, &QTimer::timeout, this, [this] { SetChannels(); });
}

// Covers a window destroyed without being closed; after a normal close both calls run a second
// time. The notice goes first because its handler uses this window.
TFTeleServer::~TFTeleServer() {
  SetRaNoticeWindow({});
  core_->Shutdown();
}

void TFTeleServer::UpdateLabels() {
  okLabel_->setText(QString::number(core_->Radio().OKPackages));
  badLabel_->setText(QString::number(core_->Radio().BadPackages));
  rateLabel_->setText("Rate: " + QString::number(static_cast<long long>(std::nearbyint(core_->Ring().CalculatedRate()))));
  if (core_->TimerEventCounter() > 0)
    refreshTimeLabel_->setText(Text(FormatPicture("###.#", core_->AverageCycleTime()) + " ms"));
  const std::int64_t seconds = (MonotonicMilliseconds() - startTime_) / 1000;
  std::string text, unit;
  FormatDuration(static_cast<double>(seconds), 0, 1, text, unit);
  timeLabel_->setText(Text(text + " " + unit));
  PlaceLabels();  // a longer text gets its whole width
}

void TFTeleServer::PlaceLabels() {
  for (QLabel* l : {okCaption_, badCaption_, okLabel_, badLabel_, rateLabel_, timeLabel_, refreshTimeLabel_})
    l->adjustSize();
  // Room for every text: the rate left of the running time in the top row,
  // the average cycle time in the middle, the counters in the bottom row.
  const int line = fontMetrics().height();
  // The last term keeps the good counter's caption inside the left edge, as its counter starts 120
  // px from the right: a 30 px caption needs 155 px, so the floor of 220 covers it.
  const int minWidth = std::max({220, rateLabel_->width() + 8 + timeLabel_->width() + 20, refreshTimeLabel_->width() + 20,
                                 120 + 5 + okCaption_->width()});
  labelArea_->setMinimumSize(minWidth, 3 * line + 8);
  // The window is never narrower than its buttons and labels need.
  setMinimumWidth(std::max(600, minimumSizeHint().width()));
  // Called directly as well, because a label may change its width while the area keeps its size
  // and gets no resize event.
  PositionLabels();
}

void TFTeleServer::PositionLabels() {
  const int line = fontMetrics().height();
  const int w = labelArea_->width();
  const int h = labelArea_->height();
  // Kept to the right edge: the times end 20 px before it, the bad counter
  // starts 40 px and the good one 120 px before it, each caption 5 px left
  // of its counter.
  timeLabel_->move(w - 20 - timeLabel_->width(), 2);
  rateLabel_->move(0, 2);
  refreshTimeLabel_->move(w - 20 - refreshTimeLabel_->width(), (h - refreshTimeLabel_->height()) / 2);
  // With an area 56 px high and a 16 px line the bottom row starts at 38, leaving 2 px below it.
  const int bottom = h - 2 - line;
  badLabel_->move(w - 40, bottom);
  okLabel_->move(w - 120, bottom);
  badCaption_->move(badLabel_->x() - 5 - badCaption_->width(), bottom);
  okCaption_->move(okLabel_->x() - 5 - okCaption_->width(), bottom);
}

bool TFTeleServer::eventFilter(QObject* watched, QEvent* e) {
  if (watched == labelArea_ && e->type() == QEvent::Resize) PositionLabels();
  return TfUniForm::eventFilter(watched, e);
}

void TFTeleServer::resizeEvent(QResizeEvent* e) {
  TfUniForm::resizeEvent(e);
  PlaceLabels();
}

void TFTeleServer::showEvent(QShowEvent* e) {
  TfUniForm::showEvent(e);
  setWindowTitle(Text("Zorq Remote Telemetry Server     IP: " + CaptionAddress(SystemInterfaces())));
  raise();
  activateWindow();
  // Show events can come again after the window was hidden; the server must start only once. The
  // start time is set before listening begins, since UpdateLabels measures the running time from
  // it.
  if (first_) {
    first_ = false;
    PlaceLabels();
    startTime_ = MonotonicMilliseconds();
    core_->StartListening();
    startTimer_->start();
  }
}

bool TFTeleServer::SetChannels() {
  startTimer_->stop();
  const auto result = core_->SetChannels();
  if (result != TTeleServerCore::TSetupResult::Ok) {
    ShowMessageHidingStatus(result == TTeleServerCore::TSetupResult::NoChannels
                                ? "No channels to transmit! No channels of the device are turned on!"
                                : "Too many channels to transmit! At most 251 channels of the device may be turned on.");
    closing_ = true;  // no question: there is nothing to serve
    // Queued, so the window closes only after this method has returned.
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    return false;
  }
  QTimer::singleShot(250, this, [this] { StartRequestedViewers(); });
  return true;
}

void TFTeleServer::StartRequestedViewers() {
  const auto& viewers = ViewerPrograms();
  // Starts a viewer only when it is set to start by itself and no window of its class is found, so
  // one already running is not started twice.
  for (int i = 0; i < 4; ++i)
    if (ViewerAutoStart(i) && platform::FindWindowOfOtherProgram(viewers[static_cast<std::size_t>(i)].WindowClass) == 0)
      StartViewer(i, ViewerFolder);
}

void TFTeleServer::closeEvent(QCloseEvent* e) {
  // A repeated close stays accepted, as a new close event is by default, without a second question
  // or shutdown.
  if (closed_) return;
  // Declining leaves closing_ false, so the next attempt asks again; SetChannels sets it to skip
  // the question.
  if (!closing_ && !AskYesNoOverForm(this, CloseQuestionText(core_->DataClientCount() > 0))) {
    e->ignore();
    return;
  }
  TfUniForm::closeEvent(e);
  if (!e->isAccepted()) return;
  closed_ = true;
  SetRaNoticeWindow({});
  core_->Shutdown();
  if (OnClosed) OnClosed();
}

void TFTeleServer::keyPressEvent(QKeyEvent* e) {
  TfUniForm::keyPressEvent(e);
  // Both Ctrl and Alt must be held; Shift and other modifiers are masked out and do not matter.
  const auto mods = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
  if (mods != (Qt::ControlModifier | Qt::AltModifier)) return;
  switch (e->key()) {
    case Qt::Key_C: core_->RestartAverage(); break;
    case Qt::Key_D: {
      const std::string folder = Translator ? Translator->AppDataPath() : GetDataFolder();
      // The slash is added only where it is missing: /data and /data/ both give
      // /data/Protocol/Ringbuffer.txt, and an empty folder gives a relative path.
      core_->DumpRing(folder + (folder.empty() || folder.back() == '/' ? "" : "/") + "Protocol/Ringbuffer.txt");
      break;
    }
    case Qt::Key_R: core_->ResetRing(); break;
    case Qt::Key_L: core_->ActivateRawLog(); break;
    default: return;
  }
  e->accept();
}

void StartTeleServer(QWidget* MainWindow, TLoggerSystemCollection* Systems) {
  if (!HasPerformanceCounter()) {
    ShowMessageHidingStatus(TeleServerText(3300000));
    return;
  }
  TeleServerRunning = true;
  // Clears the flag on every way out from here, the early returns included.
  struct Reset {
    ~Reset() { TeleServerRunning = false; }
  } reset;
  const TRadioPort port = ReadRadioPort();
  auto serial = std::make_unique<TSerial>(port.Name, port.Baudrate, port.SendDelay, port.ReadDelay);
  // Read before the port object is moved away, as serial is empty afterwards.
  const bool open = serial->CommOK;
  TLDataSourceComm dataSource(std::move(serial));
  TBasicLogger logger(&dataSource, 17, false);
  if (!open) {
    ProtError("TeleServer: Unable to open port " + port.Name);
    ShowMessageHidingStatus("Unable to open port " + port.Name);
    return;
  }
  ProtWrite("");
  ProtActivateTimeStamps();
  ProtWrite("TeleServer: Starting");
  ProtWrite("TeleServer: SendDelay: " + std::to_string(port.SendDelay));
  ProtWrite("TeleServer: ReadDelay: " + std::to_string(port.ReadDelay));
  // Without a setting no window appears; the port is disconnected here because the normal end is
  // not reached.
  if (!LoadTelemetrySetting(dataSource, logger)) {
    if (dataSource.Comm()) dataSource.Comm()->DisConnect();
    return;
  }
  ProtWrite("TeleServer: Using ringbuffer!");
  {
    // A window of its own: as a child of the main window it would be
    // disabled with it, and the user could not stop the server.
    TFTeleServer window(nullptr, logger, &dataSource);
    window.setWindowFlag(Qt::Window, true);
    QEventLoop loop;
    window.OnClosed = [&loop] { loop.quit(); };
    window.Core().OnMemo = [&window](const std::string& line) {
      window.Memo()->appendPlainText(QString::fromLatin1(line.data(), static_cast<int>(line.size())));
    };
    window.Memo()->appendPlainText(QTime::currentTime().toString("hh:mm:ss") + " Using ringbuffer!");
    if (MainWindow) {
      MainWindow->setEnabled(false);
      MainWindow->hide();
    }
    window.setWindowModality(Qt::ApplicationModal);
    window.show();
    if (g_windowHook) QTimer::singleShot(0, &window, [&window] { g_windowHook(window); });
    // quit() has no effect on a loop that is not yet running, so if the window has already closed,
    // exec() would wait with nothing left to end it.
    if (!window.Closed()) loop.exec();
    if (MainWindow) {
      MainWindow->show();
      MainWindow->setEnabled(true);
    }
  }
  if (dataSource.Comm()) dataSource.Comm()->DisConnect();
  if (Systems)
    for (int i = 0; i < Systems->DataSourceCount(); ++i)
      if (auto* ds = dynamic_cast<TLDataSourceComm*>(Systems->GetLoggerDataSource(i)))
        ds->SetGetAutoReadResultCallBack({});
  ProtWrite("TeleServer: Terminated");
  ProtWrite("");
  if (TeleServerLogActive) {
    TeleServerLogActive = false;
    CloseTeleServerLog();
  }
}
