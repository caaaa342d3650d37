/*
 * Connects commands and window to the live bar views and the countdown clock. WireLiveViews()
 * stores callbacks; a later bar request runs through LiveBars(), which turns its ids into objects
 * under the collection's lock and then opens the matching view with the search paused. The clock
 * is one widget that changes its parent when it is docked or floated.
 */
#include "app/LiveViewCommands.h"

#include <QLayout>
#include <QWidget>

#include <filesystem>

#include "app/ChannelCommands.h"
#include "app/MainCommands.h"
#include "app/MainWindowStart.h"
#include "comm/BasicLogger.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/ObjectIds.h"
#include "comm/SuspendStack.h"
#include "frame/ParamHandler.h"
#include "live/forms/Clock.h"
#include "live/forms/GraphicASCII.h"
#include "live/forms/GraphicMultiBar.h"
#include "live/forms/GraphicText.h"
#include "live/forms/GraphicTrend.h"
#include "live/forms/InstrumentBoard.h"
#include "platform/UiService.h"
#include "settings/Channels.h"
#include "settings/SettingsServices.h"

namespace {

void LiveBars(TMainWindowStart& w, const TLiveBarRequest& r, QWidget* owner) {
  TLoggerSystemCollection* systems = w.Comm.Systems();
  if (!systems) return;
  TLoggerSystem* system = nullptr;
  TBasicLogger* logger = nullptr;
  T_Channel* channel = nullptr;
  {
    // The lock covers only the lookup. It is released before the pause below, since the search
    // thread may itself be waiting for it.
    auto lock = systems->Lock();
    logger = ResolveLogger(*systems, r.Logger);
    if (logger) system = systems->GetLoggerSystem(systems->LoggerToSystemID(logger));
    if (logger && r.What == TLiveBarRequest::Kind::Channel && logger->Channels())
      channel = logger->Channels()->GetObject(r.Number);
  }
  // A logger that has gone since the request was made opens nothing.
  if (!logger || !system) return;
  TSuspendGuard suspended;
  switch (r.What) {
    case TLiveBarRequest::Kind::ByType: ShowMultiBarByType(system, logger, r.Mask, r.Number, owner); break;
    case TLiveBarRequest::Kind::CanPort: ShowMultiBarByType(system, logger, r.Mask, r.Number, owner); break;
    case TLiveBarRequest::Kind::Group: ShowMultiBarGroup(system, logger, r.Number, owner); break;
    case TLiveBarRequest::Kind::Channel:
      if (channel) ShowMultiBarChannel(system, logger, channel, false, owner);
      break;
    case TLiveBarRequest::Kind::Logger: ShowMultiBar(system, logger, owner); break;
    case TLiveBarRequest::Kind::None: break;
  }
}

}  // namespace

void WireLiveViews(TMainCommands& Commands, TMainWindowStart& Window, QWidget* Owner) {
  TMainWindowStart* w = &Window;
  // The callbacks keep plain pointers, so window and owner must outlive them.
  Commands.Channels.Hooks().ShowLiveBars = [w, Owner](const TLiveBarRequest& r) { LiveBars(*w, r, Owner); };
  Commands.Targets.CountdownClock = [Owner] { ShowCountdownClock(Owner); };
  Window.OnShowDockedClock = [Owner] {
    // The page is looked up by object name at each call; without an owner or page nothing happens.
    if (QWidget* page = Owner ? Owner->findChild<QWidget*>("LeerSeite") : nullptr) DockCountdownClock(Owner, page);
  };
}

void DockCountdownClock(QWidget* Owner, QWidget* Page) {
  TfClock* clock = ShowCountdownClock(Owner);
  if (!Page) return;
  // Qt hides a widget when its parent changes, hence the show() at the end.
  clock->setParent(Page, Qt::Widget);
  // A layout keeps the clock filling the page; without one the size is set once and does not
  // follow later resizing.
  if (QLayout* layout = Page->layout()) layout->addWidget(clock);
  else clock->setGeometry(Page->rect());
  clock->show();
}

void UndockCountdownClock(QWidget* Owner) {
  TfClock* clock = CountdownClockWindow();
  if (!clock) return;
  clock->hide();
  // Taken out of the page's layout before floating. The owner's own layout is left alone when the
  // clock already belongs to the owner.
  if (QWidget* page = clock->parentWidget(); page && page != Owner && page->layout())
    page->layout()->removeWidget(clock);
  clock->Float(Owner);
}
