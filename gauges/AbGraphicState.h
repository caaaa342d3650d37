#pragma once
// What every instrument control shares, without any widget: the channels it
// shows, the update brackets, the channel-present mark, the alarm sound
// settings, the copy-data entry, its own font and its font-size controller.
// TAbGraphicControl is this state on a QWidget; tests drive it directly.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gauges/AbObject.h"
#include "gauges/ChannelList.h"
#include "gauges/FontSizeController.h"
#include "gauges/GaugeFont.h"

enum class TAlarmState { alsNone, alsLow, alsHigh, alsLowPlayed, alsHighPlayed };

// A copy-data message: the caller's number and its data bytes. Result is
// what the receiver answers.
struct TWMCopyData {
  std::uintptr_t dwData = 0;
  std::vector<std::uint8_t> Data;
  std::intptr_t Result = 0;
};

using TWMCopyDataEvent = std::function<void(TAbObject* Sender, TWMCopyData& Message)>;
using TPlayAlarmCallBack = std::function<void(const std::string& SoundFileName)>;

struct TControlBounds {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
};

class TAbGraphicState : public TAbObject, public TFontSizeTarget {
 public:
  TAbGraphicState();
  ~TAbGraphicState() override;

  // Position and size of the control (a widget reports its geometry).
  virtual TControlBounds Bounds() const { return FBounds; }
  // Only the widget-free state keeps its own bounds.
  virtual void SetBounds(int left, int top, int width, int height) { FBounds = TControlBounds{left, top, width, height}; }
  // Whether the control is being designed rather than run; never in this
  // system's programs.
  virtual bool DesignState() const { return FDesignState; }
  void SetDesignState(bool v) { FDesignState = v; }

  void BeginUpdate() { ++FUpdateCount; }
  // At 0 the held-back change runs (DoChange).
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  // ParamChange with the control as sender, unless an update bracket is open.
  virtual void DoChange();
  virtual void ParamChange(TAbObject* Sender);
  // The first call creates the font-size controller and fixes the
  // width-to-height ratio; later calls scale the fonts to the current size.
  virtual void CalcLayout();
  // Marks a full redraw as pending.
  virtual void Invalidate() { CompInvalidate = true; }
  // Stores the mark and redraws.
  virtual void SetChannelPresent(bool Present);
  // Runs the state's part of Loaded (streamed controls only).
  virtual void Loaded() {}

  // The copy-data entry: the three events in order (each when assigned).
  void WMCopyData(TWMCopyData& Message);
  virtual void DoBeforeWMCopyData(TAbObject* Sender, TWMCopyData& Message);
  virtual void DoWMCopyData(TAbObject* Sender, TWMCopyData& Message);
  virtual void DoAfterWMCopyData(TAbObject* Sender, TWMCopyData& Message);

  // The width that keeps the ratio for a height; the current width when the
  // ratio is not fixed or not known yet.
  int RatioWidth(int width, int height) const;

  TChannelList& Channels() { return *FChannels; }
  // Replaces the list's content by another's.
  void SetChannels(const TChannelList& list) { *FChannels = list; }

  TFontSizeController* FontSizeController() const { return FFontSizeController.get(); }
  TGaugeFont& Font() { return FFont; }

  // The fonts of this control: its own; descendants add theirs.
  void ListFonts(TFontRegistry& registry) override;
  int ControlWidth() const override { return Bounds().Width; }
  int ControlHeight() const override { return Bounds().Height; }

  bool FixWidthHeightRatio = true;
  TWMCopyDataEvent OnBeforeWMCopyData, OnWMCopyData, OnAfterWMCopyData;
  std::string LowAlarmFileName;
  std::string HighAlarmFileName;
  TPlayAlarmCallBack PlayAlarmCallBack;

  TAlarmState AlarmState = TAlarmState::alsNone;
  float WidthHeightRatio = 0;
  bool CompInvalidate = false;
  bool ChannelPresent = true;
  std::int32_t MinAlarmDuration = 100;

 protected:
  TGaugeFont FFont;

 private:
  std::unique_ptr<TChannelList> FChannels;
  std::unique_ptr<TFontSizeController> FFontSizeController;
  int FUpdateCount = 0;
  bool FDesignState = false;
  TControlBounds FBounds;
};
