#pragma once
// The texts in which a channel is shown and copied outside the channel
// editor: its three parameter texts, the tab-separated line of all its
// properties that the channel grid copies to the clipboard, and two number
// formatting helpers the grid, the channel editor and the DBC export share.
#include <cstdint>
#include <string>
#include <vector>

#include "settings/Interface.h"

class T_Channel;
class TBasicLogger;

// One send-identifier list per CAN interface of a logger: entry k is the
// identifier of bytes 8k..8k+7 of the recorded data record (0: none).
using TCanIdArray = std::vector<std::vector<std::int32_t>>;

// "#####.###" without its trailing zeros and then without a trailing
// decimal sign ("1,5" for 1.5: the picture's point shows as a comma).
void FloatToTrimmedText(std::string& Text, double X);

// The picture widened by "#" in front while the number does not fit, as
// long as the picture has at most 20 characters.
void FormatFitPicture(std::string Picture, std::string& Text, double X);

// The three parameter texts by the channel's type value; the logger gives
// the reference channels (nil: none).
void ChannelParamTexts(const TBasicLogger* Logger, const T_Channel* Channel, std::string& P1Text,
                       std::string& P2Text, std::string& P3Text);

// The 31 properties of a channel, each followed by a tab; empty without a
// channel.
void ChannelToTabText(const TBasicLogger* Logger, const TCanIdArray& IdArrays, const T_Channel* Channel,
                      std::string& Line);

// The interface that is CAN bus `bus` of a setting's interface list: buses
// are numbered over the interfaces of kind 1 (CAN) and 6 (CCP V2) in list
// order, from 0. -1 when there is none.
int ChannelBusInterfaceIndex(const TIntArray& Interfaces, int Bus);
