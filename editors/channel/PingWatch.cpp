/*
 * Finds the address to ping, going from the downloading system through its main logger to that
 * logger's TCP connection, and judges from successive results when OK is due. A missing link on
 * that way gives an empty address.
 */
#include "editors/channel/PingWatch.h"

#include "comm/BasicLogger.h"
#include "comm/LDataSourceComm.h"
#include "comm/LoggerSystem.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/ObjectIds.h"
#include "comm/SuspendStack.h"
#include "comm/TcpCom.h"
#include "settings/LogClient.h"

std::string TPingWatch::DownloadTargetAddress() {
  TLoggerSystemCollection* systems = CurrentLoggerSystems();
  if (!systems || DownloadSystem == 0) return {};
  auto lock = systems->Lock();
  TLoggerSystem* system = ResolveSystem(*systems, TObjectId::FromMessageArgument(DownloadSystem));
  TBasicLogger* logger = system ? system->GetLogger(-1) : nullptr;
  auto* ds = logger ? dynamic_cast<TLDataSourceComm*>(logger->LoggerDataSource()) : nullptr;
  auto* tcp = ds ? dynamic_cast<TTcpCom*>(ds->Comm()) : nullptr;
  return tcp ? tcp->IPAdress : std::string();
}

bool TPingWatch::Result(bool Replied, bool OkVisible) {
  if (Replied) {
    PingCount = 0;
    return false;
  }
  ProtWrite("No ping");
  if (!OkVisible) return false;
  // Failures one to three give false, the fourth true; an answer in between starts the count
  // again.
  return ++PingCount > 3;
}
