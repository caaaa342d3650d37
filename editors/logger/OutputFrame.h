#pragma once
// One output of a shift-light module: its switching borders in the input
// channel's units, the input channel, on/off and the LED colour.
// OutputView/StoreOutput decide what it shows and stores.
#include <QWidget>

#include <functional>

#include "editors/logger/DisplayPages.h"
#include "frame/widgets/PictureEdit.h"

class QCheckBox;
class QComboBox;
class QLabel;
class T_Channel;
class TBasicLogger;

class TOutputFrame : public QWidget {
 public:
  explicit TOutputFrame(QWidget* parent = nullptr);
  void SetData(TBasicLogger* aLogger, T_Channel* aChannel);
  void GetData();

  T_Channel* Channel = nullptr;
  TBasicLogger* Logger = nullptr;
  bool CodedChange = false;
  QLabel *LowLabel, *HighLabel, *ColorLabel;
  // Masked as the input channel shows its values.
  TPictureEdit *LowAlarmEdit, *HighAlarmEdit;
  QComboBox* ChannelNrBox;
  QCheckBox* ModeOnBox;
  QComboBox* LEDColorBox;
  // Runs after each of the user's changes (the host keeps its other frames
  // in step).
  std::function<void()> AfterChange;

 private:
  void AnyCompoChange();
  void ShowBorders(const TOutputView& View);
  void BorderEditExit();
  // The input and the border texts as last shown: a border still showing
  // its text for the same input keeps its digits (the text holds fewer).
  int shownInput_ = -1;
  QString shownLow_, shownHigh_;
};
