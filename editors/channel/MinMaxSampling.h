#pragma once
// The minimum/maximum sampling window's behaviour: one row per channel
// tracks its extremes on every timer tick; either end can be replaced by a
// timed, averaged sample; OK turns the result into each selected channel's
// calibration (calibrate mode) or a new zero (zero-setting mode).
#include <functional>
#include <string>
#include <vector>

#include "editors/channel/MinMaxRow.h"

class T_Channel;

enum TMinMaxType { mmCalibrate, mmZeroSett };

class TMinMaxSampling {
 public:
  explicit TMinMaxSampling(TMinMaxType type);

  struct TRow {
    TMinMaxRow Row;
    std::string Label;
    bool UseEnabled = false;
    bool Use = false;
  };

  TMinMaxType MinMaxType;
  std::string Caption;
  std::string Instruction;  // empty: the form's own text
  std::vector<TRow> Rows;
  bool AllBoxVisible = false;
  bool AllBox = false;  // sample all selected channels at once
  bool Changes = false;
  // Set when the rows' channels are working copies of channels the search
  // thread may re-read meanwhile: it brings the copies' values up to date
  // and runs before each look at them. The owner of the copies writes the
  // changes back and reports them; nothing is reported from here.
  std::function<void()> FollowValues;

  // A row for the channel; selectable only for sampled, non-calculated
  // channels that do not deliver 32-bit floats.
  void AddChannel(T_Channel* Channel, bool CheckCheckBox);
  // The window is about to show (reads the simultaneous-sampling setting).
  void Showing();
  void TimerTick();
  // The refresh buttons; false with text 4000050 when no row is selected.
  bool RefreshMinimum();
  bool RefreshMaximum();
  bool RefreshZero();
  void Reset();
  void InvertSelection();
  // The OK pass over the selected rows.
  void Ok();
  // Closing: the simultaneous-sampling setting is stored.
  void Closing();

 private:
  enum TEnd { kMin, kMax, kZero };
  bool RefreshEnd(TEnd end);
};

using TMinMaxWindow = std::function<bool(TMinMaxSampling&)>;
void SetMinMaxWindow(TMinMaxWindow window);
TMinMaxWindow CurrentMinMaxWindow();

// True when closed with OK and some channel changed; false at once for no
// channels. With FollowValues the channels are working copies (see
// TMinMaxSampling::FollowValues). ClosedWithOk: whether OK closed the
// window, changed or not.
bool MinMaxSampleCalibrate(const std::vector<T_Channel*>& Channels, const std::function<void()>& FollowValues = {},
                           bool* ClosedWithOk = nullptr);
bool MinMaxSampleZeroSet(const std::vector<T_Channel*>& Channels, const std::function<void()>& FollowValues = {},
                         bool* ClosedWithOk = nullptr);
