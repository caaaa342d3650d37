#pragma once
// The channel editor frame: the main window docks one on its page
// "EinzelKanalSeite", the channel-setting window hosts another. The
// decisions live in TChannelSettModel; this frame builds one widget per
// control of the model, mirrors the model's states into them and forwards
// the user's actions to the model.
#include <QFrame>

#include <functional>
#include <map>
#include <string>

#include "editors/channel/ChannelSettModel.h"

class QTabWidget;
class TBasicLogger;
class TCanFrame;
class TTAlarmFrame;
class TLEDDefinitionFrame;
class TFixChartView;
class TTempCompCharts;
class T_Channel;

class TChannelSettFrame : public QFrame {
 public:
  explicit TChannelSettFrame(QWidget* parent = nullptr);
  ~TChannelSettFrame() override;

  TBasicLogger* Logger = nullptr;
  T_Channel* Channel = nullptr;
  TChannelSettModel Model;

  void Init() { Model.Init(); Sync(); }
  // Loads a channel of a logger into the frame; SendCalcError asks for the
  // message of a calculation formula that does not hold.
  void SetData(TBasicLogger* aLogger, T_Channel* aChannel, bool SendCalcError);
  // Writes the frame's fields back into its channel (or another one).
  void GetData();
  void GetData(T_Channel& aChannel);
  void SetAktualValues();
  void SetAnalyseEnabled(bool value);
  void SetZeroSettEnabled(bool value);
  // The Analyse page with the caret of the formula field at ErrorPos.
  void PutFormulaCaretAt(int ErrorPos);
  // Focuses the field with this tag (22, 23 and 24 stand for 101, the CAN
  // identifier); false when no visible, enabled field has it.
  bool FocusControlByTag(int Tag);
  // Shows the page when its tab is visible, else the General page.
  void ShowPage(const std::string& Page);

  // What a store of the fields just loaded writes into the channel (the
  // channel itself stays as it is): a field that cannot show a stored value
  // exactly reads back another one, which is no edit of the user's.
  TLoggerChannel FieldsAsLoaded(T_Channel& aChannel);

  // Loads a channel into the frame docked in the main window; nothing for
  // no channel.
  static void ShowChannel(TChannelSettFrame* Frame, TBasicLogger* Logger, T_Channel* Channel);
  // Stores what the fields hold now into the channel loaded by ShowChannel,
  // at every call: true when that is a change since the last store (or the
  // load). Fields not touched since then leave the channel as it is, so a
  // change made to it elsewhere is not written over.
  static bool ChannelChanged(TChannelSettFrame* Frame);

  // The widget of a control of the model (nullptr for none); also
  // "AlarmTextEdit", the display alarm sub-frame's text field.
  QWidget* Control(const std::string& name) const;
  // The tab bar holds the pages the channel has, nothing hidden (Qt 6.4
  // paints the neighbours of hidden tabs wrongly).
  QTabWidget* PageControl() const { return tabs_; }
  bool PageShown(const std::string& page) const;
  // The object name of the page shown; empty when none.
  std::string CurrentPage() const;
  TCanFrame* CanFrame() const { return canFrame_; }
  TTAlarmFrame* AlarmFrame() const { return alarmFrame_; }
  TLEDDefinitionFrame* LEDFrame() const { return ledFrame_; }
  TFixChartView* FixChart() const { return fixChart_; }
  TTempCompCharts* TempCompCharts() const { return tempCharts_; }
  // Mirrors the model into the widgets.
  void Sync();
  // Keys the host window takes before the fields (Page Up/Down of the
  // channel-setting window); true: taken.
  std::function<bool(int key)> KeyPreview;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build();
  // Stacks the parameter group's fields as the model's rows say.
  void PlaceParameterGroup();
  void Forward(const std::function<void()>& action);

  QTabWidget* tabs_ = nullptr;
  TCanFrame* canFrame_ = nullptr;
  TTAlarmFrame* alarmFrame_ = nullptr;
  TLEDDefinitionFrame* ledFrame_ = nullptr;
  TFixChartView* fixChart_ = nullptr;
  TTempCompCharts* tempCharts_ = nullptr;
  std::map<std::string, QWidget*> widgets_;  // the control
  std::map<std::string, QWidget*> rows_;     // what is shown or hidden for it
  std::map<QObject*, std::string> names_;
  bool syncing_ = false;
  bool loadedByShow_ = false;
  // What GetData gave at the load or the last store.
  TLoggerChannel storedFields_;
};
