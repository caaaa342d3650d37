#pragma once
// One channel tile on a kit device page: the channel's name, its current
// value in a coloured panel with its unit and, by the channel's kind and the
// tile's show type, the wheel circumference and impulse count of a digital
// channel, the table it uses and the zero and calibrate buttons. A double
// click on the value switches a switchable channel on or off.
#include <QFrame>

#include <string>

#include "comm/ObjectIds.h"

class QGroupBox;
class QLabel;
class QPushButton;
class TPictureEdit;
class T_Channel;
class TBasicLogger;

enum class TPosition { pLeft, pMiddle, pRight };

class TChannelFrame : public QFrame {
 public:
  explicit TChannelFrame(QWidget* parent = nullptr);
  ~TChannelFrame() override;

  void SetData(T_Channel* aChannel, TPosition aPosition, int aShowType, bool aOnOffAble, bool RefreshOnly);
  void SetAktualValue();
  void ReFresh();
  void GetData();

  void ZeroButtonClick();
  void CalibrateButtonClick();
  void WertPanelDblClick();
  void UmfangFieldChange();
  // Left, the circumference and impulse fields show what the channel holds.
  void UmfangFieldExit();
  void UpdateValueColor();

  QGroupBox* GroupBox;
  QLabel* DimensionLabel;
  QLabel* WertPanel;
  QLabel* UmfangLabel;
  TPictureEdit* UmfangField;
  QLabel* ImpulseLabel;
  TPictureEdit* ImpulseField;
  QPushButton* CalibrateButton;
  QPushButton* ZeroButton;
  QLabel* TableLabel;
  QLabel* MissingLabel;

  bool CodedChange = false;
  T_Channel* Channel = nullptr;
  TPosition Position = TPosition::pLeft;
  int Row = 0;
  int ShowType = -1;
  bool OnOffAble = true;
  bool ValueShouldAlwayBeVisible = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TBasicLogger* Device() const;
  TObjectId ChannelId() const;
  void CaptionAndUnit();
  void PostForDevice(int Code);
  void PostForChannel(int Code);
};
