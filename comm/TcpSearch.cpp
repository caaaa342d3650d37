/*
 * Walks a range of IPv4 addresses and collects those where a device answers. Search pings each
 * address, passes the ones that answer to TestTcpDevice, and finally offers DeviceList for use as
 * communication addresses. Progress goes through AddLine into Memo and to the optional sink.
 * Search runs on the calling thread and handles window messages between addresses.
 */
#include "comm/TcpSearch.h"

#include "frame/MessageBoxes.h"
#include "frame/ParamHandler.h"
#include "frame/SettingsHelpers.h"
#include "frame/StatusWindow.h"
#include "comm/Comms.h"
#include "comm/LDataSourceComm.h"
#include "comm/MainThreadPump.h"
#include "comm/Ping.h"
#include "comm/TcpCom.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

#include <mutex>

namespace {

std::mutex gTcpSearchWindowLock;
std::function<void()> gWindow;

int Octet(const std::string& field) { return TextToInt(Trim(field)); }

std::string Join(const std::array<std::string, 4>& fields) {
  return fields[0] + "." + fields[1] + "." + fields[2] + "." + fields[3];
}

}  // namespace

TTcpSearch::TTcpSearch(TLineSink memo) : memo_(std::move(memo)) {
  const std::string start = GetTCPSearchStart();
  const std::string stop = GetTCPSearchStop();
  for (std::size_t i = 0; i < 4; ++i) {
    // ExtractWord counts words from 1, the arrays from 0.
    Start[i] = ExtractWord(i + 1, start, ".");
    Stop[i] = ExtractWord(i + 1, stop, ".");
  }
}

void TTcpSearch::StoreRange() const {
  // The fields are stored as typed; trimming and conversion to numbers happen only in Octet.
  SetTCPSearchStart(Join(Start));
  SetTCPSearchStop(Join(Stop));
}

void TTcpSearch::AddLine(const std::string& line) {
  Memo.push_back(line);
  if (memo_) memo_(line);
}

void TTcpSearch::TestTcpDevice(const std::string& Address) {
  // The data source owns the transport, so the connection ends with this function. TTcpCom opens
  // it only when the broadcast is sent.
  TLDataSourceComm ds(std::make_unique<TTcpCom>(Address, DevicePort));
  TAdressenSet found, duplicates;
  if (ds.SomebodyConnected(found, duplicates)) {
    AddLine(Address + " is a Zorq device!");
    DeviceList.push_back(Address);
  }
}

void TTcpSearch::Search() {
  DeviceList.clear();
  Memo.clear();
  OpenStatusWindowWithButton("Scanning addresses...", 1);
  const int port = TextToInt(DevicePort);
  auto cancelled = [] { return StatusCancelPressed.load(); };
  // Each octet runs through its own range: third octets 1 to 2 with last octets 5 to 6 give four
  // addresses. The cancel test stands in all four loops, because leaving only the innermost would
  // go on with the next third octet.
  for (int a = Octet(Start[0]); a <= Octet(Stop[0]) && !cancelled(); ++a) {
    for (int b = Octet(Start[1]); b <= Octet(Stop[1]) && !cancelled(); ++b) {
      for (int c = Octet(Start[2]); c <= Octet(Stop[2]) && !cancelled(); ++c) {
        for (int d = Octet(Start[3]); d <= Octet(Stop[3]) && !cancelled(); ++d) {
          const std::string ip =
              std::to_string(a) + "." + std::to_string(b) + "." + std::to_string(c) + "." + std::to_string(d);
          ShowStatusLine(1, "Current address: " + ip);
          // Without this call a press of the button would not be handled until the search had
          // ended.
          ProcessMainThreadMessages();  // the Cancel button
          if (!IcmpEcho(ip, 100, port)) continue;
          AddLine(ip + " pinged successfully!");
          const std::string name = IpToHostName(ip);
          if (!name.empty()) AddLine(ip + " name resolved to " + name);
          TestTcpDevice(ip);
          AddLine("");
        }
      }
    }
  }
  CloseStatusWindow();
  // Also reached after a cancel, so devices found up to then are still offered.
  if (DeviceList.empty()) {
    ShowMessageHidingStatus("No Zorq device found!");
    return;
  }
  std::string list;
  for (const auto& address : DeviceList) list += address + "\r";
  if (AskYesNoOverForm(Form, "Found:\r" + list + "\r\rUse for communication?")) AddTCPSearchAddresses(DeviceList);
}

void SetTcpSearchWindow(std::function<void()> window) {
  std::lock_guard lock(gTcpSearchWindowLock);
  gWindow = std::move(window);
}

std::function<void()> CurrentTcpSearchWindow() {
  std::lock_guard lock(gTcpSearchWindowLock);
  return gWindow;
}

void ShowTCPSearch() {
  // The window is called from a copy, after the lock is released; a modal dialog would otherwise
  // block SetTcpSearchWindow for as long as it is open.
  std::function<void()> window;
  {
    std::lock_guard lock(gTcpSearchWindowLock);
    window = gWindow;
  }
  if (window) window();
}
