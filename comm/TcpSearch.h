#pragma once
// The search for devices over TCP in a range of IPv4 addresses ("Search
// devices over TCP/IP"): every address of the range is pinged, the hosts
// that answer are named and asked on the device port whether a device
// answers the bus broadcast; the devices found can become the TCP
// addresses of the communication. This class is the dialog's logic.
#include <array>
#include <functional>
#include <string>
#include <vector>

class QWidget;

class TTcpSearch {
 public:
  using TLineSink = std::function<void(const std::string& line)>;

  // FormCreate: the range from [Special] "TCPSearchStart" / "TCPSearchStop".
  explicit TTcpSearch(TLineSink memo = {});
  // FormClose: the four fields of each address are stored back.
  void StoreRange() const;

  // The fields' texts (octets of the first and the last address).
  std::array<std::string, 4> Start;
  std::array<std::string, 4> Stop;

  // The device port (5890); tests name their simulator's.
  std::string DevicePort = "5890";
  QWidget* Form = nullptr;

  // Button1Click: searches the range, then offers what was found.
  void Search();
  // Adds Address to DeviceList when a device answers the broadcast there.
  void TestTcpDevice(const std::string& Address);

  std::vector<std::string> DeviceList;
  std::vector<std::string> Memo;

 private:
  void AddLine(const std::string& line);
  TLineSink memo_;
};

// Shows the dialog (installed by the program's widgets) modally.
void ShowTCPSearch();
void SetTcpSearchWindow(std::function<void()> window);
// The installed dialog (empty when none), so that whoever replaces it can
// put it back.
std::function<void()> CurrentTcpSearchWindow();
