#include "app/ServiceKeys.h"

#include <functional>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>

#include "app/KeyCommands.h"
#include "app/MainCommands.h"
#include "app/MarvekMain.h"
#include "app/MenuTargets.h"
#include "live/TeleServerRun.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/SuspendStack.h"
#include "editors/channel/ChannelGridFrame.h"
#include "editors/channel/ChannelSettFrame.h"
#include "editors/logger/LoggerSettingFrame.h"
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
    const bool downloading = DownloadRunning.load();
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

// The keys whose command depends on the widget with the focus: copy and
// paste on the tree or the grid, Enter on the grid; and Alt+V, the value
// setting of a selected single channel node, which the menu bar's mnemonic
// for the same key would make ambiguous. Each is taken before shortcuts are
// looked for; on another widget copy, paste and Enter stay that widget's,
// and Alt+V without a channel node the menu bar's.
class TFocusKeys : public QObject {
 public:
  explicit TFocusKeys(TfMarvekMain& Main) : QObject(&Main), main_(Main) {}

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    const QEvent::Type type = Event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(Watched);
    if (!widget || widget->window() != &main_) return false;
    const std::function<void()> command = CommandOf(*static_cast<QKeyEvent*>(Event), widget);
    if (!command) return false;
    if (type == QEvent::ShortcutOverride) Event->accept();
    else command();
    return true;
  }

 private:
  std::function<void()> CommandOf(const QKeyEvent& Key, QWidget* Focus) {
    TMainCommands& c = main_.Commands();
    TChannelGridFrame* grid = main_.ChannelGridFrame();
    const bool onTree = Focus == main_.LoggerTree();
    const bool onGrid = Focus == grid->Grid();
    const Qt::KeyboardModifiers mods = Key.modifiers() & ~Qt::KeypadModifier;
    const int k = Key.key();
    auto menu = [&c](int Tag) { return std::function<void()>([&c, Tag] { c.Menu.MenuCommand(Tag); }); };
    if ((k == Qt::Key_C && mods == Qt::ControlModifier) || (k == Qt::Key_Insert && mods == Qt::ControlModifier)) {
      if (onTree) return menu(8001);
      if (onGrid) return menu(8010);
    }
    if ((k == Qt::Key_V && mods == Qt::ControlModifier) || (k == Qt::Key_Insert && mods == Qt::ShiftModifier)) {
      if (onTree) return menu(8002);
      if (onGrid) return menu(8011);
    }
    // Enter in the grid edits the channel of the cursor row, as a double click.
    if ((k == Qt::Key_Return || k == Qt::Key_Enter) && mods == Qt::NoModifier && onGrid)
      return [grid] {
        grid->ClickedRow = grid->CurRow;
        grid->ClickedCol = grid->CurCol;
        grid->DblClick();
      };
    // Alt+V sets a single channel node to a value; with no such node
    // selected it is left to the menu bar, whose "&View" it opens.
    if (k == Qt::Key_V && mods == Qt::AltModifier) {
      const TTreeNode* node = main_.Start().Tree.Selected;
      if (node && node->Kind >= nodekind::Analog && node->Kind <= nodekind::CanOut && !node->HasChildren())
        return [&c] { c.Menu.MenuCommand(4903); };
    }
    return {};
  }

  TfMarvekMain& main_;
};

// The keys of the window's commands that hold in the whole window.
void InstallCommandKeys(TfMarvekMain& Main) {
  TfMarvekMain* m = &Main;
  TMainCommands* c = &Main.Commands();
  auto windowKey = [m](const char* name, const QKeySequence& sequence, auto fn) {
    auto* shortcut = new QShortcut(sequence, m);
    shortcut->setObjectName(name);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, m, fn);
  };
  qApp->installEventFilter(new TFocusKeys(Main));
  windowKey("GridCalibrationKey", QKeySequence(Qt::ALT | Qt::Key_C), [c] { c->Channels.CalibrateOrZero(true, true); });
  windowKey("GridZeroSettingKey", QKeySequence(Qt::ALT | Qt::Key_Z), [c] { c->Channels.CalibrateOrZero(false, true); });
  for (const QKeySequence& group : {QKeySequence(Qt::CTRL | Qt::Key_G), QKeySequence(Qt::Key_F2)})
    windowKey("GroupViewKey", group, [c] { c->Menu.MenuCommand(500); });
  // The comment of the last measurement's data sheet.
  windowKey("QuickInfoKey", QKeySequence(Qt::ALT | Qt::Key_Q), [m] { ShowQuickInfo(m, std::string()); });
  // The help number of the focused control or its nearest parent; 0, the
  // language's default page, when none has one.
  windowKey("ContextHelpKey", QKeySequence(Qt::Key_F1), [c] {
    if (c->Targets.Help) c->Targets.Help(HelpContextOf(QApplication::focusWidget()));
  });
  windowKey("EmptyMemoryKey", QKeySequence(Qt::Key_F3), [m] { m->LoggerSettingFrame()->EmptyButton->click(); });
  // Delete removes the selected node's logger (its system, for a system node).
  windowKey("RemoveLoggerKey", QKeySequence(Qt::Key_Delete), [c] { c->Menu.MenuCommand(2004); });
}

}  // namespace

QList<QKeySequence> KeysReachingTheWindow(QKeyCombination Key) {
  QList<QKeySequence> keys{QKeySequence(Key)};
  if (Key.keyboardModifiers() == (Qt::ControlModifier | Qt::AltModifier) && Key.key() >= Qt::Key_F1 &&
      Key.key() <= Qt::Key_F12)
    keys.append(QKeySequence(Qt::CTRL | Qt::SHIFT | Key.key()));
  return keys;
}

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
  auto* routingKey = new QShortcut(m);
  routingKey->setObjectName("RoutingKey");
  routingKey->setKeys(KeysReachingTheWindow(Qt::CTRL | Qt::ALT | Qt::Key_F12));
  routingKey->setContext(Qt::WindowShortcut);
  QObject::connect(routingKey, &QShortcut::activated, m, routing);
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
  InstallCommandKeys(Main);
  qApp->installEventFilter(new TFirstKeyStep(Main));
  if (QAction* picture = Main.Action("DevicePictureButton"))
    QObject::connect(picture, &QAction::triggered, m, [m, picture](bool down) {
      picture->setChecked(m->Commands().Frames.DevicePictureButtonClick(down));
    });
  // The quick info of a new measurement is the download windows' own
  // (its spec sheet in the measurement folder, over the main window).
}
