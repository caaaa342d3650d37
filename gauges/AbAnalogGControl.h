#pragma once
// The widget of a one-signal instrument: the value model on a graphic
// control. Value writes run the model's value routine; settings changes
// (once wired by Loaded) recompute the scaling and redraw unless an update
// bracket is open.
#include "gauges/AbGraphicControl.h"
#include "gauges/AnalogValueModel.h"

class TAbAnalogGControl : public TAbGraphicControl, public TAnalogValueModel {
 public:
  explicit TAbAnalogGControl(QWidget* parent = nullptr);

  void ParamChange(TAbObject* Sender) override;
  void HintChanged() override { SetHintText(Hint()); }
};
