#include "editors/logger/ShiftLightModuleFrame.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "frame/widgets/WidgetServices.h"
#include "comm/BasicLogger.h"
#include "editors/channel/AlarmFrame.h"
#include "editors/channel/LEDDefinitionFrame.h"
#include "editors/logger/DisplayPages.h"
#include "editors/logger/OutputFrame.h"
#include "settings/Channel.h"
#include "settings/LogClient.h"

namespace {

// Tabs of one width set by the frame.
class SharedWidthTabBar : public QTabBar {
 public:
  void SetTabWidth(int width) {
    if (width == width_) return;
    width_ = width;
    // Setting the elide mode (to the same) makes the bar lay its tabs out
    // again.
    setElideMode(elideMode());
  }

 protected:
  QSize tabSizeHint(int index) const override {
    QSize size = QTabBar::tabSizeHint(index);
    if (width_ > 0) size.setWidth(width_);
    return size;
  }
  QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }

 private:
  int width_ = 0;
};

class SharedWidthTabs : public QTabWidget {
 public:
  SharedWidthTabs() : bar_(new SharedWidthTabBar) { setTabBar(bar_); }
  SharedWidthTabBar* Bar() const { return bar_; }

 private:
  SharedWidthTabBar* bar_;
};

// Moves a sub-frame onto a tab; the alarm and output frames stand centred.
void MoveOnto(QWidget* tab, QWidget* frame, bool centred) {
  tab->layout()->addWidget(frame);
  if (centred) tab->layout()->setAlignment(frame, Qt::AlignHCenter);
}

}  // namespace

TShiftLightModuleFrame::TShiftLightModuleFrame(QWidget* parent) : QWidget(parent) {
  setObjectName("ShiftLightModuleFrame");
  auto* v = new QVBoxLayout(this);
  ShiftLightMainPageControl = new SharedWidthTabs;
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
  AlarmFrame = new TTAlarmFrame;
  MoveOnto(AlarmPageControl->widget(0), AlarmFrame, true);
  LEDDefinitionFrame = new TLEDDefinitionFrame;
  MoveOnto(LEDPageControl->widget(0), LEDDefinitionFrame, false);
  OutputFrame = new TOutputFrame;
  MoveOnto(StatusPageControl->widget(0), OutputFrame, true);
  // An LED is an output too: its channel shows on the "Shift" and on the
  // "Status" tab, and both frames store the bit 0x40 of its mode and the
  // low half of its P3. The frame the user changed stores at once and the
  // others show the change, so that the last action wins whatever order
  // GetData stores them in.
  LEDDefinitionFrame->AfterChange = [this] { KeepInStep(LEDDefinitionFrame); };
  AlarmFrame->AfterChange = [this] { KeepInStep(AlarmFrame); };
  OutputFrame->AfterChange = [this] { KeepInStep(OutputFrame); };
  connect(AlarmPageControl, &QTabWidget::currentChanged, this, [this](int i) {
    if (filling_) return;
    AlarmFrame->GetData();
    ShowAlarmPage(i);
  });
  // Each change of the LED definition has already been stored through the
  // main window's 1000 handler, which calls GetData.
  connect(LEDPageControl, &QTabWidget::currentChanged, this, [this](int i) {
    if (filling_) return;
    ShowShiftPage(i);
  });
  connect(StatusPageControl, &QTabWidget::currentChanged, this, [this](int i) {
    if (filling_) return;
    OutputFrame->GetData();
    ShowStatusPage(i);
  });
}

void TShiftLightModuleFrame::KeepInStep(QWidget* Changed) {
  if (filling_ || !Logger) return;
  if (Changed == LEDDefinitionFrame) LEDDefinitionFrame->GetData();
  else if (Changed == AlarmFrame) AlarmFrame->GetData();
  else if (Changed == OutputFrame) OutputFrame->GetData();
  filling_ = true;
  if (Changed != LEDDefinitionFrame) ShowShiftPage(LEDPageControl->currentIndex());
  if (Changed != AlarmFrame) ShowAlarmPage(AlarmPageControl->currentIndex());
  if (Changed != OutputFrame) ShowStatusPage(StatusPageControl->currentIndex());
  filling_ = false;
}

void TShiftLightModuleFrame::ShowAlarmPage(int Index) {
  const bool any = !AlarmChannelArray.empty();
  ShiftLightMainPageControl->setTabVisible(0, any);
  if (!any || Index < 0 || Index >= static_cast<int>(AlarmChannelArray.size())) return;
  MoveOnto(AlarmPageControl->widget(Index), AlarmFrame, true);
  AlarmFrame->SetData(Logger, AlarmChannelArray[static_cast<std::size_t>(Index)]);
  for (QComboBox* box : {AlarmFrame->OperatorBox(), AlarmFrame->AlarmSourceChannelBox(), AlarmFrame->AlarmOutputBox(),
                         AlarmFrame->AlarmShowChannelBox(), AlarmFrame->PriorityBox()})
    box->update();
}

void TShiftLightModuleFrame::ShowShiftPage(int Index) {
  const bool any = !LEDChannelArray.empty();
  ShiftLightMainPageControl->setTabVisible(1, any);
  if (!any || Index < 0 || Index >= static_cast<int>(LEDChannelArray.size())) return;
  MoveOnto(LEDPageControl->widget(Index), LEDDefinitionFrame, false);
  LEDDefinitionFrame->SetData(Logger, LEDChannelArray[static_cast<std::size_t>(Index)]);
}

void TShiftLightModuleFrame::ShowStatusPage(int Index) {
  const bool any = !OutputChannelArray.empty();
  ShiftLightMainPageControl->setTabVisible(2, any);
  if (!any || Index < 0 || Index >= static_cast<int>(OutputChannelArray.size())) return;
  MoveOnto(StatusPageControl->widget(Index), OutputFrame, true);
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
  // The sub-frames let go of the previous logger's channels: a later
  // GetData must not write into a list that is gone.
  AlarmFrame->SetData(nullptr, nullptr);
  LEDDefinitionFrame->SetData(nullptr, nullptr);
  OutputFrame->SetData(nullptr, nullptr);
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
  if (!AlarmChannelArray.empty()) AlarmPageControl->setCurrentIndex(0);
  ShowAlarmPage(0);
  for (int i = 0; i < kShiftTabs; ++i) {
    const bool shown = i < static_cast<int>(LEDChannelArray.size());
    LEDPageControl->setTabVisible(i, shown);
    if (shown) LEDPageControl->setTabText(i, WidgetText(ShiftTabCaption(i, *LEDChannelArray[static_cast<std::size_t>(i)])));
  }
  if (!LEDChannelArray.empty()) LEDPageControl->setCurrentIndex(0);
  ShowShiftPage(0);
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

void TShiftLightModuleFrame::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The three main tabs share the width.
  static_cast<SharedWidthTabs*>(ShiftLightMainPageControl)->Bar()->SetTabWidth((width() - 5) / 3);
}

void TShiftLightModuleFrame::GetData() {
  LEDDefinitionFrame->GetData();
  AlarmFrame->GetData();
  OutputFrame->GetData();
}
