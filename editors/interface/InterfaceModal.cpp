/*
 * Runs a modal dialog for editing the send identifiers of one logger interface and hands the
 * resulting identifier back to the caller. The page and the function itself reach the interface
 * only through one accessor, which finds the logger anew on each call. The list is copied before
 * the dialog opens, and that copy is compared with the live list once it closes.
 */
#include "editors/interface/InterfaceModal.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "frame/widgets/FormCentring.h"
#include "frame/widgets/WidgetServices.h"
#include "comm/BasicLogger.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/ObjectIds.h"
#include "comm/SuspendStack.h"
#include "editors/interface/SendIdPage.h"
#include "settings/Setting.h"
#include "settings/SettingsServices.h"

// Returns false, leaving Identifier untouched, when the interface can't be reached, has no send
// identifier list, or ModalIdResult reports no result.
bool EditInterfaceModal(TBasicLogger& Logger, int InterfaceIndex, int Index, int& Identifier, QWidget* Owner,
                        std::function<bool(THexRequest&)> Prompt) {
  TObjectId id;
  TBasicLogger* direct = nullptr;
  // With a collection present only the object id is kept, since the logger may go away while the
  // dialog is open; the lock ends with this block.
  if (TLoggerSystemCollection* systems = CurrentLoggerSystems()) {
    auto lock = systems->Lock();
    id = LoggerObjectId(*systems, Logger);
  } else {
    direct = &Logger;
  }
  // The lock is declared outside the if so that it is held until the action has run. References
  // passed to the action must not be kept beyond it.
  const TSendIdPage::Access access = [id, direct, InterfaceIndex](const TSendIdPage::Action& a) {
    TCollectionLock lock;
    TBasicLogger* logger = direct;
    if (TLoggerSystemCollection* systems = CurrentLoggerSystems()) {
      lock = systems->Lock();
      logger = id.Empty() ? nullptr : ResolveLogger(*systems, id);
    }
    // InterfaceIndex is checked on every call because the list may have shrunk; with 2 interfaces,
    // index 2 is refused.
    if (!logger || InterfaceIndex < 0 ||
        static_cast<std::size_t>(InterfaceIndex) >= logger->Setting.InterfaceSetting.size())
      return false;
    a(*logger, logger->Setting.InterfaceSetting[static_cast<std::size_t>(InterfaceIndex)].Data);
    return true;
  };
  std::vector<std::int32_t> saved;
  bool hasList = false, longIds = false;
  std::string name;
  access([&](TBasicLogger&, TInterface& i) {
    if (const auto* ids = SendIdList(i)) {
      saved = *ids;
      hasList = true;
    }
    // Read once, so the digit width stays fixed while the dialog is open.
    longIds = (i.ModeNew & 0x4) != 0;
    name = i.Name.str();
  });
  if (!hasList) return false;

  QDialog dialog(Owner);
  dialog.setObjectName("fInterfaceEditModal");
  dialog.setWindowTitle(WidgetText(name));
  auto* layout = new QVBoxLayout(&dialog);
  auto* page = new TSendIdPage(access);
  page->LongIds = [longIds] { return longIds; };
  if (Prompt) page->HexPrompt = Prompt;
  layout->addWidget(page);
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton("&OK");
  auto* cancel = new QPushButton("&Cancel");
  ok->setObjectName("OKButton");
  cancel->setObjectName("CancelButton");
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addStretch();
  layout->addLayout(buttons);
  // the grid shrinks so that the buttons fit under it
  page->ButtonSpace = ok->sizeHint().height() + 10;
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  page->Fill();
  page->SetIndex(Index);
  // The prompt opens once, when the window first comes up (reopening it
  // after every close would trap the user).
  QPointer<TSendIdPage> guard(page);
  // The zero delay lets the prompt start only once exec runs the event loop. An Index of -1 or
  // past the last row opens none.
  QTimer::singleShot(0, &dialog, [guard, Index] {
    if (guard && Index >= 0 && Index < guard->Grid()->rowCount()) guard->ChangeSelected();
  });
  Zentrieren(&dialog);
  const bool accepted = dialog.exec() == QDialog::Accepted;

  bool result = false;
  std::int64_t argument = 0;
  std::int32_t value = 0;
  // If the interface has vanished meanwhile, this doesn't run and result stays false, even after
  // OK.
  access([&](TBasicLogger& logger, TInterface& i) {
    auto* ids = SendIdList(i);
    if (!ids) return;
    result = ModalIdResult(accepted, saved, *ids, Index, value);
    if (TLoggerSystemCollection* systems = CurrentLoggerSystems())
      argument = InterfaceObjectId(*systems, logger, InterfaceIndex).ToMessageArgument();
  });
  if (!result) return false;
  Identifier = value;
  // Posted after the accessor has returned and released its lock.
  SettingsServices().PostMainWindowMessage(1046, 1000, argument);
  return true;
}
