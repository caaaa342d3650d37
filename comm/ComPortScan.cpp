/*
 * Finds the ports that exist, asks each eligible one for devices at two rates and keeps those that
 * answered. Run fills found_ with existing ports, ScanComPorts narrows it to answering ones, and
 * Run then saves the list, asks about it or reports that it is empty. The scan's lines go to the
 * log and the memo through AddScanLine. The installed dialog and scan window are shared between
 * threads under gHooksLock, while the scan's results stay in its own object.
 */
#include "comm/ComPortScan.h"

#include <chrono>

#include "comm/LinkHelpers.h"
#include "frame/MessageBoxes.h"
#include "frame/ParamHandler.h"
#include "frame/StatusWindow.h"
#include "comm/Comms.h"
#include "comm/DeviceProtocol.h"
#include "comm/LDataSourceComm.h"
#include "settings/LogClient.h"
#include "settings/SettingsServices.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <vector>

std::atomic<int> ComPortScanCount{0};
std::atomic<bool> CheckOtherBaudOnce{false};

namespace {

constexpr int kSlowRate = 38400;
constexpr int kFastRate = 115200;

// Guards both functions below. Callers copy one under the lock and run it after release, because a
// modal dialog would otherwise block everybody who installs or reads a hook.
std::mutex gHooksLock;
std::function<std::uint8_t()> gBaudDialog;
std::function<void(TComPortScan&)> gScanWindow;

// Null while there is no ParamHandler. Reads then give their default and writes are skipped, so
// each use has to test the result.
TCustomIniFile* Settings() { return ParamHandler ? ParamHandler->IniFile : nullptr; }

std::string ReadSetting(const std::string& key, const std::string& def) {
  return Settings() ? Settings()->ReadString("COM", key, def) : def;
}

std::string PortName(int port) { return "COM" + std::to_string(port); }

// A device data source on the port at the rate, as every link to a device
// is opened (send and read delay 1).
std::unique_ptr<TLDataSourceComm> OpenPort(int port, int rate) {
  std::unique_ptr<TComm> comm;
  CreateSerialComm(comm, PortName(port), rate, 1, 1);
  return std::make_unique<TLDataSourceComm>(std::move(comm));
}

bool IsFraming(char c) { return c == proto::kStx || c == proto::kEtx; }

}  // namespace

bool ComPortExists(int Port) {
  // The mask keeps the index within 0..255 for any int, negative ones included.
  if (BluetoothPorts().test(static_cast<std::size_t>(Port & 0xFF))) return true;
  const std::string path = PortDevicePath(Port);
  if (path.empty()) return false;
  // O_NONBLOCK keeps the open from waiting for a carrier signal, and O_NOCTTY keeps the port from
  // becoming the program's controlling terminal.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
  // A node that is not there, or whose device is gone, counts as missing;
  // any other refusal (in use, no permission) means the port exists.
  return errno != ENOENT && errno != ENXIO && errno != ENODEV;
}

// Count is a balance, not a number of changes: with ports 3 and 5 known and 3 and 7 present, Lost
// holds 5, Added holds 7 and Count is 0. Look at the sets to learn whether something changed. An
// ignored port keeps its old state in Known.
void CheckComPortChanges(TPortSet& Known, const TPortSet& Ignore, TPortSet& Lost, int& Count, TPortSet& Added) {
  Count = 0;
  Lost.reset();
  Added.reset();
  for (int port = 1; port <= 255; ++port) {
    if (Ignore.test(port)) continue;
    const bool exists = ComPortExists(port);
    if (!exists && Known.test(port)) {
      --Count;
      Lost.set(port);
      Known.reset(port);
    } else if (exists && !Known.test(port)) {
      ++Count;
      Added.set(port);
      Known.set(port);
    }
  }
}

// The first answer is stored in the settings and so outlasts this run; the second only raises a
// flag in memory. Any other value, cancel included, changes nothing.
void ApplyBaudChangeAnswer(std::uint8_t Answer) {
  if (Answer == kBaudAnswerSearchOtherRates) {
    if (Settings()) Settings()->WriteBool("COM", "CheckDiffBaud", true);
  } else if (Answer == kBaudAnswerChangeDevice) {
    CheckOtherBaudOnce = true;
  }
}

void SetAskBaudChangeDialog(std::function<std::uint8_t()> dialog) {
  std::lock_guard lock(gHooksLock);
  gBaudDialog = std::move(dialog);
}
std::function<std::uint8_t()> CurrentAskBaudChangeDialog() {
  std::lock_guard lock(gHooksLock);
  return gBaudDialog;
}

std::uint8_t AskBaudChange() {
  std::function<std::uint8_t()> dialog;
  {
    std::lock_guard lock(gHooksLock);
    dialog = gBaudDialog;
  }
  // Without an installed dialog the question counts as cancelled, so no setting changes unasked.
  return dialog ? dialog() : kBaudAnswerCancel;
}

