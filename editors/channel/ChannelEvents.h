#pragma once
// Reports of the channel dialogs to the main window: message 1046 with a
// code and the channel as an object id (never a pointer). The id comes from
// the function the program installs; without one the channel is sent as 0.
#include <cstdint>
#include <functional>

class T_Channel;

using TChannelIdProc = std::function<std::int64_t(const T_Channel&)>;
void SetChannelIdProc(TChannelIdProc proc);
TChannelIdProc CurrentChannelIdProc();

// 1046 with wParam Code and lParam the channel's id (0 without a channel).
void PostChannelEvent(std::int64_t Code, const T_Channel* Channel);

constexpr std::uint32_t WM_ChannelEvent = 1046;
