#pragma once
// The "LED" page of a shift-light module: its alarm, shift and status
// (output) channels on three tabs. The alarm frame, the LED definition frame
// and the output frame each move onto the active tab of their page control
// and show that tab's channel. ModuleChannels decides the lists.
#include <QWidget>

#include <vector>

class QTabWidget;
class QLabel;
class T_Channel;
class TBasicLogger;
class TOutputFrame;
class TTAlarmFrame;
class TLEDDefinitionFrame;

class TShiftLightModuleFrame : public QWidget {
 public:
  explicit TShiftLightModuleFrame(QWidget* parent = nullptr);
  void SetData(TBasicLogger* aLogger);
  void GetData();

  TBasicLogger* Logger = nullptr;
  std::vector<T_Channel*> AlarmChannelArray, LEDChannelArray, OutputChannelArray;
  QTabWidget* ShiftLightMainPageControl;
  QTabWidget *AlarmPageControl, *LEDPageControl, *StatusPageControl;
  TTAlarmFrame* AlarmFrame;
  TLEDDefinitionFrame* LEDDefinitionFrame;
  TOutputFrame* OutputFrame;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void ShowAlarmPage(int Index);
  void ShowShiftPage(int Index);
  void ShowStatusPage(int Index);
  // After a user change in one sub-frame: it stores, the others show the
  // setting again.
  void KeepInStep(QWidget* Changed);
  bool filling_ = false;
};
