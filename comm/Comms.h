#pragma once
// Free functions of the transport unit: creation, forwarders that take the
// transport as a parameter, and two small text services.
#include <cstdint>
#include <memory>
#include <string>

#include "comm/Comm.h"

// Creates a serial transport on the port named Name (it opens the port);
// true when an object was made (its CommOK tells whether the port opened).
bool CreateSerialComm(std::unique_ptr<TComm>& Comm, const std::string& Name, int Baud, int SendDelay,
                      int ReadDelay);

int CommCOMBaud(TComm& Comm);
std::string CommCommName(TComm& Comm);
int CommCharReadDelay(TComm& Comm);
int CommCharSendDelay(TComm& Comm);
void CommSetBaud(TComm& Comm, int Baud);
bool CommClearComm(TComm& Comm);
bool CommReadComm(TComm& Comm, int Wanted, int& Received, void* Buffer);
bool CommWriteComm(TComm& Comm, std::uint32_t Count, const void* Buffer);
bool CommWriteCommPacket(TComm& Comm, std::uint32_t Count, int PacketSize, int SleepTime, const void* Buffer);
std::uint32_t CommBytesInQueue(TComm& Comm);
std::uint32_t CommCommError(TComm& Comm);
bool CommSetTimeOut(TComm& Comm, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t e);

// The host name of an IPv4 address by reverse lookup; empty when none.
std::string IpToHostName(const std::string& IP);

// IntToStr(Code) + ": " + the system's text for the code.
std::string SysErrorText(int Code);
