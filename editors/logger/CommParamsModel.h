#pragma once
// The options editor's settings, widget-free: how each control of the
// communication options window reads and writes its key of the program
// settings, the baud-rate lists per port kind, the port, TCP and address
// rows, and which user changes make the main window restart communication.
#include <array>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "frame/ParamHandler.h"

class TCustomIniFile;

namespace commparams {

constexpr int PortRows = 9;
// One row per TCP address slot the search connects to.
constexpr int TcpRows = kTCPSlotCount;

// Port kind caption: 0 "n/a", 1 "SIO", 2 "USB F", 3 "USB S", 4 "USB A", 5 "BT".
std::string PortTypeText(int kind);

// The items of the two baud lists of a row whose port has this kind.
std::vector<std::string> CommBaudItems(int kind);
std::vector<std::string> DtxBaudItems(int kind, bool ftdiFast);

// Stored value of a communication or download item text; 0 when unknown.
int CommBaudValue(const std::string& text);
int DtxBaudValue(const std::string& text);

// The item a stored rate selects; when none matches the communication list
// takes its first item, the download list its second (first when alone).
int CommBaudIndex(const std::vector<std::string>& items, int stored);
int DtxBaudIndex(const std::vector<std::string>& items, int stored);

// "010.000.0.07" -> "10.0.0.7": digits only, leading zeros dropped,
// consecutive dots count as one.
std::string CleanIpAddress(const std::string& text);

// Comma list of decimal numbers; a field that is not a number counts as 0.
std::vector<int> ParseNumberList(const std::string& text);

// The device addresses that have a tick box on the address page.
const std::vector<int>& AddressesWithBox();

// The controls whose user change tells the main window to restart
// communication (see UserChanged).
enum class Control {
  ComPort, CommBaud, DtxBaud, DiffBaud, PortWatcher, UsbTerminate, Serial, Tcp, TcpAddress, TcpPort,
  TcpUse, SearchAddress, DownloadAddress, Timing, UserInterface, FilterActive, FilterDepth,
  AutoAnalyzer, AutoQuickInfo, LocalDownload, Terminate, ShowTimer, Login, Backup, SearchLoops,
  Telemetry, Decompressor, AutoSearch, Other
};
bool SetsChanged(Control control);

}  // namespace commparams

struct TCommPortRow {
  int Port = 0;  // 0: "None"
  int Kind = 0;  // GetPortType of the port
  std::vector<std::string> CommItems, DtxItems;
  int CommIndex = -1, DtxIndex = -1;  // -1: no selection
};

struct TTcpRow {
  std::string Address;
  std::string Port = "5890";
  bool Use = false;
};

struct TSoftDashRow {
  std::string Name;
  int HotKey = 0;  // 0: none
};

class TCommParamsModel {
 public:
  // Port kinds and the fast FTDI setting; by default the port discovery's.
  std::function<int(int)> PortKind;
  std::function<bool(int)> FtdiFast;

  TCommParamsModel();

  // --- Options
  bool AutoQuickInfo = false;
  std::string UserGraphic;
  int LocalDownload = 2;  // 0 "Temp", 1 "Keep", 2 "No"
  bool AutoAnalyzer = false, AutoDLReturn = true, Terminate = true, ShowTimer = true, FullLogIn = true;
  bool ReadFromAnalyzer = false, WriteToAnalyzer = false;
  bool Serial = true, Tcp = false;
  int BackupFileCount = 9;
  bool ActAsKitSystem = false, FilterActive = false;
  int FilterDepth = 5;

  // --- Serial/USB
  std::array<TCommPortRow, commparams::PortRows> Ports;
  bool CheckDiffBaud = false;
  int SearchLoops = 2;
  int PortChecker = 0;
  bool TerminateOnUSBRemoval = false;
  bool SearchOnNativeSIO = false, SearchOnBlueTooth = false;  // stored values (the boxes show the inverse)
  bool AutoScanPortsWanted = false, ReplacePortsOnScan = true, AutoExchangeUsbPorts = true;

  // --- TCP
  std::array<TTcpRow, commparams::TcpRows> TcpRows;
  int PingTimeout = 100;

  // --- Addresses
  std::set<int> SearchAdresses{0}, DownloadAdresses{0};
  // Bus addresses of the lists that have no box: the search asks them all
  // the same, so OK keeps them.
  std::set<int> SearchAdressesWithoutBox, DownloadAdressesWithoutBox;

  // --- Decompressor
  bool DivideByStartStop = false, DivideByOnOff = false;
  int RunMinutes = 0, RunSeconds = 10;

  // --- Timings
  int MaxWaitTime = 100, AckTimeout = 500, CharSendDelay = 10, CharReadDelay = 1;
  bool TimingsEnabled = false;

  // --- Telemetry
  int SettingPort = 20001, DataPort = 20000, TeleCom = 1;
  int TeleBaudIndex = 3;  // "19200", "38400", "57600", "115200"; -1 none
  std::string TeleSetting;
  bool ShowSpeedButtons = false;
  int TeleIncrementIndex = 4;  // "1", "2", "4", "8", "16"
  int OKBorder = 80;
  bool UseRingBuffer = false, WriteErrorsToProtocol = true;

  // --- Software dashboards
  std::vector<TSoftDashRow> SoftDash;

  // A user change of a communication-relevant control.
  bool Changed = false;

  void SetData(const TCustomIniFile& Ini);
  // Writes the model. With Shown (the model as the window showed it when
  // opened), only the keys whose text differs from Shown's are written: a
  // value the window cannot show as stored (a baud rate no list offers, a
  // number beyond a field's range) stays as it is unless the user changed it.
  void GetDataAndWrite(TCustomIniFile& Ini, const TCommParamsModel* Shown = nullptr) const;

  // --- user actions (rows count from 0)
  // Refuses a port already chosen in another row with "One COM number can
  // be used only once!" (the row goes back to "None"); false then.
  bool ChoosePort(int Row, int Port);
  void ChooseCommBaud(int Row, int Index);
  void ChooseDtxBaud(int Row, int Index);
  void SetReadFromAnalyzer(bool On);
  void SetDivideByStartStop(bool On);
  void SetDivideByOnOff(bool On);
  int RunLength() const { return RunMinutes * 60 + RunSeconds; }
  void SetRunLength(int Seconds);
  // Leaving row Row's address field that shows Text: the row holds the
  // text cleaned (CleanIpAddress); true when that is not the text left,
  // which the field then shows instead.
  bool LeaveTcpAddress(int Row, const std::string& Text);
  // "Activate dialog": the timings password (asked once per run).
  bool ActivateTimings();
  // "Set default values": 500, 500, 10 and 1 ms.
  void SetDefaultTimings();
  // Any other control the user changed.
  void UserChanged(commparams::Control Control);

 private:
  void FillBaudLists(TCommPortRow& Row) const;
  void WriteAll(TCustomIniFile& Ini) const;
  // WINCOMBAUD/WINDTXBAUD of every COM number as read by SetData, so a
  // port chosen later selects its stored rates.
  std::array<int, 256> StoredComm{}, StoredDtx{};
};

// After the modal run: nothing on Cancel; with `Changed` the question
// 1003001 must be answered Yes before the settings are written. True when
// written and either `Changed` or the communication type was switched.
bool FinishCommParams(const TCommParamsModel& Model, TCustomIniFile& Ini, bool OkPressed, bool CommTypeSwitched,
                      const TCommParamsModel* Shown = nullptr);
