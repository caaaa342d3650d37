#include "comm/forms/CommForms.h"

#include "comm/ComPortScan.h"
#include "comm/forms/AskBaudChange.h"
#include "comm/forms/ScanAdd.h"

void InstallCommForms() {
  SetComPortScanWindow(ShowScanWindow);
  SetAskBaudChangeDialog(ShowAskBaudChange);
}
