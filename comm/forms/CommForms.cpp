/*
 * Registers one function per dialog with the link logic, which can then open windows without
 * naming a form class. No window is made here: each form is built on the stack inside its
 * registered function and is gone when that returns.
 */
#include "comm/forms/CommForms.h"

#include "comm/AddressDialogs.h"
#include "comm/BluetoothPortTest.h"
#include "comm/ComPortScan.h"
#include "comm/SingleParameter.h"
#include "comm/TcpSearch.h"
#include "comm/forms/AskBaudChange.h"
#include "comm/forms/CheckBluetoothPortForm.h"
#include "comm/forms/FixAdress.h"
#include "comm/forms/GetSingleParameter.h"
#include "comm/forms/ScanAdd.h"
#include "comm/forms/TCPSearchForm.h"
#include "comm/forms/UserAdressChange.h"

void InstallCommForms() {
  SetComPortScanWindow(ShowScanWindow);
  SetAskBaudChangeDialog(ShowAskBaudChange);
  SetBluetoothCheckWindow(ShowBluetoothCheckWindow);
  SetTcpSearchWindow(ShowTCPSearchWindow);
  SetSingleParameterDialog(RunSingleParameterDialog);
  SetFixAdressWindow(ShowFixAdressWindow);
  SetUserAdressChangeWindow(ShowUserAdressChangeWindow);
}
