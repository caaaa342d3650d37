#pragma once
// The windows of the sampling and the two choice dialogs, each binding its
// widget-free logic: TFBeepMessage (timed sampling prompt), TfMinMax (rows
// of minimum and maximum), TfFixZeroSet and TfFixCalibration.
#include "editors/channel/BeepSampling.h"
#include "editors/channel/MinMaxSampling.h"
#include "editors/channel/ZeroAndCalibration.h"

bool RunBeepMessage(TBeepSampler& sampler);
bool RunMinMax(TMinMaxSampling& sampling);
void RunFixZeroSet(TFixZeroSetLogic& logic);
bool RunFixCalibration(TFixCalibrationLogic& logic);
