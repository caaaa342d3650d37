/*
 * Connects menu tags and hooks to the live views, dashboards and countdown clock. WireLiveViews
 * registers handlers that look up the selected logger at the moment of the call, so they follow
 * the tree's current selection. Selected and LiveBars resolve loggers under the collection's lock,
 * release it, and then open the view while a TSuspendGuard is held. The docking functions move the
 * one clock widget between a notebook page and its own window.
 */
#include "app/start/LiveViewCommands.h"

#include <QLayout>
#include <QWidget>

#include <filesystem>

#include "app/start/ChannelCommands.h"
#include "app/start/MainCommands.h"
#include "app/start/MainWindowStart.h"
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

std::string Text(int n) { return SettingsServices().TranslatorText(n); }

// The selected node's logger and its system; both null without one.
struct TSelection {
  TLoggerSystem* System = nullptr;
  TBasicLogger* Logger = nullptr;
};

TSelection Selected(TMainWindowStart& w) {
  TSelection s;
  TLoggerSystemCollection* systems = w.Comm.Systems();
  if (!systems || !w.Tree.Selected) return s;
  auto lock = systems->Lock();
  s.Logger = w.Tree.GetLoggerFromNode(w.Tree.Selected);
  if (s.Logger) s.System = systems->GetLoggerSystem(systems->LoggerToSystemID(s.Logger));
  // A logger without a system is dropped too, so callers need to test only Logger before using
  // both.
  if (!s.System) s.Logger = nullptr;
  return s;
}

void LiveBars(TMainWindowStart& w, const TLiveBarRequest& r, QWidget* owner) {
  TLoggerSystemCollection* systems = w.Comm.Systems();
  if (!systems) return;
  TLoggerSystem* system = nullptr;
  TBasicLogger* logger = nullptr;
  T_Channel* channel = nullptr;
  {
    // The lock covers only the lookups and ends with this block, before a view opens. The channel
    // stays null unless the request names one and the logger has channels.
    auto lock = systems->Lock();
    logger = ResolveLogger(*systems, r.Logger);
    if (logger) system = systems->GetLoggerSystem(systems->LoggerToSystemID(logger));
    if (logger && r.What == TLiveBarRequest::Kind::Channel && logger->Channels())
      channel = logger->Channels()->GetObject(r.Number);
  }
  if (!logger || !system) return;
  TSuspendGuard suspended;
  switch (r.What) {
    case TLiveBarRequest::Kind::ByType: ShowMultiBarByType(system, logger, r.Mask, r.Number, owner); break;
    case TLiveBarRequest::Kind::CanPort: ShowMultiBarByType(system, logger, r.Mask, r.Number, owner); break;
    case TLiveBarRequest::Kind::Group: ShowMultiBarGroup(system, logger, r.Number, owner); break;
    case TLiveBarRequest::Kind::Channel:
      // A channel number that finds nothing opens no window.
      if (channel) ShowMultiBarChannel(system, logger, channel, false, owner);
      break;
    case TLiveBarRequest::Kind::Logger: ShowMultiBar(system, logger, owner); break;
    case TLiveBarRequest::Kind::None: break;
  }
}

// The dashboard's logger: none gives text 2500001, one over CAN text
// 3200400; a kit system uses its main logger. The system's loggers are not
// read actively while the board is set up.
void Board(TMainWindowStart& w, bool lastBoard) {
  // Taken before the selection is read and held until return, so it also covers the messages
  // below.
  TSuspendGuard suspended;
  const TSelection s = Selected(w);
  if (!s.Logger) {
    platform::Ui().ShowMessage(Text(2500001));
    return;
  }
  // The CAN restriction applies only to a new board; reopening the last one skips it.
  if (!lastBoard && s.Logger->IsConnectedOverCan()) {
    platform::Ui().ShowMessage(Text(3200400));
    return;
  }
  TBasicLogger* logger = s.Logger;
  if (GetActAsKitSystem())
    if (TBasicLogger* main = s.System->GetLogger(-1)) logger = main;
  // Reopening the last board pauses only its own logger, a new board every logger of the system.
  if (lastBoard) logger->ActiveReading = false;
  else
    for (const auto& l : s.System->LoggerImSystem) l->ActiveReading = false;
  const std::string last = lastBoard ? GetLastDash() : std::string();
  // If no last board is remembered or its file is gone, a new board is shown instead.
  if (!last.empty() && std::filesystem::exists(last)) OpenInstrumentBoard(logger, last);
  else ShowInstrumentBoard(logger);
  logger->ActiveReading = true;
  w.UpdateMenus();
}

}  // namespace

