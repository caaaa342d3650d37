/*
 * Opens a serial port, sets its rate and closes it, on top of TComm. ControlDeviceBlock keeps the
 * rate the program asked for, while the tty may get a mapped one.
 */
#include "comm/Serial.h"

#include <cerrno>

#include "comm/LinkHelpers.h"
#include "comm/PortDiscovery.h"
#include "comm/SerialLine.h"

TSerial::TSerial(std::string cName, int aCOMBaud, int aCharSendDelay, int aCharReadDelay)
    : TComm(std::move(cName), aCOMBaud, aCharSendDelay, aCharReadDelay) {
  CommOK = Connect();
}

int TSerial::GetBaudRate() { return ControlDeviceBlock.BaudRate; }

void TSerial::SetBaudRate(int rate) {
  std::lock_guard lock(ioMutex_);
  if (!CommOK || hComm < 0) return;
  ControlDeviceBlock.BaudRate = rate;
  int osRate = IsFtdiFast(ComPortNumber) ? MapAliasedBaud(rate) : rate;
  if (!serialline::SetRate(hComm, osRate)) {
    // SetRate refuses a rate of 0 or less without a system call, so errno may be 0; EINVAL then
    // keeps the failure from looking like success.
    SetLastCommSystemError(static_cast<std::uint32_t>(errno != 0 ? errno : EINVAL));
    int actual = serialline::GetRate(hComm);
    ControlDeviceBlock.BaudRate = actual;  // 0 when the port cannot be read either
  } else {
    SetLastCommSystemError(0);
  }
}

bool TSerial::Connect() {
  bool result = Init(CharSendDelay, CharReadDelay);
  SetConnected(result);
  return result;
}

void TSerial::DisConnect() {
  SetConnected(false);
  CloseHandleWaking();
}
