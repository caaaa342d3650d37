#include "app/ServiceKeys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QToolBar>

#include "app/KeyCommands.h"
#include "app/MainCommands.h"
#include "app/MarvekMain.h"
#include "app/MenuTargets.h"
#include "live/TeleServerRun.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/SuspendStack.h"
#include "editors/channel/ChannelSettFrame.h"
#include "frame/ParamHandler.h"
#include "platform/WindowMessages.h"
#include "recorded/AfterDownload.h"
#include "recorded/forms/DownloadWindows.h"
#include "settings/ChannelValues.h"

namespace {

// Sees every key meant for the main window before its shortcuts: while the
// non-modal message window is open, the key only closes it.
class TFirstKeyStep : public QObject {
 public:
  explicit TFirstKeyStep(TfMarvekMain& Main) : QObject(&Main), main_(Main) {}

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    const QEvent::Type type = Event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(Watched);
    if (!widget || widget->window() != &main_) return false;
    if (type == QEvent::KeyPress && eatKeyPress_) {
      // The press whose shortcut step closed the window.
      eatKeyPress_ = false;
      return true;
    }
    const bool downloading =
        CommunicationHooks().DownloadRunning ? CommunicationHooks().DownloadRunning() : DownloadRunning.load();
    const auto handle = main_.Handle();
    if (!CloseMessageWindowKey(downloading, [handle] { platform::PostWindowMessage(handle, kMsgEvent, 1004, 0); }))
      return false;
    if (type == QEvent::ShortcutOverride) {
      Event->accept();
      eatKeyPress_ = true;
    }
    return true;
  }

 private:
  TfMarvekMain& main_;
  bool eatKeyPress_ = false;
};

}  // namespace

void InstallServiceKeys(TfMarvekMain& Main) {
  TfMarvekMain* m = &Main;
  auto key = [m](const char* name, const QKeySequence& sequence, auto fn) {
    auto* shortcut = new QShortcut(sequence, m);
    shortcut->setObjectName(name);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, m, fn);
  };
  key("CcpFieldsKey", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_J), [] { CcpFieldsKey(); });
  key("KitPropertiesKey", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P), [m] {
    if (GetActAsKitSystem()) KitPropertiesKey();
    else if (m->Commands().Targets.ShowSpecSheet) m->Commands().Targets.ShowSpecSheet();
  });
  key("FilterKey", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F), [m] {
    FilterKey();
    // The button shows the state; its caption stays.
    if (QAction* button = m->Action("FilterButton")) button->setChecked(FilterActive);
  });
  key("SetToValueKey", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S), [m] {
    if (TChannelSettFrame* editor = m->ChannelSettFrame()) {
      editor->SetAnalyseEnabled(true);
      editor->SetZeroSettEnabled(true);
    }
    SetToValueKey();
  });
  key("KitSystemKey", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K), [m] {
    if (KitSystemKey(m->Start())) m->MirrorTree();
  });
  key("UpdateCheckKey", QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_U),
      [m] { m->Commands().Siblings.StartUpdateCheck(m->Handle()); });
  auto routing = [m] {
    RoutingKey();
    TMainWindowStart& w = m->Start();
    if (w.ActivePage != "LoggerSeite" || !w.View() || !w.Comm.Systems()) return;
    TBasicLogger* logger = nullptr;
    {
      auto lock = w.Comm.Systems()->Lock();
      logger = w.Tree.GetLoggerFromNode(w.Tree.Selected);
    }
    if (logger) w.View()->ShowLogger(logger);
  };
  key("RoutingKey", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F12), routing);
  key("RoutingKeyShift", QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_F10), routing);
  // The filter button inverts and stores the filter.
  if (QAction* filter = Main.Action("FilterButton")) {
    QObject::connect(filter, &QAction::triggered, m, [m] {
      ToggleFilter();
      m->Start().UpdateMenus();
    });
  }
  // The telemetry server with one of its client programs.
  const struct {
    const char* name;
    const char* caption;
    bool* flag;
  } clients[] = {{"TeleServerDashButton", "Start telemetry server with client Kirrow", &AutoStartKirrow},
                 {"TeleServerScopeButton", "Start telemetry server with client Ostrel", &AutoStartOstrel},
                 {"TeleServerSaverButton", "Start telemetry server with client Pemmit", &AutoStartPemmit},
                 {"TeleServerMapButton", "Start telemetry server with client Varlun", &AutoStartVarlun}};
  if (QToolBar* bar = Main.VarToolbar())
    for (const auto& client : clients) {
      QAction* a = bar->addAction(QString::fromLatin1(client.caption));
      a->setObjectName(client.name);
      QObject::connect(a, &QAction::triggered, m, [m, flag = client.flag] { TeleServerWithClient(m->Start(), *flag); });
    }
  qApp->installEventFilter(new TFirstKeyStep(Main));
  if (QAction* picture = Main.Action("DevicePictureButton"))
    QObject::connect(picture, &QAction::triggered, m, [m, picture](bool down) {
      picture->setChecked(m->Commands().Frames.DevicePictureButtonClick(down));
    });
  // The quick info of a new measurement over this window, while it exists.
  SetQuickInfoFunction([m](const std::string& MesPath) { ShowQuickInfo(m, MesPath); });
  struct TQuickInfoGuard : QObject {
    using QObject::QObject;
    ~TQuickInfoGuard() override { SetQuickInfoFunction({}); }
  };
  new TQuickInfoGuard(&Main);
}
