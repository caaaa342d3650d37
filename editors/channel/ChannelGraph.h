#pragma once
// TFChannelGraph, "Channel Graph": the physical value of a channel over all
// its digits as a red line.
#include "frame/widgets/UniForm.h"

class T_Channel;
class QChart;
class QLineSeries;

class TFChannelGraph : public TfUniForm {
 public:
  explicit TFChannelGraph(QWidget* parent = nullptr);
  void SetData(T_Channel& aChannel);
  QLineSeries* Series() const { return Series1; }
  QChart* ChartItem() const { return Chart; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 public:
  // Shows the window modally until it is closed.
  void ShowModal();

 private:
  QChart* Chart;
  QLineSeries* Series1;
  class QEventLoop* Loop = nullptr;
};

// Modal over the active window.
void RunChannelGraph(T_Channel& Channel);