void SetComPortScanWindow(std::function<void(TComPortScan&)> window) {
  std::lock_guard lock(gHooksLock);
  gScanWindow = std::move(window);
}

std::function<void(TComPortScan&)> CurrentComPortScanWindow() {
  std::lock_guard lock(gHooksLock);
  return gScanWindow;
}

void RunComPortScan() {
  if (GetSerialCommunication()) {
    std::function<void(TComPortScan&)> window;
    {
      std::lock_guard lock(gHooksLock);
      window = gScanWindow;
    }
    if (window) {
      TComPortScan scan;
      window(scan);
    } else {
      TComPortScan scan;
      scan.Run();
    }
    ++ComPortScanCount;
  }
  // Deleted only after the scan, because ScanComPorts still merges these ports into its result.
  if (Settings()) Settings()->DeleteKey("COM", "WINCOM_PORTTemporary");
}

TComPortScan::TComPortScan(TLineSink memo) : memo_(std::move(memo)) {
  Wait = [](int ms) { ShortDelay(ms); };
  // The leading :: selects the free function; without it the name would mean this member itself.
  AskBaudChange = [] { return ::AskBaudChange(); };
}

void TComPortScan::AddScanLine(const std::string& Text) {
  ProtWrite(Text);
  if (memo_) memo_(Text);
}

std::string TComPortScan::FoundListText() const {
  std::string list;
  for (int port = 1; port <= 255; ++port)
    if (found_.test(port)) list += PortName(port) + ", ";
  if (list.empty()) return "None";
  // Cuts the last separator: "COM3, COM7, " has 12 characters, of which 10 remain.
  return list.substr(0, list.size() - 2);
}

void TComPortScan::SaveFoundPorts() {
  if (Settings()) Settings()->WriteString("COM", "WINCOM_PORT", PortSetToText(found_));
}

void TComPortScan::Run() {
  StatusCancelPressed = false;
  found_.reset();
  AddScanLine("Trying to determine the available COM ports...");
  for (int port = 1; port <= 255; ++port) {
    if (!ComPortExists(port)) continue;
    found_.set(port);
    AddScanLine("Found port " + PortName(port) + " " + GetPortTypeName(port));
  }
  ScanComPorts();
  const std::string list = FoundListText();
  // Cancel does not interrupt the device scan. It only drops the message, the question and the
  // saving that would follow.
  if (StatusCancelPressed) return;
  if (list == "None") {
    // An empty result is reported and not saved, so the configured ports stay as they were.
    ShowMessageHidingStatus(SettingsServices().TranslatorText(2600003));
  } else if (ReadSetting("WINCOM_PORT", "").empty()) {
    // With no port configured yet there is nothing to overwrite, so the list is stored without a
    // question.
    SaveFoundPorts();
  } else {
    auto& texts = SettingsServices();
    if (AskYesNoOverForm(Form, texts.TranslatorText(2400001) + "\r" + texts.TranslatorText(2400002) + " " + list +
                                   "\r" + texts.TranslatorText(2400003) + "\r\r" + texts.TranslatorText(2400004)))
      SaveFoundPorts();
  }
}