void WireLiveViews(TMainCommands& Commands, TMainWindowStart& Window, QWidget* Owner) {
  // The handlers keep these pointers and Owner, so the commands, the window and the owner must
  // outlive every call of them.
  TMainWindowStart* w = &Window;
  TMainCommands* c = &Commands;
  Commands.Channels.Hooks().ShowLiveBars = [w, Owner](const TLiveBarRequest& r) { LiveBars(*w, r, Owner); };
  Commands.Menu.Register(4001, [c](int) { c->Channels.ShowLiveBars(); });
  Commands.Menu.Register(4004, [c](int) { c->Channels.ShowLiveBars(); });
  Commands.Menu.Register(4002, [w, Owner](int) {
    const TSelection s = Selected(*w);
    // Nothing selected means nothing happens, without a message; raw values are also shown for
    // loggers connected over CAN.
    if (!s.Logger) return;
    TSuspendGuard suspended;
    ShowGraphicAscii(s.Logger, Owner);
  });
  // Shared by three menu items, each of which holds its own copy because this local ends with the
  // function. With trend set, digits has no effect.
  const auto text = [w, Owner](bool digits, bool trend) {
    const TSelection s = Selected(*w);
    if (!s.Logger) return;
    if (s.Logger->IsConnectedOverCan()) {
      platform::Ui().ShowMessage(Text(3200400));
      return;
    }
    TSuspendGuard suspended;
    if (trend) ShowGraphicTrend(s.System, Owner);
    else ShowGraphicText(s.System, digits, Owner);
    w->UpdateMenus();
  };
  Commands.Menu.Register(40031, [text](int) { text(true, false); });
  Commands.Menu.Register(40032, [text](int) { text(false, false); });
  Commands.Menu.Register(4006, [text](int) { text(false, true); });
  Commands.Menu.Register(4007000, [w](int) { Board(*w, false); });
  Commands.Menu.Register(4008, [w](int) { Board(*w, true); });
  Commands.Targets.CountdownClock = [Owner] { ShowCountdownClock(Owner); };
  Window.OnShowDockedClock = [Owner] {
    // The page is looked up at each call, so it may be created after the wiring. Without an owner
    // or such a page nothing is docked.
    if (QWidget* page = Owner ? Owner->findChild<QWidget*>("LeerSeite") : nullptr) DockCountdownClock(Owner, page);
  };
}

void DockCountdownClock(QWidget* Owner, QWidget* Page) {
  TfClock* clock = ShowCountdownClock(Owner);
  if (!Page) return;
  // The Qt::Widget flag turns the clock from a window of its own into a child of the page.
  clock->setParent(Page, Qt::Widget);
  // A layout keeps the clock filling the page; without one it takes the page's size at this moment
  // and does not follow later changes.
  if (QLayout* layout = Page->layout()) layout->addWidget(clock);
  else clock->setGeometry(Page->rect());
  // setParent hides a widget, so it has to be shown again.
  clock->show();
}

void UndockCountdownClock(QWidget* Owner) {
  TfClock* clock = CountdownClockWindow();
  // Does not create a clock: if none exists there is nothing to float out.
  if (!clock) return;
  clock->hide();
  // The clock leaves the page's layout before it changes parent. The owner's own layout is not
  // touched, as a clock parented there is not docked.
  if (QWidget* page = clock->parentWidget(); page && page != Owner && page->layout())
    page->layout()->removeWidget(clock);
  // Qt::Window makes it a separate window again while Owner stays its parent. It remains hidden
  // until something shows it.
  clock->setParent(Owner, Qt::Window);
  clock->setGeometry(0, 0, 100, 100);
}
