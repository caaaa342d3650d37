/*
 * Computes the graph's points by running each digit through the channel's calibration, and keeps
 * the hook through which ShowChannelGraph opens whatever window was installed.
 */
#include "editors/channel/ChannelGraphData.h"

#include <utility>

#include "settings/Channel.h"
#include "settings/ChannelFunctions.h"
#include "settings/ChannelValues.h"

namespace {
TChannelGraphWindow& GraphWindow() {
  static TChannelGraphWindow window;
  return window;
}
}  // namespace

TChannelGraphData ChannelGraphData(T_Channel& Channel) {
  TChannelGraphData data;
  TLoggerChannel& rec = Channel.Data;
  data.Title = rec.Name.Name.str();
  data.LeftTitle = "Value [" + rec.Name.Dimension.str() + "]";
  const int width = rec.Status.Resolution;
  std::int64_t highest = 65535;
  // A width of 12 bits ends at 4095; a width of 0 or of 16 and more keeps 65535.
  if (width > 0 && width < 16) highest = (std::int64_t{1} << width) - 1;
  const bool fix = Channel.HasToBeCalibratedOverFixpoint();
  // Room for the digits 0 to highest and the two extra points of a constant line.
  data.Points.reserve(static_cast<std::size_t>(highest) + 3);
  bool constant = true;
  double first = 0;
  for (std::int64_t d = 0; d <= highest; ++d) {
    const std::int64_t x = fix ? ApplyFixFormula16(rec, static_cast<std::uint32_t>(d)) : d;
    const double y = GetChannelValueOfDigits(&Channel, x);
    if (d == 0) first = y;
    else if (y != first) constant = false;
    data.Points.push_back({static_cast<double>(d), y});
  }
  // A constant value gets two points beyond the last digit so that the value axis has some height:
  // 5 adds 5.5 and 4.5.
  if (constant) {
    data.Points.push_back({static_cast<double>(highest + 1), first * 1.1});
    data.Points.push_back({static_cast<double>(highest + 2), first * 0.9});
  }
  return data;
}

void SetChannelGraphWindow(TChannelGraphWindow window) { GraphWindow() = std::move(window); }
TChannelGraphWindow CurrentChannelGraphWindow() {
  return GraphWindow();
}

void ShowChannelGraph(T_Channel& Channel) {
  if (GraphWindow()) GraphWindow()(Channel);
}
