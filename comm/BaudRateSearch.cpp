/*
 * Looks for devices on each serial port of the collection, first at the port's current rate and,
 * if nobody answers there, at one other rate. A port above 38400 is tried at 38400, a slower one
 * at 115200, and devices that answer are to end up at the port's own rate. Polling yields the set
 * of answering addresses; reading the identifier then confirms each device. Progress goes out as
 * communication events, from code 9 at the start to code 3 at the end.
 */
#include "comm/BaudRateSearch.h"

#include "comm/LinkHelpers.h"
#include "comm/CommEvents.h"
#include "comm/LDataSourceComm.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/PortDiscovery.h"
#include "comm/TcpCom.h"
#include "settings/LogClient.h"
#include "settings/TextHelpers.h"

namespace {

void Post(std::int64_t code, std::int64_t value = 0) { PostCommEvent(kMsgCommEvent, code, value); }

// Addresses 1..255, then 0.
template <typename F>
void ForEachAdress(F&& f) {
  for (int a = 1; a <= 255; ++a) f(a);
  // Address 0 comes last, so a visitor can skip it when a device was already found at its own
  // address.
  f(0);
}

std::string FoundText(const std::string& id, int a, int rate) {
  return "Found logger SE " + id + " at adress 0x" + IntToHexText(a, 2) + " at " + IntToText(rate) + " baud.";
}

}  // namespace

void SearchOtherBaudRates(TLoggerSystemCollection& Collection, const TAdressenSet& GeraetTry, bool AutoDownload) {
  Post(9);
  bool tried = false;
  for (int i = 1; i <= Collection.DataSourceCount(); ++i) {
    // Sources are numbered from 1. Those of another class, without a port object or running over
    // TCP are passed over.
    auto* ds = dynamic_cast<TLDataSourceComm*>(Collection.GetLoggerDataSource(i));
    if (!ds || !ds->fComm || dynamic_cast<TTcpCom*>(ds->fComm.get())) continue;
    TComm& comm = *ds->fComm;
    const int port = comm.ComPortNumber;
    // The range check comes before the bit test so that the port number is a valid index.
    if (port > 0 && port < 256 && AtmelPorts().test(static_cast<std::size_t>(port))) continue;
    tried = true;
    TAdressenSet found, answered, duplicates;
    // Remembered before the rate is switched, as the value to go back to.
    const int b = comm.COMBaud;
    // Shared by all the lambdas: each identifier read fills it, and the found callback logs it
    // right afterwards.
    std::string id;
    // Every address that answered and is not found yet is asked for its
    // identifier (after the event code); onFound(a) for those that give it.
    auto askAnswered = [&](std::int64_t code, const auto& onFound) {
      ForEachAdress([&](int a) {
        if (found.test(static_cast<std::size_t>(a)) || !answered.test(static_cast<std::size_t>(a))) return;
        Post(code, a);
        if (ds->ReadLoggerIdentifier(a, id)) onFound(a);
      });
    };
    if (ds->SomebodyConnected(answered, duplicates)) {
      TAdressenSet tryAt = GeraetTry;
      // Address 0 in the request stands for every address that answered. With {0, 5} requested and
      // {5, 9} answering, both 5 and 9 are asked; with {5} alone only 5 is.
      if (tryAt.test(0)) {
        tryAt.reset(0);
        tryAt |= answered;
      }
      tryAt &= answered;
      ForEachAdress([&](int a) {
        if (!tryAt.test(static_cast<std::size_t>(a)) || (a == 0 && found.any())) return;
        Post(10, a);
        if (ds->ReadLoggerIdentifier(a, id)) {
          found.set(static_cast<std::size_t>(a));
          ProtWrite(FoundText(id, a, comm.BaudRate()));
        }
      });
      // An answer at the current rate ends the work on this port, so its rate is left alone.
      continue;
    }
    if (b > 38400) {
      // Devices still at 38400: found there, then all set to the port's rate.
      bool slowed = false;
      // The pause and the cleared port after each rate change come before the next poll, so that
      // leftovers of the change are not taken for answers.
      ds->SetComRate(0, 38400);
      ShortDelay(50);
      comm.ClearComm();
      TAdressenSet found38400;
      if (ds->SomebodyConnected(answered, duplicates)) {
        askAnswered(12, [&](int a) {
          found38400.set(static_cast<std::size_t>(a));
          ProtWrite(FoundText(id, a, comm.BaudRate()));
        });
      }
      // Runs even if nobody answered at 38400, because the port has to return to its own rate.
      ds->SetComRate(0, b);
      ShortDelay(50);
      comm.ClearComm();
      ForEachAdress([&](int a) {
        if (!found38400.test(static_cast<std::size_t>(a))) return;
        // Reading the identifier again at the new rate is the proof that the device followed. One
        // silent device is enough to slow the whole bus down.
        if (ds->ReadLoggerIdentifier(a, id)) {
          found.set(static_cast<std::size_t>(a));
          ProtWrite("Baudrate of logger " + id + " set to " + IntToText(b) + ".");
        } else {
          slowed = true;
          ProtWarning("System slowed down by logger at adress 0x" + IntToHexText(a, 2) + " not responding at " +
                      IntToText(b) + ".");
        }
      });
      // The bus stays at 38400 so that the slow device keeps working.
      if (slowed) ds->SetComRate(0, 38400);
    } else {
      // Devices still at 115200 are told the port's rate.
      comm.SetBaudRateProperty(115200);
      ds->SetComRate(0, b);
      ShortDelay(50);
      comm.ClearComm();
      if (ds->SomebodyConnected(answered, duplicates)) {
        askAnswered(13, [&](int a) {
          found.set(static_cast<std::size_t>(a));
          ProtWrite("Baudrate of logger " + id + " set to " + IntToText(b) + ".");
        });
      }
    }
  }
  // Reported only if at least one port qualified. The closing event below is posted in any case.
  if (tried && !AutoDownload) ProtWrite("Finished search at different baudrates!");
  Post(3);
}
