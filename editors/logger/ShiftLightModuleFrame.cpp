#include "editors/logger/ShiftLightModuleFrame.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/WidgetServices.h"
#include "comm/BasicLogger.h"
#include "editors/logger/DisplayPages.h"
#include "editors/logger/OutputFrame.h"
#include "settings/Channel.h"
#include "settings/LogClient.h"

TShiftLightModuleFrame::TShiftLightModuleFrame(QWidget* parent) : QWidget(parent) {
  setObjectName("ShiftLightModuleFrame");
  auto* v = new QVBoxLayout(this);
  ShiftLightMainPageControl = new QTabWidget;
  v->addWidget(ShiftLightMainPageControl);
  auto tabs = [&](const char* caption, int count) {
    auto* page = new QWidget;
    auto* control = new QTabWidget;
    (new QVBoxLayout(page))->addWidget(control);
    for (int i = 0; i < count; ++i) {
      auto* tab = new QWidget;
      new QVBoxLayout(tab);
      control->addTab(tab, QString());
    }
    ShiftLightMainPageControl->addTab(page, caption);
    return control;
  };
  AlarmPageControl = tabs("Alarm", kAlarmTabs);
  LEDPageControl = tabs("Shift", kShiftTabs);
  StatusPageControl = tabs("Status", kStatusTabs);
  OutputFrame = new TOutputFrame;
  StatusPageControl->widget(0)->layout()->addWidget(OutputFrame);
  connect(StatusPageControl, &QTabWidget::currentChanged, this, [this](int i) {
    if (filling_) return;
    OutputFrame->GetData();
    ShowStatusPage(i);
  });
}

void TShiftLightModuleFrame::ShowStatusPage(int Index) {
  const bool any = !OutputChannelArray.empty();
  ShiftLightMainPageControl->setTabVisible(2, any);
  if (!any || Index < 0 || Index >= static_cast<int>(OutputChannelArray.size())) return;
  StatusPageControl->widget(Index)->layout()->addWidget(OutputFrame);
  OutputFrame->SetData(Logger, OutputChannelArray[static_cast<std::size_t>(Index)]);
}

void TShiftLightModuleFrame::SetData(TBasicLogger* aLogger) {
  QElapsedTimer clock;
  clock.start();
  filling_ = true;
  Logger = aLogger;
  AlarmChannelArray.clear();
  LEDChannelArray.clear();
  OutputChannelArray.clear();
  if (Logger) {
    const TModuleChannels m = ModuleChannels(Logger->Setting);
    AlarmChannelArray = m.Alarms;
    LEDChannelArray = m.Shifts;
    OutputChannelArray = m.Outputs;
  }
  for (int i = 0; i < kAlarmTabs; ++i) {
    const bool shown = i < static_cast<int>(AlarmChannelArray.size());
    AlarmPageControl->setTabVisible(i, shown);
    if (shown) AlarmPageControl->setTabText(i, WidgetText(AlarmTabCaption(i, *AlarmChannelArray[static_cast<std::size_t>(i)])));
  }
  ShiftLightMainPageControl->setTabVisible(0, !AlarmChannelArray.empty());
  for (int i = 0; i < kShiftTabs; ++i) {
    const bool shown = i < static_cast<int>(LEDChannelArray.size());
    LEDPageControl->setTabVisible(i, shown);
    if (shown) LEDPageControl->setTabText(i, WidgetText(ShiftTabCaption(i, *LEDChannelArray[static_cast<std::size_t>(i)])));
  }
  ShiftLightMainPageControl->setTabVisible(1, !LEDChannelArray.empty());
  for (int i = 0; i < kStatusTabs; ++i) {
    const bool shown = i < static_cast<int>(OutputChannelArray.size());
    StatusPageControl->setTabVisible(i, shown);
    if (shown)
      StatusPageControl->setTabText(i, WidgetText(OutputChannelArray[static_cast<std::size_t>(i)]->Data.Name.Name.str()));
  }
  StatusPageControl->setCurrentIndex(0);
  ShowStatusPage(0);
  filling_ = false;
  ProtWrite("Time to set ShiftLightModuleFrame: " + std::to_string(clock.elapsed()));
}

void TShiftLightModuleFrame::GetData() { OutputFrame->GetData(); }
