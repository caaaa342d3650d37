/*
 * Turns tables of menu definitions into QMenus and QActions and later changes those actions in
 * place. Plain items get the object name "MenuItem" plus their tag, and the state functions find
 * them again by that name, so a menu must be built before states are applied to it. A click hands
 * the tag to the Run callback or goes to a handler looked up by the item's name. The fill
 * functions cut a menu back to its fixed head and append a generated list, so they can be called
 * repeatedly.
 */
#include "app/MainMenuBar.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <map>

#include "app/MainWindowView.h"
#include "frame/widgets/WidgetServices.h"

namespace {

// The lambda holds its own copy of run, so the caller's reference need not live on. With Menu as
// context the connection ends with the menu. Menu is also the action's parent, which TrimMenu and
// the direct-child search of ApplyPopupStates rely on.
QAction* AddItem(QMenu* Menu, const QString& caption, int tag, const std::function<void(int)>& run) {
  QAction* a = Menu->addAction(caption);
  a->setObjectName(QStringLiteral("MenuItem%1").arg(tag));
  a->setData(tag);
  QObject::connect(a, &QAction::triggered, Menu, [run, tag] { run(tag); });
  return a;
}

using THandlers = std::map<std::string, std::function<void()>>;

// The order of the tests decides: separator, name with a handler, sub-menu, else plain item. A
// named item without a handler thus becomes a sub-menu even when empty, like "HistoryMenu", which
// is filled later.
void AddItems(QMenu* Menu, const std::vector<TMenuItemDef>& Items, const std::function<void(int)>& run,
              const THandlers& handlers = {}) {
  for (const TMenuItemDef& i : Items) {
    if (i.Separator) {
      Menu->addSeparator();
    } else if (auto h = handlers.find(i.Name); !i.Name.empty() && h != handlers.end()) {
      // An item with a click of its own: its tag runs nothing.
      QAction* a = Menu->addAction(QString::fromStdString(i.Caption));
      // With a tag the item is found like a plain one: tag 50 gives "MenuItem50". Tag 0 leaves
      // only the name, such as "SendExcelItem".
      a->setObjectName(i.Tag != 0 ? QStringLiteral("MenuItem%1").arg(i.Tag) : QString::fromStdString(i.Name));
      a->setData(i.Tag);
      a->setProperty("Tag", i.Tag);
      a->setVisible(i.Visible);
      QObject::connect(a, &QAction::triggered, Menu, h->second);
    } else if (!i.Items.empty() || !i.Name.empty()) {
      QMenu* sub = Menu->addMenu(QString::fromStdString(i.Caption));
      if (!i.Name.empty()) {
        sub->setObjectName(QString::fromStdString(i.Name));
        // The menu and the action that opens it are two objects. "Asap2Menu" names its action
        // "Asap2MenuItem", which ApplyMainMenuStates looks for.
        sub->menuAction()->setObjectName(QString::fromStdString(i.Name) + "Item");
      }
      sub->menuAction()->setData(i.Tag);
      sub->menuAction()->setProperty("Tag", i.Tag);
      AddItems(sub, i.Items, run, handlers);
    } else {
      QAction* a = AddItem(Menu, QString::fromStdString(i.Caption), i.Tag, run);
      // The language file's entry of the tag is the item's caption (the
      // generated history and board items keep theirs).
      a->setProperty("Tag", i.Tag);
      if (!i.Shortcut.empty()) {
        a->setShortcut(QKeySequence(QString::fromStdString(i.Shortcut), QKeySequence::PortableText));
        a->setShortcutContext(Qt::WindowShortcut);
      }
      // Qt toggles the mark of a checkable action before the click reaches Run, so
      // ApplyMainMenuStates has to set the mark again when the command changed nothing.
      if (i.Tag == 5001 || i.Tag == 5002 || i.Tag == 5005) a->setCheckable(true);
      a->setVisible(i.Visible);
    }
  }
}

// A file name shown as it is: "&" is no mnemonic here.
QString Plain(const std::string& text) { return QString::fromStdString(text).replace('&', "&&"); }

void AddBoards(QMenu* Menu, const std::vector<TDashboardMenu::TEntry>& Entries, const std::function<void(int)>& run,
               const QIcon& icon) {
  for (const TDashboardMenu::TEntry& e : Entries) {
    if (e.Tag == BoardFolderTag) {
      QMenu* sub = Menu->addMenu(Plain(e.Caption));
      sub->menuAction()->setData(e.Tag);
      AddBoards(sub, e.Items, run, icon);
    } else {
      AddItem(Menu, Plain(e.Caption), e.Tag, run)->setIcon(icon);
    }
  }
}

// Removes the actions after the first Keep ones.
void TrimMenu(QMenu* Menu, int Keep) {
  // A copy of the list, since removeAction changes the menu's own one while the loop runs.
  const QList<QAction*> actions = Menu->actions();
  for (int i = Keep; i < actions.size(); ++i) {
    Menu->removeAction(actions[i]);
    // removeAction deletes nothing by itself. deleteLater waits for the event loop, so an action
    // whose click is still being handled stays valid. A sub-menu takes its own menu action with
    // it.
    if (QMenu* sub = actions[i]->menu()) sub->deleteLater();
    else if (actions[i]->parent() == Menu) actions[i]->deleteLater();
  }
}

}  // namespace

