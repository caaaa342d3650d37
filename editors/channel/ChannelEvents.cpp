/*
 * Posts a channel dialog's code to the main window, naming the channel by the id that one
 * installed, program-wide function returns, or by 0.
 */
#include "editors/channel/ChannelEvents.h"

#include <utility>

#include "settings/SettingsServices.h"

namespace {
TChannelIdProc& IdProc() {
  static TChannelIdProc proc;
  return proc;
}
}  // namespace

void SetChannelIdProc(TChannelIdProc proc) { IdProc() = std::move(proc); }
TChannelIdProc CurrentChannelIdProc() {
  return IdProc();
}

void PostChannelEvent(std::int64_t Code, const T_Channel* Channel) {
  const std::int64_t id = (Channel && IdProc()) ? IdProc()(*Channel) : 0;
  SettingsServices().PostMainWindowMessage(WM_ChannelEvent, Code, id);
}
