#include "editors/channel/ChannelForms.h"

#include "editors/channel/CalDlg.h"
#include "editors/channel/CalDlgForm.h"
#include "editors/channel/ChannelGraph.h"
#include "editors/channel/ChannelGraphData.h"
#include "editors/channel/FixCalDlg.h"
#include "editors/channel/FixCalDlgForm.h"

void InstallChannelForms() {
  SetCalDlgWindow(RunCalDlg);
  SetFixCalDlgWindow(RunFixCalDlg);
  SetChannelGraphWindow(RunChannelGraph);
}
