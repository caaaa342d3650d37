#pragma once
// The scan of the machine's COM ports for devices before serial
// communication starts: devices still at the fast download rate are told
// to fall back to their normal rate, every port is asked at 38400 and at
// 115200 baud who is there, the ports that answered can be kept as the
// configured ports ([COM] "WINCOM_PORT"), and a device at another rate
// than the configured one leads to the baud question. The scan window
// ("Scanning COM ports") shows the lines; this class is its logic.
// Also the presence test of ports used when devices come and go.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "comm/PortDiscovery.h"

class QWidget;

// Scans shown since the main window last set it to 0.
extern std::atomic<int> ComPortScanCount;
// One search at other baud rates, which sets the devices to their
// configured rate (read by the search thread).
extern std::atomic<bool> CheckOtherBaudOnce;

// Answers of the baud question ("Wrong baudrate of device").
constexpr std::uint8_t kBaudAnswerSearchOtherRates = 0;
constexpr std::uint8_t kBaudAnswerChangeDevice = 1;
constexpr std::uint8_t kBaudAnswerCancel = 2;

// True for a Bluetooth port (never opened: that may block for long);
// otherwise true when the port's device node opens or fails for any
// reason other than not being there (a port in use exists).
bool ComPortExists(int Port);

// Count, Lost and Added are reset; for every port 1..255 not in Ignore: a
// known port that no longer exists leaves Known (Count - 1, Lost), a new
// existing port joins it (Count + 1, Added).
void CheckComPortChanges(TPortSet& Known, const TPortSet& Ignore, TPortSet& Lost, int& Count, TPortSet& Added);

void ApplyBaudChangeAnswer(std::uint8_t Answer);

class TComPortScan {
 public:
  // Every scan line goes to the log and to this sink (the window's memo).
  using TLineSink = std::function<void(const std::string& line)>;
  explicit TComPortScan(TLineSink memo = {});
  void SetMemo(TLineSink memo) { memo_ = std::move(memo); }

  // What the window lends the scan; tests replace them.
  std::function<void(int ms)> Wait;                // the pause before reading (500 ms)
  std::function<std::uint8_t()> AskBaudChange;     // the baud question; default: the installed dialog
  QWidget* Form = nullptr;                         // questions and messages appear over it

  void AddScanLine(const std::string& Text);

  // The whole scan as the window's timer runs it: ports found, the devices
  // asked, and (unless Cancel was pressed meanwhile) the result offered.
  void Run();
  // The device part of the scan; afterwards Found() holds the ports that
  // answered (and, unless ports are replaced on a scan, the temporarily
  // kept ones).
  void ScanComPorts();

  bool Found(int port) const { return found_.test(static_cast<std::size_t>(port)); }
  const TPortSet& FoundPorts() const { return found_; }
  // "COM3, COM7", or "None".
  std::string FoundListText() const;
  // Whether the last ScanComPorts asked the baud question.
  bool AskedBaudChange() const { return askedBaud_; }

 private:
  void SaveFoundPorts();

  TLineSink memo_;
  TPortSet found_;
  bool askedBaud_ = false;
};

// The baud question as a modal dialog; installed by the program's widgets.
void SetAskBaudChangeDialog(std::function<std::uint8_t()> dialog);
std::function<std::uint8_t()> CurrentAskBaudChangeDialog();
std::uint8_t AskBaudChange();

// Shows the scan window modally when serial communication is on (and
// counts the scan); in every case [COM] "WINCOM_PORTTemporary" is deleted
// afterwards. Without an installed window the scan runs without one.
void RunComPortScan();
void SetComPortScanWindow(std::function<void(TComPortScan& scan)> window);
std::function<void(TComPortScan& scan)> CurrentComPortScanWindow();
