#pragma once
// TSerial: the serial-port transport. TComm does the byte work; this class
// adds the rate and opening the port.
#include "comm/Comm.h"

class TSerial : public TComm {
 public:
  // Opens the port (CommOK tells whether that worked).
  TSerial(std::string cName, int aCOMBaud, int aCharSendDelay, int aCharReadDelay);

  int GetBaudRate() override;
  // The program's rate is kept; on an FTDI "fast" port the operating system
  // gets the rate the adapter really runs at (MapAliasedBaud).
  void SetBaudRate(int rate) override;
  bool Connect() override;
  void DisConnect() override;
};
