#include "editors/channel/ChannelForms.h"

#include "editors/channel/CalDlg.h"
#include "editors/channel/CalDlgForm.h"
#include "editors/channel/ChannelGraph.h"
#include "editors/channel/ChannelSetting.h"
#include "editors/channel/ChannelGraphData.h"
#include "editors/channel/ChannelGridData.h"
#include "editors/channel/CopyPromptForms.h"
#include "editors/channel/FixCalDlg.h"
#include "editors/channel/FixCalDlgForm.h"
#include "editors/channel/PromptForms.h"
#include "editors/channel/SamplingForms.h"
#include "editors/channel/ZeroAndCalibration.h"

// The grid's edit types are the channel-setting window's, in its order.
static_assert(static_cast<int>(getNormal) == static_cast<int>(cetNormal) &&
              static_cast<int>(getLoAlarm) == static_cast<int>(cetLoAlarm) &&
              static_cast<int>(getSSNum) == static_cast<int>(cetSSNum));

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
  SetChannelSettingWindowHooks({[] { return fChannelSetting && fChannelSetting->isVisible(); },
                                [] {
                                  if (fChannelSetting) fChannelSetting->ApplyButtonClick();
                                },
                                [] {
                                  if (fChannelSetting) fChannelSetting->CloseCancelled();
                                }});
  // Every grid edits its channels in the channel-setting window.
  SetGridChannelEditor([](TBasicLogger* Logger, T_Channel& Channel, int EditType, int FieldToSet) {
    return EditChannel(Logger, &Channel, static_cast<TChannelEditType>(EditType), FieldToSet);
  });
}
