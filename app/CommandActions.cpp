// The toolbar buttons and keys of the main window's commands.
#include <QAction>
#include <QKeySequence>
#include <QToolBar>
#include <QWidget>

#include "app/MainCommands.h"
#include "app/MarvekMain.h"
#include "app/ServiceKeys.h"
#include "frame/SettingsHelpers.h"

// The actions keep bare pointers to Commands and, for some buttons, to the main window's start
// object, so both must live as long as an action can fire. Window is the context object of the
// connections, which end when it is destroyed.
void InstallCommandActions(QWidget* Window, QToolBar* Toolbar, TMainCommands& Commands) {
  TMainCommands* c = &Commands;
  // Returns the new action so that a caller can go on to set an object name or icon text. An empty
  // key sequence leaves the action without a shortcut.
  auto add = [&](const char* caption, const QKeySequence& key, auto fn) {
    QAction* a = Toolbar->addAction(QString::fromLatin1(caption));
    if (!key.isEmpty()) {
      a->setShortcut(key);
      a->setShortcutContext(Qt::WindowShortcut);
    }
    QObject::connect(a, &QAction::triggered, Window, fn);
    return a;
  };
  add("Download", QKeySequence(Qt::Key_F9), [c] { c->Device.DownloadButtonClick(); });
  add("Refresh", QKeySequence(Qt::Key_F5), [c] { c->Device.UpdateAll(true); });
  add("Auto zero", QKeySequence(), [c] { c->Device.AutoZeroButtonClick(); })->setObjectName("AutoZeroButton");
  QAction* clock = add("Set the realtime clock of the selected device to the system time of the computer", QKeySequence(),
      [c] { c->Device.ClockButtonClick(); });
  // The long captions are the buttons' hints; on the toolbar a short word
  // stands for them, so that the toolbar keeps them on a common screen.
  clock->setObjectName("ClockButton");
  clock->setIconText("Clock");
  add("Start recording", QKeySequence(), [c] { c->Device.StartRecButtonClick(); })->setObjectName("StartRecButton");
  add("Stop recording", QKeySequence(), [c] { c->Device.StopRecButtonClick(); })->setObjectName("StopRecButton");
  // The tire tables of a tire module; shown only for one.
  QAction* tireSeparator = Toolbar->addSeparator();
  // The separator is an action with its own visibility; hiding only the button would leave a stray
  // line on the toolbar.
  tireSeparator->setObjectName("TireTabSeparator");
  tireSeparator->setVisible(false);
  QAction* tire = add("Tire tables", QKeySequence(), [c] { c->Frames.TireTabButtonClick(); });
  tire->setObjectName("TireTabButton");
  tire->setVisible(false);
  add("Toggle between smart and normal login", QKeySequence(), [c] { c->Device.LoginButtonClick(); })
      ->setIconText("Login");
  // The search and remove buttons.
  if (auto* main = dynamic_cast<TfMarvekMain*>(Window)) {
    // For any other kind of widget the cast gives null and the search and remove buttons are left
    // out; the keys further down are installed all the same.
    TMainWindowStart* w = &main->Start();
    // The view is given the polling state read after the restart, not an assumed one.
    add("Search", QKeySequence(), [w] {
      w->RestartSearch(true);
      if (w->View()) w->View()->SetPollingShown(w->Comm.PollingRunning());
    })->setObjectName("SearchButton");
    add("Remove system", QKeySequence(), [c] { c->Tree.RemoveSystem(); })->setObjectName("RemoveSystemButton");
    add("Remove all", QKeySequence(), [c] { c->Tree.RemoveAllSystems(); })->setObjectName("RemoveAllButton");
    add("Serial search", QKeySequence(), [w] { w->SearchSerialButtonClick(); })->setObjectName("SearchSerialButton");
    QAction* tcp = add("TCP search", QKeySequence(), [w] { w->SearchTCPButtonClick(); });
    tcp->setObjectName("SearchTCPButton");
    // The address text is fetched once, while the toolbar is built, so the hint shows the
    // addresses of that moment.
    tcp->setToolTip(QString::fromStdString(
        "Tries to find Zorq devices over TCP using all ip-adresses entered in the options. Activates ethernet and "
        "deactivates serial communication.\r Adresses: " + GetTCPSearchAddressText()));
  }
  // Keys without a button.
  auto key = [&](const QKeySequence& k, auto fn) {
    // Such an action sits on no toolbar, so it must be added to the window itself: Qt answers a
    // shortcut only when its action belongs to a widget. The window is also its parent and deletes
    // it.
    auto* a = new QAction(Window);
    a->setShortcut(k);
    a->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(a, &QAction::triggered, Window, fn);
    Window->addAction(a);
  };
  // Same call as the Refresh button with F5.
  key(QKeySequence(Qt::CTRL | Qt::Key_L), [c] { c->Device.UpdateAll(true); });
  key(QKeySequence(Qt::Key_F4), [c] { c->Device.CompleteAllLoggers(true); });
  key(QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_D), [c] { c->Device.SwitchMemoryDump(true); });
  auto* singleParameter = new QAction(Window);
  singleParameter->setObjectName("SingleParameterKey");
  // Built by hand because this action takes a list of key sequences, while the helper above sets a
  // single one.
  singleParameter->setShortcuts(KeysReachingTheWindow(Qt::CTRL | Qt::ALT | Qt::Key_F10));
  singleParameter->setShortcutContext(Qt::WindowShortcut);
  QObject::connect(singleParameter, &QAction::triggered, Window, [c] { c->Apply.SendSingleParameter(); });
  Window->addAction(singleParameter);
  key(QKeySequence(Qt::Key_F6), [c] { c->Tree.RemoveAllSystems(); });
  // F7 and F8 differ only in the first argument.
  key(QKeySequence(Qt::Key_F7), [c] { c->Channels.CalibrateOrZero(false, true); });
  key(QKeySequence(Qt::Key_F8), [c] { c->Channels.CalibrateOrZero(true, true); });
}
