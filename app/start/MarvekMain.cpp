#include "app/start/MarvekMain.h"

#include "app/WidgetServices.h"
#include "frame/HelperLibraries.h"
#include "frame/ProcessExitCode.h"
#include "app/start/ProgramStart.h"
#include "comm/CommEvents.h"
#include "app/start/MainWindowSettingsServices.h"
#include "settings/LogClient.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QVBoxLayout>

TfMarvekMain* fMarvekMain = nullptr;

TfMarvekMain::TfMarvekMain(std::vector<std::string> args)
    : TfUniForm("TfMarvekMain", "fMarvekMain"), start_(Handle(), std::move(args)) {
  fMarvekMain = this;
  if (!ListenForOtherPrograms()) ProtWarning("Main window cannot be reached by other programs!");
  SetMainFormHandle(Handle());
  if (auto* widgets = dynamic_cast<TQtFrameWidgets*>(FrameWidgets())) widgets->SetMainForm(this);
  InstallMainWindowSettingsServices();
  SetCommEventSink([](std::uint32_t msg, std::int64_t w, std::int64_t l) {
    platform::PostWindowMessage(GetMainFormHandle(), msg, w, l);
  });

  setWindowTitle(WidgetText(TMainWindowStart::MainCaption(ProgramFileBaseName(), GetProgramFileVersion())));
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  state_ = new QLabel(central);
  state_->setWordWrap(true);
  state_->setText(
      "Telvano has started. The logger tree, the setting pages and the menus are not built yet; "
      "setting files named on the command line or handed over by a further start are listed below.");
  files_ = new QListWidget(central);
  layout->addWidget(state_);
  layout->addWidget(files_);
  setCentralWidget(central);
  if (width() < 300) resize(640, 400);

  created_ = start_.Create();
}

TfMarvekMain::~TfMarvekMain() {
  SetCommEventSink({});
  if (fMarvekMain == this) fMarvekMain = nullptr;
}

void TfMarvekMain::BringToFront() {
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

void TfMarvekMain::ShowOpenedFiles() {
  files_->clear();
  for (const auto& file : start_.OpenedFiles) files_->addItem(QString::fromStdString(file));
}

std::int64_t TfMarvekMain::HandleMessage(const platform::WindowMessage& m) {
  switch (m.Msg) {
    case 1211:
      ProtWrite("Brought to the front by a further start");
      BringToFront();
      return 0;
    case platform::kCopyDataMessage:
      start_.HandleCopyData(m.Data, m.FromOtherProgram ? m.SenderPid : 0);
      ShowOpenedFiles();
      return 1;
    case kMsgEvent:
      start_.HandleEvent(m.WParam, m.LParam);
      return 0;
    default:
      return TfUniForm::HandleMessage(m);
  }
}

void TfMarvekMain::showEvent(QShowEvent* e) {
  TfUniForm::showEvent(e);
  if (start_.First) {
    QTimer::singleShot(0, this, [this] {
      start_.Activate();
      ShowOpenedFiles();
    });
  }
}

void TfMarvekMain::closeEvent(QCloseEvent* e) {
  if (closed_) {
    e->accept();
    return;
  }
  if (!start_.CloseQuery()) {
    e->ignore();
    return;
  }
  TfUniForm::closeEvent(e);
  start_.Close();
  closed_ = true;
  e->accept();
  QCoreApplication::exit(ProcessExitCode());
}

void TfMarvekMain::Terminate() {
  if (!closed_) {
    start_.Close();
    closed_ = true;
  }
  QCoreApplication::exit(ProcessExitCode());
}