// found_ is input as well as output: only ports already in it are asked, so a call on a fresh
// object asks none.
void TComPortScan::ScanComPorts() {
  askedBaud_ = false;
  const TPortSet all = GetAllComPorts(true);
  const TPortSet candidates = found_ & all;
  const TPortSet atmel = AtmelPorts(), bluetooth = BluetoothPorts(), native = NativePorts();
  const bool nativeWanted = GetSearchOnNativeSIO();
  const bool bluetoothWanted = GetSearchOnBlueTooth();

  // Devices left at the fast download rate go back to their normal rate.
  bool first = true;
  std::vector<std::unique_ptr<TLDataSourceComm>> switching;
  for (int port = 1; port <= 255; ++port) {
    if (!candidates.test(port) || atmel.test(port) || bluetooth.test(port)) continue;
    if (native.test(port) && !nativeWanted) continue;
    if (first) {
      AddScanLine("");
      AddScanLine("Sending commands to switch to default speed...");
      first = false;
    }
    const int fastRate = TextToInt(ReadSetting("WINDTXBAUD" + std::to_string(port), std::to_string(kDownloadBaudDefault)));
    const int normalRate = TextToInt(Trim(ReadSetting("WINCOMBAUD" + std::to_string(port), "38400")));
    auto ds = OpenPort(port, fastRate);
    // The rate goes as the device's rate code, as on every other path.
    ds->Comm()->WriteText(ds->MakeCommand(0, "SB", BaudRateToDeviceText(normalRate), ""));
    // Keeping the source in the list keeps its port open at the fast rate while the answers are
    // awaited.
    switching.push_back(std::move(ds));
  }
  // A device acknowledges at the old rate and then switches. Each port stays
  // at the fast rate until its answer is in (at most 500 ms, as on every other
  // rate change): reopened at once, the command may not yet have been read and
  // is lost, and a device still at the old rate misses the scan.
  const auto switchDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  // A source is dropped, and its port closed, once any byte has arrived. All ports share one
  // deadline, so ten silent ports cost 500 ms together and not 5 seconds.
  while (!switching.empty()) {
    std::erase_if(switching, [](const std::unique_ptr<TLDataSourceComm>& ds) { return ds->Comm()->BytesInQueue() > 0; });
    if (switching.empty() || std::chrono::steady_clock::now() >= switchDeadline) break;
    ShortDelay(5);
  }
  // Silent ports are still open here. They have to be closed before the passes below open the same
  // ports again.
  switching.clear();

  AddScanLine("");
  TPortSet answered;
  bool answerAt[2] = {false, false};
  bool bothSpeeds = false;
  // Pass 0 asks at 38400 and pass 1 at 115200. Atmel and Bluetooth ports take part in pass 0 only.
  for (int pass = 0; pass < 2; ++pass) {
    const int rate = pass == 0 ? kSlowRate : kFastRate;
    std::vector<std::pair<int, std::unique_ptr<TLDataSourceComm>>> open;
    for (int port = 1; port <= 255; ++port) {
      if (!candidates.test(port)) continue;
      if (pass == 1 && (atmel.test(port) || bluetooth.test(port))) continue;
      if (bluetooth.test(port) && !bluetoothWanted) continue;
      if (native.test(port) && !nativeWanted) continue;
      if (open.empty()) {
        AddScanLine("Scanning with " + std::to_string(rate) + " baud!");
        AddScanLine("");
      }
      auto ds = OpenPort(port, rate);
      ds->Comm()->WriteText(ds->MakeCommand(0, "NA", "", ""));
      open.emplace_back(port, std::move(ds));
    }
    // One pause serves every port of the pass, since all the requests have already been sent.
    if (!open.empty()) Wait(500);
    for (auto& [port, ds] : open) {
      std::string text;
      // Only bytes that have already arrived are requested, so a silent port costs no read
      // time-out.
      const std::uint32_t waiting = ds->Comm()->BytesInQueue();
      if (waiting > 0) {
        text.resize(waiting);
        int got = 0;
        ds->Comm()->ReadComm(static_cast<int>(waiting), got, text.data());
        text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
      }
      if (text.empty()) {
        AddScanLine("Nothing found  on " + PortName(port));
      } else {
        AddScanLine("Received: " + text + " on " + PortName(port));
        // Each address in the answer ends in "h". A part of STX and "0005" loses the framing byte
        // and then leading zeros down to two digits, giving "05".
        for (std::size_t n = 1, count = WordCount(text, "h"); n <= count; ++n) {
          std::string part = ExtractWord(n, text, "h");
          // The framing bytes belong to the answer, not to the address.
          std::erase_if(part, IsFraming);
          while (part.size() > 2 && part[0] == '0') part.erase(0, 1);
          AddScanLine("Decoded adress 0x" + part);
        }
        // Only text with a framing byte counts as an answer. Other bytes, such as line noise, are
        // logged but do not mark the port.
        if (text.find_first_of(std::string{proto::kStx, proto::kEtx}) != std::string::npos) {
          if (pass == 1 && answered.test(port)) {
            AddScanLine("Answering on both speeds: " + PortName(port));
            bothSpeeds = true;
          }
          answered.set(port);
          answerAt[pass] = true;
        }
      }
      ds.reset();
    }
    AddScanLine("");
    AddScanLine("");
  }

  // From here found_ means "answered" and no longer "exists". Ports from the temporary setting may
  // join without having answered.
  found_ = answered;
  if (!GetReplacePortsOnScan()) found_ |= PortSetFromText(ReadSetting("WINCOM_PORTTemporary", ""));
  found_.reset(0);

  bool ask = false;
  // Answers at both rates ask at once. With a single rate, each found port's setting is compared
  // with it: if all answered at 115200 and port 3 is set to 38400, the question comes up. A port
  // without a setting defaults to the rate just seen and so raises none.
  if (answerAt[0] && answerAt[1]) {
    ask = true;
  } else if (answerAt[0] || answerAt[1]) {
    const int rate = answerAt[0] ? kSlowRate : kFastRate;
    for (int port = 1; port <= 255; ++port) {
      if (!found_.test(port)) continue;
      if (TextToInt(Trim(ReadSetting("WINCOMBAUD" + std::to_string(port), std::to_string(rate)))) != rate) ask = true;
    }
  }
  // A port that answered at both rates suppresses the question for the whole scan.
  if (ask && !bothSpeeds) {
    askedBaud_ = true;
    ApplyBaudChangeAnswer(AskBaudChange());
  }
}
