/*
 * Remembers the widget's starting corner and redraws on a settings change once no update bracket
 * is open.
 */
#include "gauges/AbAnalogGControl.h"

TAbAnalogGControl::TAbAnalogGControl(QWidget* parent) : TAbGraphicControl(parent) {
  const TControlBounds b = Bounds();
  pPosLeftTop = TPoint{b.Left, b.Top};
}

void TAbAnalogGControl::ParamChange(TAbObject* Sender) {
  TAnalogValueModel::ParamChange(Sender);
  if (UpdateCount() == 0) Invalidate();
}
