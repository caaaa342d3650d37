/*
 * Connects the calibration logic to its windows: each Set call hands one Run function to a hook
 * that the logic calls when it wants that window, so the logic itself does not depend on the
 * forms.
 */
#include "editors/channel/ChannelForms.h"

#include "editors/channel/CalDlg.h"
#include "editors/channel/CalDlgForm.h"
#include "editors/channel/ChannelGraph.h"
#include "editors/channel/ChannelSetting.h"
#include "editors/channel/ChannelGraphData.h"
#include "editors/channel/CopyPromptForms.h"
#include "editors/channel/FixCalDlg.h"
#include "editors/channel/FixCalDlgForm.h"
#include "editors/channel/PromptForms.h"
#include "editors/channel/SamplingForms.h"
#include "editors/channel/ZeroAndCalibration.h"

void InstallChannelForms() {
  InstallGridWindows();
  SetCalDlgWindow(RunCalDlg);
  SetFixCalDlgWindow(RunFixCalDlg);
  SetChannelGraphWindow(RunChannelGraph);
  SetBeepSamplerWindow(RunBeepMessage);
  SetAddValueWindow(RunAddValuePrompt);
  SetRealValueWindow(RunRealValuePrompt);
  SetChannelDefWindow(RunChannelDef);
  SetMinMaxWindow(RunMinMax);
  SetFixZeroSetWindow(RunFixZeroSet);
  SetFixCalibrationWindow(RunFixCalibration);
  // The lambdas read fChannelSetting at every call instead of keeping its value, so they follow
  // the pointer as it changes. While it is null, the query answers false and both actions do
  // nothing.
  SetChannelSettingWindowHooks({[] { return fChannelSetting && fChannelSetting->isVisible(); },
                                [] {
                                  if (fChannelSetting) fChannelSetting->ApplyButtonClick();
                                },
                                [] {
                                  if (fChannelSetting) fChannelSetting->CloseCancelled();
                                }});
}