void BuildMainMenuBar(QMenuBar* Bar, const std::vector<TMenuItemDef>& Items, std::function<void(int Tag)> Run,
                      const THandlers& Handlers) {
  for (const TMenuItemDef& top : Items) {
    QMenu* menu = Bar->addMenu(QString::fromStdString(top.Caption));
    menu->menuAction()->setData(top.Tag);
    menu->menuAction()->setProperty("Tag", top.Tag);
    if (!top.Name.empty()) menu->setObjectName(QString::fromStdString(top.Name));
    AddItems(menu, top.Items, Run, Handlers);
  }
}

// The search covers all descendants of Window, and an action that is not found is skipped.
// setChecked does not emit triggered, so applying states runs no command.
void ApplyMainMenuStates(QWidget* Window, const TMenuStates& States) {
  if (QAction* poll = Window->findChild<QAction*>("MenuItem5001")) poll->setChecked(States.Polling);
  if (QAction* update = Window->findChild<QAction*>("MenuItem5002")) update->setChecked(States.AutoUpdate);
  if (QAction* download = Window->findChild<QAction*>("MenuItem5005")) download->setChecked(States.AutoDownload);
  if (QAction* asap2 = Window->findChild<QAction*>("Asap2MenuItem")) asap2->setVisible(States.Asap2Visible);
}

void FillDashboardMenu(QMenu* Menu, const TDashboardMenu& Boards, std::function<void(int Tag)> Run) {
  // "Create &New", "&Load last used" and the separator stay.
  TrimMenu(Menu, 3);
  const QList<QAction*> actions = Menu->actions();
  // Board files take over the icon of the second kept item.
  const QIcon icon = actions.size() > 1 ? actions[1]->icon() : QIcon();
  AddBoards(Menu, Boards.Entries(), Run, icon);
}

void FillHistoryMenu(QMenu* Menu, int Keep, const std::vector<std::string>& Files, int FirstTag,
                     std::function<void(int Tag)> Run) {
  TrimMenu(Menu, Keep);
  // The digit is the mnemonic: n = 0 gives "&1 ", n = 9 gives "&0 ", as (9 + 1) % 10 is 0.
  for (std::size_t n = 0; n < Files.size() && n < 10; ++n)
    AddItem(Menu, QStringLiteral("&%1 ").arg((n + 1) % 10) + Plain(Files[n]), FirstTag + static_cast<int>(n), Run);
}

void BuildPopupMenu(QMenu* Menu, const std::vector<TMenuItemDef>& Items, std::function<void(int Tag)> Run,
                    const std::map<std::string, std::function<void()>>& Handlers) {
  AddItems(Menu, Items, Run, Handlers);
}

void ApplyPopupStates(QMenu* Menu, const std::vector<TMenuItemDef>& Items, const std::vector<TPopupItemState>& States) {
  for (const TPopupItemState& st : States) {
    QAction* a = Menu->findChild<QAction*>(QStringLiteral("MenuItem%1").arg(st.Tag), Qt::FindDirectChildrenOnly);
    if (!a) continue;
    a->setVisible(st.Visible);
    a->setEnabled(st.Enabled);
    // An empty caption falls back to the table, so a text set for an earlier selection goes away
    // again.
    std::string caption = st.Caption;
    if (caption.empty())
      for (const TMenuItemDef& i : Items)
        if (!i.Separator && i.Tag == st.Tag) caption = i.Caption;
    a->setText(WidgetText(caption));
  }
}
