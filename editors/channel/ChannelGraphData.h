#pragma once
// The points of the channel graph: the physical value of a channel over
// every digit it can deliver (at most 65536), through its calibration,
// table or, for fixpoint channels, the fix formula first.
#include <functional>
#include <string>
#include <vector>

class T_Channel;

struct TGraphPoint {
  double X = 0, Y = 0;
};

struct TChannelGraphData {
  std::string Title;      // the channel name
  std::string LeftTitle;  // "Value [dimension]"
  std::vector<TGraphPoint> Points;
};

TChannelGraphData ChannelGraphData(T_Channel& Channel);

// The window: shows the data modally.
using TChannelGraphWindow = std::function<void(T_Channel&)>;
void SetChannelGraphWindow(TChannelGraphWindow window);
TChannelGraphWindow CurrentChannelGraphWindow();
// Opens the installed window; nothing without one.
void ShowChannelGraph(T_Channel& Channel);
