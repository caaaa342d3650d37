#pragma once
// The CAN database picker window: the grid of the converted file's
// channels, a name filter and the selection buttons.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "settings/Channels.h"

class TChannelGridFrame;

// For a logger: the picked signals go into `slotList` (the selected logger's
// free CAN input channels); true when OK closed the window. `sourceGrid`
// lends its column order and widths (may be null).
bool SelectDbcChannelsForLogger(const std::string& lddPath, const TChannelGridFrame* sourceGrid,
                                const TChannelArray& slotList);
// Channels only: on OK `picked` holds copies of the picked channels.
bool ChooseChannelsFromLdd(const std::string& lddPath, const TChannelGridFrame* sourceGrid, T_Channels& picked);

// Hides the grid's rows whose channel name does not match the filter (a
// wildcard mask); Visible: per channel of Channels. False, and the rows as
// they were, when the filter is no valid mask.
bool ShowRowsMatching(TChannelGridFrame& Grid, const T_Channels& Channels, const std::string& Filter,
                      std::vector<bool>& Visible);

// The clock the filter delay is judged by (milliseconds); tests set it.
extern std::function<std::int64_t()> CanDbSelectClock;
