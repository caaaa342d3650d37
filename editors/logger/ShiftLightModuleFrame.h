#pragma once
// The "LED" page of a shift-light module: its alarm, shift and status
// (output) channels on three tabs. The output frame moves onto the active
// status tab. ModuleChannels decides the lists.
#include <QWidget>

#include <vector>

class QTabWidget;
class QLabel;
class T_Channel;
class TBasicLogger;
class TOutputFrame;

class TShiftLightModuleFrame : public QWidget {
 public:
  explicit TShiftLightModuleFrame(QWidget* parent = nullptr);
  void SetData(TBasicLogger* aLogger);
  void GetData();

  TBasicLogger* Logger = nullptr;
  std::vector<T_Channel*> AlarmChannelArray, LEDChannelArray, OutputChannelArray;
  QTabWidget* ShiftLightMainPageControl;
  QTabWidget *AlarmPageControl, *LEDPageControl, *StatusPageControl;
  TOutputFrame* OutputFrame;

 private:
  void ShowStatusPage(int Index);
  bool filling_ = false;
};
